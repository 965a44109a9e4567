// NerraEngine.Object: the engine-object equality and immediate destruction.

#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    MonoBoolean Object_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs)
    {
        return CompareBaseObjects(lhs, rhs) ? 1 : 0;
    }

    void Object_DestroyImmediate(MonoObject* object, MonoBoolean)
    {
        DestroyImmediateFromScript(object);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Object::CompareBaseObjects", Object_CompareBaseObjects),
        NERRA_INTERNAL_CALL("NerraEngine.Object::DestroyImmediate", Object_DestroyImmediate),
    };
}

NERRA_INTERNAL_CALL_TABLE(kObjectBindings, kCalls);
