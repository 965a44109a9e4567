/*
 * Writes small PNG files to a temporary folder and reads them back, checking row order, the
 * reporting of failures and the refusal of an oversized image.
 */
#include "Runtime/Graphics/ImagePNG.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

TEST(ImagePNG, FlippedRowsAreWrittenBottomUp)
{
    // Two rows: red on top, blue below. Flipped, blue must come first in the file.
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 0, 255, 255};
    NerraTest::TemporaryFolder folder;
    std::string error;
    ASSERT_TRUE(Nerra::WritePNGFile(folder.Join("a.png"), pixels, 1, 2, true, error)) << error;
    std::vector<uint8_t> read;
    int w = 0, h = 0;
    ASSERT_TRUE(Nerra::ReadPNGFile(folder.Join("a.png"), read, w, h, error)) << error;
    ASSERT_EQ(read.size(), 8u);
    // Reading keeps the file's row order, so bytes 0 to 3 are the file's first row and 4 to 7 its
    // second. Without the flip, byte 2 would be red's 0.
    EXPECT_EQ(read[2], 255);  // blue first
    EXPECT_EQ(read[4], 255);  // then red
}

TEST(ImagePNG, BadInputFailsWithAReason)
{
    NerraTest::TemporaryFolder folder;
    std::string error;
    std::vector<uint8_t> read;
    int w = 0, h = 0;
    EXPECT_FALSE(Nerra::ReadPNGFile(folder.Join("missing.png"), read, w, h, error));
    EXPECT_FALSE(error.empty());

    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the read.
    std::ofstream(folder.Join("junk.png")) << "not a png at all";
    error.clear();
    EXPECT_FALSE(Nerra::ReadPNGFile(folder.Join("junk.png"), read, w, h, error));
    EXPECT_FALSE(error.empty());

    const uint8_t pixel[] = {1, 2, 3, 4};
    // Cleared before each call, so that a message found afterwards must come from that call.
    error.clear();
    EXPECT_FALSE(Nerra::WritePNGFile(folder.Join("no/such/dir/x.png"), pixel, 1, 1, false, error));
    EXPECT_FALSE(error.empty());
}

TEST(ImagePNG, SizeBeyondFourGigabytesIsRefusedBeforeAllocating)
{
    // A 2x1 image written here, its header then made to claim 40000 x 40000 pixels (6.4 GB as RGBA,
    // which wraps in libpng's 32-bit size macro).
    const uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};
    NerraTest::TemporaryFolder folder;
    std::string error;
    ASSERT_TRUE(Nerra::WritePNGFile(folder.Join("a.png"), pixels, 2, 1, false, error)) << error;
    std::ifstream in(folder.Join("a.png"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A PNG starts with an 8-byte signature and the 25-byte IHDR chunk, so the edits below stay
    // within the first 33 bytes.
    ASSERT_GT(bytes.size(), 33u);
    // Width is at byte 16 and height at 20, both big-endian: 40000 becomes 00 00 9C 40.
    for (size_t at : {size_t(16), size_t(20)})
    {
        const uint32_t side = 40000;
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(side >> (24 - 8 * i));
    }
    // The chunk's CRC covers its type and data, bytes 12 to 28. It has to match the altered
    // header, or libpng would reject the file for that and the size check would not be what is
    // tested.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < 29; ++i)
    {
        crc ^= bytes[i];
        // The negated low bit is a mask of all ones or zeros, so the polynomial is applied just
        // when that bit is set.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i)
        bytes[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    std::ofstream(folder.Join("big.png"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                    std::streamsize(bytes.size()));

    std::vector<uint8_t> read;
    int w = 0, h = 0;
    error.clear();
    EXPECT_FALSE(Nerra::ReadPNGFile(folder.Join("big.png"), read, w, h, error));
    EXPECT_EQ(error, "image too large");
    // No pixel storage was sized before the refusal.
    EXPECT_TRUE(read.empty());
}
