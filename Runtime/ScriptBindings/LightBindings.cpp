// NerraEngine.Light: the light's colour and intensity.

#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // Lets scripts read and write a light's colour and intensity. A call first turns the managed
    // wrapper into its native Light and touches the light only when that gives a non-null pointer;
    // colours travel through a pointer, intensity by value.
    NERRA_BINDING_CONVERSIONS(Light, Light)

    void Light_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
    {
        // When there is no light, the caller's colour record is left as it was.
        if (Light* light = ManagedWrapperToLightOrRaise(self))
            *value = light->GetColor();
    }

    void Light_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
    {
        if (Light* light = ManagedWrapperToLightOrRaise(self))
            light->SetColor(*value);
    }

    float Light_get_intensity(MonoObject* self)
    {
        Light* light = ManagedWrapperToLightOrRaise(self);
        // Without a light the answer is 0, so 0 alone does not prove a dark light.
        return light ? light->GetIntensity() : 0.0f;
    }

    void Light_set_intensity(MonoObject* self, float value)
    {
        if (Light* light = ManagedWrapperToLightOrRaise(self))
            light->SetIntensity(value);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Light::INTERNAL_get_color", Light_INTERNAL_get_color),
        NERRA_INTERNAL_CALL("NerraEngine.Light::INTERNAL_set_color", Light_INTERNAL_set_color),
        NERRA_INTERNAL_CALL("NerraEngine.Light::get_intensity", Light_get_intensity),
        NERRA_INTERNAL_CALL("NerraEngine.Light::set_intensity", Light_set_intensity),
    };
}

NERRA_INTERNAL_CALL_TABLE(kLightBindings, kCalls);
