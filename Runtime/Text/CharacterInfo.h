#pragma once
// One glyph of a font: where its texels lie in the font texture, where its quad goes relative to the pen,
// how far the pen advances, and the request (size, style) it was made for.

#include <cstdint>

#include "Runtime/Math/Rect.h"

struct CharacterInfo
{
    static constexpr uint32_t kEmptyIndex = 0xFFFFFFFFu;

    // The character code after the font's mapping; kEmptyIndex in a list entry stands for its position.
    uint32_t index = kEmptyIndex;
    Rectf uv = Rectf(0, 0, 0, 0);    // normalised texture rectangle; negative height for dynamic glyphs
    Rectf vert = Rectf(0, 0, 0, 0);  // pixels relative to the pen, y upward
    float width = 0.0f;              // advance before the font's kerning factor
    // Run-time only, never stored.
    int size = 0;                    // 0: the font's own size
    int style = 0;                   // 1 bold, 2 italic
    int lastUsedFrame = 0;           // PlayerFrameCounter when last stored or found
    bool flipped = false;            // the texels are stored transposed

    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            size = 0;
            style = 0;
            lastUsedFrame = 0;
        }
    }
};
