#include "Runtime/Graphics/ImagePNG.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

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

    std::ofstream(folder.Join("junk.png")) << "not a png at all";
    error.clear();
    EXPECT_FALSE(Nerra::ReadPNGFile(folder.Join("junk.png"), read, w, h, error));
    EXPECT_FALSE(error.empty());

    const uint8_t pixel[] = {1, 2, 3, 4};
    error.clear();
    EXPECT_FALSE(Nerra::WritePNGFile(folder.Join("no/such/dir/x.png"), pixel, 1, 1, false, error));
    EXPECT_FALSE(error.empty());
}
