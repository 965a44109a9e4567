// NerraEngine.Application: quitting.

#include "Runtime/Input/InputManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // The player loop ends the program after the frame in which the flag was seen.
    void Application_Quit()
    {
        if (InputManager* input = GetInputManagerPtr())
            input->SetShouldQuit(true);
    }

    void Application_CancelQuit()
    {
        if (InputManager* input = GetInputManagerPtr())
            input->SetShouldQuit(false);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Application::Quit", Application_Quit),
        NERRA_INTERNAL_CALL("NerraEngine.Application::CancelQuit", Application_CancelQuit),
    };
}

NERRA_INTERNAL_CALL_TABLE(kApplicationBindings, kCalls);
