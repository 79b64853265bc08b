#include "IcnsEncoder.h"
#include "IcoEncoder.h"
#include "IconFileReader.h"

#include <QColor>
#include <QJsonObject>
#include <QtTest>

#include <functional>

namespace {

// A square of one colour per size, so each entry shows which picture it holds.
QImage square(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(size % 360, 200, 220, size == 16 ? 128 : 255));
    return image;
}

QList<QImage> squares(const QList<int>& sizes)
{
    QList<QImage> pictures;
    for (const int size : sizes)
        pictures.append(square(size));
    return pictures;
}

QJsonArray rgba(QRgb pixel) { return {qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel)}; }

QByteArray encodedInTemporaryFile(const QByteArray& bytes, const QString& suffix, QString& path)
{
    auto* file = new QTemporaryFile(QDir::temp().filePath("icon-XXXXXX." + suffix), qApp);
    if (!file->open() || file->write(bytes) != bytes.size())
        return {};
    file->flush();
    path = file->fileName();
    return bytes;
}

using Encoder = std::function<QByteArray(const QList<QImage>&)>;

} // namespace

Q_DECLARE_METATYPE(Encoder)

class IconFilesTest : public QObject {
    Q_OBJECT

private slots:
    void containersHoldEveryPictureForAReader_data();
    void containersHoldEveryPictureForAReader();
    void containersRefuseUnfitPictures_data();
    void containersRefuseUnfitPictures();
};

void IconFilesTest::containersHoldEveryPictureForAReader_data()
{
    QTest::addColumn<Encoder>("encode");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QList<int>>("sizes");
    // Each frame Pillow should find: point size, scale, pixel size.
    QTest::addColumn<QList<QList<int>>>("frames");

    QTest::newRow("icns, every size") << Encoder(EncodeIcns) << "icns" << QList<int>{16, 32, 64, 128, 256, 512, 1024}
                                      << QList<QList<int>>{{16, 1, 16},   {16, 2, 32},   {32, 1, 32},
                                                           {32, 2, 64},   {128, 1, 128}, {128, 2, 256},
                                                           {256, 1, 256}, {256, 2, 512}, {512, 1, 512},
                                                           {512, 2, 1024}};
    QTest::newRow("icns, two sizes") << Encoder(EncodeIcns) << "icns" << QList<int>{128, 16}
                                     << QList<QList<int>>{{16, 1, 16}, {128, 1, 128}};
    QTest::newRow("ico, 16 to 256") << Encoder(EncodeIcoEntries) << "ico"
                                    << QList<int>{16, 20, 24, 32, 40, 48, 64, 96, 128, 256}
                                    << QList<QList<int>>{{16, 1, 16},   {20, 1, 20},  {24, 1, 24},  {32, 1, 32},
                                                         {40, 1, 40},   {48, 1, 48},  {64, 1, 64},  {96, 1, 96},
                                                         {128, 1, 128}, {256, 1, 256}};
}

void IconFilesTest::containersHoldEveryPictureForAReader()
{
    QFETCH(Encoder, encode);
    QFETCH(QString, suffix);
    QFETCH(QList<int>, sizes);
    QFETCH(QList<QList<int>>, frames);

    QString path;
    QVERIFY(!encodedInTemporaryFile(encode(squares(sizes)), suffix, path).isEmpty());
    const QJsonArray files = describeIconFiles({path});
    QCOMPARE(files.size(), 1);
    const QJsonArray read = files[0].toObject()["frames"].toArray();
    QCOMPARE(read.size(), frames.size());
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QJsonObject frame = read[i].toObject();
        const int points = frames[i][0], scale = frames[i][1], pixels = frames[i][2];
        QCOMPARE(frame["size"].toArray(), (QJsonArray{points, points}));
        QCOMPARE(frame["scale"].toInt(), scale);
        QCOMPARE(frame["pixels"].toArray(), (QJsonArray{pixels, pixels}));
        QCOMPARE(frame["mode"].toString(), "RGBA");
        QCOMPARE(frame["centre"].toArray(), rgba(square(pixels).pixel(0, 0)));
    }
}

void IconFilesTest::containersRefuseUnfitPictures_data()
{
    QTest::addColumn<Encoder>("encode");
    QTest::addColumn<QList<QImage>>("pictures");

    QTest::newRow("icns, none") << Encoder(EncodeIcns) << QList<QImage>{};
    QTest::newRow("icns, size without entry") << Encoder(EncodeIcns) << squares({16, 48});
    QTest::newRow("icns, size twice") << Encoder(EncodeIcns) << squares({32, 32});
    QTest::newRow("icns, not square") << Encoder(EncodeIcns) << QList<QImage>{square(64).copy(0, 0, 64, 32)};
    QTest::newRow("ico, none") << Encoder(EncodeIcoEntries) << QList<QImage>{};
    QTest::newRow("ico, above 256") << Encoder(EncodeIcoEntries) << squares({16, 512});
    QTest::newRow("ico, empty picture") << Encoder(EncodeIcoEntries) << QList<QImage>{QImage()};
    QTest::newRow("ico, not square") << Encoder(EncodeIcoEntries) << QList<QImage>{square(32).copy(0, 0, 32, 16)};
}

void IconFilesTest::containersRefuseUnfitPictures()
{
    QFETCH(Encoder, encode);
    QFETCH(QList<QImage>, pictures);
    QVERIFY(encode(pictures).isEmpty());
}

QTEST_MAIN(IconFilesTest)
#include "IconFilesTest.moc"
