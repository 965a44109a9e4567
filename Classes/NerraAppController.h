#pragma once
// The application delegate: turns the application's life-cycle events into the start-up stages, pause
// and resume and clean-up; owns the window, the main GL view, the root view and its controller, the main
// display and the display link.

#include "Classes/Nerra/ShellGlue.h"
#include "Classes/Nerra/ShellViews.h"
#include "Kits/UIKit/Foundation.h"
#include "Kits/UIKit/UIKit.h"

#include <map>
#include <string>

namespace Nerra
{
    class CADisplayLink;
    class DisplayConnection;
    class NerraView;
    class ShellObject;
    class UIViewController;

    extern const char* const kNerraDidReceiveLocalNotification;
    extern const char* const kNerraDidReceiveRemoteNotification;
    extern const char* const kNerraDidRegisterForRemoteNotificationsWithDeviceToken;
    extern const char* const kNerraDidFailToRegisterForRemoteNotificationsWithError;
    extern const char* const kNerraOnOpenURL;

    // Launch options: notifications the application was started for.
    struct NerraLaunchOptions
    {
        Kit::NSObjectRef localNotification;
        Kit::NSObjectRef remoteNotification;   // the payload dictionary
    };

    // Also the application object's delegate while it lives.
    class NerraAppController : public ShellApplicationDelegate, public Kit::UIApplicationDelegate
    {
    public:
        NerraAppController();
        ~NerraAppController() override;
        NerraAppController(const NerraAppController&) = delete;
        NerraAppController& operator=(const NerraAppController&) = delete;

        // Application delegate methods.
        bool applicationDidFinishLaunchingWithOptions(const NerraLaunchOptions& options);
        virtual void applicationDidBecomeActive();
        void applicationWillResignActive();
        void applicationDidEnterBackground();
        void applicationWillEnterForeground();
        void applicationDidReceiveMemoryWarning();
        void applicationWillTerminate();
        void applicationDidReceiveLocalNotification(const Kit::NSObjectRef& notification);
        void applicationDidReceiveRemoteNotification(const Kit::NSObjectRef& payload);
        // The token's data, and the error's localized description as a string (or null).
        void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const Kit::NSObjectRef& token) override;
        void applicationDidFailToRegisterForRemoteNotificationsWithError(const Kit::NSObjectRef& error) override;
        virtual bool applicationOpenURL(const char* url, const char* sourceApplication, const char* annotation);
        // The user-notification settings were registered; nothing more in this class.
        void applicationDidRegisterUserNotificationSettings(const Kit::UIUserNotificationSettings& settings) override;
        unsigned applicationSupportedInterfaceOrientationsForWindow() const { return 30; }

        virtual void startNerra();
        virtual void preStartNerra() {}
        virtual void shouldAttachRenderDelegate() {}
        void setWindow(UIWindow*) {}

        // View handling.
        void createViewHierarchy();
        virtual void createViewHierarchyImpl();
        void releaseViewHierarchy();
        NerraView* initNerraView();
        virtual NerraView* initNerraViewImpl();
        void showGameUI();
        void orientNerra(int orientation);
        void onForcedOrientation(int orientation);
        void updateOrientationFromController(const UIViewController* controller);

        // Rendering.
        void createDisplayLink();
        void repaintDisplayLink();
        void repaint();
        void callbackGfxInited() override;
        void callbackPresent(const NerraFrameStats* stats) override;
        void callbackFramerateChange(int targetFrameRate) override;
        int createMainContext(int& width, int& height) override;
        void renderDelegateNotify(RenderDelegateSelector selector, const void* arg) override;
        void releaseShellResources() override;

        UIWindow* window() const { return _window; }
        NerraView* nerraView() const { return _nerraView; }
        CADisplayLink* nerraDisplayLink() const { return _displayLink; }
        UIView* rootView() const { return _rootView; }
        UIViewController* rootViewController() const { return _rootController; }
        DisplayConnection* mainDisplay() const { return _mainDisplay; }
        ShellObject* renderDelegate() const { return _renderDelegate; }
        void setRenderDelegate(ShellObject* delegate) { _renderDelegate = delegate; }   // not owned
        int statusBarOrientation() const { return m_StatusBarOrientation; }

        static NerraAppController* GetAppController();

    protected:
        NerraView* _nerraView = nullptr;
        CADisplayLink* _displayLink = nullptr;
        UIWindow* _window = nullptr;
        UIView* _rootView = nullptr;
        UIViewController* _rootController = nullptr;
        DisplayConnection* _mainDisplay = nullptr;
        ShellObject* _renderDelegate = nullptr;
        int m_StatusBarOrientation = 1;
        bool m_StartScheduled = false;
    };

    UIViewController* GetAppControllerRootViewController();
    NerraView* GetAppControllerNerraView();
    int GetNerraViewContentOrientation();
    UIWindow* GetMainDisplayWindow();
    // The full-screen movie player's (Classes/Services).
    void StopCurrentMovie();
}
