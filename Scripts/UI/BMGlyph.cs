using System;
using System.Collections.Generic;
using NerraEngine;

// One character of a bitmap font: its rectangle on the font texture (rows from the top), where it is drawn
// from the pen, how far it moves the pen, and its kerning against the characters that may precede it.
[Serializable]
public class BMGlyph
{
    // Pairs of (previous character code, adjustment); missing while the glyph has no kerning.
    public List<int> kerningPairs;

    public int code;
    public int x;
    public int y;
    public int width;
    public int height;
    public int drawOffsetX;
    public int drawOffsetY;
    public int penAdvance;
    public int textureChannel;

    public int KerningAfter(int previous)
    {
        if (kerningPairs == null || previous == 0)
            return 0;
        for (int i = 0; i + 1 < kerningPairs.Count; i += 2)
        {
            if (kerningPairs[i] == previous)
                return kerningPairs[i + 1];
        }
        return 0;
    }

    public void SetKerningAfter(int previous, int amount)
    {
        if (kerningPairs == null)
            kerningPairs = new List<int>();
        for (int i = 0; i + 1 < kerningPairs.Count; i += 2)
        {
            if (kerningPairs[i] == previous)
            {
                kerningPairs[i + 1] = amount;
                return;
            }
        }
        kerningPairs.Add(previous);
        kerningPairs.Add(amount);
    }

    // Cuts the rectangle to a texture area; the pixels that stay are drawn where they were. A glyph wholly
    // outside keeps an empty rectangle rather than a negative one.
    public void ClipToArea(int xMin, int yMin, int xMax, int yMax)
    {
        int right = x + width;
        int bottom = y + height;
        if (x < xMin)
        {
            int cut = xMin - x;
            x += cut;
            width -= cut;
            drawOffsetX += cut;
        }
        if (y < yMin)
        {
            int cut = yMin - y;
            y += cut;
            height -= cut;
            drawOffsetY += cut;
        }
        if (right > xMax)
            width -= right - xMax;
        if (bottom > yMax)
            height -= bottom - yMax;
        width = Math.Max(0, width);
        height = Math.Max(0, height);
    }
}
