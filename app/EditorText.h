#ifndef VANTOREL_EDITOR_TEXT_H
#define VANTOREL_EDITOR_TEXT_H

#include <QString>

class QPlainTextEdit;

// The editor's whole text as it holds it: only the separators between its
// lines become line feeds. Unlike QPlainTextEdit::toPlainText it keeps
// no-break spaces and line separators (U+2028) as they are.
QString EditorText(const QPlainTextEdit& editor);

#endif
