/*
 * Tests plainDrawing, which must rewrite an SVG fragment so that it has no clipPath, clip-path,
 * use, href or rgba(). Each case wraps the fragment and its rewrite in the same 96-pixel document.
 * The original drawn by librsvg is the reference, and the rewrite drawn by both librsvg and QtSvg
 * must come close to it. The cases cover a clip reached through use, clipped strokes, nested
 * transformed clips, arcs with packed flags, offset uses and gradients inherited through href. Two
 * more tests check that a fragment that doesn't parse is refused and that a use inside its own
 * group ends.
 */
#include "svg/PlainDrawing.h"

#include "PictureComparison.h"
#include "SvgPictures.h"

#include <gtest/gtest.h>

namespace nano::builder {
namespace {

using nano::testing::librsvgPicture;
using nano::testing::meanDifference;
using nano::testing::qtSvgPicture;

// Matches the width and height that document() writes; with the 24-unit viewBox, one unit is 4
// pixels.
constexpr int kSide = 96;

struct DrawingCase {
    const char* name;
    const char* fragment;  // drawn in a 24-unit square
};

// Declares both the SVG and xlink namespaces so fragments written with xlink:href parse, and lays
// a #f0f0f0 square behind the fragment so every picture has the same opaque ground.
std::string document(const std::string& fragment) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"96\" "
           "height=\"96\" viewBox=\"0 0 24 24\"><rect width=\"24\" height=\"24\" fill=\"#f0f0f0\"/>" +
           fragment + "</svg>";
}

class PlainDrawingOf : public ::testing::TestWithParam<DrawingCase> {};

// The plain drawing uses none of the elements some renderers skip, and QtSvg
// and librsvg draw it as librsvg draws the original.
TEST_P(PlainDrawingOf, DrawsAsTheOriginalInEveryRenderer) {
    const auto plain = plainDrawing(GetParam().fragment, 0.005, 0.001);
    ASSERT_TRUE(plain);
    // These are plain substring searches, so "href" also catches xlink:href.
    for (const char* skipped : {"clipPath", "clip-path", "<use", "href", "rgba("})
        EXPECT_EQ(plain->find(skipped), std::string::npos) << skipped << " in " << *plain;
    // Thresholds are mean absolute byte differences on a 0 to 255 scale: 0.2 for librsvg, and a
    // looser 0.5 for QtSvg.
    const auto original = librsvgPicture(document(GetParam().fragment), kSide);
    EXPECT_LT(meanDifference(librsvgPicture(document(*plain), kSide), original), 0.2) << *plain;
    EXPECT_LT(meanDifference(qtSvgPicture(document(*plain), kSide), original), 0.5) << *plain;
}

// In ArcsWithPackedFlags, "1020" packs the large-arc flag 1, the sweep flag 0 and the end x 20
// with no separators. Each test is named after the case's name field.
INSTANTIATE_TEST_SUITE_P(
    Drawings, PlainDrawingOf,
    ::testing::Values(
        DrawingCase{"ClipPathByUse",
                    R"s(<defs><path id="c" d="M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20z"/></defs>)s"
                    R"s(<clipPath id="k"><use href="#c"/></clipPath>)s"
                    R"s(<path fill="#ffca28" d="M2 2h20v20H2z"/><g fill="#e65100" clip-path="url(#k)">)s"
                    R"s(<path d="M0 14h24v10H0z"/><ellipse cx="4" cy="6" rx="5" ry="3"/></g>)s"},
        DrawingCase{"ClippedStrokes",
                    R"s(<clipPath id="k"><rect x="3" y="3" width="18" height="18" rx="4"/></clipPath>)s"
                    R"s(<g clip-path="url(#k)" fill="none" stroke="#1565c0" stroke-width="3">)s"
                    R"s(<path stroke-linecap="round" d="M0 6q12 8 24 0"/><circle cx="20" cy="20" r="5" fill="#c62828"/>)s"
                    R"s(<path stroke-linejoin="round" stroke-opacity=".5" d="M2 22L12 12L22 22"/></g>)s"},
        DrawingCase{"NestedTransformedClips",
                    R"s(<clipPath id="a"><circle cx="10" cy="10" r="9" transform="translate(2 2)"/></clipPath>)s"
                    R"s(<clipPath id="b"><path d="M0 0h12v24H0z"/></clipPath>)s"
                    R"s(<g transform="translate(12 12) rotate(30) translate(-12 -12)" clip-path="url(#a)">)s"
                    R"s(<path fill="#2e7d32" fill-rule="evenodd" d="M1 1h22v22H1zM8 8h8v8H8z"/>)s"
                    R"s(<path fill="#6a1b9a" clip-path="url(#b)" transform="scale(2)" d="M2 2h8v8H2z"/></g>)s"},
        DrawingCase{"ArcsWithPackedFlags",
                    R"s(<clipPath id="k"><path d="M2 12a10 6 30 1020 0a10 6 30 10-20 0"/></clipPath>)s"
                    R"s(<path clip-path="url(#k)" fill="#ad1457" d="M0 0h24v12H0z"/>)s"},
        DrawingCase{"UseWithOffset",
                    R"s(<defs><path id="p" d="M2 2h8v8H2z"/></defs><use xlink:href="#p" x="10" y="6" fill="#00838f"/>)s"
                    R"s(<use href="#p" transform="rotate(10)" fill="#ef6c00"/>)s"},
        DrawingCase{"GradientThroughHref",
                    R"s(<linearGradient id="a" x1="0" y1="0" x2="24" y2="0" gradientUnits="userSpaceOnUse">)s"
                    R"s(<stop offset="0" stop-color="rgba(255, 0, 0, .5)" stop-opacity=".8"/>)s"
                    R"s(<stop offset="1" stop-color="#0000ff"/></linearGradient>)s"
                    R"s(<linearGradient id="b" href="#a" gradientTransform="rotate(45 12 12)"/>)s"
                    R"s(<radialGradient id="r" xlink:href="#a" cx="12" cy="12" r="8"/>)s"
                    R"s(<path fill="url(#b)" d="M2 2h20v9H2z"/><path fill="url(#r)" d="M2 13h20v9H2z"/>)s"}),
    [](const ::testing::TestParamInfo<DrawingCase>& info) { return std::string(info.param.name); });

TEST(PlainDrawing, RefusesAFragmentThatDoesNotParse) {
    // The <g> is never closed, so the fragment fails to parse and plainDrawing must return no
    // result.
    EXPECT_FALSE(plainDrawing("<path d=\"M0 0h4v4z\"><g>", 0.005, 0.001));
}

TEST(PlainDrawing, EndsAUseThatReferencesItsOwnGroup) {
    // Group g holds a use of g itself twice, and expanding that without a stop would never end.
    const auto plain = plainDrawing(
        "<g id=\"g\"><path d=\"M0 0h4v4H0z\"/><use href=\"#g\"/><use href=\"#g\" x=\"4\"/></g>", 0.005, 0.001);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->find("<use"), std::string::npos);
    // The group, and once inside it each use's copy of it.
    std::size_t paths = 0;
    for (auto at = plain->find("<path"); at != std::string::npos; at = plain->find("<path", at + 1)) ++paths;
    // Three paths means each use was expanded once and the uses inside those copies were dropped,
    // not expanded again; a deeper expansion would count more. Searching again from at + 1 counts
    // every match once.
    EXPECT_EQ(paths, 3u) << *plain;
}

}  // namespace
}  // namespace nano::builder
