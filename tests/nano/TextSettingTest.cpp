// Reads the built model: its typefaces may be shipped, hold what text needs,
// and set every character they hold centred on its ink and fitted to the
// keyline, as drawn.

#include "draw/SvgDrawing.h"
#include "draw/SvgRenderer.h"
#include "model/ModelReader.h"
#include "prompt/TextRequest.h"
#include "sources/SourceLicences.h"
#include "text/TextSetter.h"
#include "text/TypeFaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace nano {
namespace {

class ModelFaces : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        model_ = readModel(NANO_MODEL_FILE, error);
        ASSERT_TRUE(model_) << error;
        faces_.emplace(*model_);
    }
    static void TearDownTestSuite() {
        faces_.reset();
        model_.reset();
    }
    static inline std::optional<PartsModel> model_;
    static inline std::optional<TypeFaces> faces_;
};

TEST_F(ModelFaces, AreShippableAndCoverTheKindsOfFaceTextAsksFor) {
    ASSERT_TRUE(faces_);
    std::uint16_t traits = 0;
    for (const TypeFace& face : faces_->faces()) {
        const SourceInfo source = model_->source(face.source);
        EXPECT_TRUE(builder::isShippableFaceLicence(source.licence)) << source.name << ": " << source.licence;
        EXPECT_FALSE(source.licence.starts_with("OFL")) << source.name;
        // Basic Latin and the letters of Western European languages.
        for (const char32_t c : std::u32string_view(
                 U"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\u00C9\u00C5\u00D8\u00E7\u00DF"))
            EXPECT_TRUE(face.glyphs.contains(c)) << source.name << " lacks U+" << std::hex << std::uint32_t(c);
        traits |= face.traits;
    }
    // Central European letters in the faces of every kind of the text faces' packages that have them.
    for (const std::u32string_view text : {U"\u0141\u00F3d\u017A", U"\u0160\u0165"})
        for (const TypeTrait kind : {kSansTrait, kSerifTrait, kMonoTrait})
            EXPECT_FALSE(faces_->facesFor(text, kind).faces.empty()) << "no face of trait " << kind << " for Ł, Š";
    for (const TypeTrait kind : {kSansTrait, kSerifTrait, kMonoTrait, kRoundedTrait, kBoldTrait, kThinTrait,
                                 kItalicTrait})
        EXPECT_TRUE(traits & kind) << "no face of trait " << kind;
}

// The ink of a set text drawn in a box of kBox pixels at kAt on a kSide picture.
constexpr int kSide = 200, kAt = 20, kBox = 160;

struct Ink {
    int left = kSide, top = kSide, right = -1, bottom = -1;
};

Ink drawnInk(const SymbolView& symbol) {
    const auto picture = renderSvg(svgStart(kSide) + symbolElement(symbol, {kAt, kAt, kBox}, false, {0, 0, 0}) +
                                       kSvgEnd,
                                   kSide, kSide);
    Ink ink;
    if (!picture) return ink;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (picture->alpha[std::size_t(y) * kSide + x] > 0.5f) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

struct LookCase {
    const char* name;
    TextLook look;
};

class SetFaces : public ModelFaces, public ::testing::WithParamInterface<LookCase> {};

// Capitals and digits span the keyline; small letters and signs no more than
// capitals do; all centred on their ink, upright or slanted, filled or outlined.
TEST_P(SetFaces, EveryCharacterCentredOnItsInkAndFittedToTheKeyline) {
    ASSERT_TRUE(faces_);
    const TextLook look = GetParam().look;
    constexpr double kKeyline = kBox * 20.0 / 24.0, kCentre = kAt + kBox / 2.0;
    const auto spansKeyline = [](std::string_view text) {
        return text.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") != std::string_view::npos;
    };
    for (const TypeFace& face : faces_->faces()) {
        const std::string_view name = model_->source(face.source).name;
        std::vector<std::string> texts = {"AV", "Ag", "JS", "WXYZ", "1234", "7 G"};
        for (const auto& [character, glyph] : face.glyphs) texts.emplace_back(model_->symbol(glyph).name);
        for (const std::string& text : texts) {
            const auto set = setText(text, face, *model_, look);
            ASSERT_TRUE(set) << name << " " << text;
            const Ink ink = drawnInk(model_->symbol(model_->addSymbol(*set)));
            ASSERT_GT(ink.right, ink.left) << name << " " << text;
            // Whole pixels of a box of 160: within 2 pixels.
            const int larger = std::max(ink.right - ink.left, ink.bottom - ink.top);
            if (spansKeyline(text))
                EXPECT_NEAR(larger, kKeyline, 2.0) << name << " " << text;
            else
                EXPECT_LE(larger, kKeyline + 2.0) << name << " " << text;
            EXPECT_NEAR((ink.left + ink.right) / 2.0, kCentre, 1.5) << name << " " << text;
            EXPECT_NEAR((ink.top + ink.bottom) / 2.0, kCentre, 1.5) << name << " " << text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, SetFaces,
                         ::testing::Values(LookCase{"Upright", {}}, LookCase{"Slanted", {true, false}},
                                           LookCase{"Outlined", {false, true}}),
                         [](const ::testing::TestParamInfo<LookCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nano
