/*
 * Holds SVG as a plain tree of elements whose attributes keep their document order.
 * parseSvgFragment reads markup into SvgElement values with Qt's stream reader. The member
 * functions look up and edit attributes by exact qualified name, and writeSvgFragment writes the
 * tree back as markup.
 */
#include "svg/SvgTree.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace nano::builder {

QString SvgElement::attribute(const QString& key) const {
    for (const auto& [name, value] : attributes)
        if (name == key) return value;
    return {};
}

bool SvgElement::has(const QString& key) const {
    return std::any_of(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == key; });
}

// An existing attribute keeps its position; a new one goes last.
void SvgElement::set(const QString& key, const QString& value) {
    for (auto& [name, kept] : attributes)
        if (name == key) {
            kept = value;
            return;
        }
    attributes.emplace_back(key, value);
}

void SvgElement::remove(const QString& key) {
    // Removes every attribute with that name, not just the first.
    std::erase_if(attributes, [&](const auto& a) { return a.first == key; });
}

namespace {

void readChildren(QXmlStreamReader& reader, std::vector<SvgElement>& into) {
    // readNextStartElement skips text and returns false at the parent's end tag, so each call
    // consumes exactly one level of the tree.
    while (reader.readNextStartElement()) {
        SvgElement element;
        element.name = reader.qualifiedName().toString();
        for (const QXmlStreamAttribute& attribute : reader.attributes())
            element.attributes.emplace_back(attribute.qualifiedName().toString(), attribute.value().toString());
        readChildren(reader, element.children);
        into.push_back(std::move(element));
    }
}

void write(const SvgElement& element, QString& out) {
    out += u'<' + element.name;
    for (const auto& [name, value] : element.attributes)
        out += u' ' + name + QStringLiteral("=\"") + value.toHtmlEscaped() + u'"';
    // Elements without children are written self-closed.
    if (element.children.empty()) {
        out += QStringLiteral("/>");
        return;
    }
    out += u'>';
    for (const SvgElement& child : element.children) write(child, out);
    out += QStringLiteral("</") + element.name + u'>';
}

}  // namespace

std::optional<std::vector<SvgElement>> parseSvgFragment(const std::string& fragment) {
    // The wrapper declares the default and xlink namespaces, so prefixed names in the fragment
    // parse without errors.
    QXmlStreamReader reader(QByteArray::fromStdString(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">" + fragment +
        "</svg>"));
    // With namespace processing off, names stay as written, e.g. "xlink:href".
    reader.setNamespaceProcessing(false);
    // This enters the wrapper <svg>, whose children are the fragment's elements.
    if (!reader.readNextStartElement()) return std::nullopt;
    std::vector<SvgElement> elements;
    readChildren(reader, elements);
    if (reader.hasError()) return std::nullopt;
    return elements;
}

std::string writeSvgFragment(const std::vector<SvgElement>& elements) {
    QString out;
    for (const SvgElement& element : elements) write(element, out);
    return out.toStdString();
}

}  // namespace nano::builder
