#ifndef VANTOREL_FOLDER_CONTENTS_H
#define VANTOREL_FOLDER_CONTENTS_H

#include <QString>
#include <QStringList>

// Whether `folder` holds anything besides `expected` (paths relative to it) and
// the folders leading to them.
bool FolderHoldsOtherFiles(const QString& folder, const QStringList& expected);

#endif
