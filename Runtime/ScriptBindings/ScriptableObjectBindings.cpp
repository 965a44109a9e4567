// NerraEngine.ScriptableObject: the native side of a script object made with new.

#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    void ScriptableObject_Internal_CreateScriptableObject(MonoObject* self)
    {
        CreateNativeForScriptableObject(self);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.ScriptableObject::Internal_CreateScriptableObject",
            ScriptableObject_Internal_CreateScriptableObject),
    };
}

NERRA_INTERNAL_CALL_TABLE(kScriptableObjectBindings, kCalls);
