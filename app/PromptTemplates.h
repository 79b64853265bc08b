#ifndef VANTOREL_PROMPT_TEMPLATES_H
#define VANTOREL_PROMPT_TEMPLATES_H

#include <QString>
#include <QStringList>

#include <rapidjson/document.h>

// The prompt templates file: a JSON array of objects, each with a display name
// "template" and the texts "prompt" and "negative". The parsed document is kept
// whole; "prompt" and "negative" are read afresh at every choice.
class TPromptTemplates {
public:
    // Reads, decodes and checks the file; throws SDError with the exact message
    // of the first failure. The display names are read here.
    void Load(const QString& fileName);

    const QStringList& Names() const { return FNames; }
    QString Prompt(int index) const;
    QString Negative(int index) const;

private:
    const rapidjson::Value& Element(int index) const;

    rapidjson::Document FDocument;
    QStringList FNames;
};

// A member of a template object as text: strings as they are, numbers as written
// in the file, "true"/"false", null as empty text. Throws SDError when the member
// is absent or is an object or an array.
QString MemberText(const rapidjson::Value& object, const char* name);

#endif
