// NerraEngine.MaterialPropertyBlock: the managed block lets go of its native block.

#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"

namespace
{
    // One reference less; the handle is cleared first, so a second call (or the finaliser after an
    // explicit call) releases nothing.
    void MaterialPropertyBlock_DestroyBlock(MonoObject* self)
    {
        ThreadSharedObject::Release(static_cast<MaterialPropertyBlock*>(TakeHandleObjectAddress(self)));
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.MaterialPropertyBlock::DestroyBlock", MaterialPropertyBlock_DestroyBlock),
    };
}

NERRA_INTERNAL_CALL_TABLE(kMaterialPropertyBlockBindings, kCalls);
