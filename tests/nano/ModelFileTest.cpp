#include "ModelFormat.h"
#include "ModelReader.h"
#include "ModelWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace nano {
namespace {

namespace fs = std::filesystem;

IconModel tinyModel() {
    IconModel model;
    model.width = model.height = 4;
    model.channels = 3;
    model.latentSide = 2;
    model.background = 0xF0F0F0;
    model.vocabulary = {"calculator", "papirus", "terminal"};
    model.captions = {{{0}, {1}}, {{2}, {1}}};
    for (int i = 0; i < 2 * 4 * 4 * 3; ++i) model.storage.push_back(static_cast<std::uint8_t>(i * 5));
    return model;
}

class ModelFile : public ::testing::Test {
protected:
    void SetUp() override {
        static int files = 0;
        path_ = (fs::temp_directory_path() /
                 ("nano-model-" + std::to_string(getpid()) + "-" + std::to_string(++files) + ".ckpt"))
                    .string();
        ASSERT_TRUE(writeModel(tinyModel(), path_));
        std::ifstream file(path_, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(file), {});
    }
    void TearDown() override { fs::remove(path_); }

    void rewrite(const std::vector<char>& bytes) {
        std::ofstream file(path_, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Puts a valid checksum on an edited file, so only the edit itself is judged.
    void resign(std::vector<char>& bytes) {
        const std::uint64_t sum =
            modelChecksum(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() - 8);
        std::memcpy(bytes.data() + bytes.size() - 8, &sum, 8);
    }

    std::string path_;
    std::vector<char> bytes_;
};

TEST_F(ModelFile, RoundTripsEveryField) {
    std::string error;
    const auto model = readModel(path_, error);
    ASSERT_TRUE(model) << error;
    const IconModel expected = tinyModel();
    EXPECT_EQ(model->width, 4u);
    EXPECT_EQ(model->latentSide, 2u);
    EXPECT_EQ(model->background, 0xF0F0F0u);
    EXPECT_EQ(model->vocabulary, expected.vocabulary);
    EXPECT_EQ(model->captions, expected.captions);
    ASSERT_EQ(model->count(), 2u);
    EXPECT_TRUE(std::equal(model->picture(0), model->picture(0) + 96, expected.storage.begin()));
}

void setCount(std::vector<char>& bytes, std::size_t offset, std::uint32_t count) {
    std::memcpy(bytes.data() + offset, &count, 4);
}

struct Damage {
    const char* name;
    std::function<void(std::vector<char>&)> apply;
    bool resign;
    const char* reason;
};

class DamagedModelFile : public ModelFile, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedModelFile, IsRefusedWithAReason) {
    std::vector<char> bytes = bytes_;
    GetParam().apply(bytes);
    if (GetParam().resign) resign(bytes);
    rewrite(bytes);
    std::string error;
    EXPECT_FALSE(readModel(path_, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_NE(error.find(path_), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedModelFile,
    ::testing::Values(
        Damage{"Empty", [](auto& b) { b.clear(); }, false, "magic"},
        Damage{"ForeignFile", [](auto& b) { b[0] = 'P'; }, false, "magic"},
        Damage{"OtherVersion", [](auto& b) { b[8] = 2; }, false, "version 2"},
        Damage{"TruncatedHeader", [](auto& b) { b.resize(30); }, false, "truncated"},
        Damage{"TruncatedPictures", [](auto& b) { b.resize(b.size() - 20); }, false, "truncated"},
        Damage{"LastByteMissing", [](auto& b) { b.pop_back(); }, false, "truncated"},
        Damage{"FlippedPixel", [](auto& b) { b[b.size() - 12] ^= 1; }, false, "checksum"},
        Damage{"WordIndexOutOfRange", [](auto& b) { b[b.size() - 8 - 96 - 4] = 9; }, true, "word index"},
        Damage{"ExtraBytes", [](auto& b) { b.insert(b.end() - 8, 3, 'x'); }, true, "unexpected bytes"},
        Damage{"ZeroLatentSide", [](auto& b) { b[24] = 0; }, true, "sizes"},
        // Counts a reader that allocates first would turn into gigabytes.
        Damage{"HugeVocabulary", [](auto& b) { setCount(b, 32, 100'000'000); }, true, "does not fit"},
        Damage{"HugeExemplarCount", [](auto& b) { setCount(b, 36, 100'000'000); }, true, "does not fit"},
        Damage{"AllOnesExemplarCount", [](auto& b) { setCount(b, 36, 0xFFFFFFFF); }, true, "does not fit"},
        Damage{"HeaderOnlyWithManyExemplars",
               [](auto& b) {
                   b.resize(48);
                   setCount(b, 32, 0);
                   setCount(b, 36, 100'000'000);
               },
               true, "does not fit"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelFileMissing, IsRefused) {
    std::string error;
    EXPECT_FALSE(readModel("/nonexistent/nano.ckpt", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace nano
