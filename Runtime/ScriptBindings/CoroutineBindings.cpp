// NerraEngine.Coroutine: the finaliser's release of the native coroutine.

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // Runs on the finaliser thread; the address is taken atomically, so a second release does nothing.
    void Coroutine_ReleaseCoroutine(MonoObject* self)
    {
        if (Coroutine* coroutine = static_cast<Coroutine*>(TakeHandleObjectAddress(self)))
            Coroutine::ReleaseFromManaged(coroutine);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Coroutine::ReleaseCoroutine", Coroutine_ReleaseCoroutine),
    };
}

NERRA_INTERNAL_CALL_TABLE(kCoroutineBindings, kCalls);
