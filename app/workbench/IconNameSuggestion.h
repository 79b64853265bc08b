#ifndef VANTOREL_ICON_NAME_SUGGESTION_H
#define VANTOREL_ICON_NAME_SUGGESTION_H

#include <QString>

// The name an export offers for the icon's files when none is typed.
inline constexpr char DefaultIconName[] = "app-icon";

// IconBundleName of `text` (a prompt), or DefaultIconName when it cannot be
// made a safe file name (no Latin letter or digit in it).
QString SuggestedIconName(const QString& text);

// The same for the name of `folder`, as IconBundleNameForFolder makes it.
QString SuggestedIconNameForFolder(const QString& folder);

#endif
