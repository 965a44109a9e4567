#pragma once
// Local stand-in for the few UIKit services the shell uses: views, the application object with its status
// bar, key window, root view controller, keyboard and URL opening, and the Info.plist values it reads.

#include "Kits/UIKit/Foundation.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kit
{
    // Where the kit's messages go. The program passes its log in (the shell's platform library does, in
    // every executable that links it); without a sink they go to the standard error stream.
    enum class MessageKind
    {
        kLog,
        kWarning,
        kError,
    };
    typedef void (*MessageSink)(MessageKind kind, const std::string& text);
    void SetMessageSink(MessageSink sink);

    struct CGPoint
    {
        float x = 0, y = 0;
    };
    struct CGSize
    {
        float width = 0, height = 0;
    };

    class UIView
    {
    public:
        UIView() = default;
        UIView(float width, float height) { size = {width, height}; }
        virtual ~UIView();
        UIView(const UIView&) = delete;
        UIView& operator=(const UIView&) = delete;

        CGSize size;        // the bounds' size
        CGPoint center;
        bool hidden = false;
        bool clearBackground = false;
        int layoutSubviewsCount = 0;

        UIView* superview() const { return m_Superview; }
        const std::vector<UIView*>& subviews() const { return m_Subviews; }
        void addSubview(UIView* view);
        void removeFromSuperview();
        void layoutSubviews() { ++layoutSubviewsCount; }
        // A view that answers sizeThatFits: gives the size it wants inside a parent of the given size.
        virtual bool answersSizeThatFits() const { return false; }
        virtual CGSize sizeThatFits(CGSize parent) const { return parent; }
        // A shown view that handles touches takes those that begin on it from the views below (the game's).
        virtual bool handlesTouches() const { return false; }
        virtual void touchesEnded() {}
        // Whether the point (in the parent's coordinates) lies inside the view's frame.
        bool containsPoint(CGPoint point) const;
        // The topmost shown subview, at any depth, that handles touches and contains the point (in this
        // view's coordinates); null when none does.
        UIView* touchTarget(CGPoint point);
        bool hasDescendant(const UIView* view) const;

    private:
        UIView* m_Superview = nullptr;
        std::vector<UIView*> m_Subviews;
    };

    class UIWebViewDelegate
    {
    public:
        virtual ~UIWebViewDelegate() = default;
        virtual void webViewDidStartLoad() {}
        virtual void webViewDidFinishLoad() {}
        virtual void webViewDidFailLoad(const std::string& localizedDescription) = 0;
    };

    // A web view shows what it was asked to load; the test plays the network's part.
    class UIWebView : public UIView
    {
    public:
        UIWebViewDelegate* delegate = nullptr;
        bool whiteBackground = false;
        bool scalesPageToFit = false;
        std::string requestedURL;
        std::string loadedHTML;
        void loadRequest(const std::string& url) { requestedURL = url; }
        void loadHTMLString(const std::string& html) { loadedHTML = html; }
        bool handlesTouches() const override { return true; }
        void failLoad(const std::string& description)
        {
            if (delegate)
                delegate->webViewDidFailLoad(description);
        }
    };

    class UIButton : public UIView
    {
    public:
        int buttonType = 0;
        std::string normalTitle;
        std::function<void()> touchUpInside;
        void tap()
        {
            if (touchUpInside)
                touchUpInside();
        }
        bool handlesTouches() const override { return true; }
        void touchesEnded() override { tap(); }
    };

    // A view controller that presents others modally, as the application delegate's root controller does.
    class UIViewController
    {
    public:
        virtual ~UIViewController() = default;
        virtual void viewDidDisappear() {}
        std::vector<void*> presented;   // the presented controllers, last on top
        int presentCount = 0;
        int dismissCount = 0;
        void present(void* controller);
        void dismiss();   // the top one
    };

    // The user-notification settings an application registers: the types (bit 1 badge, 2 sound, 4 alert)
    // and the names of its action categories.
    struct UIUserNotificationSettings
    {
        int types = 0;
        std::vector<std::string> categories;
    };

    // What the application tells its delegate, on the main thread.
    class UIApplicationDelegate
    {
    public:
        virtual ~UIApplicationDelegate() = default;
        virtual void applicationDidRegisterUserNotificationSettings(const UIUserNotificationSettings& settings) = 0;
        // The answer to a remote registration: the device token (data), or the error (its text).
        virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const NSObjectRef&) {}
        virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(const NSObjectRef&) {}
    };

    class UIApplication
    {
    public:
        static UIApplication& sharedApplication();
        void reset();

        // Info.plist values.
        bool infoStatusBarHidden = false;

        bool statusBarHidden = false;
        // The key window's views and its root view controller: the shell's window and controller once the
        // shell has shown its window; without one, a detached view of the default size and a controller.
        UIView& keyWindow() { return m_KeyWindow ? *m_KeyWindow : m_DetachedWindow; }
        UIViewController& rootViewController() { return m_RootController ? *m_RootController : m_DetachedController; }
        void setKeyWindow(UIView* window, UIViewController* rootController);
        bool isKeyWindow(const UIView* window) const { return window != nullptr && m_KeyWindow == window; }

        // Remote notification registration as asked: the type mask, and how often unregistration ran.
        int registeredNotificationTypes = -1;
        int unregisterCount = 0;

        // The delegate (not owned; the app controller sets itself and clears itself when it goes).
        UIApplicationDelegate* delegate = nullptr;
        // Whether this system offers user-notification settings (the newer registration); older systems
        // do not. Without the offer the registration below must not be called.
        bool offersUserNotificationSettings = true;
        // Keeps the settings, then tells the delegate of the time of the call on a later turn of the main
        // dispatch queue, as the system answers once the user has chosen.
        void registerUserNotificationSettings(const UIUserNotificationSettings& settings);
        std::vector<UIUserNotificationSettings> registeredSettings;
        // The registration after the settings (no types: the settings hold them); counted. The token or the
        // error comes back through the delegate's remote-notification callbacks, on a later turn of the main
        // dispatch queue: the refusal's text when there is one, else the token when it is not empty; with
        // neither the registration is never answered.
        void registerForRemoteNotifications();
        int remoteRegistrationCount = 0;
        std::vector<uint8_t> remoteNotificationToken;
        std::string remoteRegistrationRefusal;

        // URLs are handed to this program as its one argument, without a shell; with no display they are
        // only logged.
        std::string urlOpener = "xdg-open";
        bool openURL(const std::string& url);
        std::vector<std::string> openedURLs;

    private:
        UIApplication() = default;
        UIView m_DetachedWindow{320, 480};
        UIViewController m_DetachedController;
        UIView* m_KeyWindow = nullptr;
        UIViewController* m_RootController = nullptr;
    };
}
