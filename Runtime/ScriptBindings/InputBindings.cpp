// NerraEngine.Input: the touches of this frame.

#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    int Input_get_touchCount()
    {
        return GetActiveTouchCount();
    }

    TouchRecord Input_GetTouch(int index)
    {
        TouchRecord touch = {};
        if (index < 0 || index >= GetActiveTouchCount())
            RaiseNerraException("Index out of bounds.");
        else if (!GetTouch(index, touch))
            RaiseNerraException("Internal error.");
        return touch;
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Input::get_touchCount", Input_get_touchCount),
        NERRA_INTERNAL_CALL("NerraEngine.Input::GetTouch", Input_GetTouch),
    };
}

NERRA_INTERNAL_CALL_TABLE(kInputBindings, kCalls);
