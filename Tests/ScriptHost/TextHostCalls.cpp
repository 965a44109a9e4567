// The host calls of class Nerra.Tests.Host.TestText: the built-in font, the generated-text cache's flush
// count, the glyph texture's size limit through the capability override, and glyphs rendered by the
// test's own FreeType calls over a font's embedded file.

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Tests/ScriptHost/HostCalls.h"

namespace
{
    MonoObject* Text_BuiltinFont()
    {
        return GetOrCreateManagedWrapper(GetBuiltinResources().GetResource(ClassID::Font, "Arial.ttf"));
    }

    int64_t Text_FlushCount()
    {
        return int64_t(TextMeshGenerator::GetFlushCount());
    }

    int s_MaxTextureSize = 0;
    void ApplyMaxTextureSize(Nerra::GraphicsCaps& caps)
    {
        caps.maxTextureSize = s_MaxTextureSize;
    }

    // Through the capability override; answers the size before.
    int Text_SetMaxTextureSize(int size)
    {
        const int before = Nerra::GetGraphicsCaps().maxTextureSize;
        s_MaxTextureSize = size;
        Nerra::SetGraphicsCapsOverride(&ApplyMaxTextureSize);
        Nerra::ApplyGraphicsCapsOverride(Nerra::GetGraphicsCaps());
        Nerra::SetGraphicsCapsOverride(nullptr);
        return before;
    }

    // The coverage bytes (rows top down) of a character of the font's embedded face at the pixel size,
    // unhinted; null when FreeType cannot render it.
    MonoArray* Text_RenderGlyph(MonoObject* fontWrapper, uint16_t character, int size, int* width, int* height)
    {
        *width = 0;
        *height = 0;
        Font* font = ManagedWrapperTo<Font>(fontWrapper);
        if (font == nullptr || font->GetFontData().empty())
            return nullptr;
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            return nullptr;
        MonoArray* result = nullptr;
        FT_Face face = nullptr;
        const Font::FontData& data = font->GetFontData();
        if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()), FT_Long(data.size()), 0,
                &face) == 0)
        {
            if (FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72) == 0 &&
                FT_Load_Glyph(face, FT_Get_Char_Index(face, character), FT_LOAD_NO_HINTING) == 0 &&
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
            {
                const FT_Bitmap& bitmap = face->glyph->bitmap;
                std::string bytes;
                for (unsigned y = 0; y < bitmap.rows; ++y)
                    bytes.append(reinterpret_cast<const char*>(bitmap.buffer) + size_t(y) * size_t(bitmap.pitch),
                        bitmap.width);
                result = CreateByteArray(bytes.data(), bytes.size());
                *width = int(bitmap.width);
                *height = int(bitmap.rows);
            }
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
        return result;
    }

    const InternalCallEntry kTextCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestText::BuiltinFont", Text_BuiltinFont),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestText::FlushCount", Text_FlushCount),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestText::SetMaxTextureSize", Text_SetMaxTextureSize),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestText::RenderGlyph", Text_RenderGlyph),
    };
    NERRA_INTERNAL_CALL_TABLE(kTextTable, kTextCalls);
}

void RegisterTextHostCalls()
{
    RegisterInternalCallTable(kTextTable);
}
