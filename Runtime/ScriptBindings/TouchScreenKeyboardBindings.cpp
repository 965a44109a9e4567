// NerraEngine.TouchScreenKeyboard: each managed keyboard is a handle object of its OnScreenKeyboard.
// A keyboard without one answers the neutral values instead of raising.

#include <cstdint>
#include <string>

#include "Runtime/Input/OnScreenKeyboard.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"

namespace
{
    typedef ScriptRecords::TouchScreenKeyboard_InternalConstructorHelperArguments ConstructorArguments;

    // The registry kind of the keyboards the wrappers own: one whose wrapper is never finalised (the process ends
    // without the runtime's clean-up) is freed at shutdown.
    const char kKeyboardRecord = 0;

    void DeleteKeyboard(void* record)
    {
        delete static_cast<OnScreenKeyboard*>(record);
    }

    OnScreenKeyboard* GetKeyboard(MonoObject* self)
    {
        return static_cast<OnScreenKeyboard*>(GetHandleObjectAddress(self));
    }

    void TouchScreenKeyboard_InternalConstructorHelper(MonoObject* self, const ConstructorArguments* arguments,
        MonoString* text, MonoString* placeholder)
    {
        static const bool deleterSet = (SetLiveRecordDeleter(&kKeyboardRecord, &DeleteKeyboard), true);
        (void)deleterSet;
        if (self == nullptr || arguments == nullptr)
            return;
        OnScreenKeyboard* keyboard = new OnScreenKeyboard(arguments->keyboardType, arguments->autocorrection != 0,
            arguments->multiline != 0, arguments->secure != 0, arguments->alert != 0, ScriptingStringToCpp(text),
            ScriptingStringToCpp(placeholder));
        RegisterLiveRecord(keyboard, &kKeyboardRecord);
        SetHandleObjectAddress(self, keyboard);
    }

    // Also the finaliser's call: the record is taken atomically and freed once (not again when shutdown freed it).
    void TouchScreenKeyboard_Destroy(MonoObject* self)
    {
        OnScreenKeyboard* keyboard = static_cast<OnScreenKeyboard*>(TakeHandleObjectAddress(self));
        if (keyboard != nullptr && UnregisterLiveRecord(keyboard, &kKeyboardRecord))
            delete keyboard;
    }

    MonoString* TouchScreenKeyboard_get_text(MonoObject* self)
    {
        OnScreenKeyboard* keyboard = GetKeyboard(self);
        return StdStringToScriptingString(keyboard ? keyboard->GetText() : std::string());
    }

    void TouchScreenKeyboard_set_text(MonoObject* self, MonoString* text)
    {
        if (OnScreenKeyboard* keyboard = GetKeyboard(self))
            keyboard->SetText(ScriptingStringToCpp(text));
    }

    void TouchScreenKeyboard_set_hideInput(MonoBoolean hide)
    {
        OnScreenKeyboard::SetInputHidden(hide != 0);
    }

    MonoBoolean TouchScreenKeyboard_get_active(MonoObject* self)
    {
        OnScreenKeyboard* keyboard = GetKeyboard(self);
        return keyboard && keyboard->IsActive() ? 1 : 0;
    }

    void TouchScreenKeyboard_set_active(MonoObject* self, MonoBoolean active)
    {
        if (OnScreenKeyboard* keyboard = GetKeyboard(self))
            keyboard->SetActive(active != 0);
    }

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

    // The older keyboard class: its finaliser passes itself, so a null object is refused.
    void iPhoneKeyboard_Destroy(MonoObject* self)
    {
        if (CheckNotNullOrRaise(self) != nullptr)
            TouchScreenKeyboard_Destroy(self);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
            TouchScreenKeyboard_InternalConstructorHelper),
        NERRA_INTERNAL_CALL("NerraEngine.TouchScreenKeyboard::Destroy", TouchScreenKeyboard_Destroy),
        NERRA_INTERNAL_CALL("NerraEngine.TouchScreenKeyboard::get_text", TouchScreenKeyboard_get_text),
        NERRA_INTERNAL_CALL("NerraEngine.TouchScreenKeyboard::set_text", TouchScreenKeyboard_set_text),
        NERRA_INTERNAL_CALL("NerraEngine.TouchScreenKeyboard::set_hideInput", TouchScreenKeyboard_set_hideInput),
        NERRA_INTERNAL_CALL("NerraEngine.TouchScreenKeyboard::get_active", TouchScreenKeyboard_get_active),
        NERRA_INTERNAL_CALL("NerraEngine.TouchScreenKeyboard::set_active", TouchScreenKeyboard_set_active),
        NERRA_INTERNAL_CALL("NerraEngine.TouchScreenKeyboard::get_done", TouchScreenKeyboard_get_done),
        NERRA_INTERNAL_CALL("NerraEngine.TouchScreenKeyboard::get_wasCanceled", TouchScreenKeyboard_get_wasCanceled),
        NERRA_INTERNAL_CALL("NerraEngine.TouchScreenKeyboard::get_visible", TouchScreenKeyboard_get_visible),
    };

    const InternalCallEntry kIPhoneKeyboardCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.iPhoneKeyboard::Destroy", iPhoneKeyboard_Destroy),
    };
}

NERRA_INTERNAL_CALL_TABLE(kTouchScreenKeyboardBindings, kCalls);
NERRA_INTERNAL_CALL_TABLE(kIPhoneKeyboardBindings, kIPhoneKeyboardCalls);
