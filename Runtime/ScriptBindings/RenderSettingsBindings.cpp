// NerraEngine.RenderSettings: switching the level's fog.

#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // Passes the script's fog switch to the current render settings, taking any value but 0 as on;
    // without render settings the call does nothing.
    void RenderSettings_set_fog(MonoBoolean value)
    {
        if (RenderSettings* settings = GetRenderSettingsPtr())
            settings->SetFog(value != 0);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.RenderSettings::set_fog", RenderSettings_set_fog),
    };
}

NERRA_INTERNAL_CALL_TABLE(kRenderSettingsBindings, kCalls);
