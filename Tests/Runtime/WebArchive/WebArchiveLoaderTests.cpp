/*
 * Drives whole archives through WebArchiveLoader and checks what it reports about levels, errors,
 * queued chunks and file contents. Load is the common path: it feeds an archive in pieces, waits
 * for the loader, updates it until it is done and lets Collect copy the results before the loader
 * is released. Tests that need a half-fed, stopped or never-done loader make these calls
 * themselves, holding their own reference from Retain to Release. Valid archives come from the
 * writer tool, while broken ones are patched copies or are put together by ArchiveAround.
 */
#include "Runtime/WebArchive/WebArchiveLoader.h"
#include "Runtime/WebArchive/WebArchiveStreams.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/WebArchiveWriter/WebArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace Nerra;
using namespace NerraTools;

namespace
{
    // A copy of what a test wants to know, which outlives the loader it was taken from. The item
    // contents[i] belongs to entries[i]; both stay empty when the stream has no blocks to read.
    struct LoaderResult
    {
        bool done = false;
        bool failed = false;
        std::string error;
        int readyLevels = 0;
        bool levelsReady = false;
        int peakInFlight = 0;
        size_t blockBytes = 0;
        std::vector<DirectoryEntry> entries;
        std::vector<std::vector<uint8_t>> contents; // per entry, read back from the blocks
    };

    // The kind is checked before each cast because static_cast does not check the real type. A
    // null stream or another kind gives null, which Collect takes as nothing to read.
    const WebArchiveBlocks* BlocksOf(FileStream* stream)
    {
        if (stream == nullptr)
            return nullptr;
        if (stream->GetKind() == kCompressedMemory)
            return &static_cast<CompressedFileStreamMemory*>(stream)->GetBlocks();
        if (stream->GetKind() == kUncompressedMemory)
            return &static_cast<UncompressedFileStream*>(stream)->GetBlocks();
        return nullptr;
    }

    // The end is exclusive, and equal bounds give an empty result. Going byte by byte lets a range
    // cross from one block to the next: the quotient picks the block, the remainder the place in
    // it.
    std::vector<uint8_t> ReadBack(const WebArchiveBlocks& blocks, uint32_t begin, uint32_t end)
    {
        std::vector<uint8_t> out;
        for (uint32_t i = begin; i < end; ++i)
            out.push_back(blocks.blocks[i / kWebArchiveBlockSize][i % kWebArchiveBlockSize]);
        return out;
    }

    // Updates once per "frame" until the loader is done or its thread has ended without being done.
    void UpdateUntilDone(WebArchiveLoader& loader)
    {
        // Gives up after 4000 passes, so a loader that never gets done cannot hang the test run.
        // Returning therefore proves nothing, and callers check IsDone themselves.
        for (int frame = 0; frame < 4000 && !loader.IsDone(); ++frame)
        {
            UpdateWebArchiveLoaders();
            loader.Update();
            if (loader.IsDone())
                break;
            Thread::Sleep(0.002);
        }
    }

    LoaderResult Collect(WebArchiveLoader& loader)
    {
        LoaderResult result;
        result.done = loader.IsDone();
        result.failed = loader.HasFailed();
        if (result.failed)
            result.error = loader.GetError();
        result.readyLevels = loader.GetReadyLevels();
        result.levelsReady = loader.AreLevelsReady();
        result.peakInFlight = loader.GetPeakInFlightChunks();
        // The stream, its entries and its blocks are read directly here, so the lock is held until
        // all of them are copied. The getters above run before it is taken.
        MutexAutoLock lock(GetWebArchiveLoaderMutex());
        if (const WebArchiveBlocks* blocks = BlocksOf(loader.GetStream()))
        {
            result.blockBytes = blocks->blocks.size() * kWebArchiveBlockSize;
            result.entries = loader.GetStream()->GetEntries();
            for (const DirectoryEntry& entry : result.entries)
                result.contents.push_back(ReadBack(*blocks, entry.begin, entry.end));
        }
        return result;
    }

    // Feeds the bytes in random-sized pieces (the last one final), then waits until the loader is done.
    LoaderResult Load(const std::vector<uint8_t>& bytes, uint32_t crc, uint32_t seed, size_t maxPiece = 70000)
    {
        WebArchiveLoader* loader = new WebArchiveLoader(nullptr, 0, crc);
        loader->Retain();
        // The same seed gives the same pieces, so a failing load can be repeated.
        std::mt19937 random(seed);
        size_t at = 0;
        while (at < bytes.size())
        {
            // A piece has between 1 and maxPiece bytes, cut to what is left. The sum at + piece
            // reaches the size only for the last one, which marks it as final.
            const size_t piece = std::min(bytes.size() - at, 1 + random() % maxPiece);
            loader->FeedData(bytes.data() + at, piece, at + piece == bytes.size());
            at += piece;
        }
        // The loop does not run for empty input, so the end of the data has to be announced by a
        // call of its own.
        if (bytes.empty())
            loader->FeedData(nullptr, 0, true);
        // Waiting for the load and updating are separate steps: the updates follow so that IsDone
        // can turn true. Collect must come before Release, which may be the end of the loader.
        loader->BlockUntilLoaded();
        UpdateUntilDone(*loader);
        LoaderResult result = Collect(*loader);
        loader->Release();
        return result;
    }

    // The sizes are mixed on purpose: large files, one of 12 bytes and one with no data, whose
    // entry begins and ends at the same position.
    std::vector<WebArchiveFile> SampleFiles()
    {
        return {{"mainData", MakeTestData(90000, 1)},
                {"level1", MakeTestData(250000, 2)},
                {"sharedassets1.assets", MakeTestData(12, 3)},
                {"empty", {}},
                {"level2", MakeTestData(300000, 4)}};
    }
}

TEST(WebArchiveLoader, ArchivesFedInRandomPiecesReachLevelsReady)
{
    const std::vector<WebArchiveFile> files = SampleFiles();
    for (bool compressed : {true, false})
        for (bool withCrc : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "compressed " << compressed << " crc " << withCrc);
            WebArchiveOptions options;
            options.compressed = compressed;
            // The counts run up to the five files, so the last level ends with the last file.
            // Three counts mean three levels to be ready, one more than the two that are required.
            options.levelFileCounts = {1, 4, 5};
            options.requiredLevelCount = 2;
            const WebArchive archive = WriteWebArchive(files, options);
            // The seed runs from 0 to 3, so each of the four combinations is cut into different
            // pieces.
            const LoaderResult result = Load(archive.bytes, withCrc ? archive.crc : 0, compressed * 2 + withCrc);
            EXPECT_TRUE(result.done);
            EXPECT_FALSE(result.failed) << result.error;
            EXPECT_EQ(3, result.readyLevels);
            EXPECT_TRUE(result.levelsReady);
            EXPECT_LE(result.peakInFlight, kMaxChunksInFlight);
            // An ASSERT, since the loop below indexes the entries by the position of the source
            // files.
            ASSERT_EQ(files.size(), result.entries.size());
            for (size_t i = 0; i < files.size(); ++i)
            {
                EXPECT_EQ(files[i].name, result.entries[i].name);
                EXPECT_TRUE(files[i].data == result.contents[i]) << files[i].name;
            }
            // Blocks are made for the data only: the uncompressed size rounded up to whole blocks.
            EXPECT_LE(result.blockBytes, archive.uncompressed.size() + kWebArchiveBlockSize);
        }
    // Checked after all four loads because the pool outlives each single loader.
    EXPECT_LE(GetPooledWebArchiveChunkCount(), kMaxPooledChunks);
}

TEST(WebArchiveLoader, WithoutCrcIsDoneOnceTheRequiredLevelsArrive)
{
    std::vector<WebArchiveFile> files = {{"first", MakeTestData(1000, 5)}, {"big", MakeTestData(900000, 6)}};
    for (bool withCrc : {false, true})
    {
        SCOPED_TRACE(withCrc);
        WebArchiveOptions options;
        options.compressed = false;
        options.levelFileCounts = {1, 2};
        options.requiredLevelCount = 1;
        const WebArchive archive = WriteWebArchive(files, options);
        WebArchiveLoader* loader = new WebArchiveLoader(nullptr, 0, withCrc ? archive.crc : 0);
        loader->Retain();
        // Four full chunks: the first level is inside, most of the archive is not.
        const size_t partial = 4 * kWebArchiveChunkSize;
        loader->FeedData(archive.bytes.data(), partial, false);
        // Waits for the level alone and not for IsDone, which has to stay false in the CRC run. If
        // the passes run out, the check after the loop fails.
        for (int frame = 0; frame < 3000 && loader->GetReadyLevels() < 1; ++frame)
        {
            UpdateWebArchiveLoaders();
            Thread::Sleep(0.01);
        }
        EXPECT_EQ(1, loader->GetReadyLevels());
        EXPECT_TRUE(loader->AreLevelsReady());
        // Without a CRC the required level is enough. With one the loader has to hold back, since
        // a checksum over the data cannot be compared before all of it has arrived.
        EXPECT_EQ(!withCrc, loader->IsDone());
        EXPECT_FALSE(loader->IsFinished());

        loader->FeedData(archive.bytes.data() + partial, archive.bytes.size() - partial, true);
        loader->BlockUntilLoaded();
        UpdateUntilDone(*loader);
        EXPECT_TRUE(loader->IsDone());
        EXPECT_FALSE(loader->HasFailed()) << loader->GetError();
        EXPECT_EQ(2, loader->GetReadyLevels());
        loader->Release();
    }
}

TEST(WebArchiveLoader, DownloadWaitsWhileNineChunksAreQueued)
{
    // 3 MB handed over at once: the feeding side must wait for the thread instead of queueing it all.
    std::vector<WebArchiveFile> files = {{"data", MakeTestData(3 << 20, 7)}};
    WebArchiveOptions options;
    options.compressed = false;
    const WebArchive archive = WriteWebArchive(files, options);
    WebArchiveLoader* loader = new WebArchiveLoader(nullptr, 0, archive.crc);
    loader->Retain();
    // This single call brings 3 MB and the final flag. The number of chunks in flight may not
    // exceed the limit when it returns, nor at its peak, which is read further down.
    loader->FeedData(archive.bytes.data(), archive.bytes.size(), true);
    EXPECT_LE(loader->GetInFlightChunks(), kMaxChunksInFlight);
    loader->BlockUntilLoaded();
    UpdateUntilDone(*loader);
    EXPECT_TRUE(loader->IsDone());
    EXPECT_FALSE(loader->HasFailed()) << loader->GetError();
    EXPECT_LE(loader->GetPeakInFlightChunks(), kMaxChunksInFlight);
    // Nothing may stay queued once the loader is done.
    EXPECT_EQ(0, loader->GetInFlightChunks());
    loader->Release();
    EXPECT_LE(GetPooledWebArchiveChunkCount(), kMaxPooledChunks);
}

namespace
{
    // An archive around hand-made uncompressed data (directory included).
    // One level of all the data; levelEndExtra puts the level's end that many bytes beyond the data.
    std::vector<uint8_t> ArchiveAround(const std::vector<uint8_t>& data, bool compressed, uint32_t formatVersion = 3,
                                       uint32_t declaredExtra = 0, uint32_t levelEndExtra = 0)
    {
        // For a plain archive the payload is the data itself, so both ends of the level are equal.
        // For a compressed one the first counts packed bytes and the second unpacked bytes.
        std::vector<uint8_t> payload = compressed ? CompressLzma(data) : data;
        std::vector<uint8_t> bytes = BuildWebArchiveHeader(
            compressed, formatVersion, 1, {{uint32_t(payload.size()), uint32_t(data.size()) + levelEndExtra}},
                                                           uint32_t(payload.size()) + declaredExtra);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return bytes;
    }

    std::vector<uint8_t> WrappingDirectory()
    {
        // The single entry's end, 0xFFFFFF00 + 0x200, is 0x100 in 32 bits. That lies well inside
        // the 4096 bytes, so a check of the wrapped end alone would accept the entry.
        std::vector<uint8_t> data;
        AppendU32BE(data, 1);
        data.insert(data.end(), {'x', 0});
        AppendU32BE(data, 0xFFFFFF00u);
        AppendU32BE(data, 0x200);
        data.resize(4096, 'z');
        return data;
    }
}

TEST(WebArchiveLoader, BrokenArchivesFailWithTheirMessage)
{
    const std::vector<WebArchiveFile> files = SampleFiles();
    const WebArchive packed = WriteWebArchive(files);
    WebArchiveOptions rawOptions;
    rawOptions.compressed = false;
    const WebArchive raw = WriteWebArchive(files, rawOptions);

    std::vector<uint8_t> truncated(packed.bytes.begin(), packed.bytes.end() - 5000);
    std::vector<uint8_t> rawTruncated(raw.bytes.begin(), raw.bytes.end() - 1);
    std::vector<uint8_t> rawLonger = raw.bytes;
    rawLonger.push_back('!');
    // The level table alone takes 20000 x 8 = 160000 bytes. The 1000 zero bytes behind it make
    // sure that the header is not simply cut short.
    std::vector<uint8_t> hugeHeader = BuildWebArchiveHeader(true, 3, 1, std::vector<std::pair<uint32_t, uint32_t>>(20000, {1, 1}), 0);
    hugeHeader.resize(hugeHeader.size() + 1000, 0);
    std::vector<uint8_t> corrupt = packed.bytes;
    // Starting 200 bytes into the payload leaves the 13-byte LZMA header intact, so decoding
    // starts normally and meets the damage later. XOR with a value other than zero changes each
    // byte it touches.
    for (size_t i = packed.headerSize + 200; i < corrupt.size(); i += 97)
        corrupt[i] ^= 0x5A;
    // The declared length matches the eight bytes that follow, so the length is right and only the
    // LZMA header, which needs 5 property bytes and 8 size bytes, is incomplete.
    std::vector<uint8_t> shortLzma = BuildWebArchiveHeader(true, 3, 1, {{1, 1}}, 8);
    shortLzma.insert(shortLzma.end(), {0x5D, 0, 0, 0x80, 0, 1, 0, 0});
    // A complete LZMA header with seven bytes behind it, 20 in all. Its first byte packs three
    // parameters and must be below 9 x 5 x 5 = 225, so 0xFF is refused. The message shows the five
    // property bytes, ff 00 00 80 00.
    std::vector<uint8_t> badProps = BuildWebArchiveHeader(true, 3, 1, {{1, 1}}, 20);
    badProps.insert(badProps.end(), {0xFF, 0, 0, 0x80, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7});

    // An empty error means that the exact message is open and one of several is accepted. This is
    // used for the corrupt data, where the result depends on where the decoder notices the damage.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t crc;
        std::string error;
        size_t dataSize; // the most uncompressed data the archive can give
    };
    const Case cases[] = {
        {"truncated LZMA", truncated, 0, "Bad file length.", packed.uncompressed.size()},
        {"truncated plain", rawTruncated, 0, "Bad file length.", raw.uncompressed.size()},
        {"plain one byte longer", rawLonger, 0, "Bad file length.", raw.uncompressed.size()},
        {"bad CRC", packed.bytes, packed.crc ^ 0x100,
         [&] {
             // The message contains the archive's own CRC, so it is built in place by a lambda
             // that is called at once.
             char text[200];
             std::snprintf(text, sizeof(text),
                           "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                           packed.crc ^ 0x100, packed.crc);
             return std::string(text);
         }(),
         packed.uncompressed.size()},
        {"header beyond the first chunk", hugeHeader, 0, "Invalid Nerra Web File (Can't parse header).", 0},
        {"not an archive", std::vector<uint8_t>(200000, 'a'), 0, "Invalid Nerra Web File (Can't parse header).", 0},
        {"directory wraps (LZMA)", ArchiveAround(WrappingDirectory(), true), 0,
         "Invalid Nerra Web File (Can't read Directory).", 4096},
        {"directory wraps (plain)", ArchiveAround(WrappingDirectory(), false), 0,
         "Invalid Nerra Web File (Can't read Directory).", 4096},
        {"plain version 1 has no length", ArchiveAround(WrappingDirectory(), false, 1), 0, "Bad file length.", 0},
        {"level ends a byte beyond the data (plain)", ArchiveAround(BuildWebArchiveData(files), false, 3, 0, 1), 0,
         "Bad file length.", raw.uncompressed.size()},
        {"level ends a byte beyond the data (LZMA)", ArchiveAround(BuildWebArchiveData(files), true, 3, 0, 1), 0,
         "Bad file length.", raw.uncompressed.size()},
        {"corrupt LZMA data", corrupt, 0, "", packed.uncompressed.size()},
        {"LZMA header too short", shortLzma, 0,
         "Invalid Nerra Web File (LZMA header to short, got 8, needed 13).", 0},
        {"bad LZMA properties", badProps, 0,
         "Invalid Nerra Web File (Couldn't Decode LZMA Header, Error 4, props: ff00008000)", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NerraTest::LogCapture log;
        const LoaderResult result = Load(c.bytes, c.crc, 11);
        EXPECT_TRUE(result.done);
        EXPECT_TRUE(result.failed);
        if (!c.error.empty())
            EXPECT_EQ(c.error, result.error);
        else
            EXPECT_TRUE(result.error == "Invalid Nerra Web File (Decompression Failure)." ||
                        result.error == "Bad file length." ||
                        result.error.rfind("Invalid Nerra Web File (Can't read Directory)", 0) == 0)
                << result.error;
        // The limit allows for rounding up to a whole block. Where no data can be given, at most
        // one block may exist.
        EXPECT_LE(result.blockBytes, c.dataSize + kWebArchiveBlockSize);
        EXPECT_FALSE(result.levelsReady);
    }
}

TEST(WebArchiveLoader, PlainArchiveLongerThanDeclaredIsLogged)
{
    WebArchiveOptions options;
    options.compressed = false;
    const WebArchive raw = WriteWebArchive(SampleFiles(), options);
    std::vector<uint8_t> longer = raw.bytes;
    longer.push_back('!');
    NerraTest::LogCapture log;
    // Pieces of up to 1 MB are used here, larger than the loader's usual test pieces.
    const LoaderResult result = Load(longer, 0, 3, 1 << 20);
    EXPECT_EQ("Bad file length.", result.error);
    char text[100];
    // The first number is what was processed, one byte more than the second, the size that was
    // declared.
    std::snprintf(text, sizeof(text), "Processing more than expected, %d < %d", int(raw.uncompressed.size() + 1),
                  int(raw.uncompressed.size()));
    EXPECT_TRUE(log.HasError(text)) << log.ConsoleText();
}

TEST(WebArchiveLoader, EmptyLevelTableNeverCountsAsLoaded)
{
    std::vector<uint8_t> data;
    AppendU32BE(data, 0);
    // A version 2 header with no levels, none required, and a declared length of 4 for the entry
    // count that follows.
    std::vector<uint8_t> bytes = BuildWebArchiveHeader(false, 2, 0, {}, uint32_t(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    WebArchiveLoader* loader = new WebArchiveLoader(nullptr, 0, 0);
    loader->Retain();
    loader->FeedData(bytes.data(), bytes.size(), true);
    loader->BlockUntilLoaded();
    // One update is enough here. UpdateUntilDone would go through all its passes, because IsDone
    // is expected to stay false even though loading has finished without an error.
    UpdateWebArchiveLoaders();
    EXPECT_TRUE(loader->IsFinished());
    EXPECT_FALSE(loader->HasFailed());
    EXPECT_FALSE(loader->IsDone());
    loader->Release();
}

TEST(WebArchiveLoader, ReleasedWhileDecompressingStops)
{
    const WebArchive archive = WriteWebArchive({{"data", MakeTestData(700000, 9)}});
    WebArchiveLoader* loader = new WebArchiveLoader(nullptr, 0, 0);
    loader->Retain();
    // Not final: the thread works through the full chunks and a partial one stays queued.
    loader->FeedData(archive.bytes.data(), archive.bytes.size() / 2 + 1000, false);
    // Gives up the test's only reference while input is still missing. The call has to return
    // although the final piece never comes, and the pool must stay within its limit afterwards.
    loader->Release();
    EXPECT_LE(GetPooledWebArchiveChunkCount(), kMaxPooledChunks);
}

TEST(WebArchiveLoader, ShutdownStopsListedLoadersWhichStayReleasable)
{
    const WebArchive archive = WriteWebArchive({{"data", MakeTestData(400000, 10)}});
    WebArchiveLoader* first = new WebArchiveLoader(nullptr, 0, 0);
    WebArchiveLoader* second = new WebArchiveLoader(nullptr, 0, 0);
    first->Retain();
    second->Retain();
    // Only the first loader gets data, so shutdown meets one loader in the middle of an archive
    // and one that was never fed.
    first->FeedData(archive.bytes.data(), archive.bytes.size() / 2, false);
    ShutdownWebArchiveLoaders();
    // Reading the loaders after the shutdown is valid because the test still holds the references
    // it took with Retain.
    EXPECT_FALSE(first->GetThread().IsRunning());
    EXPECT_FALSE(second->GetThread().IsRunning());
    EXPECT_FALSE(first->IsDone());
    // Unlisted: the per-frame walk no longer reaches them, and releasing them is still safe.
    UpdateWebArchiveLoaders();
    first->Release();
    second->Release();
}
