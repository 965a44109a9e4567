using System;
using System.Collections.Generic;
using NerraEngine;

// The glyph table of a bitmap font and its font-wide numbers. Lookups go through an index built from the
// serialized list on the first lookup after it was empty; glyphs added to the list by hand afterwards are
// only found once the table is cleared.
[Serializable]
public class BitmapFontData
{
    // The atlas sprite that holds the font's texture; none for a font with a texture of its own.
    public string spriteName;

    public List<BMGlyph> glyphs = new List<BMGlyph>();

    public int charSize = 16;

    public int baseOffset;

    public int texWidth;

    public int texHeight;

    [NonSerialized]
    private Dictionary<int, BMGlyph> glyphIndex = new Dictionary<int, BMGlyph>();

    public bool isUsable
    {
        get { return glyphs.Count != 0; }
    }

    public int glyphTotal
    {
        get { return isUsable ? glyphs.Count : 0; }
    }

    public BMGlyph FindGlyph(int code)
    {
        return FindGlyph(code, false);
    }

    public BMGlyph FindGlyph(int code, bool createIfMissing)
    {
        if (glyphIndex == null)
            glyphIndex = new Dictionary<int, BMGlyph>();
        if (glyphIndex.Count == 0)
        {
            for (int i = 0; i < glyphs.Count; ++i)
            {
                BMGlyph listed = glyphs[i];
                if (listed != null)
                    glyphIndex[listed.code] = listed;
            }
        }
        BMGlyph glyph;
        if (glyphIndex.TryGetValue(code, out glyph))
            return glyph;
        if (!createIfMissing)
            return null;
        glyph = new BMGlyph();
        glyph.code = code;
        glyphs.Add(glyph);
        glyphIndex[code] = glyph;
        return glyph;
    }

    public void Clear()
    {
        if (glyphIndex != null)
            glyphIndex.Clear();
        glyphs.Clear();
    }

    public void ClipToArea(int xMin, int yMin, int xMax, int yMax)
    {
        if (!isUsable)
            return;
        for (int i = 0; i < glyphs.Count; ++i)
        {
            if (glyphs[i] != null)
                glyphs[i].ClipToArea(xMin, yMin, xMax, yMax);
        }
    }
}
