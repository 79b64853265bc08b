/*
 * Decides by the suffix after the last dot, ignoring case.
 */
#include "SvgFileName.h"

#include <QFileInfo>

bool IsSvgFileName(const QString& fileName)
{
    return QFileInfo(fileName).suffix().compare(u"svg", Qt::CaseInsensitive) == 0;
}
