// The bitmap writers on random images, file names and provenance texts,
// writing into a temporary folder: each save writes a non-empty file or fails
// with one of the writer's fixed messages.
//
// Input: width, height (0..63 each), pixel format, extension, name length, a
// provenance flag, then the name's bytes (also the provenance's prompt) and
// the pixels' bytes (repeated to fill the image).

#include "BitmapWriter.h"
#include "FuzzCheck.h"
#include "SDError.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

constexpr QImage::Format kFormats[] = {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                       QImage::Format_RGB32, QImage::Format_RGB888,
                                       QImage::Format_Grayscale8};
constexpr const char* kExtensions[] = {".ico", ".png", ".jpg", ".jpeg", ".bmp", ".tif", ".tiff", ".gif",
                                       ".hdp", ".ICO", ".Png", ".webp", "", ".", ".ico.txt", ".gif "};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return position_ < size_ ? data_[position_++] : 0; }
    QByteArray take(std::size_t count) {
        count = std::min(count, size_ - position_);
        QByteArray bytes(reinterpret_cast<const char*>(data_ + position_), qsizetype(count));
        position_ += count;
        return bytes;
    }
    QByteArray rest() { return take(size_ - position_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// Any characters but the separator, so the file stays inside the folder.
QString fileNameFrom(const QByteArray& bytes) {
    QString name = QString::fromUtf8(bytes);
    name.replace(u'/', u'_');
    name.remove(QChar(0));
    return name;
}

QImage imageFrom(Input& input) {
    const int width = input.next() % 64;
    const int height = input.next() % 64;
    const QImage::Format format = kFormats[input.next() % std::size(kFormats)];
    if (width == 0 || height == 0) return QImage();
    return QImage(width, height, format);
}

void fillImage(QImage& image, const QByteArray& pixels) {
    if (image.isNull() || pixels.isEmpty()) return;
    uchar* bits = image.bits();
    for (qsizetype i = 0; i < image.sizeInBytes(); ++i) bits[i] = uchar(pixels[i % pixels.size()]);
}

bool isWriterError(const QString& message) {
    return message.startsWith(QLatin1String("Cannot create file \"")) ||
           message.startsWith(QLatin1String("Saving bitmap failed ("));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's warnings about odd images would only slow the run down.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static int argc = 1;
    static char name[] = "bitmap_writer_fuzzer";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    Input input(data, size);
    QImage image = imageFrom(input);
    const char* extension = kExtensions[input.next() % std::size(kExtensions)];
    const std::size_t nameLength = input.next() % 32;
    const bool withProvenance = input.next() % 2 == 1;
    const QByteArray nameBytes = input.take(nameLength);
    const QString name = fileNameFrom(nameBytes) + QLatin1String(extension);
    fillImage(image, input.rest());
    const IconProvenance provenance{QString::fromUtf8(nameBytes), QStringLiteral("blurry"), qint64(size),
                                    QStringLiteral("libstable-diffusion.so"), QStringLiteral("Vantorel fuzz")};

    const QString path = folder.filePath(name);
    try {
        SaveBitmapToFile(image, path, withProvenance ? &provenance : nullptr);
        const QFileInfo saved(path);
        fuzzCheck(saved.isFile() && saved.size() > 0, "saved without a file");
    } catch (const SDError& error) {
        fuzzCheck(isWriterError(error.message()), error.what());
    }
    // A name cannot hold a separator, so the saved file is all there is to remove.
    QFile::remove(path);
    return 0;
}
