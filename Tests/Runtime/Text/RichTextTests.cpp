// Rich-text markup: the format changes of tagged texts, colour values, quads with their attributes, and the
// markup that fails as a whole.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Text/RichText.h"

namespace
{
    // Widens each char to one 16-bit unit, so offsets in the string are offsets in the parsed
    // text. This holds for the ASCII texts used here; units above 0xFF have to be written out as
    // numbers.
    std::vector<uint16_t> Units(const std::string& text) { return std::vector<uint16_t>(text.begin(), text.end()); }

    // Packs through ColorRGBA32 itself, so the expected values follow its component layout and no
    // test depends on a byte order.
    uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return ColorRGBA32(r, g, b, a).GetUInt32(); }

    // The expected fields of one TextFormatChange. The defaults are what a change without values
    // of its own carries: white, size 0, material 0 and the rectangle (0, 0, 1, 1).
    struct Expect
    {
        // Start and length cover the tag's own characters, not the text it formats. In flags, 0x1
        // is bold, 0x2 italic, 0x4 colour, 0x8 size, 0x10 material and 0x20 quad; 0x8000 marks the
        // closing change.
        int start, length, flags;
        uint32_t color = 0xFFFFFFFFu;
        int size = 0;
        int material = 0;
        float x = 0, y = 0, width = 1, height = 1;
    };

    Expect Change(int start, int length, int flags) { return Expect{ start, length, flags }; }
    // Takes and returns the expectation by value, so it can wrap Change or Quad inside a table
    // entry.
    Expect WithColor(Expect e, uint32_t color)
    {
        e.color = color;
        return e;
    }
    Expect WithSize(Expect e, int size)
    {
        e.size = size;
        return e;
    }

    struct Case
    {
        const char* name;
        std::string text;
        float scale;
        // Empty both for markup that fails and for text without any tags; the table does not tell
        // the two apart.
        std::vector<Expect> changes;
    };

    // Hands the parser a pointer and an explicit length, then copies the result into a
    // std::vector. A failed parse shows only as an empty list.
    std::vector<TextFormatChange> Parse(const std::string& text, float scale)
    {
        const std::vector<uint16_t> units = Units(text);
        dynamic_array<TextFormatChange> changes;
        ParseRichText(units.data(), int(units.size()), changes, scale);
        return std::vector<TextFormatChange>(changes.begin(), changes.end());
    }

    // Also used for the material tag, whose flags lack the quad bit and whose rectangle is the
    // default one.
    Expect Quad(int start, int length, int flags, int material, float x, float y, float w, float h)
    {
        Expect e{ start, length, flags };
        e.material = material;
        e.x = x;
        e.y = y;
        e.width = w;
        e.height = h;
        return e;
    }
}

// One bad tag discards the changes of the whole text: "<b>a</b><x>b" gives none, although its b
// pair is balanced.
TEST(RichText, TaggedTextsGiveTheirChangesOrNothing)
{
    const uint32_t red = Rgba(0xff, 0, 0, 0xff);
    // In "<b>abcd</b>" the opening tag is 3 units at 0, and the closing one is 4 units at 3 + 4 =
    // 7. A quad has no closing tag, so it gives two changes at the same start: one over the tag
    // and one of length 0 with the closing bit and the same values. Sizes are scaled and then
    // rounded: 5 x 1.5 = 7.5 gives 8. In the cut quad 9 units remain from 1, but the length is 10,
    // as if the ">" were there.
    const std::vector<Case> cases = {
        { "bold", "<b>abcd</b>", 1.0f, { Change(0, 3, 0x1), Change(7, 4, 0x8001) } },
        { "italic", "x<i>y</i>", 1.0f, { Change(1, 3, 0x2), Change(5, 4, 0x8002) } },
        { "eight digits", "<color=#ff000080>a</color>", 1.0f,
            { WithColor(Change(0, 17, 0x4), Rgba(0xff, 0, 0, 0x80)), Change(18, 8, 0x8004) } },
        { "three digits", "<color=#f00>a</color>", 1.0f, { WithColor(Change(0, 12, 0x4), red), Change(13, 8, 0x8004) } },
        { "four digits", "<color=#f008>a</color>", 1.0f,
            { WithColor(Change(0, 13, 0x4), Rgba(0xff, 0, 0, 0x88)), Change(14, 8, 0x8004) } },
        { "upper-case hex digits in both places", "<color=#FF00aB>a</color>", 1.0f,
            { WithColor(Change(0, 15, 0x4), Rgba(0xff, 0, 0xab, 0xff)), Change(16, 8, 0x8004) } },
        { "a character that is no digit gives white", "<color=#ff00zz>a</color>", 1.0f,
            { Change(0, 15, 0x4), Change(16, 8, 0x8004) } },
        { "a hex value of another length gives white", "<color=#ff000>a</color>", 1.0f,
            { Change(0, 14, 0x4), Change(15, 8, 0x8004) } },
        { "upper and mixed case names", "<COLOR=Red>a</Color><B>b</b>", 1.0f,
            { WithColor(Change(0, 11, 0x4), red), Change(12, 8, 0x8004), Change(20, 3, 0x1), Change(24, 4, 0x8001) } },
        { "single quotes", "<color='blue'>a</color>", 1.0f,
            { WithColor(Change(0, 14, 0x4), Rgba(0, 0, 0xff, 0xff)), Change(15, 8, 0x8004) } },
        { "double quotes", "<color=\"#00ff00\">a</color>", 1.0f,
            { WithColor(Change(0, 17, 0x4), Rgba(0, 0xff, 0, 0xff)), Change(18, 8, 0x8004) } },
        { "a two-word colour is white", "<color=dark blue>a</color>", 1.0f,
            { Change(0, 17, 0x4), Change(18, 8, 0x8004) } },
        { "a colour name missing from the table is white", "<color=pink>a</color>", 1.0f,
            { Change(0, 12, 0x4), Change(13, 8, 0x8004) } },
        { "size scaled and rounded", "<size=20>a</size>", 1.5f, { WithSize(Change(0, 9, 0x8), 30), Change(10, 7, 0x8008) } },
        { "size 5 x 1.5 rounds up", "<size=5>a</size>", 1.5f, { WithSize(Change(0, 8, 0x8), 8), Change(9, 7, 0x8008) } },
        { "a size that is no number is 0", "<size=big>a</size>", 1.0f, { Change(0, 10, 0x8), Change(11, 7, 0x8008) } },
        { "a size beyond the int range saturates", "<size=99999999999>a</size>", 1.0f,
            { WithSize(Change(0, 18, 0x8), INT_MAX), Change(19, 7, 0x8008) } },
        { "a size below the int range saturates", "<size=-99999999999>a</size>", 2.0f,
            { WithSize(Change(0, 19, 0x8), INT_MIN), Change(20, 7, 0x8008) } },
        { "a quad's size is not scaled", "<quad size=20>", 1.5f,
            { WithSize(Change(0, 14, 0x28), 20), WithSize(Change(0, 0, 0x8028), 20) } },
        { "a quad with a material and a rectangle", "<quad material=1 x=0.5 y=0 width=0.5 height=1>", 1.0f,
            { Quad(0, 46, 0x30, 1, 0.5f, 0, 0.5f, 1), Quad(0, 0, 0x8030, 1, 0.5f, 0, 0.5f, 1) } },
        { "a quad's colour stops at the space", "<quad color=red x=0.25>", 1.0f,
            { WithColor(Quad(0, 23, 0x24, 0, 0.25f, 0, 1, 1), red), WithColor(Quad(0, 0, 0x8024, 0, 0.25f, 0, 1, 1), red) } },
        { "a cut quad covers the rest of the text", "a<quad x=1", 1.0f,
            { Quad(1, 10, 0x20, 0, 1, 0, 1, 1), Quad(1, 0, 0x8020, 0, 1, 0, 1, 1) } },
        { "b with a value covers through the =", "<b=3>a</b>", 1.0f, { Change(0, 3, 0x1), Change(6, 4, 0x8001) } },
        { "nested tags", "<b><i>a</i></b>", 1.0f,
            { Change(0, 3, 0x1), Change(3, 3, 0x2), Change(7, 4, 0x8002), Change(11, 4, 0x8001) } },
        { "material", "<material=3>a</material>", 1.0f, { Quad(0, 12, 0x10, 3, 0, 0, 1, 1), Change(13, 11, 0x8010) } },
        { "tags that are not tags stay text", "<bold>a <b =1> </b=1> <b", 1.0f, {} },
        { "an unclosed b", "<b>abc", 1.0f, {} },
        { "a stray closing b", "abc</b>", 1.0f, {} },
        { "a top-level x", "<b>a</b><x>b", 1.0f, {} },
        { "an x inside a tag", "<b><x>b</b>", 1.0f, {} },
        { "crossed tags", "<b><i>a</b></i>", 1.0f, {} },
        { "a closing quad", "<quad></quad>", 1.0f, {} },
        { "a cut colour tag", "<color=red", 1.0f, {} },
        { "an empty text", "", 1.0f, {} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<TextFormatChange> changes = Parse(c.text, c.scale);
        // Guards the indexing below. A wrong count ends the whole test, so later cases do not run,
        // while a wrong field lets the loop go on.
        ASSERT_EQ(changes.size(), c.changes.size());
        for (size_t i = 0; i < changes.size(); ++i)
        {
            SCOPED_TRACE(i);
            const TextFormatChange& got = changes[i];
            const Expect& want = c.changes[i];
            EXPECT_EQ(got.start, want.start);
            EXPECT_EQ(got.length, want.length);
            EXPECT_EQ(got.flags, want.flags);
            // Not part of the table, since it has to be 0 in every change.
            EXPECT_EQ(got.reserved, 0);
            EXPECT_EQ(got.color, want.color);
            EXPECT_EQ(got.size, want.size);
            EXPECT_EQ(got.materialIndex, want.material);
            EXPECT_FLOAT_EQ(got.imageX, want.x);
            EXPECT_FLOAT_EQ(got.imageY, want.y);
            EXPECT_FLOAT_EQ(got.imageWidth, want.width);
            EXPECT_FLOAT_EQ(got.imageHeight, want.height);
        }
    }
}

// ParseTag looks only at the given position and does not search ahead, which is why "x<b>" is no
// tag at 0.
TEST(RichText, TagNamesAreMatchedInPlaceAndNeedWhatFollowsThem)
{
    struct TagCase
    {
        std::string text;
        // The tag's constant, or -1 when there is no tag. With -1 the position and the closing
        // flag are expected unchanged, even for "</size=", where the slash has been seen.
        int kind;
        bool closing;
        // The character that ends the name is not consumed: "<size=" gives 5, the index of the
        // "=", where ReadTagValue can start.
        int position;   // after the name
    };
    const std::vector<TagCase> cases = {
        { "<b>", kRichTextBold, false, 2 },
        { "</B>", kRichTextBold, true, 3 },
        { "<size=", kRichTextSize, false, 5 },
        { "</size=", -1, false, 0 },      // a closing tag takes no value
        { "<quad ", kRichTextQuad, false, 5 },
        { "<b ", -1, false, 0 },          // only a quad takes a space
        { "<b", -1, false, 0 },           // a name that ends the text is no tag
        { "<", -1, false, 0 },
        { "<width>", kRichTextWidth, false, 6 },
        { "<HEIGHT>", kRichTextHeight, false, 7 },
        { "x<b>", -1, false, 0 },
    };
    for (const TagCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::vector<uint16_t> units = Units(c.text);
        // Set afresh for each case, because the position is both input and output and a refused
        // tag leaves it as it was.
        int position = 0;
        bool closing = false;
        EXPECT_EQ(ParseTag(units.data(), int(units.size()), position, closing), c.kind);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(closing, c.closing);
    }
    // Whole 16-bit units: a unit whose low byte is "b" is no "b".
    const std::vector<uint16_t> wide = { '<', 0x0162, '>' };
    int position = 0;
    bool closing = false;
    // 0x0162 cut to 8 bits is 0x62, the code of "b", so comparing narrowed units would take this
    // for a bold tag.
    EXPECT_EQ(ParseTag(wide.data(), 3, position, closing), -1);
}

// Unlike tag names, values are cut to their low bytes: 0x0172, 0x0165, 0x0164 become 0x72, 0x65,
// 0x64, which is "red".
TEST(RichText, ValuesAreNarrowedAndLoseOnePairOfMatchingQuotes)
{
    struct ValueCase
    {
        std::vector<uint16_t> text;
        // Lets a value end at a space as well as at ">", as a quad needs to separate its
        // attributes.
        bool stopAtSpace;
        std::string value;
        // The index of the character that stopped the value, or the text's length if nothing did.
        // Removed quotes still count: "='x'>" gives the value "x" and the end 4.
        int end;
    };
    const std::vector<ValueCase> cases = {
        { Units("=red>"), false, "red", 4 },
        { Units("=dark blue>"), false, "dark blue", 10 },
        { Units("=dark blue>"), true, "dark", 5 },
        { Units("='x'>"), false, "x", 4 },
        { Units("=''>"), false, "''", 3 },          // two characters keep their quotes
        { Units("='x\">"), false, "'x\"", 4 },      // quotes that differ stay
        { Units("=abc"), false, "abc", 4 },         // runs to the end of the text
        { Units("red>"), false, "", 0 },            // no "=": empty, not moved
        { { '=', 0x0172, 0x0165, 0x0164, '>' }, false, "red", 4 },
    };
    for (const ValueCase& c : cases)
    {
        // Starts on the "=" that has to introduce a value.
        int position = 0;
        EXPECT_EQ(ReadTagValue(c.text.data(), int(c.text.size()), position, c.stopAtSpace), c.value);
        EXPECT_EQ(position, c.end);
    }
}

TEST(RichText, EveryColourNameGivesItsColour)
{
    struct Named
    {
        const char* name;
        uint32_t rgba;
    };
    // Some names share a colour, as cyan and aqua do, and green is the half-bright 0x80 while lime
    // is the full 0xff. The upper-case entry checks that case does not matter.
    const Named names[] = {
        { "red", Rgba(0xff, 0, 0, 0xff) }, { "cyan", Rgba(0, 0xff, 0xff, 0xff) }, { "blue", Rgba(0, 0, 0xff, 0xff) },
        { "darkblue", Rgba(0, 0, 0xa0, 0xff) }, { "lightblue", Rgba(0xad, 0xd8, 0xe6, 0xff) },
        { "purple", Rgba(0x80, 0, 0x80, 0xff) }, { "yellow", Rgba(0xff, 0xff, 0, 0xff) },
        { "lime", Rgba(0, 0xff, 0, 0xff) }, { "fuchsia", Rgba(0xff, 0, 0xff, 0xff) },
        { "white", Rgba(0xff, 0xff, 0xff, 0xff) }, { "silver", Rgba(0xc0, 0xc0, 0xc0, 0xff) },
        { "grey", Rgba(0x80, 0x80, 0x80, 0xff) }, { "black", Rgba(0, 0, 0, 0xff) },
        { "orange", Rgba(0xff, 0xa5, 0, 0xff) }, { "brown", Rgba(0xa5, 0x2a, 0x2a, 0xff) },
        { "maroon", Rgba(0x80, 0, 0, 0xff) }, { "green", Rgba(0, 0x80, 0, 0xff) }, { "olive", Rgba(0x80, 0x80, 0, 0xff) },
        { "navy", Rgba(0, 0, 0x80, 0xff) }, { "teal", Rgba(0, 0x80, 0x80, 0xff) }, { "aqua", Rgba(0, 0xff, 0xff, 0xff) },
        { "MAGENTA", Rgba(0xff, 0, 0xff, 0xff) },
    };
    for (const Named& n : names)
        EXPECT_EQ(ParseColor(n.name), n.rgba) << n.name;
    // Each short digit is doubled, so 1 becomes 0x11, and the missing alpha becomes 0xff.
    EXPECT_EQ(ParseColor("#123"), Rgba(0x11, 0x22, 0x33, 0xff));
    EXPECT_EQ(ParseColor(""), 0xFFFFFFFFu);
    // No digits at all is treated like any other unsupported length and gives opaque white.
    EXPECT_EQ(ParseColor("#"), 0xFFFFFFFFu);
}
