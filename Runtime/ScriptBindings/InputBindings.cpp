// NerraEngine.Input: keys, axes, buttons, the mouse, typed and composition text, and the touches of
// this frame.

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // Picks which InputManager query ReadKeyCode makes, so the key and mouse button entry points
    // can share one range check.
    enum KeyRead
    {
        kKeyHeldOrDown,
        kKeyDown,
        kKeyUp,
    };

    // Codes 1 to 569 read their set, 0 is false, anything else raises.
    MonoBoolean ReadKeyCode(int code, KeyRead read)
    {
        // Zero is tested before the range check, so it is a quiet false and not an error.
        // KeyNameToKeyCode also answers 0 for an unknown name, which GetKeyDownString has to catch
        // itself.
        if (code == 0)
            return 0;
        // The count is one past the last valid code: 569 is read, while 570 and -1 raise.
        if (code < 0 || code >= kKeyCodeCount)
        {
            RaiseNerraException("Invalid KeyCode enum.");
            return 0;
        }
        const InputManager& input = GetInputManager();
        switch (read)
        {
        case kKeyHeldOrDown: return input.GetKey(code) ? 1 : 0;
        case kKeyDown: return input.GetKeyDown(code) ? 1 : 0;
        case kKeyUp: return input.GetKeyUp(code) ? 1 : 0;
        }
        // Reached only if read holds none of the three enum values, since every case above
        // returns.
        return 0;
    }

    // Buttons 0 to 246 map onto key codes 323 to 569; others are false (323 + index would overflow
    // for the largest indices, so the index is tested first).
    MonoBoolean ReadMouseButton(int button, KeyRead read)
    {
        // With 570 codes and buttons starting at 323, the limit is 247, so button 246 is the last
        // one read. Unlike a bad key code, a bad button is false without an exception.
        if (button < 0 || button >= kKeyCodeCount - kMouseButtonKeyCode)
            return 0;
        // Button 0 becomes code 323 and button 2 becomes 325. The sum always lies within the valid
        // codes, so the exception in ReadKeyCode cannot be raised from here.
        return ReadKeyCode(kMouseButtonKeyCode + button, read);
    }

    MonoBoolean Input_GetKeyInt(int key)
    {
        return ReadKeyCode(key, kKeyHeldOrDown);
    }

    MonoBoolean Input_GetKeyUpInt(int key)
    {
        return ReadKeyCode(key, kKeyUp);
    }

    MonoBoolean Input_GetKeyDownInt(int key)
    {
        return ReadKeyCode(key, kKeyDown);
    }

    MonoBoolean Input_GetKeyDownString(MonoString* name)
    {
        const std::string keyName = ScriptingStringToCpp(name);
        const int code = KeyNameToKeyCode(keyName);
        // Without this test an unknown name would go on as code 0, and ReadKeyCode would answer a
        // plain false, hiding a misspelled name from the script.
        if (code == 0)
        {
            RaiseNerraException("Input Key named: %s is unknown", keyName.c_str());
            return 0;
        }
        return ReadKeyCode(code, kKeyDown);
    }

    float Input_GetAxis(MonoString* name)
    {
        // The name is not checked here, so what an unknown axis gives is decided by InputManager.
        // The same holds for the two button functions below.
        return GetInputManager().GetAxis(ScriptingStringToCpp(name));
    }

    MonoBoolean Input_GetButtonDown(MonoString* name)
    {
        return GetInputManager().GetButtonDown(ScriptingStringToCpp(name)) ? 1 : 0;
    }

    MonoBoolean Input_GetButtonUp(MonoString* name)
    {
        return GetInputManager().GetButtonUp(ScriptingStringToCpp(name)) ? 1 : 0;
    }

    MonoBoolean Input_GetMouseButton(int button)
    {
        return ReadMouseButton(button, kKeyHeldOrDown);
    }

    MonoBoolean Input_GetMouseButtonDown(int button)
    {
        return ReadMouseButton(button, kKeyDown);
    }

    MonoBoolean Input_GetMouseButtonUp(int button)
    {
        return ReadMouseButton(button, kKeyUp);
    }

    void Input_INTERNAL_get_mousePosition(Vector3f* value)
    {
        // The mouse position has two components, but the script receives a Vector3, so z is always
        // 0.
        const Vector2f& position = GetInputManager().GetMousePosition();
        *value = Vector3f(position.x, position.y, 0.0f);
    }

    MonoString* Input_get_inputString()
    {
        return StdStringToScriptingString(GetInputManager().GetInputString());
    }

    TouchRecord Input_GetTouch(int index)
    {
        // Zeroed first, so that an index out of range returns an empty record and not leftover
        // stack contents.
        TouchRecord touch = {};
        // The range test comes first, so GetTouch sees only indexes from 0 to the count minus 1.
        // With two touches, 0 and 1 pass and 2 raises; with none, every index raises. The second
        // error covers an index in range that GetTouch still refuses.
        if (index < 0 || index >= GetActiveTouchCount())
            RaiseNerraException("Index out of bounds.");
        else if (!GetTouch(index, touch))
            RaiseNerraException("Internal error.");
        return touch;
    }

    int Input_get_touchCount()
    {
        // This is the same count that Input_GetTouch tests against, so a script looping from 0 up
        // to touchCount passes the range test as long as the count does not change.
        return GetActiveTouchCount();
    }

    void Input_set_imeCompositionMode(int mode)
    {
        // The mode is handed on as a plain integer, with no range check here.
        GetInputManager().SetIMECompositionMode(mode);
    }

    MonoString* Input_get_compositionString()
    {
        return StdStringToScriptingString(GetInputManager().GetCompositionString());
    }

    void Input_INTERNAL_set_compositionCursorPos(const Vector2f* position)
    {
        GetInputManager().SetCompositionCursorPos(*position);
    }

    // The Int and String suffixes belong to the registered names: the key functions that take a
    // code and the one that takes a name are separate entries, not overloads.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Input::GetKeyInt", Input_GetKeyInt),
        NERRA_INTERNAL_CALL("NerraEngine.Input::GetKeyUpInt", Input_GetKeyUpInt),
        NERRA_INTERNAL_CALL("NerraEngine.Input::GetKeyDownInt", Input_GetKeyDownInt),
        NERRA_INTERNAL_CALL("NerraEngine.Input::GetKeyDownString", Input_GetKeyDownString),
        NERRA_INTERNAL_CALL("NerraEngine.Input::GetAxis", Input_GetAxis),
        NERRA_INTERNAL_CALL("NerraEngine.Input::GetButtonDown", Input_GetButtonDown),
        NERRA_INTERNAL_CALL("NerraEngine.Input::GetButtonUp", Input_GetButtonUp),
        NERRA_INTERNAL_CALL("NerraEngine.Input::GetMouseButton", Input_GetMouseButton),
        NERRA_INTERNAL_CALL("NerraEngine.Input::GetMouseButtonDown", Input_GetMouseButtonDown),
        NERRA_INTERNAL_CALL("NerraEngine.Input::GetMouseButtonUp", Input_GetMouseButtonUp),
        NERRA_INTERNAL_CALL("NerraEngine.Input::INTERNAL_get_mousePosition", Input_INTERNAL_get_mousePosition),
        NERRA_INTERNAL_CALL("NerraEngine.Input::get_inputString", Input_get_inputString),
        NERRA_INTERNAL_CALL("NerraEngine.Input::GetTouch", Input_GetTouch),
        NERRA_INTERNAL_CALL("NerraEngine.Input::get_touchCount", Input_get_touchCount),
        NERRA_INTERNAL_CALL("NerraEngine.Input::set_imeCompositionMode", Input_set_imeCompositionMode),
        NERRA_INTERNAL_CALL("NerraEngine.Input::get_compositionString", Input_get_compositionString),
        NERRA_INTERNAL_CALL("NerraEngine.Input::INTERNAL_set_compositionCursorPos",
            Input_INTERNAL_set_compositionCursorPos),
    };
}

NERRA_INTERNAL_CALL_TABLE(kInputBindings, kCalls);
