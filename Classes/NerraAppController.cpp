#include "Classes/NerraAppController.h"

#include "Classes/Nerra/DisplayManager.h"
#include "Classes/Nerra/MotionSensors.h"
#include "Classes/Nerra/NotificationCenter.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/RunLoop.h"
#include "Classes/Services/DeviceServices.h"
#include "Classes/Services/FullScreenMovie.h"
#include "Classes/Services/GameCenter.h"
#include "Classes/Services/Notifications.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/NerraView.h"
#include "Classes/UI/SplashScreen.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Platform/Platform.h"

#include <cstdio>

namespace Nerra
{
    const char* const kNerraDidReceiveLocalNotification = "kNerraDidReceiveLocalNotification";
    const char* const kNerraDidReceiveRemoteNotification = "kNerraDidReceiveRemoteNotification";
    const char* const kNerraDidRegisterForRemoteNotificationsWithDeviceToken =
        "kNerraDidRegisterForRemoteNotificationsWithDeviceToken";
    const char* const kNerraDidFailToRegisterForRemoteNotificationsWithError =
        "kNerraDidFailToRegisterForRemoteNotificationsWithError";
    const char* const kNerraOnOpenURL = "kNerraOnOpenURL";

    namespace
    {
        NerraAppController* g_AppController = nullptr;

        void Print(const char* line)
        {
            std::fputs(line, stdout);
            std::fflush(stdout);
        }

        void SetCameraWindowRect(float x, float y, float width, float height)
        {
            if (CameraRegistry* registry = GetCameraRegistryPtr())
                registry->SetWindowRect(Rectf(x, y, width, height));
        }

        void PostWithPayload(const char* name, const void* sender, const void* payload)
        {
            Notification n;
            n.name = name;
            n.object = sender;
            n.payload = payload;
            NotificationCenter::defaultCenter().post(n);
        }
    }

    NerraAppController::NerraAppController()
    {
        g_AppController = this;
        SetShellApplicationDelegate(this);
        Kit::UIApplication::sharedApplication().delegate = this;
        InstallKeyboardShellCalls();
        InstallDeviceShellCalls();
        ScreenDeviceCalls calls;
        calls.attemptRotationToDeviceOrientation = &AttemptRotationToDeviceOrientation;
        calls.setWindowRect = &SetCameraWindowRect;
        calls.isIdleTimerEnabled = &::IsIdleTimerEnabled;
        calls.setIdleTimerEnabled = &::SetIdleTimerEnabled;
        calls.deviceDPI = &::GetDeviceDPI;
        SetScreenDeviceCalls(calls);
    }

    NerraAppController::~NerraAppController()
    {
        releaseShellResources();
        SetScreenDeviceCalls(ScreenDeviceCalls());
        GetShellFlags() = ShellFlags();
        if (GetShellApplicationDelegate() == this)
            SetShellApplicationDelegate(nullptr);
        if (g_AppController == this)
            g_AppController = nullptr;
        if (Kit::UIApplication::sharedApplication().delegate == this)
            Kit::UIApplication::sharedApplication().delegate = nullptr;
    }

    void NerraAppController::releaseShellResources()
    {
        StopMotionSensors();
        ShutdownGameCenter();
        KeyboardDelegate::Destroy();
        releaseViewHierarchy();
        if (_displayLink)
        {
            NSRunLoop::currentRunLoop().removeDisplayLink(_displayLink);
            delete _displayLink;
            _displayLink = nullptr;
        }
        // The device's GL objects go while the main context is still there.
        if (_mainDisplay && _mainDisplay->surface.context)
            EAGLContext::setCurrentContext(_mainDisplay->surface.context);
        DestroyGfxDevice();
        // The displays, their windows and surfaces belong to the display manager.
        DisplayManager::Destroy();
        _mainDisplay = nullptr;
        _window = nullptr;
        EAGLContext::setCurrentContext(nullptr);
        delete _rootController;
        _rootController = nullptr;
        delete _nerraView;
        _nerraView = nullptr;
        ReleaseScreenManager();
    }

    NerraAppController* NerraAppController::GetAppController() { return g_AppController; }

    bool NerraAppController::applicationDidFinishLaunchingWithOptions(const NerraLaunchOptions& options)
    {
        Print("-> applicationDidFinishLaunching()\n");
        if (options.localNotification)
            AppendLocalNotification(options.localNotification);
        if (options.remoteNotification)
            AppendRemoteNotification(options.remoteNotification);
        DisplayManager::Initialize();
        DisplayManager* displays = DisplayManager::Instance();
        displays->setMainViewFactory([this]() -> UIView* { return initNerraView(); });
        _mainDisplay = displays->mainDisplay();
        if (_mainDisplay)
        {
            _mainDisplay->createView(true, false);
            _window = _mainDisplay->window;
        }
        KeyboardDelegate::Initialize();
        createViewHierarchy();
        preStartNerra();
        ShellInitApplicationNoGraphics(GetMainBundlePath().c_str());
        return true;
    }

    void NerraAppController::applicationDidBecomeActive()
    {
        Print("-> applicationDidBecomeActive()\n");
        ShellFlags& flags = GetShellFlags();
        // Before the start only the first activation schedules it; later ones change the resigned flag.
        if (!flags.started && !m_StartScheduled)
        {
            m_StartScheduled = true;
            NSRunLoop::currentRunLoop().performAfterDelay([this]() { startNerra(); });
        }
        else if (flags.started && flags.resigned)
        {
            ShellPause(false);
            ShellFocus(true);
        }
        flags.resigned = false;
    }

    void NerraAppController::startNerra()
    {
        ShellInitApplicationGraphics();
        DisplayManager::Instance()->updateDisplayListInNerra();
        updateOrientationFromController(SplashScreenController::Instance());
        ShellLoadFirstLevel();
        showGameUI();
        createDisplayLink();
    }

    void NerraAppController::applicationWillResignActive()
    {
        Print("-> applicationWillResignActive()\n");
        ShellFlags& flags = GetShellFlags();
        if (flags.started)
        {
            ShellFocus(false);
            ShellPause(true);
            StopCurrentMovie();
            ShellPlayerLoopOnce();
            repaintDisplayLink();
        }
        flags.resigned = true;
    }

    void NerraAppController::applicationDidEnterBackground() { Print("-> applicationDidEnterBackground()\n"); }

    void NerraAppController::applicationWillEnterForeground()
    {
        Print("-> applicationWillEnterForeground()\n");
        if (_nerraView)
            _nerraView->recreateGLESSurfaceIfNeeded();
    }

    void NerraAppController::applicationDidReceiveMemoryWarning()
    {
        Print("WARNING -> applicationDidReceiveMemoryWarning()\n");
    }

    void NerraAppController::applicationWillTerminate()
    {
        Print("-> applicationWillTerminate()\n");
        // A movie playing now stops, and its players go, before the engine's sound output does.
        ReleaseMovies();
        ShellCleanup();
    }

    void NerraAppController::applicationDidReceiveLocalNotification(const Kit::NSObjectRef& notification)
    {
        PostWithPayload(kNerraDidReceiveLocalNotification, this, notification.get());
        AppendLocalNotification(notification);
    }

    void NerraAppController::applicationDidReceiveRemoteNotification(const Kit::NSObjectRef& payload)
    {
        PostWithPayload(kNerraDidReceiveRemoteNotification, this, payload.get());
        AppendRemoteNotification(payload);
    }

    void NerraAppController::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const Kit::NSObjectRef& token)
    {
        PostWithPayload(kNerraDidRegisterForRemoteNotificationsWithDeviceToken, this, token.get());
        SetRemoteNotificationDeviceToken(token ? token->bytes : std::vector<uint8_t>());
    }

    void NerraAppController::applicationDidFailToRegisterForRemoteNotificationsWithError(const Kit::NSObjectRef& error)
    {
        PostWithPayload(kNerraDidFailToRegisterForRemoteNotificationsWithError, this, error.get());
        SetRemoteNotificationRegistrationError(error ? error->text : std::string());
    }

    void NerraAppController::applicationDidRegisterUserNotificationSettings(const Kit::UIUserNotificationSettings&)
    {
    }

    bool NerraAppController::applicationOpenURL(const char* url, const char* sourceApplication, const char* annotation)
    {
        Notification n;
        n.name = kNerraOnOpenURL;
        n.object = this;
        if (url)
            n.userInfo["url"] = url;
        if (sourceApplication)
            n.userInfo["sourceApplication"] = sourceApplication;
        if (annotation)
            n.userInfo["annotation"] = annotation;
        NotificationCenter::defaultCenter().post(n);
        return true;
    }

    void NerraAppController::renderDelegateNotify(RenderDelegateSelector selector, const void* arg)
    {
        if (_renderDelegate == nullptr || !_renderDelegate->conformsToRenderPluginDelegate())
            return;
        RenderPluginDelegate* delegate = static_cast<RenderPluginDelegate*>(_renderDelegate);
        if (delegate->respondsToSelector(selector))
            delegate->performSelector(selector, arg);
    }

    UIViewController* GetAppControllerRootViewController()
    {
        return g_AppController ? g_AppController->rootViewController() : nullptr;
    }

    NerraView* GetAppControllerNerraView() { return g_AppController ? g_AppController->nerraView() : nullptr; }

    int GetNerraViewContentOrientation()
    {
        NerraView* view = GetAppControllerNerraView();
        return view ? view->contentOrientation() : 1;
    }

    UIWindow* GetMainDisplayWindow() { return g_AppController ? g_AppController->window() : nullptr; }
}
