#pragma once
// One connection per connected screen: its window, the view drawn to, the rendering surface and a
// pending resolution request; the manager follows screens connecting and disconnecting.

#include "Classes/Nerra/GlesHelper.h"
#include "Classes/Nerra/ShellViews.h"
#include "Runtime/Platform/Displays.h"

#include <cstdint>
#include <functional>
#include <map>

namespace Nerra
{
    class DisplayConnection
    {
    public:
        explicit DisplayConnection(UIScreen* screen);
        ~DisplayConnection();
        DisplayConnection(const DisplayConnection&) = delete;
        DisplayConnection& operator=(const DisplayConnection&) = delete;

        UIView* createView(bool useGLView) { return createView(useGLView, true); }
        UIView* createView(bool useGLView, bool showRightAway);
        void shouldShowWindow(bool show);
        void createContext(EAGLContext* share);
        void recreateSurface(const RenderingSurfaceParams& params);
        void requestRenderingResolution(CGSize size);
        void present();

        UIScreen* screen = nullptr;
        UIWindow* window = nullptr;
        UIView* view = nullptr;
        CGSize screenSize;
        NerraRenderingSurface surface;
        bool needRecreateSurface = false;
        CGSize requestedRenderingSize{-1.f, -1.f};
    };

    class DisplayManager
    {
    public:
        static void Initialize();
        static DisplayManager* Instance();
        static void Destroy();   // end of the process (and between tests)

        // Makes the main screen's view (the app controller's main GL view).
        void setMainViewFactory(std::function<UIView*()> factory) { m_MainViewFactory = std::move(factory); }
        UIView* makeMainView() { return m_MainViewFactory ? m_MainViewFactory() : nullptr; }

        void registerScreen(UIScreen* screen);
        int displayCount() const { return static_cast<int>(m_Connections.size()); }
        DisplayConnection* display(UIScreen* screen) const;
        bool displayAvailable(UIScreen* screen) const { return display(screen) != nullptr; }
        DisplayConnection* mainDisplay() const { return m_MainDisplay; }
        void presentAll();
        void presentAllButMain();
        void screenDidConnect(UIScreen* screen);
        void screenDidDisconnect(UIScreen* screen);
        void updateDisplayListInNerra();

    private:
        DisplayManager();
        ~DisplayManager();

        std::map<uintptr_t, uintptr_t> m_Connections;   // screen address -> connection address
        DisplayConnection* m_MainDisplay = nullptr;
        std::function<UIView*()> m_MainViewFactory;
        int m_ConnectToken = 0;
        int m_DisconnectToken = 0;
    };

    // Answers the engine's questions about displays (Runtime/Platform/Displays.h) from the manager's
    // connections; the manager installs them when it is made.
    void InstallShellDisplayCalls();
}
