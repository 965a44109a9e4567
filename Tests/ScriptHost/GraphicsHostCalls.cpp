// The host calls of class Nerra.Tests.Host.TestGraphics: what the device offers changed through the
// capability override, the colour-space setting, the main surface resized as the shell's view resizes it,
// and the shell's idle timer.

#include "Classes/Nerra/ShellGlue.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Tests/ScriptHost/HostCalls.h"

namespace
{
    // One edit of the capability record, made through the override the devices apply when created.
    struct CapsEdit
    {
        int renderTextureFormat = -1;
        bool renderTextureSupported = false;
        int linearColor = -1;
        int npotRenderTextures = -1;
        int shaderLevel = -1;
        int computeShaders = -1;
        int textures3D = -1;
        int renderToTexture = -1;
    };
    CapsEdit s_Edit;

    void ApplyEdit(Nerra::GraphicsCaps& caps)
    {
        if (s_Edit.renderTextureFormat >= 0)
            caps.supportsRenderTextureFormat[s_Edit.renderTextureFormat] = s_Edit.renderTextureSupported;
        if (s_Edit.linearColor >= 0)
            caps.hasLinearColor = s_Edit.linearColor != 0;
        if (s_Edit.npotRenderTextures >= 0)
            caps.npotRenderTextureSupport = s_Edit.npotRenderTextures;
        if (s_Edit.shaderLevel >= 0)
            caps.shaderCaps = s_Edit.shaderLevel;
        if (s_Edit.computeShaders >= 0)
            caps.hasComputeShaders = s_Edit.computeShaders != 0;
        if (s_Edit.textures3D >= 0)
            caps.has3DTexture = s_Edit.textures3D != 0;
        if (s_Edit.renderToTexture >= 0)
            caps.hasRenderToTexture = s_Edit.renderToTexture != 0;
    }

    void EditCaps(const CapsEdit& edit)
    {
        s_Edit = edit;
        Nerra::SetGraphicsCapsOverride(&ApplyEdit);
        Nerra::ApplyGraphicsCapsOverride(Nerra::GetGraphicsCaps());
        Nerra::SetGraphicsCapsOverride(nullptr);
        s_Edit = CapsEdit();
    }

    // Answers whether the format was supported before.
    MonoBoolean Graphics_SetRenderTextureFormatSupported(int format, MonoBoolean supported)
    {
        if (format < 0 || format >= Nerra::kCapsRenderTextureFormatCount)
            return 0;
        const bool before = Nerra::GetGraphicsCaps().supportsRenderTextureFormat[format];
        CapsEdit edit;
        edit.renderTextureFormat = format;
        edit.renderTextureSupported = supported != 0;
        EditCaps(edit);
        return before ? 1 : 0;
    }

    // Answers whether the device offered linear colour before.
    MonoBoolean Graphics_SetLinearColorSupported(MonoBoolean supported)
    {
        const bool before = Nerra::GetGraphicsCaps().hasLinearColor;
        CapsEdit edit;
        edit.linearColor = supported ? 1 : 0;
        EditCaps(edit);
        return before ? 1 : 0;
    }

    // Non-power-of-two render textures on or off (restored to full support); answers whether they were usable.
    MonoBoolean Graphics_SetNPOTRenderTexturesSupported(MonoBoolean supported)
    {
        const bool before = Nerra::GetGraphicsCaps().npotRenderTextureSupport > Nerra::kNPOTNone;
        CapsEdit edit;
        edit.npotRenderTextures = supported ? Nerra::kNPOTFull : Nerra::kNPOTNone;
        EditCaps(edit);
        return before ? 1 : 0;
    }

    // The host's screen calls; without the density the screen reports 0, as a platform that does not know it.
    void Graphics_SetScreenDpiKnown(bool known)
    {
        Nerra::ScreenDeviceCalls calls;
        calls.isIdleTimerEnabled = &::IsIdleTimerEnabled;
        calls.setIdleTimerEnabled = &::SetIdleTimerEnabled;
        calls.deviceDPI = known ? &::GetDeviceDPI : nullptr;
        Nerra::SetScreenDeviceCalls(calls);
    }

    // The shader capability level; answers the level before.
    int Graphics_SetShaderLevel(int level)
    {
        const int before = Nerra::GetGraphicsCaps().shaderCaps;
        CapsEdit edit;
        edit.shaderLevel = level < 0 ? 0 : level;
        EditCaps(edit);
        return before;
    }

    // Answers whether compute shaders were supported before.
    MonoBoolean Graphics_SetComputeShadersSupported(MonoBoolean supported)
    {
        const bool before = Nerra::GetGraphicsCaps().hasComputeShaders;
        CapsEdit edit;
        edit.computeShaders = supported ? 1 : 0;
        EditCaps(edit);
        return before ? 1 : 0;
    }

    // Answers whether 3D textures were supported before.
    MonoBoolean Graphics_Set3DTexturesSupported(MonoBoolean supported)
    {
        const bool before = Nerra::GetGraphicsCaps().has3DTexture;
        CapsEdit edit;
        edit.textures3D = supported ? 1 : 0;
        EditCaps(edit);
        return before ? 1 : 0;
    }

    // Answers whether the device could render to textures before.
    MonoBoolean Graphics_SetRenderToTextureSupported(MonoBoolean supported)
    {
        const bool before = Nerra::GetGraphicsCaps().hasRenderToTexture;
        CapsEdit edit;
        edit.renderToTexture = supported ? 1 : 0;
        EditCaps(edit);
        return before ? 1 : 0;
    }

    // The texel size a texture reports, as a device that flips render textures would set it.
    void Graphics_SetTexelSize(MonoObject* texture, float x, float y)
    {
        if (Texture* native = ManagedWrapperTo<Texture>(texture))
            native->SetTexelSize(x, y);
    }

    // The temporary pool's borrowed textures and the textures it made so far.
    int Graphics_TemporariesTaken()
    {
        const TempRenderTexturePool* pool = GetTempRenderTexturePool();
        return pool ? int(pool->GetTakenCount()) : -1;
    }

    int Graphics_TemporariesCreated()
    {
        const TempRenderTexturePool* pool = GetTempRenderTexturePool();
        return pool ? pool->GetCreatedCount() : -1;
    }

    // A texture's sampling settings: 0 the filter mode, 1 the anisotropic level, 2 the wrap mode (-1: no texture).
    int Graphics_TextureSetting(MonoObject* texture, int which)
    {
        const Texture* native = ManagedWrapperTo<Texture>(texture);
        if (native == nullptr)
            return -1;
        return which == 0 ? native->GetFilterMode() : which == 1 ? native->GetAnisoLevel() : native->GetWrapMode();
    }

    // The player settings' colour space; answers the one before.
    int Graphics_SetColorSpaceSetting(int space)
    {
        PlayerSettings* settings = GetPlayerSettings();
        if (settings == nullptr)
            return -1;
        const int before = settings->m_ActiveColorSpace;
        settings->m_ActiveColorSpace = space;
        return before;
    }

    void Graphics_ResizeMainSurface(int width, int height)
    {
        Nerra::ShellSetScreenSizeFromSurface(width, height);
    }

    int Graphics_QualityLevelCount()
    {
        const QualitySettings* settings = GetQualitySettings();
        return settings ? settings->GetQualitySettingsCount() : 0;
    }

    int Graphics_CurrentQualityLevel()
    {
        const QualitySettings* settings = GetQualitySettings();
        return settings ? settings->GetCurrentIndex() : -1;
    }

    // The camera's own rendering path (-1: the player settings'); the scripts' camera has no such property.
    void Graphics_SetRenderingPath(MonoObject* camera, int path)
    {
        if (Camera* native = ManagedWrapperTo<Camera>(camera))
            native->SetRenderingPath(path);
    }

    MonoBoolean Graphics_RenderTextureSRGB(MonoObject* texture)
    {
        const RenderTexture* native = ManagedWrapperTo<RenderTexture>(texture);
        return native && native->GetSRGBReadWrite() ? 1 : 0;
    }

    MonoBoolean Graphics_DeviceIsGLES30()
    {
        return Nerra::IsGfxDevice() && Nerra::GetGfxDevice().GetRenderer() == Nerra::kGfxRendererOpenGLES30 ? 1 : 0;
    }

    MonoBoolean Graphics_IdleTimerEnabled()
    {
        return IsIdleTimerEnabled() ? 1 : 0;
    }

    const InternalCallEntry kGraphicsCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::SetRenderTextureFormatSupported",
            Graphics_SetRenderTextureFormatSupported),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::SetLinearColorSupported", Graphics_SetLinearColorSupported),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::SetColorSpaceSetting", Graphics_SetColorSpaceSetting),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::ResizeMainSurface", Graphics_ResizeMainSurface),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::QualityLevelCount", Graphics_QualityLevelCount),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::CurrentQualityLevel", Graphics_CurrentQualityLevel),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::RenderTextureSRGB", Graphics_RenderTextureSRGB),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::SetRenderingPath", Graphics_SetRenderingPath),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::DeviceIsGLES30", Graphics_DeviceIsGLES30),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::IdleTimerEnabled", Graphics_IdleTimerEnabled),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::SetNPOTRenderTexturesSupported",
            Graphics_SetNPOTRenderTexturesSupported),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::SetTexelSize", Graphics_SetTexelSize),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::SetShaderLevel", Graphics_SetShaderLevel),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::SetScreenDpiKnown", Graphics_SetScreenDpiKnown),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::SetComputeShadersSupported",
            Graphics_SetComputeShadersSupported),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::Set3DTexturesSupported", Graphics_Set3DTexturesSupported),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::SetRenderToTextureSupported",
            Graphics_SetRenderToTextureSupported),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::TemporariesTaken", Graphics_TemporariesTaken),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::TemporariesCreated", Graphics_TemporariesCreated),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGraphics::TextureSetting", Graphics_TextureSetting),
    };
    NERRA_INTERNAL_CALL_TABLE(kGraphicsTable, kGraphicsCalls);
}

void InstallHostScreenDeviceCalls()
{
    Graphics_SetScreenDpiKnown(true);
}

void RegisterGraphicsHostCalls()
{
    InstallHostScreenDeviceCalls();
    RegisterInternalCallTable(kGraphicsTable);
}
