/*
 * Lays out a text for a script's text generator, trying other font sizes when a fit mode asks for
 * it, then converts the layout to the box's space. Each attempt builds a new formatter that writes
 * into the shared vertices array, so the vertices and the kept formatter must come from the same,
 * last attempt. Only after an accepted attempt are the offsets applied, the character and line
 * records copied, and the valid flag set.
 */
#include "Runtime/Text/TextGeneratorData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Text/Font.h"

namespace
{
    std::unique_ptr<TextFormatter> Attempt(const dynamic_array<uint16_t>& text, const TextLayoutSettings& base,
        int given, int size, dynamic_array<TextVertex>& vertices, size_t vertexCapacity, bool requireFirstLine,
        bool& fits)
    {
        TextLayoutSettings settings = base;
        // The size is reached by scaling: given 14 and tried size 21 yield a scale of 1.5, while
        // settings.fontSize stays 14.
        settings.scale = given != 0 ? float(size) / float(given) : 1.0f;
        vertices.resize_initialized(vertexCapacity);
        std::unique_ptr<TextFormatter> formatter(new TextFormatter(text.data(), int(text.size()), settings, vertices));
        fits = formatter->Run(requireFirstLine);
        return formatter;
    }
}

bool TextGeneratorData::Populate(const char* utf8, Font* font, ColorRGBA32 color, int fontSize, int fontStyle,
    bool richText, int fitMode, int anchor, Vector2f boxExtents, Vector2f pivot)
{
    valid = false;
    if (font == nullptr)
        return false;
    // Anchors count row by row, so 5 is column 2 (right) of row 1 (middle). A value outside 0..8
    // becomes upper left.
    const int column = anchor >= 0 && anchor < 9 ? anchor % 3 : 0;
    int row = anchor >= 0 && anchor < 9 ? anchor / 3 : 0;
    if ((fitMode == kTextFitShrink || fitMode == kTextFitGrow || fitMode == kTextFitBest) && !font->IsDynamic())
        fitMode = kTextFitNone;
    const Vector2f box = fitMode == kTextFitToText ? Vector2f(FLT_MAX, FLT_MAX) : boxExtents;
    const int given = fontSize != 0 ? fontSize : font->GetFontSize();

    const size_t bytes = utf8 != nullptr ? std::strlen(utf8) : 0;
    dynamic_array<uint16_t> text(kMemTempAlloc);
    if (bytes > 0)
    {
        // A UTF-8 byte never gives more than one unit.
        text.resize_uninitialized(bytes);
        size_t converted = 0;
        // A failed conversion is laid out as an empty text rather than ending the call.
        if (!ConvertUTF8toUTF16(utf8, bytes, text.data(), text.size(), converted))
            converted = 0;
        text.resize_uninitialized(converted);
    }
    // Four vertices for each byte cover every unit, with one quad to spare: 3 bytes reserve 16.
    const size_t vertexCapacity = 4 + 4 * bytes;

    TextLayoutSettings settings;
    settings.font = font;
    settings.color = color;
    settings.fontSize = given;
    settings.maxWidth = box.x;
    settings.maxHeight = box.y;
    settings.richText = richText;
    settings.style = fontStyle;
    settings.lineSpacing = 1.0f;
    settings.alignment = column;
    settings.tabSize = 4;
    settings.pixelCorrection = false;

    // The size search: each attempt lays the text out at size s (size tags scale with it).
    bool fits = false;
    int size = given;
    std::unique_ptr<TextFormatter> result;
    const auto attempt = [&](int s, bool require) {
        result = Attempt(text, settings, given, s, vertices, vertexCapacity, require, fits);
        return fits;
    };
    const auto shrinkFrom = [&](int s) {
        for (; s > 0; --s)
            if (attempt(s, true))
                return true;
        return false;
    };
    // Grows from s while the text fits, finishing with the last size that fit.
    const auto growFrom = [&](int s) {
        // If 15 and 16 fit and 17 does not, the loop stops at 17 and 16 is laid out again, because
        // the failed attempt has replaced both the vertices and the formatter.
        for (;; ++s)
            if (!attempt(s, true))
                break;
        if (s - 1 <= 0)
            return false;
        attempt(s - 1, true);
        return true;
    };
    bool found = true;
    if (size <= 0)
        found = false;
    else if (fitMode == kTextFitShrink)
        found = shrinkFrom(size);
    else if (fitMode == kTextFitGrow)
        found = !attempt(size, false) || growFrom(size + 1);
    else if (fitMode == kTextFitBest)
        found = attempt(size, true) ? growFrom(size + 1) : shrinkFrom(size - 1);
    else
        attempt(size, false);
    if (!found || result == nullptr)
    {
        vertexCount = 0;
        characters.clear();
        lines.clear();
        return false;
    }

    const TextFormatter& f = *result;
    const Rectf bounds = f.GetBounds();
    // A box lower than one line ignores a middle or lower anchor and starts the text at the top.
    if (box.y < f.GetCurrentLineHeight() && row != 0)
        row = 0;
    extents = fitMode == kTextFitToText
        ? Vector2f(std::floor(bounds.width + 0.5f), std::floor(bounds.height + 0.5f))
        : box;
    const float columnShare[3] = { 0.0f, 0.5f, 1.0f };
    const float slack = std::max(0.0f, extents.y - bounds.height);
    const float offsetX = extents.x * columnShare[column] - extents.x * pivot.x;
    // With a 200 x 100 box, text 40 high, anchor 4 and pivot (0.5, 0.5), slack is 60 and offsetY
    // is 30 - 50 = -20. The flip below puts the text's top at 20 and its bottom at -20. Slack
    // never drops below 0, so text that is too tall overflows downwards.
    const float offsetY = slack * columnShare[row] - extents.y * (1.0f - pivot.y);

    vertexCount = f.GetVertexCount();
    for (int v = 0; v < vertexCount; ++v)
    {
        Vector3f& p = vertices[size_t(v)].position;
        p.x += offsetX;
        p.y = -(offsetY + p.y);
    }
    const dynamic_array<Vector2f>& cursors = f.GetCursorPositions();
    characters.resize_initialized(cursors.size());
    // Advances are read with the cursor's index, so the formatter must supply at least one for
    // each cursor.
    for (size_t i = 0; i < cursors.size(); ++i)
        characters[i] = TextCharacterRecord{ Vector2f(cursors[i].x + offsetX, -(offsetY + cursors[i].y)),
            f.GetAdvances()[i] };
    const size_t lineCount = f.GetLineStarts().size();
    lines.resize_initialized(lineCount);
    for (size_t i = 0; i < lineCount; ++i)
        lines[i] = TextLineRecord{ f.GetLineStarts()[i], TruncateFontSize(f.GetLineHeights()[i]) };
    valid = true;
    return true;
}
