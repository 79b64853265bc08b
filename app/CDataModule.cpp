/*
 * Defines the data module's global pointer and names the object dmIcon.
 */
#include "CDataModule.h"

TdmIcon* dmIcon = nullptr;

TdmIcon::TdmIcon(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmIcon"));
}
