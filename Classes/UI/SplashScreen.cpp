/*
 * Shows a launch image in the right orientation until the splash is destroyed, and keeps the
 * rotation rules, plist values and activity indicator that go with it. CreateSplashScreen makes
 * the controller, whose create() builds the view, attaches it to the window and loads the image;
 * DestroySplashScreen takes both down. Rotation runs as a pair of will and did calls, with the
 * controller's orientation changed in between. The controller, splash and indicator are single
 * objects held in file-level pointers, which are null while nothing is shown.
 */
#include "Classes/UI/SplashScreen.h"

#include "Classes/Nerra/ShellGlue.h"
#include "Classes/UI/NerraView.h"
#include "Runtime/Textures/Image/ImageFiles.h"
#include "Runtime/Graphics/ScreenManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace Nerra
{
    namespace
    {
        // Two thresholds depend on this value: from 7.0 launch image names get "-700", and from
        // 8.0 RotateViewToOrientation works relative to the controller.
        float g_SystemVersion = 8.0f;
        std::string g_BundlePath;
        bool g_AnimationsEnabled = true;
        int g_AttemptRotationCount = 0;
        // Set in SplashScreenController::create and deleted in DestroySplashScreen. Code that uses
        // it checks for null, since rotation calls can come without a splash.
        SplashScreen* g_Splash = nullptr;
        SplashScreenController* g_SplashController = nullptr;
        ActivityIndicator* g_Indicator = nullptr;

        bool Supports(const char* name)
        {
            const auto& list = GetInfoPlist().supportedInterfaceOrientations;
            return std::find(list.begin(), list.end(), name) != list.end();
        }

        // With no main screen the device counts as a phone.
        bool IsPad() { return UIScreen::mainScreen() && UIScreen::mainScreen()->idiom() != kUIUserInterfaceIdiomPhone; }
    }

    NerraInfoPlist& GetInfoPlist()
    {
        // Created on first use and returned by reference, so changes made through it are seen by
        // every later reader.
        static NerraInfoPlist plist;
        return plist;
    }

    const char* InterfaceOrientationName(int orientation)
    {
        switch (orientation)
        {
        case 1: return "UIInterfaceOrientationPortrait";
        case 2: return "UIInterfaceOrientationPortraitUpsideDown";
        case 3: return "UIInterfaceOrientationLandscapeLeft";
        case 4: return "UIInterfaceOrientationLandscapeRight";
        default: return "";
        }
    }

    void SetSupportedInterfaceOrientations(const std::vector<std::string>& names)
    {
        GetInfoPlist().supportedInterfaceOrientations = names;
        // The plist is updated even without a controller; a splash created later reads it in
        // create(). A live controller has copied the values into its flags, so these must be
        // refreshed here.
        SplashScreenController* controller = g_SplashController;
        if (controller == nullptr)
            return;
        controller->supportsPortrait = Supports("UIInterfaceOrientationPortrait");
        controller->supportsPortraitUpsideDown = Supports("UIInterfaceOrientationPortraitUpsideDown");
        controller->supportsLandscapeRight = Supports("UIInterfaceOrientationLandscapeRight");
        controller->supportsLandscapeLeft = Supports("UIInterfaceOrientationLandscapeLeft");
        // Nothing turns while the current orientation is still allowed. With current 1 and only
        // the upside-down portrait name listed, the mask is 4 and the bit for 1 is 2, so the
        // controller is turned to 2.
        const int current = controller->interfaceOrientation();
        if ((controller->supportedInterfaceOrientations() & OSOrientationMaskBit(current)) != 0)
            return;
        // The order of the names decides: the first one that matches an orientation is used and
        // the rest are ignored. Unknown names are passed over, and an empty list turns nothing.
        for (const std::string& name : names)
        {
            for (int orientation = 1; orientation <= 4; ++orientation)
            {
                if (name != InterfaceOrientationName(orientation))
                    continue;
                // The orientation must change between the two calls: the did step reads
                // interfaceOrientation() to rotate the splash and needs the new value, while its
                // argument is the old one.
                controller->willRotateToInterfaceOrientation(orientation, 0.0);
                controller->setInterfaceOrientation(orientation);
                controller->didRotateFromInterfaceOrientation(current);
                return;
            }
        }
    }

    float GetSystemVersion() { return g_SystemVersion; }
    void SetSystemVersion(float version) { g_SystemVersion = version; }
    void SetMainBundlePath(const std::string& path) { g_BundlePath = path; }
    const std::string& GetMainBundlePath() { return g_BundlePath; }
    bool AreViewAnimationsEnabled() { return g_AnimationsEnabled; }
    void SetViewAnimationsEnabled(bool enabled) { g_AnimationsEnabled = enabled; }

    int ConvertToEngineOrientation(int orientation) { return orientation >= 1 && orientation <= 4 ? orientation : 1; }

    unsigned OSOrientationMaskBit(int orientation)
    {
        // Bit n stands for orientation n, so 1 to 4 give 2, 4, 8 and 16. Other values give 0,
        // which matches no mask.
        return orientation >= 1 && orientation <= 4 ? 1u << orientation : 0u;
    }

    int ScreenManagerOrientationMaskBit(int orientation)
    {
        // One bit lower than the OS mask: orientation 3 is 4 here and 8 there. The two kinds of
        // mask must not be mixed.
        return orientation >= 1 && orientation <= 4 ? 1 << (orientation - 1) : 0;
    }

    CGAffineTransform TransformForOrientation(int orientation)
    {
        switch (orientation)
        {
        case 2: return CGAffineTransform::Rotation(std::numbers::pi_v<float>);
        case 3: return CGAffineTransform::Rotation(std::numbers::pi_v<float> / 2);
        case 4: return CGAffineTransform::Rotation(-std::numbers::pi_v<float> / 2);
        default: return CGAffineTransform();
        }
    }

    // Sets an absolute transform and then resizes the bounds to suit the turn from the old
    // transform to the new one. Repeating the call with nothing changed therefore leaves the size
    // alone.
    void RotateViewToOrientation(UIView* view, const UIViewController* controller, int orientation)
    {
        if (view == nullptr)
            return;
        CGAffineTransform transform = TransformForOrientation(orientation);
        // From 8.0 the controller's own rotation is taken out first. If the controller already
        // stands in the requested orientation, the two cancel and the view is left unrotated.
        if (GetSystemVersion() >= 8.0f && controller)
            transform = TransformForOrientation(controller->interfaceOrientation()).Invert().Concat(transform);
        // Must be computed before setTransform, while the view still has its old transform.
        const CGAffineTransform change = view->transform().Invert().Concat(transform);
        const float w = view->bounds().width, h = view->bounds().height;
        view->setTransform(transform);
        CGRect bounds;
        // A quarter turn swaps the sides: 320 by 480 becomes 480 by 320. The absolute value drops
        // the sign of the rotation, and rounding removes the small error left because a float pi /
        // 2 does not give a cosine of exactly 0.
        bounds.width = std::round(std::fabs(w * change.a + h * change.c));
        bounds.height = std::round(std::fabs(w * change.b + h * change.d));
        view->setBounds(bounds);
    }

    void NerraViewControllerBase::willRotateToInterfaceOrientation(int orientation, double)
    {
        // View animations follow the autorotation setting only until
        // didRotateFromInterfaceOrientation switches them on again, so each call here needs its
        // partner.
        SetViewAnimationsEnabled(ShellUseOSAutorotation());
        if (_nerraView)
            _nerraView->willRotateTo(orientation);
    }

    void NerraViewControllerBase::didRotateFromInterfaceOrientation(int)
    {
        // Layout goes first: when view() is the game view, this is where it notices its new size
        // and marks the surface for the rebuild that didRotate then performs.
        if (view())
            view()->layoutSubviews();
        if (_nerraView)
            _nerraView->didRotate();
        SetViewAnimationsEnabled(true);
    }

    bool NerraDefaultViewController::shouldAutorotate() const { return ShellGetRequestedOrientation() == kAutoRotation; }

    unsigned NerraDefaultViewController::supportedInterfaceOrientations() const
    {
        const int requested = ShellGetRequestedOrientation();
        if (requested == kAutoRotation)
        {
            // Asks the screen manager with its own bits and answers in OS bits. With orientations
            // 1 and 3 enabled the result is 2 | 8 = 10; with none enabled it is 0.
            unsigned mask = 0;
            for (int o = 1; o <= 4; ++o)
                if (ShellIsOrientationEnabled(ScreenManagerOrientationMaskBit(o)))
                    mask |= OSOrientationMaskBit(o);
            return mask;
        }
        if (requested >= 1 && requested <= 4)
            return OSOrientationMaskBit(requested);
        // Any other request counts as orientation 1, whose OS bit is 2.
        return 2;
    }

    bool NerraDefaultViewController::prefersStatusBarHidden() const { return PrefersStatusBarHiddenFromPlist(); }
    int NerraDefaultViewController::preferredStatusBarStyle() const { return PreferredStatusBarStyleFromPlist(); }

    // A missing entry means hidden; only an explicit false shows the bar.
    bool PrefersStatusBarHiddenFromPlist() { return GetInfoPlist().statusBarHidden.value_or(true); }

    int PreferredStatusBarStyleFromPlist()
    {
        const std::string& style = GetInfoPlist().statusBarStyle;
        // The two black styles give 1; an empty or different name gives 0.
        return style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
    }

    // Only counts the requests; no view is turned here.
    void AttemptRotationToDeviceOrientation() { ++g_AttemptRotationCount; }
    int GetAttemptRotationCount() { return g_AttemptRotationCount; }

    std::string LaunchImageName(float systemVersion, bool pad, float boundsHeight, float scale, int orientation,
                                bool supportsPortrait, bool supportsLandscape)
    {
        // The parts must be joined in this fixed order, since the result is a file name. A phone
        // 568 points high at scale 2 on 8.0 gives "LaunchImage-700-568h@2x"; a pad in orientation
        // 1 with portrait supported gives "LaunchImage-700-Portrait@2x~ipad".
        const char* os = systemVersion >= 7.0f ? "-700" : "";
        const char* shape = "";
        if (pad)
        {
            const bool landscape = orientation == 3 || orientation == 4;
            // Support outweighs the actual orientation: a pad in orientation 3 still gets the
            // portrait image if landscape is not supported, and one without portrait support gets
            // the landscape image even in orientation 1.
            shape = supportsPortrait && (!landscape || !supportsLandscape) ? "-Portrait" : "-Landscape";
        }
        else if (boundsHeight == 568.0f)
            shape = "-568h";
        const char* retina = scale > 1.0f ? "@2x" : "";
        const char* idiom = pad ? "~ipad" : "";
        // The longest combination has 33 characters, so it fits with room to spare.
        char name[128];
        std::snprintf(name, sizeof(name), "LaunchImage%s%s%s%s", os, shape, retina, idiom);
        return name;
    }

    SplashScreen* SplashScreen::Instance() { return g_Splash; }

    void SplashScreen::unloadImage()
    {
        imagePixels.clear();
        imageWidth = imageHeight = 0;
    }

    void SplashScreen::updateOrientation(int orientation)
    {
        UIScreen* screen = UIScreen::mainScreen();
        SplashScreenController* c = g_SplashController;
        // Either direction is enough to count as support. Without a controller both are false,
        // which on a pad selects the landscape name.
        const bool portrait = c && (c->supportsPortrait || c->supportsPortraitUpsideDown);
        const bool landscape = c && (c->supportsLandscapeLeft || c->supportsLandscapeRight);
        imageName = LaunchImageName(GetSystemVersion(), IsPad(), screen ? screen->bounds().height : 0.f,
                                    screen ? screen->scale() : 1.f, orientation, portrait, landscape);
        // Dropped before reading, so the previous orientation's picture does not remain under the
        // new name when no bundle path is set.
        unloadImage();
        std::string error;
        if (!GetMainBundlePath().empty())
            ReadPNGFile(GetMainBundlePath() + "/" + imageName + ".png", imagePixels, imageWidth, imageHeight, error);
        splashImageOrient = orientation;
    }

    SplashScreenController* SplashScreenController::Instance() { return g_SplashController; }

    void SplashScreenController::create(UIWindow* window)
    {
        // The flags have to be filled before updateOrientation below, which chooses the image by
        // them.
        supportsPortrait = Supports("UIInterfaceOrientationPortrait");
        supportsPortraitUpsideDown = Supports("UIInterfaceOrientationPortraitUpsideDown");
        supportsLandscapeRight = Supports("UIInterfaceOrientationLandscapeRight");
        supportsLandscapeLeft = Supports("UIInterfaceOrientationLandscapeLeft");
        UIScreen* screen = UIScreen::mainScreen();
        g_Splash = new SplashScreen(screen ? screen->bounds() : CGRect());
        g_Splash->setContentScaleFactor(screen ? screen->scale() : 1.f);
        if (IsPad())
            g_Splash->setAutoresizingMask(kUIViewAutoresizingFlexibleWidthHeight);
        setView(g_Splash);
        setWantsFullScreenLayout(true);
        // Without a window the splash is still created and loaded, just not attached.
        if (window)
        {
            window->addSubview(g_Splash);
            window->setRootViewController(this);
            window->bringSubviewToFront(g_Splash);
        }
        g_Splash->updateOrientation(interfaceOrientation());
        // On a phone the target is always 1, so the image keeps its portrait position however the
        // controller stands. A pad uses the current orientation, because its image was chosen for
        // it.
        RotateViewToOrientation(g_Splash, this, IsPad() ? interfaceOrientation() : 1);
    }

    void SplashScreenController::willRotateToInterfaceOrientation(int orientation, double)
    {
        // A pad swaps the image before the turn. A phone keeps its image and is handled in the did
        // step, once the controller has its new orientation.
        if (IsPad() && g_Splash)
            g_Splash->updateOrientation(orientation);
    }

    void SplashScreenController::didRotateFromInterfaceOrientation(int)
    {
        if (!IsPad() && g_Splash)
            RotateViewToOrientation(g_Splash, this, 1);
    }

    unsigned SplashScreenController::supportedInterfaceOrientations() const
    {
        return (supportsPortrait ? 2u : 0u) | (supportsPortraitUpsideDown ? 4u : 0u) |
               (supportsLandscapeRight ? 8u : 0u) | (supportsLandscapeLeft ? 16u : 0u);
    }

    void CreateSplashScreen(UIWindow* window)
    {
        if (g_SplashController)
            return;
        // The global is assigned before create() runs, because SplashScreen::updateOrientation
        // reads the support flags through it. A second call while a splash exists does nothing.
        g_SplashController = new SplashScreenController();
        g_SplashController->create(window);
    }

    void DestroySplashScreen()
    {
        if (g_Splash)
        {
            UIWindow* window = g_Splash->window();
            // The root controller is cleared only if it is still this one; if another has taken
            // its place, it must stay. This happens before the deletes, so the window is not left
            // pointing at a deleted controller.
            if (window && window->rootViewController() == g_SplashController)
                window->setRootViewController(nullptr);
            g_Splash->removeFromSuperview();
            g_Splash->unloadImage();
        }
        // Both pointers are reset, so a repeated call does nothing and CreateSplashScreen can
        // start afresh.
        delete g_Splash;
        g_Splash = nullptr;
        delete g_SplashController;
        g_SplashController = nullptr;
    }

    ActivityIndicator* ActivityIndicator::Instance() { return g_Indicator; }

    void ActivityIndicator::show(UIView* parent)
    {
        // Only remembered, not owned. It must be set before layoutSubviews, which returns early
        // without a parent.
        _parent = parent;
        if (parent)
            parent->addSubview(this);
        animating = true;
        layoutSubviews();
    }

    void ActivityIndicator::layoutSubviews()
    {
        if (_parent == nullptr)
            return;
        // The centre is in the parent's coordinates: a parent of 320 by 480 gives 160 and 240.
        centerX = _parent->bounds().width / 2;
        centerY = _parent->bounds().height / 2;
    }

    void ShowActivityIndicator(UIView* parent, int style)
    {
        // A negative style means no indicator, and one already showing is kept with its own style
        // and parent.
        if (g_Indicator || style < 0)
            return;
        g_Indicator = new ActivityIndicator(style);
        g_Indicator->setContentScaleFactor(UIScreen::mainScreen() ? UIScreen::mainScreen()->scale() : 1.f);
        g_Indicator->show(parent);
    }

    void HideActivityIndicator()
    {
        if (g_Indicator == nullptr)
            return;
        g_Indicator->animating = false;
        // Detached from its parent before it is deleted, so the parent does not keep a dangling
        // child; the pointer is then cleared so the indicator can be shown again.
        g_Indicator->removeFromSuperview();
        delete g_Indicator;
        g_Indicator = nullptr;
    }
}
