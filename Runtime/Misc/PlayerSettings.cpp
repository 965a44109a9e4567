#include "Runtime/Misc/PlayerSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/Cursor.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/PlayerScreenSettings.h"
#include "Runtime/Misc/EngineModuleCalls.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Utilities/Log.h"

PlayerSettings::PlayerSettings(MemoryLabel label)
    : GlobalGameManager(label)
    , AndroidProfiler(false)
    , defaultScreenOrientation(4)
    , targetDevice(2)
    , targetGlesGraphics(1)
    , targetResolution(0)
    , accelerometerFrequency(60)
    , cursorHotspot(0.0f, 0.0f)
    , defaultScreenWidth(1024)
    , defaultScreenHeight(768)
    , defaultScreenWidthWeb(960)
    , defaultScreenHeightWeb(600)
    , m_RenderingPath(1)
    , m_MobileRenderingPath(1)
    , m_ActiveColorSpace(0)
    , m_MTRendering(true)
    , m_MobileMTRendering(false)
    , m_UseDX11(true)
    , m_Stereoscopic3D(false)
    , iosShowActivityIndicatorOnLoading(-1)
    , androidShowActivityIndicatorOnLoading(-1)
    , displayResolutionDialog(1)
    , allowedAutorotateToPortrait(true)
    , allowedAutorotateToPortraitUpsideDown(true)
    , allowedAutorotateToLandscapeRight(true)
    , allowedAutorotateToLandscapeLeft(true)
    , useOSAutorotation(true)
    , use32BitDisplayBuffer(true)
    , use24BitDepthBuffer(true)
    , defaultIsFullScreen(true)
    , defaultIsNativeResolution(true)
    , runInBackground(false)
    , captureSingleScreen(false)
    , overrideIPodMusic(false)
    , prepareIOSForRecording(false)
    , enableHWStatistics(true)
    , usePlayerLog(true)
    , stripPhysics(false)
    , forceSingleInstance(false)
    , resizableWindow(false)
    , ignoredFlag(false)
    , gpuSkinning(false)
    , xboxPIXTextureCapture(false)
    , xboxEnableAvatar(false)
    , xboxEnableKinect(false)
    , xboxEnableKinectAutoTracking(false)
    , xboxEnableFitness(false)
    , visibleInBackground(false)
    , macFullscreenMode(2)
    , d3d9FullscreenMode(1)
    , d3d11ForceExclusiveMode(false)
    , xboxSpeechDB(0)
    , xboxEnableHeadOrientation(false)
    , xboxEnableGuest(false)
    , videoMemoryForVertexBuffers(0)
    , iPhoneBundleIdentifier("com.Company.ProductName")
    , metroEnableIndependentInputSource(false)
    , metroEnableLowLatencyPresentationAPI(false)
{
    // The screen manager asks the settings of the context (none: every orientation allowed).
    Nerra::SetPlayerSettingsAutorotationCall([](int orientation) {
        const PlayerSettings* settings = ::GetPlayerSettings();
        return settings == nullptr || settings->IsAutorotationAllowed(orientation);
    });
}

void PlayerSettings::ApplyTargetResolutionMapping()
{
    if (targetResolution == 2)
        targetResolution = 0;
    else if (targetResolution == 1)
        targetResolution = 6;
}

template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(targetGlesGraphics, "targetGlesGraphics");
    transfer.Transfer(targetResolution, "targetResolution");
    ApplyTargetResolutionMapping();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(use24BitDepthBuffer, "use24BitDepthBuffer");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(enableHWStatistics, "enableHWStatistics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(stripPhysics, "stripPhysics");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(ignoredFlag, "ignoredFlag");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Align();
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11ForceExclusiveMode, "d3d11ForceExclusiveMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Align();
    transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Align();
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(PlayerSettings, "PlayerSettings")

namespace
{
    int QueryActiveColorSpace(const Object& settings)
    {
        return static_cast<const PlayerSettings&>(settings).GetActiveColorSpace();
    }
}

void PlayerSettings::InitializeClass()
{
    SetActiveColorSpaceQuery(&QueryActiveColorSpace);
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

void PlayerSettings::PostInitializeClass()
{
    if (PlayerSettings* settings = GetPlayerSettings())
        settings->SetDefaultCursor();
}

void PlayerSettings::SetDefaultCursor()
{
    SetCursorFromPlayerSettings(InstanceIDToObject(defaultCursor.GetInstanceID()), cursorHotspot.x, cursorHotspot.y);
}

void PlayerSettings::AwakeAfterLoad(int awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    const EngineModuleCalls& graphics = GetEngineModuleCalls();
    if ((awakeMode == 1 || awakeMode == 2) && graphics.deviceExists != nullptr && graphics.deviceExists())
        SetDefaultCursor();
}

void PlayerSettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

bool PlayerSettings::IsAutorotationAllowed(int orientation) const
{
    switch (orientation)
    {
        case 0: return allowedAutorotateToPortrait;
        case 1: return allowedAutorotateToPortraitUpsideDown;
        case 2: return allowedAutorotateToLandscapeRight;
        case 3: return allowedAutorotateToLandscapeLeft;
        default:
            ErrorString("orientation out of range");
            return false;
    }
}

int PlayerSettings::GetActiveColorSpace() const
{
    return Nerra::GetGraphicsCaps().hasLinearColor ? m_ActiveColorSpace : 0;
}

PlayerSettings* GetPlayerSettings()
{
    return static_cast<PlayerSettings*>(GetManagerFromContext(ManagerContext::kPlayerSettings));
}
