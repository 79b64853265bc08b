/*
 * Turns a prompt or a folder's name into a stem for an export's files, falling back to the default
 * name whenever the bundle naming throws.
 */
#include "IconNameSuggestion.h"

#include "IconBundle.h"
#include "SDError.h"

QString SuggestedIconName(const QString& text)
{
    try {
        return IconBundleName(text);
    } catch (const SDError&) {
        return QString::fromLatin1(DefaultIconName);
    }
}

QString SuggestedIconNameForFolder(const QString& folder)
{
    try {
        return IconBundleNameForFolder(folder);
    } catch (const SDError&) {
        return QString::fromLatin1(DefaultIconName);
    }
}
