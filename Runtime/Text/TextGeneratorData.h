#pragma once
// The native record of a script text generator: a text laid out in a box with a pivot and an anchor,
// optionally searching for the font size that fits, leaving vertices, character positions and lines for the
// script's calls. The results have y pointing up and the box's pivot at the origin.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Text/TextFormatter.h"

class Font;

// The script's character and line records.
struct TextCharacterRecord
{
    Vector2f cursorPosition;
    float width;
};
struct TextLineRecord
{
    int32_t firstCharIndex;
    int32_t height;
};
static_assert(sizeof(TextCharacterRecord) == 12 && sizeof(TextLineRecord) == 8, "the script records' layouts");

enum TextFitMode
{
    kTextFitNone = 0,
    kTextFitToText = 1,     // the box becomes the text's rounded size
    kTextFitShrink = 2,     // smaller sizes until the text fits
    kTextFitGrow = 3,       // larger sizes while the text fits
    kTextFitBest = 4,       // shrink or grow from the given size
};

struct TextGeneratorData
{
    dynamic_array<TextVertex> vertices{ kMemFont };
    dynamic_array<TextCharacterRecord> characters{ kMemFont };
    dynamic_array<TextLineRecord> lines{ kMemFont };
    bool valid = false;
    Vector2f extents;
    int vertexCount = 0;

    // Lays the UTF-8 text out; false (and nothing valid) without a font or when no size fits.
    bool Populate(const char* utf8, Font* font, ColorRGBA32 color, int fontSize, int fontStyle, bool richText,
        int fitMode, int anchor, Vector2f boxExtents, Vector2f pivot);
};
