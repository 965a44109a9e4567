// NerraEngine.Gizmos: the player draws no gizmos.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // Both functions are empty but stay listed in kCalls, so the script names still resolve to a
    // native function. The pointers are not read, so their values, null included, have no effect.
    void Gizmos_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*)
    {
    }

    void Gizmos_INTERNAL_set_color(const ColorRGBAf*)
    {
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Gizmos::INTERNAL_CALL_DrawLine", Gizmos_INTERNAL_CALL_DrawLine),
        NERRA_INTERNAL_CALL("NerraEngine.Gizmos::INTERNAL_set_color", Gizmos_INTERNAL_set_color),
    };
}

NERRA_INTERNAL_CALL_TABLE(kGizmosBindings, kCalls);
