#include "text/OpticalSpacing.h"

#include <gtest/gtest.h>

namespace nano {
namespace {

// Outlines in a face of 1000 units: a stem with 50 units of room on each side
// (so two stems stand 100 apart), triangles of a capital A and V with none.
constexpr double kEm = 1000;
constexpr const char* kStem = "M50 -700L250 -700L250 0L50 0Z";        // advance 300
constexpr const char* kA = "M0 0L200 -700L400 0Z";                    // advance 400
constexpr const char* kV = "M0 -700L400 -700L200 0Z";                 // advance 400
constexpr const char* kDot = "M50 -100L150 -100L150 0L50 0Z";         // advance 200
constexpr const char* kApostrophe = "M50 -700L150 -700L150 -500L50 -500Z";
constexpr double kReference = 100;

struct KernCase {
    const char* name;
    const char* left;
    double leftAdvance;
    const char* right;
    double kern;
};

class OpticalKerning : public ::testing::TestWithParam<KernCase> {};

TEST_P(OpticalKerning, ClosesGapsWiderThanTwoStemsApart) {
    const KernCase& c = GetParam();
    EXPECT_NEAR(opticalKern(inkProfile(c.left, kEm), c.leftAdvance, inkProfile(c.right, kEm), kReference, kEm), c.kern,
                2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, OpticalKerning,
    ::testing::Values(
        // Two stems stand the reference apart: no kern.
        KernCase{"Stems", kStem, 300, kStem, 0},
        // A and V are 200 apart on every band: half the 100 over the reference.
        KernCase{"DiagonalsCloseUp", kA, 400, kV, -50},
        // A stem far ahead of the next is moved by at most 0.12 em.
        KernCase{"WideGapIsCapped", kStem, 900, kStem, -120},
        // Tighter than the reference stays as set.
        KernCase{"NeverWider", kStem, 250, kStem, 0},
        // Inks on no common band are not kerned.
        KernCase{"NoCommonBand", kDot, 200, kApostrophe, 0}),
    [](const ::testing::TestParamInfo<KernCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nano
