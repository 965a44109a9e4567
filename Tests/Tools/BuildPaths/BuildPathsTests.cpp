/*
 * Checks the build's path lookup against the real folders on disk: the paths file lies in the
 * build folder, source paths lead to existing files, and an unknown key gives an empty string.
 */
#include "Tools/BuildPaths/BuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(BuildPaths, TheFileIsFoundAboveTheExecutableAndNamesThisBuildsFolders)
{
    const std::string file = NerraBuild::PathsFile();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(fs::path(file).parent_path(), fs::path(NerraBuild::Path("build")));
    EXPECT_TRUE(fs::is_regular_file(NerraBuild::SourcePath("Tools/BuildPaths/BuildPaths.h")));
    EXPECT_TRUE(fs::is_regular_file(NerraBuild::SourcePath("Tests/Tools/BuildPaths/BuildPathsTests.cpp")));
    EXPECT_TRUE(fs::is_directory(NerraBuild::Path("managed")));
    // Only the last part is compared, since the folder above it depends on the build.
    EXPECT_EQ(fs::path(NerraBuild::Path("player")).filename(), "nerra-player");
    EXPECT_EQ(fs::path(NerraBuild::Path("sampledata")).filename(), "nerra-sampledata");
}

TEST(BuildPaths, AnUnknownKeyIsEmpty)
{
    EXPECT_EQ(NerraBuild::Path("no such key"), "");
}
