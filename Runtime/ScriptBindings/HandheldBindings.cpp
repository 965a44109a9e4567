// NerraEngine.Handheld and NerraEngine.iPhone: full-screen movies and the device generation.

#include "Runtime/Math/Color.h"
#include "Runtime/Misc/DeviceServices.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // Always true: a movie the shell refuses or cannot play is not reported to the script.
    MonoBoolean Handheld_INTERNAL_CALL_PlayFullScreenMovie(MonoString* path, const ColorRGBAf* color, int controlMode,
        int scalingMode)
    {
        // A null color falls back to zero in all four channels, alpha included.
        const ColorRGBA32 bytes = color ? ToColorRGBA32(*color) : ColorRGBA32(0, 0, 0, 0);
        // Copying the channels one by one fixes the order as r, g, b, a, whatever the member order
        // of ColorRGBA32.
        const uint8_t channels[4] = { bytes.r, bytes.g, bytes.b, bytes.a };
        // The shell may have set no launch function, in which case nothing plays. The path string
        // and channels live only for the duration of this call, so a launch function that needs
        // them later must copy them.
        if (const auto launch = GetDeviceShellCalls().launchFullScreenMovie)
            launch(ScriptingStringToCpp(path).c_str(), channels, controlMode, scalingMode);
        return 1;
    }

    int iPhone_get_generation()
    {
        return GetDeviceGeneration();
    }

    // The two script classes have separate tables, each exported by its own line below.
    const InternalCallEntry kHandheldCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Handheld::INTERNAL_CALL_PlayFullScreenMovie",
            Handheld_INTERNAL_CALL_PlayFullScreenMovie),
    };

    const InternalCallEntry kIPhoneCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.iPhone::get_generation", iPhone_get_generation),
    };
}

NERRA_INTERNAL_CALL_TABLE(kHandheldBindings, kHandheldCalls);
NERRA_INTERNAL_CALL_TABLE(kIPhoneBindings, kIPhoneCalls);
