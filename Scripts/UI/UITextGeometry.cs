using NerraEngine;

// The quads of a label's text: four vertices per glyph (four passes for bold), texture coordinates and
// colours, with markup, symbols, gradients, wrapping at fitWidth and line alignment. Only appends.
public static partial class UITextLayout
{
    // Moves the x of verts[first..] for a finished line of the given printed width.
    public static void AlignLine(BetterList<Vector3> verts, int first, float lineWidth)
    {
        Vector3[] buffer = verts.buffer;
        int count = verts.size;
        switch (lineAlignment)
        {
            case UITextAlignment.Right:
            {
                float pad = boxWidth - lineWidth;
                if (pad < 0)
                    return;
                for (int i = first; i < count; ++i)
                    buffer[i].x += pad;
                return;
            }
            case UITextAlignment.Center:
            {
                float pad = (boxWidth - lineWidth) * 0.5f;
                if (pad < 0)
                    return;
                // A line whose width differs from the box's in parity would sit on half pixels.
                bool oddDifference = Mathf.RoundToInt(boxWidth - lineWidth) % 2 != 0;
                bool oddBox = boxWidth % 2 != 0;
                if (oddDifference != oddBox)
                    pad += 0.5f * sizeScale;
                for (int i = first; i < count; ++i)
                    buffer[i].x += pad;
                return;
            }
            case UITextAlignment.Justified:
            {
                // Short lines, the last of a paragraph typically, keep their place.
                if (lineWidth < boxWidth * 0.65f || (boxWidth - lineWidth) * 0.5f < 1)
                    return;
                int quads = (count - first) / 4;
                if (quads < 1)
                    return;
                float step = 1f / (quads - 1);
                float scale = boxWidth / lineWidth;
                for (int k = 1; k < quads; ++k)
                {
                    int i = first + 4 * k;
                    float x0 = buffer[i].x;
                    float x1 = buffer[i + 2].x;
                    float w = x1 - x0;
                    float x0s = x0 * scale;
                    float x1s = x0s + w;
                    float x1e = x1 * scale;
                    float x0e = x1e - w;
                    float p = k * step;
                    float left = Mathf.Round(Mathf.Lerp(x0s, x0e, p));
                    float right = Mathf.Round(Mathf.Lerp(x1s, x1e, p));
                    buffer[i].x = left;
                    buffer[i + 1].x = left;
                    buffer[i + 2].x = right;
                    buffer[i + 3].x = right;
                }
                return;
            }
            default:
                return;
        }
    }

    private static void AddQuad(BetterList<Vector3> verts, float x0, float y0, float x1, float y1)
    {
        verts.Add(new Vector3(x0, y0));
        verts.Add(new Vector3(x0, y1));
        verts.Add(new Vector3(x1, y1));
        verts.Add(new Vector3(x1, y0));
    }

    private static void AddColor(BetterList<Color32> cols, Color32 c, int count)
    {
        for (int i = 0; i < count; ++i)
            cols.Add(c);
    }

    // The gradient between the tints at the bottom and the top of a glyph quad.
    private static void AddGradient(BetterList<Color32> cols, GlyphQuad g, Color low, Color high, float sizePD,
        int passes)
    {
        float tLow = (sizePD + g.quadLow.y / sizeScale) / sizePD;
        float tHigh = (sizePD + g.quadHigh.y / sizeScale) / sizePD;
        Color32 cLow = Color.Lerp(low, high, tLow);
        Color32 cHigh = Color.Lerp(low, high, tHigh);
        for (int k = 0; k < passes; ++k)
        {
            cols.Add(cLow);
            cols.Add(cHigh);
            cols.Add(cHigh);
            cols.Add(cLow);
        }
    }

    // Bitmap fonts give texture pixels with rows from the top; the font's region of its texture maps them.
    private static void TextureCorners(GlyphQuad g, bool bitmap, Rect uvRect, float invX, float invY,
        out Vector2 low, out Vector2 high)
    {
        low = g.texLow;
        high = g.texHigh;
        if (bitmap)
        {
            float top = uvRect.y + uvRect.height;
            low = new Vector2(uvRect.x + invX * low.x, top - invY * low.y);
            high = new Vector2(uvRect.x + invX * high.x, top - invY * high.y);
        }
    }

    // Appends the geometry of text; an empty text appends nothing. uvs and cols may be none.
    public static void BuildGeometry(string text, BetterList<Vector3> verts, BetterList<Vector2> uvs,
        BetterList<Color32> cols)
    {
        if (string.IsNullOrEmpty(text))
            return;
        int firstOfLine = verts.size;
        RequestGlyphs(text);
        markupColors.Add(Color.white);
        markupAlpha = 1;

        float x = 0;
        float y = 0;
        int prev = 0;
        int subMode = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
        bool ignoreTint = false;
        Color32 current = baseColor;
        Color gradientLow = baseColor * bottomTint;
        Color gradientHigh = baseColor * topTint;
        float sizePD = glyphPixelSize * densityFactor;

        bool bitmap = fontAsset != null;
        Rect uvRect = new Rect(0, 0, 1, 1);
        float invX = 0;
        float invY = 0;
        if (bitmap)
        {
            uvRect = fontAsset.uvRect;
            invX = uvRect.width / fontAsset.texWidth;
            invY = uvRect.height / fontAsset.texHeight;
        }

        int length = text.Length;
        for (int i = 0; i < length; ++i)
        {
            char ch = text[i];
            float prevX = x;

            if (ch == '\n')
            {
                if (lineAlignment != UITextAlignment.Left)
                {
                    AlignLine(verts, firstOfLine, x - scaledLetterSpacing);
                    firstOfLine = verts.size;
                }
                x = 0;
                y += lineAdvance;
                prev = 0;
                continue;
            }
            if (ch < ' ')
            {
                prev = ch;
                continue;
            }

            if (markupEnabled && ReadMarkupTag(text, ref i, markupColors, premultiplyMarkupColors, ref subMode,
                    ref bold, ref italic, ref underline, ref strike, ref ignoreTint))
            {
                Color c;
                Color top = markupColors[markupColors.size - 1];
                if (ignoreTint)
                {
                    c = top;
                    c.a *= markupAlpha * baseColor.a;
                }
                else
                {
                    c = baseColor * top;
                    c.a *= markupAlpha;
                }
                for (int k = 0; k < markupColors.size - 2; ++k)
                    c.a *= markupColors[k].a;
                current = c;
                if (useGradient)
                {
                    gradientLow = bottomTint * c;
                    gradientHigh = topTint * c;
                }
                --i;
                continue;
            }

            BitmapFontSymbol symbol = symbolsActive ? MatchSymbolAt(text, i, length) : null;
            if (symbol != null)
            {
                float s = sizeScale;
                float v0x = x + symbol.drawOffsetX * s;
                float v1x = v0x + symbol.width * s;
                float v1y = -(y + symbol.drawOffsetY * s);
                float v0y = v1y - symbol.height * s;
                if (Mathf.RoundToInt(x + symbol.penAdvance * s) > fitWidth)
                {
                    if (x == 0)
                    {
                        markupColors.Clear();
                        return;
                    }
                    if (lineAlignment != UITextAlignment.Left && firstOfLine < verts.size)
                    {
                        AlignLine(verts, firstOfLine, x - scaledLetterSpacing);
                        firstOfLine = verts.size;
                    }
                    v0x -= x;
                    v1x -= x;
                    v0y -= lineAdvance;
                    v1y -= lineAdvance;
                    x = 0;
                    y += lineAdvance;
                }
                AddQuad(verts, v0x, v0y, v1x, v1y);
                x += scaledLetterSpacing + symbol.penAdvance * s;
                i += symbol.length - 1;
                prev = 0;
                if (uvs != null)
                {
                    Rect r = symbol.textureRect;
                    uvs.Add(new Vector2(r.x, r.y));
                    uvs.Add(new Vector2(r.x, r.y + r.height));
                    uvs.Add(new Vector2(r.x + r.width, r.y + r.height));
                    uvs.Add(new Vector2(r.x + r.width, r.y));
                }
                if (cols != null)
                {
                    if (symbolMode == UISymbolMode.Tinted)
                        AddColor(cols, current, 4);
                    else
                        AddColor(cols, new Color32(255, 255, 255, current.a), 4);
                }
                continue;
            }

            GlyphQuad g = FetchGlyph(ch, prev);
            if (g == null)
                continue;
            prev = ch;

            if (subMode != 0)
            {
                g.quadLow *= 0.75f;
                g.quadHigh *= 0.75f;
                float shift = subMode == 1 ? -sizeScale * textSize * 0.4f : sizeScale * textSize * 0.05f;
                g.quadLow.y += shift;
                g.quadHigh.y += shift;
            }

            float gx0 = g.quadLow.x + x;
            float gy0 = g.quadLow.y - y;
            float gx1 = g.quadHigh.x + x;
            float gy1 = g.quadHigh.y - y;

            // A negative spacing counts in the fitting test, a positive one does not.
            float w = g.advance;
            if (scaledLetterSpacing < 0)
                w += scaledLetterSpacing;
            if (Mathf.RoundToInt(x + w) > fitWidth)
            {
                if (x == 0)
                {
                    markupColors.Clear();
                    return;
                }
                if (lineAlignment != UITextAlignment.Left && firstOfLine < verts.size)
                {
                    AlignLine(verts, firstOfLine, x - scaledLetterSpacing);
                    firstOfLine = verts.size;
                }
                gx0 -= x;
                gx1 -= x;
                gy0 -= lineAdvance;
                gy1 -= lineAdvance;
                x = 0;
                y += lineAdvance;
                prevX = 0;
            }

            // An underlined or struck-through space draws only its line, across its advance.
            bool space = IsSpaceCharacter(ch);
            bool lined = underline || strike;

            if (subMode == 0)
                x += scaledLetterSpacing + g.advance;
            else
                x += (scaledLetterSpacing + g.advance) * 0.75f;

            if (space && !lined)
                continue;

            int passes = bold ? 4 : 1;

            if (!space)
            {
                if (uvs != null)
                {
                    Vector2 tl;
                    Vector2 th;
                    TextureCorners(g, bitmap, uvRect, invX, invY, out tl, out th);
                    for (int k = 0; k < passes; ++k)
                    {
                        uvs.Add(tl);
                        if (g.texRotated)
                        {
                            uvs.Add(new Vector2(th.x, tl.y));
                            uvs.Add(th);
                            uvs.Add(new Vector2(tl.x, th.y));
                        }
                        else
                        {
                            uvs.Add(new Vector2(tl.x, th.y));
                            uvs.Add(th);
                            uvs.Add(new Vector2(th.x, tl.y));
                        }
                    }
                }

                if (cols != null)
                {
                    int mask = g.channelMask;
                    if (mask == 0 || mask == 15)
                    {
                        if (useGradient)
                            AddGradient(cols, g, gradientLow, gradientHigh, sizePD, passes);
                        else
                            AddColor(cols, current, 4 * passes);
                    }
                    else
                    {
                        Color c = (Color)current * 0.49f;
                        if (mask == 1)
                            c.b += 0.51f;
                        else if (mask == 2)
                            c.g += 0.51f;
                        else if (mask == 4)
                            c.r += 0.51f;
                        else if (mask == 8)
                            c.a += 0.51f;
                        AddColor(cols, c, 4 * passes);
                    }
                }

                float slant = italic ? textSize * 0.1f * ((gy1 - gy0) / textSize) : 0;
                if (!bold)
                {
                    verts.Add(new Vector3(gx0 - slant, gy0));
                    verts.Add(new Vector3(gx0 + slant, gy1));
                    verts.Add(new Vector3(gx1 + slant, gy1));
                    verts.Add(new Vector3(gx1 - slant, gy0));
                }
                else
                {
                    for (int k = 0; k < 4; ++k)
                    {
                        float dx = boldPassOffsets[2 * k];
                        float dy = boldPassOffsets[2 * k + 1];
                        verts.Add(new Vector3(gx0 + dx - slant, gy0 + dy));
                        verts.Add(new Vector3(gx0 + dx + slant, gy1 + dy));
                        verts.Add(new Vector3(gx1 + dx + slant, gy1 + dy));
                        verts.Add(new Vector3(gx1 + dx - slant, gy0 + dy));
                    }
                }
            }

            if (!lined)
                continue;
            GlyphQuad d = FetchGlyph(strike ? '-' : '_', prev);
            if (d == null)
                continue;
            if (uvs != null)
            {
                Vector2 tl;
                Vector2 th;
                TextureCorners(d, bitmap, uvRect, invX, invY, out tl, out th);
                float cx = (tl.x + th.x) * 0.5f;
                for (int k = 0; k < passes; ++k)
                {
                    uvs.Add(new Vector2(cx, tl.y));
                    uvs.Add(new Vector2(cx, th.y));
                    uvs.Add(new Vector2(cx, th.y));
                    uvs.Add(new Vector2(cx, tl.y));
                }
            }
            float ly0 = -y + d.quadLow.y;
            float ly1 = -y + d.quadHigh.y;
            for (int k = 0; k < passes; ++k)
            {
                float dx = bold ? boldPassOffsets[2 * k] : 0;
                float dy = bold ? boldPassOffsets[2 * k + 1] : 0;
                verts.Add(new Vector3(prevX + dx, ly0 + dy));
                verts.Add(new Vector3(prevX + dx, ly1 + dy));
                verts.Add(new Vector3(x + dx, ly1 + dy));
                verts.Add(new Vector3(x + dx, ly0 + dy));
            }
            if (cols != null)
            {
                if (useGradient)
                    AddGradient(cols, d, gradientLow, gradientHigh, sizePD, passes);
                else
                    AddColor(cols, current, 4 * passes);
            }
        }

        if (lineAlignment != UITextAlignment.Left && firstOfLine < verts.size)
            AlignLine(verts, firstOfLine, x - scaledLetterSpacing);
        markupColors.Clear();
    }
}
