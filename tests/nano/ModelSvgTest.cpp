// Reads the built model: the SVG of a composition, shown by QtSvg, looks like
// the picture nano draws, whatever its symbol's source drawing used.

#include "draw/Composer.h"
#include "draw/CompositionSvg.h"
#include "model/ModelReader.h"
#include "text/TextSetter.h"
#include "text/TypeFaces.h"
#include "PictureComparison.h"
#include "SvgPictures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nano {
namespace {

constexpr int kSide = 256;

struct SymbolCase {
    const char* name;
    SymbolKind kind;
    Treatment treatment;
};

// A symbol of the model, or text set in its first typeface.
std::optional<std::uint32_t> findSymbol(const PartsModel& model, std::string_view name, SymbolKind kind) {
    if (kind == SymbolKind::Letters) {
        const TypeFaces faces(model);
        if (faces.faces().empty()) return std::nullopt;
        auto text = setText(name, faces.faces().front(), model);
        if (!text) return std::nullopt;
        return model.addSymbol(std::move(*text));
    }
    for (std::uint32_t i = 0; i < model.symbolCount(); ++i)
        if (model.symbol(i).name == name && model.symbol(i).kind == kind) return i;
    return std::nullopt;
}

class ModelSvg : public ::testing::TestWithParam<SymbolCase> {
protected:
    static void SetUpTestSuite() {
        std::string error;
        model_ = readModel(NANO_MODEL_FILE, error);
        ASSERT_TRUE(model_) << error;
    }
    static void TearDownTestSuite() { model_.reset(); }
    static inline std::optional<PartsModel> model_;
};

TEST_P(ModelSvg, QtSvgDrawsItLikeThePicture) {
    ASSERT_TRUE(model_);
    const auto symbol = findSymbol(*model_, GetParam().name, GetParam().kind);
    ASSERT_TRUE(symbol) << GetParam().name;
    Composition composition;
    composition.symbol = *symbol;
    composition.treatment = GetParam().treatment;
    Composer composer(*model_);
    const auto picture = composer.composePicture(composition, kSide);
    const std::string svg = compositionSvg(composition, *model_, kSide);
    EXPECT_LT(testing::meanDifference(testing::qtSvgPicture(svg, kSide), picture), 3.0) << svg;
}

// Emoji whose source drawings clip shapes and strokes, reuse paths through
// <use>, or colour gradient stops with rgba(); a glyph and set text.
INSTANTIATE_TEST_SUITE_P(
    Symbols, ModelSvg,
    ::testing::Values(SymbolCase{"raised fist", SymbolKind::Colour, Treatment::Plain},
                      SymbolCase{"cityscape", SymbolKind::Colour, Treatment::Plain},
                      SymbolCase{"construction", SymbolKind::Colour, Treatment::SoftShadow},
                      SymbolCase{"tornado", SymbolKind::Colour, Treatment::Plain},
                      SymbolCase{"face screaming in fear", SymbolKind::Colour, Treatment::Plain},
                      SymbolCase{"lock", SymbolKind::Mask, Treatment::LongShadow},
                      SymbolCase{"AB", SymbolKind::Letters, Treatment::Plain}),
    [](const ::testing::TestParamInfo<SymbolCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
}  // namespace nano
