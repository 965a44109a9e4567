#include "Runtime/Cache/CachingManager.h"
#include "Runtime/Files/File.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/WebArchive/WebArchiveDiskCache.h"
#include "Runtime/WebArchive/WebArchiveLoader.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/WebArchiveWriter/WebArchiveWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <sys/xattr.h>

using namespace Nerra;
using namespace NerraTools;

namespace
{
    std::string Sha1(const std::string& text) { return ComputeSHA1Hex(text.data(), text.size()); }

    std::vector<uint8_t> ReadBytes(const std::string& path)
    {
        std::string text;
        ReadStringFromFile(&text, path);
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // Every file below a folder, relative to it.
    std::set<std::string> FilesBelow(const std::string& folder)
    {
        std::set<std::string> files;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             it != std::filesystem::recursive_directory_iterator(); ++it)
            files.insert(std::filesystem::relative(it->path(), folder).string());
        return files;
    }

    struct CachedLoad
    {
        bool done = false;
        std::string error;
        int kind = -1;
        int readyLevels = 0;
    };

    class WebArchiveDiskCache : public testing::Test
    {
    protected:
        NerraTest::TemporaryFolder home;
        NerraTest::ScopedEnvironment environment{"XDG_DATA_HOME", home.Path()};

        void SetUp() override { OpenCache(kUnlimitedCacheBytes); }

        void OpenCache(int64_t maximum)
        {
            GetCachingManager().OpenCache("Shared", maximum);
            GetCachingManager().GetCurrentCache().WaitForScan();
        }

        std::string Shared() const { return GetCacheRoot() + "/Shared"; }
        // Everything in the cache folder but its info file.
        std::set<std::string> ArchivesInCache() const
        {
            std::set<std::string> files = FilesBelow(Shared());
            files.erase("__info");
            return files;
        }
        std::string Temp() const { return GetCacheRoot() + "/Temp"; }

        // Feeds the archive in random pieces to a loader that writes into the cache.
        CachedLoad Load(const std::vector<uint8_t>& bytes, const char* url, int version, uint32_t crc,
                        size_t feedBytes = SIZE_MAX)
        {
            WebArchiveLoader* loader = new WebArchiveLoader(url, version, crc);
            loader->Retain();
            std::mt19937 random(version + 17);
            const size_t end = std::min(feedBytes, bytes.size());
            size_t at = 0;
            while (at < end)
            {
                const size_t piece = std::min(end - at, 1 + random() % 90000);
                loader->FeedData(bytes.data() + at, piece, at + piece == end);
                at += piece;
            }
            loader->BlockUntilLoaded();
            for (int frame = 0; frame < 100 && !loader->IsDone(); ++frame)
                UpdateWebArchiveLoaders();
            CachedLoad result;
            result.done = loader->IsDone();
            if (loader->HasFailed())
                result.error = loader->GetError();
            result.readyLevels = loader->GetReadyLevels();
            {
                MutexAutoLock lock(GetWebArchiveLoaderMutex());
                if (loader->GetStream())
                    result.kind = loader->GetStream()->GetKind();
            }
            loader->Release();
            return result;
        }
    };

    std::vector<WebArchiveFile> Files()
    {
        return {{"mainData", MakeTestData(120000, 1)}, {"empty", {}}, {"level1", MakeTestData(300000, 2)}};
    }
}

TEST_F(WebArchiveDiskCache, CachedArchiveLandsInItsDigestFolder)
{
    const std::vector<WebArchiveFile> files = Files();
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed);
        WebArchiveOptions options;
        options.compressed = compressed;
        options.levelFileCounts = {1, 3};
        const WebArchive archive = WriteWebArchive(files, options);
        const std::string url = "http://example.test/bundles/game.unity3d?session=1";
        const std::string final = Shared() + "/" + Sha1("game.unity3d@2");
        // An older copy of the same URL and version is replaced.
        ASSERT_TRUE(CreateDirectoryRecursive(final));
        ASSERT_TRUE(WriteBytesToFile("old", 3, final + "/stale"));

        NerraTest::LogCapture log;
        const CachedLoad result = Load(archive.bytes, url.c_str(), 2, archive.crc);
        EXPECT_TRUE(result.done);
        EXPECT_EQ("", result.error);
        EXPECT_EQ(compressed ? kCompressedDiskCache : kUncompressedDiskCache, result.kind);
        EXPECT_EQ(2, result.readyLevels);
        EXPECT_NE(std::string::npos, log.ConsoleText().find(url + " cached to " + final + "\n")) << log.ConsoleText();

        EXPECT_EQ((std::set<std::string>{"__info", "mainData", "empty", "level1"}), FilesBelow(final));
        for (const WebArchiveFile& file : files)
            EXPECT_TRUE(file.data == ReadBytes(final + "/" + file.name)) << file.name;
        const std::vector<uint8_t> info = ReadBytes(final + "/__info");
        const std::string infoText(info.begin(), info.end());
        EXPECT_EQ(0u, infoText.find("-1\n"));
        EXPECT_NE(std::string::npos, infoText.find("\n3\nmainData\nempty\nlevel1\n"));
        EXPECT_TRUE(FilesBelow(Temp()).empty());

        // The files are marked for the backup to skip, where the file system keeps extended attributes.
        unsigned char mark = 0;
        const ssize_t got = getxattr((final + "/level1").c_str(), "user.com.apple.MobileBackup", &mark, 1);
        if (got >= 0 || errno != ENOTSUP)
        {
            EXPECT_EQ(1, got);
            EXPECT_EQ(1, mark);
        }

        // The next scan finds it with the bytes written.
        OpenCache(kUnlimitedCacheBytes);
        const std::vector<CacheEntry> entries = GetCachingManager().GetCurrentCache().GetEntries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(final, entries[0].path);
        EXPECT_EQ(archive.uncompressed.size() - archive.fileRanges[0].first + info.size(), entries[0].size);
    }
}

TEST_F(WebArchiveDiskCache, FailedOrUnfinishedDownloadsLeaveNothingInTheCache)
{
    const WebArchive archive = WriteWebArchive(Files());
    WebArchiveOptions raw;
    raw.compressed = false;
    const WebArchive plain = WriteWebArchive(Files(), raw);
    struct Case
    {
        const char* name;
        const std::vector<uint8_t>& bytes;
        size_t feed;
        uint32_t crc;
        std::string error;
    };
    const Case cases[] = {
        {"truncated LZMA", archive.bytes, archive.bytes.size() - 3000, 0, "Bad file length."},
        {"truncated plain", plain.bytes, plain.bytes.size() - 1, 0, "Bad file length."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CachedLoad result = Load(c.bytes, "http://example.test/x.bin", 1, c.crc, c.feed);
        EXPECT_TRUE(result.done);
        EXPECT_EQ(c.error, result.error);
        EXPECT_TRUE(ArchivesInCache().empty());
        EXPECT_TRUE(FilesBelow(Temp()).empty());
    }

    // Released before the download completed.
    WebArchiveLoader* loader = new WebArchiveLoader("http://example.test/y.bin", 0, 0);
    loader->Retain();
    loader->FeedData(archive.bytes.data(), archive.bytes.size() - 10, false);
    Thread::Sleep(0.1);
    loader->Release();
    EXPECT_TRUE(ArchivesInCache().empty());
    EXPECT_TRUE(FilesBelow(Temp()).empty());
}

TEST_F(WebArchiveDiskCache, UnsafeEntryNamesAreRefusedAndTheArchiveStaysInMemory)
{
    for (const char* name : {"..", "/", "", "a/../../escape"})
        for (bool compressed : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "'" << name << "' compressed " << compressed);
            std::vector<WebArchiveFile> files = {{"fine", MakeTestData(100, 3)}, {name, MakeTestData(100, 4)}};
            WebArchiveOptions options;
            options.compressed = compressed;
            const WebArchive archive = WriteWebArchive(files, options);

            // The stream on its own reports the refusal.
            std::unique_ptr<FileStream> stream;
            if (compressed)
                stream = std::make_unique<CompressedFileStreamDiskCache>("http://example.test/z.bin", 0);
            else
            {
                auto plain = std::make_unique<UncompressedFileStreamDiskCache>("http://example.test/z.bin", 0);
                plain->SetExpectedSize(uint32_t(archive.uncompressed.size()));
                stream = std::move(plain);
            }
            stream->Feed(archive.bytes.data() + archive.headerSize, archive.bytes.size() - archive.headerSize);
            EXPECT_EQ("Couldn't write to cache file!", stream->errorText);
            stream.reset();

            // The loader falls back to a memory stream.
            const CachedLoad result = Load(archive.bytes, "http://example.test/z.bin", 0, archive.crc);
            EXPECT_EQ("", result.error);
            EXPECT_EQ(compressed ? kCompressedMemory : kUncompressedMemory, result.kind);
            EXPECT_TRUE(ArchivesInCache().empty());
            EXPECT_TRUE(FilesBelow(Temp()).empty());
            EXPECT_FALSE(std::filesystem::exists(GetCacheRoot() + "/escape"));
            EXPECT_FALSE(std::filesystem::exists(home.Path() + "/escape"));
            EXPECT_FALSE(std::filesystem::exists("/tmp/escape"));
        }
}

TEST_F(WebArchiveDiskCache, NoRoomInTheCacheKeepsTheArchiveInMemory)
{
    const WebArchive archive = WriteWebArchive(Files());
    OpenCache(1000);
    const CachedLoad result = Load(archive.bytes, "http://example.test/big.bin", 0, 0);
    EXPECT_TRUE(result.done);
    EXPECT_EQ("", result.error);
    EXPECT_EQ(kCompressedMemory, result.kind);
    EXPECT_TRUE(ArchivesInCache().empty());
}

TEST_F(WebArchiveDiskCache, EntriesOutOfFileOrderAreWrittenWhole)
{
    // Listed out of file order, each spanning several pieces.
    std::vector<uint8_t> data;
    AppendU32BE(data, 3);
    const std::vector<std::tuple<std::string, uint32_t, uint32_t>> listed = {
        {"third", 40000, 25000}, {"first", 100, 19900}, {"second", 20000, 20000}};
    for (const auto& [name, offset, size] : listed)
    {
        data.insert(data.end(), name.begin(), name.end());
        data.push_back(0);
        AppendU32BE(data, offset);
        AppendU32BE(data, size);
    }
    const std::vector<uint8_t> content = MakeTestData(65000, 8);
    data.resize(100);
    data.insert(data.end(), content.begin() + 100, content.end());

    for (size_t piece : {size_t(65000), size_t(7000), size_t(1234)})
    {
        SCOPED_TRACE(piece);
        UncompressedFileStreamDiskCache stream("http://example.test/order.bin", 0);
        stream.SetExpectedSize(uint32_t(data.size()));
        for (size_t at = 0; at < data.size(); at += piece)
            stream.Feed(data.data() + at, std::min(piece, data.size() - at));
        EXPECT_EQ("", stream.errorText);
        const std::string temp = stream.GetWriter().GetTemporaryFolder();
        for (const auto& [name, offset, size] : listed)
            EXPECT_TRUE(std::vector<uint8_t>(data.begin() + offset, data.begin() + offset + size) ==
                        ReadBytes(temp + "/" + name))
                << name;
    }
    // Each stream removed its unfinished temporary folder.
    EXPECT_TRUE(FilesBelow(Temp()).empty());
}
