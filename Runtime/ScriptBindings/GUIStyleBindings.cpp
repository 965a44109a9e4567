// NerraEngine.GUIStyleState, NerraEngine.RectOffset and NerraEngine.GUIStyle: handle objects over native
// records they own or that lie inside a style, the style's fields, and its drawing and measuring.

#include <mono/metadata/object.h>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/Liveness/Liveness.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/GUIContentBindings.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // The registry's kind for styles made by Init.
    const char kLiveStyle = 0;

    // The registry holds its records as void pointers, so this function restores the type before
    // deleting; without the cast GUIStyle's destructor would not run. GUIStyle_Init installs it
    // for the kind kLiveStyle.
    void DeleteStyle(void* record)
    {
        delete static_cast<GUIStyle*>(record);
    }

    // Resolves the receiver of the property and offset calls to its native record. A null answer
    // means that there is nothing to work on, so each caller tests it and falls back to a neutral
    // value or leaves the record unchanged.
    template<class Native>
    Native* Record(MonoObject* self)
    {
        if (self == nullptr)
        {
            // Raising does not leave the function, which is why a return follows it. The text
            // "GetRef" is the same one LiveGUIStyleOrRaise uses, so a null receiver and a dead
            // style address look alike to managed code.
            RaiseNullException("GetRef");
            return nullptr;
        }
        // A handle object that exists can still lack a usable native record; that case is left to
        // this conversion.
        return HandleObjectToNativeOrRaise<Native>(self);
    }

    // GUIStyleState.

    void GUIStyleState_Init(MonoObject* self)
    {
        // The record made here belongs to the handle object and is given back by
        // GUIStyleState_Cleanup.
        CreateHandleObjectRecord<GUIStyleState>(self);
    }

    void GUIStyleState_Cleanup(MonoObject* self)
    {
        // This is for records that came from Init. A state reached through
        // GUIStyle_GetStyleStatePtr is a member of its style and goes away with the style, not
        // through a release of its own.
        ReleaseHandleObjectRecord<GUIStyleState>(self);
    }

    void GUIStyleState_set_textColor(MonoObject* self, const ColorRGBAf* color)
    {
        // The colour is read only after the receiver has resolved; it must then point to a value,
        // as it is dereferenced without a test.
        if (GUIStyleState* state = Record<GUIStyleState>(self))
            state->textColor = *color;
    }

    // RectOffset.

    void RectOffset_Init(MonoObject* self)
    {
        CreateHandleObjectRecord<RectOffset>(self);
    }

    void RectOffset_Cleanup(MonoObject* self)
    {
        // As with style states, only a record made by RectOffset_Init is released here; an offset
        // inside a GUIStyle is part of that style's memory.
        ReleaseHandleObjectRecord<RectOffset>(self);
    }

// Writes the getter and setter of one side. The argument is pasted into both function names and
// also used as the member name, so it must be spelled exactly like the RectOffset field: left
// gives RectOffset_get_left and RectOffset_set_left, both working on offset->left. With an
// unresolved receiver the getter answers 0 and the setter does nothing.
#define NERRA_RECT_OFFSET_SIDE(side)                                                                                  \
    int RectOffset_get_##side(MonoObject* self)                                                                       \
    {                                                                                                                 \
        RectOffset* offset = Record<RectOffset>(self);                                                                \
        return offset != nullptr ? offset->side : 0;                                                                  \
    }                                                                                                                 \
    void RectOffset_set_##side(MonoObject* self, int value)                                                           \
    {                                                                                                                 \
        if (RectOffset* offset = Record<RectOffset>(self))                                                            \
            offset->side = value;                                                                                     \
    }

    // The table at the end of the namespace names the eight functions these four lines produce, so
    // removing a side here breaks its two entries there.
    NERRA_RECT_OFFSET_SIDE(left)
    NERRA_RECT_OFFSET_SIDE(right)
    NERRA_RECT_OFFSET_SIDE(top)
    NERRA_RECT_OFFSET_SIDE(bottom)
#undef NERRA_RECT_OFFSET_SIDE

    int RectOffset_get_horizontal(MonoObject* self)
    {
        RectOffset* offset = Record<RectOffset>(self);
        // The sum is worked out on each call and not stored: left 3 and right 5 give 8, and a
        // later change of either side shows at once.
        return offset != nullptr ? offset->left + offset->right : 0;
    }

    int RectOffset_get_vertical(MonoObject* self)
    {
        RectOffset* offset = Record<RectOffset>(self);
        return offset != nullptr ? offset->top + offset->bottom : 0;
    }

    // Grows a rectangle outward by the four sides. With left 1, right 2, top 3 and bottom 4, the
    // rectangle x 10, y 20, width 100, height 50 becomes x 9, y 17, width 103, height 57. The
    // result starts as a copy of the input, so it is defined even when the receiver does not
    // resolve.
    void RectOffset_Add(MonoObject* self, const Rectf* rect, Rectf* result)
    {
        *result = *rect;
        // The new Rectf is complete before it is assigned, so the computation still reads the old
        // values if rect and result are the same memory.
        if (RectOffset* o = Record<RectOffset>(self))
            *result = Rectf(rect->x - float(o->left), rect->y - float(o->top), rect->width + float(o->left) + float(o->right),
                rect->height + float(o->top) + float(o->bottom));
    }

    // The inverse of RectOffset_Add: with the same sides, x 9, y 17, width 103, height 57 goes
    // back to x 10, y 20, width 100, height 50. The subtraction has no lower limit here, so sides
    // wider than the rectangle, such as left 3 and right 4 against width 2, come to -5.
    void RectOffset_Remove(MonoObject* self, const Rectf* rect, Rectf* result)
    {
        *result = *rect;
        if (RectOffset* o = Record<RectOffset>(self))
            *result = Rectf(rect->x + float(o->left), rect->y + float(o->top), rect->width - float(o->left) - float(o->right),
                rect->height - float(o->top) - float(o->bottom));
    }

    // GUIStyle: its life cycle and fields.

    void GUIStyle_Init(MonoObject* self)
    {
        // The static initialiser runs once, on the first Init, and uses the comma operator to call
        // the setter and still yield a value. It stands ahead of the registration so that the
        // registry knows how to delete a style before it holds one.
        static const bool deleterSet = (SetLiveRecordDeleter(&kLiveStyle, &DeleteStyle), true);
        (void)deleterSet;
        // Without a handle object nothing could later release the style, so none is allocated.
        if (self == nullptr)
            return;
        GUIStyle* style = new GUIStyle();
        // The style is registered before its address reaches the managed object; an address read
        // from there then passes LiveGUIStyleOrRaise.
        RegisterLiveGUIStyle(style);
        SetHandleObjectAddress(self, style);
    }

    void GUIStyle_Cleanup(MonoObject* self)
    {
        // The address is taken out of the handle object rather than resolved with Record, so
        // cleaning up a handle without a style raises nothing from here.
        GUIStyle* style = static_cast<GUIStyle*>(TakeHandleObjectAddress(self));
        // The registry's answer decides who deletes: only a style that was still registered is
        // deleted here. If its record has already been dropped, the address is left alone, which
        // prevents a second delete.
        if (style != nullptr && UnregisterLiveGUIStyle(style))
            delete style;
    }

    // Styles are reported to the unused-asset collector, which keeps the assets they draw with.
    void GUIStyle_RegisterObjectForAssetGarbageCollection(MonoObject* self)
    {
        // The mark is set on the object's class, not on the single instance.
        if (self != nullptr)
            MarkClassForAssetGarbageCollection(mono_object_get_class(self));
    }

    MonoString* GUIStyle_get_name(MonoObject* self)
    {
        GUIStyle* style = Record<GUIStyle>(self);
        // The name is converted to a managed string on each call; null comes back only for an
        // unresolved receiver on this path.
        return style != nullptr ? StdStringToScriptingString(style->m_Name) : nullptr;
    }

    void GUIStyle_set_name(MonoObject* self, MonoString* name)
    {
        if (GUIStyle* style = Record<GUIStyle>(self))
            style->m_Name = ScriptingStringToStdString(name);
    }

    // Hands out an address inside the style, not a copy. Writes through it change the style
    // directly, and it is valid only while the style lives, so managed code must not use it after
    // GUIStyle_Cleanup.
    void* GUIStyle_GetStyleStatePtr(MonoObject* self, int index)
    {
        GUIStyle* style = Record<GUIStyle>(self);
        if (style == nullptr)
            return nullptr;
        if (index < 0 || index >= GUIStyle::kStateCount)
        {
            // The return after the raise is needed, since execution would otherwise go on to index
            // past the array. The bound in the test is kStateCount while the message spells out 7,
            // so a change to one has to be carried into the other.
            RaiseIndexOutOfRangeException("The style state index %d is outside 0 to 7.", index);
            return nullptr;
        }
        return &style->m_States[index];
    }

    // Like GUIStyle_GetStyleStatePtr, this gives an address inside the style, with the style's
    // lifetime.
    void* GUIStyle_GetRectOffsetPtr(MonoObject* self, int index)
    {
        GUIStyle* style = Record<GUIStyle>(self);
        if (style == nullptr)
            return nullptr;
        // The order of this table is the meaning of the index for managed callers: 0 border, 1
        // margin, 2 padding, 3 overflow. Index 2 thus answers the address of m_Padding. Reordering
        // the entries would silently swap offsets.
        RectOffset* const offsets[4] = { &style->m_Border, &style->m_Margin, &style->m_Padding, &style->m_Overflow };
        if (index < 0 || index >= 4)
        {
            RaiseIndexOutOfRangeException("The rectangle offset index %d is outside 0 to 3.", index);
            return nullptr;
        }
        return offsets[index];
    }

    int GUIStyle_get_imagePosition(MonoObject* self)
    {
        GUIStyle* style = Record<GUIStyle>(self);
        // The 0 for an unresolved receiver is also a possible stored value; the raised exception
        // tells the two apart.
        return style != nullptr ? style->m_ImagePosition : 0;
    }

    MonoBoolean GUIStyle_get_wordWrap(MonoObject* self)
    {
        GUIStyle* style = Record<GUIStyle>(self);
        return style != nullptr && style->m_WordWrap;
    }

    // With an unresolved receiver the output keeps whatever the caller put there, unlike the
    // measuring calls below, which clear theirs first.
    void GUIStyle_get_contentOffset(MonoObject* self, Vector2f* value)
    {
        if (GUIStyle* style = Record<GUIStyle>(self))
            *value = style->m_ContentOffset;
    }

    void GUIStyle_set_contentOffset(MonoObject* self, const Vector2f* value)
    {
        if (GUIStyle* style = Record<GUIStyle>(self))
            style->m_ContentOffset = *value;
    }

    void GUIStyle_set_clipOffset(MonoObject* self, const Vector2f* value)
    {
        // This field has a setter in the table but no getter.
        if (GUIStyle* style = Record<GUIStyle>(self))
            style->clipOffset = *value;
    }

    float GUIStyle_get_fixedWidth(MonoObject* self)
    {
        GUIStyle* style = Record<GUIStyle>(self);
        // Answers the stored field as it is; no measuring takes place.
        return style != nullptr ? style->m_FixedWidth : 0.0f;
    }

    float GUIStyle_get_fixedHeight(MonoObject* self)
    {
        GUIStyle* style = Record<GUIStyle>(self);
        return style != nullptr ? style->m_FixedHeight : 0.0f;
    }

    MonoBoolean GUIStyle_get_stretchWidth(MonoObject* self)
    {
        GUIStyle* style = Record<GUIStyle>(self);
        return style != nullptr && style->m_StretchWidth;
    }

    void GUIStyle_set_stretchWidth(MonoObject* self, MonoBoolean value)
    {
        // The managed boolean is a number, so comparing it with 0 stores a proper bool for values
        // other than 1 as well.
        if (GUIStyle* style = Record<GUIStyle>(self))
            style->m_StretchWidth = value != 0;
    }

    MonoBoolean GUIStyle_get_stretchHeight(MonoObject* self)
    {
        GUIStyle* style = Record<GUIStyle>(self);
        return style != nullptr && style->m_StretchHeight;
    }

    void GUIStyle_set_stretchHeight(MonoObject* self, MonoBoolean value)
    {
        if (GUIStyle* style = Record<GUIStyle>(self))
            style->m_StretchHeight = value != 0;
    }

    // Drawing and measuring: the style arrives as the native address managed code holds.

    float GUIStyle_Internal_GetLineHeight(void* target)
    {
        // The raw address is checked against the registry before anything is read through it. The
        // calls below that take a target follow the same pattern.
        GUIStyle* style = LiveGUIStyleOrRaise(target);
        return style != nullptr ? style->GetLineHeight() : 0.0f;
    }

    // Managed code packs the style address, the rectangle and the state flags into one record;
    // only the content travels apart from it. The record is read without a null test, so it has to
    // be present.
    void GUIStyle_Internal_Draw(MonoObject* content, const ScriptRecords::Internal_DrawArguments* arguments)
    {
        // The content is converted only once the style is known to be live. A dead style therefore
        // raises its exception without also logging about a null content.
        if (GUIStyle* style = LiveGUIStyleOrRaise(arguments->target))
            style->Draw(arguments->position, MonoGUIContentToTempNative(content), arguments->isHover != 0,
                arguments->isActive != 0, arguments->on != 0, arguments->hasKeyboardFocus != 0);
    }

    // Differs from GUIStyle_Internal_Draw in its state input: the caller gives a control ID and
    // the on flag, and no hover, active or focus flags.
    void GUIStyle_Internal_Draw2(void* target, const Rectf* position, MonoObject* content, int controlID, MonoBoolean on)
    {
        if (GUIStyle* style = LiveGUIStyleOrRaise(target))
            style->DrawWithControlID(*position, MonoGUIContentToTempNative(content), controlID, on != 0);
    }

    // Takes no style. The value is the manager's time of the last input event, passed on
    // unchanged; without a manager it is 0.
    float GUIStyle_Internal_GetCursorFlashOffset()
    {
        const GUIManager* manager = GetGUIManagerPtr();
        return manager != nullptr ? manager->GetLastInputEventTime() : 0.0f;
    }

    // The index is handed on as it came; no range test against the content's text is made here.
    void GUIStyle_Internal_DrawCursor(void* target, const Rectf* position, MonoObject* content, int index,
        const ColorRGBAf* color)
    {
        if (GUIStyle* style = LiveGUIStyleOrRaise(target))
            style->DrawCursor(*position, MonoGUIContentToTempNative(content), index, *color);
    }

    // Takes the same flags as GUIStyle_Internal_Draw, with the selection's two ends and colours
    // added. firstPos and lastPos go on in the given order, without sorting.
    void GUIStyle_Internal_DrawWithTextSelection(MonoObject* content,
        const ScriptRecords::Internal_DrawWithTextSelectionArguments* a)
    {
        if (GUIStyle* style = LiveGUIStyleOrRaise(a->target))
            style->DrawWithTextSelection(a->position, MonoGUIContentToTempNative(content), a->isHover != 0,
                a->isActive != 0, a->on != 0, a->hasKeyboardFocus != 0, a->drawSelectionAsComposition != 0,
                a->firstPos, a->lastPos, a->cursorColor, a->selectionColor);
    }

    void GUIStyle_SetDefaultFont(MonoObject* font)
    {
        // This sets the font through a static call, so it is not tied to one style. The conversion
        // is the variant without a raise, unlike the receivers elsewhere.
        GUIStyle::SetDefaultFont(ManagedWrapperTo<Font>(font));
    }

    // The position is cleared first, so a dead style leaves (0, 0) and not uninitialised memory.
    void GUIStyle_Internal_GetCursorPixelPosition(void* target, const Rectf* position, MonoObject* content, int index,
        Vector2f* result)
    {
        *result = Vector2f(0.0f, 0.0f);
        if (GUIStyle* style = LiveGUIStyleOrRaise(target))
            *result = style->GetCursorPixelPosition(*position, MonoGUIContentToTempNative(content), index);
    }

    int GUIStyle_Internal_GetCursorStringIndex(void* target, const Rectf* position, MonoObject* content,
        const Vector2f* point)
    {
        GUIStyle* style = LiveGUIStyleOrRaise(target);
        // 0 is also the index of the first character, so on a dead style only the exception marks
        // the answer as a failure.
        return style != nullptr ? style->GetCursorStringIndex(*position, MonoGUIContentToTempNative(content), *point) : 0;
    }

    void GUIStyle_Internal_CalcSize(void* target, MonoObject* content, Vector2f* result)
    {
        *result = Vector2f(0.0f, 0.0f);
        // The temporary content is shared, so it is made right inside the call that uses it and
        // not kept for later. Storing the reference over another conversion would see the other
        // content.
        if (GUIStyle* style = LiveGUIStyleOrRaise(target))
            *result = style->CalcSize(MonoGUIContentToTempNative(content));
    }

    // Height depends on the width offered, which is why the caller supplies it;
    // GUIStyle_Internal_CalcSize takes no such limit.
    float GUIStyle_Internal_CalcHeight(void* target, MonoObject* content, float width)
    {
        GUIStyle* style = LiveGUIStyleOrRaise(target);
        return style != nullptr ? style->CalcHeight(MonoGUIContentToTempNative(content), width) : 0.0f;
    }

    void GUIStyle_Internal_CalcMinMaxWidth(void* target, MonoObject* content, float* minWidth, float* maxWidth)
    {
        *minWidth = *maxWidth = 0.0f;
        // Both floats go in by reference, so the style writes straight into the caller's
        // variables; a dead style leaves the two zeros set above.
        if (GUIStyle* style = LiveGUIStyleOrRaise(target))
            style->CalcMinMaxWidth(MonoGUIContentToTempNative(content), *minWidth, *maxWidth);
    }

    // Ties each managed name to its function. The names are plain strings, so a misspelling is not
    // a compile error. The entries whose method name starts with INTERNAL_CALL_, INTERNAL_get_ or
    // INTERNAL_set_ take their structs by pointer, and a signature has to be changed together with
    // its managed declaration.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyleState::Init", GUIStyleState_Init),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyleState::Cleanup", GUIStyleState_Cleanup),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyleState::INTERNAL_set_textColor", GUIStyleState_set_textColor),
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::Init", RectOffset_Init),
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::Cleanup", RectOffset_Cleanup),
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::get_left", RectOffset_get_left),
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::set_left", RectOffset_set_left),
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::get_right", RectOffset_get_right),
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::set_right", RectOffset_set_right),
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::get_top", RectOffset_get_top),
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::set_top", RectOffset_set_top),
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::get_bottom", RectOffset_get_bottom),
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::set_bottom", RectOffset_set_bottom),
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::get_horizontal", RectOffset_get_horizontal),
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::get_vertical", RectOffset_get_vertical),
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::INTERNAL_CALL_Add", RectOffset_Add),
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::INTERNAL_CALL_Remove", RectOffset_Remove),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::RegisterObjectForAssetGarbageCollection",
            GUIStyle_RegisterObjectForAssetGarbageCollection),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::Init", GUIStyle_Init),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::Cleanup", GUIStyle_Cleanup),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::get_name", GUIStyle_get_name),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::set_name", GUIStyle_set_name),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::GetStyleStatePtr", GUIStyle_GetStyleStatePtr),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::GetRectOffsetPtr", GUIStyle_GetRectOffsetPtr),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::get_imagePosition", GUIStyle_get_imagePosition),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::get_wordWrap", GUIStyle_get_wordWrap),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::INTERNAL_get_contentOffset", GUIStyle_get_contentOffset),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::INTERNAL_set_contentOffset", GUIStyle_set_contentOffset),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::INTERNAL_set_Internal_clipOffset", GUIStyle_set_clipOffset),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::get_fixedWidth", GUIStyle_get_fixedWidth),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::get_fixedHeight", GUIStyle_get_fixedHeight),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::get_stretchWidth", GUIStyle_get_stretchWidth),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::set_stretchWidth", GUIStyle_set_stretchWidth),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::get_stretchHeight", GUIStyle_get_stretchHeight),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::set_stretchHeight", GUIStyle_set_stretchHeight),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::Internal_GetLineHeight", GUIStyle_Internal_GetLineHeight),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::Internal_Draw", GUIStyle_Internal_Draw),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2", GUIStyle_Internal_Draw2),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::Internal_GetCursorFlashOffset", GUIStyle_Internal_GetCursorFlashOffset),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor", GUIStyle_Internal_DrawCursor),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::Internal_DrawWithTextSelection", GUIStyle_Internal_DrawWithTextSelection),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::SetDefaultFont", GUIStyle_SetDefaultFont),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition",
            GUIStyle_Internal_GetCursorPixelPosition),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex",
            GUIStyle_Internal_GetCursorStringIndex),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::Internal_CalcSize", GUIStyle_Internal_CalcSize),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::Internal_CalcHeight", GUIStyle_Internal_CalcHeight),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::Internal_CalcMinMaxWidth", GUIStyle_Internal_CalcMinMaxWidth),
    };
}

// Defined outside the unnamed namespace because other binding files reach it through the shared
// header, while kLiveStyle stays private here.
void RegisterLiveGUIStyle(GUIStyle* style)
{
    // The kind is given as the address of kLiveStyle. The same address must be used to register,
    // look up and unregister, or a style would not be found again.
    RegisterLiveRecord(style, &kLiveStyle);
}

// True hands the duty to delete over to the caller, as GUIStyle_Cleanup uses it; on false the
// caller must leave the style alone.
bool UnregisterLiveGUIStyle(GUIStyle* style)
{
    return UnregisterLiveRecord(style, &kLiveStyle);
}

GUIStyle* LiveGUIStyleOrRaise(const void* address)
{
    // Null is sorted out before the registry is asked. The test compares an address and a kind and
    // reads nothing through the address in this function, so a stale pointer can be passed in.
    if (address == nullptr || !IsLiveRecord(address, &kLiveStyle))
    {
        RaiseNullException("GetRef");
        return nullptr;
    }
    // The cast is valid only after the registry has confirmed the kind. Constness is dropped
    // because the callers need a style they can draw and measure with.
    return static_cast<GUIStyle*>(const_cast<void*>(address));
}

// Gives the private table a name that other code can refer to.
NERRA_INTERNAL_CALL_TABLE(kGUIStyleBindings, kCalls);
