/*
 * Scans 16-bit text for markup tags and lists them as format changes, each with its start, its
 * length and the style it opens or closes. ParseRichText drives the scan: ParseTag recognises a
 * tag and moves the position past its name, then ReadTagValue or ParseQuadAttributes goes on from
 * there, and the value parsers make numbers and colours of the strings. These steps share one
 * moving position, so their order is fixed. In the end ValidateFormatChanges checks the nesting,
 * and one misplaced tag empties the whole list.
 */
#include "Runtime/Text/RichText.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Math/Color.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    // Indexed by tag kind, as is kTagFlags, so both tables must keep the order of the kRichText
    // constants.
    const char* const kTagNames[kRichTextTagCount] = { "b", "i", "color", "size", "material", "quad", "x", "y",
        "width", "height" };
    // The last four are attributes of a quad and have no flag of their own; ParseRichText relies
    // on that 0 to reject them as tags.
    const int kTagFlags[kRichTextTagCount] = { TextFormatChange::kBold, TextFormatChange::kItalic,
        TextFormatChange::kColor, TextFormatChange::kSize, TextFormatChange::kMaterial, TextFormatChange::kQuad,
        0, 0, 0, 0 };

    struct NamedColor
    {
        const char* name;
        ColorRGBA32 color;
    };
    const NamedColor kColorNames[] = {
        { "red", ColorRGBA32(0xff, 0x00, 0x00, 0xff) },
        { "cyan", ColorRGBA32(0x00, 0xff, 0xff, 0xff) },
        { "blue", ColorRGBA32(0x00, 0x00, 0xff, 0xff) },
        { "darkblue", ColorRGBA32(0x00, 0x00, 0xa0, 0xff) },
        { "lightblue", ColorRGBA32(0xad, 0xd8, 0xe6, 0xff) },
        { "purple", ColorRGBA32(0x80, 0x00, 0x80, 0xff) },
        { "yellow", ColorRGBA32(0xff, 0xff, 0x00, 0xff) },
        { "lime", ColorRGBA32(0x00, 0xff, 0x00, 0xff) },
        { "fuchsia", ColorRGBA32(0xff, 0x00, 0xff, 0xff) },
        { "white", ColorRGBA32(0xff, 0xff, 0xff, 0xff) },
        { "silver", ColorRGBA32(0xc0, 0xc0, 0xc0, 0xff) },
        { "grey", ColorRGBA32(0x80, 0x80, 0x80, 0xff) },
        { "black", ColorRGBA32(0x00, 0x00, 0x00, 0xff) },
        { "orange", ColorRGBA32(0xff, 0xa5, 0x00, 0xff) },
        { "brown", ColorRGBA32(0xa5, 0x2a, 0x2a, 0xff) },
        { "maroon", ColorRGBA32(0x80, 0x00, 0x00, 0xff) },
        { "green", ColorRGBA32(0x00, 0x80, 0x00, 0xff) },
        { "olive", ColorRGBA32(0x80, 0x80, 0x00, 0xff) },
        { "navy", ColorRGBA32(0x00, 0x00, 0x80, 0xff) },
        { "teal", ColorRGBA32(0x00, 0x80, 0x80, 0xff) },
        { "aqua", ColorRGBA32(0x00, 0xff, 0xff, 0xff) },
        { "magenta", ColorRGBA32(0xff, 0x00, 0xff, 0xff) },
    };

    // The answer for any colour that cannot be read: opaque white.
    constexpr uint32_t kWhite = 0xFFFFFFFFu;

    // Whole 16-bit units; only A to Z fold.
    uint16_t FoldTagUnit(uint16_t unit) { return unit >= 'A' && unit <= 'Z' ? uint16_t(unit + ('a' - 'A')) : unit; }

    // The name lies at `position` whole, with at least one character after it.
    bool NameAt(const uint16_t* text, int length, int position, const char* name, int& end)
    {
        const int n = int(std::strlen(name));
        // The spare character lets callers read text[end] without a check of their own. In "<b>"
        // the name at 1 passes, as 1 is not above 3 - 1 - 1; in "<b" it fails.
        if (position > length - n - 1)
            return false;
        for (int j = 0; j < n; ++j)
            if (FoldTagUnit(text[position + j]) != uint16_t(uint8_t(name[j])))
                return false;
        end = position + n;
        return true;
    }

    // A hex digit's value (0 to 9, a to f, A to F), -1 for any other character.
    int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    uint32_t ParseHexColor(const std::string& value)
    {
        // Drops the '#', which ParseColor has already found, so the value is never empty here.
        std::string digits = value.substr(1);
        // The short forms double each digit: "#f80" becomes "ff8800", and a fourth digit gives the
        // alpha.
        if (digits.size() == 3 || digits.size() == 4)
        {
            std::string doubled;
            for (char c : digits)
                doubled.append(2, c);
            digits = doubled;
        }
        if (digits.size() != 6 && digits.size() != 8)
            return kWhite;
        // Starting at 0xff leaves the alpha opaque when only six digits are given.
        uint8_t bytes[4] = { 0xff, 0xff, 0xff, 0xff };
        for (size_t b = 0; b < digits.size() / 2; ++b)
        {
            const int high = HexDigit(digits[b * 2]);
            const int low = HexDigit(digits[b * 2 + 1]);
            // One bad digit discards the whole colour, including the bytes already read.
            if (high < 0 || low < 0)
                return kWhite;
            bytes[b] = uint8_t(high * 16 + low);
        }
        return ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]).GetUInt32();
    }
}

// Reads a leading decimal number and ignores what follows: "12px" gives 12, and text without a
// number gives 0. Results beyond int are held at its limits, so "3000000000" gives INT_MAX.
int RichTextValueToInt(const char* value)
{
    // The engine's StringToInt with a defined result beyond the range.
    const long long parsed = std::strtoll(value, nullptr, 10);
    if (parsed > INT_MAX)
        return INT_MAX;
    if (parsed < INT_MIN)
        return INT_MIN;
    return int(parsed);
}

// Leaves position and closing untouched when it answers -1, so the caller can step on by one
// character. On success position is at the character after the name, not after the tag.
int ParseTag(const uint16_t* text, int length, int& position, bool& closing)
{
    const int p = position;
    if (p < 0 || p >= length || text[p] != '<' || p + 1 >= length)
        return -1;
    int nameStart = p + 1;
    const bool isClosing = text[nameStart] == '/';
    if (isClosing)
        ++nameStart;
    for (int kind = 0; kind < kRichTextTagCount; ++kind)
    {
        int end = 0;
        if (!NameAt(text, length, nameStart, kTagNames[kind], end))
            continue;
        const uint16_t next = text[end];
        // This check also keeps a short name from matching the start of a longer word: in "<big>"
        // the "b" is followed by 'i' and is refused. A value is accepted on opening tags only, and
        // a space only after "quad".
        if ((next == '=' && !isClosing) || (next == ' ' && kind == kRichTextQuad) || next == '>')
        {
            position = end;
            closing = isClosing;
            return kind;
        }
    }
    return -1;
}

int ParseAttributeName(const uint16_t* text, int length, int& position)
{
    for (int kind = 0; kind < kRichTextTagCount; ++kind)
    {
        int end = 0;
        if (NameAt(text, length, position, kTagNames[kind], end) && text[end] == '=')
        {
            position = end;
            return kind;
        }
    }
    return -1;
}

std::string ReadTagValue(const uint16_t* text, int length, int& position, bool stopAtSpace)
{
    std::string value;
    // Without '=' the value is empty and the position stays where it is.
    if (position >= length || text[position] != '=')
        return value;
    int p = position + 1;
    for (; p < length; ++p)
    {
        const uint16_t unit = text[p];
        if (unit == '>' || (stopAtSpace && unit == ' '))
            break;
        value.push_back(char(uint8_t(unit)));
    }
    // Stays on the character that ended the value, so the caller still sees the '>' or the space.
    position = p;
    // One pair of equal quotes is removed, but only around at least one character; a bare pair of
    // quotes is returned as it is.
    if (value.size() >= 3 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return value;
}

uint32_t ParseColor(const std::string& value)
{
    if (!value.empty() && value[0] == '#')
        return ParseHexColor(value);
    for (const NamedColor& named : kColorNames)
        if (StrICmp(value.c_str(), named.name) == 0)
            return named.color.GetUInt32();
    return kWhite;
}

void ParseQuadAttributes(const uint16_t* text, int length, int& position, TextFormatChange& change)
{
    // Each round moves forward: a value is read, a name without a use here is passed over, or one
    // character is skipped. Names are tried at every character, so "maxwidth=3" sets the width to
    // 3.
    while (position < length && text[position] != '>')
    {
        const int kind = ParseAttributeName(text, length, position);
        switch (kind)
        {
            case kRichTextColor:
                change.flags |= TextFormatChange::kColor;
                change.color = ParseColor(ReadTagValue(text, length, position, true));
                break;
            case kRichTextSize:
                change.flags |= TextFormatChange::kSize;
                // Taken as written, without the scale that a size tag's value gets in
                // ParseRichText.
                change.size = RichTextValueToInt(ReadTagValue(text, length, position, true).c_str());
                break;
            case kRichTextMaterial:
                change.flags |= TextFormatChange::kMaterial;
                change.materialIndex = RichTextValueToInt(ReadTagValue(text, length, position, true).c_str());
                break;
            case kRichTextX:
            case kRichTextY:
            case kRichTextWidth:
            case kRichTextHeight:
            {
                // Indexed by the distance from kRichTextX, so the x, y, width and height constants
                // must follow each other in this order.
                float* fields[] = { &change.imageX, &change.imageY, &change.imageWidth, &change.imageHeight };
                // A value that is no number leaves the field as it was.
                std::sscanf(ReadTagValue(text, length, position, true).c_str(), "%f", fields[kind - kRichTextX]);
                break;
            }
            case kRichTextBold:
            case kRichTextItalic:
            case kRichTextQuad:
                break;
            default:
                ++position;
                break;
        }
    }
}

// Keeps a stack of open flags; a closing change must match the newest one exactly. For
// "<b><i></b></i>" the "</b>" meets italic on top and the answer is false. An opening left over at
// the end fails too.
bool ValidateFormatChanges(const dynamic_array<TextFormatChange>& changes)
{
    dynamic_array<int> open(kMemTempAlloc);
    for (const TextFormatChange& change : changes)
    {
        if (!(change.flags & TextFormatChange::kClosing))
        {
            open.push_back(change.flags);
            continue;
        }
        if (open.empty() || (change.flags & ~TextFormatChange::kClosing) != open.back())
            return false;
        open.pop_back();
    }
    return open.empty();
}

void ParseRichText(const uint16_t* text, int length, dynamic_array<TextFormatChange>& changes, float sizeScale)
{
    for (int i = 0; i < length;)
    {
        int position = i;
        bool closing = false;
        const int kind = ParseTag(text, length, position, closing);
        if (kind < 0)
        {
            // A '<' that starts no tag is ordinary text, and the scan goes on right behind it.
            ++i;
            continue;
        }
        TextFormatChange change;
        change.start = i;
        // An opening tag without a flag, such as "<x=1>", is stored as a bare closing. That
        // matches no open entry, so validation fails and the list is emptied.
        change.flags = closing ? (TextFormatChange::kClosing | kTagFlags[kind])
                               : (kTagFlags[kind] != 0 ? kTagFlags[kind] : int(TextFormatChange::kClosing));
        if (!closing)
        {
            switch (kind)
            {
                case kRichTextColor:
                    change.color = ParseColor(ReadTagValue(text, length, position, false));
                    break;
                case kRichTextSize:
                {
                    const int value = RichTextValueToInt(ReadTagValue(text, length, position, false).c_str());
                    // Scales and rounds halves upward: 15 at a scale of 1.5 is 22.5 and gives 23.
                    change.size = TruncateFontSize(std::floor(float(value) * sizeScale + 0.5f));
                    break;
                }
                case kRichTextMaterial:
                    change.materialIndex = RichTextValueToInt(ReadTagValue(text, length, position, false).c_str());
                    break;
                case kRichTextQuad:
                    ParseQuadAttributes(text, length, position, change);
                    break;
                default:
                    break;
            }
        }
        // Counts both angle brackets: "<color=red>" at 0 ends with the position at 10 and has
        // length 11.
        change.length = position - change.start + 1;
        changes.push_back(change);
        // A quad has no content, so it is closed at once by a change of length 0. The copy carries
        // the flags its attributes added, which the exact match in ValidateFormatChanges needs. A
        // written "</quad>" therefore finds nothing to close.
        if (kind == kRichTextQuad && !closing)
        {
            TextFormatChange closure = change;
            closure.flags |= TextFormatChange::kClosing;
            closure.length = 0;
            changes.push_back(closure);
        }
        i = position + 1;
    }
    // The list was not emptied at the start, so entries the caller left in it are checked along
    // with the new ones and are cleared with them.
    if (!ValidateFormatChanges(changes))
        changes.clear();
}
