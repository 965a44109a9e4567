// NerraEngine.LayerMask: layers by name.

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // Resolves a layer name for scripts: the managed string becomes a C++ string, and
    // LayerNameToIndex's result goes back unchanged, with nothing kept between calls.
    int LayerMask_NameToLayer(MonoString* layerName)
    {
        return LayerNameToIndex(ScriptingStringToCpp(layerName));
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.LayerMask::NameToLayer", LayerMask_NameToLayer),
    };
}

NERRA_INTERNAL_CALL_TABLE(kLayerMaskBindings, kCalls);
