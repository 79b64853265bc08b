#ifndef VANTOREL_SVG_FILE_NAME_H
#define VANTOREL_SVG_FILE_NAME_H

#include <QString>

// Whether the file name asks for the engine's SVG document (".svg", any case).
bool IsSvgFileName(const QString& fileName);

#endif
