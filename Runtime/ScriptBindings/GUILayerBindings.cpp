// NerraEngine.GUILayer: the GUI element under a screen position.

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    MonoObject* GUILayer_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* screenPosition)
    {
        // A failed conversion or a missing position ends the call with null, before the layer is
        // asked.
        GUILayer* layer = ManagedWrapperToOrRaise<GUILayer>(self);
        if (layer == nullptr || screenPosition == nullptr)
            return nullptr;
        // Only x and y take part in the test; z is ignored.
        GUIElement* element = layer->HitTest(screenPosition->x, screenPosition->y);
        // A miss answers null without touching the wrapper code.
        return element != nullptr ? GetOrCreateManagedWrapper(element) : nullptr;
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.GUILayer::INTERNAL_CALL_HitTest", GUILayer_INTERNAL_CALL_HitTest),
    };
}

NERRA_INTERNAL_CALL_TABLE(kGUILayerBindings, kCalls);
