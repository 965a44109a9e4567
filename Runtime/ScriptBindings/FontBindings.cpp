// NerraEngine.Font: creation from scripts, the material, family names, the glyph list and the dynamic
// glyph cache.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"

namespace
{
    // Backs the managed Font class with native calls. Apart from creation, each function first
    // turns the wrapper into a native Font through ManagedWrapperToFontOrRaise, and a null result
    // ends the call with null, false or no change. The glyph list crosses as an array of
    // ScriptRecords::CharacterInfo, copied field by field in both directions. Dynamic glyphs take
    // two steps: a script requests characters for a size and style, then reads their metrics once
    // they are cached. The table at the end ties the managed names to these functions.
    NERRA_BINDING_CONVERSIONS(Font, Font)

    void Font_Internal_CreateFont(MonoObject* self, MonoString* name)
    {
        // The font gets its instance ID, its reset state and its name before the wrapper is bound,
        // so the managed object is tied to a font that is already set up.
        Font* font = static_cast<Font*>(ProduceObjectOfClass<Font>(kMemBaseObject, kCreateObjectDefault));
        font->AssignNewInstanceID();
        SmartResetObject(*font);
        // A null name becomes an empty one. The temporary std::string lives until the end of the
        // statement, so the pointer from c_str() holds for the whole SetName call.
        font->SetName(name != nullptr ? ScriptingStringToStdString(name).c_str() : "");
        BindManagedWrapper(self, font);
    }

    MonoObject* Font_get_material(MonoObject* self)
    {
        Font* font = ManagedWrapperToFontOrRaise(self);
        // The wrapper for the material is made on demand, so reading the property can create a
        // managed object.
        return font != nullptr ? GetOrCreateManagedWrapper(font->GetMaterial()) : nullptr;
    }

    // The id the managed material carries, unchecked.
    void Font_set_material(MonoObject* self, MonoObject* material)
    {
        if (Font* font = ManagedWrapperToFontOrRaise(self))
            font->SetMaterialReference(ManagedWrapperToPPtr<Nerra::Material>(material));
    }

    bool Font_HasCharacter(MonoObject* self, uint16_t character)
    {
        Font* font = ManagedWrapperToFontOrRaise(self);
        // The script supplies only the character, so the other two arguments are fixed at 0. The
        // character is one UTF-16 unit, so a code point above U+FFFF cannot be asked for here.
        return font != nullptr && font->HasCharacter(character, 0, 0);
    }

    MonoArray* Font_get_fontNames(MonoObject* self)
    {
        Font* font = ManagedWrapperToFontOrRaise(self);
        if (font == nullptr)
            return nullptr;
        // begin() and end() come from two separate calls, which is valid only because both refer
        // to the same container; a getter that returned a copy would break this line.
        const std::vector<std::string> names(font->GetFontNames().begin(), font->GetFontNames().end());
        return CreateStringArray(names);
    }

    // A null array is an empty list.
    void Font_set_fontNames(MonoObject* self, MonoArray* names)
    {
        Font* font = ManagedWrapperToFontOrRaise(self);
        if (font == nullptr)
            return;
        // The list is completed before the font is touched, so the names are replaced in one step.
        std::vector<std::string> list;
        const int count = GetScriptingArrayLengthChecked(names);
        for (int i = 0; i < count; ++i)
            list.push_back(ScriptingStringToStdString(reinterpret_cast<MonoString*>(GetScriptingArrayElementObject(names, i))));
        font->SetFontNames(list);
    }

    MonoArray* Font_get_characterInfo(MonoObject* self)
    {
        Font* font = ManagedWrapperToFontOrRaise(self);
        if (font == nullptr)
            return nullptr;
        const Font::CharacterInfos& glyphs = font->GetCharacterRects();
        // Elements are written in place as ScriptRecords::CharacterInfo, so that record must keep
        // the memory layout of the managed class used here.
        MonoArray* array = CreateScriptingArray(GetMonoManager().GetCommonClasses().characterInfo, int(glyphs.size()));
        for (size_t i = 0; i < glyphs.size(); ++i)
        {
            const CharacterInfo& glyph = glyphs[i];
            ScriptRecords::CharacterInfo& out = GetScriptingArrayElement<ScriptRecords::CharacterInfo>(array, int(i));
            // The unsigned index is stored as signed and cast back by the setter, so large values
            // survive the round trip. lastUsedFrame is not exported, so a list read and written
            // back loses its stamps.
            out.index = int32_t(glyph.index);
            out.uv = glyph.uv;
            out.vert = glyph.vert;
            out.width = glyph.width;
            out.size = glyph.size;
            out.style = glyph.style;
            out.flipped = glyph.flipped ? 1 : 0;
        }
        return array;
    }

    // A null array is an empty list; new entries carry stamp 0.
    void Font_set_characterInfo(MonoObject* self, MonoArray* infos)
    {
        Font* font = ManagedWrapperToFontOrRaise(self);
        if (font == nullptr)
            return;
        const int count = GetScriptingArrayLengthChecked(infos);
        Font::CharacterInfos glyphs;
        glyphs.resize(size_t(count));
        for (int i = 0; i < count; ++i)
        {
            const ScriptRecords::CharacterInfo& in = GetScriptingArrayElement<ScriptRecords::CharacterInfo>(infos, i);
            CharacterInfo& glyph = glyphs[size_t(i)];
            glyph.index = uint32_t(in.index);
            glyph.uv = in.uv;
            glyph.vert = in.vert;
            glyph.width = in.width;
            glyph.size = in.size;
            glyph.style = in.style;
            glyph.lastUsedFrame = 0;
            glyph.flipped = in.flipped != 0;
        }
        // The swap installs the new list, and the old entries are freed with the local vector. The
        // tables are rebuilt after it so that they match the new entries.
        font->GetCharacterRects().swap(glyphs);
        font->RebuildGlyphTables();
    }

    void Font_RequestCharactersInTexture(MonoObject* self, MonoString* characters, int size, int style)
    {
        Font* font = ManagedWrapperToFontOrRaise(self);
        if (font == nullptr)
            return;
        // The length counts UTF-16 units, so a surrogate pair counts as 2. The pointer leads
        // straight into the managed string, and a null string is requested as a null pointer with
        // length 0.
        const int length = characters != nullptr ? mono_string_length(characters) : 0;
        const uint16_t* units =
            characters != nullptr ? reinterpret_cast<const uint16_t*>(mono_string_chars(characters)) : nullptr;
        font->RequestGlyphs(units, length, size, unsigned(style));
    }

    // Answered from the glyph cache: a glyph counts once it is cached (stamped as used this frame).
    bool Font_GetCharacterInfo(MonoObject* self, uint16_t character, ScriptRecords::CharacterInfo* info, int size,
        int style)
    {
        Font* font = ManagedWrapperToFontOrRaise(self);
        // On false the record is left untouched, so the caller must look at the result before
        // using it.
        if (font == nullptr || !font->IsGlyphCached(character, size, unsigned(style)))
            return false;
        info->index = character;
        info->size = size;
        info->style = style;
        // The rectangles are written directly into the record, but the flag goes through a local
        // bool because the record keeps it as a number, 1 or 0.
        bool flipped = false;
        font->GetGlyphRects(character, size, unsigned(style), info->vert, info->uv, flipped);
        info->flipped = flipped ? 1 : 0;
        info->width = font->GetAdvance(character, size, unsigned(style));
        return true;
    }

    bool Font_get_dynamic(MonoObject* self)
    {
        Font* font = ManagedWrapperToFontOrRaise(self);
        return font != nullptr && font->IsDynamic();
    }

    // Each string must match the managed declaration, and the function's parameters must match
    // that method's in order and type.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Font::Internal_CreateFont", Font_Internal_CreateFont),
        NERRA_INTERNAL_CALL("NerraEngine.Font::get_material", Font_get_material),
        NERRA_INTERNAL_CALL("NerraEngine.Font::set_material", Font_set_material),
        NERRA_INTERNAL_CALL("NerraEngine.Font::HasCharacter", Font_HasCharacter),
        NERRA_INTERNAL_CALL("NerraEngine.Font::get_fontNames", Font_get_fontNames),
        NERRA_INTERNAL_CALL("NerraEngine.Font::set_fontNames", Font_set_fontNames),
        NERRA_INTERNAL_CALL("NerraEngine.Font::get_characterInfo", Font_get_characterInfo),
        NERRA_INTERNAL_CALL("NerraEngine.Font::set_characterInfo", Font_set_characterInfo),
        NERRA_INTERNAL_CALL("NerraEngine.Font::RequestCharactersInTexture", Font_RequestCharactersInTexture),
        NERRA_INTERNAL_CALL("NerraEngine.Font::GetCharacterInfo", Font_GetCharacterInfo),
        NERRA_INTERNAL_CALL("NerraEngine.Font::get_dynamic", Font_get_dynamic),
    };
}

NERRA_INTERNAL_CALL_TABLE(kFontBindings, kCalls);
