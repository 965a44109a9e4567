/*
 * Carries shell messages to native plug-ins as a selector number plus one untyped argument, with
 * two bit masks recording what a delegate says it implements. When the main display arrives, a
 * delegate stores the surface and subscribes itself to the application notifications in its
 * handler mask; its destructor ends those subscriptions. The array delegate overrides the messages
 * to pass them on to its elements, asking each element first whether it responds.
 */
#include "Classes/PluginBase/RenderPluginDelegate.h"

#include "Classes/Nerra/ShellAssert.h"

namespace Nerra
{
    namespace
    {
        // Indexed by AppNotificationHandler, so the entries must stay in the order of that enum. A
        // handler added to the enum without a name here would leave a null entry at the end.
        const char* const kHandlerNotifications[kAppNotificationHandlerCount] = {
            UIApplicationDidFinishLaunchingNotification, UIApplicationDidBecomeActiveNotification,
            UIApplicationWillResignActiveNotification,   UIApplicationDidEnterBackgroundNotification,
            UIApplicationWillEnterForegroundNotification, UIApplicationWillTerminateNotification,
        };

        // The integer travels as the pointer's own value, so the result must never be
        // dereferenced. Orientation 3 becomes a pointer with the value 3, and ArgInt turns it back
        // into 3.
        const void* IntArg(int value) { return reinterpret_cast<const void*>(static_cast<intptr_t>(value)); }
        int ArgInt(const void* arg) { return static_cast<int>(reinterpret_cast<intptr_t>(arg)); }
    }

    RenderPluginDelegate::RenderPluginDelegate(std::initializer_list<RenderDelegateSelector> implemented,
                                               std::initializer_list<AppNotificationHandler> handlers)
    {
        // This bit is set for every delegate, because the base mainDisplayInited stores the
        // surface and subscribes the handlers; a subclass need not name it.
        m_Implemented = 1u << kSelMainDisplayInited;
        for (RenderDelegateSelector selector : implemented)
            m_Implemented |= 1u << selector;
        // One bit per handler: kHandlerDidBecomeActive (1) and kHandlerWillTerminate (5) give 2 +
        // 32 = 34. The masks have 32 bits, so enum values must stay below 32.
        for (AppNotificationHandler handler : handlers)
            m_Handlers |= 1u << handler;
    }

    RenderPluginDelegate::~RenderPluginDelegate()
    {
        // The registered callbacks capture a raw this, so they must not outlive the object.
        NotificationCenter::defaultCenter().removeObserversOwnedBy(this);
    }

    bool RenderPluginDelegate::respondsToSelector(RenderDelegateSelector selector) const
    {
        // The mask knows only what the constructor was given: a subclass that overrides a message
        // without naming its selector is passed over by the array delegate.
        return (m_Implemented >> selector) & 1u;
    }

    bool RenderPluginDelegate::respondsToHandler(AppNotificationHandler handler) const
    {
        return (m_Handlers >> handler) & 1u;
    }

    // Does not consult the mask; callSelectorOnArray asks respondsToSelector before it comes here.
    // The argument must be of the type that the selector's case casts to, since nothing checks it.
    void RenderPluginDelegate::performSelector(RenderDelegateSelector selector, const void* arg)
    {
        switch (selector)
        {
        case kSelMainDisplayInited:
            mainDisplayInited(static_cast<NerraRenderingSurface*>(const_cast<void*>(arg)));
            break;
        case kSelOnBeforeMainDisplaySurfaceRecreate:
            onBeforeMainDisplaySurfaceRecreate(static_cast<RenderingSurfaceParams*>(const_cast<void*>(arg)));
            break;
        case kSelOnAfterMainDisplaySurfaceRecreate: onAfterMainDisplaySurfaceRecreate(); break;
        case kSelOnOrientationChange: onOrientationChange(ArgInt(arg)); break;
        case kSelOnFrameResolved: onFrameResolved(); break;
        case kSelOnDidBecomeActive: onDidBecomeActive(); break;
        case kSelOnWillResignActive: onWillResignActive(); break;
        case kSelOnDidReceiveMemoryWarning: onDidReceiveMemoryWarning(); break;
        case kSelOnWillTerminate: onWillTerminate(); break;
        case kRenderDelegateSelectorCount: break;
        }
    }

    void RenderPluginDelegate::mainDisplayInited(NerraRenderingSurface* surface)
    {
        mainDisplaySurface = surface;
        NotificationCenter& center = NotificationCenter::defaultCenter();
        // Clears the registrations of an earlier call first, so that a second surface does not
        // leave two observers per handler and run each one twice.
        center.removeObserversOwnedBy(this);
        for (int h = 0; h < kAppNotificationHandlerCount; ++h)
        {
            const AppNotificationHandler handler = static_cast<AppNotificationHandler>(h);
            if (!respondsToHandler(handler))
                continue;
            // The handler is captured by value, so each callback keeps its own number after the
            // loop has moved on. The calls inside are virtual and reach the subclass's override.
            center.addObserver(
                kHandlerNotifications[h],
                [this, handler](const Notification& n) {
                    switch (handler)
                    {
                    case kHandlerDidFinishLaunching: didFinishLaunching(n); break;
                    case kHandlerDidBecomeActive: didBecomeActive(n); break;
                    case kHandlerWillResignActive: willResignActive(n); break;
                    case kHandlerDidEnterBackground: didEnterBackground(n); break;
                    case kHandlerWillEnterForeground: willEnterForeground(n); break;
                    case kHandlerWillTerminate: willTerminate(n); break;
                    case kAppNotificationHandlerCount: break;
                    }
                },
                this);
        }
    }

    RenderPluginArrayDelegate::RenderPluginArrayDelegate() = default;

    // The array's own mask holds just the mainDisplayInited bit, as its constructor names nothing,
    // so it answers yes to every real selector instead. Whether an element implements the message
    // is decided element by element in callSelectorOnArray.
    bool RenderPluginArrayDelegate::respondsToSelector(RenderDelegateSelector selector) const
    {
        return selector < kRenderDelegateSelectorCount;
    }

    // Elements are called in array order. An element must not add to or remove from delegateArray
    // during its call, as that would invalidate the running iteration.
    void RenderPluginArrayDelegate::callSelectorOnArray(RenderDelegateSelector selector, const void* arg)
    {
        for (ShellObject* element : delegateArray)
        {
            // The static_cast below checks nothing at run time; this test is what tells a plain
            // ShellObject, which answers false, from a render delegate.
            if (element == nullptr || !element->conformsToRenderPluginDelegate())
                HandleShellAssertionFailure("only render delegates can be added to RenderPluginArrayDelegate");
            RenderPluginDelegate* delegate = static_cast<RenderPluginDelegate*>(element);
            if (delegate->respondsToSelector(selector))
                delegate->performSelector(selector, arg);
        }
    }

    void RenderPluginArrayDelegate::mainDisplayInited(NerraRenderingSurface* surface)
    {
        // The base runs first, so the array's own mainDisplaySurface is set before any element
        // hears of it. The array has no handlers, so it subscribes to nothing; the elements
        // subscribe themselves in their own call.
        RenderPluginDelegate::mainDisplayInited(surface);
        callSelectorOnArray(kSelMainDisplayInited, surface);
    }

    void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
    {
        // All elements receive the same params pointer, so a later one sees what an earlier one
        // changed.
        callSelectorOnArray(kSelOnBeforeMainDisplaySurfaceRecreate, params);
    }

    void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
    {
        callSelectorOnArray(kSelOnAfterMainDisplaySurfaceRecreate);
    }

    void RenderPluginArrayDelegate::onOrientationChange(int orientation)
    {
        callSelectorOnArray(kSelOnOrientationChange, IntArg(orientation));
    }

    void RenderPluginArrayDelegate::onFrameResolved() { callSelectorOnArray(kSelOnFrameResolved); }
    void RenderPluginArrayDelegate::onDidBecomeActive() { callSelectorOnArray(kSelOnDidBecomeActive); }
    void RenderPluginArrayDelegate::onWillResignActive() { callSelectorOnArray(kSelOnWillResignActive); }
    void RenderPluginArrayDelegate::onDidReceiveMemoryWarning() { callSelectorOnArray(kSelOnDidReceiveMemoryWarning); }
    void RenderPluginArrayDelegate::onWillTerminate() { callSelectorOnArray(kSelOnWillTerminate); }
}
