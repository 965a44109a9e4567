/*
 * Checks the lower layers of web archive reading: the header parser, the directory reader and the
 * CRC check made when a plain stream completes. Header and Directory build big-endian bytes by
 * hand, so a test can cut, patch or overstate single fields. Parse hands a whole buffer to the
 * header parser, while StreamWith feeds a plain stream whose blocks are then given to
 * ReadDirectoryFromBlocks. Headers are judged by three results (parsed, needs more, invalid),
 * directories by the return value, the entries and the error text. The CRC test takes its data and
 * checksum from the writer tool instead.
 */
#include "Runtime/WebArchive/WebArchiveFormat.h"
#include "Runtime/WebArchive/WebArchiveStreams.h"
#include "Tools/WebArchiveWriter/WebArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <tuple>

using namespace Nerra;
using NerraTools::AppendU32BE;

namespace
{
    std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

    // The + 1 copies the terminating NUL as well, so "b" adds two bytes. The parser needs that
    // byte to see where a string ends.
    void AppendString(std::vector<uint8_t>& out, const char* text)
    {
        out.insert(out.end(), text, text + std::strlen(text) + 1);
    }

    // A header of the given version with two levels; headerSize is the header's own length.
    std::vector<uint8_t> Header(const char* signature, uint32_t version, uint32_t required, uint32_t levels)
    {
        // With an eight-letter signature the size field starts at offset 21: 9 for the signature,
        // 4 for the version, 2 + 2 for the texts and 4 for the value 77. A version 3 header with
        // two levels is 57 bytes long.
        std::vector<uint8_t> out;
        AppendString(out, signature);
        AppendU32BE(out, version);
        AppendString(out, "a");
        AppendString(out, "b");
        AppendU32BE(out, 77);
        const size_t sizeAt = out.size();
        AppendU32BE(out, 0);
        AppendU32BE(out, required);
        AppendU32BE(out, levels);
        // Both numbers of a pair differ from each other and from those of the next level, so
        // swapped halves or a skipped pair show up in the check of the second level.
        for (uint32_t i = 0; i < levels; ++i)
        {
            AppendU32BE(out, 100 + i);
            AppendU32BE(out, 1000 + i);
        }
        // The tail depends on the version: version 1 ends after the level table, version 2 adds
        // one field and version 3 adds another behind it.
        if (version >= 2)
            AppendU32BE(out, 5000);
        if (version >= 3)
            AppendU32BE(out, 0xDEADBEEF);
        // The size is known only once the last field is written, so it replaces the zero put in
        // earlier, high byte first: 57 becomes 0, 0, 0, 57.
        const uint32_t size = uint32_t(out.size());
        out[sizeAt] = uint8_t(size >> 24);
        out[sizeAt + 1] = uint8_t(size >> 16);
        out[sizeAt + 2] = uint8_t(size >> 8);
        out[sizeAt + 3] = uint8_t(size);
        return out;
    }

    int Parse(const std::vector<uint8_t>& bytes, WebArchiveHeader& header)
    {
        return ParseWebArchiveHeader(header, bytes.data(), bytes.data() + bytes.size());
    }
}

TEST(WebArchiveHeader, ParsesEachFormatVersion)
{
    for (uint32_t version : {1u, 2u, 3u})
    {
        SCOPED_TRACE(version);
        std::vector<uint8_t> bytes = Header("NerraWeb", version, 1, 2);
        WebArchiveHeader header;
        ASSERT_EQ(kWebArchiveParsed, Parse(bytes, header));
        EXPECT_TRUE(header.complete);
        EXPECT_TRUE(header.compressed);
        EXPECT_EQ(version, header.formatVersion);
        EXPECT_EQ("a", header.versionText1);
        EXPECT_EQ("b", header.versionText2);
        EXPECT_EQ(77u, header.unusedValue);
        EXPECT_EQ(bytes.size(), header.headerSize);
        EXPECT_EQ(1u, header.requiredLevelCount);
        ASSERT_EQ(2u, header.levelEnds.size());
        EXPECT_EQ(std::make_pair(101u, 1001u), header.levelEnds[1]);
        // Version 1 carries no such field, so the header must keep 0 there.
        EXPECT_EQ(version >= 2 ? 5000u : 0u, header.completeFileSize);

        // Every shorter prefix asks for more.
        for (size_t cut = 0; cut < bytes.size(); ++cut)
        {
            // A fresh header for each cut keeps results of a longer or shorter prefix out of the
            // check. Cut 0 passes an empty range, which also has to ask for more.
            WebArchiveHeader partial;
            ASSERT_EQ(kWebArchiveNeedsMore, ParseWebArchiveHeader(partial, bytes.data(), bytes.data() + cut)) << cut;
            EXPECT_FALSE(partial.complete);
        }
    }
}

TEST(WebArchiveHeader, ClassifiesSignaturesAndInconsistencies)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int expected;
    };
    // Without levels the count is followed only by the four bytes of the 5000 field, so it takes
    // the bytes from size - 8 (high) to size - 5 (low).
    std::vector<uint8_t> hugeLevels = Header("NerraRaw", 2, 0, 0);
    // Level count 0x20000001: 8 x N wraps to 8 in 32 bits.
    hugeLevels[hugeLevels.size() - 8] = 0x20;
    hugeLevels[hugeLevels.size() - 5] = 0x01;
    // The plain text is built with length 12 to keep its NUL: its signature is complete and can be
    // refused, while the first case has no NUL yet and has to wait.
    const Case cases[] = {
        {"signature without its NUL", Bytes("NerraWeb"), kWebArchiveNeedsMore},
        {"other signature", Header("NerraXyz", 2, 1, 2), kWebArchiveInvalid},
        {"plain text", Bytes(std::string("hello world\0", 12)), kWebArchiveInvalid},
        {"raw signature", Header("NerraRaw", 2, 1, 2), kWebArchiveParsed},
        {"more levels required than listed", Header("NerraWeb", 2, 3, 2), kWebArchiveInvalid},
        {"level table wrapping in 32 bits", hugeLevels, kWebArchiveNeedsMore},
    };
    for (const Case& c : cases)
    {
        WebArchiveHeader header;
        EXPECT_EQ(c.expected, Parse(c.bytes, header)) << c.name;
    }
}

TEST(WebArchiveHeader, HeaderSizeBeyondTheBytesNeedsMore)
{
    std::vector<uint8_t> bytes = Header("NerraWeb", 2, 1, 1);
    WebArchiveHeader header;
    ASSERT_EQ(kWebArchiveParsed, Parse(bytes, header));
    // Counted from the end of the 45 bytes: 4 for the last field, 8 for the level pair, 8 for the
    // required and level counts, 4 for the size itself. That is offset 21, and + 3 picks the low
    // byte, which goes from 45 to 46 without a carry.
    bytes[bytes.size() - 4 - 8 - 8 - 4 + 3] += 1; // header size one byte larger than the data
    WebArchiveHeader again;
    EXPECT_EQ(kWebArchiveNeedsMore, Parse(bytes, again));
    bytes.push_back(0);
    EXPECT_EQ(kWebArchiveParsed, Parse(bytes, again));
}

namespace
{
    std::vector<uint8_t> Directory(const std::vector<std::tuple<std::string, uint32_t, uint32_t>>& items)
    {
        // Layout: the entry count, then for each entry the name with its NUL, the offset and the
        // size. Offsets count from the start of this data, so the directory's own bytes are
        // included in them.
        std::vector<uint8_t> out;
        AppendU32BE(out, uint32_t(items.size()));
        for (const auto& [name, offset, size] : items)
        {
            out.insert(out.end(), name.begin(), name.end());
            out.push_back(0);
            AppendU32BE(out, offset);
            AppendU32BE(out, size);
        }
        return out;
    }

    // A plain stream holding the bytes, expected size = their length.
    std::unique_ptr<UncompressedFileStream> StreamWith(const std::vector<uint8_t>& data)
    {
        auto stream = std::make_unique<UncompressedFileStream>();
        stream->SetExpectedSize(uint32_t(data.size()));
        stream->Feed(data.data(), data.size());
        return stream;
    }
}

TEST(WebArchiveDirectory, ReadsEntriesAndRefusesBrokenOnes)
{
    const std::string cantRead = "Invalid Nerra Web File (Can't read Directory).";
    struct Case
    {
        const char* name;
        std::vector<uint8_t> data;
        bool ok;
        size_t entries;
    };
    // The directory takes 25 bytes. Padding to 70 puts the end of "bb", 50 + 20, exactly at the
    // end of the data, the last position that is still valid.
    std::vector<uint8_t> two = Directory({{"a", 40, 10}, {"bb", 50, 20}});
    two.resize(70, 'x');
    std::vector<uint8_t> truncatedName = Directory({{"a", 40, 10}});
    truncatedName.resize(6); // count, "a", NUL: no offset
    // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, an end that lies before its own offset.
    std::vector<uint8_t> wraps = Directory({{"a", 0xFFFFFFF0u, 0x20}});
    std::vector<uint8_t> noNul = {0, 0, 0, 1, 'n', 'a', 'm', 'e'};
    const Case cases[] = {
        {"empty directory", Directory({}), true, 0},
        {"two entries", two, true, 2},
        {"no count", {0, 0}, false, 0},
        {"entry cut after its name", truncatedName, false, 0},
        {"name without NUL", noNul, false, 0},
        {"offset + size wraps", wraps, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto stream = StreamWith(c.data);
        // Passing false makes this the binding read: a failure has to leave its message in the
        // stream and no entries behind.
        EXPECT_EQ(c.ok, ReadDirectoryFromBlocks(*stream, stream->GetBlocks(), false));
        EXPECT_EQ(c.ok ? "" : cantRead, stream->errorText);
        EXPECT_EQ(c.entries, stream->GetEntries().size());

        // A tentative read answers the same but leaves the error text alone.
        auto quiet = StreamWith(c.data);
        EXPECT_EQ(c.ok, ReadDirectoryFromBlocks(*quiet, quiet->GetBlocks(), true));
        EXPECT_EQ("", quiet->errorText);
    }
}

TEST(WebArchiveDirectory, EntriesAppearOnceTheirDataHasArrived)
{
    std::vector<uint8_t> data = Directory({{"first", 40, 10}, {"second", 50, 200000}});
    const size_t directorySize = data.size();
    data.resize(50 + 200000, 'y');
    UncompressedFileStream stream;
    stream.SetExpectedSize(uint32_t(data.size()));
    // The directory is 33 bytes and "first" ends at 50, so 60 bytes cover both. "second" ends at
    // 200050 and must be left out, yet the read still succeeds.
    stream.Feed(data.data(), 60);
    ASSERT_TRUE(ReadDirectoryFromBlocks(stream, stream.GetBlocks(), true));
    ASSERT_EQ(1u, stream.GetEntries().size());
    EXPECT_EQ("first", stream.GetEntries()[0].name);
    EXPECT_EQ(40u, stream.GetEntries()[0].begin);
    EXPECT_EQ(50u, stream.GetEntries()[0].end);

    // Reading again after the rest has arrived must give two entries, not three: the entry found
    // earlier may not be listed twice.
    stream.Feed(data.data() + 60, data.size() - 60);
    ASSERT_TRUE(ReadDirectoryFromBlocks(stream, stream.GetBlocks(), true));
    ASSERT_EQ(2u, stream.GetEntries().size());
    EXPECT_EQ(50u + 200000u, stream.GetEntries()[1].end);
    // Guards the test's own numbers: the directory has to end before offset 40, where the first
    // file begins.
    EXPECT_LT(directorySize, 40u);
}

TEST(WebArchiveDirectory, NameRunningToTheEndOfTheFirstBlockFails)
{
    std::vector<uint8_t> data = {0, 0, 0, 1};
    data.resize(kWebArchiveBlockSize + 100, 'n'); // the name's NUL lies beyond the first block
    data.back() = 0;
    auto stream = StreamWith(data);
    EXPECT_FALSE(ReadDirectoryFromBlocks(*stream, stream->GetBlocks(), false));
    EXPECT_EQ("Invalid Nerra Web File (Can't read Directory).", stream->errorText);
}

TEST(WebArchiveCRC, CoversEntryRangesOnly)
{
    NerraTools::WebArchive archive = NerraTools::WriteWebArchive(
        {{"one", NerraTools::MakeTestData(150000, 1)}, {"two", NerraTools::MakeTestData(70000, 2)}, {"empty", {}}},
        NerraTools::WebArchiveOptions{.compressed = false, .levelFileCounts = {}});
    // The stream takes only what follows the header, so directory offsets match positions in its
    // blocks.
    std::vector<uint8_t> data(archive.bytes.begin() + archive.headerSize, archive.bytes.end());

    struct Case
    {
        uint32_t expected;
        bool mismatch;
    };
    // An expected value of 0 must raise no error, the right value must pass, and flipping the
    // lowest bit must be reported.
    for (const Case& c : {Case{0, false}, Case{archive.crc, false}, Case{archive.crc ^ 1, true}})
    {
        auto stream = StreamWith(data);
        // The expected value has to be set before Complete, which is where the comparison shows
        // its result. The empty file still counts as one of the three entries.
        stream->expectedCrc = c.expected;
        stream->Complete();
        ASSERT_EQ(3u, stream->GetEntries().size());
        if (c.mismatch)
        {
            char text[200];
            std::snprintf(text, sizeof(text),
                          "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                          c.expected, archive.crc);
            EXPECT_EQ(text, stream->errorText);
        }
        else
            EXPECT_EQ("", stream->errorText);
    }
}
