#include "SymbolSet.h"

#include <QPainter>

namespace nano::builder {

std::vector<std::uint8_t> partBytes(const QImage& picture, SymbolKind kind) {
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t(rgba.width()) * rgba.height() * (kind == SymbolKind::Colour ? 4 : 1));
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            if (kind == SymbolKind::Colour)
                bytes.insert(bytes.end(), row + x * 4, row + x * 4 + 4);
            else
                bytes.push_back(row[x * 4 + 3]);
        }
    }
    return bytes;
}

QImage fitted(const QImage& image, int side, int margin) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int left = argb.width(), top = argb.height(), right = -1, bottom = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) > 8) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    QImage result(side, side, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    if (right < 0) return result;
    const QImage scaled = argb.copy(left, top, right - left + 1, bottom - top + 1)
                              .scaled(side - 2 * margin, side - 2 * margin, Qt::KeepAspectRatio,
                                      Qt::SmoothTransformation);
    QPainter painter(&result);
    painter.drawImage((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    return result;
}

double coverage(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::size_t covered = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) covered += qAlpha(row[x]) > 32;
    }
    return static_cast<double>(covered) / (double(argb.width()) * argb.height());
}

}  // namespace nano::builder
