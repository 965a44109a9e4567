// NerraEngine.LineRenderer: the two widths and the world-space flag.

#include "Runtime/Filters/LineRenderer.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // Forwards a line renderer's start and end width and its world-space flag from scripts to the
    // native component. Both calls do nothing more when the wrapper conversion gives null.
    NERRA_BINDING_CONVERSIONS(LineRenderer, LineRenderer)

    void LineRenderer_INTERNAL_CALL_SetWidth(MonoObject* self, float start, float end)
    {
        if (LineRenderer* line = ManagedWrapperToLineRendererOrRaise(self))
            line->SetWidth(start, end);
    }

    void LineRenderer_set_useWorldSpace(MonoObject* self, MonoBoolean value)
    {
        // MonoBoolean is an integer type, so the comparison turns a non-zero value such as 2 into
        // a plain true.
        if (LineRenderer* line = ManagedWrapperToLineRendererOrRaise(self))
            line->SetUseWorldSpace(value != 0);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.LineRenderer::INTERNAL_CALL_SetWidth", LineRenderer_INTERNAL_CALL_SetWidth),
        NERRA_INTERNAL_CALL("NerraEngine.LineRenderer::set_useWorldSpace", LineRenderer_set_useWorldSpace),
    };
}

NERRA_INTERNAL_CALL_TABLE(kLineRendererBindings, kCalls);
