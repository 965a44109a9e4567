/*
 * Checks that readers and writers working on blocks give the right bytes wherever a value, a large
 * read or a write meets a block border. BlockStream serves known bytes from memory, so that a
 * byte's value tells its offset, while FileCacherReadTest writes a patterned file and reads it
 * back through a small cache of blocks. A reader goes from InitRead to End, a writer from
 * InitWrite to CompleteWriting, and the written buffer is inspected after that. Range errors are
 * checked by the captured log text, the zeroed output and the cursor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "Runtime/Serialize/FileCache.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    // A stream of `length` bytes 0, 1, 2 ... in blocks of `blockSize` bytes.
    struct BlockStream
    {
        // The provider starts with a null table and is replaced once the table is filled.
        BlockStream(size_t length, size_t blockSize) : bytes(length), provider(nullptr, length, blockSize)
        {
            for (size_t i = 0; i < length; ++i)
                bytes[i] = uint8_t(i);
            // One pointer per block, the last of which may be short: 30 bytes in blocks of 16 give
            // starts 0 and 16, the second with 14 bytes.
            for (size_t start = 0; start < length; start += blockSize)
                table.push_back(bytes.data() + start);
            provider = MemoryCacherReadBlocks(table.data(), length, blockSize);
        }
        // The table points into this storage, so it must not be resized after construction, and a
        // copied BlockStream would still point at the source's bytes.
        std::vector<uint8_t> bytes;
        std::vector<uint8_t*> table;
        MemoryCacherReadBlocks provider;
    };

    // The value a reader should give for four consecutive stream bytes, in the machine's own byte
    // order: Bytes4(14) is built from 14, 15, 16, 17.
    uint32_t Bytes4(uint8_t first)
    {
        const uint8_t b[4] = {first, uint8_t(first + 1), uint8_t(first + 2), uint8_t(first + 3)};
        uint32_t v;
        std::memcpy(&v, b, 4);
        return v;
    }

    // The common start of the range messages; each test adds the offending position, the
    // comparison and the limit, such as "25 > 24]".
    const char* kCorrupted = "The file 'none' is corrupted! Remove it and launch nerra again!\n[Position out of bounds! ";
}

TEST(StreamCacheReader, ValueStraddlingTwoBlocksIsAssembledWhole)
{
    BlockStream stream(64, 16);
    StreamCacheReader reader;
    reader.InitRead(stream.provider, 0, 64);
    // Bytes 14 and 15 end block 0, bytes 16 and 17 begin block 1.
    reader.SetPosition(14);
    uint32_t value = 0;
    reader.Read(value);
    EXPECT_EQ(Bytes4(14), value);
    EXPECT_EQ(18u, reader.GetPosition());
    EXPECT_FALSE(reader.IsOutOfBounds());
    EXPECT_EQ(18u, reader.End());
}

TEST(StreamCacheReader, ReadingUpToRangeEndSucceedsAndOneByteMoreGivesZeros)
{
    BlockStream stream(64, 16);
    NerraTest::LogCapture log;
    StreamCacheReader reader;
    reader.InitRead(stream.provider, 4, 20); // range [4, 24)
    uint8_t first[20];
    reader.Read(first, 20);
    // Positions count from the start of the stream, not of the range, so the first byte read is 4.
    EXPECT_EQ(4, first[0]);
    EXPECT_EQ(23, first[19]);
    EXPECT_FALSE(reader.IsOutOfBounds());
    EXPECT_EQ(0u, log.Count());

    // A nonzero start value shows that the failed read really writes a zero.
    uint8_t extra = 0xAA;
    reader.Read(extra);
    EXPECT_EQ(0, extra);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_TRUE(log.HasError(std::string(kCorrupted) + "25 > 24]"));
    EXPECT_EQ(24u, reader.GetPosition()); // the cursor does not move
    // Once set, the flag keeps later slow-path reads at zero without logging again.
    uint32_t more = 7;
    reader.Read(more);
    EXPECT_EQ(0u, more);
    EXPECT_EQ(1u, log.Count());
    reader.End();
}

TEST(StreamCacheReader, SetPositionBeforeRangeStartLogsLess)
{
    BlockStream stream(64, 16);
    NerraTest::LogCapture log;
    StreamCacheReader reader;
    reader.InitRead(stream.provider, 20, 20);
    // Offset 10 exists in the stream but lies before the range, so the reader refuses it and stays
    // at 20.
    reader.SetPosition(10);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_TRUE(log.HasError(std::string(kCorrupted) + "10 < 20]"));
    EXPECT_EQ(20u, reader.GetPosition());
    reader.End();
}

TEST(StreamCacheReader, PastStreamLengthLogsAgainstFileLength)
{
    BlockStream stream(30, 16);
    NerraTest::LogCapture log;
    StreamCacheReader reader;
    reader.InitRead(stream.provider, 0, 100); // a range larger than the stream
    reader.SetPosition(28);
    uint32_t value = 1;
    reader.Read(value);
    EXPECT_EQ(0u, value);
    // The read would end at 28 + 4 = 32. The message names the stream length 30, not the range end
    // 100.
    EXPECT_TRUE(log.HasError(std::string(kCorrupted) + "32 > 30]"));
    reader.End();
}

TEST(StreamCacheReader, HugeSizeIsRefusedNotWrapped)
{
    BlockStream stream(64, 16);
    NerraTest::LogCapture log;
    StreamCacheReader reader;
    reader.InitRead(stream.provider, 0, 64);
    reader.SetPosition(8);
    // 8 + 0xFFFFFFF8 wraps to 0 in 32 bits; the check must still refuse it.
    reader.CheckBounds(8, 0xFFFFFFF8u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    // The sum is reported unwrapped: 8 + 4294967288 = 4294967296.
    EXPECT_TRUE(log.HasError(std::string(kCorrupted) + "4294967296 > 64]"));
    std::vector<uint8_t> sink(16, 0xFF);
    // These 16 bytes at offset 8 would fit the range, but the flag from the failed check is still
    // set, so the sink is filled with zeros.
    reader.Read(sink.data(), sink.size());
    EXPECT_EQ(std::vector<uint8_t>(16, 0), sink);
    reader.End();
}

TEST(StreamCacheReader, LargeReadFromMidBlockUsesHeadWholeBlocksAndTail)
{
    // 3.5 blocks from offset 5 of block 0.
    BlockStream stream(160, 16);
    StreamCacheReader reader;
    reader.InitRead(stream.provider, 0, 160);
    reader.SetPosition(5);
    // From offset 5 the 56 bytes split into 11 from block 0, 32 from the whole blocks 1 and 2, and
    // 13 from block 3, which ends the read at 61.
    std::vector<uint8_t> out(56);
    reader.Read(out.data(), out.size());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(uint8_t(5 + i), out[i]) << i;
    EXPECT_EQ(61u, reader.GetPosition());
    // One more byte shows that the cursor goes on correctly inside the tail block.
    uint8_t next = 0;
    reader.Read(next);
    EXPECT_EQ(61, next);
    EXPECT_EQ(62u, reader.End());
}

TEST(StreamCacheReader, AlignRoundsToFourAndSkipCrossesBlocks)
{
    BlockStream stream(64, 16);
    StreamCacheReader reader;
    reader.InitRead(stream.provider, 0, 64);
    // An aligned position stays put (8), and 13 goes to 16, exactly on the border to the next
    // block.
    struct Case { size_t from, to; } cases[] = {{5, 8}, {8, 8}, {13, 16}, {17, 20}};
    for (const Case& c : cases)
    {
        reader.SetPosition(c.from);
        reader.Align();
        EXPECT_EQ(c.to, reader.GetPosition()) << c.from;
    }
    reader.SetPosition(10);
    // 10 + 30 = 40 lies in block 2, so block 1 is passed without being read.
    reader.Skip(30);
    uint8_t value = 0;
    reader.Read(value);
    EXPECT_EQ(40, value);
    reader.End();
}

TEST(StreamCacheReader, ReadFileCacheCopiesAnyRange)
{
    BlockStream stream(50, 16);
    std::vector<uint8_t> out(40);
    // Offsets 7 to 46 touch blocks 0, 1 and 2, with both ends inside a block.
    ReadFileCache(stream.provider, out.data(), 7, 40);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(uint8_t(7 + i), out[i]);
}

TEST(StreamCacheWriter, WriteOfExactlyTheRestOfABlockSwitchesBlocks)
{
    dynamic_array<uint8_t> buffer;
    MemoryCacheWriter provider(buffer);
    StreamCacheWriter writer;
    writer.InitWrite(provider);
    std::vector<uint8_t> bytes(256);
    std::iota(bytes.begin(), bytes.end(), 0);
    writer.Write(bytes.data(), 252);
    uint32_t last = 0xDDCCBBAA; // exactly the 4 bytes left: strict room fails, the slow path runs
    writer.Write(last);
    EXPECT_EQ(256u, writer.GetPosition());
    // The full block has been released and the next one taken, so a single lock remains.
    EXPECT_EQ(1, provider.GetLockCount());
    writer.Write(uint8_t(0x11));
    // One byte after 256 gives 257; aligning pads with zeros up to 260, which the last check on
    // the buffer confirms.
    writer.Align();
    EXPECT_EQ(260u, writer.GetPosition());
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(0, provider.GetLockCount());
    ASSERT_EQ(260u, buffer.size());
    // Completing the write leaves no spare capacity behind the 260 bytes.
    EXPECT_EQ(260u, buffer.capacity());
    EXPECT_EQ(251, buffer[251]);
    // The low byte 0xAA comes first, so the value is stored in little-endian order.
    EXPECT_EQ(0xAA, buffer[252]);
    EXPECT_EQ(0xDD, buffer[255]);
    EXPECT_EQ(0x11, buffer[256]);
    EXPECT_EQ(0, buffer[259]);
}

TEST(StreamCacheWriter, LargeWritesRoundTripThroughMemoryReader)
{
    dynamic_array<uint8_t> buffer;
    MemoryCacheWriter writerProvider(buffer);
    StreamCacheWriter writer;
    writer.InitWrite(writerProvider);
    std::vector<uint8_t> bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    // This single byte shifts the large write to offset 1, so it does not start on a block border.
    writer.Write(uint8_t(1));
    writer.Write(bytes.data(), bytes.size());
    writer.CompleteWriting();
    ASSERT_EQ(3001u, buffer.size());

    MemoryCacheReader readerProvider(buffer);
    StreamCacheReader reader;
    reader.InitRead(readerProvider, 0, buffer.size());
    uint8_t first = 0;
    reader.Read(first);
    std::vector<uint8_t> out(3000);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(1, first);
    EXPECT_EQ(bytes, out);
    EXPECT_EQ(3001u, reader.End());
    EXPECT_EQ(0, readerProvider.GetLockCount());
}

// Gives each test its own temporary folder and a file whose contents are also kept in bytes for
// comparison. WriteFile must run first, as it sets both path and bytes.
class FileCacherReadTest : public ::testing::Test
{
protected:
    void WriteFile(size_t length)
    {
        path = folder.Join("stream.bin");
        bytes.resize(length);
        // i * 13 alone repeats every 256 bytes; adding i >> 8 makes the repeats differ, so byte 0
        // is 0 and byte 256 is 1.
        for (size_t i = 0; i < length; ++i)
            bytes[i] = uint8_t(i * 13 + (i >> 8));
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    NerraTest::TemporaryFolder folder;
    std::string path;
    std::vector<uint8_t> bytes;
};

TEST_F(FileCacherReadTest, ValueStraddlingTwoFileBlocksReadsWhole)
{
    WriteFile(7168 * 3 + 100);
    FileCacherRead cacher(path, kSerializedFileCacheSize, kSerializedFileCacheCount);
    StreamCacheReader reader;
    reader.InitRead(cacher, 0, bytes.size());
    // Three of the eight bytes come from block 0 and five from block 1. The offsets are written
    // for a block size of 7168.
    reader.SetPosition(7168 - 3);
    uint64_t value = 0;
    reader.Read(value);
    uint64_t expected;
    std::memcpy(&expected, bytes.data() + 7168 - 3, 8);
    EXPECT_EQ(expected, value);
    EXPECT_LE(cacher.GetResidentBlockCount(), 2u);

    // Whole blocks bypass the cache; the tail block becomes resident.
    reader.SetPosition(100);
    // From offset 100 this takes 7068 bytes of block 0, all 7168 of block 1 and 600 of block 2.
    std::vector<uint8_t> out(7168 * 2 + 500);
    reader.Read(out.data(), out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 100));
    EXPECT_EQ(100 + out.size(), reader.End());
    EXPECT_FALSE(reader.IsOutOfBounds());
    EXPECT_LE(cacher.GetResidentBlockCount(), 2u);
}

TEST_F(FileCacherReadTest, AllLockedBlocksStillServeAThirdAndEvictOnUnlock)
{
    WriteFile(7168 * 4);
    FileCacherRead cacher(path, kSerializedFileCacheSize, kSerializedFileCacheCount);
    uint8_t* begin[3];
    uint8_t* end[3];
    // Three locks exceed the two blocks the cache keeps. A locked block cannot be dropped, so the
    // count rises to 3 until one is unlocked.
    for (int i = 0; i < 3; ++i)
        cacher.LockCacheBlock(i, &begin[i], &end[i]);
    EXPECT_EQ(3u, cacher.GetResidentBlockCount());
    EXPECT_EQ(bytes[2 * 7168 + 5], begin[2][5]);
    cacher.UnlockCacheBlock(1);
    EXPECT_EQ(2u, cacher.GetResidentBlockCount());
    EXPECT_FALSE(cacher.IsResident(1));
    // The evicted block, the last one asked for, is gone: unlocking it again changes nothing.
    cacher.UnlockCacheBlock(1);
    EXPECT_EQ(2u, cacher.GetResidentBlockCount());
    EXPECT_FALSE(cacher.IsResident(1));
    // With two blocks left the cache is within its limit, so these unlocks evict nothing.
    cacher.UnlockCacheBlock(0);
    cacher.UnlockCacheBlock(2);
    EXPECT_EQ(2u, cacher.GetResidentBlockCount());

    // Least recently used goes first: 0 was used before 2.
    uint8_t* b;
    uint8_t* e;
    cacher.LockCacheBlock(3, &b, &e);
    EXPECT_FALSE(cacher.IsResident(0));
    EXPECT_TRUE(cacher.IsResident(2));
    EXPECT_EQ(7168, e - b);
    cacher.UnlockCacheBlock(3);
}

TEST_F(FileCacherReadTest, BlocksReadIntoEvictedMemoryHoldTheirOwnBytes)
{
    // Each miss reads into the memory of the block evicted before it, the short last block too.
    WriteFile(7168 * 5 + 300);
    FileCacherRead cacher(path, kSerializedFileCacheSize, kSerializedFileCacheCount);
    // No block repeats within the two before it, so with two kept every lock is a miss. The short
    // block 5 comes twice, with full blocks read after it.
    for (int block : { 0, 1, 2, 3, 4, 5, 1, 3, 0, 5, 4, 2 })
    {
        uint8_t* b;
        uint8_t* e;
        cacher.LockCacheBlock(block, &b, &e);
        const size_t start = size_t(block) * 7168;
        // Blocks 0 to 4 are full; block 5 has 36140 - 35840 = 300 bytes.
        ASSERT_EQ(std::min<size_t>(7168, bytes.size() - start), size_t(e - b)) << block;
        EXPECT_TRUE(std::equal(b, e, bytes.begin() + ptrdiff_t(start))) << block;
        cacher.UnlockCacheBlock(block);
        EXPECT_LE(cacher.GetResidentBlockCount(), 2u);
    }
}

TEST_F(FileCacherReadTest, ShortLastBlockAndMissingFile)
{
    WriteFile(7168 + 10);
    {
        FileCacherRead cacher(path, kSerializedFileCacheSize, kSerializedFileCacheCount);
        uint8_t* b;
        uint8_t* e;
        cacher.LockCacheBlock(1, &b, &e);
        EXPECT_EQ(10, e - b);
        cacher.UnlockCacheBlock(1);
        NerraTest::LogCapture log;
        std::vector<uint8_t> out(20, 0xFF);
        // Just 10 bytes remain at 7168, so asking for 20 logs an error, delivers the real bytes
        // and fills the rest with zeros instead of leaving 0xFF.
        cacher.DirectRead(out.data(), 7168, 20);
        EXPECT_TRUE(log.HasError("m_FileSize - position < size"));
        EXPECT_EQ(bytes[7168], out[0]);
        EXPECT_EQ(0, out[19]);
        // A file is not in memory as a whole.
        EXPECT_EQ(nullptr, cacher.GetAddressOfMemory());
        EXPECT_TRUE(log.HasError("GetAddressOfMemory called on CacheReaderBase which does not support it"));
    }
    NerraTest::LogCapture log;
    const std::string missing = folder.Join("missing.bin");
    // Opening a missing file is reported in the log, and the cacher then acts as an empty file of
    // length 0.
    FileCacherRead cacher(missing, 7168, 2);
    EXPECT_TRUE(log.HasError("Could not open file " + missing + " for read"));
    EXPECT_EQ(0u, cacher.GetFileLength());
}
