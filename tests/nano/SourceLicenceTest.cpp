#include "SourceLicences.h"

#include <gtest/gtest.h>

namespace nano::builder {
namespace {

struct Licence {
    const char* spdx;
    bool shippable;
};

class LicenceFilter : public ::testing::TestWithParam<Licence> {};

TEST_P(LicenceFilter, AdmitsOnlyLicencesWithoutShareAlikeOrCopyleft) {
    EXPECT_EQ(isShippableLicence(GetParam().spdx), GetParam().shippable);
}

INSTANTIATE_TEST_SUITE_P(
    Licences, LicenceFilter,
    ::testing::Values(Licence{"CC0-1.0", true}, Licence{"MIT", true}, Licence{"ISC", true},
                      Licence{"Apache-2.0", true}, Licence{"OFL-1.1", true}, Licence{"CC-BY-4.0", true},
                      Licence{"GPL-3.0-only", false}, Licence{"GPL-2.0-or-later", false},
                      Licence{"LGPL-3.0-only", false}, Licence{"CC-BY-SA-4.0", false}, Licence{"CC-BY-SA-3.0", false},
                      Licence{"CC-BY-NC-4.0", false}, Licence{"", false}, Licence{"mit", false}),
    [](const ::testing::TestParamInfo<Licence>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace nano::builder
