#pragma once

#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nano::builder {

// An SVG element with its attributes in document order and its child elements
// (text content is dropped: drawings carry none).
struct SvgElement {
    QString name;  // qualified, as written ("path", "linearGradient")
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<SvgElement> children;

    // The attribute's value, empty when it is not set.
    QString attribute(const QString& key) const;
    bool has(const QString& key) const;
    void set(const QString& key, const QString& value);
    void remove(const QString& key);
};

// The elements of an SVG fragment (the content of an <svg> element, whose
// prefixes svg and xlink are declared around it); nothing when it does not parse.
std::optional<std::vector<SvgElement>> parseSvgFragment(const std::string& fragment);

// The elements written back as markup, attributes in their order.
std::string writeSvgFragment(const std::vector<SvgElement>& elements);

}  // namespace nano::builder
