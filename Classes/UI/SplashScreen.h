#pragma once
// The view controllers around the game view, the splash screen that shows the launch image until the
// game view is ready, and the activity indicator over it.

#include "Classes/Nerra/ShellViews.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Nerra
{
    class NerraView;

    // The application's Info.plist entries that the shell reads.
    struct NerraInfoPlist
    {
        std::vector<std::string> supportedInterfaceOrientations = {
            "UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
            "UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"};
        std::optional<bool> statusBarHidden;
        std::string statusBarStyle;
        std::optional<int> loadingActivityIndicatorStyle;
    };
    NerraInfoPlist& GetInfoPlist();
    // The bundle's supported orientations become these (names as in the Info.plist, in its order), as the
    // build writes them from the player settings; the OS turns the splash controller, when it stands in an
    // orientation no longer supported, to the first of them.
    void SetSupportedInterfaceOrientations(const std::vector<std::string>& names);
    // The Info.plist name of an orientation 1 to 4 (empty for any other value).
    const char* InterfaceOrientationName(int orientation);

    // The OS release the shell behaves as (7.0 and later name launch images with "-700").
    float GetSystemVersion();
    void SetSystemVersion(float version);
    // The folder that launch images are read from.
    void SetMainBundlePath(const std::string& path);
    const std::string& GetMainBundlePath();
    // Whether view animations are on.
    bool AreViewAnimationsEnabled();
    void SetViewAnimationsEnabled(bool enabled);

    // Engine orientation (1 to 4, anything else counts as 1) and its masks.
    int ConvertToEngineOrientation(int interfaceOrientation);
    unsigned OSOrientationMaskBit(int orientation);        // 2, 4, 8, 16
    int ScreenManagerOrientationMaskBit(int orientation);  // 1, 2, 4, 8
    CGAffineTransform TransformForOrientation(int orientation);
    // Rotates view to orientation, relative to the controller's interface orientation.
    void RotateViewToOrientation(UIView* view, const UIViewController* controller, int orientation);

    class NerraViewControllerBase : public UIViewController
    {
    public:
        void assignNerraView(NerraView* view) { _nerraView = view; }
        NerraView* nerraView() const { return _nerraView; }
        void willRotateToInterfaceOrientation(int orientation, double duration) override;
        void didRotateFromInterfaceOrientation(int orientation) override;

    protected:
        NerraView* _nerraView = nullptr;
    };

    // Rotation and status bar follow the screen manager and the Info.plist.
    class NerraDefaultViewController : public NerraViewControllerBase
    {
    public:
        bool shouldAutorotate() const override;
        unsigned supportedInterfaceOrientations() const override;
        bool prefersStatusBarHidden() const;
        int preferredStatusBarStyle() const;
    };

    bool PrefersStatusBarHiddenFromPlist();
    int PreferredStatusBarStyleFromPlist();
    void AttemptRotationToDeviceOrientation();
    int GetAttemptRotationCount();

    // "LaunchImage%s%s%s%s" for a device; pad chooses the portrait or landscape image.
    std::string LaunchImageName(float systemVersion, bool pad, float boundsHeight, float scale, int orientation,
                                bool supportsPortrait, bool supportsLandscape);

    class SplashScreen : public UIView
    {
    public:
        explicit SplashScreen(const CGRect& frame) : UIView(frame) {}
        static SplashScreen* Instance();
        void unloadImage();
        void updateOrientation(int orientation);

        int splashImageOrient = 0;
        std::string imageName;            // name of the image last looked for
        std::vector<uint8_t> imagePixels; // RGBA; empty when the image file is missing
        int imageWidth = 0;
        int imageHeight = 0;
    };

    class SplashScreenController : public UIViewController
    {
    public:
        static SplashScreenController* Instance();
        void create(UIWindow* window);
        void willRotateToInterfaceOrientation(int orientation, double duration) override;
        void didRotateFromInterfaceOrientation(int orientation) override;
        bool shouldAutorotate() const override { return true; }
        unsigned supportedInterfaceOrientations() const override;
        bool prefersStatusBarHidden() const { return PrefersStatusBarHiddenFromPlist(); }
        int preferredStatusBarStyle() const { return PreferredStatusBarStyleFromPlist(); }

        bool supportsPortrait = false;
        bool supportsPortraitUpsideDown = false;
        bool supportsLandscapeRight = false;
        bool supportsLandscapeLeft = false;
    };

    void CreateSplashScreen(UIWindow* window);
    void DestroySplashScreen();

    class ActivityIndicator : public UIView
    {
    public:
        explicit ActivityIndicator(int style) : UIView(CGRect()), style(style) {}
        static ActivityIndicator* Instance();
        void show(UIView* parent);
        void layoutSubviews() override;

        int style;
        bool animating = false;
        float centerX = 0.f;
        float centerY = 0.f;
        UIView* _parent = nullptr;
    };

    void ShowActivityIndicator(UIView* parent, int style);
    void HideActivityIndicator();
}
