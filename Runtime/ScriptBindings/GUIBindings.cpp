// NerraEngine.GUI, NerraEngine.GUILayoutUtility, NerraEngine.GUIUtility, NerraEngine.GUIClip and
// NerraEngine.GUISettings: the GUI state a pass reads and writes, control ids, keyboard and hot control,
// tooltips, named controls, the native label, button and toggle, the windows and the clip stack.

#include <cstring>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/GUIContentBindings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Connects the managed GUI classes to the native immediate-mode GUI. Nearly all state sits in
    // the GUIState returned here, which is fetched again on each use, so consecutive calls from a
    // script read and change the same pass. Controls and windows follow one path: the style is
    // resolved to a live native one, the managed content is converted into a single shared
    // GUIContent, and the native control function runs on both. Strings are borrowed from managed
    // memory on the way in and copied into new managed strings on the way out. Because the
    // converted content is shared, it must be used before the next conversion.
    GUIState& State()
    {
        return GetGUIState();
    }

// Generates a getter and setter pair for one colour. The name is pasted into the function names
// and also used as the GUIState field, so NERRA_GUI_COLOR(color) gives GUI_get_color and
// GUI_set_color on State().color. Renaming the field therefore breaks the entries in kGUICalls
// too.
#define NERRA_GUI_COLOR(name)                                                                                         \
    void GUI_get_##name(ColorRGBAf* value) { *value = State().name; }                                                 \
    void GUI_set_##name(const ColorRGBAf* value) { State().name = *value; }

    NERRA_GUI_COLOR(color)
    NERRA_GUI_COLOR(backgroundColor)
    NERRA_GUI_COLOR(contentColor)
#undef NERRA_GUI_COLOR

    MonoBoolean GUI_get_changed() { return State().changed != 0; }
    // Flags are stored as exactly 1 or 0, whatever nonzero byte the managed side passes.
    void GUI_set_changed(MonoBoolean value) { State().changed = value ? 1 : 0; }
    MonoBoolean GUI_get_enabled() { return State().enabled != 0; }
    void GUI_set_enabled(MonoBoolean value) { State().enabled = value ? 1 : 0; }
    int GUI_get_depth() { return State().depth; }
    void GUI_set_depth(int depth) { State().depth = depth; }

    // Points the string at the managed string's characters, valid while the managed string is; null
    // gives an empty string.
    void BorrowScriptingString(UTF16String& target, MonoString* string)
    {
        // Null and empty strings take the same branch, so an empty target has a null pointer and
        // length 0. The length counts UTF-16 units.
        if (string == nullptr || mono_string_length(string) == 0)
            target.Borrow(nullptr, 0);
        else
            target.Borrow(reinterpret_cast<const uint16_t*>(mono_string_chars(string)), mono_string_length(string));
    }

    // A new managed string of the characters; null when the string is empty.
    MonoString* UTF16StringToScripting(const UTF16String& string)
    {
        // Scripts receive null rather than an empty string, so a tooltip that is set but empty
        // looks the same as none.
        if (string.length == 0)
            return nullptr;
        // Owned text can be passed directly because it carries its own terminator.
        if (string.owns)
            return ScriptingStringNewUTF16(string.text);
        // Borrowed characters carry no terminator of ours.
        dynamic_array<uint16_t> terminated(size_t(string.length) + 1);
        // The buffer has one slot more than the text: 3 characters take slots 0 to 2, and slot 3
        // receives the terminating 0.
        std::memcpy(terminated.data(), string.text, sizeof(uint16_t) * size_t(string.length));
        terminated[string.length] = 0;
        return ScriptingStringNewUTF16(terminated.data());
    }

    // The offsets of the managed content's fields, looked up once per class.
    struct ContentLayout
    {
        // The class the three offsets belong to; null until the first content object is converted.
        MonoClass* klass = nullptr;
        // Here and below, -1 means that the field has not been found, which ReadField turns into
        // null.
        int text = -1;
        int image = -1;
        int tooltip = -1;
    };

    // For an instance field of a class, Mono counts the offset from the start of the object,
    // header included, so ReadField can add it to the object pointer unchanged.
    int FieldOffset(MonoClass* klass, const char* name)
    {
        MonoClassField* field = mono_class_get_field_from_name(klass, name);
        return field != nullptr ? int(mono_field_get_offset(field)) : -1;
    }

    // T has to be a pointer type, since a negative offset yields nullptr. The type of the managed
    // field is not checked, so the caller must name the right one.
    template<class T>
    T ReadField(MonoObject* object, int offset)
    {
        return offset < 0 ? nullptr : *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset);
    }

}

// Converts managed content into one static GUIContent and returns a reference to it. The next call
// overwrites that object, and its strings point into managed memory, so a caller must finish with
// the result before converting again and must not keep it. It stands outside the unnamed namespace
// so that other bindings can call it too.
GUIContent& MonoGUIContentToTempNative(MonoObject* content)
{
    static GUIContent temporary;
    static ContentLayout layout;
    // Everything is cleared before the null test, so null content gives empty text, an empty
    // tooltip and image 0 instead of what the previous control left behind.
    temporary.text.Borrow(nullptr, 0);
    temporary.tooltip.Borrow(nullptr, 0);
    temporary.image = 0;
    if (content == nullptr)
    {
        // Null content is only warned about; the caller still gets usable, empty content and its
        // control goes on.
        WarningString("GUIContent is null. Use GUIContent.none.");
        return temporary;
    }
    MonoClass* klass = mono_object_get_class(content);
    // Only the last class seen is remembered. Repeated content of one class costs a pointer
    // comparison, while a different class refreshes all three offsets together, so they cannot mix
    // two layouts.
    if (klass != layout.klass)
    {
        layout.klass = klass;
        layout.text = FieldOffset(klass, "m_Text");
        layout.image = FieldOffset(klass, "m_Image");
        layout.tooltip = FieldOffset(klass, "m_Tooltip");
    }
    BorrowScriptingString(temporary.text, ReadField<MonoString*>(content, layout.text));
    BorrowScriptingString(temporary.tooltip, ReadField<MonoString*>(content, layout.tooltip));
    // The image is kept as an instance ID, not as a pointer to the texture.
    temporary.image = ManagedWrapperGetInstanceID(ReadField<MonoObject*>(content, layout.image));
    return temporary;
}


namespace
{
    // Both a missing tooltip and an empty one come back to the script as null.
    MonoString* TooltipString(const UTF16String* tooltip)
    {
        return tooltip != nullptr ? UTF16StringToScripting(*tooltip) : nullptr;
    }

    MonoString* GUI_Internal_GetTooltip()
    {
        GUIState& state = State();
        // The mouse tooltip wins whenever its pointer is set, even if its text is empty: an empty
        // mouse tooltip with a keyboard tooltip of "Save" still returns null.
        return TooltipString(state.mouseTooltip != nullptr ? state.mouseTooltip : state.keyboardTooltip);
    }

    MonoString* GUI_Internal_GetMouseTooltip()
    {
        return TooltipString(State().mouseTooltip);
    }

    void GUI_Internal_SetTooltip(MonoString* text)
    {
        // No characters are copied here; converted points into the managed string for the length
        // of this call.
        UTF16String converted;
        BorrowScriptingString(converted, text);
        State().SetTooltip(converted);
    }

    // Scripts always see page scrollbars as on; there is no setter among these calls.
    MonoBoolean GUI_get_usePageScrollbars() { return 1; }
    // Calls kept for the editor: nothing to do in the player.
    void GUI_InternalRepaintEditorWindow() {}
    void GUIUtility_UpdateUndoName() {}
    void GUIUtility_Internal_ExitGUI() {}

    // The style addresses come from managed code: 0 draws nothing, any other must be a live style.
    bool ControlStyle(void* address, GUIStyle*& style)
    {
        // The result says whether to go on, not whether there is a style. Address 0 gives true
        // with a null style, a live address gives true with that style, and an address without a
        // live style gives false.
        style = address != nullptr ? LiveGUIStyleOrRaise(address) : nullptr;
        return address == nullptr || style != nullptr;
    }

    void GUI_DoLabel(const Rectf* position, MonoObject* content, void* address)
    {
        GUIStyle* style = nullptr;
        // The style is checked before the content is converted, so a bad style leaves the shared
        // content alone and gives no warning about null content.
        if (ControlStyle(address, style))
            DoLabel(*position, MonoGUIContentToTempNative(content), style);
    }

    MonoBoolean GUI_DoButton(const Rectf* position, MonoObject* content, void* address)
    {
        GUIStyle* style = nullptr;
        // When the style check fails, the && stops before any drawing and the button reports that
        // it was not pressed.
        return ControlStyle(address, style) && DoButton(*position, MonoGUIContentToTempNative(content), style);
    }

    MonoBoolean GUI_DoToggle(const Rectf* position, int id, MonoBoolean value, MonoObject* content, void* address)
    {
        GUIStyle* style = nullptr;
        // A bad style gives back the value that came in, so the script's toggle does not change.
        if (!ControlStyle(address, style))
            return value;
        return DoToggle(*position, id, value != 0, MonoGUIContentToTempNative(content), style);
    }

    // The name given here is the one that GetNameOfFocusedControl returns and FocusControl looks
    // for.
    void GUI_SetNextControlName(MonoString* name)
    {
        State().SetNextControlName(ScriptingStringToStdString(name));
    }

    MonoString* GUI_GetNameOfFocusedControl()
    {
        return StdStringToScriptingString(State().GetNameOfFocusedControl());
    }

    void GUI_FocusControl(MonoString* name)
    {
        State().FocusControl(ScriptingStringToStdString(name));
    }

    int GUIUtility_GetControlID(int hint, int focusType)
    {
        // This variant has no position from the script, so it passes a default-constructed
        // rectangle; GetNextControlID2 passes the caller's own.
        const Rectf empty;
        return State().GetControlID(hint, focusType, &empty);
    }

    int GUIUtility_GetNextControlID2(int hint, int focusType, const Rectf* rect)
    {
        return State().GetControlID(hint, focusType, rect);
    }

    int GUIUtility_GetPermanentControlID() { return State().GetPermanentControlID(); }
    int GUIUtility_Internal_GetHotControl() { return State().GetHotControl(); }
    void GUIUtility_Internal_SetHotControl(int id) { State().SetHotControl(id); }
    // The keyboard control is a plain field that is read and written directly, while the hot
    // control above goes through GUIState methods.
    int GUIUtility_get_keyboardControl() { return State().keyboardControl; }
    void GUIUtility_set_keyboardControl(int id) { State().keyboardControl = id; }
    MonoBoolean GUIUtility_get_mouseUsed() { return State().mouseUsed != 0; }
    void GUIUtility_set_mouseUsed(MonoBoolean used) { State().mouseUsed = used ? 1 : 0; }
    MonoBoolean GUIUtility_get_hasModalWindow() { return State().HasModalWindow(); }
    int GUIUtility_Internal_GetGUIDepth() { return State().guiDepth; }
    void GUIUtility_SetDidGUIWindowsEatLastEvent(MonoBoolean eaten)
    {
        // Without a GUI manager there is nobody to tell, and the flag is dropped.
        if (GUIManager* manager = GetGUIManagerPtr())
            manager->SetDidGUIWindowsEatLastEvent(eaten != 0);
    }
    // This flag belongs to the input manager, not to GUIState.
    MonoBoolean GUIUtility_get_textFieldInput() { return GetInputManager().GetTextFieldInput(); }
    void GUIUtility_set_textFieldInput(MonoBoolean input) { GetInputManager().SetTextFieldInput(input != 0); }
    // Clipboard text passes through std::string in both directions, using the same conversions as
    // control names.
    MonoString* GUIUtility_get_systemCopyBuffer() { return StdStringToScriptingString(GetCopyBuffer()); }
    void GUIUtility_set_systemCopyBuffer(MonoString* text) { SetCopyBuffer(ScriptingStringToStdString(text)); }

    // The clip stack of the current pass; points are converted in place, the matrix goes by value.
    GUIClipState& Clip() { return State().clip; }
    // Each Push needs a matching Pop on the same clip state. Push, Pop and SetMatrix also
    // dereference the current event, so they may run only while State().event is set; Clip, Unclip
    // and GetMatrix need just the clip state.
    void GUIClip_Push(const Rectf* screenRect, const Vector2f* scrollOffset, const Vector2f* renderOffset,
                      MonoBoolean resetOffset)
    {
        GUIClip::Push(Clip(), *State().event, *screenRect, *scrollOffset, *renderOffset, resetOffset != 0);
    }
    void GUIClip_Pop() { GUIClip::Pop(Clip(), *State().event); }
    // The point is both input and output. Unclip and Clip are separate conversions over the same
    // stack, so the result depends on what is pushed at that moment.
    void GUIClip_Unclip(Vector2f* point) { *point = GUIClip::Unclip(Clip(), *point); }
    void GUIClip_Clip(Vector2f* point) { *point = GUIClip::Clip(Clip(), *point); }
    Matrix4x4f GUIClip_GetMatrix() { return GUIClip::GetMatrix(Clip()); }
    void GUIClip_SetMatrix(const Matrix4x4f* matrix) { GUIClip::SetMatrix(Clip(), *State().event, *matrix); }

    // The speed is a constant, so no settings object is read.
    float GUISettings_Internal_GetCursorFlashSpeed() { return 2.0f; }

    // The wrapper already bound to the built-in skin of the slot: a script object gets its wrapper when its
    // script is instantiated, so none is made here.
    MonoObject* GUIUtility_Internal_GetBuiltinSkin(int index)
    {
        // Null comes back both when the slot has no skin and when the skin has no wrapper yet.
        Object* skin = GetBuiltinSkin(index);
        return skin != nullptr ? skin->GetManagedWrapper() : nullptr;
    }

    MonoObject* GUIUtility_Internal_GetDefaultSkin(int)
    {
        // The argument is ignored: the default skin is whichever one sits in built-in slot 0.
        return GUIUtility_Internal_GetBuiltinSkin(0);
    }

    // Windows. A script style hands over the native style it holds; a style whose native one is gone raises.
    bool WindowStyle(MonoObject* style, GUIStyle*& native)
    {
        // The output is cleared first, so the early returns that report success leave the caller
        // with no native style instead of an unset pointer.
        native = nullptr;
        if (style == nullptr)
            return true;
        // The class and offset are kept between calls, as in MonoGUIContentToTempNative, and
        // looked up again only when the style's class changes.
        static MonoClass* s_Class = nullptr;
        static int s_PointerOffset = -1;
        MonoClass* klass = mono_object_get_class(style);
        if (klass != s_Class)
        {
            s_Class = klass;
            s_PointerOffset = FieldOffset(klass, "m_Ptr");
        }
        // A class without an m_Ptr field is treated like a null style: the window goes on without
        // a native one.
        if (s_PointerOffset < 0)
            return true;
        // A null m_Ptr is not skipped the way ControlStyle skips address 0; it goes through the
        // live check, and a null result stops the window.
        native = LiveGUIStyleOrRaise(ReadField<void*>(style, s_PointerOffset));
        return native != nullptr;
    }

    // Shared path for normal and modal windows. The rectangle that comes back is what the script
    // uses next, so both exits return one.
    Rectf GUI_DoWindowCommon(int id, const Rectf* clientRect, MonoObject* function, MonoObject* content,
        MonoObject* style, MonoObject* skin, bool forceRect, bool modal)
    {
        GUIStyle* native = nullptr;
        // On a bad style the script gets its own rectangle back unchanged, and no window is
        // registered by this call.
        if (!WindowStyle(style, native))
            return *clientRect;
        // The managed style travels along with the native one taken from it. The content argument
        // is the shared temporary, so DoWindow must take what it needs from it before another
        // conversion happens.
        return DoWindow(id, *clientRect, function, MonoGUIContentToTempNative(content), native, style, skin, forceRect,
            modal);
    }

    Rectf GUI_DoWindow(int id, const Rectf* clientRect, MonoObject* function, MonoObject* content, MonoObject* style,
        MonoObject* skin, MonoBoolean forceRect)
    {
        return GUI_DoWindowCommon(id, clientRect, function, content, style, skin, forceRect != 0, false);
    }

    Rectf GUI_DoModalWindow(int id, const Rectf* clientRect, MonoObject* function, MonoObject* content,
        MonoObject* style, MonoObject* skin)
    {
        // Scripts cannot choose forceRect for a modal window: it is fixed to true, as is the modal
        // flag.
        return GUI_DoWindowCommon(id, clientRect, function, content, style, skin, true, true);
    }

    void GUI_DragWindow(const Rectf* position) { DragWindow(*position); }
    void GUI_BringWindowToFront(int id) { BringWindowToFront(id); }
    void GUI_BringWindowToBack(int id) { BringWindowToBack(id); }
    void GUI_FocusWindow(int id) { FocusWindow(id); }
    // Giving up focus uses the same call as taking it, with -1 in place of a window id.
    void GUI_UnfocusWindow() { FocusWindow(-1); }
    // BeginWindows and EndWindows form a pair around the windows of a pass; the script has no say
    // in their flags.
    void GUI_Internal_BeginWindows() { BeginWindows(false, true); }
    void GUI_Internal_EndWindows() { EndWindows(true); }
    Rectf GUILayoutUtility_Internal_GetWindowRect(int id) { return GetWindowRect(id); }
    // Moving a window by id returns nothing; Internal_GetWindowRect reads the rectangle for an id.
    void GUILayoutUtility_Internal_MoveWindow(int id, const Rectf* rect) { MoveWindow(id, *rect); }

    const InternalCallEntry kGUILayoutUtilityCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.GUILayoutUtility::Internal_GetWindowRect",
            GUILayoutUtility_Internal_GetWindowRect),
        NERRA_INTERNAL_CALL("NerraEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow",
            GUILayoutUtility_Internal_MoveWindow),
    };

    // The single GUISettings call is registered in this table together with the clip calls, so it
    // becomes available through kGUIClipBindings.
    const InternalCallEntry kGUIClipCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.GUIClip::INTERNAL_CALL_Push", GUIClip_Push),
        NERRA_INTERNAL_CALL("NerraEngine.GUIClip::Pop", GUIClip_Pop),
        NERRA_INTERNAL_CALL("NerraEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2", GUIClip_Unclip),
        NERRA_INTERNAL_CALL("NerraEngine.GUIClip::INTERNAL_CALL_Clip_Vector2", GUIClip_Clip),
        NERRA_INTERNAL_CALL("NerraEngine.GUIClip::GetMatrix", GUIClip_GetMatrix),
        NERRA_INTERNAL_CALL("NerraEngine.GUIClip::INTERNAL_CALL_SetMatrix", GUIClip_SetMatrix),
        NERRA_INTERNAL_CALL("NerraEngine.GUISettings::Internal_GetCursorFlashSpeed", GUISettings_Internal_GetCursorFlashSpeed),
    };

    void GUI_InitializeGUIClipTexture() { InitializeGUIClipTexture(); }
    // These wrappers are created when missing, unlike those of the built-in skins. The managed
    // blendMaterial is the native clip material.
    MonoObject* GUI_get_blendMaterial() { return GetOrCreateManagedWrapper(GetGUIClipMaterial()); }
    MonoObject* GUI_get_blitMaterial() { return GetOrCreateManagedWrapper(GetGUIBlitMaterial()); }

    // In this table, entries with the INTERNAL_ prefix in capitals take their rectangles and
    // colours by pointer, so a function that changes between pointer and value needs its managed
    // declaration changed too.
    const InternalCallEntry kGUICalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.GUI::INTERNAL_get_color", GUI_get_color),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::INTERNAL_set_color", GUI_set_color),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::INTERNAL_get_backgroundColor", GUI_get_backgroundColor),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::INTERNAL_set_backgroundColor", GUI_set_backgroundColor),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::INTERNAL_get_contentColor", GUI_get_contentColor),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::INTERNAL_set_contentColor", GUI_set_contentColor),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::get_changed", GUI_get_changed),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::set_changed", GUI_set_changed),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::get_enabled", GUI_get_enabled),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::set_enabled", GUI_set_enabled),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::get_depth", GUI_get_depth),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::set_depth", GUI_set_depth),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::Internal_GetTooltip", GUI_Internal_GetTooltip),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::Internal_GetMouseTooltip", GUI_Internal_GetMouseTooltip),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::Internal_SetTooltip", GUI_Internal_SetTooltip),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::get_usePageScrollbars", GUI_get_usePageScrollbars),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::InternalRepaintEditorWindow", GUI_InternalRepaintEditorWindow),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::INTERNAL_CALL_DoLabel", GUI_DoLabel),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::INTERNAL_CALL_DoButton", GUI_DoButton),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::INTERNAL_CALL_DoToggle", GUI_DoToggle),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::SetNextControlName", GUI_SetNextControlName),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::GetNameOfFocusedControl", GUI_GetNameOfFocusedControl),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::FocusControl", GUI_FocusControl),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::InitializeGUIClipTexture", GUI_InitializeGUIClipTexture),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::get_blendMaterial", GUI_get_blendMaterial),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::get_blitMaterial", GUI_get_blitMaterial),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::INTERNAL_CALL_DoWindow", GUI_DoWindow),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::INTERNAL_CALL_DoModalWindow", GUI_DoModalWindow),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::INTERNAL_CALL_DragWindow", GUI_DragWindow),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::BringWindowToFront", GUI_BringWindowToFront),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::BringWindowToBack", GUI_BringWindowToBack),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::FocusWindow", GUI_FocusWindow),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::UnfocusWindow", GUI_UnfocusWindow),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::Internal_BeginWindows", GUI_Internal_BeginWindows),
        NERRA_INTERNAL_CALL("NerraEngine.GUI::Internal_EndWindows", GUI_Internal_EndWindows),
    };

    // Control ids, input flags, skins and the clipboard share this table. The two calls with empty
    // bodies are listed as well, so managed code that calls them still finds a target.
    const InternalCallEntry kGUIUtilityCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::GetControlID", GUIUtility_GetControlID),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::Internal_GetDefaultSkin", GUIUtility_Internal_GetDefaultSkin),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::Internal_GetBuiltinSkin", GUIUtility_Internal_GetBuiltinSkin),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2",
            GUIUtility_GetNextControlID2),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::GetPermanentControlID", GUIUtility_GetPermanentControlID),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::Internal_GetHotControl", GUIUtility_Internal_GetHotControl),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::Internal_SetHotControl", GUIUtility_Internal_SetHotControl),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::get_keyboardControl", GUIUtility_get_keyboardControl),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::set_keyboardControl", GUIUtility_set_keyboardControl),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::get_mouseUsed", GUIUtility_get_mouseUsed),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::set_mouseUsed", GUIUtility_set_mouseUsed),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::get_hasModalWindow", GUIUtility_get_hasModalWindow),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::Internal_GetGUIDepth", GUIUtility_Internal_GetGUIDepth),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::SetDidGUIWindowsEatLastEvent",
            GUIUtility_SetDidGUIWindowsEatLastEvent),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::get_textFieldInput", GUIUtility_get_textFieldInput),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::set_textFieldInput", GUIUtility_set_textFieldInput),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::get_systemCopyBuffer", GUIUtility_get_systemCopyBuffer),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::set_systemCopyBuffer", GUIUtility_set_systemCopyBuffer),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::UpdateUndoName", GUIUtility_UpdateUndoName),
        NERRA_INTERNAL_CALL("NerraEngine.GUIUtility::Internal_ExitGUI", GUIUtility_Internal_ExitGUI),
    };
}

// One exported table per array. A new function becomes reachable from scripts by adding it to one
// of these arrays, and a new array needs its own line here.
NERRA_INTERNAL_CALL_TABLE(kGUIBindings, kGUICalls);
NERRA_INTERNAL_CALL_TABLE(kGUILayoutUtilityBindings, kGUILayoutUtilityCalls);
NERRA_INTERNAL_CALL_TABLE(kGUIUtilityBindings, kGUIUtilityCalls);
NERRA_INTERNAL_CALL_TABLE(kGUIClipBindings, kGUIClipCalls);
