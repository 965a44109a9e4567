/*
 * Pins down the string rules for paths: joining, taking off extensions and last components,
 * testing for a parent folder and splitting text. The cases work on plain text with forward
 * slashes and need no files on disk.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

namespace
{
    TEST(PathNameTest, AppendPathNameJoinsWithOneSlash)
    {
        // When both sides bring a slash, just one is dropped, so "a//" and "//b" keep three of
        // their four. An empty side adds no separator.
        const char* cases[][3] = {
            {"a/", "/b", "a/b"},
            {"a", "b", "a/b"},
            {"", "b", "b"},
            {"a", "", "a"},
            {"a/", "b", "a/b"},
            {"a", "/b", "a/b"},
            {"a//", "//b", "a///b"},
            {"/", "/", "/"},
            {"/root", "x/y.txt", "/root/x/y.txt"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(c[2], AppendPathName(c[0], c[1])) << c[0] << " + " << c[1];
    }

    TEST(PathNameTest, SplitsOfExtensionsAndComponents)
    {
        struct Case
        {
            const char* path;
            const char* extension;
            const char* withoutExtension;
            const char* parent;
            const char* last;
        };
        // A dot counts as the start of an extension just within the last component, so
        // "dir.x/file" has none, and the last dot wins in "file.tar.gz". A name that starts with a
        // dot is all extension. A trailing slash leaves an empty last component.
        const Case cases[] = {
            {"dir.x/file", "", "dir.x/file", "dir.x", "file"},
            {"file.tar.gz", "gz", "file.tar", "", "file.tar.gz"},
            {"dir/file.txt", "txt", "dir/file", "dir", "file.txt"},
            {"noext", "", "noext", "", "noext"},
            {"/abs/dir/", "", "/abs/dir/", "/abs/dir", ""},
            {"a/.hidden", "hidden", "a/", "a", ".hidden"},
            {"", "", "", "", ""},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.extension, GetPathNameExtension(c.path)) << c.path;
            EXPECT_EQ(c.withoutExtension, DeletePathNameExtension(c.path)) << c.path;
            EXPECT_EQ(c.parent, DeleteLastPathNameComponent(c.path)) << c.path;
            EXPECT_EQ(c.last, GetLastPathNameComponent(c.path)) << c.path;
        }
        EXPECT_EQ("name.png", AppendPathNameExtension("name", "png"));
        // An empty extension adds no dot either.
        EXPECT_EQ("name", AppendPathNameExtension("name", ""));
    }

    TEST(PathNameTest, PathBeginsWithFolderIgnoresLetterCase)
    {
        struct Case
        {
            const char* path;
            const char* folder;
            bool expected;
        };
        // A match has to end at a component border, so "TexturesOld" is not inside "Textures". The
        // characters '[' (0x5B) and '{' (0x7B) differ by 0x20 just as upper and lower case letters
        // do, so folding that bit for non-letters would make the last pair match wrongly.
        const Case cases[] = {
            {"Textures/Wood", "textures", true},
            {"TexturesOld/Wood", "Textures", false},
            {"anything", "", true},
            {"", "", true},
            {"Textures", "TEXTURES", true},
            {"Textures/", "textures/", true},
            {"TexturesOld", "Textures/", false},
            {"Tex", "Textures", false},
            {"Textures[x", "textures{x", false},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, PathBeginsWithFolder(c.path, c.folder)) << c.path << " in " << c.folder;
    }

    TEST(PathNameTest, SplitNonEmptyDropsEmptyPieces)
    {
        const std::string text = "\n\nA\nB\n";
        EXPECT_EQ((std::vector<std::string>{"A", "B"}), SplitNonEmpty(text.c_str(), text.size(), '\n'));
        EXPECT_EQ((std::vector<std::string>{"x", "yz"}), SplitNonEmpty("x,yz", 4, ','));
        EXPECT_TRUE(SplitNonEmpty(",,", 2, ',').empty());
        // The length limits what is read: with 2, neither the comma nor "cd" is seen.
        EXPECT_EQ((std::vector<std::string>{"ab"}), SplitNonEmpty("ab,cd", 2, ','));
    }
}
