/*
 * Checks the download cache on disk: how archive folders are named, found by a scan, expired,
 * evicted for space and described by info files. The fixture points XDG_DATA_HOME at a temporary
 * folder, so each test has a cache root of its own. Tests write archive folders there by hand and
 * then open the cache, which scans what is on disk; archives therefore have to exist before the
 * cache is opened. A file in use is imitated by a lock held on it through a separate descriptor.
 */
#include "Runtime/Cache/CachingManager.h"
#include "Runtime/Files/File.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

using namespace Nerra;

namespace
{
    const int64_t kDay = 86400;

    std::string Sha1(const std::string& text) { return ComputeSHA1Hex(text.data(), text.size()); }

    void WriteText(const std::string& path, const std::string& text)
    {
        // An ofstream does not create folders, so without this the write into a new archive folder
        // would fail silently.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string ReadText(const std::string& path)
    {
        std::string text;
        ReadStringFromFile(&text, path);
        return text;
    }

    // Holds an exclusive advisory lock on a file, as another process writing it would.
    struct HeldLock
    {
        int descriptor;
        // flock ties the lock to this open of the file, so it conflicts with a lock taken through
        // another open, even in the same process. The file must exist already, and LOCK_NB makes a
        // conflict fail at once instead of blocking the test.
        explicit HeldLock(const std::string& path) : descriptor(open(path.c_str(), O_RDONLY))
        {
            EXPECT_GE(descriptor, 0);
            EXPECT_EQ(0, flock(descriptor, LOCK_EX | LOCK_NB));
        }
        // Closing the descriptor also releases the lock.
        ~HeldLock() { close(descriptor); }
    };

    // A cache root in a fresh folder for each test.
    class DownloadCache : public testing::Test
    {
    protected:
        NerraTest::TemporaryFolder home;
        // Must stay declared after home, whose path its initializer reads.
        NerraTest::ScopedEnvironment environment{"XDG_DATA_HOME", home.Path()};

        std::string Shared() const { return GetCacheRoot() + "/Shared"; }

        // An archive folder with an info file written daysAgo days ago (none when daysAgo < 0) and a data file.
        std::string MakeArchive(const std::string& name, int daysAgo, size_t dataSize)
        {
            const std::string folder = Shared() + "/" + name;
            WriteText(folder + "/data", std::string(dataSize, 'd'));
            // The second line is the time of last use in seconds, the third the number of files,
            // and their names follow. A daysAgo of 2 puts the time 172800 seconds back.
            if (daysAgo >= 0)
                WriteText(folder + "/__info", "-1\n" + std::to_string(std::time(nullptr) - daysAgo * kDay) + "\n1\ndata\n");
            return folder;
        }

        // Waits for the scan, so entries and sizes are complete when a test looks at them. A test
        // may open the cache again with another maximum to change the limit.
        Cache& Open(int64_t maximum = kUnlimitedCacheBytes)
        {
            GetCachingManager().OpenCache("Shared", maximum);
            Cache& cache = GetCachingManager().GetCurrentCache();
            cache.WaitForScan();
            return cache;
        }
    };
}

TEST(DownloadCacheNames, FolderNameIsTheDigestOfTheLastPathComponent)
{
    Cache cache;
    struct Case
    {
        const char* url;
        int version;
        std::string text;
    };
    // The hashed text is the last path component without its query, followed by @ and the version
    // unless that is 0. A negative version is kept, and a URL ending in a slash has an empty last
    // component, which leaves just "@1".
    const Case cases[] = {
        {"http://example.test/files/data.bin?x=1", 3, "data.bin@3"},
        {"http://example.test/files/data.bin?x=1", 0, "data.bin"},
        {"http://example.test/files/data.bin", -2, "data.bin@-2"},
        {"data.bin", 0, "data.bin"},
        {"http://example.test/dir/", 1, "@1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sha1(c.text), CacheFolderName(cache, c.url, c.version)) << c.url;
}

TEST_F(DownloadCache, ScanRegistersArchivesAndDeletesExpiredOnes)
{
    // The ages lie on either side of the expiration delay: 151 days is deleted, 149 days is kept.
    const std::string expired = MakeArchive("expired", 151, 10);
    const std::string fresh = MakeArchive("fresh", 149, 1000);
    // A missing time does not count as expired: the folder survives the scan.
    const std::string noInfo = MakeArchive("noinfo", -1, 300);
    // Bad content in the cache's own info file must not stop the scan, and the file itself must
    // not be listed as an archive.
    WriteText(Shared() + "/__info", "garbage");
    Cache& cache = Open();

    EXPECT_TRUE(cache.IsScanFinished());
    EXPECT_FALSE(IsDirectoryCreated(expired));
    const std::vector<CacheEntry> entries = cache.GetEntries();
    ASSERT_EQ(2u, entries.size());
    // Without an info file the time is 0: the oldest, first to go.
    EXPECT_EQ(noInfo, entries[0].path);
    EXPECT_EQ(0u, entries[0].lastUsedTime);
    EXPECT_EQ(300u, entries[0].size);
    EXPECT_EQ(fresh, entries[1].path);
    // The archive's info file counts towards its size.
    EXPECT_EQ(1000u + GetFileLength(fresh + "/__info"), entries[1].size);
    EXPECT_EQ(int64_t(entries[0].size + entries[1].size), cache.GetBytesUsed());
}

TEST_F(DownloadCache, InfoFileHoldsExpirationAndTheOldestArchive)
{
    MakeArchive("ten", 10, 5);
    MakeArchive("twenty", 20, 5);
    Cache& cache = Open();
    const std::string info = ReadText(Shared() + "/twenty/__info");
    const int64_t twenty = StringToInt(SplitNonEmpty(info.c_str(), info.size(), '\n')[1]);
    // The last line is the time of the oldest archive, so the one used twenty days ago is expected
    // and not the one used ten days ago.
    EXPECT_EQ(FormatString("%llu\n%d\n%llu\n", (unsigned long long)cache.expirationTime, 1, (unsigned long long)twenty),
              ReadText(Shared() + "/__info"));
    // Opening refreshes the expiration time in the info file and takes it from there.
    const uint32_t expiration = cache.expirationTime;
    // The clock may move on between opening the cache and this check, hence the five seconds of
    // slack.
    EXPECT_GE(int64_t(expiration), int64_t(std::time(nullptr)) + kCacheExpirationDelay - 5);
    // A long-past expiration time on disk has to be replaced on opening, both in memory and in the
    // file.
    WriteText(Shared() + "/__info", "12345\n1\n0\n");
    Cache& reopened = Open();
    EXPECT_GE(reopened.expirationTime, expiration);
    EXPECT_EQ(std::to_string(reopened.expirationTime), SplitNonEmpty(ReadText(Shared() + "/__info").c_str(),
                                                                     ReadText(Shared() + "/__info").size(), '\n')[0]);
}

TEST_F(DownloadCache, EvictionSkipsLockedEntriesAndOldestGoFirst)
{
    const std::string oldest = MakeArchive("a-oldest", 30, 1000);
    const std::string middle = MakeArchive("b-middle", 20, 1000);
    const std::string newest = MakeArchive("c-newest", 10, 1000);

    // Unlimited: always true, nothing evicted.
    Cache& unlimited = Open();
    EXPECT_TRUE(ReserveCacheSpace(unlimited, UINT32_MAX));
    EXPECT_EQ(3u, unlimited.GetEntries().size());

    const int64_t used = unlimited.GetBytesUsed();
    // The archives have equal data sizes and info files of equal length, so the size of the first
    // entry also holds for the one evicted below.
    const int64_t one = int64_t(unlimited.GetEntries()[0].size);
    // A maximum below the bytes in use gives negative free space, never a huge one.
    Cache& small = Open(used - 10);
    EXPECT_EQ(-10, small.GetFreeSpace());

    HeldLock lock(oldest + "/data");
    // Free space is -10 and 100 bytes are wanted, so 110 must be freed. The oldest archive is
    // locked and skipped; the next oldest has over 1000 bytes, which is enough, so the newest
    // stays.
    EXPECT_TRUE(ReserveCacheSpace(small, 100));
    EXPECT_TRUE(IsDirectoryCreated(oldest));
    EXPECT_FALSE(IsDirectoryCreated(middle));
    EXPECT_TRUE(IsDirectoryCreated(newest));
    EXPECT_EQ(used - one, small.GetBytesUsed());

    // More than can ever be freed while the oldest is locked.
    EXPECT_FALSE(ReserveCacheSpace(small, uint64_t(used)));
    EXPECT_TRUE(IsDirectoryCreated(oldest));
    EXPECT_FALSE(IsDirectoryCreated(newest));
}

TEST_F(DownloadCache, TemporaryFoldersWithoutAWriterAreRemoved)
{
    const std::string temp = GetCacheRoot() + "/Temp";
    WriteText(temp + "/crashed-with-lock/__lock", "");
    WriteText(temp + "/crashed-with-lock/file", "x");
    WriteText(temp + "/crashed-without-lock/file", "x");
    WriteText(temp + "/busy/__lock", "");
    // Holding the lock is what saves this folder. A lock file that nobody holds, as in
    // crashed-with-lock, gives no protection.
    HeldLock lock(temp + "/busy/__lock");
    CleanTemporaryFolders();
    EXPECT_FALSE(IsDirectoryCreated(temp + "/crashed-with-lock"));
    EXPECT_FALSE(IsDirectoryCreated(temp + "/crashed-without-lock"));
    EXPECT_TRUE(IsDirectoryCreated(temp + "/busy"));

    const std::string made = CreateTemporaryCacheFolder();
    EXPECT_TRUE(IsDirectoryCreated(made));
    // The folder's own name is left open; just its place under Temp is checked.
    EXPECT_EQ(temp + "/", made.substr(0, temp.size() + 1));
}

TEST_F(DownloadCache, ArchiveInfoFileAndItsRegistration)
{
    const std::string folder = Shared() + "/entry";
    ASSERT_TRUE(CreateDirectoryRecursive(folder));
    const size_t written = WriteCacheInfoFile(folder, {"mainData", "level1"});
    const std::string text = ReadText(folder + "/__info");
    EXPECT_EQ(text.size(), written);
    const std::vector<std::string> lines = SplitNonEmpty(text.c_str(), text.size(), '\n');
    // The lines are -1, the time, the count 2 and the two names.
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("-1", lines[0]);
    EXPECT_NEAR(double(std::time(nullptr)), double(StringToInt(lines[1])), 5.0);
    EXPECT_EQ("2", lines[2]);
    EXPECT_EQ("level1", lines[4]);
    // A folder that does not exist gives a size of 0.
    EXPECT_EQ(0u, WriteCacheInfoFile(folder + "/missing", {}));

    Cache& cache = Open();
    ASSERT_EQ(1u, cache.GetEntries().size());
    EXPECT_EQ(uint32_t(StringToInt(lines[1])), cache.GetEntries()[0].lastUsedTime);
    // The names listed in the info file were never created as files, yet the archive is
    // registered; its size is that of the info file alone.
    EXPECT_EQ(uint64_t(GetDirectorySize(folder)), cache.GetEntries()[0].size);
}

TEST(DownloadCacheRoot, NoLibraryFolderMeansNoPaths)
{
    NerraTest::ScopedEnvironment noData("XDG_DATA_HOME", "");
    // An empty variable is still defined, so it is removed altogether to make getenv find nothing.
    unsetenv("XDG_DATA_HOME");
    NerraTest::ScopedEnvironment noHome("HOME", "");
    unsetenv("HOME");
    EXPECT_EQ("", GetCacheRoot());
    // Without a root the result must be empty. Simply joining the parts would give "/Temp/x", a
    // path at the top of the file system.
    EXPECT_EQ("", GetCachePath("Temp/x", true));
    EXPECT_EQ("", CreateTemporaryCacheFolder());
}
