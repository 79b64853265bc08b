#include "sources/DebianCopyright.h"
#include "sources/SourceLicences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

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

// A source's metadata as the builder reads it: an npm package.json or a
// Debian machine-readable copyright file, written to a scratch folder.
struct SourceMetadata {
    const char* name;
    const char* packageJson;  // null: a Debian copyright file instead
    const char* copyright;
    const char* licence;      // what the builder reads
    // Whether checkSourceLicence accepts the source; when false, the reason it fills in must
    // contain the case's name.
    bool accepted;
    // With face set, OFL-1.1 is refused even though isShippableLicence admits it, while Apache-2.0
    // and BSD-3-Clause stay accepted.
    bool face = false;        // a typeface's outlines
};

class SourceMetadataCheck : public ::testing::TestWithParam<SourceMetadata> {
protected:
    // TearDown removes the folder after every case, so each case writes its file into a fresh
    // folder.
    void SetUp() override { std::filesystem::create_directories(folder_); }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Returns the full path of the written file; the ofstream temporary flushes and closes at the
    // end of the statement, before any reader opens the path.
    std::string write(const char* name, const char* text) const {
        const auto path = (folder_ / name).string();
        std::ofstream(path) << text;
        return path;
    }

    // The process id in the name keeps concurrent test processes from sharing or deleting each
    // other's folder.
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("nano-licence-" + std::to_string(getpid()));
};

TEST_P(SourceMetadataCheck, ReadsTheLicenceAndRefusesOneOffTheList) {
    const SourceMetadata& source = GetParam();
    // The npm reader is given the folder and the Debian reader the file path; the comma expression
    // writes package.json before npmPackageLicence reads the folder.
    const std::string licence = source.packageJson
                                    ? (write("package.json", source.packageJson), npmPackageLicence(folder_.string()))
                                    : debianLicence(write("copyright", source.copyright));
    EXPECT_EQ(licence, source.licence);
    std::string reason;
    EXPECT_EQ(checkSourceLicence({source.name, licence}, reason, source.face), source.accepted);
    if (!source.accepted) EXPECT_NE(reason.find(source.name), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceMetadataCheck,
    ::testing::Values(
        SourceMetadata{"MitPackage", R"({"name": "icons", "license": "MIT"})", nullptr, "MIT", true},
        SourceMetadata{"GplPackage", R"({"name": "icons", "license": "GPL-3.0-only"})", nullptr, "GPL-3.0-only", false},
        SourceMetadata{"UnlicensedPackage", R"({"name": "icons"})", nullptr, "", false},
        SourceMetadata{"DebianApache", nullptr,
                       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\n"
                       "Files: debian/*\nLicense: GPL-2+\n\nFiles: *\nCopyright: someone\nLicense: Apache-2.0\n",
                       "Apache-2.0", true},
        SourceMetadata{"DebianShareAlike", nullptr, "Files:     *\nLicense:   CC-BY-SA-4.0\n", "CC-BY-SA-4.0", false},
        SourceMetadata{"ApacheFace", nullptr, "Files: *\nLicense: Apache-2.0\n", "Apache-2.0", true, true},
        SourceMetadata{"DebianBsdFace", nullptr, "Files: *\nCopyright: someone\nLicense: BSD-3-clause\n",
                       "BSD-3-Clause", true, true},
        SourceMetadata{"OflFace", nullptr, "Files: *\nLicense: OFL-1.1\n", "OFL-1.1", false, true},
        SourceMetadata{"NpmOflFace", R"({"name": "face", "license": "OFL-1.1"})", nullptr, "OFL-1.1", false, true},
        SourceMetadata{"NpmApacheFace", R"({"name": "face", "license": "Apache-2.0"})", nullptr, "Apache-2.0", true,
                       true}),
    [](const ::testing::TestParamInfo<SourceMetadata>& info) { return info.param.name; });

}  // namespace
}  // namespace nano::builder
