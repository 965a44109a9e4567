/*
 * Keeps a tree of views with touch lookup, a single application object and one shared way to
 * report messages. Views are linked by plain pointers that own nothing: each child knows its
 * parent and each parent lists its children, and both sides change together. Registration calls
 * record the request at once and answer through the application delegate on a later turn of the
 * main dispatch queue. Opening a URL checks its form, records it and starts an external program,
 * with refusals and failures going through the message sink.
 */
#include "Kits/UIKit/UIKit.h"
#include "Kits/Foundation/DispatchQueue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace Kit
{
    void UIApplication::registerUserNotificationSettings(const UIUserNotificationSettings& settings)
    {
        // Recorded even when no delegate is set. The lambda takes its own copy of the settings,
        // since the caller's object may be gone by the time it runs.
        registeredSettings.push_back(settings);
        // The delegate is read when the answer runs: it may have gone meanwhile.
        DispatchQueue::Main()->async([settings]() {
            if (UIApplicationDelegate* listener = sharedApplication().delegate)
                listener->applicationDidRegisterUserNotificationSettings(settings);
        });
    }

    void UIApplication::registerForRemoteNotifications()
    {
        ++remoteRegistrationCount;
        // With neither a refusal nor a token the call is counted, but nothing is queued.
        if (remoteRegistrationRefusal.empty() && remoteNotificationToken.empty())
            return;
        // The answer is fixed now, so changing the token or the refusal later does not alter a
        // queued one. A refusal wins over a token when both are set.
        NSObjectRef answer = remoteRegistrationRefusal.empty() ? MakeData(remoteNotificationToken) : MakeString(remoteRegistrationRefusal);
        const bool refused = !remoteRegistrationRefusal.empty();
        DispatchQueue::Main()->async([answer, refused]() {
            UIApplicationDelegate* listener = sharedApplication().delegate;
            if (listener == nullptr)
                return;
            if (refused)
                listener->applicationDidFailToRegisterForRemoteNotificationsWithError(answer);
            else
                listener->applicationDidRegisterForRemoteNotificationsWithDeviceToken(answer);
        });
    }

    namespace
    {
        // Set at compile time, so static initialisers in other files can already report or install
        // a sink without this line later overwriting it.
        constinit MessageSink s_MessageSink = nullptr;

        void Report(MessageKind kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
        void Report(MessageKind kind, const char* format, ...)
        {
            // Longer messages are cut: vsnprintf writes at most 1023 characters and the closing
            // zero.
            char buffer[1024];
            va_list args;
            va_start(args, format);
            std::vsnprintf(buffer, sizeof(buffer), format, args);
            va_end(args);
            if (s_MessageSink != nullptr)
                s_MessageSink(kind, buffer);
            else
                std::fprintf(stderr, "%s\n", buffer);
        }
    }

    void SetMessageSink(MessageSink sink)
    {
        s_MessageSink = sink;
    }

    UIView::~UIView()
    {
        // Unlinks both ways, so neither the parent nor the children keep a pointer to a dead view.
        // The children are not deleted; they become views without a parent.
        removeFromSuperview();
        for (UIView* child : m_Subviews)
            child->m_Superview = nullptr;
    }

    void UIView::addSubview(UIView* view)
    {
        // Adding a view again to the same parent keeps its place in the order; it does not come to
        // the front.
        if (view->m_Superview == this)
            return;
        // A view has one parent at a time, so it leaves the old list before it joins the new one
        // at the end, which is the top.
        view->removeFromSuperview();
        view->m_Superview = this;
        m_Subviews.push_back(view);
    }

    void UIView::removeFromSuperview()
    {
        if (!m_Superview)
            return;
        auto& list = m_Superview->m_Subviews;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        m_Superview = nullptr;
    }

    bool UIView::containsPoint(CGPoint point) const
    {
        // The frame is centred on center and its edges count as inside: with center.x 160 and
        // width 100, x from 110 to 210 is a hit.
        return std::abs(point.x - center.x) <= size.width * 0.5f && std::abs(point.y - center.y) <= size.height * 0.5f;
    }

    UIView* UIView::touchTarget(CGPoint point)
    {
        // Later children lie on top, so the search runs from the back of the list.
        for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it)
        {
            UIView* child = *it;
            // A hidden child hides its whole subtree from touches, and so does a miss: descendants
            // reaching outside the child's frame are not found.
            if (child->hidden || !child->containsPoint(point))
                continue;
            // Moves the point into the child's coordinates by subtracting its top left corner. A
            // 100 x 50 child centred at (160, 240) begins at (110, 215), so (120, 220) becomes
            // (10, 5).
            const CGPoint inside{point.x - (child->center.x - child->size.width * 0.5f),
                point.y - (child->center.y - child->size.height * 0.5f)};
            if (UIView* deeper = child->touchTarget(inside))
                return deeper;
            // Asked only after the child's own subviews. When the child declines too, the loop
            // goes on to the siblings below it.
            if (child->handlesTouches())
                return child;
        }
        return nullptr;
    }

    bool UIView::hasDescendant(const UIView* view) const
    {
        // Searches depth first; the view itself does not count as its own descendant.
        for (const UIView* child : m_Subviews)
        {
            if (child == view || child->hasDescendant(view))
                return true;
        }
        return false;
    }

    void UIViewController::present(void* controller)
    {
        presented.push_back(controller);
        ++presentCount;
    }

    void UIViewController::dismiss()
    {
        if (!presented.empty())
            presented.pop_back();
        // Counts the calls, including those that found nothing presented.
        ++dismissCount;
    }

    UIApplication& UIApplication::sharedApplication()
    {
        static UIApplication application;
        return application;
    }

    void UIApplication::setKeyWindow(UIView* window, UIViewController* rootController)
    {
        m_KeyWindow = window;
        // Without a window the controller is dropped too, so both accessors fall back to the
        // detached pair together.
        m_RootController = window ? rootController : nullptr;
    }

    void UIApplication::reset()
    {
        infoStatusBarHidden = false;
        statusBarHidden = false;
        // Each removal shortens the list being tested, which ends the loop. The views are only
        // detached, and the key window and the delegate stay set.
        while (!keyWindow().subviews().empty())
            keyWindow().subviews().back()->removeFromSuperview();
        rootViewController().presented.clear();
        rootViewController().presentCount = rootViewController().dismissCount = 0;
        registeredNotificationTypes = -1;
        unregisterCount = 0;
        offersUserNotificationSettings = true;
        registeredSettings.clear();
        remoteRegistrationCount = 0;
        remoteNotificationToken.clear();
        remoteRegistrationRefusal.clear();
        urlOpener = "xdg-open";
        openedURLs.clear();
    }

    namespace
    {
        // A URL begins with a scheme: a letter, then letters, digits, "+", "-" or ".", then ":". Anything else
        // (a text beginning with "-" above all) would reach the opener as one of its options.
        bool HasScheme(const std::string& text)
        {
            // Without a colon this is npos, and the test below returns before reading text[0];
            // "mailto:x" gives 6, and the six characters before it are checked.
            const size_t colon = text.find(':');
            if (colon == 0 || colon == std::string::npos || !std::isalpha(static_cast<unsigned char>(text[0])))
                return false;
            return std::all_of(text.begin(), text.begin() + colon, [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
            });
        }
    }

    bool UIApplication::openURL(const std::string& url)
    {
        if (!HasScheme(url))
        {
            Report(MessageKind::kWarning, "OpenURL: not a URL: %s", url.c_str());
            return false;
        }
        // Recorded before the display is looked for, so a URL is listed here even when the call
        // then returns false.
        openedURLs.push_back(url);
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland))
        {
            Report(MessageKind::kLog, "OpenURL: %s (no display to open it on)", url.c_str());
            return false;
        }
        // The argument list must end with a null pointer. The URL travels as one argument, so
        // spaces or shell characters in it have no special meaning.
        char* argv[] = {const_cast<char*>(urlOpener.c_str()), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, urlOpener.c_str(), nullptr, nullptr, argv, environ) != 0)
        {
            Report(MessageKind::kError, "OpenURL: could not start %s", urlOpener.c_str());
            return false;
        }
        // The opener may take its time (a browser starting): it is reaped off the main thread.
        std::thread([pid]() {
            // Waiting for the child keeps it from staying behind as a zombie process. Its exit
            // status is dropped: true from openURL means only that the opener was started.
            int status = 0;
            waitpid(pid, &status, 0);
        }).detach();
        return true;
    }
}
