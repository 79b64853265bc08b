#pragma once

// An SVG document drawn at side x side as RGB bytes by each renderer: librsvg
// (as nano draws) and QtSvg (as a Qt program shows the document).

#include "draw/SvgRenderer.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace nano::testing {

inline std::vector<std::uint8_t> librsvgPicture(const std::string& svg, int side) {
    const auto drawn = renderSvg(svg, side, side);
    std::vector<std::uint8_t> bytes(std::size_t(side) * side * 3);
    if (!drawn) return bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(std::lround(std::clamp(drawn->colour[i], 0.0f, 255.0f)));
    return bytes;
}

inline std::vector<std::uint8_t> qtSvgPicture(const std::string& svg, int side) {
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    QImage image(side, side, QImage::Format_RGB888);
    image.fill(Qt::black);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    std::vector<std::uint8_t> bytes(std::size_t(side) * side * 3);
    for (int y = 0; y < side; ++y) std::memcpy(&bytes[std::size_t(y) * side * 3], image.constScanLine(y), side * 3);
    return bytes;
}

}  // namespace nano::testing
