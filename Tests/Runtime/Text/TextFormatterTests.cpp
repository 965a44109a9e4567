// The one-pass text layout over the built-in "Arial.ttf" as the player loads it, with the glyph positions
// expected from the test's own FreeType advances and bearings; and over a small bitmap font whose widths
// the test chooses, for tab stops and alignment.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Player/Hooks/PlayerFrameCounter.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextFormatter.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Text/BuiltinFontTestSupport.h"
#include "Tests/Runtime/Text/FreeTypeReference.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    using NerraTest::Expected;
    using NerraTest::LogCapture;
    using NerraTest::RenderOurselves;
    using NerraTest::TemporaryFolder;

    // The reference glyphs are rendered from this file while the layout uses the sample data's
    // "Arial.ttf". The positions agree only as long as both hold the same outlines.
    const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // Each char becomes one unit, which is right for ASCII only. Other characters have to be given
    // as unit lists, as the kerning test does with 0x0141.
    std::vector<uint16_t> Units(const std::string& text) { return std::vector<uint16_t>(text.begin(), text.end()); }

    // One layout and its outputs.
    struct Laid
    {
        // The formatter writes into this array by reference. Members are destroyed in reverse
        // order, so the array has to be declared first to outlive the formatter.
        dynamic_array<TextVertex> vertices;
        std::unique_ptr<TextFormatter> formatter;
        bool prepared = false;
        bool laidOut = false;

        // Every character owns four consecutive vertices, drawn or not: corner 2 of character 3 is
        // vertex 14. Corner 0 is the top left and corner 2 the bottom right.
        const TextVertex& Vertex(int character, int corner) const { return vertices[size_t(character) * 4 + corner]; }
        Vector2f Cursor(int character) const { return formatter->GetCursorPositions()[size_t(character)]; }
    };

    std::unique_ptr<Laid> LayOut(const std::vector<uint16_t>& text, const TextLayoutSettings& settings)
    {
        // The result lives on the heap so that the address of its vertex array, handed to the
        // formatter, stays the same when the result is returned.
        std::unique_ptr<Laid> laid(new Laid);
        laid->formatter.reset(new TextFormatter(text.data(), int(text.size()), settings, laid->vertices));
        laid->prepared = laid->formatter->Prepare();
        // Layout runs whatever Prepare answered, and both answers are kept for the test to check.
        laid->laidOut = laid->formatter->Layout();
        return laid;
    }

    // The built-in resources with the sample data's built-in font, registered as the engine registers them,
    // on an ES 3 device (the glyph texture lives there).
    class TextLayoutTest : public ::testing::Test, public NerraTest::PersistentManagerFixture
    {
    protected:
        void SetUp() override
        {
            // The device comes first and goes last in TearDown, because the font's glyph texture
            // must not outlive it.
            device = std::make_unique<NerraTest::TextureDeviceFixture>(true);
            ASSERT_TRUE(device->created);
            Font::InitializeClass();
            // This counter is global, so TearDown puts it back to 0 for the tests that follow.
            PlayerFrameCounter = 1;
            ASSERT_EQ(NerraTest::RegisterSampleBuiltinResources(*manager, folder), "");
            font = static_cast<Font*>(GetBuiltinResources().GetResource(ClassID::Font, "Arial.ttf"));
            ASSERT_NE(font, nullptr);
            // The expected positions come from glyphs rendered at the requested size, which only
            // fits a dynamic font.
            ASSERT_TRUE(font->IsDynamic());
        }
        void TearDown() override
        {
            // The order matters: the built-in font and the bitmap fonts are deleted while the Font
            // class is still set up, then the class is cleaned up, and the device goes last.
            NerraTest::DeleteSampleBuiltinResources();
            font = nullptr;
            bitmapFonts.clear();
            Font::CleanupClass();
            PlayerFrameCounter = 0;
            device.reset();
        }

        // A maxWidth of 0 means no wrapping. The large maxHeight keeps the height limit out of
        // play, and the unusual colour, with an alpha of 40, makes the base colour easy to tell
        // from one set by markup.
        TextLayoutSettings Settings(int size, float maxWidth = 0.0f, int alignment = kTextAlignLeft) const
        {
            TextLayoutSettings settings;
            settings.font = font;
            settings.fontSize = size;
            settings.maxWidth = maxWidth;
            settings.maxHeight = 10000.0f;
            settings.alignment = alignment;
            settings.color = ColorRGBA32(10, 20, 30, 40);
            return settings;
        }

        // FreeType's own rendering of a glyph at a size, as the font's default mode renders it.
        Expected Glyph(uint16_t code, int size) const { return RenderOurselves(kDejaVuSans, code, size, FT_LOAD_NO_HINTING); }

        // Halves go up for negative values too: -5.5 becomes -5, where std::round would give -6.
        // The centring checks depend on this.
        float Rounded(float v) const { return std::floor(v + 0.5f); }
        // The base line height of a size and the first line's offset for a dynamic font of that size.
        float BaseLineHeight(int size) const { return Rounded(font->GetLineSpacing() * float(size) / float(font->GetFontSize())); }
        float FirstLineOffset(float lineHeight) const
        {
            // The two fontSize factors cancel, which leaves the ascent times the relative growth
            // of the line height. With an ascent of 16, a spacing of 20 and a line height of 30
            // the offset is 16 * (1.5 - 1) = 8.
            const float fontSize = float(font->GetFontSize());
            return Rounded(font->GetAscent() * (lineHeight * fontSize / font->GetLineSpacing() / fontSize - 1.0f));
        }

        // The glyph's top-left (vertex 0) and bottom-right (vertex 2) corners with the pen at (penX, penY).
        void ExpectGlyphAt(const Laid& laid, int i, const Expected& glyph, float penX, float penY) const
        {
            // Y grows downwards, while glyph.top counts upwards from the baseline, which lies one
            // ascent below the pen. With an ascent of 15 and a top of 12 the quad starts 3 below
            // penY. Only this vertical part is rounded; the left bearing is added to penX as it
            // is.
            const float top = penY - Rounded(float(glyph.top) - font->GetAscent());
            EXPECT_FLOAT_EQ(laid.Vertex(i, 0).position.x, float(glyph.left) + penX) << "character " << i;
            EXPECT_FLOAT_EQ(laid.Vertex(i, 0).position.y, top) << "character " << i;
            EXPECT_FLOAT_EQ(laid.Vertex(i, 2).position.x, float(glyph.left) + float(glyph.width) + penX)
                << "character " << i;
            EXPECT_FLOAT_EQ(laid.Vertex(i, 2).position.y, top + float(glyph.rows)) << "character " << i;
        }

        // A bitmap font of size 10 (line spacing 12, ascent 8) whose glyphs have the given advances.
        Font& MakeBitmapFont(const std::vector<std::pair<int, float>>& advances)
        {
            // The fixture owns the font, and the returned reference is to the font itself, so
            // making another font does not invalidate it. TearDown frees them all.
            bitmapFonts.push_back(NerraTest::MakeObject<Font>());
            Font& bitmap = *bitmapFonts.back();
            bitmap.Reset();
            bitmap.SetFontSize(10);
            bitmap.SetLineSpacing(12.0f);
            bitmap.SetAscent(8.0f);
            for (const std::pair<int, float>& glyph : advances)
            {
                CharacterInfo info;
                info.index = uint32_t(glyph.first);
                // The quad starts 1 to the right of the pen and ends at the advance: an advance of
                // 5 covers x from 1 to 5. The alignment test counts on this offset of 1.
                info.vert = Rectf(1, 0, glyph.second - 1, -10);
                info.uv = Rectf(0.25f, 0.5f, 0.125f, 0.25f);
                info.width = glyph.second;
                bitmap.GetCharacterRects().push_back(info);
            }
            // The rects are added directly to the font's list, so the tables built from them are
            // refreshed after the last one.
            bitmap.RebuildGlyphTables();
            return bitmap;
        }

        std::unique_ptr<NerraTest::TextureDeviceFixture> device;
        // Not owned: it points at the object held by the built-in resources and is valid only
        // between SetUp and TearDown.
        Font* font = nullptr;
        std::vector<NerraTest::ObjectPtr<Font>> bitmapFonts;
    };
}

TEST_F(TextLayoutTest, AnEmptyTextIsOneLineOfTheBaseHeight)
{
    for (int size : { 16, 24 })
    {
        SCOPED_TRACE(size);
        const std::unique_ptr<Laid> laid = LayOut({}, Settings(size));
        const TextFormatter& f = *laid->formatter;
        EXPECT_TRUE(laid->prepared);
        EXPECT_TRUE(laid->laidOut);
        const float base = BaseLineHeight(size);
        EXPECT_FLOAT_EQ(f.GetBaseLineHeight(), base);
        ASSERT_EQ(f.GetLineStarts().size(), 1u);
        EXPECT_EQ(f.GetLineStarts()[0], 0);
        // A completed layout ends with one extra quad after the last character, so an empty text
        // still has four vertices and a text of n characters has n * 4 + 4.
        ASSERT_EQ(f.GetVertexCount(), 4);
        // The extra quad is collapsed to a point but still carries the base colour.
        for (int corner = 1; corner < 4; ++corner)
        {
            EXPECT_EQ(laid->Vertex(0, corner).position, laid->Vertex(0, 0).position);
            EXPECT_EQ(laid->Vertex(0, corner).color, ColorRGBA32(10, 20, 30, 40));
        }
        EXPECT_EQ(f.GetIndices(0).size(), 0u);
        const Rectf bounds = f.GetBounds();
        EXPECT_FLOAT_EQ(bounds.width, 0.0f);
        EXPECT_FLOAT_EQ(bounds.height, base);
    }
}

TEST_F(TextLayoutTest, GlyphsStandWhereFreeTypesAdvancesAndBearingsPutThem)
{
    // The text is chosen for its special cases: the space advances without being drawn, and the
    // hyphen is stored transposed in the texture.
    const std::string text = "Hello, -world";
    for (int size : { 16, 24, 33 })
    {
        SCOPED_TRACE(size);
        const std::unique_ptr<Laid> laid = LayOut(Units(text), Settings(size));
        const TextFormatter& f = *laid->formatter;
        ASSERT_TRUE(laid->laidOut);
        // 13 characters and the closing quad make 56 vertices.
        ASSERT_EQ(f.GetVertexCount(), int(text.size()) * 4 + 4);
        const float offset = FirstLineOffset(BaseLineHeight(size));
        float pen = 0.0f;
        // Counts the indices checked so far. It cannot be derived from i, because the space has
        // vertices but no indices.
        size_t drawn = 0;
        bool sawFlipped = false;
        for (int i = 0; i < int(text.size()); ++i)
        {
            const Expected glyph = Glyph(uint16_t(text[size_t(i)]), size);
            EXPECT_FLOAT_EQ(laid->Cursor(i).x, pen) << "character " << i;
            EXPECT_FLOAT_EQ(laid->Cursor(i).y, offset) << "character " << i;
            if (text[size_t(i)] != ' ')
            {
                ExpectGlyphAt(*laid, i, glyph, pen, offset);
                Rectf vert, uv;
                bool flipped = false;
                font->GetGlyphRects(text[size_t(i)], size, 0, vert, uv, flipped);
                sawFlipped = sawFlipped || flipped;
                // Texture v runs upwards, so an upright glyph's top left takes the upper edge of
                // the rect. For a transposed glyph vertices 0 and 2 swap their texture corners
                // while 1 and 3 keep theirs. For a rect at (0.25, 0.5) sized 0.125 by 0.25, vertex
                // 0 gets (0.25, 0.75) upright and (0.375, 0.5) transposed.
                const Vector2f topLeft = flipped ? Vector2f(uv.x + uv.width, uv.y) : Vector2f(uv.x, uv.y + uv.height);
                const Vector2f bottomRight = flipped ? Vector2f(uv.x, uv.y + uv.height) : Vector2f(uv.x + uv.width, uv.y);
                EXPECT_EQ(laid->Vertex(i, 0).uv, topLeft) << "character " << i;
                EXPECT_EQ(laid->Vertex(i, 2).uv, bottomRight) << "character " << i;
                EXPECT_EQ(laid->Vertex(i, 1).uv, Vector2f(uv.x + uv.width, uv.y + uv.height));
                EXPECT_EQ(laid->Vertex(i, 3).uv, Vector2f(uv.x, uv.y));
                const uint16_t b = uint16_t(i * 4);
                // The two triangles are 1, 2, 0 and 2, 3, 0 from the quad's first vertex.
                // Character 1 gives 5, 6, 4, 6, 7, 4.
                const std::vector<uint16_t> quad = { uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2),
                    uint16_t(b + 3), b };
                // This has to stop the test, since the next check builds iterators up to drawn +
                // 6.
                ASSERT_GE(f.GetIndices(0).size(), drawn + 6);
                EXPECT_EQ(std::vector<uint16_t>(f.GetIndices(0).begin() + drawn, f.GetIndices(0).begin() + drawn + 6), quad);
                drawn += 6;
            }
            EXPECT_FLOAT_EQ(f.GetAdvances()[size_t(i)], glyph.advance);
            pen += glyph.advance;
        }
        // Without a transposed glyph in the text the swapped corners above would go untested, so
        // the test insists on having met one.
        EXPECT_TRUE(sawFlipped) << "the hyphen lies transposed in the texture";
        EXPECT_EQ(f.GetIndices(0).size(), drawn);
        EXPECT_EQ(f.GetMaterialCount(), 1);
        const Rectf bounds = f.GetBounds();
        EXPECT_FLOAT_EQ(bounds.width, pen);
        EXPECT_FLOAT_EQ(bounds.height, BaseLineHeight(size));
    }
}

TEST_F(TextLayoutTest, TwoWordsWrapWithTheFirstLineAlignedByItsWord)
{
    const int size = 24;
    const Expected m = Glyph('m', size), space = Glyph(' ', size), i = Glyph('i', size);
    // The line has room for "m" and one unit more, so "i" has to go to the second line.
    const std::unique_ptr<Laid> laid = LayOut(Units("m i"), Settings(size, m.advance + 1.0f, kTextAlignCenter));
    const TextFormatter& f = *laid->formatter;
    ASSERT_TRUE(laid->laidOut);
    const float base = BaseLineHeight(size);
    const float offset = FirstLineOffset(base);
    ASSERT_EQ(f.GetLineStarts().size(), 2u);
    // The space, character 1, stays at the end of the first line, and the second line starts at
    // "i".
    EXPECT_EQ(f.GetLineStarts()[1], 2);
    // The first line is centred by the word's width (the trailing space left out), the second by its own.
    ExpectGlyphAt(*laid, 0, m, Rounded(-m.advance / 2.0f), offset);
    ExpectGlyphAt(*laid, 2, i, Rounded(-i.advance / 2.0f), offset + base);
    EXPECT_FLOAT_EQ(laid->Cursor(2).x, Rounded(-i.advance / 2.0f));
    // The widest line counts the space.
    const float widest = m.advance + space.advance;
    const Rectf bounds = f.GetBounds();
    EXPECT_FLOAT_EQ(bounds.width, std::floor(widest + 0.5f));
    // The left edge is rounded as a positive half and then negated, which differs from
    // Rounded(-widest / 2) when the half ends in .5: a width of 11 gives -6 here but -5 for the
    // glyphs.
    EXPECT_FLOAT_EQ(bounds.x, -std::floor(widest / 2.0f + 0.5f));
    EXPECT_FLOAT_EQ(bounds.height, 2.0f * base);
}

TEST_F(TextLayoutTest, AWordWiderThanTheLineBreaksBeforeTheFirstGlyphThatDoesNotFit)
{
    const int size = 24;
    const std::string text = "abcdefgh";
    float width = 0.0f;
    for (char c : text.substr(0, 3))
        width += Glyph(uint16_t(c), size).advance;
    // The width holds "abc" and one unit more. The text has no space, so the break has to fall
    // inside the word, before "d".
    const std::unique_ptr<Laid> laid = LayOut(Units(text), Settings(size, width + 1.0f));
    const TextFormatter& f = *laid->formatter;
    ASSERT_TRUE(laid->laidOut);
    // Only the first break is fixed by the chosen width; how many lines follow depends on the
    // widths of the remaining letters.
    ASSERT_GE(f.GetLineStarts().size(), 2u);
    EXPECT_EQ(f.GetLineStarts()[0], 0);
    EXPECT_EQ(f.GetLineStarts()[1], 3);
    const float base = BaseLineHeight(size);
    const float offset = FirstLineOffset(base);
    ExpectGlyphAt(*laid, 3, Glyph('d', size), 0.0f, offset + base);
    EXPECT_FLOAT_EQ(laid->Cursor(3).x, 0.0f);
    EXPECT_FLOAT_EQ(laid->Cursor(3).y, offset + base);
}

TEST_F(TextLayoutTest, AHeightBelowOneLineFailsPreparationAndLaysNothingOutWhenTheFirstLineIsRequired)
{
    TextLayoutSettings settings = Settings(24);
    // One unit less than a single line needs.
    settings.maxHeight = BaseLineHeight(24) - 1.0f;
    const std::vector<uint16_t> text = Units("hi");
    {
        dynamic_array<TextVertex> vertices;
        TextFormatter f(text.data(), int(text.size()), settings, vertices);
        // The argument tells whether the first line must fit. With true the run stops after the
        // failed preparation and leaves all outputs empty.
        EXPECT_FALSE(f.Run(true));
        EXPECT_EQ(f.GetVertexCount(), 0);
        EXPECT_EQ(f.GetLineStarts().size(), 0u);
        EXPECT_EQ(f.GetIndices(0).size(), 0u);
    }
    {
        dynamic_array<TextVertex> vertices;
        TextFormatter f(text.data(), int(text.size()), settings, vertices);
        EXPECT_TRUE(f.Run(false)) << "the last line's overflow is no failure";
        // "hi" and the closing quad make 3 * 4 vertices, so the text is laid out in full despite
        // the height.
        EXPECT_EQ(f.GetVertexCount(), 12);
        EXPECT_EQ(f.GetLineStarts().size(), 1u);
    }
    // A height of exactly one line counts as fitting.
    settings.maxHeight = BaseLineHeight(24);
    dynamic_array<TextVertex> vertices;
    TextFormatter f(text.data(), int(text.size()), settings, vertices);
    EXPECT_TRUE(f.Prepare());
}

TEST_F(TextLayoutTest, KerningPairsMatchWholeUnitsAndApplyAcrossASpace)
{
    const int size = 24;
    // Sorted by the first character, then the second; the second pair's first unit narrows to "A".
    font->GetKerningValues().push_back({ { uint16_t('A'), uint16_t('V') }, -3.0f });
    // The low byte of 0x0141 is 0x41, the code of "A", so a lookup that dropped the high byte
    // would mix up the two pairs. Their values have opposite signs, which shows which pair was
    // applied.
    font->GetKerningValues().push_back({ { uint16_t(0x0141), uint16_t('V') }, 7.0f });
    struct Case
    {
        std::vector<uint16_t> text;
        float kerned;  // value x base size / font size, rounded
    };
    // At size 24 the value -3 scales to -4.5 and rounds up to -4, and 7 scales to 10.5 and rounds
    // to 11. The last case has the known pair in reverse order, which must not match.
    const std::vector<Case> cases = {
        { { 'A', ' ', 'V' }, std::floor(-3.0f * 24.0f / 16.0f + 0.5f) },
        { { 0x0141, ' ', 'V' }, std::floor(7.0f * 24.0f / 16.0f + 0.5f) },
        { { 'V', ' ', 'A' }, 0.0f },
    };
    for (const Case& c : cases)
    {
        const std::unique_ptr<Laid> laid = LayOut(c.text, Settings(size));
        // This pen is without kerning. The pair is formed by the characters on both sides of the
        // space, and its value shifts the third character.
        const float pen = Glyph(c.text[0], size).advance + Glyph(' ', size).advance;
        const Expected last = Glyph(c.text[2], size);
        EXPECT_FLOAT_EQ(laid->Vertex(2, 0).position.x, last.left + pen + c.kerned) << c.kerned;
    }
    // The pairs are stored in the font and not in the settings, so they are taken out again once
    // the cases are done.
    font->GetKerningValues().clear();
}

TEST_F(TextLayoutTest, MarkupIsLaidOutAsInvisibleTagsOrAsTextWhenInvalid)
{
    const int size = 24;
    TextLayoutSettings settings = Settings(size);
    settings.richText = true;
    const Expected x = Glyph('x', size);
    {
        SCOPED_TRACE("valid");
        const std::unique_ptr<Laid> laid = LayOut(Units("<color=red>x</color>y"), settings);
        const TextFormatter& f = *laid->formatter;
        // One change for the opening tag and one for the closing tag.
        ASSERT_EQ(f.GetFormatChanges().size(), 2u);
        // "<color=red>" takes characters 0 to 10, x is 11, "</color>" takes 12 to 19 and y is 20.
        // Tag characters keep their vertices and cursors, so character indices still match the
        // source text.
        for (int i = 0; i < 11; ++i)
        {
            EXPECT_EQ(laid->Vertex(i, 0).position, laid->Vertex(i, 2).position) << "tag character " << i;
            EXPECT_FLOAT_EQ(f.GetAdvances()[size_t(i)], 0.0f);
            EXPECT_FLOAT_EQ(laid->Cursor(i).x, 0.0f);
        }
        // The tag's colour replaces the base colour completely, alpha included: 255 and not the 40
        // of the settings.
        EXPECT_EQ(laid->Vertex(11, 0).color, ColorRGBA32(255, 0, 0, 255));
        EXPECT_EQ(laid->Vertex(20, 0).color, ColorRGBA32(10, 20, 30, 40)) << "the base colour after the closing tag";
        ExpectGlyphAt(*laid, 11, x, 0.0f, FirstLineOffset(BaseLineHeight(size)));
        EXPECT_FLOAT_EQ(laid->Cursor(20).x, x.advance);
        EXPECT_EQ(f.GetIndices(0).size(), 12u) << "only x and y are drawn";
    }
    {
        SCOPED_TRACE("invalid");
        // The tag is never closed, so the markup does not count and all four characters are drawn,
        // at 6 indices each.
        const std::unique_ptr<Laid> laid = LayOut(Units("<b>x"), settings);
        const TextFormatter& f = *laid->formatter;
        EXPECT_EQ(f.GetFormatChanges().size(), 0u);
        EXPECT_EQ(f.GetIndices(0).size(), 24u) << "the tag's characters are drawn";
        const float pen = Glyph('<', size).advance + Glyph('b', size).advance + Glyph('>', size).advance;
        ExpectGlyphAt(*laid, 3, x, pen, FirstLineOffset(BaseLineHeight(size)));
    }
}

TEST_F(TextLayoutTest, ACutQuadHidesTheRestAndADroppedWordTakesItsIndicesAlong)
{
    TextLayoutSettings settings = Settings(16);
    settings.richText = true;
    {
        // The quad's attributes run to the end of the text: its characters stay empty quads up to the end.
        const std::unique_ptr<Laid> laid = LayOut(Units("a<quad x=1"), settings);
        const TextFormatter& f = *laid->formatter;
        // Even the cut quad tag records two changes, as a complete one does.
        ASSERT_EQ(f.GetFormatChanges().size(), 2u);
        // The text has 10 characters, and the closing quad makes 11.
        ASSERT_EQ(f.GetVertexCount(), 11 * 4);
        EXPECT_EQ(f.GetIndices(0).size(), 6u) << "only a is drawn";
        // Index 10 is the closing quad, which is collapsed like the hidden characters before it.
        for (int i = 1; i <= 10; ++i)
            for (int corner = 1; corner < 4; ++corner)
                EXPECT_EQ(laid->Vertex(i, corner).position, laid->Vertex(i, 0).position) << i;
    }
    // A second line that does not fit the height: its word's vertices are dropped, and its indices with them.
    settings.maxWidth = Glyph('w', 16).advance * 2.0f + 1.0f;
    // One and a half line heights admit the first line but not the second. The width set above
    // holds just one "ww", so the second word has to wrap.
    settings.maxHeight = BaseLineHeight(16) * 1.5f;
    const std::unique_ptr<Laid> laid = LayOut(Units("ww ww"), settings);
    const TextFormatter& f = *laid->formatter;
    EXPECT_FALSE(laid->laidOut);
    // What remains is the first word and the space after it. The stopped layout adds no closing
    // quad.
    EXPECT_EQ(f.GetVertexCount(), 3 * 4);
    EXPECT_EQ(f.GetIndices(0).size(), 2u * 6);
    // An index left over from the dropped word would point past the end of the vertex array.
    for (uint16_t index : f.GetIndices(0))
        EXPECT_LT(int(index), f.GetVertexCount());
}

TEST_F(TextLayoutTest, ALargerSizeRaisesItsLine)
{
    TextLayoutSettings settings = Settings(16);
    settings.richText = true;
    // The characters count as x 0, line break 1, a 2, b 3, space 4, the opening tag 5 to 13, c 14
    // and d 15.
    const std::unique_ptr<Laid> laid = LayOut(Units("x\nab <size=40>cd</size>"), settings);
    const TextFormatter& f = *laid->formatter;
    ASSERT_TRUE(laid->laidOut);
    const float base = BaseLineHeight(16);
    const float offset = FirstLineOffset(base);
    const float big = BaseLineHeight(40);
    ASSERT_EQ(f.GetLineStarts().size(), 2u);
    // The first line's height includes the first line offset. The second line takes the height of
    // the largest size in it.
    EXPECT_FLOAT_EQ(f.GetLineHeights()[0], base + offset);
    EXPECT_FLOAT_EQ(f.GetLineHeights()[1], big);
    // The second line starts below the first and moves down by the large size's excess.
    const float line2 = base + offset + big - base;
    ExpectGlyphAt(*laid, 2, Glyph('a', 16), 0.0f, line2);
    const float pen = Glyph('a', 16).advance + Glyph('b', 16).advance + Glyph(' ', 16).advance;
    ExpectGlyphAt(*laid, 14, Glyph('c', 40), pen, line2);
    ExpectGlyphAt(*laid, 15, Glyph('d', 40), pen + Glyph('c', 40).advance, line2);
    // Unlike the first entry of the line heights, the bounds leave the first line offset out.
    EXPECT_FLOAT_EQ(f.GetBounds().height, base + big);
}

TEST_F(TextLayoutTest, ASizeBeyondTheIntRangeSaturatesAndDrawsNothing)
{
    TextLayoutSettings settings = Settings(16);
    settings.richText = true;
    const std::unique_ptr<Laid> laid = LayOut(Units("<size=99999999999>a</size>b"), settings);
    const TextFormatter& f = *laid->formatter;
    ASSERT_EQ(f.GetFormatChanges().size(), 2u);
    // The number does not fit an int and has to stop at the largest value, not wrap around to a
    // small or negative size.
    EXPECT_EQ(f.GetFormatChanges()[0].size, INT_MAX);
    EXPECT_TRUE(laid->laidOut);
    // The opening tag has 18 characters, 0 to 17, so a is character 18. The closing tag takes 19
    // to 25 and b is 26.
    EXPECT_EQ(laid->Vertex(18, 0).position, laid->Vertex(18, 2).position) << "an empty glyph";
    EXPECT_FLOAT_EQ(f.GetAdvances()[18], 0.0f);
    // An advance of 0 for a leaves b at x 0. The height is taken from the layout's own cursor, so
    // this checks b relative to its line and not the line's position.
    ExpectGlyphAt(*laid, 26, Glyph('b', 16), 0.0f, laid->Cursor(26).y);
}

TEST_F(TextLayoutTest, MaterialsAboveSevenAreReportedAndUseMaterialZero)
{
    TextLayoutSettings settings = Settings(16);
    settings.richText = true;
    {
        // The capture has to exist before the layout runs, since the warning is logged during it.
        LogCapture log;
        const std::unique_ptr<Laid> laid = LayOut(Units("<material=9>a</material>"), settings);
        EXPECT_TRUE(log.Has(LogType_Warning, "Only 8 materials are allowed per TextMesh."));
        // Material 9 is out of the range 0 to 7, so a goes to material 0 and the count stays at 1.
        EXPECT_EQ(laid->formatter->GetMaterialCount(), 1);
        EXPECT_EQ(laid->formatter->GetIndices(0).size(), 6u);
    }
    const std::unique_ptr<Laid> laid = LayOut(Units("a<material=2>b</material>"), settings);
    // The count is the highest used material plus one, so material 1 is counted although nothing
    // uses it.
    EXPECT_EQ(laid->formatter->GetMaterialCount(), 3);
    EXPECT_EQ(laid->formatter->GetIndices(0).size(), 6u);
    ASSERT_EQ(laid->formatter->GetIndices(2).size(), 6u);
    // The third index of a quad is its first vertex. The opening tag takes characters 1 to 12, so
    // b is character 13 and its quad starts at vertex 52.
    EXPECT_EQ(laid->formatter->GetIndices(2)[2], 13 * 4) << "b's quad";
}

TEST_F(TextLayoutTest, AQuadPlacesItsImageOnTheBaseline)
{
    TextLayoutSettings settings = Settings(16);
    settings.richText = true;
    const std::unique_ptr<Laid> laid = LayOut(Units("a<quad material=1 x=0.5 y=0 width=0.5 height=1>b"), settings);
    const TextFormatter& f = *laid->formatter;
    // A quad has no closing tag, yet it records two changes by itself.
    ASSERT_EQ(f.GetFormatChanges().size(), 2u);
    const int k = 46;   // the quad's ">"
    // At this size the image is as high as the ascent, so it stands on the baseline with its top
    // at the cursor. Its width follows the proportion of the texture part, 0.5 to 1, and comes to
    // half of that.
    const float h = font->GetAscent();
    const float w = h * 0.5f;
    const float pen = Glyph('a', 16).advance;
    const float y = laid->Cursor(1).y;
    EXPECT_EQ(laid->Vertex(k, 0).position, Vector3f(pen, y + font->GetAscent() - h, 0));
    EXPECT_EQ(laid->Vertex(k, 2).position, Vector3f(pen + w, y + font->GetAscent(), 0));
    // The tag's x, y, width and height choose the texture part: u from 0.5 to 1 and v from 0 to 1,
    // with the larger v at the top.
    EXPECT_EQ(laid->Vertex(k, 0).uv, Vector2f(0.5f, 1.0f));
    EXPECT_EQ(laid->Vertex(k, 2).uv, Vector2f(1.0f, 0.0f));
    ASSERT_EQ(f.GetIndices(1).size(), 6u);
    EXPECT_EQ(f.GetIndices(1)[0], k * 4 + 1);
    EXPECT_EQ(f.GetMaterialCount(), 2);
    // The image itself keeps its exact width, but the pen moves on by the rounded one.
    ExpectGlyphAt(*laid, k + 1, Glyph('b', 16), pen + Rounded(w), y);
}

TEST_F(TextLayoutTest, TwentyThousandCharactersAreCutToWhatSixteenBitIndicesAddress)
{
    const std::vector<uint16_t> text(20000, uint16_t('a'));
    const std::unique_ptr<Laid> laid = LayOut(text, Settings(16));
    const TextFormatter& f = *laid->formatter;
    // Cutting the text is not reported as a failure.
    EXPECT_TRUE(laid->laidOut);
    // With the closing quad this makes 16383 * 4 = 65532 vertices, so the highest vertex number is
    // 65531 and fits in 16 bits.
    EXPECT_EQ(f.GetCharacterCount(), 16382);
    EXPECT_EQ(laid->vertices.size(), 16382u * 4 + 4);
    // There is one cursor more than characters, for the position after the last one.
    EXPECT_EQ(f.GetCursorPositions().size(), 16383u);
    EXPECT_EQ(f.GetIndices(0).size(), 16382u * 6);
    // The last drawn quad belongs to character 16381 and starts at vertex 65524. Its second
    // triangle ends with vertices 65527 and 65524.
    EXPECT_EQ(f.GetIndices(0).back(), 16381 * 4);
    EXPECT_EQ(f.GetIndices(0)[f.GetIndices(0).size() - 2], 16381 * 4 + 3);
}

TEST_F(TextLayoutTest, TabsStopAtMultiplesOfTheTabSizeAndCentringRoundsHalfUp)
{
    Font& bitmap = MakeBitmapFont({ { 'a', 5.0f }, { 'b', 8.0f }, { 'c', 11.0f }, { 'x', 3.0f }, { ' ', 4.0f } });
    TextLayoutSettings settings;
    settings.font = &bitmap;
    settings.maxHeight = 1000.0f;
    // The stops lie at multiples of 4 units, not of 4 space widths. A tab always moves on to the
    // next one: from 5 to 8, from 8, already on a stop, to 12, and from 0 to 4.
    settings.tabSize = 4;
    struct TabCase
    {
        std::string text;
        float after;    // the cursor of the character after the tab
    };
    for (const TabCase& c : { TabCase{ "a\tx", 8.0f }, TabCase{ "b\tx", 12.0f }, TabCase{ "\tx", 4.0f } })
    {
        const std::unique_ptr<Laid> laid = LayOut(Units(c.text), settings);
        const int tab = int(c.text.find('\t'));
        EXPECT_FLOAT_EQ(laid->Cursor(tab + 1).x, c.after) << c.text;
        // The jump shows only in the next cursor; the tab's own advance stays 0, so adding up
        // advances does not give the pen position on a line with tabs.
        EXPECT_FLOAT_EQ(laid->formatter->GetAdvances()[size_t(tab)], 0.0f);
        EXPECT_EQ(laid->Vertex(tab, 0).position.x, c.after) << "the tab's empty quad stands at the stop";
    }

    struct AlignCase
    {
        std::string text;
        int alignment;
        bool pixelCorrection;
        float shift;        // of the first cursor
        float boundsX, boundsWidth;
    };
    // For "c", 11 wide, the centre shift of -5.5 rounds up to -5 while the left edge of the bounds
    // becomes -6; without pixel correction both stay at -5.5. "aa" is 10 wide and needs no
    // rounding. In "c " the trailing space counts neither for the shift nor for the bounds, unlike
    // the space at which a line wraps.
    const std::vector<AlignCase> cases = {
        { "aa", kTextAlignCenter, true, -5.0f, -5.0f, 10.0f },
        { "c", kTextAlignCenter, true, -5.0f, -6.0f, 11.0f },
        { "c", kTextAlignCenter, false, -5.5f, -5.5f, 11.0f },
        { "c", kTextAlignRight, true, -11.0f, -11.0f, 11.0f },
        { "c", kTextAlignLeft, true, 0.0f, 0.0f, 11.0f },
        { "c ", kTextAlignCenter, true, -5.0f, -6.0f, 11.0f },
    };
    for (const AlignCase& c : cases)
    {
        SCOPED_TRACE(c.text + " " + std::to_string(c.alignment) + (c.pixelCorrection ? " rounded" : ""));
        settings.alignment = c.alignment;
        settings.pixelCorrection = c.pixelCorrection;
        const std::unique_ptr<Laid> laid = LayOut(Units(c.text), settings);
        EXPECT_FLOAT_EQ(laid->Cursor(0).x, c.shift);
        // The extra 1 is the left bearing that MakeBitmapFont gives each glyph.
        EXPECT_FLOAT_EQ(laid->Vertex(0, 0).position.x, c.shift + 1.0f);
        const Rectf bounds = laid->formatter->GetBounds();
        EXPECT_FLOAT_EQ(bounds.x, c.boundsX);
        EXPECT_FLOAT_EQ(bounds.width, c.boundsWidth);
        EXPECT_FLOAT_EQ(bounds.height, 12.0f) << "a bitmap font's one line";
    }
}
