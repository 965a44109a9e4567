#pragma once
// Rich-text markup: the tags of a text as an ordered list of format changes. Tags stay in the text (the
// layout draws them as invisible characters), so every index of the output matches the source; malformed
// markup gives no change at all.

#include <cstdint>
#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Text/TextFormat.h"

// Tag kinds, the index of each name in the tag table (tried in this order).
enum RichTextTag
{
    kRichTextBold = 0,
    kRichTextItalic,
    kRichTextColor,
    kRichTextSize,
    kRichTextMaterial,
    kRichTextQuad,
    kRichTextX,
    kRichTextY,
    kRichTextWidth,
    kRichTextHeight,
    kRichTextTagCount
};

// Fills `changes` (given empty) with the changes of a well-formed markup, or leaves it empty. Size tags are
// multiplied by sizeScale.
void ParseRichText(const uint16_t* text, int length, dynamic_array<TextFormatChange>& changes, float sizeScale);

// The tag kind of a tag starting at `position` ("<" or "</" and a name followed by ">", "=" for an opening tag,
// or " " for a quad), -1 when there is none. On success `position` is on the character after the name.
int ParseTag(const uint16_t* text, int length, int& position, bool& closing);
// The kind of a name at `position` followed by "=", `position` then on the "="; else -1.
int ParseAttributeName(const uint16_t* text, int length, int& position);
// The value after an "=" at `position` up to ">" (or also " "), each unit narrowed to 8 bits, one pair of
// matching quotes removed; `position` ends on the stopping character. Empty without an "=".
std::string ReadTagValue(const uint16_t* text, int length, int& position, bool stopAtSpace);
// "#" and 3, 4, 6 or 8 hex digits (r, g, b, a), or a colour name; anything else is opaque white.
uint32_t ParseColor(const std::string& value);
// The attributes of a quad up to its ">" (or the end of the text).
void ParseQuadAttributes(const uint16_t* text, int length, int& position, TextFormatChange& change);
// Opening and closing changes nest properly.
bool ValidateFormatChanges(const dynamic_array<TextFormatChange>& changes);

// A decimal value with optional leading white space and sign, 0 without digits, saturated to the int range.
int RichTextValueToInt(const char* value);
