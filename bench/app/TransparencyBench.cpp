// How well the transparent pictures match pictures whose alpha is known:
// - nano's icon layer (the exact path, when its model is given): 12 prompts
//   and 2 seeds at 128, 32 and 16 pixels through the engine library, against
//   the engine's own SVG drawing of the same picture rendered by QtSvg over
//   two backgrounds (its background colour replaced by another), beside the
//   background guess on the same pictures;
// - the guess, for engines without layers, on 100 colour emoji rendered at
//   icon size and drawn over flat backgrounds, on pictures of other kinds, as
//   other engines make them (hard-edged flat shapes, gradient squares inside a
//   flat border, soft-shadowed discs), and on nano's own icons (312
//   compositions, against the exact alpha that the same compositions drawn
//   over two backgrounds give), beside nano's icon layer of them.
// Each transparent picture is compared with the truth: shown
// over a dark background, the share of pixels that differ by more than 40
// levels in some channel (median, mean and worst over the pictures); the
// pixels of the truth's opaque inside that lost alpha (below 250); and the
// share of its partly covered pixels (rims, shadows) whose alpha is off by
// more than 40 levels, of all and of those outside the picture's holes
// (enclosed areas, which the transparency clears only in a one-colour mark);
// and the pixels outside the truth's picture given more than 40 levels of
// alpha, specks on the background. nano's icons are measured at 128, 32 and
// 16 pixels, where it draws the symbol larger within the tile.
//
// transparency_bench [MODEL [OUTPUT_DIR]]: MODEL defaults to the build's model;
// OUTPUT_DIR, when given, receives the worst pictures over the dark background.

#include "BackgroundTransparency.h"
#include "NanoAlpha.h"
#include "StableDiffusion.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int IconSize = 128;
constexpr int IconCount = 100;
constexpr int NanoIconCount = 312;
constexpr int ToleratedLevels = 40;
constexpr int OpaqueEnough = 250;
constexpr const char* EmojiFamily = "Noto Color Emoji";
constexpr QRgb DarkBackground = qRgb(0x20, 0x20, 0x20);
// The bundled model's background first, then other flat greys a model may use.
constexpr QRgb FlatBackgrounds[] = {qRgb(0xF0, 0xF0, 0xF0), qRgb(0xFF, 0xFF, 0xFF), qRgb(0xC8, 0xC8, 0xC8)};

// A picture with its true foreground (straight alpha).
struct Known {
    QImage truth;
    QImage picture;
};

QImage renderEmoji(const QFont& font, char32_t codePoint)
{
    QImage icon(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setFont(font);
    painter.drawText(icon.rect(), Qt::AlignCenter, QString::fromUcs4(&codePoint, 1));
    painter.end();
    return icon.convertToFormat(QImage::Format_ARGB32);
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

QImage transparentIcon()
{
    QImage icon(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    return icon;
}

// A square filled with a linear gradient between two colours, at an angle,
// hard-edged, as inside a flat border of the background colour.
QImage gradientSquare(QColor from, QColor to, QPointF direction)
{
    QImage icon = transparentIcon();
    QPainter painter(&icon);
    const QRectF square(16, 16, 96, 96);
    QLinearGradient gradient(square.center() - direction * 48, square.center() + direction * 48);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(square, gradient);
    painter.end();
    return icon.convertToFormat(QImage::Format_ARGB32);
}

// Flat shapes without anti-aliasing, a square, a disc, a bar and a triangle,
// in near-white, blue, light grey and near-black by turns.
QImage hardEdgedShapes(int variant)
{
    QImage icon = transparentIcon();
    QPainter painter(&icon);
    painter.setPen(Qt::NoPen);
    const QColor colours[] = {QColor(250, 250, 250), QColor(30, 136, 229), QColor(232, 232, 232), QColor(20, 20, 20)};
    painter.setBrush(colours[variant % 4]);
    painter.drawRect(QRect(12, 12, 60, 60));
    painter.setBrush(colours[(variant + 1) % 4]);
    painter.drawEllipse(QRect(50, 50, 66, 66));
    painter.setBrush(colours[(variant + 2) % 4]);
    painter.drawRect(QRect(20, 96, 70, 12));
    painter.setBrush(colours[(variant + 3) % 4]);
    painter.drawPolygon(QPolygon({QPoint(90, 10), QPoint(120, 40), QPoint(80, 44)}));
    painter.end();
    return icon.convertToFormat(QImage::Format_ARGB32);
}

// An anti-aliased disc with a soft shadow around it, darkest at 43%.
QImage shadowedDisc(QColor colour)
{
    QImage icon = transparentIcon();
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QRadialGradient shadow(QPointF(68, 72), 52);
    shadow.setColorAt(0.7, QColor(0, 0, 0, 110));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.setBrush(shadow);
    painter.drawEllipse(QPointF(68, 72), 52, 52);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(62, 62), 40.5, 40.5);
    painter.end();
    return icon.convertToFormat(QImage::Format_ARGB32);
}

std::vector<QImage> otherEnginePictures()
{
    std::vector<QImage> pictures;
    const QPointF directions[] = {{1, 0}, {0, 1}, {0.7071, 0.7071}, {-0.6, 0.8}};
    const std::pair<QColor, QColor> ramps[] = {
        {Qt::black, Qt::white},
        {QColor(20, 40, 160), QColor(255, 240, 200)},
        {QColor(200, 30, 30), QColor(240, 240, 240)},
        {QColor(255, 255, 255), QColor(150, 150, 150)},
    };
    for (const auto& [from, to] : ramps)
        for (const QPointF direction : directions)
            pictures.push_back(gradientSquare(from, to, direction));
    for (int variant = 0; variant < 4; ++variant)
        pictures.push_back(hardEdgedShapes(variant));
    for (const QColor colour : {QColor(70, 130, 200), QColor(245, 245, 245), QColor(250, 200, 40)})
        pictures.push_back(shadowedDisc(colour));
    return pictures;
}

struct Measure {
    double differingOverDark = 0;
    int insideCut = 0;
    int outsideKept = 0;
    int partial = 0;
    int partialOff = 0;
    int partialOutsideHoles = 0;
    int partialOffOutsideHoles = 0;
};

int worstChannelDifference(QRgb p, QRgb q)
{
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
}

Measure measure(const Known& known, const QImage& result)
{
    const std::vector<bool> outside = NanoAlpha::outsideHoles(known.truth);
    const QImage truthOverDark = DrawnOver(known.truth, DarkBackground);
    const QImage resultOverDark = DrawnOver(result, DarkBackground);
    Measure m;
    int differing = 0;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            if (worstChannelDifference(truthOverDark.pixel(x, y), resultOverDark.pixel(x, y)) > ToleratedLevels)
                ++differing;
            const int truthAlpha = qAlpha(known.truth.pixel(x, y));
            const int alpha = qAlpha(result.pixel(x, y));
            if (truthAlpha == 255 && alpha < OpaqueEnough)
                ++m.insideCut;
            if (truthAlpha == 0 && alpha > ToleratedLevels)
                ++m.outsideKept;
            if (truthAlpha > 0 && truthAlpha < 255) {
                const bool off = std::abs(alpha - truthAlpha) > ToleratedLevels;
                ++m.partial;
                m.partialOff += off;
                if (outside[size_t(y) * result.width() + x]) {
                    ++m.partialOutsideHoles;
                    m.partialOffOutsideHoles += off;
                }
            }
        }
    m.differingOverDark = double(differing) / double(result.width() * result.height());
    return m;
}

// The pixels of the truth's inside that lost alpha in red, the partly covered
// ones whose alpha is off in yellow, over the result in grey.
QImage faults(const Known& known, const QImage& result)
{
    QImage marked = DrawnOver(result, DarkBackground).convertToFormat(QImage::Format_Grayscale8).convertToFormat(
        QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const int truthAlpha = qAlpha(known.truth.pixel(x, y));
            const int alpha = qAlpha(result.pixel(x, y));
            if (truthAlpha == 255 && alpha < OpaqueEnough)
                marked.setPixel(x, y, qRgb(255, 0, 0));
            else if (truthAlpha > 0 && truthAlpha < 255 && std::abs(alpha - truthAlpha) > ToleratedLevels)
                marked.setPixel(x, y, qRgb(255, 255, 0));
        }
    return marked;
}

// Writes the picture, the truth and the result over the dark background, and
// the faults, side by side.
void writeComparison(const QString& directory, const QString& name, const Known& known, const QImage& result)
{
    const int width = known.picture.width();
    QImage sheet(width * 4, known.picture.height(), QImage::Format_RGB32);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, known.picture);
    painter.drawImage(width, 0, DrawnOver(known.truth, DarkBackground));
    painter.drawImage(width * 2, 0, DrawnOver(result, DarkBackground));
    painter.drawImage(width * 3, 0, faults(known, result));
    painter.end();
    sheet.save(QDir(directory).filePath(name + QStringLiteral(".png")));
}

// How a picture is made transparent: the guess, or the engine's exact layer.
using Transparency = std::function<QImage(size_t index, const Known& known)>;

QImage guessed(size_t, const Known& known) { return WithTransparentBackground(known.picture); }

void report(const char* title, const std::vector<Known>& pictures, const QString& outputDir,
            const Transparency& transparent = guessed)
{
    std::vector<double> shares;
    Measure total;
    int picturesCut = 0;
    double worstShare = -1;
    size_t worst = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const QImage result = transparent(i, pictures[i]);
        const Measure m = measure(pictures[i], result);
        shares.push_back(m.differingOverDark);
        total.insideCut += m.insideCut;
        total.outsideKept += m.outsideKept;
        total.partial += m.partial;
        total.partialOff += m.partialOff;
        total.partialOutsideHoles += m.partialOutsideHoles;
        total.partialOffOutsideHoles += m.partialOffOutsideHoles;
        picturesCut += m.insideCut > 0;
        if (m.differingOverDark > worstShare) {
            worstShare = m.differingOverDark;
            worst = i;
        }
        if (!outputDir.isEmpty() && (m.insideCut > 0 || m.partialOff * 10 > m.partial))
            writeComparison(outputDir,
                            QStringLiteral("%1-%2-cut%3-off%4")
                                .arg(QString::fromLatin1(title))
                                .arg(i)
                                .arg(m.insideCut)
                                .arg(m.partialOff),
                            pictures[i], result);
    }
    if (!outputDir.isEmpty() && !pictures.empty())
        writeComparison(outputDir, QStringLiteral("%1-%2-worst").arg(QString::fromLatin1(title)).arg(worst),
                        pictures[worst], transparent(worst, pictures[worst]));
    std::sort(shares.begin(), shares.end());
    const double mean = std::accumulate(shares.begin(), shares.end(), 0.0) / double(shares.size());
    const auto percent = [](int part, int whole) { return whole ? 100.0 * part / whole : 0.0; };
    std::printf("  %-14s %3zu pictures: median %.3f%%, mean %.3f%%, worst %.3f%% differ over #%06x;"
                " %d inside pixels cut (in %d pictures); partly covered pixels off: %.3f%% of %d,"
                " %.3f%% of the %d outside holes; %d pixels outside kept\n",
                title, pictures.size(), 100.0 * shares[shares.size() / 2], 100.0 * mean, 100.0 * shares.back(),
                DarkBackground & RGB_MASK, total.insideCut, picturesCut, percent(total.partialOff, total.partial),
                total.partial, percent(total.partialOffOutsideHoles, total.partialOutsideHoles),
                total.partialOutsideHoles, total.outsideKept);
}

std::vector<Known> overFlat(const std::vector<QImage>& foregrounds, QRgb flat)
{
    std::vector<Known> pictures;
    for (const QImage& foreground : foregrounds)
        pictures.push_back({foreground, DrawnOver(foreground, flat)});
    return pictures;
}

std::vector<Known> nanoIcons(NanoAlpha& nano, const std::vector<nano::Composition>& compositions, int side)
{
    std::vector<Known> icons;
    for (const nano::Composition& composition : compositions) {
        NanoAlpha::Icon icon = nano.compose(composition, side);
        icons.push_back({std::move(icon.truth), std::move(icon.picture)});
    }
    return icons;
}

// The nano library loaded through the program's loader, one context open.
class LoadedEngine {
public:
    explicit LoadedEngine(const std::string& modelFile)
    {
        if (!dir.isValid() || !QFile::copy(QStringLiteral(NANO_ENGINE_FILE), dir.filePath(SDLibraryFileName)))
            throw std::runtime_error("cannot copy the nano library");
        SDLibPath = dir.path() + u'/';
        LoadSDLibrary();
        context = new_sd_ctx(modelFile.c_str(), "", "", "", "", "", "", false, false, false, 2, 0, STD_DEFAULT_RNG,
                             DEFAULT, false, false, false);
        if (!context || !txt2svg || !txt2layer)
            throw std::runtime_error("nano did not open its model, or has no SVG or layers");
    }
    ~LoadedEngine()
    {
        free_sd_ctx(context);
        UnloadSDLibrary();
        SDLibPath.clear();
    }
    LoadedEngine(const LoadedEngine&) = delete;
    LoadedEngine& operator=(const LoadedEngine&) = delete;

    QImage picture(const char* prompt, qint64 seed, int side) const
    {
        const sd_image_t* image = txt2img(context, prompt, "", 0, 7.0f, side, side, EULER_A, 20, seed, 1, nullptr,
                                          0.9f, 20.0f, false, "");
        return image ? imageOf(*image) : QImage();
    }
    QImage iconLayer(const char* prompt, qint64 seed, int side) const
    {
        const sd_image_t* image = txt2layer(context, prompt, "", 0, 7.0f, side, side, EULER_A, 20, seed, SD_LAYER_ICON);
        return image ? imageOf(*image) : QImage();
    }
    QByteArray svg(const char* prompt, qint64 seed, int side) const
    {
        const char* document =
            txt2svg(context, prompt, "", 0, 7.0f, side, side, EULER_A, 20, seed, nullptr, 0.9f, 20.0f, false, "");
        return document ? QByteArray(document) : QByteArray();
    }

private:
    static QImage imageOf(const sd_image_t& image)
    {
        QImage result(int(image.width), int(image.height), QImage::Format_ARGB32);
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x) {
                const uint8_t* p = image.data + (size_t(y) * image.width + x) * image.channel;
                result.setPixel(x, y, qRgba(p[0], p[1], p[2], image.channel == 4 ? p[3] : 255));
            }
        return result;
    }

    QTemporaryDir dir;
    sd_ctx_t* context = nullptr;
};

QImage renderedSvg(const QByteArray& svg, int side)
{
    QSvgRenderer renderer(svg);
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

// The picture's true foreground: its SVG drawn with the background colour and
// with another (every use of the colour replaced: the background and a ring
// that paints it), each pixel's alpha from how far the two differ.
QImage svgTruth(const QByteArray& svg, int side)
{
    constexpr QRgb other = qRgb(0x10, 0x10, 0x10);
    const QByteArray background = "#f0f0f0";
    const QImage own = renderedSvg(svg, side);
    const QImage twin = renderedSvg(QByteArray(svg).replace(background, "#101010"), side);
    QImage truth(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const QRgb a = own.pixel(x, y), b = twin.pixel(x, y);
            const double shown = ((qRed(a) - qRed(b)) + (qGreen(a) - qGreen(b)) + (qBlue(a) - qBlue(b))) /
                                 (3.0 * (0xF0 - qRed(other)));
            const double alpha = std::clamp(1.0 - shown, 0.0, 1.0);
            const auto colour = [&](int value) {
                return alpha > 0 ? std::clamp(int(std::lround((value - (1 - alpha) * 0xF0) / alpha)), 0, 255) : 0;
            };
            truth.setPixel(x, y, qRgba(colour(qRed(a)), colour(qGreen(a)), colour(qBlue(a)), int(std::lround(alpha * 255))));
        }
    return truth;
}

constexpr const char* EnginePrompts[] = {"piggy bank", "podcast player", "notes", "weather", "calculator",
                                         "folder with a lock", "red apple", "camera", "music", "mail",
                                         "shopping cart", "rocket"};
constexpr qint64 EngineSeeds[] = {3, 7};

// nano's icon layer, and the guess on its picture, against its own SVG drawing.
void reportEngine(const std::string& modelFile, const QString& outputDir)
{
    const LoadedEngine engine(modelFile);
    for (const int side : {IconSize, 32, 16}) {
        std::vector<Known> pictures;
        std::vector<QImage> layers;
        for (const char* prompt : EnginePrompts)
            for (const qint64 seed : EngineSeeds) {
                pictures.push_back({svgTruth(engine.svg(prompt, seed, side), side), engine.picture(prompt, seed, side)});
                layers.push_back(engine.iconLayer(prompt, seed, side));
            }
        const std::string exact = "exact " + std::to_string(side);
        const std::string guess = "guessed " + std::to_string(side);
        report(exact.c_str(), pictures, outputDir, [&](size_t i, const Known&) { return layers[i]; });
        report(guess.c_str(), pictures, outputDir);
    }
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
    const std::string modelFile = argc > 1 ? argv[1] : VANTOREL_MODEL_FILE;
    const QString outputDir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!outputDir.isEmpty())
        QDir().mkpath(outputDir);

    std::printf("share of pixels off by more than %d levels, inside pixels below alpha %d, partly covered"
                " pixels whose alpha is off by more than %d:\n",
                ToleratedLevels, OpaqueEnough, ToleratedLevels);
    const std::vector<QImage> emoji = emojiIcons();
    const std::vector<QImage> others = otherEnginePictures();
    for (const QRgb flat : FlatBackgrounds) {
        std::printf("from #%06x:\n", flat & RGB_MASK);
        report("emoji", overFlat(emoji, flat), outputDir);
        report("other engines", overFlat(others, flat), outputDir);
    }
    if (QFileInfo::exists(QString::fromStdString(modelFile))) {
        std::printf("nano's pictures of 12 prompts and 2 seeds against its own SVG drawing:\n");
        reportEngine(modelFile, outputDir);
        std::printf("nano's compositions, over its model's background:\n");
        NanoAlpha nano(modelFile);
        const std::vector<nano::Composition> compositions = nano.spread(NanoIconCount);
        for (const int side : {IconSize, 32, 16}) {
            const std::vector<Known> icons = nanoIcons(nano, compositions, side);
            report(("exact " + std::to_string(side)).c_str(), icons, outputDir,
                   [&](size_t i, const Known&) { return nano.iconLayer(compositions[i], side); });
            report(("guessed " + std::to_string(side)).c_str(), icons, outputDir);
        }
    } else {
        std::printf("nano: no model at %s\n", modelFile.c_str());
    }
    return 0;
}
