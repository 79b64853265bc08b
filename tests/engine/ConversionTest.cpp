/*
 * Checks both conversions between Qt bitmaps and the engine's sd_image_t. SDImageToBitmap must
 * read width x height pixels of channel bytes into an opaque image, and BitmapToSDImage must fill
 * an OwnedSDImage with packed three-byte pixels. Parameterised tables cover channel counts, row
 * order and the empty image, plus the malformed images SDImageToBitmap must refuse with an SDError
 * carrying an exact message. A round trip through both ties them together: an opaque bitmap must
 * come back equal.
 */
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
    // An empty byte vector becomes a null data pointer, so the "empty" case gives the converter a
    // 0 x 0 image with no buffer. Unlike nullData below, that must give an empty bitmap rather
    // than an error.
    const sd_image_t image{c.width, c.height, c.channel, c.bytes.empty() ? nullptr : c.bytes.data()};
    const QImage bitmap = SDImageToBitmap(image);
    ASSERT_EQ(bitmap.width(), int(c.width));
    ASSERT_EQ(bitmap.height(), int(c.height));
    // The format is checked only where pixels are expected, so the empty case is held to its 0 x 0
    // size alone.
    if (!c.expected.empty()) {
        EXPECT_EQ(bitmap.format(), QImage::Format_ARGB32);
    }
    // Expected colours are indexed y * width + x. In rowsFromTheTop, bytes 1,2,3 must land at
    // (0,0) and 4,5,6 at (0,1), so the first bytes form the top row.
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

struct RefusedImageCase {
    const char* name;
    sd_image_t image;
    const char* message;
};

class EngineToBitmapErrors : public ::testing::TestWithParam<RefusedImageCase> {};

// None of these is read: a wrong size or a null buffer must not reach the pixel loop.
TEST_P(EngineToBitmapErrors, FailWithAClearMessage)
{
    try {
        SDImageToBitmap(GetParam().image);
        FAIL() << "no error";
    } catch (const SDError& error) {
        EXPECT_EQ(error.message(), QString::fromLatin1(GetParam().message));
    }
}

// Gives the non-null cases a real address with one byte behind it, so these tests stay within
// bounds only if the refusal comes before any pixel is read.
uint8_t neverRead;

// twoChannels also has null data yet expects the channel message, so the channel check must come
// before the null-data check. In bytesReach2Pow31, 32768 x 21846 x 3 = 2147549184 bytes, just over
// 2^31 = 2147483648. In widthAboveInt32, a width of 2147483648 alone no longer fits an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineToBitmapErrors,
    ::testing::Values(
        RefusedImageCase{"oneChannel", {4, 4, 1, &neverRead}, "Engine image has 1 channels; at least 3 are needed"},
        RefusedImageCase{"twoChannels", {4, 4, 2, nullptr}, "Engine image has 2 channels; at least 3 are needed"},
        RefusedImageCase{"nullData", {2, 2, 3, nullptr}, "Engine image of 2 x 2 pixels has no pixel data"},
        RefusedImageCase{"bytesReach2Pow31", {32768, 21846, 3, &neverRead},
                         "Engine image of 32768 x 21846 pixels with 3 channels is too large"},
        RefusedImageCase{"widthAboveInt32", {0x80000000u, 1, 3, &neverRead},
                         "Engine image of 2147483648 x 1 pixels with 3 channels is too large"}),
    [](const auto& info) { return std::string(info.param.name); });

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

TEST(BitmapToEngine, ReadsEveryRowAtItsOwnStride)
{
    // A caller's bitmap over its own memory, 2 pixels a row in rows of 16 bytes.
    std::vector<uchar> memory(3 * 16, 0xEE);
    // Each 16-byte row holds 8 bytes of pixels and 8 bytes of 0xEE padding, so reading the rows as
    // packed would pull padding in as colours. Pixel (1, 2) is qRgb(0x21, 0x42, 0x81), the last
    // three expected bytes.
    QImage padded(memory.data(), 2, 3, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            padded.setPixel(x, y, qRgb(y * 16 + x, 0x40 + y, 0x80 + x));
    OwnedSDImage image;
    BitmapToSDImage(padded, image);
    ASSERT_EQ(image.image.width, 2u);
    ASSERT_EQ(image.image.height, 3u);
    EXPECT_EQ(std::vector<uint8_t>(image.image.data, image.image.data + 18),
              (std::vector<uint8_t>{0x00, 0x40, 0x80, 0x01, 0x40, 0x81, 0x10, 0x41, 0x80, 0x11, 0x41, 0x81, 0x20,
                                    0x42, 0x80, 0x21, 0x42, 0x81}));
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
    // 128 x 128 pixels x 3 channels = 49152 bytes.
    EXPECT_EQ(image.image.width * image.image.height * image.image.channel, 49152u);
    ASSERT_NE(image.image.data, nullptr);

    // Reusing the same OwnedSDImage shows that a null bitmap resets it to 0 x 0 with no buffer
    // while keeping 3 channels. It also shows that this empty image converts back to a null QImage
    // rather than throwing.
    BitmapToSDImage(QImage(), image);
    EXPECT_EQ(image.image.width, 0u);
    EXPECT_EQ(image.image.height, 0u);
    EXPECT_EQ(image.image.channel, 3u);
    EXPECT_EQ(image.image.data, nullptr);
    EXPECT_TRUE(SDImageToBitmap(image.image).isNull());
}

TEST(RoundTrip, AnOpaqueBitmapComesBackUnchanged)
{
    // 37 columns x 3 bytes gives packed rows of 111 bytes, so a row offset wrong by even one byte
    // would show up as shifted colours.
    QImage bitmap(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.setPixel(x, y, qRgb(x * 7, y * 11, (x ^ y) * 5));
    OwnedSDImage image;
    BitmapToSDImage(bitmap, image);
    EXPECT_EQ(SDImageToBitmap(image.image), bitmap);
}

} // namespace
