/*
 * Checks an SVG drawing against the allowed subset in one left-to-right pass over the text,
 * without building a tree. drawingFault makes a Scanner, and its fault walks the drawing tag by
 * tag. opening reads an element's name and attributes, passes each value to valueFault and passes
 * the finished attribute list to dashFault. closing pops the stack of open elements. The scanner's
 * counters of elements, layers, path bytes and dashes run across the whole drawing, so the first
 * limit crossed gives the returned reason.
 */
#include "model/DrawingCheck.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <vector>

namespace nano {

namespace {

// Compared byte for byte, so case matters: <Path> is refused.
constexpr std::array<std::string_view, 13> kElements = {
    "g",       "defs",    "path",           "circle",         "ellipse", "rect",    "line",
    "polyline", "polygon", "linearGradient", "radialGradient", "stop",    "clipPath"};

// Only membership is checked, so any listed attribute is accepted on any listed element.
constexpr std::array<std::string_view, 42> kAttributes = {
    "id",           "d",               "points",           "cx",                "cy",
    "r",            "rx",              "ry",               "x",                 "y",
    "x1",           "y1",              "x2",               "y2",                "width",
    "height",       "fx",              "fy",               "fr",                "fill",
    "fill-rule",    "fill-opacity",    "stroke",           "stroke-width",      "stroke-linecap",
    "stroke-linejoin", "stroke-miterlimit", "stroke-opacity", "stroke-dasharray", "opacity",
    "clip-path",    "clip-rule",       "transform",        "offset",            "stop-color",
    "stop-opacity", "gradientUnits",   "gradientTransform", "spreadMethod",     "clipPathUnits",
    "href",         "xlink:href"};

// Dashes shorter than this many units would make a stroke of countless pieces.
constexpr double kLeastDash = 0.5;

// Only these elements may carry stroke-dasharray, because their own geometry bounds the stroke's
// length.
constexpr std::array<std::string_view, 7> kShapes = {"path", "circle", "ellipse", "rect", "line", "polyline", "polygon"};

// The attributes of a shape that place what it strokes.
constexpr std::array<std::string_view, 15> kGeometry = {"d",  "points", "x",  "y",  "x1",    "y1",     "x2", "y2",
                                                        "cx", "cy",     "r",  "rx", "ry", "width", "height"};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// ASCII only, so a name stops at the first quote, '=', '>', whitespace or non-ASCII byte.
bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
           c == '_' || c == '.';
}

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Why an attribute's value is refused, or empty.
std::string valueFault(std::string_view name, std::string_view value) {
    // A backslash would let a CSS escape spell a function name.
    if (value.find_first_of("&<\\") != std::string_view::npos)
        return "attribute " + std::string(name) + " holds an entity, a tag or an escape";
    // Commas become spaces, and the classic locale keeps '.' as the decimal point. For example,
    // "4,2" reads two dashes. "none" reads none, and "4 2x" stops before eof, so both count as
    // malformed.
    if (name == "stroke-dasharray") {
        std::string numbers(value);
        std::replace(numbers.begin(), numbers.end(), ',', ' ');
        std::istringstream read(numbers);
        read.imbue(std::locale::classic());
        double dash = 0;
        std::size_t count = 0;
        while (read >> dash) {
            // Each dash must reach kLeastDash on its own, not just the total.
            if (!(dash >= kLeastDash)) return "dashes shorter than " + std::to_string(kLeastDash) + " units";
            ++count;
        }
        if (!read.eof() || count == 0) return "malformed stroke-dasharray";
        return {};
    }
    // Checked before the url( search, so a bare href to another document is refused even without
    // url(.
    if ((name == "href" || name == "xlink:href") && !value.starts_with('#'))
        return "reference outside the drawing in " + std::string(name);
    // CSS reads function names in any case ("URL(").
    std::string lower(value);
    // Lowers ASCII letters only, with no locale, so "URL(" and "url(" match alike.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    // Every url( must point inside the document, not just the first; each search resumes past the
    // last match. For example, "url( #a) url(x)" passes its first reference, but the 'x' fails.
    for (std::size_t at = lower.find("url("); at != std::string::npos; at = lower.find("url(", at + 4)) {
        std::size_t target = at + 4;
        while (target < lower.size() && isSpace(lower[target])) ++target;
        if (target >= lower.size() || lower[target] != '#')
            return "reference outside the drawing in " + std::string(name);
    }
    return {};
}

// The sum of the sizes of the numbers in text; infinity for one too large.
double sumOfSizes(std::string_view text) {
    // Example: "M10 20L-5 0" gives 10 + 20 + 5 + 0 = 35.
    double sum = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        // Command letters, commas and spaces are skipped one byte at a time.
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) {
            ++at;
            continue;
        }
        double number = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), number);
        // An infinite sum makes mostDashes infinite, which dashFault then refuses.
        if (error == std::errc::result_out_of_range) return INFINITY;
        // A lone '-' or '.' does not parse and is skipped like any other byte.
        if (error != std::errc()) {
            ++at;
            continue;
        }
        sum += std::abs(number);
        at = static_cast<std::size_t>(end - text.data());
    }
    return sum;
}

using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;

// How many dashes an element's stroke can have at most. No segment, curve or
// arc is longer than eight times the sum of the sizes of its numbers.
double mostDashes(const Attributes& attributes, std::string_view dashes) {
    // Example: a line with x2="10" and zeros elsewhere has a length bound of 8 * 10 = 80. With
    // dashes "2 3" it has at most 80 / 5 = 16 dashes.
    double length = 0;
    for (const auto& [name, value] : attributes)
        if (listed(kGeometry, name)) length += 8 * sumOfSizes(value);
    // valueFault has already required each dash to be at least kLeastDash.
    return length / sumOfSizes(dashes);
}

// Keeps views into the drawing, so the drawing must outlive the scanner.
class Scanner {
public:
    explicit Scanner(std::string_view drawing) : text_(drawing) {}

    std::string fault() {
        // Checked first, so no later count can grow past what this size allows.
        if (text_.size() > kMostDrawingBytes) return "drawing longer than " + std::to_string(kMostDrawingBytes) + " bytes";
        while (true) {
            skipSpace();
            if (at_ == text_.size()) break;
            // Anything but whitespace between tags, including text, is refused here.
            if (text_[at_] != '<') return "text outside the elements";
            ++at_;
            // Each call consumes one whole tag or returns a reason.
            std::string reason = at_ < text_.size() && text_[at_] == '/' ? closing() : opening();
            if (!reason.empty()) return reason;
        }
        // A drawing that ends with elements still open is refused, naming the innermost one.
        return open_.empty() ? std::string() : "element <" + std::string(open_.back()) + "> not closed";
    }

private:
    void skipSpace() {
        while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
    }

    // Returns an empty view when no name character follows; callers refuse that case.
    std::string_view name() {
        const std::size_t from = at_;
        while (at_ < text_.size() && isNameCharacter(text_[at_])) ++at_;
        return text_.substr(from, at_ - from);
    }

    bool take(char c) {
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }

    std::string closing() {
        ++at_;
        const std::string_view element = name();
        skipSpace();
        // The closing tag must match the innermost open element exactly; a space before '>' is
        // allowed.
        if (open_.empty() || open_.back() != element || !take('>'))
            return "closing tag </" + std::string(element) + "> does not match";
        open_.pop_back();
        return {};
    }

    std::string opening() {
        const std::string_view element = name();
        // "<!--", "<?" and "<!DOCTYPE" all start with a non-name byte.
        if (element.empty()) return "comment, declaration or malformed tag";
        if (!listed(kElements, element)) return "element <" + std::string(element) + "> not allowed";
        // Counted as soon as the name is read, whether the tag is self-closing or not.
        if (++elements_ > kMostDrawingElements)
            return "more than " + std::to_string(kMostDrawingElements) + " elements";
        Attributes attributes;
        while (true) {
            // If no whitespace was skipped, the tag is malformed; so each attribute must follow
            // whitespace and the loop always makes progress.
            const std::size_t before = at_;
            skipSpace();
            if (take('>')) {
                if (std::string reason = dashFault(element, attributes); !reason.empty()) return reason;
                // Depth is checked only for elements that stay open; self-closing ones add no
                // level.
                if (open_.size() == kMostDrawingDepth)
                    return "elements nested deeper than " + std::to_string(kMostDrawingDepth);
                open_.push_back(element);
                return {};
            }
            // A self-closing element is still checked for dashes but is never pushed.
            if (take('/')) return take('>') ? dashFault(element, attributes) : "malformed tag <" + std::string(element) + ">";
            if (at_ == before) return "malformed tag <" + std::string(element) + ">";
            const std::string_view attribute = name();
            // An empty name also fails here, since it is not listed.
            if (!listed(kAttributes, attribute))
                return "attribute " + std::string(attribute) + " not allowed on <" + std::string(element) + ">";
            if (std::any_of(attributes.begin(), attributes.end(),
                            [&](const auto& given) { return given.first == attribute; }))
                return "attribute " + std::string(attribute) + " given twice";
            skipSpace();
            if (!take('=')) return "malformed attribute " + std::string(attribute);
            skipSpace();
            if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\''))
                return "malformed attribute " + std::string(attribute);
            const char quote = text_[at_++];
            // The value ends at the first matching quote, so the other kind of quote may appear
            // inside it.
            const std::size_t end = text_.find(quote, at_);
            if (end == std::string_view::npos) return "malformed attribute " + std::string(attribute);
            const std::string_view value = text_.substr(at_, end - at_);
            at_ = end + 1;
            if (std::string reason = valueFault(attribute, value); !reason.empty()) return reason;
            attributes.emplace_back(attribute, value);
            // Counts each attribute, so an element with both an opacity and a clip-path counts
            // twice.
            if ((attribute == "opacity" || attribute == "clip-path") && ++layers_ > kMostLayers)
                return "more than " + std::to_string(kMostLayers) + " elements with an opacity or a clip path";
            // Summed over all elements, not per element.
            if (attribute == "d" || attribute == "points") {
                pathBytes_ += value.size();
                if (pathBytes_ > kMostPathDataBytes)
                    return "more than " + std::to_string(kMostPathDataBytes) + " bytes of path data";
            }
        }
    }

    // Dashes only on a shape, whose own numbers bound its length, and not too many in all.
    std::string dashFault(std::string_view element, const Attributes& attributes) {
        const auto dashes = std::find_if(attributes.begin(), attributes.end(),
                                         [](const auto& given) { return given.first == "stroke-dasharray"; });
        if (dashes == attributes.end()) return {};
        if (!listed(kShapes, element)) return "stroke-dasharray on <" + std::string(element) + ">, not a shape";
        // Running total across the whole drawing.
        dashes_ += mostDashes(attributes, dashes->second);
        // Written as !(<=) so that infinity, and NaN, are refused as well.
        if (!(dashes_ <= static_cast<double>(kMostDashes)))
            return "strokes of more than " + std::to_string(kMostDashes) + " dashes";
        return {};
    }

    std::string_view text_;
    std::size_t at_ = 0;
    double dashes_ = 0;
    std::size_t layers_ = 0;
    std::vector<std::string_view> open_;
    std::size_t elements_ = 0;
    std::size_t pathBytes_ = 0;
};

}  // namespace

// A fresh scanner per call, so every count starts at zero.
std::string drawingFault(std::string_view drawing) { return Scanner(drawing).fault(); }

}  // namespace nano
