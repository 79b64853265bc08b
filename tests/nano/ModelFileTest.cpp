/*
 * Tests the binary model file, read either by parse, which checks the whole file up front, or by
 * open, which checks each part as it is read. Helpers find table offsets from the header's counts
 * and record sizes, and edit fields in place with put. They then re-sign the pages, so that only
 * the intended check can refuse the bytes. Parameterized suites apply one damage at a time and
 * expect a refusal whose reason contains a given phrase. Larger fixtures, with a bigger string
 * section or 20,000 extra terms, spread the index over many pages. Further tests cover hostile
 * drawings, made symbols, and a file rewritten while open.
 */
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
#include <sys/stat.h>
#include <unistd.h>

namespace nano {
namespace {

namespace fs = std::filesystem;
using testing::PartsFixture;

// Gives parse the same signature as readFromFile, so that tests can loop over both readers through
// function pointers.
std::optional<PartsModel> parsed(const std::vector<std::uint8_t>& bytes, std::string& reason) {
    return PartsModel::parse(bytes, reason);
}

// Offsets of the header fields and sections of the fixture's file.
constexpr std::size_t kSymbolCountField = 32;
constexpr std::size_t kTermCountField = 36;
constexpr std::size_t kDrawingBytesField = 48;
// The source records start right after the header.
constexpr std::size_t kSourcesAt = kModelHeaderBytes;

// The source count at offset 28 gives the size of the sources table. For example, the fixture's 3
// sources put the symbols at kModelHeaderBytes + 3 * sizeof(SourceRecord).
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

// The drawings are measured back from the end of the file, using the 64-bit byte count at offset
// 48. They must therefore be the file's last section.
std::size_t drawingsAt(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t drawings;
    std::memcpy(&drawings, bytes.data() + kDrawingBytesField, 8);
    return bytes.size() - drawings;
}

// The postings follow the terms table.
std::size_t postingsAt(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t terms;
    std::memcpy(&terms, bytes.data() + kTermCountField, 4);
    return termsAt(bytes) + terms * sizeof(TermRecord);
}

// Puts valid page sums on edited bytes, so only the edit itself is judged.
void resign(std::vector<std::uint8_t>& bytes) { signPages(bytes.data()); }

// memcpy writes the value in host byte order at any offset, with no alignment needed.
template <typename T>
void put(std::vector<std::uint8_t>& bytes, std::size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// The symbol() view leaves the drawing empty, while drawnSymbol() supplies it. postings("lo")
// being empty shows that terms are matched exactly, not by prefix.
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
    EXPECT_TRUE(disc.drawing.empty());
    EXPECT_NE(model.drawnSymbol(testing::kDisc).drawing.find("#dc0000"), std::string_view::npos);
    // The tolerance is half of one 8-bit step.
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

// addSymbol is called on const models. The copy returns the same index 8 for the same made symbol,
// so made symbols are shared between copies. A different source gives a new index, 9. symbolCount
// stays 8, because it counts only the file's symbols.
TEST(ModelFile, MadeSymbolsFollowTheFilesAndAreSharedByCopies) {
    const PartsFixture fixture;
    const PartsModel copy = fixture.model;
    const PartsModel::MadeSymbol made{"BB", SymbolKind::Letters, 2, "<path fill=\"currentColor\" d=\"M0 0L1 1Z\"/>",
                                      {0.0f, -2.0f, 2.0f}};
    const std::uint32_t index = fixture.model.addSymbol(made);
    EXPECT_EQ(index, 8u);
    EXPECT_EQ(copy.addSymbol(made), index);
    PartsModel::MadeSymbol other = made;
    other.source = 0;
    EXPECT_EQ(copy.addSymbol(other), 9u);
    EXPECT_EQ(fixture.model.symbolCount(), 8u);
    for (const PartsModel* model : {&fixture.model, &copy}) {
        const SymbolView view = model->drawnSymbol(index);
        EXPECT_EQ(view.name, "BB");
        EXPECT_EQ(view.kind, SymbolKind::Letters);
        EXPECT_EQ(view.source, 2);
        EXPECT_EQ(view.drawing, made.drawing);
        EXPECT_EQ(view.frame.side, 2.0f);
    }
    // An index past both the file's symbols and the made ones yields "<g/>" and leaves readFault
    // empty.
    EXPECT_EQ(fixture.model.symbol(10).drawing, "<g/>");
    EXPECT_EQ(fixture.model.readFault(), "");
}

// The bytes start one byte into a buffer, so their tables are misaligned. Both the buffer and the
// fixture are destroyed before the reads below, so those reads must not depend on them.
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

TEST(ModelFile, IsReadFromDiskAndNamedInErrors) {
    // The process id keeps the temporary path apart from that of another test process running at
    // the same time.
    const auto path = (fs::temp_directory_path() / ("nano-parts-" + std::to_string(getpid()) + ".ckpt")).string();
    ASSERT_TRUE(writeModel(testing::partsFixtureContent(), path));
    std::string error;
    const auto model = readModel(path, error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->symbol(testing::kDisc).name, "red disc");
    fs::remove(path);
    // Once the file is removed, the error must name the path and say it "cannot be read".
    EXPECT_FALSE(readModel(path, error));
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

// The fixture with a megabyte more of strings, so that its index spans many pages.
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

// Each piece list sums to 1003. The lists include a zero-length piece, pieces that start on
// different 8-byte lanes, and a final 3- or 11-byte tail. Adding the pieces in turn must give the
// same result as the one-call checksum.
TEST(ModelChecksum, SumsPiecesAsTheWhole) {
    std::vector<std::uint8_t> bytes(1003);
    // i * 131 + 7, truncated to a byte, makes neighbouring bytes differ, so bytes in the wrong
    // lane would change the sum.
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

// name becomes the test case's name, apply edits the bytes, and reason is a phrase the refusal
// must contain.
struct Damage {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    const char* reason;
};

class DamagedModel : public ::testing::TestWithParam<Damage> {};

// Each case starts from fresh fixture bytes, so a damage never sees another case's edits.
TEST_P(DamagedModel, IsRefusedWithItsReason) {
    std::vector<std::uint8_t> bytes = PartsFixture().bytes;
    GetParam().apply(bytes);
    std::string reason;
    EXPECT_FALSE(parsed(bytes, reason));
    EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason;
}

// An empty file is reported as "wrong magic" rather than truncated, so the magic is checked first.
// Keeping 8 bytes passes that check and then fails on the header.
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
                   // 4096 divided by 512 is 8, so the sides divide evenly and are refused only for
                   // being out of range.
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
                   // Points the first symbol's drawing at the last byte of the drawings section,
                   // so its length runs past the end.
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
                   // A NaN frame field must be refused. Comparisons with NaN are false, so this
                   // only works if the check is written to reject it.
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
                   // The fixture has only 3 sources, numbered 0 to 2.
                   put<std::uint16_t>(b, symbolsAt(b) + 20, 7);
                   resign(b);
               },
               "symbol 0"},
        Damage{"NameOutsideTheStrings",
               [](auto& b) {
                   // Sets the first symbol's name offset far beyond the string section.
                   put<std::uint32_t>(b, symbolsAt(b) + 4, 0x7FFFFFFFu);
                   resign(b);
               },
               "symbol 0"},
        Damage{"PostingsOutOfRange",
               [](auto& b) {
                   // The first term claims 1000 postings, more than the fixture holds.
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

// Reads a 32-bit header count, in host byte order.
std::uint32_t countAt(const std::vector<std::uint8_t>& bytes, std::size_t field) {
    std::uint32_t count;
    std::memcpy(&count, bytes.data() + field, 4);
    return count;
}

// The posting count is at offset 40. The file must hold at least one posting, or the subtraction
// wraps around.
std::size_t lastPostingAt(const std::vector<std::uint8_t>& bytes) {
    return postingsAt(bytes) + (countAt(bytes, 40) - 1) * sizeof(PostingRecord);
}

std::size_t lastTermAt(const std::vector<std::uint8_t>& bytes) {
    return termsAt(bytes) + (countAt(bytes, kTermCountField) - 1) * sizeof(TermRecord);
}

constexpr std::size_t kAddedTerms = 20000;

// The fixture with thousands more terms of two postings each, so that the
// terms and the postings span many pages.
std::vector<std::uint8_t> withManyTerms() {
    ModelContent content = testing::partsFixtureContent();
    for (std::size_t t = 0; t < kAddedTerms; ++t)
        content.terms["zz" + std::to_string(100000 + t)] = {{0, 0.5f}, {1, 0.25f}};
    return serializeModel(content);
}

// The file name uses the process id, the file is removed after the read, and any error goes into
// reason.
std::optional<PartsModel> readFromFile(const std::vector<std::uint8_t>& bytes, std::string& reason) {
    const auto path = (fs::temp_directory_path() / ("nano-damaged-" + std::to_string(getpid()) + ".ckpt")).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto model = readModel(path, reason);
    fs::remove(path);
    return model;
}

// Damage to the index, judged alike whether the bytes are in memory or read
// from a file, on one page or many; a checksum mismatch is reported before
// a fault in the tables, a fault in the terms before one in the postings.
class DamagedPostings : public ::testing::TestWithParam<Damage> {};

// Each size's bytes are copied by the loop, then checked intact by both readers before the damage
// is applied. This makes sure a refusal comes from the damage, not from how that size was built.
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

// Each term takes the text of the one before it in turn, at the start, in the
// middle and at the end.
TEST(ModelFile, TermsOutOfOrderAreFoundAnywhere) {
    // Term indices 1, 10000 and the last one each take the text of the record before them. Two
    // equal neighbours count as out of order.
    const std::vector<std::uint8_t> intact = withManyTerms();
    const std::size_t last = countAt(intact, kTermCountField) - 1;
    for (const std::size_t term : {std::size_t{1}, kAddedTerms / 2, last}) {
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

// The last term claims 1,000,000 postings. The trailing space in "term N " keeps a longer index
// that starts with N from matching.
TEST(ModelFile, NamesTheTermAtFaultPastTheFirstPages) {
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

// The fixture has 8 symbols, numbered 0 to 7, so symbol 8 is out of range. A strength must be a
// number above 0 and at most 1: 0, NaN, 1.5 and -0.5 are all refused. An unsigned edit fails on
// its checksum before any range check. In the last case, both faults are signed, and the
// out-of-order terms are reported first.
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

// The last added term is "zz119999".
std::string lastTerm() { return "zz" + std::to_string(100000 + kAddedTerms - 1); }

// open takes its own copy of the bytes through ModelBytes::copyOf.
std::optional<PartsModel> opened(const std::vector<std::uint8_t>& bytes, std::string& reason) {
    return PartsModel::open(ModelBytes::copyOf(bytes), reason);
}

// The terms include the last added one, which lies many pages into the file. It must give the same
// postings from the opened model as from the parsed one.
TEST(OpenedModel, ReadsAsTheParsedOne) {
    const std::vector<std::uint8_t> bytes = withManyTerms();
    std::string reason;
    const auto parsedModel = PartsModel::parse(bytes, reason);
    const auto openedModel = opened(bytes, reason);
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
    EXPECT_EQ(openedModel->readFault(), "");
}

// The same flipped byte is refused at open, not deferred until a read, unlike the damages in
// OpenedModelDamage below.
TEST(OpenedModel, RefusesPageSumsThatDoNotMatchTheHeader) {
    std::vector<std::uint8_t> bytes = withManyTerms();
    bytes[drawingsAt(bytes) - 1] ^= 1;
    std::string reason;
    EXPECT_FALSE(opened(bytes, reason));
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

// The term 300 records before the last one, which is "zz119699".
std::size_t farTermAt(const std::vector<std::uint8_t>& bytes) {
    return lastTermAt(bytes) - kFromEnd * sizeof(TermRecord);
}

// Each added term has two postings.
std::size_t farPostingAt(const std::vector<std::uint8_t>& bytes) {
    return lastPostingAt(bytes) - (2 * kFromEnd + 1) * sizeof(PostingRecord);
}

bool farTermNamesNothing(const PartsModel& model) {
    return model.postings("zz" + std::to_string(100000 + kAddedTerms - 1 - kFromEnd)).empty();
}

class OpenedModelDamage : public ::testing::TestWithParam<DamagedRead> {};

// An opened model checks what is read as it is read: the damaged part gives
// nothing and names the fault, which is not found before it is read; the
// parts on other pages still serve.
TEST_P(OpenedModelDamage, IsFoundWhereItIsRead) {
    std::vector<std::uint8_t> bytes = withManyTerms();
    GetParam().apply(bytes);
    std::string reason;
    const auto model = opened(bytes, reason);
    ASSERT_TRUE(model) << reason;
    EXPECT_EQ(model->postings("lock").size(), 4u);
    EXPECT_EQ(model->readFault(), "");
    EXPECT_TRUE(GetParam().readsNothing(*model));
    EXPECT_NE(model->readFault().find(GetParam().reason), std::string::npos) << model->readFault();
}

// An unsigned term edit is reported as "checksum". A signed edit of the same field is reported as
// "corrupt term". A bad source makes symbol(0) return an empty name.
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

// The drawing is placed on the disc symbol, and reason is the phrase expected in both the parse
// refusal and the read fault.
struct HostileDrawing {
    const char* name;
    std::string drawing;
    const char* reason;
};

std::string repeated(const std::string& element, std::size_t times) {
    std::string drawing;
    for (std::size_t i = 0; i < times; ++i) drawing += element;
    return drawing;
}

// Wraps a single path in depth nested groups. For example, nested(9) is nine levels deep.
std::string nested(std::size_t depth) {
    return repeated("<g>", depth) + "<path d=\"M0 0h1v1z\"/>" + repeated("</g>", depth);
}

class HostileDrawingModel : public ::testing::TestWithParam<HostileDrawing> {};

// A model whose symbol holds the drawing: refused by the whole check, and
// drawn as nothing with the fault named when a job asks for it.
TEST_P(HostileDrawingModel, IsRefusedAndNeverHandedOut) {
    ModelContent content = testing::partsFixtureContent();
    content.symbols[testing::kDisc].drawing = GetParam().drawing;
    const std::vector<std::uint8_t> bytes = serializeModel(content);
    std::string reason;
    EXPECT_FALSE(PartsModel::parse(bytes, reason));
    EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason;

    const auto model = opened(bytes, reason);
    ASSERT_TRUE(model) << reason;
    EXPECT_EQ(model->symbol(testing::kDisc).name, "red disc");
    EXPECT_EQ(model->readFault(), "");
    EXPECT_EQ(model->drawnSymbol(testing::kDisc).drawing, "<g/>");
    EXPECT_NE(model->readFault().find("symbol " + std::to_string(testing::kDisc)), std::string::npos);
    EXPECT_NE(model->readFault().find(GetParam().reason), std::string::npos) << model->readFault();
    EXPECT_EQ(model->drawnSymbol(testing::kDisc).drawing, "<g/>");
}

const std::string kDot = "<path d=\"M1 1h1v1z\"/>";

// Example counts: TooManyElements has one group plus 512 dots, which is 513 elements. ManyLayers
// has 17 + 16 = 33 elements. TooMuchPathData repeats " l1 1" 36,864 times, about 180 KiB. TooLong
// pads with 200 KiB of spaces. NestedTooDeep nests 9 groups. In DashesBeyondDoubles, 1e400 does
// not fit in a double.
INSTANTIATE_TEST_SUITE_P(
    Drawings, HostileDrawingModel,
    ::testing::Values(
        HostileDrawing{"Script", "<script>alert(1)</script>", "<script> not allowed"},
        HostileDrawing{"ForeignObject", "<foreignObject width=\"9\" height=\"9\"></foreignObject>",
                       "<foreignObject> not allowed"},
        HostileDrawing{"Image", "<image href=\"file:///etc/passwd\"/>", "<image> not allowed"},
        HostileDrawing{"Use", "<use href=\"#e1\"/>", "<use> not allowed"},
        HostileDrawing{"FileHref", "<linearGradient id=\"a\" xlink:href=\"file:///etc/passwd\"/>", "reference outside"},
        HostileDrawing{"ExternalFill", "<path d=\"M0 0h9v9z\" fill=\"url(http://x.test/a.svg#p)\"/>",
                       "reference outside"},
        HostileDrawing{"ExternalFillInCapitals", "<path d=\"M0 0h9v9z\" fill=\"URL(file:///a.svg#p)\"/>",
                       "reference outside"},
        HostileDrawing{"EscapedFunction", "<path d=\"M0 0h9v9z\" fill=\"\\75 rl(file:///a.svg#p)\"/>", "escape"},
        HostileDrawing{"AttributeTwice", "<path d=\"M0 0h9v9z\" d=\"M0 0\"/>", "given twice"},
        HostileDrawing{"FilterElement", "<filter id=\"f\"><feGaussianBlur stdDeviation=\"99\"/></filter>",
                       "<filter> not allowed"},
        HostileDrawing{"FilterAttribute", "<path d=\"M0 0h9v9z\" filter=\"url(#f)\"/>", "attribute filter"},
        HostileDrawing{"Style", "<path d=\"M0 0h9v9z\" style=\"filter:blur(40px)\"/>", "attribute style"},
        HostileDrawing{"EventHandler", "<path d=\"M0 0h9v9z\" onload=\"alert(1)\"/>", "attribute onload"},
        HostileDrawing{"TinyDashes", "<path d=\"M0 0h9v9z\" stroke-dasharray=\"0.001\"/>", "dashes shorter"},
        // 8 x (9 + 9) / 0.5 = 288 dashes each: three shapes stay within 1,024, four do not.
        HostileDrawing{"ManyDashes", repeated("<path d=\"M0 0h9v9\" stroke-dasharray=\"0.5\"/>", 4),
                       "more than 1024 dashes"},
        HostileDrawing{"DashesAlongAHugeLine", "<line x2=\"1e9\" stroke-dasharray=\"9\"/>", "more than 1024 dashes"},
        HostileDrawing{"DashesBeyondDoubles", "<path d=\"M0 0H1e400\" stroke-dasharray=\"9\"/>",
                       "more than 1024 dashes"},
        HostileDrawing{"ManyLayers", repeated("<g opacity=\".5\"/>", 17) + repeated("<g clip-path=\"url(#c)\"/>", 16),
                       "more than 32 elements with an opacity or a clip path"},
        HostileDrawing{"DashesOnAGroup", "<g stroke-dasharray=\"9\"><path d=\"M0 0h9\"/></g>", "not a shape"},
        HostileDrawing{"Comment", "<!-- x --><g/>", "comment"},
        HostileDrawing{"Entity", "<path d=\"M0 0h9v9z\" fill=\"&x;\"/>", "entity"},
        HostileDrawing{"Text", "<g>hello</g>", "text outside"},
        HostileDrawing{"Unclosed", "<g><path d=\"M0 0h9v9z\"/>", "not closed"},
        HostileDrawing{"MismatchedClose", "<g></path>", "does not match"},
        HostileDrawing{"TooManyElements", "<g>" + repeated(kDot, 512) + "</g>", "more than 512 elements"},
        HostileDrawing{"TooMuchPathData",
                       "<path d=\"M0 0" + repeated(" l1 1", 180 * 1024 / 5) + "\"/>", "bytes of path data"},
        HostileDrawing{"TooLong", "<path d=\"M0 0\"" + std::string(200 * 1024, ' ') + "/>", "drawing longer"},
        HostileDrawing{"NestedTooDeep", nested(9), "nested deeper than 8"}),
    [](const ::testing::TestParamInfo<HostileDrawing>& info) { return info.param.name; });

// What the builder writes: gradients in defs referenced by url(#id), strokes
// with dashes, shapes, groups 8 deep and 512 elements.
TEST(ModelDrawing, TheBuildersSubsetIsAccepted) {
    ModelContent content = testing::partsFixtureContent();
    content.symbols[testing::kDisc].drawing =
        "<defs><radialGradient id=\"e7a\" cx=\"64\" cy=\"60\" r=\"50\" gradientUnits=\"userSpaceOnUse\" "
        "gradientTransform=\"matrix(1 0 0 .9 0 6)\"><stop offset=\"0\" stop-color=\"#fff\" stop-opacity=\".5\"/>"
        "<stop offset='1' stop-color='#f0c'/></radialGradient></defs>\n"
        "<g opacity=\".8\" transform=\"translate(1 2)\"><circle cx=\"64\" cy=\"64\" r=\"60\" fill=\"url( #e7a)\"/>"
        "<ellipse cx=\"9\" cy=\"9\" rx=\"3\" ry=\"2\"/><rect x=\"1\" y=\"1\" width=\"4\" height=\"4\"/></g>"
        "<path d=\"M4 4h16\" fill=\"none\" stroke=\"currentColor\" stroke-dasharray=\".751 7.51\"/>" +
        nested(8) + repeated(kDot, 512 - 18);
    std::string reason;
    const auto model = PartsModel::parse(serializeModel(content), reason);
    ASSERT_TRUE(model) << reason;
    EXPECT_NE(model->drawnSymbol(testing::kDisc).drawing.find("url( #e7a)"), std::string_view::npos);
}

// The prefix and process id keep the paths of different tests and processes apart.
std::string temporaryModelPath(const char* name) {
    return (fs::temp_directory_path() / (name + std::to_string(getpid()) + ".ckpt")).string();
}

// The result of stat is not checked, so a failed stat returns the zeroed st_ino.
ino_t inodeOf(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_ino;
}

// in|out|trunc creates the file if it is missing. Otherwise it truncates and rewrites the existing
// file, keeping its inode, where removing and recreating it would give a new one.
void writeInPlace(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A model file rewritten in place while it is open (its inode kept, as an
// install copying over it does), shorter or with other contents: what was
// read stays, what is read later fails with the fault named, never a crash.
TEST(ModelFile, RewrittenInPlaceWhileOpenFailsWhatIsReadAfter) {
    const std::vector<std::uint8_t> original = withManyTerms();
    ModelContent otherContent = testing::partsFixtureContent();
    for (std::size_t t = 0; t < kAddedTerms; ++t) otherContent.terms["zy" + std::to_string(100000 + t)] = {{2, 0.5f}};
    const std::vector<std::uint8_t> shorter(original.begin(), original.begin() + original.size() / 3);
    for (const auto& [replacement, fault] : {std::pair{shorter, "can no longer be read"},
                                             std::pair{serializeModel(otherContent), "checksum"}}) {
        const std::string path = temporaryModelPath("nano-rewritten-");
        writeInPlace(path, original);
        std::string error;
        const auto model = openModel(path, error);
        ASSERT_TRUE(model) << error;
        ASSERT_EQ(model->postings("lock").size(), 4u);
        const auto inode = inodeOf(path);
        writeInPlace(path, replacement);
        ASSERT_EQ(inodeOf(path), inode);

        // "lock" still gives its 4 postings. Reading the last term and a drawing reaches parts not
        // yet read, so those reads come back empty and record the fault.
        EXPECT_EQ(model->postings("lock").size(), 4u);
        EXPECT_TRUE(model->postings(lastTerm()).empty());
        EXPECT_EQ(model->drawnSymbol(testing::kLetterA).drawing, "<g/>");
        EXPECT_NE(model->readFault().find(fault), std::string::npos) << model->readFault();
        fs::remove(path);
    }
}

}  // namespace
}  // namespace nano
