/*
 * Reads the editor's raw document text and turns paragraph separators into line feeds.
 */
#include "EditorText.h"

#include <QPlainTextEdit>
#include <QTextDocument>

QString EditorText(const QPlainTextEdit& editor)
{
    QString text = editor.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}
