// Renders 100 colour emoji at icon size, draws each over a flat background,
// makes the background transparent again and compares both over a dark
// background. Prints, per flat background, the share of pixels that differ by
// more than 40 levels in some channel: median, mean and worst over the icons.

#include "BackgroundTransparency.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

constexpr int IconSize = 128;
constexpr int IconCount = 100;
constexpr int ToleratedLevels = 40;
constexpr const char* EmojiFamily = "Noto Color Emoji";
constexpr QRgb DarkBackground = qRgb(0x20, 0x20, 0x20);
// The bundled model's background first, then other flat greys a model may use.
constexpr QRgb FlatBackgrounds[] = {qRgb(0xF0, 0xF0, 0xF0), qRgb(0xFF, 0xFF, 0xFF), qRgb(0xC8, 0xC8, 0xC8)};

QImage renderEmoji(const QFont& font, char32_t codePoint)
{
    QImage icon(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setFont(font);
    painter.drawText(icon.rect(), Qt::AlignCenter, QString::fromUcs4(&codePoint, 1));
    painter.end();
    return icon;
}

bool isBlank(const QImage& icon)
{
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) != 0)
                return false;
    return true;
}

// Emoji spread evenly over the pictographs that the font draws.
std::vector<QImage> emojiIcons()
{
    QFont font(QString::fromLatin1(EmojiFamily));
    font.setPixelSize(IconSize * 3 / 4);
    const QFontMetrics metrics(font);
    std::vector<char32_t> candidates;
    for (char32_t c = 0x1F300; c <= 0x1F6FF; ++c)
        if (metrics.inFontUcs4(c))
            candidates.push_back(c);
    std::vector<QImage> icons;
    const size_t stride = std::max<size_t>(1, candidates.size() / IconCount);
    for (size_t i = 0; i < candidates.size() && int(icons.size()) < IconCount; i += stride) {
        QImage icon = renderEmoji(font, candidates[i]);
        if (!isBlank(icon))
            icons.push_back(std::move(icon));
    }
    return icons;
}

double differingShare(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int worst = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                        std::abs(qBlue(p) - qBlue(q))});
            if (worst > ToleratedLevels)
                ++differing;
        }
    return double(differing) / double(a.width() * a.height());
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (!QFontDatabase::families().contains(QString::fromLatin1(EmojiFamily))) {
        std::fprintf(stderr, "transparency_bench: the font \"%s\" is not installed (fonts-noto-color-emoji)\n",
                     EmojiFamily);
        return 1;
    }
    const std::vector<QImage> icons = emojiIcons();
    std::printf("%zu emoji at %d px, shown over #%06x; share of pixels off by more than %d levels:\n",
                icons.size(), IconSize, DarkBackground & RGB_MASK, ToleratedLevels);
    for (const QRgb flat : FlatBackgrounds) {
        std::vector<double> shares;
        for (const QImage& icon : icons) {
            const QImage transparent = WithTransparentBackground(DrawnOver(icon, flat));
            shares.push_back(
                differingShare(DrawnOver(icon, DarkBackground), DrawnOver(transparent, DarkBackground)));
        }
        std::sort(shares.begin(), shares.end());
        const double mean = std::accumulate(shares.begin(), shares.end(), 0.0) / double(shares.size());
        std::printf("  from #%06x: median %.3f%%, mean %.3f%%, worst %.3f%%\n", flat & RGB_MASK,
                    100.0 * shares[shares.size() / 2], 100.0 * mean, 100.0 * shares.back());
    }
    return 0;
}
