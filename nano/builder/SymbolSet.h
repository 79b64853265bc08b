#pragma once

#include "ModelWriter.h"

#include <QImage>

#include <string>
#include <vector>

namespace nano::builder {

// What a source contributes: symbols with the phrases that name them.
struct NamedPhrase {
    std::string text;  // as written; folded when indexed
    float strength;
};

struct SourceSymbol {
    std::string name;
    SymbolKind kind = SymbolKind::Mask;
    bool outline = false;
    std::vector<NamedPhrase> phrases;
    QImage picture;  // part side square, premultiplied ARGB
};

// Converts a rendered part into the model's pixel bytes for its kind.
std::vector<std::uint8_t> partBytes(const QImage& picture, SymbolKind kind);

// Scales what is drawn in image (its alpha's bounding box) to fit a side x side
// square with margin pixels on each side, centred.
QImage fitted(const QImage& image, int side, int margin);

// Share of the picture's pixels that are not transparent.
double coverage(const QImage& picture);

}  // namespace nano::builder
