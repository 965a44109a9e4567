// NerraEngine.TextGenerator: a handle object that owns its native text generation record; populates it from
// a string and copies its vertices, characters and lines into script arrays.

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGeneratorData.h"

namespace
{
    // GetVerts copies vertices byte for byte, so both types must have the same size. The assertion
    // can't see field order: position, colour and uv have to stay in the same places in both
    // types.
    static_assert(sizeof(ScriptRecords::UIVertex) == sizeof(TextVertex), "a script vertex is a text vertex");

    void TextGenerator_Init(MonoObject* self)
    {
        // Creates the native record behind the script object. The other bindings look that record
        // up through self, so this has to run before them.
        CreateHandleObjectRecord<TextGeneratorData>(self);
    }

    void TextGenerator_Dispose(MonoObject* self)
    {
        // Names the same record type as Init, so that the record is released as the type it was
        // created with.
        ReleaseHandleObjectRecord<TextGeneratorData>(self);
    }

    // layoutMode comes before anchor here, whereas the TextGenerationSettings record has them the
    // other way round. Both are ints, so a swap would compile without complaint.
    bool TextGenerator_INTERNAL_CALL_Populate_Internal(MonoObject* self, MonoString* text, MonoObject* font,
        ColorRGBAf* color, int fontSize, int fontStyle, bool richText, int layoutMode, int anchor,
        Vector2f* extents, Vector2f* pivot)
    {
        TextGeneratorData* data = HandleObjectToNativeOrRaise<TextGeneratorData>(self);
        if (data == nullptr)
            return false;
        // Null text is treated as an empty string. The local has to live through the Populate
        // call, which works from its c_str() pointer; a zero character in the text therefore ends
        // it early.
        const std::string utf8 = text != nullptr ? ScriptingStringToStdString(text) : std::string();
        // The font goes through the non-raising conversion, unlike self, and the resulting pointer
        // is handed to Populate without a test here.
        Font* engineFont = ManagedWrapperTo<Font>(font);
        // The script's float colour is reduced to the 32-bit form that vertices carry. The colour,
        // extents and pivot pointers are dereferenced untested.
        const ColorRGBA32 colour = ToColorRGBA32(*color);
        data->Populate(utf8.c_str(), engineFont, colour, fontSize, fontStyle, richText, layoutMode, anchor, *extents,
            *pivot);
        // The same flag gates the counts and copies below: while it is false they report 0 and
        // copy nothing.
        return data->valid;
    }

    Rectf TextGenerator_get_rectExtents(MonoObject* self)
    {
        TextGeneratorData* data = HandleObjectToNativeOrRaise<TextGeneratorData>(self);
        if (data == nullptr)
            return Rectf();
        // The rectangle starts at the origin and spans the stored extents: extents of (200, 50)
        // give (0, 0, 200, 50). Unlike the counts, it does not depend on the valid flag.
        return Rectf(0.0f, 0.0f, data->extents.x, data->extents.y);
    }

    int TextGenerator_get_vertexCount(MonoObject* self)
    {
        TextGeneratorData* data = HandleObjectToNativeOrRaise<TextGeneratorData>(self);
        // The count is a field of its own and is used in place of vertices.size(), both here and
        // in GetVerts, so the two agree on how many vertices there are.
        return data != nullptr && data->valid ? data->vertexCount : 0;
    }

    int TextGenerator_get_characterCount(MonoObject* self)
    {
        TextGeneratorData* data = HandleObjectToNativeOrRaise<TextGeneratorData>(self);
        // Reports the number of elements GetCharacters can copy, so a script can size its array
        // from it.
        return data != nullptr && data->valid ? int(data->characters.size()) : 0;
    }

    int TextGenerator_get_lineCount(MonoObject* self)
    {
        TextGeneratorData* data = HandleObjectToNativeOrRaise<TextGeneratorData>(self);
        return data != nullptr && data->valid ? int(data->lines.size()) : 0;
    }

    // Copies the first min(array length, count) elements; a null array takes none.
    template<class Element>
    int CopyInto(MonoArray* array, const Element* source, int count)
    {
        // The smaller number wins. With 24 elements available, an array of 10 receives the first
        // 10, and an array of 100 receives 24 and keeps its other 76 as they were.
        const int n = std::min(GetScriptingArrayLengthChecked(array), count);
        // The guard keeps a null or empty array from being asked for an element address. The copy
        // is raw, so the array's element stride must equal sizeof(Element).
        if (n > 0)
            std::memcpy(ScriptingArrayElementPtr(array, int(sizeof(Element)), 0), source, size_t(n) * sizeof(Element));
        // The return value is the number copied, which can be less than the number available when
        // the array is short.
        return n;
    }

    int TextGenerator_GetVerts(MonoObject* self, MonoArray* vertices)
    {
        TextGeneratorData* data = HandleObjectToNativeOrRaise<TextGeneratorData>(self);
        if (data == nullptr)
            return 0;
        // With no valid result the count passed is 0, so vertices left in the buffer are not given
        // to the script.
        return CopyInto(vertices, data->vertices.data(), data->valid ? data->vertexCount : 0);
    }

    int TextGenerator_GetCharacters(MonoObject* self, MonoArray* characters)
    {
        TextGeneratorData* data = HandleObjectToNativeOrRaise<TextGeneratorData>(self);
        if (data == nullptr)
            return 0;
        return CopyInto(characters, data->characters.data(), data->valid ? int(data->characters.size()) : 0);
    }

    int TextGenerator_GetLines(MonoObject* self, MonoArray* lines)
    {
        TextGeneratorData* data = HandleObjectToNativeOrRaise<TextGeneratorData>(self);
        if (data == nullptr)
            return 0;
        // Lines follow the same rule as vertices and characters: a missing record returns 0 at
        // once, an invalid one copies 0 elements.
        return CopyInto(lines, data->lines.data(), data->valid ? int(data->lines.size()) : 0);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.TextGenerator::Init", TextGenerator_Init),
        NERRA_INTERNAL_CALL("NerraEngine.TextGenerator::Dispose", TextGenerator_Dispose),
        NERRA_INTERNAL_CALL("NerraEngine.TextGenerator::INTERNAL_CALL_Populate_Internal",
            TextGenerator_INTERNAL_CALL_Populate_Internal),
        NERRA_INTERNAL_CALL("NerraEngine.TextGenerator::get_rectExtents", TextGenerator_get_rectExtents),
        NERRA_INTERNAL_CALL("NerraEngine.TextGenerator::get_vertexCount", TextGenerator_get_vertexCount),
        NERRA_INTERNAL_CALL("NerraEngine.TextGenerator::get_characterCount", TextGenerator_get_characterCount),
        NERRA_INTERNAL_CALL("NerraEngine.TextGenerator::get_lineCount", TextGenerator_get_lineCount),
        NERRA_INTERNAL_CALL("NerraEngine.TextGenerator::GetVerts", TextGenerator_GetVerts),
        NERRA_INTERNAL_CALL("NerraEngine.TextGenerator::GetCharacters", TextGenerator_GetCharacters),
        NERRA_INTERNAL_CALL("NerraEngine.TextGenerator::GetLines", TextGenerator_GetLines),
    };
}

NERRA_INTERNAL_CALL_TABLE(kTextGeneratorBindings, kCalls);
