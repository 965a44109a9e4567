/*
 * Sprite descriptions are parsed, drawn to picture files and packed into one sheet here, and each
 * stage is checked against the descriptions it started from. Most tests follow the order the tools
 * need: pictures are written from a folder of texts, the texts are read again as records, and the
 * packer takes both the records and the picture folder. Drawn bundles the first two steps, while
 * ExpectSheetHolds redraws each sprite in memory and compares it with its place in the finished
 * sheet. The fault tests go the other way, breaking a text or a picture file and matching the
 * message by file and line.
 */
#include "Tools/SampleData/SpriteSheet/SpriteSheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Tests/Common/TestSupport.h"
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    using namespace SampleData;

    // Replaces the whole file, which lets the damage cases overwrite an existing picture with it
    // as well as write descriptions.
    void WriteText(const std::string& path, const std::string& text)
    {
        // Binary mode keeps each "\n" as one byte on every platform. The stream is a temporary, so
        // the file is flushed and closed by the end of this statement and the next call can read
        // it.
        std::ofstream(path, std::ios::binary) << text;
    }

    // The descriptions of the text as the only file of a folder, their pictures drawn into another, then packed.
    struct Drawn
    {
        // Two separate folders keep the pictures away from the descriptions, so the reader finds
        // menu.txt alone in its folder.
        NerraTest::TemporaryFolder descriptions;
        NerraTest::TemporaryFolder pictures;
        std::vector<SpriteDescription> sprites;
        std::string error;

        // Stops at the first stage that fails, with its reason in error; when writing the pictures
        // fails, the descriptions are not read and sprites stays as it was. The prefix "Sprites/"
        // goes before the file name in messages, which is why tests expect "Sprites/menu.txt" and
        // not the temporary path.
        bool Draw(const std::string& text)
        {
            WriteText(descriptions.Join("menu.txt"), text);
            return WriteSpritePictures(descriptions.Path(), pictures.Path(), error) &&
                ReadSpriteDescriptions(descriptions.Path(), "Sprites/", sprites, error);
        }
    };

    // Points at the four bytes (red, green, blue, alpha) of a texel in a tightly packed image
    // whose row 0 is the top. With a width of 40, texel (3, 10) starts at byte (10 * 40 + 3) * 4 =
    // 1612. Nothing checks the range, so x and y must lie inside the image.
    const uint8_t* Texel(const std::vector<uint8_t>& rgba, int width, int x, int y)
    {
        // The casts come before the multiplication so that the offset is computed in size_t and
        // not in int.
        return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }

    ::testing::AssertionResult Is(const uint8_t* texel, const SpriteColour& c)
    {
        // All four channels must match exactly, so a texel blended between two colours is neither
        // of them.
        if (texel[0] == c.red && texel[1] == c.green && texel[2] == c.blue && texel[3] == c.alpha)
            return ::testing::AssertionSuccess();
        // Without the casts the uint8_t channels would print as characters instead of numbers.
        return ::testing::AssertionFailure() << int(texel[0]) << "," << int(texel[1]) << "," << int(texel[2]) << ","
                                             << int(texel[3]) << " is not " << int(c.red) << "," << int(c.green) << ","
                                             << int(c.blue) << "," << int(c.alpha);
    }

    // Every rectangle inside the sheet, none within the gap of another, each holding its own picture texel for
    // texel (rows top first on both sides), its borders as described.
    void ExpectSheetHolds(const SpriteSheet& sheet, const std::vector<SpriteDescription>& sprites)
    {
        // A failed ASSERT returns from this helper only; the calling test carries on after it.
        ASSERT_EQ(sprites.size(), sheet.sprites.size());
        EXPECT_GE(sheet.width, kSpriteSheetWidth);
        // A power of two has a single bit set, so clearing the lowest set bit leaves 0: 256 & 255
        // is 0, while 96 & 95 is 64.
        EXPECT_EQ(0, sheet.height & (sheet.height - 1)) << sheet.height << " is not a power of two";
        // Fatal because the texel comparison below indexes rgba by these dimensions.
        ASSERT_EQ(size_t(sheet.width) * size_t(sheet.height) * 4, sheet.rgba.size());
        for (size_t i = 0; i < sheet.sprites.size(); ++i)
        {
            const PackedSprite& a = sheet.sprites[i];
            const SpriteDescription* described = nullptr;
            // The match is by name and not by index, so this helper does not depend on the
            // packer's order; the packing test checks the order on its own.
            for (const SpriteDescription& s : sprites)
                if (s.name == a.name)
                    described = &s;
            ASSERT_NE(nullptr, described) << a.name;
            EXPECT_EQ(described->width, a.width) << a.name;
            EXPECT_EQ(described->height, a.height) << a.name;
            // The extra parentheses keep the commas of the braces from splitting the macro's
            // arguments. Both sides list left, bottom, right, top, the order the "border"
            // directive takes.
            EXPECT_EQ((std::vector<int>{ described->borderLeft, described->borderBottom, described->borderRight,
                          described->borderTop }),
                (std::vector<int>{ a.borderLeft, a.borderBottom, a.borderRight, a.borderTop }))
                << a.name;
            // The gap is also required along the sheet's own rim, on all four sides.
            EXPECT_TRUE(a.x >= kSpriteSheetGap && a.y >= kSpriteSheetGap && a.x + a.width + kSpriteSheetGap <= sheet.width &&
                        a.y + a.height + kSpriteSheetGap <= sheet.height)
                << a.name << " at " << a.x << ", " << a.y << " leaves the sheet";
            // Starting at i + 1 visits each pair once.
            for (size_t j = i + 1; j < sheet.sprites.size(); ++j)
            {
                const PackedSprite& b = sheet.sprites[j];
                // Two rectangles are apart if a full gap separates them along at least one axis.
                // Were the gap 2, a sprite at x 10 with a width of 20 would need its right
                // neighbour at 32 or beyond, unless they are clear of each other vertically.
                const bool apart = a.x + a.width + kSpriteSheetGap <= b.x || b.x + b.width + kSpriteSheetGap <= a.x ||
                                   a.y + a.height + kSpriteSheetGap <= b.y || b.y + b.height + kSpriteSheetGap <= a.y;
                EXPECT_TRUE(apart) << a.name << " and " << b.name << " overlap or touch";
            }
            // The expected texels are drawn afresh from the description, not read from the picture
            // file, so a loss in writing, decoding or placing the picture shows up here.
            std::vector<uint8_t> picture;
            std::string drawError;
            ASSERT_TRUE(DrawSprite(*described, picture, drawError)) << drawError;
            int wrong = 0;
            // The comparison binds tighter than +=, so each differing texel adds 1. Counting them
            // gives one message per sprite instead of one per texel.
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x)
                    wrong += std::memcmp(Texel(sheet.rgba, sheet.width, a.x + x, a.y + y), Texel(picture, a.width, x, y), 4) != 0;
            EXPECT_EQ(0, wrong) << a.name << ": texels that differ from its picture";
        }
    }
}

// The sprite is 40 x 20 with an edge of 3, so columns 0 to 2 are edge and column 3 is the first of
// the fill. At the corners the radius of 6 decides: texel (1, 18) has its centre 4.5 across and
// 4.5 down from the arc's centre, about 6.36 away, just outside. Texel (6, 6) lies beyond both the
// arc and the edge band.
TEST(SpriteSheet, DrawsTheFillInsideTheEdgeAtTheRimAndNothingOutsideTheCorners)
{
    std::vector<SpriteDescription> sprites;
    std::string error;
    ASSERT_TRUE(ParseSpriteText("sprite Button 40 20\n  fill 10 20 30\n  edge 200 210 220 3\n  radius 6\n", "Sprites/a.txt",
        sprites, error))
        << error;
    ASSERT_EQ(1u, sprites.size());
    const SpriteDescription& s = sprites[0];
    std::vector<uint8_t> picture;
    ASSERT_TRUE(DrawSprite(s, picture, error)) << error;
    // Outside the arc the colour channels must be 0 too, not the alpha alone.
    const SpriteColour none{ 0, 0, 0, 0 };
    const struct
    {
        int x, y;
        SpriteColour colour;
        const char* what;
    } cases[] = {
        { 20, 10, s.fill, "the middle" },
        { 3, 10, s.fill, "just inside the left edge band" },
        { 2, 10, s.edge, "the left edge band's inner texel" },
        { 0, 10, s.edge, "the left rim" },
        { 39, 10, s.edge, "the right rim" },
        { 20, 0, s.edge, "the top rim" },
        { 20, 19, s.edge, "the bottom rim" },
        { 0, 0, none, "outside the top-left arc" },
        { 39, 19, none, "outside the bottom-right arc" },
        { 1, 18, none, "outside the bottom-left arc" },
        { 6, 6, s.fill, "inside the top-left arc" },
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Is(Texel(picture, s.width, c.x, c.y), c.colour)) << c.what << " at " << c.x << ", " << c.y;
}

// A mark prints its text in its colour over the middle: its ink's box is centred to within a texel, the fill
// stays around it, and a mark larger than the sprite is a fault of the sprite's line.
TEST(SpriteSheet, PrintsTheMarkCentredInItsColourOverTheFill)
{
    std::vector<SpriteDescription> sprites;
    std::string error;
    ASSERT_TRUE(ParseSpriteText("sprite Coin 40 40\n  fill 10 20 30\n  mark H 250 240 200 28\n", "Sprites/a.txt",
        sprites, error))
        << error;
    const SpriteDescription& s = sprites[0];
    std::vector<uint8_t> picture;
    ASSERT_TRUE(DrawSprite(s, picture, error)) << error;
    // The box starts inside out, so the first inked texel sets all four sides. With no ink at all
    // the count below fails.
    int left = s.width, right = -1, top = s.height, bottom = -1, inked = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
        {
            // Texels blended with the fill at the rim of the letter do not match, so the box
            // covers only fully inked ones.
            if (!Is(Texel(picture, s.width, x, y), s.markColour))
                continue;
            ++inked;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    EXPECT_GT(inked, 60) << "texels wholly of the mark's colour";
    // A centred box has left + right equal to width - 1: columns 12 to 27 of 40 give 39. The sum
    // doubles a shift, so moving that box by one texel gives 41, a difference of 2.
    EXPECT_LE(std::abs((left + right) - (s.width - 1)), 3) << "across: " << left << " to " << right;
    EXPECT_LE(std::abs((top + bottom) - (s.height - 1)), 3) << "down: " << top << " to " << bottom;
    EXPECT_TRUE(Is(Texel(picture, s.width, 1, 1), s.fill)) << "the fill around the mark";

    // Emptied so that sprites[0] below can only be the new sprite.
    sprites.clear();
    ASSERT_TRUE(ParseSpriteText("sprite Small 8 8\n  fill 10 20 30\n  mark WIDE 0 0 0 20\n", "Sprites/b.txt", sprites,
        error));
    EXPECT_FALSE(DrawSprite(sprites[0], picture, error));
    EXPECT_EQ(0u, error.find("Sprites/b.txt:1: the mark \"WIDE\"")) << error;
}

TEST(SpriteSheet, PacksEveryPictureInsideTheSheetApartFromTheOthersWithItsBorders)
{
    Drawn drawn;
    std::string text;
    // Forty sprites of mixed sizes fill several shelves; one as wide as the sheet allows.
    for (int i = 0; i < 40; ++i)
    {
        // Widths run from 8 to 97 and heights from 6 to 75, in a fixed but uneven order: i = 3
        // gives 8 + 111 % 90 = 29 by 6 + 159 % 70 = 25.
        const int w = 8 + (i * 37) % 90, h = 6 + (i * 53) % 70;
        // Each i gets its own fill, so a picture put in another's place is noticed. The channels
        // stay within 0 to 255 up to i = 39, which gives 234 and 16.
        text += "sprite S" + std::to_string(i) + " " + std::to_string(w) + " " + std::to_string(h) + "\n  fill " +
                std::to_string(i * 6) + " 100 " + std::to_string(250 - i * 6) + "\n  edge 255 255 255 1\n";
        if (i % 3 == 0)
            text += "  border 1 2 1 2\n";
    }
    // The sheet's width less a gap on either side is the widest sprite that still fits without
    // widening the sheet, hence the exact check of the width below.
    text += "sprite Wide " + std::to_string(kSpriteSheetWidth - 2 * kSpriteSheetGap) + " 12\n  fill 1 2 3\n";
    ASSERT_TRUE(drawn.Draw(text)) << drawn.error;
    SpriteSheet sheet;
    ASSERT_TRUE(PackSpritePictures(drawn.sprites, drawn.pictures.Path(), sheet, drawn.error)) << drawn.error;
    ExpectSheetHolds(sheet, drawn.sprites);
    EXPECT_EQ(kSpriteSheetWidth, sheet.width);
    for (size_t i = 0; i < sheet.sprites.size(); ++i)
        EXPECT_EQ(drawn.sprites[i].name, sheet.sprites[i].name) << "the records keep the descriptions' order";
}

TEST(SpriteSheet, TheShippedDescriptionsDrawAndPack)
{
    NerraTest::TemporaryFolder pictures;
    std::string error;
    const std::string folder = NerraBuild::SourcePath("Content/Sprites");
    ASSERT_TRUE(WriteSpritePictures(folder, pictures.Path(), error)) << error;
    std::vector<SpriteDescription> sprites;
    ASSERT_TRUE(ReadSpriteDescriptions(folder, "Sprites/", sprites, error)) << error;
    SpriteSheet sheet;
    ASSERT_TRUE(PackSpritePictures(sprites, pictures.Path(), sheet, error)) << error;
    ExpectSheetHolds(sheet, sprites);
    // Fatal because the first record is read next.
    ASSERT_FALSE(sheet.sprites.empty());
    EXPECT_EQ("blank", sheet.sprites[0].name) << "a widget without a sprite name shows the first: nothing";
    const PackedSprite& blank = sheet.sprites[0];
    // Only alpha is checked, since that alone makes the sprite invisible.
    for (int y = 0; y < blank.height; ++y)
        for (int x = 0; x < blank.width; ++x)
            EXPECT_EQ(0, Texel(sheet.rgba, sheet.width, blank.x + x, blank.y + y)[3]) << "blank at " << x << ", " << y;
}

TEST(SpriteSheet, AFaultyDescriptionNamesItsFileAndLine)
{
    // A directive that is wrong in itself is reported at its own line. Faults that depend on the
    // sprite as a whole, such as a missing fill, a radius too large or borders too wide, are
    // reported at the line of its "sprite". Blank lines and comments count as lines, so the
    // repeated sprite after a blank line is at 4. For the size limits, a 10 x 8 sprite allows a
    // radius of at most 4, and borders of 6 and 5 add up to 11 across a width of 10.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        { "sprite A 10 10\n  fill 1 2 3\n  shine 4\n", "Sprites/menu.txt:3: unknown directive \"shine\"" },
        { "  fill 1 2 3\n", "Sprites/menu.txt:1: \"fill\" before the first sprite" },
        { "# none yet\nsprite A 10\n", "Sprites/menu.txt:2: \"sprite\" takes a name, a width and a height" },
        { "sprite A 0 10\n", "Sprites/menu.txt:1: a sprite's sides run from 1 to 256" },
        { "sprite A 300 10\n", "Sprites/menu.txt:1: a sprite's sides run from 1 to 256" },
        { "sprite ../A 10 10\n  fill 1 2 3\n", "Sprites/menu.txt:1: a sprite's name holds letters, digits, '_' and '-' only" },
        { "sprite A 10 10\n  fill 1 2 256\n", "Sprites/menu.txt:2: \"fill\" takes red, green, blue and an optional alpha, each 0 to 255" },
        { "sprite A 10 10\n  fill 1 2 3\n  edge 1 2 3\n", "Sprites/menu.txt:3: \"edge\" takes red, green, blue (0 to 255) and a width of 0 or more" },
        { "sprite A 10 10\n  fill 1 2 3\n  mark A 1 2 3\n", "Sprites/menu.txt:3: \"mark\" takes a text, red, green, blue (0 to 255) and a size of 1 or more" },
        { "sprite A 10 10\n  fill 1 2 3\n  radius -1\n", "Sprites/menu.txt:3: \"radius\" takes a number of 0 or more" },
        { "sprite A 10 10\n  fill 1 2 3\n  border 1 2 3\n", "Sprites/menu.txt:3: \"border\" takes left, bottom, right and top, each 0 or more" },
        { "sprite A 10 10\n  edge 1 2 3 1\nsprite B 4 4\n  fill 1 1 1\n", "Sprites/menu.txt:1: the sprite has no fill colour" },
        { "sprite A 10 8\n  fill 1 2 3\n  radius 5\n", "Sprites/menu.txt:1: the corner radius 5 is more than half the sprite's smaller side" },
        { "sprite A 10 8\n  fill 1 2 3\n  edge 0 0 0 5\n", "Sprites/menu.txt:1: the edge width 5 is more than half the sprite's smaller side" },
        { "sprite A 10 10\n  fill 1 2 3\n  border 6 1 5 1\n", "Sprites/menu.txt:1: the borders are wider than the sprite" },
        { "sprite A 20 20\n  fill 1 2 3\n  radius 6\n  border 6 6 5 6\n",
          "Sprites/menu.txt:1: each border must hold the corner and the edge (at least 6)" },
        { "sprite A 4 4\n  fill 1 2 3\n\nsprite A 4 4\n  fill 1 2 3\n",
          "Sprites/menu.txt:4: the sprite \"A\" is described already at Sprites/menu.txt:1" },
    };
    for (const auto& c : cases)
    {
        NerraTest::TemporaryFolder folder;
        WriteText(folder.Join("menu.txt"), c.text);
        std::vector<SpriteDescription> sprites;
        std::string error;
        EXPECT_FALSE(ReadSpriteDescriptions(folder.Path(), "Sprites/", sprites, error)) << c.text;
        // The whole message is compared, so rewording one in the reader means changing it here.
        EXPECT_EQ(c.error, error) << c.text;
        // One fault discards everything read: in the last case the first "A" is valid by itself
        // and still must not be returned.
        EXPECT_TRUE(sprites.empty()) << c.text;
    }
}

TEST(SpriteSheet, AMissingDamagedOrResizedPictureStopsThePackingAtItsDescription)
{
    const struct
    {
        const char* name;
        // Gets the path of B's picture after it was drawn correctly. It returns void, which
        // ASSERT_TRUE needs inside the lambda below.
        std::function<void(const std::string&)> damage;
        const char* reason;
    } cases[] = {
        { "missing", [](const std::string& path) { std::filesystem::remove(path); }, " is missing" },
        { "damaged", [](const std::string& path) { WriteText(path, "not a picture at all"); }, " does not decode" },
        { "cut short",
            [](const std::string& path) {
                // In a PNG the signature and the header chunk take 33 bytes, so 40 keep the
                // picture's size readable but cut the file off in the chunk after it.
                std::filesystem::resize_file(path, 40);
            },
            " does not decode" },
        { "resized",
            [](const std::string& path) {
                // Draws a valid picture of the same name at 7 x 5, so that only its size disagrees
                // with the description of 8 x 6.
                Drawn smaller;
                ASSERT_TRUE(smaller.Draw("sprite B 7 5\n  fill 1 1 1\n")) << smaller.error;
                std::filesystem::copy_file(smaller.pictures.Join("B.png"), path,
                    std::filesystem::copy_options::overwrite_existing);
            },
            " is 7 x 5, the description 8 x 6" },
    };
    for (const auto& c : cases)
    {
        // Fresh folders for each case, so that one case's damage does not reach the next.
        Drawn drawn;
        ASSERT_TRUE(drawn.Draw("sprite A 4 4\n  fill 9 9 9\n# the second\nsprite B 8 6\n  fill 1 2 3\n")) << drawn.error;
        const std::string path = drawn.pictures.Join("B.png");
        // The records were read before this, so the packer meets sound descriptions and a bad
        // file.
        c.damage(path);
        SpriteSheet sheet;
        std::string error;
        EXPECT_FALSE(PackSpritePictures(drawn.sprites, drawn.pictures.Path(), sheet, error)) << c.name;
        EXPECT_EQ(0u, error.find("Sprites/menu.txt:4: the picture " + path)) << c.name << ": " << error;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.name << ": " << error;
    }
}
