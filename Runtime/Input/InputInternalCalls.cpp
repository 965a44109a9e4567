/*
 * Binds two script methods to native functions that read the touch slots, raising a script
 * exception for a bad index.
 */
#include "Runtime/Input/InputInternalCalls.h"

#include <mono/metadata/loader.h>

#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
    int Input_get_touchCount()
    {
        return GetActiveTouchCount();
    }

    TouchRecord Input_GetTouch(int index)
    {
        // Zeroed first, so the record has defined contents even where GetTouch is not called.
        TouchRecord touch = {};
        if (index < 0 || index >= GetActiveTouchCount())
            RaiseNerraException("Index out of bounds.");
        else if (!GetTouch(index, touch))
            RaiseNerraException("Internal error.");
        return touch;
    }
}

void RegisterInputInternalCalls()
{
    // Mono finds the function by this exact namespace, class and method name.
    mono_add_internal_call("NerraEngine.Input::get_touchCount", reinterpret_cast<const void*>(&Input_get_touchCount));
    mono_add_internal_call("NerraEngine.Input::GetTouch", reinterpret_cast<const void*>(&Input_GetTouch));
}
