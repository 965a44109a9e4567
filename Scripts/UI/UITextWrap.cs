using System.Text;
using NerraEngine;

// Measuring and wrapping under the current settings, with the advances the geometry builder uses, so that
// what is measured and wrapped is what is drawn. A line is full when RoundToInt(pen x + advance) exceeds
// fitWidth.
public static partial class UITextLayout
{
    // Characters at and above this one are laid out without word breaks (a line may break anywhere).
    private const char FirstWideCharacter = (char)0x3000;

    // Printed width and height.
    public static Vector2 MeasureText(string text)
    {
        if (string.IsNullOrEmpty(text))
            return Vector2.zero;
        if (markupEnabled)
            text = RemoveMarkup(text);
        RequestGlyphs(text);
        int length = text.Length;
        float x = 0;
        float y = 0;
        float maxX = 0;
        int prev = 0;
        for (int i = 0; i < length; ++i)
        {
            char ch = text[i];
            if (ch == '\n')
            {
                // The next line's first character still kerns against the last one of this line.
                if (maxX < x)
                    maxX = x;
                x = 0;
                y += lineAdvance;
                continue;
            }
            if (ch < ' ')
                continue;
            BitmapFontSymbol symbol = symbolsActive ? MatchSymbolAt(text, i, length) : null;
            float w;
            if (symbol != null)
            {
                w = scaledLetterSpacing + symbol.penAdvance * sizeScale;
            }
            else
            {
                w = GlyphAdvance(ch, prev);
                if (w == 0)
                    continue;
                w += scaledLetterSpacing;
            }
            if (Mathf.RoundToInt(x + w) > fitWidth)
            {
                if (maxX < x)
                    maxX = x - scaledLetterSpacing;
                x = w;
                y += lineAdvance;
            }
            else
            {
                x += w;
            }
            if (symbol != null)
            {
                i += symbol.length - 1;
                prev = 0;
            }
            else
            {
                prev = ch;
            }
        }
        float width = maxX < x ? x - scaledLetterSpacing : maxX;
        return new Vector2(width, y + lineAdvance);
    }

    // The smallest index from which the rest of the text fits in one line. Markup is measured as text.
    public static int FitOffset(string text)
    {
        if (string.IsNullOrEmpty(text) || fitWidth < 1)
            return 0;
        RequestGlyphs(text);
        int length = text.Length;
        int prev = 0;
        for (int i = 0; i < length; ++i)
        {
            BitmapFontSymbol symbol = symbolsActive ? MatchSymbolAt(text, i, length) : null;
            if (symbol != null)
            {
                advanceList.Add(scaledLetterSpacing + symbol.penAdvance * sizeScale);
                int last = i + symbol.length - 1;
                while (i < last)
                {
                    advanceList.Add(0);
                    ++i;
                }
                prev = 0;
                continue;
            }
            char ch = text[i];
            float w = GlyphAdvance(ch, prev);
            advanceList.Add(w != 0 ? scaledLetterSpacing + w : 0);
            prev = ch;
        }
        float remaining = fitWidth;
        int k = advanceList.size;
        while (k > 0 && remaining > 0)
        {
            --k;
            remaining -= advanceList[k];
        }
        advanceList.Clear();
        if (remaining < 0)
            ++k;
        return k;
    }

    public static string TailThatFits(string text)
    {
        int offset = FitOffset(text);
        if (text == null || offset >= text.Length)
            return offset == 0 ? text : string.Empty;
        return offset == 0 ? text : text.Substring(offset);
    }

    public static bool WrapToLines(string text, out string result)
    {
        return WrapToLines(text, out result, false);
    }

    // Breaks text into lines that fit fitWidth, and drops what does not fit fitHeight and lineLimit. True
    // when the whole text fitted without a break inside a word. keepLength breaks only at spaces, turning
    // them into line feeds, so that the result keeps the input's characters.
    public static bool WrapToLines(string text, out string result, bool keepLength)
    {
        if (fitWidth < 1 || fitHeight < 1 || lineAdvance < 1)
        {
            result = string.Empty;
            return false;
        }
        float height = lineLimit > 0 ? Mathf.Min(fitHeight, lineAdvance * lineLimit) : fitHeight;
        float lines = lineLimit > 0 ? lineLimit : 1000000;
        int maxLines = Mathf.FloorToInt(Mathf.Min(lines, height / lineAdvance) + 0.01f);
        if (maxLines == 0)
        {
            result = string.Empty;
            return false;
        }
        if (string.IsNullOrEmpty(text))
            text = EmptyTextStandIn;
        RequestGlyphs(text);

        StringBuilder output = new StringBuilder();
        int length = text.Length;
        float remaining = fitWidth;
        int start = 0;
        int i = 0;
        int lineCount = 1;
        int prev = 0;
        bool lineEmpty = true;
        bool fits = true;
        bool wide = false;

        for (; i < length; ++i)
        {
            char ch = text[i];
            if (ch >= FirstWideCharacter)
                wide = true;

            if (ch == '\n')
            {
                if (lineCount == maxLines)
                    break;
                remaining = fitWidth;
                output.Append(text, start, i - start + 1 > 0 ? i - start + 1 : 0);
                if (start > i)
                    output.Append(ch);
                lineEmpty = true;
                ++lineCount;
                start = i + 1;
                prev = 0;
                continue;
            }

            if (markupEnabled && ReadMarkupTag(text, ref i))
            {
                --i;
                continue;
            }

            BitmapFontSymbol symbol = symbolsActive ? MatchSymbolAt(text, i, length) : null;
            float gw;
            if (symbol != null)
            {
                gw = scaledLetterSpacing + symbol.penAdvance * sizeScale;
            }
            else
            {
                float advance = GlyphAdvance(ch, prev);
                if (advance == 0)
                    continue;
                gw = scaledLetterSpacing + advance;
            }
            remaining -= gw;

            bool space = IsSpaceCharacter(ch);
            if (space && !wide && start < i)
            {
                // On the last line a space that does not fit ends the text and is left out.
                int n = i - start + 1;
                if (lineCount == maxLines && remaining < 0)
                    --n;
                output.Append(text, start, n);
                lineEmpty = false;
                start = i + 1;
                prev = ch;
            }

            if (Mathf.RoundToInt(remaining) < 0)
            {
                if (lineEmpty || lineCount == maxLines)
                {
                    // The word cannot move to a new line: it is broken here.
                    if (i > start)
                        output.Append(text, start, i - start);
                    if (!space && !wide)
                        fits = false;
                    if (lineCount == maxLines)
                    {
                        ++lineCount;
                        start = i;
                        break;
                    }
                    ++lineCount;
                    if (keepLength)
                        BreakLineKeepingLength(output);
                    else
                        BreakLine(output);
                    lineEmpty = true;
                    if (space)
                    {
                        start = i + 1;
                        remaining = fitWidth;
                    }
                    else
                    {
                        start = i;
                        remaining = fitWidth - gw;
                    }
                    prev = 0;
                }
                else
                {
                    // The word moves to a new line and is laid out again there.
                    lineEmpty = true;
                    remaining = fitWidth;
                    prev = 0;
                    if (lineCount == maxLines)
                    {
                        ++lineCount;
                        i = start - 1;
                        break;
                    }
                    ++lineCount;
                    if (keepLength)
                        BreakLineKeepingLength(output);
                    else
                        BreakLine(output);
                    i = start - 1;
                    continue;
                }
            }
            else
            {
                prev = ch;
            }

            if (symbol != null)
            {
                i += symbol.length - 1;
                prev = 0;
            }
        }

        if (start < i)
            output.Append(text, start, i - start);
        result = output.ToString();
        return fits && (i == length || lineCount <= Mathf.Min(lineLimit, maxLines));
    }

    // A trailing space of the line becomes its line feed; otherwise one is appended.
    public static void BreakLine(StringBuilder builder)
    {
        int n = builder.Length;
        if (n >= 2 && IsSpaceCharacter(builder[n - 1]))
            builder[n - 1] = '\n';
        else
            builder.Append('\n');
    }

    // As BreakLine, but a line that does not end in a space gets nothing.
    public static void BreakLineKeepingLength(StringBuilder builder)
    {
        int n = builder.Length;
        if (n >= 2 && IsSpaceCharacter(builder[n - 1]))
            builder[n - 1] = '\n';
        else if (n > 0 && IsSpaceCharacter(builder[n - 1]))
            builder.Append('\n');
    }
}
