// Font data as it arrives in asset files: arbitrary bytes read as a Font's stored body, then woken as a load
// wakes it (glyph tables, a dynamic font's names and face). Whatever the input, nothing may crash, and the
// font's lookups must answer within its own tables.

#include <cstdint>
#include <cstdlib>

#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Text/Font.h"
#include "Tests/Common/ObjectModelTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        NerraTest::EnsureObjectModel();
        Font::InitializeClass();
        return true;
    }();
    (void)ready;

    NerraTest::ObjectPtr<Font> font(NerraTest::NewObject<Font>());
    font->Reset();
    dynamic_array<uint8_t> body(kMemTempAlloc);
    body.assign(data, data + size);
    ReadObjectFromBuffer(*font, body);
    font->AwakeAfterLoad(3);
    if (font->GetGlyphTable().size() != 256)
        abort();
    for (int code = 0; code < 300; code += 7)
    {
        Rectf vert, uv;
        bool flipped = false;
        font->GetGlyphRects(code, 0, 0, vert, uv, flipped);
        font->GetAdvance(code, font->GetFontSize(), 0);
        font->HasCharacter(code, 0, 0);
    }
    if (font->IsDynamic() && !font->GetCharacterRects().empty())
        abort();
    return 0;
}
