/*
 * Exercises the file, folder and data-path functions against the real file system. The tests that
 * touch the disk work in a TemporaryFolder, act through File or the free functions, and then check
 * the result, often together with what LogCapture collected, so a silent failure is tested as much
 * as a reported one. File keeps its own idea of the stream position, which the tests follow
 * through GetPosition: a successful call advances it and a failed one sets it to -1. The base
 * folder, the bundle path and the XDG variables are shared by the whole process, so a test that
 * changes them resets them at its end.
 */
#include "Runtime/Files/DataPaths.h"
#include "Runtime/Files/File.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using NerraTest::LogCapture;
using NerraTest::TemporaryFolder;

namespace
{
    // A failed ASSERT returns from this helper only, which is also why it must return void: the
    // calling test is marked as failed but carries on.
    void WriteText(const std::string& path, const std::string& text)
    {
        FILE* stream = fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, stream);
        fwrite(text.data(), 1, text.size(), stream);
        fclose(stream);
    }

    // Lives on the test's stack and reaches the thread as a bare pointer, so it has to outlast the
    // thread.
    struct DelayedCreate
    {
        std::string path;
    };

    void* CreateAfterDelay(void* data)
    {
        DelayedCreate* job = static_cast<DelayedCreate*>(data);
        // Leaves the opening thread time to make its first attempt while the file is still
        // missing; without the wait the retry might never be needed.
        Thread::Sleep(0.3);
        FILE* stream = fopen(job->path.c_str(), "wb");
        if (stream != nullptr)
        {
            fputs("late", stream);
            fclose(stream);
        }
        return nullptr;
    }

    TEST(FileTest, OpenWithRetrySucceedsOnceAnotherThreadCreatesTheFile)
    {
        TemporaryFolder folder;
        DelayedCreate job{folder.Join("late.txt")};
        LogCapture capture;
        Thread creator;
        creator.Run(&CreateAfterDelay, &job);
        File file;
        bool opened = file.Open(job.path, kReadPermission, kRetryOnOpenFail);
        // Waits before the ASSERT, which could leave the test while the thread still uses job. It
        // also settles the content: the file exists from fopen on, but "late" may only reach it at
        // fclose, so an earlier read could find it empty.
        creator.WaitForExit(false);
        ASSERT_TRUE(opened);
        // Zero-filled so that the four bytes read are followed by a terminator for the string
        // comparison.
        char buffer[8] = {};
        EXPECT_EQ(4u, file.Read(0, buffer, sizeof(buffer)));
        EXPECT_STREQ("late", buffer);
        file.Close();
        // The attempts that failed before the file appeared must not be logged.
        EXPECT_EQ(0u, capture.Count());
    }

    TEST(FileTest, FailedOpenIsReportedUnlessSilent)
    {
        TemporaryFolder folder;
        std::string missing = folder.Join("missing.bin");
        LogCapture capture;
        File file;
        EXPECT_FALSE(file.Open(missing, kReadPermission));
        EXPECT_TRUE(capture.HasError("Failed to open file at path: " + missing));
        capture.Clear();
        EXPECT_FALSE(file.Open(missing, kReadWritePermission, kSilentReturnOnOpenFail));
        // Under the silent option a raw permission value of 4 fails without a message too.
        EXPECT_FALSE(file.Open(missing, 4, kSilentReturnOnOpenFail));
        EXPECT_EQ(0u, capture.Count());
        EXPECT_FALSE(file.IsOpen());
    }

    TEST(FileTest, PositionedReadsAndWrites)
    {
        TemporaryFolder folder;
        std::string path = folder.Join("data.bin");
        LogCapture capture;
        File file;
        ASSERT_TRUE(file.Open(path, kWritePermission));
        EXPECT_TRUE(file.Write(0, "0123456789", 10));
        EXPECT_TRUE(file.Write(2, "ab", 2));
        // Continues where the last write ended: "ab" at 2 leaves the position at 4, "cd" moves it
        // to 6, and the file now holds "01abcd6789".
        EXPECT_TRUE(file.WriteSequential("cd", 2));
        EXPECT_EQ(6, file.GetPosition());
        EXPECT_TRUE(file.Close());
        EXPECT_EQ("", file.GetPath());

        ASSERT_TRUE(file.Open(path, kReadPermission));
        char buffer[16] = {};
        EXPECT_EQ(4u, file.Read(0, buffer, 4));
        EXPECT_EQ(std::string("01ab"), std::string(buffer, 4));
        // At the stored position no seek is made: moving the stream behind the object's back shows it.
        fseek(file.GetStream(), 0, SEEK_SET);
        // The stored position is 4 after the first read, so this read goes straight to the stream,
        // now at 0, and gets "01" where a seek would have given "cd".
        EXPECT_EQ(2u, file.Read(4, buffer, 2));
        EXPECT_EQ(std::string("01"), std::string(buffer, 2));
        // A read past the end returns what is there, without a report.
        EXPECT_EQ(2u, file.Read(8, buffer, 10));
        EXPECT_EQ(std::string("89"), std::string(buffer, 2));
        // The position moves by the bytes delivered, not by those asked for: 8 + 2 = 10, not 18.
        EXPECT_EQ(10, file.GetPosition());
        file.Close();
        EXPECT_EQ(0u, capture.Count());
    }

    TEST(FileTest, FailuresAreReportedAndForceTheNextSeek)
    {
        TemporaryFolder folder;
        std::string path = folder.Join("rw.bin");
        WriteText(path, "abcdef");
        LogCapture capture;
        File file;
        char buffer[4];
        EXPECT_EQ(0u, file.Read(0, buffer, 1));
        EXPECT_TRUE(capture.HasError("Reading failed because the file was not opened"));
        EXPECT_FALSE(file.Write(0, "x", 1));
        EXPECT_FALSE(file.WriteSequential("x", 1));
        EXPECT_TRUE(capture.HasError("Writing failed because the file was not opened"));

        capture.Clear();
        ASSERT_TRUE(file.Open(path, kReadPermission));
        // The stream is open for reading only, so the write itself fails.
        EXPECT_FALSE(file.Write(0, "zz", 2));
        EXPECT_TRUE(capture.HasError("Writing to file " + path));
        // No valid offset equals -1, so whatever offset comes next differs from the stored one and
        // causes a seek.
        EXPECT_EQ(-1, file.GetPosition());
        // The next positioned call seeks again and succeeds.
        EXPECT_EQ(2u, file.Read(0, buffer, 2));
        EXPECT_EQ(std::string("ab"), std::string(buffer, 2));
        file.Close();

        capture.Clear();
        ASSERT_TRUE(file.Open(folder.Join("wo.bin"), kWritePermission));
        // The file is new and empty, so 0 bytes alone would look like a normal read at the end;
        // the error report is what tells the two apart.
        EXPECT_EQ(0u, file.Read(0, buffer, 2));
        EXPECT_TRUE(capture.HasError("Reading from file " + folder.Join("wo.bin")));
        EXPECT_EQ(-1, file.GetPosition());
        file.Close();
    }

    TEST(FileTest, AppendModeStartsAtTheStreamPosition)
    {
        TemporaryFolder folder;
        std::string path = folder.Join("log.txt");
        WriteText(path, "12345");
        File file;
        ASSERT_TRUE(file.Open(path, kAppendPermission));
        // Compared with ftell and not with a fixed number, because C leaves it to the
        // implementation whether an append stream starts at the beginning or the end.
        EXPECT_EQ((long long)ftell(file.GetStream()), file.GetPosition());
        EXPECT_TRUE(file.WriteSequential("67", 2));
        file.Close();
        std::string text;
        EXPECT_TRUE(ReadStringFromFile(&text, path));
        EXPECT_EQ("1234567", text);
    }

    TEST(FileTest, WholeFileFunctionsAndBaseFolder)
    {
        TemporaryFolder folder;
        SetBaseFolder(folder.Path());
        EXPECT_EQ(folder.Path(), PathToAbsolutePath(""));
        EXPECT_EQ(folder.Join("rel/x"), PathToAbsolutePath("rel/x"));
        EXPECT_EQ("/abs/x", PathToAbsolutePath("/abs/x"));
        EXPECT_FALSE(IsAbsoluteFilePath(""));

        LogCapture capture;
        EXPECT_TRUE(WriteBytesToFile("hello", 5, "hello.txt"));
        // The absolute path proves that the relative name was resolved against the base folder.
        EXPECT_TRUE(IsFileCreated(folder.Join("hello.txt")));
        EXPECT_EQ(5u, GetFileLength("hello.txt"));
        // A missing file has length 0, just as an empty one does, so the length can't show whether
        // a file exists.
        EXPECT_EQ(0u, GetFileLength("nothing.txt"));
        char bytes[5];
        EXPECT_TRUE(ReadFileBytes("hello.txt", bytes, 5));
        // It is all or nothing: 6 bytes from a 5-byte file is a failure, unlike the short count
        // File::Read returns.
        EXPECT_FALSE(ReadFileBytes("hello.txt", bytes, 6));
        EXPECT_FALSE(ReadFileBytes("nothing.txt", bytes, 1));
        std::string text = "old";
        EXPECT_TRUE(ReadStringFromFile(&text, "hello.txt"));
        EXPECT_EQ("hello", text);
        EXPECT_FALSE(ReadStringFromFile(&text, "nothing.txt"));
        EXPECT_TRUE(WriteBytesToFile("", 0, "empty"));
        // An empty file is a success that leaves the string empty, where a missing file is a
        // failure.
        EXPECT_TRUE(ReadStringFromFile(&text, "empty"));
        EXPECT_EQ("", text);
        // A folder where a file is expected reads as no file, not as one of the largest length.
        ASSERT_TRUE(CreateDirectory(folder.Join("folder")));
        EXPECT_FALSE(ReadStringFromFile(&text, "folder"));
        EXPECT_FALSE(ReadFileBytes("folder", bytes, 1));
        EXPECT_EQ(0u, GetFileLength("folder"));
        EXPECT_EQ(0u, capture.Count());
        ClearBaseFolder();
        EXPECT_EQ("", GetBaseFolder());
    }

    TEST(FolderTest, CreateAndDeleteFolders)
    {
        TemporaryFolder folder;
        std::string deep = folder.Join("a/b/c");
        EXPECT_TRUE(CreateDirectoryRecursive(deep));
        EXPECT_TRUE(IsDirectoryCreated(deep));
        // A folder that already exists counts as success, so callers need not check first.
        EXPECT_TRUE(CreateDirectoryRecursive(deep));
        EXPECT_TRUE(CreateDirectory(deep));
        WriteText(folder.Join("a/file"), "x");
        EXPECT_FALSE(CreateDirectory(folder.Join("a/file")));
        EXPECT_FALSE(CreateDirectoryRecursive(folder.Join("a/file")));
        EXPECT_FALSE(CreateDirectoryRecursive(folder.Join("a/file/x/y")));
        EXPECT_FALSE(IsDirectoryCreated(folder.Join("a/file/x")));
        // Relies on no base folder being set at this point.
        EXPECT_FALSE(CreateDirectoryRecursive("relative-without-slash-and-no-base"));

        EXPECT_TRUE(MoveFileOrDirectory(folder.Join("a/b"), folder.Join("moved")));
        EXPECT_TRUE(IsDirectoryCreated(folder.Join("moved/c")));
        EXPECT_TRUE(DeleteFileOrDirectory(folder.Join("a")));
        EXPECT_FALSE(IsDirectoryCreated(folder.Join("a")));
        EXPECT_FALSE(DeleteFileOrDirectory(folder.Join("a")));
    }

    // The links sit at two depths and point outside the doomed folder. Deletion has to remove each
    // link itself; following one would take keep.txt or keep-file.txt with it.
    TEST(FolderTest, DeletingAFolderLeavesSymbolicLinkTargetsAlone)
    {
        TemporaryFolder folder;
        std::string target = folder.Join("target");
        ASSERT_TRUE(CreateDirectory(target));
        WriteText(target + "/keep.txt", "keep");
        WriteText(folder.Join("keep-file.txt"), "keep");
        ASSERT_TRUE(CreateDirectoryRecursive(folder.Join("doomed/inner")));
        ASSERT_EQ(0, symlink(target.c_str(), folder.Join("doomed/inner/link-to-folder").c_str()));
        ASSERT_EQ(0, symlink(folder.Join("keep-file.txt").c_str(), folder.Join("doomed/link-to-file").c_str()));
        EXPECT_TRUE(DeleteFileOrDirectory(folder.Join("doomed")));
        EXPECT_FALSE(IsDirectoryCreated(folder.Join("doomed")));
        EXPECT_TRUE(IsFileCreated(target + "/keep.txt"));
        EXPECT_TRUE(IsFileCreated(folder.Join("keep-file.txt")));
    }

    TEST(FolderTest, ListingSkipsIgnoredNames)
    {
        TemporaryFolder folder;
        for (const char* name : {"a.txt", "CVS", ".hidden", "b~", "c.TMP", "sub"})
            WriteText(folder.Join(name), "x");
        std::set<std::string> paths = {"already"};
        EXPECT_TRUE(GetFolderContentsAtPath(folder.Path(), paths));
        // Results are added to the set, so "already" stays. Of the six names only "a.txt" and
        // "sub" pass the filter.
        EXPECT_EQ((std::set<std::string>{"already", folder.Join("a.txt"), folder.Join("sub")}), paths);
        EXPECT_FALSE(GetFolderContentsAtPath(folder.Join("missing"), paths));
        EXPECT_EQ(3u, paths.size());
    }

    TEST(FolderTest, IgnoredFileNames)
    {
        struct Case
        {
            const char* name;
            bool ignored;
        };
        // The false cases are near misses: "tmp" has no dot, "a.tmpx" goes on after the extension,
        // and "cvsx" is more than the whole name CVS, which matches in either case.
        const Case cases[] = {
            {"CVS", true}, {"cvs", true}, {"a~", true}, {"x.TMP", true}, {".hidden", true}, {"", true},
            {".tmp", true}, {"tmp", false}, {"a.tmpx", false}, {"cvsx", false}, {"file.txt", false},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.ignored, IsIgnoredFileName(c.name)) << c.name;
    }

    TEST(FolderTest, InUseWhenAnotherHolderLocksAFile)
    {
        TemporaryFolder folder;
        ASSERT_TRUE(CreateDirectoryRecursive(folder.Join("tree/deeper")));
        std::string path = folder.Join("tree/deeper/locked.bin");
        WriteText(path, "data");
        EXPECT_FALSE(IsFileOrDirectoryInUse(folder.Join("tree")));
        EXPECT_FALSE(IsFileOrDirectoryInUse(path));
        int descriptor = open(path.c_str(), O_RDONLY);
        ASSERT_GE(descriptor, 0);
        // flock ties a lock to this particular open of the file, not to the process, so a second
        // open conflicts with it even within the same test.
        ASSERT_EQ(0, flock(descriptor, LOCK_EX));
        EXPECT_TRUE(IsFileOrDirectoryInUse(path));
        // The locked file lies two levels down, so the folder check has to search the whole tree.
        EXPECT_TRUE(IsFileOrDirectoryInUse(folder.Join("tree")));
        flock(descriptor, LOCK_UN);
        close(descriptor);
        EXPECT_FALSE(IsFileOrDirectoryInUse(path));
        EXPECT_FALSE(IsFileOrDirectoryInUse(folder.Join("nothing")));
    }

    TEST(DataPathTest, FoldersComeFromThePlatformAndAreCreated)
    {
        TemporaryFolder folder;
        SetApplicationBundlePath("/opt/game");
        EXPECT_EQ("/opt/game/Data", GetDataPath());
        EXPECT_EQ("/opt/game/Data/Raw", GetStreamingAssetsPath());
        SetApplicationBundlePath("");

        // Copied into strings because a later setenv may invalidate what getenv returned. Unset
        // and empty both become "", and both end up unset below.
        std::string oldData = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
        std::string oldCache = getenv("XDG_CACHE_HOME") ? getenv("XDG_CACHE_HOME") : "";
        setenv("XDG_DATA_HOME", folder.Join("data").c_str(), 1);
        setenv("XDG_CACHE_HOME", folder.Join("cache").c_str(), 1);
        EXPECT_EQ(folder.Join("data/Nerra"), GetPersistentDataPath());
        EXPECT_TRUE(IsDirectoryCreated(folder.Join("data/Nerra")));
        EXPECT_EQ(folder.Join("cache/Nerra"), GetTemporaryCachePath());
        EXPECT_TRUE(IsDirectoryCreated(folder.Join("cache/Nerra")));
        // A regular file in the way gives no folder.
        WriteText(folder.Join("blocked"), "x");
        setenv("XDG_CACHE_HOME", folder.Join("blocked").c_str(), 1);
        // The folder would have to be created beneath a regular file, which fails. The changed
        // result also shows that the variable is read again on each call, not remembered from the
        // first.
        EXPECT_EQ("", GetTemporaryCachePath());
        oldData.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", oldData.c_str(), 1);
        oldCache.empty() ? unsetenv("XDG_CACHE_HOME") : setenv("XDG_CACHE_HOME", oldCache.c_str(), 1);
    }
}
