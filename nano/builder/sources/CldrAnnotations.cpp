/*
 * Builds, for each emoji sequence, a spoken name and a keyword list from one language's CLDR
 * annotation files. The public reader runs the file reader twice, on the main file and then on the
 * derived file, and both runs fill the same map. So when a sequence appears in both files, a later
 * name replaces the earlier one and the later keywords are appended. A file that cannot be opened
 * adds nothing.
 */
#include "sources/CldrAnnotations.h"

#include <QFile>
#include <QXmlStreamReader>

namespace nano::builder {

namespace {

void readAnnotations(const QString& path, std::map<QString, CldrAnnotation>& annotations) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        // The attributes are read before readElementText, because reading the text moves the
        // reader past the start element.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"annotation") continue;
        const QString sequence = xml.attributes().value("cp").toString();
        const bool isName = xml.attributes().value("type") == u"tts";
        const QString text = xml.readElementText();
        if (sequence.isEmpty()) continue;
        CldrAnnotation& annotation = annotations[sequence];
        if (isName) {
            annotation.name = text.trimmed().toStdString();
        } else {
            // The keyword text "cat | pet" gives "cat" and "pet"; pieces that are blank after
            // trimming are dropped.
            for (const QString& keyword : text.split(u'|'))
                if (!keyword.trimmed().isEmpty()) annotation.keywords.push_back(keyword.trimmed().toStdString());
        }
    }
}

}  // namespace

std::map<QString, CldrAnnotation> readCldrAnnotations(const std::string& cldrRoot, const std::string& language) {
    std::map<QString, CldrAnnotation> annotations;
    const QString root = QString::fromStdString(cldrRoot);
    const QString file = QString::fromStdString(language) + ".xml";
    readAnnotations(root + "/common/annotations/" + file, annotations);
    readAnnotations(root + "/common/annotationsDerived/" + file, annotations);
    return annotations;
}

}  // namespace nano::builder
