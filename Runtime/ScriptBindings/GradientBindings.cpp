// NerraEngine.Gradient: a handle object that owns its gradient.

#include "Runtime/Math/Gradient.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    void Gradient_Init(MonoObject* self)
    {
        CreateHandleObjectRecord<Gradient>(self);
    }

    void Gradient_Cleanup(MonoObject* self)
    {
        ReleaseHandleObjectRecord<Gradient>(self);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Gradient::Init", Gradient_Init),
        NERRA_INTERNAL_CALL("NerraEngine.Gradient::Cleanup", Gradient_Cleanup),
    };
}

NERRA_INTERNAL_CALL_TABLE(kGradientBindings, kCalls);
