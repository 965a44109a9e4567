#pragma once
// The settings chosen for the player at build time: names, screen defaults, allowed autorotation,
// display-buffer depths, the default cursor, rendering paths, the colour space, and settings of other
// platforms that are stored but not used here.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"

struct AspectRatios
{
    bool aspect4by3 = true;
    bool aspect5by4 = true;
    bool aspect16by10 = true;
    bool aspect16by9 = true;
    bool others = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(aspect4by3, "4:3");
        transfer.Transfer(aspect5by4, "5:4");
        transfer.Transfer(aspect16by10, "16:10");
        transfer.Transfer(aspect16by9, "16:9");
        transfer.Transfer(others, "Others");
    }
};

class PlayerSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::PlayerSettings;

    explicit PlayerSettings(MemoryLabel label);

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;

    // Registers the stored names of the web screen size fields.
    static void InitializeClass();
    // Sets the default cursor once the settings exist.
    static void PostInitializeClass();

    // Orientation 0 portrait, 1 upside down, 2 landscape right, 3 landscape left.
    bool IsAutorotationAllowed(int orientation) const;
    // The stored colour space when the device supports linear colour, else 0 (gamma).
    int GetActiveColorSpace() const;
    int GetMobileRenderingPath() const { return m_MobileRenderingPath; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

    bool AndroidProfiler;
    int defaultScreenOrientation;
    int targetDevice;
    int targetGlesGraphics;
    int targetResolution;
    int accelerometerFrequency;
    std::string companyName;
    std::string productName;
    // Texture2D is only declared here (above the game managers); PPtrClassID names its id.
    PPtr<Texture2D> defaultCursor;
    Vector2f cursorHotspot;
    int defaultScreenWidth;
    int defaultScreenHeight;
    int defaultScreenWidthWeb;
    int defaultScreenHeightWeb;
    int m_RenderingPath;
    int m_MobileRenderingPath;
    int m_ActiveColorSpace;
    bool m_MTRendering;
    bool m_MobileMTRendering;
    bool m_UseDX11;
    bool m_Stereoscopic3D;
    int iosShowActivityIndicatorOnLoading;
    int androidShowActivityIndicatorOnLoading;
    int displayResolutionDialog;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool use24BitDepthBuffer;
    bool defaultIsFullScreen;
    bool defaultIsNativeResolution;
    bool runInBackground;
    bool captureSingleScreen;
    bool overrideIPodMusic;
    bool prepareIOSForRecording;
    bool enableHWStatistics;
    bool usePlayerLog;
    bool stripPhysics;
    bool forceSingleInstance;
    bool resizableWindow;
    bool ignoredFlag;
    bool gpuSkinning;
    bool xboxPIXTextureCapture;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    bool visibleInBackground;
    int macFullscreenMode;
    int d3d9FullscreenMode;
    bool d3d11ForceExclusiveMode;
    uint32_t xboxSpeechDB;
    bool xboxEnableHeadOrientation;
    bool xboxEnableGuest;
    int videoMemoryForVertexBuffers;
    AspectRatios m_SupportedAspectRatios;
    std::string iPhoneBundleIdentifier;
    bool metroEnableIndependentInputSource;
    bool metroEnableLowLatencyPresentationAPI;
    // The page values of a browser-hosted player; not stored, empty in this player.
    std::string srcValue;
    std::string absoluteURL;

private:
    void ApplyTargetResolutionMapping();
    void SetDefaultCursor();
};

// The manager in ManagerContext slot 0; null before the player data is loaded.
PlayerSettings* GetPlayerSettings();
