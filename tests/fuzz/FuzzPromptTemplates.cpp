// The prompt templates loader on arbitrary file contents: it loads, or fails
// with one of its fixed messages; choosing each loaded entry does the same.

#include "FuzzCheck.h"
#include "PromptTemplates.h"
#include "SDError.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// These are prefixes of the messages the loader may raise for bad contents. An SDError whose
// message starts with none of them fails the fuzz check, with the error's text as the reason.
bool isTemplatesError(const QString& message) {
    static const char* const known[] = {"Invalid JSON in file", "Invalid class typecast", "Value '",
                                        "Conversion from "};
    for (const char* start : known)
        if (message.startsWith(QLatin1String(start))) return true;
    return false;
}

void expectTemplatesError(const SDError& error) {
    fuzzCheck(isTemplatesError(error.message()), error.what());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The folder is static, so the temporary directory lives across inputs. Each input rewrites
    // the same file, truncating it first so no bytes of a longer earlier input remain after this
    // one.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("templates.json"));
    QFile file(path);
    fuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                  file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size),
              "cannot write the templates file");
    file.close();

    TPromptTemplates templates;
    try {
        templates.Load(path);
    } catch (const SDError& error) {
        expectTemplatesError(error);
        return 0;
    }
    // This loop is reached only when Load succeeded. Each entry's prompt and negative are read,
    // and an error on one entry is checked but does not stop the loop over the others.
    for (int i = 0; i < templates.Names().size(); ++i) {
        try {
            templates.Prompt(i);
            templates.Negative(i);
        } catch (const SDError& error) {
            expectTemplatesError(error);
        }
    }
    return 0;
}
