// The internal calls of NerraEngine.Input that read the touch slots, and of NerraEngine.TouchScreenKeyboard:
// each managed keyboard keeps the address of its OnScreenKeyboard in its field m_Ptr (0 = none).

#include <cstdint>
#include <string>

#include <mono/metadata/loader.h>

#include "Runtime/Input/OnScreenKeyboard.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/ScriptingUtility.h"

namespace
{
    // The same count is the upper bound that Input_GetTouch checks its index against.
    int Input_get_touchCount()
    {
        return GetActiveTouchCount();
    }

    // The record goes back by value with no marshalling, so its layout must match the managed
    // struct field for field.
    TouchRecord Input_GetTouch(int index)
    {
        TouchRecord touch = {};
        // The range is tested first, so GetTouch sees only indices from 0 to count - 1. With two
        // touches, index 2 raises the first error; index 1 goes on to GetTouch, and a false result
        // raises the second. When GetTouch is not reached, the record stays zeroed.
        if (index < 0 || index >= GetActiveTouchCount())
            RaiseNerraException("Index out of bounds.");
        else if (!GetTouch(index, touch))
            RaiseNerraException("Internal error.");
        return touch;
    }

    // Read straight from memory that managed code fills, so order and width must match its struct:
    // five 32-bit values, 20 bytes. The four flags count as set for any nonzero value.
    struct ConstructorArguments
    {
        int32_t keyboardType;
        int32_t autocorrection;
        int32_t multiline;
        int32_t secure;
        int32_t alert;
    };

    // Looks the field up by name in the object's own class on each call. The result is null if
    // there is no such field, and both callers test for that.
    MonoClassField* PointerField(MonoObject* self)
    {
        return mono_class_get_field_from_name(mono_object_get_class(self), "m_Ptr");
    }

    OnScreenKeyboard* GetKeyboard(MonoObject* self)
    {
        if (self == nullptr)
            return nullptr;
        MonoClassField* field = PointerField(self);
        // Starting from null makes a missing field look the same as a keyboard that was never
        // created.
        void* pointer = nullptr;
        if (field)
            mono_field_get_value(self, field, &pointer);
        return static_cast<OnScreenKeyboard*>(pointer);
    }

    void SetKeyboard(MonoObject* self, OnScreenKeyboard* keyboard)
    {
        if (MonoClassField* field = PointerField(self))
        {
            // For a field holding a plain value, Mono wants the address of the value, so the
            // pointer is put in a local and its address is passed. A null keyboard stores 0.
            void* pointer = keyboard;
            mono_field_set_value(self, field, &pointer);
        }
    }

    // The new keyboard belongs to the managed object from here on and lives until
    // TouchScreenKeyboard_Destroy deletes it. Null strings become empty ones.
    void TouchScreenKeyboard_InternalConstructorHelper(MonoObject* self, const ConstructorArguments* arguments,
        MonoString* text, MonoString* placeholder)
    {
        OnScreenKeyboard* keyboard = new OnScreenKeyboard(arguments->keyboardType, arguments->autocorrection != 0,
            arguments->multiline != 0, arguments->secure != 0, arguments->alert != 0,
            text ? ScriptingStringToStdString(text) : std::string(),
            placeholder ? ScriptingStringToStdString(placeholder) : std::string());
        SetKeyboard(self, keyboard);
    }

    void TouchScreenKeyboard_Destroy(MonoObject* self)
    {
        if (OnScreenKeyboard* keyboard = GetKeyboard(self))
        {
            delete keyboard;
            // Resetting the field makes a second Destroy do nothing and lets the other calls see
            // that there is no keyboard, instead of following a dangling pointer.
            SetKeyboard(self, nullptr);
        }
    }

    // Without a keyboard the script gets an empty string, not null and not an exception.
    MonoString* TouchScreenKeyboard_get_text(MonoObject* self)
    {
        OnScreenKeyboard* keyboard = GetKeyboard(self);
        return StdStringToScriptingString(keyboard ? keyboard->GetText() : std::string());
    }

    // Null text clears the keyboard's text. Without a keyboard the new text is dropped silently.
    void TouchScreenKeyboard_set_text(MonoObject* self, MonoString* text)
    {
        if (OnScreenKeyboard* keyboard = GetKeyboard(self))
            keyboard->SetText(text ? ScriptingStringToStdString(text) : std::string());
    }

    // Takes no self: the setting is static and is not tied to one keyboard.
    void TouchScreenKeyboard_set_hideInput(MonoBoolean hide)
    {
        OnScreenKeyboard::SetInputHidden(hide != 0);
    }

    MonoBoolean TouchScreenKeyboard_get_active(MonoObject* self)
    {
        OnScreenKeyboard* keyboard = GetKeyboard(self);
        // The && binds tighter than ?:, so a missing keyboard gives 0 without being dereferenced.
        return keyboard && keyboard->IsActive() ? 1 : 0;
    }

    void TouchScreenKeyboard_set_active(MonoObject* self, MonoBoolean active)
    {
        if (OnScreenKeyboard* keyboard = GetKeyboard(self))
            keyboard->SetActive(active != 0);
    }

    // After Destroy this reads 0, just as active and wasCanceled do, so 0 does not prove that a
    // keyboard is still open.
    MonoBoolean TouchScreenKeyboard_get_done(MonoObject* self)
    {
        OnScreenKeyboard* keyboard = GetKeyboard(self);
        return keyboard && keyboard->IsDone() ? 1 : 0;
    }

    MonoBoolean TouchScreenKeyboard_get_wasCanceled(MonoObject* self)
    {
        OnScreenKeyboard* keyboard = GetKeyboard(self);
        return keyboard && keyboard->WasCanceled() ? 1 : 0;
    }

    MonoBoolean TouchScreenKeyboard_get_visible()
    {
        return OnScreenKeyboard::IsVisible() ? 1 : 0;
    }

    // The unnamed namespace keeps this helper private to the file, so it does not clash with the
    // one of the same name in EngineInternalCalls.cpp.
    template<class Function>
    void Register(const char* name, Function function)
    {
        mono_add_internal_call(name, reinterpret_cast<const void*>(function));
    }
}

// Runs as part of RegisterAllInternalCalls. Each string must match the managed class and method
// name exactly.
void RegisterInputInternalCalls()
{
    Register("NerraEngine.Input::get_touchCount", &Input_get_touchCount);
    Register("NerraEngine.Input::GetTouch", &Input_GetTouch);
    Register("NerraEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
        &TouchScreenKeyboard_InternalConstructorHelper);
    Register("NerraEngine.TouchScreenKeyboard::Destroy", &TouchScreenKeyboard_Destroy);
    Register("NerraEngine.TouchScreenKeyboard::get_text", &TouchScreenKeyboard_get_text);
    Register("NerraEngine.TouchScreenKeyboard::set_text", &TouchScreenKeyboard_set_text);
    Register("NerraEngine.TouchScreenKeyboard::set_hideInput", &TouchScreenKeyboard_set_hideInput);
    Register("NerraEngine.TouchScreenKeyboard::get_active", &TouchScreenKeyboard_get_active);
    Register("NerraEngine.TouchScreenKeyboard::set_active", &TouchScreenKeyboard_set_active);
    Register("NerraEngine.TouchScreenKeyboard::get_done", &TouchScreenKeyboard_get_done);
    Register("NerraEngine.TouchScreenKeyboard::get_wasCanceled", &TouchScreenKeyboard_get_wasCanceled);
    Register("NerraEngine.TouchScreenKeyboard::get_visible", &TouchScreenKeyboard_get_visible);
}
