using NerraEngine;

// The text engine of labels: the settings of the one label being processed, and the operations that turn
// its text into sizes, lines, quads and caret data. A label copies its settings into the static fields,
// calls ApplySettings, then one operation. Everything is static and shared: main thread only, not
// re-entrant, and FetchGlyph hands out the same record every time.
public static partial class UITextLayout
{
    // The quad of one character relative to the pen, and where it lies on the font texture.
    public class GlyphQuad
    {
        public Vector2 quadLow;
        public Vector2 quadHigh;

        // Bitmap fonts: texture pixels, rows from the top. Engine fonts: texture coordinates.
        public Vector2 texLow;
        public Vector2 texHigh;

        public float advance;

        // The texture channel holding the glyph; 0 for all of them.
        public int channelMask;

        public bool texRotated;
    }

    public static UIFontAsset fontAsset;
    public static Font engineFont;
    public static int textSize = 16;
    public static float sizeScale = 1;

    // Engine-font glyphs are rendered at textSize / densityFactor pixels and scaled back by it.
    public static float densityFactor = 1;

    public static int engineFontStyle;
    public static UITextAlignment lineAlignment = UITextAlignment.Left;
    public static Color baseColor = Color.white;

    // The reference width of the alignment.
    public static int boxWidth = 1000000;
    public static int boxHeight = 1000000;

    // The width of one line and the height of all lines.
    public static int fitWidth = 1000000;
    public static int fitHeight = 1000000;

    // 0: no limit.
    public static int lineLimit;

    public static bool useGradient;
    public static Color bottomTint = Color.white;
    public static Color topTint = Color.white;
    public static bool markupEnabled;

    // In font units.
    public static float letterSpacing;
    public static float lineSpacing;

    public static bool premultiplyMarkupColors;
    public static UISymbolMode symbolMode = UISymbolMode.Off;

    public static int glyphPixelSize;
    public static float scaledLetterSpacing;
    public static float lineAdvance;

    // How far engine-font glyphs are moved up so that their line sits as a bitmap font's would.
    public static float baselineOffset;

    public static bool symbolsActive;

    public static readonly GlyphQuad scratchGlyph = new GlyphQuad();
    private static CharacterInfo engineGlyph;

    // The colour stack of markup while geometry is built.
    public static readonly BetterList<Color> markupColors = new BetterList<Color>();

    public static float markupAlpha = 1;

    // The per-character advances that FitOffset collects.
    public static readonly BetterList<float> advanceList = new BetterList<float>();

    public static readonly Color transparentBlack = new Color(0, 0, 0, 0);

    // (dx, dy) of the four passes that thicken a bold glyph.
    public static readonly float[] boldPassOffsets = { -0.25f, 0, 0.25f, 0, 0, -0.25f, 0, 0.25f };

    // The engine font's glyph of ')' sits on the line and reaches its top; 'A' when the font lacks it.
    private const string BaselineProbe = ")_-";
    private const string BaselineFallbackProbe = "A";

    // What an empty text is laid out as, so that a caret and a line still have a height.
    private const string EmptyTextStandIn = " ";

    public static void ApplySettings()
    {
        ApplySettings(true);
    }

    public static void ApplySettings(bool request)
    {
        glyphPixelSize = Mathf.RoundToInt(textSize / densityFactor);
        scaledLetterSpacing = letterSpacing * sizeScale;
        lineAdvance = (textSize + lineSpacing) * sizeScale;
        symbolsActive = fontAsset != null && fontAsset.hasSymbols && markupEnabled && symbolMode != UISymbolMode.Off;
        if (engineFont == null || !request)
            return;
        engineFont.RequestCharactersInTexture(BaselineProbe, glyphPixelSize, engineFontStyle);
        if (!engineFont.GetCharacterInfo(')', out engineGlyph, glyphPixelSize, engineFontStyle)
            || engineGlyph.vert.height == 0)
        {
            engineFont.RequestCharactersInTexture(BaselineFallbackProbe, glyphPixelSize, engineFontStyle);
            if (!engineFont.GetCharacterInfo('A', out engineGlyph, glyphPixelSize, engineFontStyle))
            {
                baselineOffset = 0;
                return;
            }
        }
        float top = engineGlyph.vert.height + engineGlyph.vert.y;
        float bottom = engineGlyph.vert.y;
        baselineOffset = Mathf.Round(top + (glyphPixelSize - top + bottom) * 0.5f);
    }

    public static void RequestGlyphs(string text)
    {
        if (engineFont != null)
            engineFont.RequestCharactersInTexture(text, glyphPixelSize, engineFontStyle);
    }

    // Only while symbolsActive.
    public static BitmapFontSymbol MatchSymbolAt(string text, int offset, int textLength)
    {
        return fontAsset != null ? fontAsset.MatchSymbol(text, offset, textLength) : null;
    }

    private static BMGlyph FindBitmapGlyph(ref int ch, out bool thin)
    {
        thin = ch == 0x2009;
        if (thin)
            ch = ' ';
        BitmapFontData data = fontAsset.glyphSet;
        return data != null ? data.FindGlyph(ch) : null;
    }

    // In output units; 0 for a character without a glyph. Engine fonts apply no kerning.
    public static float GlyphAdvance(int ch, int previous)
    {
        if (fontAsset != null)
        {
            bool thin;
            BMGlyph glyph = FindBitmapGlyph(ref ch, out thin);
            if (glyph == null)
                return 0;
            int w = glyph.penAdvance;
            if (thin)
                w >>= 1;
            if (previous != 0)
                return sizeScale * (w + glyph.KerningAfter(previous));
            return sizeScale * w;
        }
        if (engineFont != null)
        {
            if (engineFont.GetCharacterInfo((char)ch, out engineGlyph, glyphPixelSize, engineFontStyle))
                return engineGlyph.width * sizeScale * densityFactor;
        }
        return 0;
    }

    // Fills and returns scratchGlyph, or none without a glyph; read it before the next call.
    public static GlyphQuad FetchGlyph(int ch, int previous)
    {
        GlyphQuad g = scratchGlyph;
        if (fontAsset != null)
        {
            bool thin;
            BMGlyph glyph = FindBitmapGlyph(ref ch, out thin);
            if (glyph == null)
                return null;
            int kern = previous != 0 ? glyph.KerningAfter(previous) : 0;
            int w = glyph.penAdvance;
            if (thin)
                w >>= 1;
            g.quadLow.x = kern + glyph.drawOffsetX;
            g.quadHigh.y = -glyph.drawOffsetY;
            g.quadHigh.x = g.quadLow.x + glyph.width;
            g.quadLow.y = g.quadHigh.y - glyph.height;
            g.texLow = new Vector2(glyph.x, glyph.y + glyph.height);
            g.texHigh = new Vector2(glyph.x + glyph.width, glyph.y);
            g.advance = kern + w;
            g.channelMask = glyph.textureChannel;
            g.texRotated = false;
            if (sizeScale != 1)
            {
                g.quadLow *= sizeScale;
                g.quadHigh *= sizeScale;
                g.advance *= sizeScale;
            }
            return g;
        }
        if (engineFont != null)
        {
            if (!engineFont.GetCharacterInfo((char)ch, out engineGlyph, glyphPixelSize, engineFontStyle))
                return null;
            Rect vert = engineGlyph.vert;
            Rect uv = engineGlyph.uv;
            g.quadLow.x = vert.x;
            g.quadHigh.x = g.quadLow.x + vert.width;
            g.quadLow.y = vert.height + vert.y - baselineOffset;
            g.quadHigh.y = g.quadLow.y - vert.height;
            g.texLow = new Vector2(uv.x, uv.y);
            g.texHigh = new Vector2(uv.x + uv.width, uv.y + uv.height);
            g.advance = engineGlyph.width;
            g.channelMask = 0;
            g.texRotated = engineGlyph.flipped;
            g.quadLow.x = Mathf.Round(g.quadLow.x);
            g.quadLow.y = Mathf.Round(g.quadLow.y);
            g.quadHigh.x = Mathf.Round(g.quadHigh.x);
            g.quadHigh.y = Mathf.Round(g.quadHigh.y);
            float s = sizeScale * densityFactor;
            if (s != 1)
            {
                g.quadLow *= s;
                g.quadHigh *= s;
                g.advance *= s;
            }
            return g;
        }
        return null;
    }

    // The line feed is no space.
    public static bool IsSpaceCharacter(int ch)
    {
        return ch == ' ' || ch == 0x2009 || ch == 0x200A || ch == 0x200B;
    }
}
