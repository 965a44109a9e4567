#pragma once
// The delegate through which native rendering plug-ins learn about the main display and the
// application's life, and the array delegate that forwards to several of them.

#include "Classes/Nerra/GlesHelper.h"
#include "Classes/Nerra/NotificationCenter.h"
#include "Classes/Nerra/ShellGlue.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace Nerra
{
    // Anything that may be handed to the shell as a delegate.
    class ShellObject
    {
    public:
        virtual ~ShellObject() = default;
        virtual bool conformsToRenderPluginDelegate() const { return false; }
    };

    // Handlers of application notifications that a delegate may implement.
    enum AppNotificationHandler
    {
        kHandlerDidFinishLaunching,
        kHandlerDidBecomeActive,
        kHandlerWillResignActive,
        kHandlerDidEnterBackground,
        kHandlerWillEnterForeground,
        kHandlerWillTerminate,
        kAppNotificationHandlerCount
    };

    class RenderPluginDelegate : public ShellObject
    {
    public:
        // A subclass names the messages and notification handlers it implements.
        RenderPluginDelegate(std::initializer_list<RenderDelegateSelector> implemented = {},
                             std::initializer_list<AppNotificationHandler> handlers = {});
        ~RenderPluginDelegate() override;

        bool conformsToRenderPluginDelegate() const override { return true; }
        virtual bool respondsToSelector(RenderDelegateSelector selector) const;
        bool respondsToHandler(AppNotificationHandler handler) const;
        // Sends the message; onOrientationChange carries its integer in arg.
        void performSelector(RenderDelegateSelector selector, const void* arg);

        virtual void mainDisplayInited(NerraRenderingSurface* surface);
        virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
        virtual void onAfterMainDisplaySurfaceRecreate() {}
        virtual void onOrientationChange(int) {}
        virtual void onFrameResolved() {}
        virtual void onDidBecomeActive() {}
        virtual void onWillResignActive() {}
        virtual void onDidReceiveMemoryWarning() {}
        virtual void onWillTerminate() {}

        virtual void didFinishLaunching(const Notification&) {}
        virtual void didBecomeActive(const Notification&) {}
        virtual void willResignActive(const Notification&) {}
        virtual void didEnterBackground(const Notification&) {}
        virtual void willEnterForeground(const Notification&) {}
        virtual void willTerminate(const Notification&) {}

        NerraRenderingSurface* mainDisplaySurface = nullptr;

    protected:
        uint32_t m_Implemented = 0;
        uint32_t m_Handlers = 0;
    };

    class RenderPluginArrayDelegate : public RenderPluginDelegate
    {
    public:
        RenderPluginArrayDelegate();

        bool respondsToSelector(RenderDelegateSelector selector) const override;
        void callSelectorOnArray(RenderDelegateSelector selector, const void* arg = nullptr);

        void mainDisplayInited(NerraRenderingSurface* surface) override;
        void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
        void onAfterMainDisplaySurfaceRecreate() override;
        void onOrientationChange(int orientation) override;
        void onFrameResolved() override;
        void onDidBecomeActive() override;
        void onWillResignActive() override;
        void onDidReceiveMemoryWarning() override;
        void onWillTerminate() override;

        std::vector<ShellObject*> delegateArray;   // not owned
    };
}
