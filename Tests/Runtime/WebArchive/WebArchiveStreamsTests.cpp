/*
 * Checks how the compressed stream decodes LZMA data fed in pieces and how much dictionary memory
 * it takes for that. CompressLzma supplies valid input, and the tests then patch fields of its
 * 13-byte header to declare another dictionary size or content length. FeedInPieces pushes the
 * bytes in, and Decoded reads the result back from the blocks for comparison with the source. The
 * shared dictionary is state common to all streams, so its test follows who holds it and frees it
 * at the end.
 */
#include "Runtime/WebArchive/WebArchiveStreams.h"
#include "Tools/WebArchiveWriter/WebArchiveWriter.h"

#include <gtest/gtest.h>

using namespace Nerra;
using namespace NerraTools;

namespace
{
    // The LZMA stream with its declared dictionary size replaced (a larger one is valid for any data).
    std::vector<uint8_t> WithDictionarySize(std::vector<uint8_t> lzma, uint32_t size)
    {
        // Bytes 1 to 4 of an LZMA header hold the dictionary size, low byte first: 0x01000000 is
        // stored as 0, 0, 0, 1.
        for (int i = 0; i < 4; ++i)
            lzma[1 + i] = uint8_t(size >> (8 * i));
        return lzma;
    }

    std::vector<uint8_t> Decoded(const CompressedFileStreamMemory& stream)
    {
        std::vector<uint8_t> out;
        const WebArchiveBlocks& blocks = stream.GetBlocks();
        // Counts up to what was really decoded, which can be less than the declared total.
        for (uint32_t i = 0; i < stream.GetProcessedSize(); ++i)
            out.push_back(blocks.blocks[i / kWebArchiveBlockSize][i % kWebArchiveBlockSize]);
        return out;
    }

    void FeedInPieces(FileStream& stream, const std::vector<uint8_t>& bytes, size_t piece)
    {
        // The last piece is cut to the bytes left. A piece of 0 would never advance.
        for (size_t at = 0; at < bytes.size(); at += piece)
            stream.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
}

TEST(CompressedFileStream, DictionaryGrowsWithTheDataNotWithItsDeclaredSize)
{
    const std::vector<uint8_t> data = BuildWebArchiveData({{"a", MakeTestData(300000, 1)}});
    const std::vector<uint8_t> lzma = CompressLzma(data, 1 << 16);
    for (uint32_t declared : {0x60000000u, 0x01000000u, 1u << 16})
    {
        SCOPED_TRACE(declared);
        CompressedFileStreamMemory stream;
        FeedInPieces(stream, WithDictionarySize(lzma, declared), 5000);
        EXPECT_EQ("", stream.errorText);
        // For the two large values the limit is the data size plus one decode buffer; for 1 << 16
        // it is the declared size.
        EXPECT_LE(stream.GetDictionarySize(), std::min<size_t>(declared, data.size() + kDecodeBufferSize));
        EXPECT_TRUE(data == Decoded(stream));
        EXPECT_LE(stream.GetBlocks().blocks.size() * kWebArchiveBlockSize, data.size() + kWebArchiveBlockSize);
        stream.Complete();
        EXPECT_EQ(0u, stream.GetDictionarySize());
    }
}

TEST(CompressedFileStream, EightMegabyteDictionaryIsSharedBetweenArchives)
{
    const std::vector<uint8_t> data = BuildWebArchiveData({{"a", MakeTestData(50000, 2)}});
    const std::vector<uint8_t> lzma = CompressLzma(data, kSharedDictionarySize);
    {
        CompressedFileStreamMemory first, second;
        first.Feed(lzma.data(), lzma.size());
        EXPECT_TRUE(IsSharedLzmaDictionaryInUse());
        // The shared buffer has its full size at once, although the data is only about 50000
        // bytes.
        EXPECT_EQ(kSharedDictionarySize, first.GetDictionarySize());
        // A second decoder at the same time gets its own buffer.
        second.Feed(lzma.data(), lzma.size());
        EXPECT_EQ("", second.errorText);
        EXPECT_TRUE(data == Decoded(second));
        first.Complete();
        // The second stream is still alive here, so the flag shows that it never held the shared
        // buffer.
        EXPECT_FALSE(IsSharedLzmaDictionaryInUse());
    }
    CompressedFileStreamMemory third;
    third.Feed(lzma.data(), lzma.size());
    EXPECT_TRUE(IsSharedLzmaDictionaryInUse());
    third.Complete();
    EXPECT_FALSE(IsSharedLzmaDictionaryInUse());
    // Comes after the third stream has given the dictionary back.
    FreeSharedLzmaDictionary();
}

TEST(CompressedFileStream, DeclaredSizeBeyondTheContentStopsWithoutError)
{
    const std::vector<uint8_t> data = BuildWebArchiveData({{"a", MakeTestData(40000, 3)}});
    std::vector<uint8_t> lzma = CompressLzma(data, 1 << 16);
    // The content length starts at byte 5, low byte first. Three bytes reach 16777215, plenty for
    // about 41000.
    lzma[5] = uint8_t(data.size() + 1000);
    lzma[6] = uint8_t((data.size() + 1000) >> 8);
    lzma[7] = uint8_t((data.size() + 1000) >> 16);
    CompressedFileStreamMemory stream;
    FeedInPieces(stream, lzma, 777);
    EXPECT_EQ("", stream.errorText);
    EXPECT_EQ(data.size(), stream.GetProcessedSize());
    EXPECT_EQ(data.size() + 1000, stream.GetTotalSize());
    EXPECT_TRUE(data == Decoded(stream));
}
