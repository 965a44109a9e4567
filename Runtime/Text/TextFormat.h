#pragma once
// The text layout's format stack: one entry per open rich-text tag over a base entry, and the tags as the
// markup parser hands them over. The glyph cache keeps the same stack while it requests glyphs.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"

struct TextFormat
{
    int style = 0;                  // 1 bold, 2 italic
    uint32_t color = 0xFFFFFFFFu;   // packed RGBA
    int size = 0;                   // 0: the font's own size
    int materialIndex = 0;
    // An inline image's texture rectangle.
    float imageX = 0.0f;
    float imageY = 0.0f;
    float imageWidth = 1.0f;
    float imageHeight = 1.0f;
};

struct TextFormatChange
{
    enum Flags
    {
        kBold = 1 << 0,
        kItalic = 1 << 1,
        kColor = 1 << 2,
        kSize = 1 << 3,
        kMaterial = 1 << 4,
        kQuad = 1 << 5,
        kClosing = 1 << 15,
    };

    int start = 0;      // index of the tag's "<"
    int length = 0;     // code units the tag covers
    int reserved = 0;
    uint32_t color = 0xFFFFFFFFu;
    int size = 0;
    int materialIndex = 0;
    float imageX = 0.0f;
    float imageY = 0.0f;
    float imageWidth = 1.0f;
    float imageHeight = 1.0f;
    int flags = 0;
};

// The stack over its base entry, which is never removed. A few levels live inside the object, so that a
// text without deep markup allocates nothing.
class TextFormatStack
{
public:
    explicit TextFormatStack(const TextFormat& base) { m_Inline[0] = base; }
    TextFormatStack(const TextFormatStack&) = delete;
    TextFormatStack& operator=(const TextFormatStack&) = delete;

    const TextFormat& Top() const { return m_Count <= kInline ? m_Inline[m_Count - 1] : m_More.back(); }
    size_t Depth() const { return m_Count; }
    void Push(const TextFormat& format)
    {
        if (m_Count < kInline)
            m_Inline[m_Count] = format;
        else
            m_More.push_back(format);
        ++m_Count;
    }
    // Never the base entry.
    void Pop()
    {
        if (m_Count <= 1)
            return;
        if (m_Count > kInline)
            m_More.pop_back();
        --m_Count;
    }

private:
    static constexpr size_t kInline = 8;
    TextFormat m_Inline[kInline];
    dynamic_array<TextFormat> m_More{ kMemTempAlloc };
    size_t m_Count = 1;
};

// A closing tag removes the top entry (never the base one); any other pushes a copy of the top with the
// tag's bold and italic bits added and its colour, size and material taken as its flags say.
void ApplyTextFormatChange(TextFormatStack& stack, const TextFormatChange& change);
