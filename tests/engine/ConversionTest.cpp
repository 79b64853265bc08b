#include "SDError.h"
#include "SDImageConversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct EngineToBitmapCase {
    const char* name;
    uint32_t width, height, channel;
    std::vector<uint8_t> bytes;
    std::vector<QRgb> expected; // row by row
};

class EngineToBitmap : public ::testing::TestWithParam<EngineToBitmapCase> {};

TEST_P(EngineToBitmap, ReadsTheFirstThreeBytesOfEveryPixelAsOpaqueColour)
{
    EngineToBitmapCase c = GetParam();
    const sd_image_t image{c.width, c.height, c.channel, c.bytes.empty() ? nullptr : c.bytes.data()};
    const QImage bitmap = SDImageToBitmap(image);
    ASSERT_EQ(bitmap.width(), int(c.width));
    ASSERT_EQ(bitmap.height(), int(c.height));
    if (!c.expected.empty()) {
        EXPECT_EQ(bitmap.format(), QImage::Format_ARGB32);
    }
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            EXPECT_EQ(bitmap.pixel(x, y), c.expected[size_t(y) * c.width + x]) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineToBitmap,
    ::testing::Values(
        EngineToBitmapCase{"rgb", 2, 1, 3, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}, {0xFF102030, 0xFF405060}},
        EngineToBitmapCase{"rgbaSkipsTheFourthByte", 2, 1, 4,
                           {0x10, 0x20, 0x30, 0x99, 0x40, 0x50, 0x60, 0x99}, {0xFF102030, 0xFF405060}},
        EngineToBitmapCase{"rowsFromTheTop", 1, 2, 3, {1, 2, 3, 4, 5, 6}, {0xFF010203, 0xFF040506}},
        EngineToBitmapCase{"empty", 0, 0, 3, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineToBitmapErrors, RefusesFewerThanThreeChannelsWithoutReading)
{
    for (uint32_t channel : {1u, 2u}) {
        const sd_image_t image{4, 4, channel, nullptr};
        EXPECT_THROW(SDImageToBitmap(image), SDError) << channel;
    }
}

TEST(BitmapToEngine, StoresRedGreenBlueAndDropsAlpha)
{
    QImage bitmap(2, 1, QImage::Format_ARGB32);
    bitmap.setPixel(0, 0, 0x80123456);
    bitmap.setPixel(1, 0, 0x00ABCDEF);
    OwnedSDImage image;
    BitmapToSDImage(bitmap, image);
    EXPECT_EQ(image.image.width, 2u);
    EXPECT_EQ(image.image.height, 1u);
    EXPECT_EQ(image.image.channel, 3u);
    const std::vector<uint8_t> bytes(image.image.data, image.image.data + 6);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x12, 0x34, 0x56, 0xAB, 0xCD, 0xEF}));
}

TEST(BitmapToEngine, ReadsColoursWhateverTheBitmapFormat)
{
    QImage bitmap(1, 1, QImage::Format_RGB888);
    bitmap.setPixel(0, 0, qRgb(1, 2, 3));
    OwnedSDImage image;
    BitmapToSDImage(bitmap, image);
    EXPECT_EQ((std::vector<uint8_t>(image.image.data, image.image.data + 3)), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(BitmapToEngine, GivesTheFullSizedBufferAnEmptyBitmapGivesNone)
{
    OwnedSDImage image;
    BitmapToSDImage(QImage(128, 128, QImage::Format_ARGB32), image);
    EXPECT_EQ(image.image.width * image.image.height * image.image.channel, 49152u);
    ASSERT_NE(image.image.data, nullptr);

    BitmapToSDImage(QImage(), image);
    EXPECT_EQ(image.image.width, 0u);
    EXPECT_EQ(image.image.height, 0u);
    EXPECT_EQ(image.image.channel, 3u);
    EXPECT_EQ(image.image.data, nullptr);
    EXPECT_TRUE(SDImageToBitmap(image.image).isNull());
}

TEST(RoundTrip, AnOpaqueBitmapComesBackUnchanged)
{
    QImage bitmap(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.setPixel(x, y, qRgb(x * 7, y * 11, (x ^ y) * 5));
    OwnedSDImage image;
    BitmapToSDImage(bitmap, image);
    EXPECT_EQ(SDImageToBitmap(image.image), bitmap);
}

} // namespace
