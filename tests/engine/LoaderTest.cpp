/*
 * Checks how LoadSDLibrary finds, binds and refuses the engine library, using copies of the engine
 * double placed in a temporary working directory. Each test inspects the loader's globals
 * directly: SDLibHandle, the twelve required function pointers counted by setPointers, and the
 * three optional ones. The fixture points SDLibPath at "./cuda/", and TearDown unloads the library
 * and clears the path, so no test inherits a loaded library or a path from another. The last test
 * checks LoadedEngineDouble, whose double answers scripted values and records calls.
 */
#include "LoadedEngineDouble.h"
#include "SDError.h"
#include "StableDiffusion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <link.h>

namespace {

// Counts how many of the twelve required engine function pointers are bound: 12 after a good load,
// and 0 once a failed load or an unload has reset them.
int setPointers()
{
#define ENGINE_FUNCTION_ADDRESS(name) reinterpret_cast<const void*>(name),
    const void* table[] = {SD_ENGINE_FUNCTIONS(ENGINE_FUNCTION_ADDRESS)};
#undef ENGINE_FUNCTION_ADDRESS
    static_assert(std::size(table) == 12, "the engine has twelve functions");
    return int(std::count_if(std::begin(table), std::end(table), [](const void* p) { return p != nullptr; }));
}

// Returns the loaded library's path as kept in its link map, or an empty string when dlinfo fails.
// This tells which of the tried paths actually opened.
std::string loadedFrom()
{
    link_map* map = nullptr;
    if (dlinfo(SDLibHandle, RTLD_DI_LINKMAP, &map) != 0)
        return {};
    return map->l_name;
}

// Runs each case in an empty temporary working directory, with "./cuda/" as SDLibPath.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workDir.isValid());
        previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(workDir.path()));
        SDLibPath = QStringLiteral("./cuda/");
    }
    void TearDown() override
    {
        UnloadSDLibrary();
        SDLibPath.clear();
        QDir::setCurrent(previousDir);
    }
    // Copies a built library into workDir/subDir under the engine's file name. An empty subDir
    // puts it in the working directory itself.
    void placeLibrary(const QString& subDir, const char* source = ENGINE_DOUBLE_FILE)
    {
        ASSERT_TRUE(QDir(workDir.path()).mkpath(subDir.isEmpty() ? "." : subDir));
        ASSERT_TRUE(QFile::copy(source, QDir(workDir.path()).filePath(subDir + SDLibraryFileName)));
    }
    static QString loadError()
    {
        try {
            LoadSDLibrary();
        } catch (const SDError& error) {
            return error.message();
        }
        return {};
    }

    QTemporaryDir workDir;
    QString previousDir;
};

TEST_F(LoaderTest, LoadsTheBareNameFromTheWorkingDirectory)
{
    placeLibrary({});
    LoadSDLibrary();
    EXPECT_EQ(loadedFrom(), std::string("./") + SDLibraryFileName);
    EXPECT_EQ(setPointers(), 12);
}

TEST_F(LoaderTest, FallsBackToTheLibraryDirectory)
{
    placeLibrary(QStringLiteral("cuda/"));
    LoadSDLibrary();
    EXPECT_EQ(loadedFrom(), std::string("./cuda/") + SDLibraryFileName);
    EXPECT_EQ(setPointers(), 12);
}

TEST_F(LoaderTest, NamesTheLastPathTriedWhenFoundNowhere)
{
    EXPECT_EQ(loadError(), QStringLiteral("Can not load ./cuda/") + SDLibraryFileName);
    EXPECT_EQ(SDLibHandle, nullptr);
    EXPECT_EQ(setPointers(), 0);
}

TEST_F(LoaderTest, WithoutALibraryDirectoryNamesTheBareFile)
{
    SDLibPath.clear();
    EXPECT_EQ(loadError(), QStringLiteral("Can not load ") + SDLibraryFileName);
}

TEST_F(LoaderTest, AMissingFunctionLeavesNothingLoaded)
{
    // This copy lacks img2vid, one of the twelve required functions, so the load must fail and
    // undo everything it had bound.
    placeLibrary(QStringLiteral("cuda/"), ENGINE_DOUBLE_NO_IMG2VID_FILE);
    EXPECT_EQ(loadError(), QStringLiteral("Load img2vid failed!"));
    EXPECT_EQ(SDLibHandle, nullptr);
    EXPECT_EQ(setPointers(), 0);

    // The complete library loads afresh afterwards.
    QFile::remove(QStringLiteral("cuda/") + SDLibraryFileName);
    placeLibrary(QStringLiteral("cuda/"));
    LoadSDLibrary();
    EXPECT_EQ(setPointers(), 12);
}

TEST_F(LoaderTest, LoadIsIdempotentAndUnloadResolvesAfresh)
{
    placeLibrary(QStringLiteral("cuda/"));
    UnloadSDLibrary(); // nothing loaded: nothing happens
    EXPECT_EQ(SDLibHandle, nullptr);

    LoadSDLibrary();
    void* first = SDLibHandle;
    // Reaches the double's own State through its exported engine_double. Its recorded calls show
    // whether the library was loaded afresh, since a fresh load starts with an empty record.
    auto state = reinterpret_cast<recording::StateFn>(GetSDProc(SDLibHandle, "engine_double"))();
    get_num_physical_cores();
    LoadSDLibrary();
    EXPECT_EQ(SDLibHandle, first);
    EXPECT_EQ(state->functionNames().size(), 1u) << "a second load must not reload the library";

    UnloadSDLibrary();
    EXPECT_EQ(SDLibHandle, nullptr);
    EXPECT_EQ(setPointers(), 0);
    LoadSDLibrary();
    EXPECT_EQ(setPointers(), 12);
    // The empty record shows that this load built a new State.
    state = reinterpret_cast<recording::StateFn>(GetSDProc(SDLibHandle, "engine_double"))();
    EXPECT_TRUE(state->functionNames().empty());
}

struct OptionalFunctionCase {
    const char* library;
    bool hasTxt2Svg;
    bool hasLayers;
};

class OptionalFunctionTest : public LoaderTest, public ::testing::WithParamInterface<OptionalFunctionCase> {};

TEST_P(OptionalFunctionTest, IsBoundWhereTheLibraryHasItAndNeverRequired)
{
    // The optional functions sit outside the twelve, so the count stays 12 even for the copies
    // that lack them.
    placeLibrary(QStringLiteral("cuda/"), GetParam().library);
    LoadSDLibrary();
    EXPECT_EQ(setPointers(), 12);
    EXPECT_EQ(txt2svg != nullptr, GetParam().hasTxt2Svg);
    EXPECT_EQ(txt2layer != nullptr, GetParam().hasLayers);
    EXPECT_EQ(txt2svg_layer != nullptr, GetParam().hasLayers);
    UnloadSDLibrary();
    EXPECT_EQ(txt2svg, nullptr);
    EXPECT_EQ(txt2layer, nullptr);
    EXPECT_EQ(txt2svg_layer, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Libraries, OptionalFunctionTest,
                         ::testing::Values(OptionalFunctionCase{ENGINE_DOUBLE_FILE, true, true},
                                           OptionalFunctionCase{ENGINE_DOUBLE_NO_TXT2SVG_FILE, false, false},
                                           OptionalFunctionCase{ENGINE_DOUBLE_NO_LAYERS_FILE, true, false}));

TEST(LoadedEngineDouble, LoadsFromATemporaryDirectoryAndRecordsCalls)
{
    LoadedEngineDouble engine;
    engine->script.physicalCores = 6;
    EXPECT_EQ(get_num_physical_cores(), 6);
    ASSERT_EQ(engine->callsTo("get_num_physical_cores").size(), 1u);
    // Calls are recorded with the id of the calling thread.
    EXPECT_EQ(engine->calls[0].thread, std::this_thread::get_id());
}

} // namespace
