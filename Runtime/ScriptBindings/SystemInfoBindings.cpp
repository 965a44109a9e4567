// NerraEngine.SystemInfo: the device and what its graphics context offers.

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    using Nerra::GetGraphicsCaps;

    MonoString* SystemInfo_get_operatingSystem()
    {
        return StdStringToScriptingString(GetOperatingSystemDescription());
    }

    MonoString* SystemInfo_get_deviceModel()
    {
        // The model arrives as a C string, unlike the two std::string values around it, hence the
        // different conversion.
        return CStringToScriptingString(GetDeviceModel());
    }

    MonoString* SystemInfo_get_deviceUniqueIdentifier()
    {
        return StdStringToScriptingString(GetDeviceUniqueIdentifier());
    }

    MonoString* SystemInfo_get_graphicsDeviceVersion()
    {
        // Reports the version string held in the graphics caps, so it is no more current than
        // those caps.
        return StdStringToScriptingString(GetGraphicsCaps().fixedVersionString);
    }

    int SystemInfo_get_graphicsShaderLevel()
    {
        // The caps' shader level is passed through as a plain number, with no mapping in between.
        return GetGraphicsCaps().shaderCaps;
    }

    MonoBoolean SystemInfo_get_supportsRenderTextures()
    {
        // Asks the RenderTexture class and not the caps. The image-effect and format queries below
        // build on the same switch.
        return RenderTexture::IsEnabled() ? 1 : 0;
    }

    MonoBoolean SystemInfo_get_supportsImageEffects()
    {
        // Both conditions must hold: render textures are enabled and the caps report some
        // non-power-of-two support. A support level of 0 gives false even with render textures on;
        // 1 or more gives true.
        return RenderTexture::IsEnabled() && GetGraphicsCaps().npotRenderTextureSupport > 0 ? 1 : 0;
    }

    MonoBoolean SystemInfo_get_supports3DTextures()
    {
        // Depends on the caps alone, so the answer stays the same when render textures are
        // disabled.
        return GetGraphicsCaps().has3DTexture ? 1 : 0;
    }

    MonoBoolean SystemInfo_get_supportsComputeShaders()
    {
        return GetGraphicsCaps().hasComputeShaders ? 1 : 0;
    }

    MonoBoolean SystemInfo_SupportsRenderTextureFormat(int format)
    {
        // One unsigned comparison covers both ends of the range. A format of -1 becomes 4294967295
        // and is rejected like any value at or above the count. The test has to come before the
        // array lookup below.
        if (unsigned(format) >= unsigned(Nerra::kCapsRenderTextureFormatCount))
        {
            RaiseArgumentException("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
            // Raising does not leave this function, so without the return an out-of-range format
            // would go on to index the caps array.
            return 0;
        }
        // A valid format is still reported as unsupported while render textures are disabled,
        // whatever the caps entry says.
        return RenderTexture::IsEnabled() && GetGraphicsCaps().supportsRenderTextureFormat[format] ? 1 : 0;
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.SystemInfo::get_operatingSystem", SystemInfo_get_operatingSystem),
        NERRA_INTERNAL_CALL("NerraEngine.SystemInfo::get_deviceModel", SystemInfo_get_deviceModel),
        NERRA_INTERNAL_CALL("NerraEngine.SystemInfo::get_deviceUniqueIdentifier",
            SystemInfo_get_deviceUniqueIdentifier),
        NERRA_INTERNAL_CALL("NerraEngine.SystemInfo::get_graphicsDeviceVersion", SystemInfo_get_graphicsDeviceVersion),
        NERRA_INTERNAL_CALL("NerraEngine.SystemInfo::get_graphicsShaderLevel", SystemInfo_get_graphicsShaderLevel),
        NERRA_INTERNAL_CALL("NerraEngine.SystemInfo::get_supportsRenderTextures", SystemInfo_get_supportsRenderTextures),
        NERRA_INTERNAL_CALL("NerraEngine.SystemInfo::get_supportsImageEffects", SystemInfo_get_supportsImageEffects),
        NERRA_INTERNAL_CALL("NerraEngine.SystemInfo::get_supports3DTextures", SystemInfo_get_supports3DTextures),
        NERRA_INTERNAL_CALL("NerraEngine.SystemInfo::get_supportsComputeShaders",
            SystemInfo_get_supportsComputeShaders),
        NERRA_INTERNAL_CALL("NerraEngine.SystemInfo::SupportsRenderTextureFormat",
            SystemInfo_SupportsRenderTextureFormat),
    };
}

NERRA_INTERNAL_CALL_TABLE(kSystemInfoBindings, kCalls);
