#include "model/ModelReader.h"
#include "model/ModelWriter.h"
#include "PartsFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <span>
#include <unistd.h>

namespace nano {
namespace {

namespace fs = std::filesystem;
using testing::PartsFixture;

std::optional<PartsModel> parsed(const std::vector<std::uint8_t>& bytes, std::string& reason) {
    return PartsModel::parse(bytes, reason);
}

// Offsets of the header fields and sections of the fixture's file.
constexpr std::size_t kSymbolCountField = 32;
constexpr std::size_t kTermCountField = 36;
constexpr std::size_t kDrawingBytesField = 48;
constexpr std::size_t kSourcesAt = kModelHeaderBytes;

std::size_t symbolsAt(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t sources;
    std::memcpy(&sources, bytes.data() + 28, 4);
    return kSourcesAt + sources * sizeof(SourceRecord);
}

std::size_t termsAt(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t symbols;
    std::memcpy(&symbols, bytes.data() + kSymbolCountField, 4);
    return symbolsAt(bytes) + symbols * sizeof(SymbolRecord);
}

std::size_t drawingsAt(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t drawings;
    std::memcpy(&drawings, bytes.data() + kDrawingBytesField, 8);
    return bytes.size() - drawings;
}

std::size_t postingsAt(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t terms;
    std::memcpy(&terms, bytes.data() + kTermCountField, 4);
    return termsAt(bytes) + terms * sizeof(TermRecord);
}

// Puts valid index sums on edited bytes, so only the edit itself is judged.
void resign(std::vector<std::uint8_t>& bytes) { signIndex(bytes.data()); }

template <typename T>
void put(std::vector<std::uint8_t>& bytes, std::size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

TEST(ModelFile, RoundTripsEveryTable) {
    const PartsFixture fixture;
    const PartsModel& model = fixture.model;
    EXPECT_EQ(model.pictureSide(), 64u);
    EXPECT_EQ(model.latentSide(), 8u);
    EXPECT_EQ(model.background(), testing::kFixtureBackground);
    ASSERT_EQ(model.sourceCount(), 3u);
    EXPECT_EQ(model.source(1).name, "Test emoji");
    EXPECT_EQ(model.source(1).licence, "Apache-2.0");
    ASSERT_EQ(model.symbolCount(), 8u);
    const SymbolView disc = model.symbol(testing::kDisc);
    EXPECT_EQ(disc.name, "red disc");
    EXPECT_EQ(disc.kind, SymbolKind::Colour);
    EXPECT_EQ(disc.source, 1);
    EXPECT_NE(disc.drawing.find("#dc0000"), std::string_view::npos);
    EXPECT_NEAR(disc.inkLuminance, 0.16f, 0.5f / 255);
    EXPECT_EQ(disc.frame.side, 24.0f);
    EXPECT_FALSE(disc.onGrid);
    EXPECT_TRUE(model.symbol(testing::kOutlineSquare).outline);
    EXPECT_TRUE(model.symbol(testing::kOutlineSquare).onGrid);
    const auto lock = model.postings("lock");
    ASSERT_EQ(lock.size(), 4u);
    EXPECT_EQ(lock[0].symbol, testing::kSquare);
    EXPECT_FLOAT_EQ(lock[0].strength, 0.6f);
    EXPECT_TRUE(model.postings("lo").empty());
    EXPECT_TRUE(model.postings("zebra").empty());
    EXPECT_EQ(model.faceGlyphs(), std::vector<std::uint32_t>{testing::kFaceGlyphB});
}

TEST(ModelFile, BytesOffATableBoundaryAreReadFromACopy) {
    std::optional<PartsModel> model;
    {
        const PartsFixture fixture;
        std::vector<std::uint8_t> shifted(fixture.bytes.size() + 1);
        std::memcpy(shifted.data() + 1, fixture.bytes.data(), fixture.bytes.size());
        std::string reason;
        model = PartsModel::parse(std::span<const std::uint8_t>(shifted).subspan(1), reason);
        ASSERT_TRUE(model) << reason;
    }
    // The bytes it was read from are gone.
    EXPECT_EQ(model->symbol(testing::kDisc).name, "red disc");
    ASSERT_EQ(model->postings("lock").size(), 4u);
    EXPECT_EQ(model->postings("lock")[0].symbol, testing::kSquare);
}

TEST(ModelFile, IsMappedFromDiskAndNamedInErrors) {
    const auto path = (fs::temp_directory_path() / ("nano-parts-" + std::to_string(getpid()) + ".ckpt")).string();
    ASSERT_TRUE(writeModel(testing::partsFixtureContent(), path));
    std::string error;
    const auto model = readModel(path, error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->symbol(testing::kDisc).name, "red disc");
    fs::remove(path);
    EXPECT_FALSE(readModel(path, error));
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

// The fixture with a megabyte more of strings, so that its index is read in several chunks.
std::vector<std::uint8_t> withLargeIndex(const std::vector<std::uint8_t>& bytes) {
    constexpr std::uint32_t kMore = 1 << 20;
    const std::size_t indexEnd = modelSections(bytes.data()).pageSums;
    std::vector<std::uint8_t> larger(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(indexEnd));
    put<std::uint32_t>(larger, 44, static_cast<std::uint32_t>(indexEnd - modelSections(bytes.data()).strings + kMore));
    larger.resize(modelSections(larger.data()).drawings);
    larger.insert(larger.end(), bytes.begin() + static_cast<std::ptrdiff_t>(drawingsAt(bytes)), bytes.end());
    resign(larger);
    return larger;
}

TEST(ModelChecksum, SumsPiecesAsTheWhole) {
    std::vector<std::uint8_t> bytes(1003);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    // Pieces of whole words (the last one with a tail), starting on every lane.
    for (const std::vector<std::size_t>& pieces :
         {std::vector<std::size_t>{1003}, {8, 995}, {16, 24, 963}, {40, 280, 683}, {0, 1000, 3}, {992, 11}}) {
        ModelChecksum sum;
        std::size_t at = 0;
        for (const std::size_t piece : pieces) {
            sum.add(bytes.data() + at, piece);
            at += piece;
        }
        EXPECT_EQ(sum.result(), modelChecksum(bytes.data(), bytes.size())) << pieces.size() << " pieces";
    }
}

struct Damage {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    const char* reason;
};

class DamagedModel : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedModel, IsRefusedWithItsReason) {
    std::vector<std::uint8_t> bytes = PartsFixture().bytes;
    GetParam().apply(bytes);
    std::string reason;
    EXPECT_FALSE(parsed(bytes, reason));
    EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedModel,
    ::testing::Values(
        Damage{"Empty", [](auto& b) { b.clear(); }, "wrong magic"},
        Damage{"WrongMagic", [](auto& b) { b[0] = 'X'; }, "wrong magic"},
        Damage{"MagicOnly", [](auto& b) { b.resize(8); }, "truncated header"},
        Damage{"OldVersion", [](auto& b) { put<std::uint32_t>(b, 8, 1); }, "version 1 is not supported"},
        Damage{"LatentSideNotADivisor", [](auto& b) { put<std::uint32_t>(b, 16, 5); }, "sizes out of range"},
        // In range for the arithmetic, but sides the engine does not work at: refused before any allocation.
        Damage{"HugePictureSide", [](auto& b) { put<std::uint32_t>(b, 12, 4096); }, "sizes out of range"},
        Damage{"HugeLatentSide",
               [](auto& b) {
                   put<std::uint32_t>(b, 12, 4096);
                   put<std::uint32_t>(b, 16, 512);
               },
               "sizes out of range"},
        Damage{"ReservedFieldSet", [](auto& b) { put<std::uint32_t>(b, 24, 64); }, "sizes out of range"},
        Damage{"HugeSymbolCount", [](auto& b) { put<std::uint32_t>(b, kSymbolCountField, 0xFFFFFFFFu); }, "truncated"},
        Damage{"HugeTermCount", [](auto& b) { put<std::uint32_t>(b, kTermCountField, 0x10000000u); }, "truncated"},
        Damage{"Truncated", [](auto& b) { b.pop_back(); }, "truncated"},
        Damage{"ExtraBytes", [](auto& b) { b.push_back(0); }, "unexpected bytes"},
        Damage{"IndexChanged", [](auto& b) { b[termsAt(b) - 3] ^= 1; }, "checksum"},
        Damage{"SymbolDrawingOutOfRange",
               [](auto& b) {
                   put<std::uint64_t>(b, symbolsAt(b) + 8, b.size() - drawingsAt(b) - 1);
                   resign(b);
               },
               "symbol 0"},
        Damage{"SymbolDrawingEmpty",
               [](auto& b) {
                   put<std::uint32_t>(b, symbolsAt(b) + 16, 0);
                   resign(b);
               },
               "symbol 0"},
        Damage{"SymbolFrameNotANumber",
               [](auto& b) {
                   put<float>(b, symbolsAt(b) + 24, std::numeric_limits<float>::quiet_NaN());
                   resign(b);
               },
               "symbol 0"},
        Damage{"SymbolFrameEmpty",
               [](auto& b) {
                   put<float>(b, symbolsAt(b) + 32, 0.0f);
                   resign(b);
               },
               "symbol 0"},
        Damage{"SymbolSourceOutOfRange",
               [](auto& b) {
                   put<std::uint16_t>(b, symbolsAt(b) + 20, 7);
                   resign(b);
               },
               "symbol 0"},
        Damage{"NameOutsideTheStrings",
               [](auto& b) {
                   put<std::uint32_t>(b, symbolsAt(b) + 4, 0x7FFFFFFFu);
                   resign(b);
               },
               "symbol 0"},
        Damage{"PostingsOutOfRange",
               [](auto& b) {
                   put<std::uint32_t>(b, termsAt(b) + 12, 1000);
                   resign(b);
               },
               "term 0"},
        Damage{"TermsOutOfOrder",
               [](auto& b) {
                   // The first term takes the second's text.
                   std::memcpy(b.data() + termsAt(b), b.data() + termsAt(b) + sizeof(TermRecord), 8);
                   resign(b);
               },
               "out of order"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

// Puts value at a place in a table and a valid checksum on the result.
template <typename T>
std::function<void(std::vector<std::uint8_t>&)> signedEdit(std::size_t (*table)(const std::vector<std::uint8_t>&),
                                                           std::size_t offset, T value) {
    return [=](std::vector<std::uint8_t>& bytes) {
        put<T>(bytes, table(bytes) + offset, value);
        resign(bytes);
    };
}

std::uint32_t countAt(const std::vector<std::uint8_t>& bytes, std::size_t field) {
    std::uint32_t count;
    std::memcpy(&count, bytes.data() + field, 4);
    return count;
}

std::size_t lastPostingAt(const std::vector<std::uint8_t>& bytes) {
    return postingsAt(bytes) + (countAt(bytes, 40) - 1) * sizeof(PostingRecord);
}

std::size_t lastTermAt(const std::vector<std::uint8_t>& bytes) {
    return termsAt(bytes) + (countAt(bytes, kTermCountField) - 1) * sizeof(TermRecord);
}

constexpr std::size_t kTermsPerChunk = PartsModel::kCheckedChunkBytes / sizeof(TermRecord);

// The fixture with thousands more terms of two postings each, so that the
// terms and the postings are checked over several chunks.
std::vector<std::uint8_t> withManyTerms() {
    ModelContent content = testing::partsFixtureContent();
    for (std::size_t t = 0; t < kTermsPerChunk + 100; ++t)
        content.terms["zz" + std::to_string(100000 + t)] = {{0, 0.5f}, {1, 0.25f}};
    return serializeModel(content);
}

std::optional<PartsModel> readFromFile(const std::vector<std::uint8_t>& bytes, std::string& reason) {
    const auto path = (fs::temp_directory_path() / ("nano-damaged-" + std::to_string(getpid()) + ".ckpt")).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto model = readModel(path, reason);
    fs::remove(path);
    return model;
}

// Damage to the index, judged alike whether the bytes are in memory or read
// from a file, in one chunk or several; a checksum mismatch is reported before
// a fault in the tables, a fault in the terms before one in the postings.
class DamagedPostings : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedPostings, AreRefusedWithTheirReasonAtEverySize) {
    const std::vector<std::uint8_t> small = PartsFixture().bytes;
    for (std::vector<std::uint8_t> bytes : {small, withLargeIndex(small), withManyTerms()}) {
        SCOPED_TRACE(bytes.size());
        for (const auto read : {&parsed, &readFromFile}) {
            std::string reason;
            ASSERT_TRUE(read(bytes, reason)) << reason;
        }
        GetParam().apply(bytes);
        for (const auto read : {&parsed, &readFromFile}) {
            std::string reason;
            EXPECT_FALSE(read(bytes, reason));
            EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason;
        }
    }
}

// Each term takes the text of the one before it in turn, at the start, around
// the end of the first chunk and at the end.
TEST(ModelFile, TermsOutOfOrderAreFoundAcrossChunks) {
    const std::vector<std::uint8_t> intact = withManyTerms();
    const std::size_t last = countAt(intact, kTermCountField) - 1;
    for (const std::size_t term : {std::size_t{1}, kTermsPerChunk - 1, kTermsPerChunk, kTermsPerChunk + 1, last}) {
        SCOPED_TRACE(term);
        std::vector<std::uint8_t> bytes = intact;
        const std::size_t at = termsAt(bytes) + term * sizeof(TermRecord);
        std::memcpy(bytes.data() + at, bytes.data() + at - sizeof(TermRecord), 8);
        resign(bytes);
        for (const auto read : {&parsed, &readFromFile}) {
            std::string reason;
            EXPECT_FALSE(read(bytes, reason));
            EXPECT_NE(reason.find("out of order"), std::string::npos) << reason;
        }
    }
}

TEST(ModelFile, NamesTheTermAtFaultPastTheFirstChunk) {
    std::vector<std::uint8_t> bytes = withManyTerms();
    put<std::uint32_t>(bytes, lastTermAt(bytes) + 12, 1000000);
    resign(bytes);
    const std::string expected = "term " + std::to_string(countAt(bytes, kTermCountField) - 1) + " ";
    for (const auto read : {&parsed, &readFromFile}) {
        std::string reason;
        EXPECT_FALSE(read(bytes, reason));
        EXPECT_NE(reason.find(expected), std::string::npos) << reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedPostings,
    ::testing::Values(
        Damage{"SymbolOutOfRange", signedEdit<std::uint32_t>(postingsAt, 0, 8), "posting out of range"},
        Damage{"NoStrength", signedEdit<float>(postingsAt, 4, 0.0f), "posting out of range"},
        Damage{"StrengthNotANumber", signedEdit<float>(postingsAt, 4, std::numeric_limits<float>::quiet_NaN()),
               "posting out of range"},
        Damage{"StrengthAboveOne", signedEdit<float>(postingsAt, 4, 1.5f), "posting out of range"},
        Damage{"PostingChangedUnsigned", [](auto& b) { put<float>(b, postingsAt(b) + 4, 1.5f); }, "checksum"},
        Damage{"LastSymbolOutOfRange", signedEdit<std::uint32_t>(lastPostingAt, 0, 8), "posting out of range"},
        Damage{"LastStrengthNegative", signedEdit<float>(lastPostingAt, 4, -0.5f), "posting out of range"},
        Damage{"LastTermsOutOfOrder",
               [](auto& b) {
                   // The last term takes the text of the one before it.
                   std::memcpy(b.data() + lastTermAt(b), b.data() + lastTermAt(b) - sizeof(TermRecord), 8);
                   resign(b);
               },
               "out of order"},
        Damage{"StringsChangedUnsigned", [](auto& b) { b[drawingsAt(b) - 1] ^= 1; }, "checksum"},
        Damage{"TermsOutOfOrderBeforeABadPosting",
               [](auto& b) {
                   std::memcpy(b.data() + termsAt(b), b.data() + termsAt(b) + sizeof(TermRecord), 8);
                   put<std::uint32_t>(b, postingsAt(b), 8);
                   resign(b);
               },
               "out of order"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

std::string lastTerm() { return "zz" + std::to_string(100000 + kTermsPerChunk + 99); }

TEST(OpenedModel, ReadsAsTheParsedOne) {
    const std::vector<std::uint8_t> bytes = withManyTerms();
    std::string reason;
    const auto parsedModel = PartsModel::parse(bytes, reason);
    const auto openedModel = PartsModel::open(bytes, reason);
    ASSERT_TRUE(parsedModel && openedModel) << reason;
    for (const std::string& term : {std::string("lock"), std::string("shopping cart"), lastTerm()}) {
        const auto expected = parsedModel->postings(term), got = openedModel->postings(term);
        ASSERT_EQ(got.size(), expected.size()) << term;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin(), [](const auto& a, const auto& b) {
            return a.symbol == b.symbol && a.strength == b.strength;
        })) << term;
    }
    EXPECT_EQ(openedModel->faceGlyphs(), std::vector<std::uint32_t>{testing::kFaceGlyphB});
    EXPECT_EQ(openedModel->symbol(testing::kDisc).name, "red disc");
    EXPECT_EQ(openedModel->indexFault(), "");
}

TEST(OpenedModel, RefusesPageSumsThatDoNotMatchTheHeader) {
    std::vector<std::uint8_t> bytes = withManyTerms();
    bytes[drawingsAt(bytes) - 1] ^= 1;
    std::string reason;
    EXPECT_FALSE(PartsModel::open(bytes, reason));
    EXPECT_NE(reason.find("checksum"), std::string::npos) << reason;
}

// A damage, and a read of the damaged part that must come back empty.
struct DamagedRead {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    std::function<bool(const PartsModel&)> readsNothing;
    const char* reason;
};

// A term of the added ones, far enough from the end that neither it nor its
// postings share a page with what reading the fixture's own terms reads.
constexpr std::size_t kFromEnd = 300;

std::size_t farTermAt(const std::vector<std::uint8_t>& bytes) {
    return lastTermAt(bytes) - kFromEnd * sizeof(TermRecord);
}

// Each added term has two postings.
std::size_t farPostingAt(const std::vector<std::uint8_t>& bytes) {
    return lastPostingAt(bytes) - (2 * kFromEnd + 1) * sizeof(PostingRecord);
}

bool farTermNamesNothing(const PartsModel& model) {
    return model.postings("zz" + std::to_string(100000 + kTermsPerChunk + 99 - kFromEnd)).empty();
}

class OpenedModelDamage : public ::testing::TestWithParam<DamagedRead> {};

// An opened model checks what is read as it is read: the damaged part gives
// nothing and names the fault, which is not found before it is read; the
// parts on other pages still serve.
TEST_P(OpenedModelDamage, IsFoundWhereItIsRead) {
    std::vector<std::uint8_t> bytes = withManyTerms();
    GetParam().apply(bytes);
    std::string reason;
    const auto model = PartsModel::open(bytes, reason);
    ASSERT_TRUE(model) << reason;
    EXPECT_EQ(model->postings("lock").size(), 4u);
    EXPECT_EQ(model->indexFault(), "");
    EXPECT_TRUE(GetParam().readsNothing(*model));
    EXPECT_NE(model->indexFault().find(GetParam().reason), std::string::npos) << model->indexFault();
}

INSTANTIATE_TEST_SUITE_P(
    Damages, OpenedModelDamage,
    ::testing::Values(
        DamagedRead{"PostingChangedUnsigned", [](auto& b) { put<float>(b, farPostingAt(b) + 4, 0.75f); },
                    farTermNamesNothing, "checksum"},
        DamagedRead{"TermChangedUnsigned", [](auto& b) { put<std::uint32_t>(b, farTermAt(b) + 12, 1); },
                    farTermNamesNothing, "checksum"},
        DamagedRead{"PostingOutOfRange", signedEdit<std::uint32_t>(farPostingAt, 0, 8), farTermNamesNothing,
                    "posting out of range"},
        DamagedRead{"TermPostingsOutOfRange", signedEdit<std::uint32_t>(farTermAt, 12, 1000000),
                    farTermNamesNothing, "corrupt term"},
        DamagedRead{"SymbolSourceOutOfRange", signedEdit<std::uint16_t>(symbolsAt, 20, 7),
                    [](const PartsModel& model) { return model.symbol(0).name.empty(); }, "symbol 0"}),
    [](const ::testing::TestParamInfo<DamagedRead>& info) { return info.param.name; });

}  // namespace
}  // namespace nano
