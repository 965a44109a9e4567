// NerraEngine.UnhandledExceptionHandler: the native end of the managed handler.

#include "Runtime/Platform/Platform.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    // An unhandled managed exception on the main thread ends the process with a crash report.
    void UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
    {
        if (Thread::CurrentThreadIsMainThread())
            ShellForceCrash();
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
            UnhandledExceptionHandler_NativeUnhandledExceptionHandler),
    };
}

NERRA_INTERNAL_CALL_TABLE(kUnhandledExceptionHandlerBindings, kCalls);
