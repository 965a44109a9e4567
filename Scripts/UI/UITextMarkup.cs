using NerraEngine;

// Inline markup of label texts: tags in square brackets that push and pop colours, set an alpha, switch
// styles, sub- and superscript, and skip links; and the hexadecimal colour texts the tags use. A tag that
// does not parse is no error: its characters are printed.
public static partial class UITextLayout
{
    public const string BoldTag = "[b]";
    public const string ItalicTag = "[i]";
    public const string UnderlineTag = "[u]";
    public const string StrikeTag = "[s]";
    public const string IgnoreTintTag = "[c]";

    public const string BoldEndTag = "[/b]";
    public const string ItalicEndTag = "[/i]";
    public const string UnderlineEndTag = "[/u]";
    public const string StrikeEndTag = "[/s]";
    public const string IgnoreTintEndTag = "[/c]";

    public const string SubscriptTag = "[sub]";
    public const string SuperscriptTag = "[sup]";

    public const string SubscriptEndTag = "[/sub]";
    public const string SuperscriptEndTag = "[/sup]";
    public const string LinkEndTag = "[/url]";

    private const float ByteToUnit = 0.003921569f;

    // Recognises and skips a tag; only an alpha tag leaves a trace (markupAlpha).
    public static bool ReadMarkupTag(string text, ref int index)
    {
        int subMode = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
        bool ignoreTint = false;
        return ReadMarkupTag(text, ref index, null, false, ref subMode, ref bold, ref italic, ref underline,
            ref strike, ref ignoreTint);
    }

    // Applies the tag at index and moves past it; false leaves everything as it was. colors, when given,
    // holds the base colour at its bottom, which a pop never removes.
    public static bool ReadMarkupTag(string text, ref int index, BetterList<Color> colors, bool premultiply,
        ref int subMode, ref bool bold, ref bool italic, ref bool underline, ref bool strike, ref bool ignoreTint)
    {
        int length = text.Length;
        int i = index;
        if (i + 3 > length || text[i] != '[')
            return false;

        if (text[i + 2] == ']')
        {
            if (text[i + 1] == '-')
            {
                if (colors != null && colors.size > 1)
                    colors.RemoveAt(colors.size - 1);
                index = i + 3;
                return true;
            }
            if (SetStyle(text, i, BoldTag, true, ref bold) || SetStyle(text, i, ItalicTag, true, ref italic)
                || SetStyle(text, i, UnderlineTag, true, ref underline) || SetStyle(text, i, StrikeTag, true, ref strike)
                || SetStyle(text, i, IgnoreTintTag, true, ref ignoreTint))
            {
                index = i + 3;
                return true;
            }
        }

        if (i + 4 > length)
            return false;
        if (text[i + 3] == ']')
        {
            if (SetStyle(text, i, BoldEndTag, false, ref bold) || SetStyle(text, i, ItalicEndTag, false, ref italic)
                || SetStyle(text, i, UnderlineEndTag, false, ref underline)
                || SetStyle(text, i, StrikeEndTag, false, ref strike)
                || SetStyle(text, i, IgnoreTintEndTag, false, ref ignoreTint))
            {
                index = i + 4;
                return true;
            }
            char high = text[i + 1];
            char low = text[i + 2];
            if (IsHexDigit(high) && IsHexDigit(low))
            {
                markupAlpha = (16 * UIMath.HexDigitValue(high) + UIMath.HexDigitValue(low)) / 255f;
                index = i + 4;
                return true;
            }
        }

        if (i + 5 > length)
            return false;
        if (text[i + 4] == ']')
        {
            if (string.CompareOrdinal(text, i, SubscriptTag, 0, 5) == 0)
            {
                subMode = 1;
                index = i + 5;
                return true;
            }
            if (string.CompareOrdinal(text, i, SuperscriptTag, 0, 5) == 0)
            {
                subMode = 2;
                index = i + 5;
                return true;
            }
        }

        if (i + 6 > length)
            return false;
        if (text[i + 5] == ']')
        {
            if (string.CompareOrdinal(text, i, SubscriptEndTag, 0, 6) == 0
                || string.CompareOrdinal(text, i, SuperscriptEndTag, 0, 6) == 0)
            {
                subMode = 0;
                index = i + 6;
                return true;
            }
            if (string.CompareOrdinal(text, i, LinkEndTag, 0, 6) == 0)
            {
                index = i + 6;
                return true;
            }
        }

        if (text[i + 1] == 'u' && text[i + 2] == 'r' && text[i + 3] == 'l' && text[i + 4] == '=')
        {
            int close = text.IndexOf(']', i + 4);
            index = close >= 0 ? close + 1 : length;
            return true;
        }

        if (i + 8 > length)
            return false;
        if (text[i + 7] == ']')
        {
            Color c = HexColorRGB(text, i + 1);
            if (ColorToHexRGB(c) != text.Substring(i + 1, 6).ToUpperInvariant())
                return false;
            if (colors != null)
            {
                c.a = colors[colors.size - 1].a;
                if (premultiply && c.a != 1)
                    c = Color.Lerp(transparentBlack, c, c.a);
                colors.Add(c);
            }
            index = i + 8;
            return true;
        }

        if (i + 10 > length)
            return false;
        if (text[i + 9] == ']')
        {
            Color c = HexColorRGBA(text, i + 1);
            if (ColorToHexRGBA(c) != text.Substring(i + 1, 8).ToUpperInvariant())
                return false;
            if (colors != null)
            {
                if (premultiply && c.a != 1)
                    c = Color.Lerp(transparentBlack, c, c.a);
                colors.Add(c);
            }
            index = i + 10;
            return true;
        }
        return false;
    }

    private static bool SetStyle(string text, int index, string tag, bool value, ref bool flag)
    {
        if (string.CompareOrdinal(text, index, tag, 0, tag.Length) != 0)
            return false;
        flag = value;
        return true;
    }

    // Tags that meet after a removal are removed in turn.
    public static string RemoveMarkup(string text)
    {
        if (text == null)
            return null;
        int i = 0;
        while (i < text.Length)
        {
            int end = i;
            if (text[i] == '[' && ReadMarkupTag(text, ref end))
                text = text.Remove(i, end - i);
            else
                ++i;
        }
        return text;
    }

    public static bool IsHexDigit(char ch)
    {
        return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
    }

    // The alpha of an alpha tag whose '[' stands at index.
    public static float HexAlpha(string text, int index)
    {
        int value = 16 * UIMath.HexDigitValue(text[index + 1]) + UIMath.HexDigitValue(text[index + 2]);
        return Mathf.Clamp(value / 255f, 0f, 1f);
    }

    private static float HexByte(string text, int offset)
    {
        return (16 * UIMath.HexDigitValue(text[offset]) + UIMath.HexDigitValue(text[offset + 1])) * ByteToUnit;
    }

    public static Color HexColorRGB(string text, int offset)
    {
        return new Color(HexByte(text, offset), HexByte(text, offset + 2), HexByte(text, offset + 4), 1);
    }

    public static Color HexColorRGBA(string text, int offset)
    {
        return new Color(HexByte(text, offset), HexByte(text, offset + 2), HexByte(text, offset + 4),
            HexByte(text, offset + 6));
    }

    public static string AlphaToHex(float alpha)
    {
        return UIMath.FormatHex8(Mathf.Clamp(Mathf.RoundToInt(alpha * 255), 0, 255));
    }

    public static string ColorToHexRGB(Color c)
    {
        return UIMath.FormatHex24((UIMath.PackColor(c) >> 8) & 0xFFFFFF);
    }

    public static string ColorToHexRGBA(Color c)
    {
        return UIMath.FormatHex32(UIMath.PackColor(c));
    }
}
