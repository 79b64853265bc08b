/*
 * Draws monogram texts from a font file as black-on-transparent squares: "?" first, then the 36
 * letters and digits, then all 1296 ordered pairs, for 1333 symbols, each named by its text.
 */
#include "LetterSource.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

namespace nano::builder {

namespace {

constexpr double kLetterHeight = 0.62;  // of the side, for capitals
constexpr double kMostWidth = 0.92;

// Scales the text outline so capitals fill 62% of the side, unless that would make it wider than
// 92%. At side 64 capitals aim for 39.68 pixels.
QImage drawText(const QFont& font, const QString& text, int side) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    QFontMetricsF metrics(font);
    const double capital = metrics.capHeight();
    double scale = kLetterHeight * side / capital;
    scale = std::min(scale, kMostWidth * side / bounds.width());
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(side / 2.0, side / 2.0);
    painter.scale(scale, scale);
    // Centre the capitals' height and the text's width.
    painter.translate(-bounds.center().x(), capital / 2.0);
    painter.fillPath(path, Qt::black);
    return picture;
}

}  // namespace

std::vector<SourceSymbol> drawLetters(const std::string& fontFile, int side) {
    // An unloadable font gives no symbols at all.
    const int fontId = QFontDatabase::addApplicationFont(QString::fromStdString(fontFile));
    if (fontId < 0) return {};
    QFont font(QFontDatabase::applicationFontFamilies(fontId).value(0));
    // The pixel size only sets the outline's units; drawText rescales to the side, so it does not
    // change the output size.
    font.setPixelSize(200);
    font.setBold(true);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    std::vector<QString> texts{QStringLiteral("?")};
    for (const QChar first : alphabet) texts.emplace_back(first);
    for (const QChar first : alphabet)
        for (const QChar second : alphabet) texts.push_back(QString(first) + second);
    std::vector<SourceSymbol> symbols;
    for (const QString& text : texts)
        symbols.push_back({text.toStdString(), SymbolKind::Letters, false, {}, drawText(font, text, side)});
    return symbols;
}

}  // namespace nano::builder
