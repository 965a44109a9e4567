// The host calls of class Nerra.Tests.Host.TestGUIStyle: the native fields of a managed style that scripts
// cannot set (backgrounds, offsets, font, layout and sizes), the device's draw count and the text cache's
// generation count.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture.h"
#include "Tests/ScriptHost/HostCalls.h"

namespace
{
    GUIStyle* Style(MonoObject* style)
    {
        return HandleObjectToNativeOrRaise<GUIStyle>(style);
    }

    void GUIStyle_SetBackground(MonoObject* style, int state, MonoObject* texture)
    {
        if (GUIStyle* native = Style(style); native != nullptr && state >= 0 && state < GUIStyle::kStateCount)
            native->m_States[state].background.instanceID = ManagedWrapperGetInstanceID(texture);
    }

    // Which: 0 border, 1 margin, 2 padding, 3 overflow.
    void GUIStyle_SetOffset(MonoObject* style, int which, int left, int right, int top, int bottom)
    {
        GUIStyle* native = Style(style);
        if (native == nullptr)
            return;
        RectOffset* const offsets[4] = { &native->m_Border, &native->m_Margin, &native->m_Padding, &native->m_Overflow };
        if (which >= 0 && which < 4)
            *offsets[which] = RectOffset{ left, right, top, bottom };
    }

    void GUIStyle_SetLayout(MonoObject* style, int alignment, MonoBoolean wordWrap, int clipping, int imagePosition)
    {
        if (GUIStyle* native = Style(style))
        {
            native->m_Alignment = alignment;
            native->m_WordWrap = wordWrap != 0;
            native->m_TextClipping = clipping;
            native->m_ImagePosition = imagePosition;
        }
    }

    void GUIStyle_SetFixedSize(MonoObject* style, float width, float height)
    {
        if (GUIStyle* native = Style(style))
        {
            native->m_FixedWidth = width;
            native->m_FixedHeight = height;
        }
    }

    void GUIStyle_SetFont(MonoObject* style, MonoObject* font, int size)
    {
        if (GUIStyle* native = Style(style))
        {
            native->m_Font.instanceID = ManagedWrapperGetInstanceID(font);
            native->m_FontSize = size;
        }
    }

    int GUIStyle_DrawCalls()
    {
        return Nerra::IsGfxDevice() ? Nerra::GetGfxDevice().GetFrameStats().GetDrawStats().calls : 0;
    }

    int64_t GUIStyle_CachedTexts()
    {
        return int64_t(TextMeshGenerator::GetCacheSize());
    }

    // The style's default-font answer as the engine sees it.
    MonoObject* GUIStyle_DefaultFont()
    {
        return GetOrCreateManagedWrapper(GUIStyle::GetDefaultFont());
    }

    // The font asset's ascent, line spacing and size.
    void GUIStyle_FontMetrics(MonoObject* fontWrapper, float* ascent, float* lineSpacing, int* size)
    {
        *ascent = *lineSpacing = 0.0f;
        *size = 0;
        if (Font* font = ManagedWrapperTo<Font>(fontWrapper))
        {
            *ascent = font->GetAscent();
            *lineSpacing = font->GetLineSpacing();
            *size = font->GetFontSize();
        }
    }

    // The bitmap's left and top bearings and the rounded advance of a character of the font's embedded face at
    // the pixel size, unhinted, from the host's own FreeType calls; false when FreeType cannot load it.
    MonoBoolean GUIStyle_GlyphMetrics(MonoObject* fontWrapper, uint16_t character, int size, int* left, int* top,
        float* advance)
    {
        *left = *top = 0;
        *advance = 0.0f;
        Font* font = ManagedWrapperTo<Font>(fontWrapper);
        if (font == nullptr || font->GetFontData().empty())
            return false;
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            return false;
        bool loaded = false;
        FT_Face face = nullptr;
        const Font::FontData& data = font->GetFontData();
        if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()), FT_Long(data.size()), 0,
                &face) == 0)
        {
            if (FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72) == 0 &&
                FT_Load_Glyph(face, FT_Get_Char_Index(face, character), FT_LOAD_NO_HINTING) == 0 &&
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
            {
                *left = face->glyph->bitmap_left;
                *top = face->glyph->bitmap_top;
                *advance = float(std::floor(double(face->glyph->metrics.horiAdvance) / 64.0 + 0.5));
                loaded = true;
            }
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
        return loaded;
    }

    // The text colour of a style state at an address the test took from a style or an owned state.
    void GUIStyle_StateTextColor(const GUIStyleState* state, ColorRGBAf* color)
    {
        *color = state != nullptr ? state->textColor : ColorRGBAf();
    }

    void GUIStyle_SetFontLineSpacing(MonoObject* fontWrapper, float spacing, int size)
    {
        if (Font* font = ManagedWrapperTo<Font>(fontWrapper))
        {
            font->SetLineSpacing(spacing);
            font->SetFontSize(size);
        }
    }

    // A mouse down noted by the GUI manager as the frame's queued events are: the cursor blinks from now.
    void GUIStyle_RecordInputNow()
    {
        InputEvent event;
        event.type = kGUIMouseDown;
        GetGUIManager().RecordInputEventTime(event);
    }

    const InternalCallEntry kGUIStyleCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGUIStyle::SetBackground", GUIStyle_SetBackground),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGUIStyle::SetOffset", GUIStyle_SetOffset),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGUIStyle::SetLayout", GUIStyle_SetLayout),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGUIStyle::SetFixedSize", GUIStyle_SetFixedSize),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGUIStyle::SetFont", GUIStyle_SetFont),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGUIStyle::DrawCalls", GUIStyle_DrawCalls),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGUIStyle::CachedTexts", GUIStyle_CachedTexts),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGUIStyle::DefaultFont", GUIStyle_DefaultFont),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGUIStyle::FontMetrics", GUIStyle_FontMetrics),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGUIStyle::GlyphMetrics", GUIStyle_GlyphMetrics),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGUIStyle::StateTextColor", GUIStyle_StateTextColor),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGUIStyle::RecordInputNow", GUIStyle_RecordInputNow),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGUIStyle::SetFontLineSpacing", GUIStyle_SetFontLineSpacing),
    };
    NERRA_INTERNAL_CALL_TABLE(kGUIStyleTable, kGUIStyleCalls);
}

void RegisterGUIStyleHostCalls()
{
    RegisterInternalCallTable(kGUIStyleTable);
}
