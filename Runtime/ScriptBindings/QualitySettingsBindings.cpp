// NerraEngine.QualitySettings: switching the quality level and the colour space in effect.

#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // The level is clamped to the defined ones and remembered in the preferences.
    void QualitySettings_SetQualityLevel(int level, MonoBoolean applyExpensiveChanges)
    {
        if (QualitySettings* settings = GetQualitySettings())
            settings->SetCurrentIndex(level, applyExpensiveChanges != 0);
    }

    // 0 gamma, 1 linear; gamma on a device without linear support.
    int QualitySettings_get_activeColorSpace()
    {
        const PlayerSettings* settings = GetPlayerSettings();
        return settings ? settings->GetActiveColorSpace() : 0;
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.QualitySettings::SetQualityLevel", QualitySettings_SetQualityLevel),
        NERRA_INTERNAL_CALL("NerraEngine.QualitySettings::get_activeColorSpace",
            QualitySettings_get_activeColorSpace),
    };
}

NERRA_INTERNAL_CALL_TABLE(kQualitySettingsBindings, kCalls);
