/*
 * Keeps one connection per screen and takes it from window and view through the GL surface to
 * presentation. The manager fills its map from the screens present at the start, then from connect
 * and disconnect notifications. The engine reaches the connections through the Shell functions
 * installed as display calls, which build view and surface on first demand. A connection needs its
 * view before its context, since the layer comes from the view, and its context before any buffer.
 * A resolution asked of a connection is stored and applied after its next present.
 */
#include "Classes/Nerra/DisplayManager.h"

#include "Classes/Nerra/NotificationCenter.h"
#include "Classes/Nerra/ShellAssert.h"
#include "Classes/Nerra/ShellGlue.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <vector>

namespace Nerra
{
    namespace
    {
        // Made by Initialize or by the first Instance call; Destroy resets it to null, so a later
        // call can make a new one.
        DisplayManager* g_Instance = nullptr;

        uintptr_t Key(const void* p) { return reinterpret_cast<uintptr_t>(p); }

        // Gives a display a view and a surface if it lacks them, so that the functions below have
        // sizes and buffers to report. Steps already done are skipped, but the main context and
        // back buffer are set again on every call once the main context exists.
        void MakeDisplayReady(DisplayConnection* display)
        {
            if (display->view == nullptr)
                display->createView(true);
            if (display->surface.systemFB == 0)
            {
                RenderingSurfaceParams params;
                params.msaaSampleCount = 0;
                // A render size of zero or less means the system size: on a 1920x1080 surface the
                // target also becomes 1920x1080.
                params.renderW = -1;
                params.renderH = -1;
                params.use32bitColor = ShellUse32BitDisplayBuffer();
                params.use24bitDepth = ShellUse24BitDepthBuffer();
                params.useCVTextureCache = false;
                display->recreateSurface(params);
            }
            // Whichever display was asked for, the main one ends up current, so engine drawing
            // that follows goes to the main surface.
            DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
            if (main && main->surface.context)
            {
                EAGLContext::setCurrentContext(main->surface.context);
                SetMainBackBuffer(&main->surface);
            }
        }
    }

    DisplayConnection::DisplayConnection(UIScreen* s) : screen(s)
    {
        if (screen->overscanCompensation() != 2)
            screen->setOverscanCompensation(2);
        screenSize = screen->currentModeSize();
    }

    DisplayConnection::~DisplayConnection()
    {
        // GL objects can only be deleted through a living context, so the context goes after the
        // releases. Clearing the surface then leaves no stale name or handle behind.
        if (surface.context)
        {
            ReleaseSystemBuffers(&surface);
            ReleaseTargetBuffers(&surface);
            ReleaseDepthBuffer(&surface);
            ReleaseEngineRenderSurfaces(&surface);
            if (surface.layer)
                surface.layer->releaseDrawable();
            delete surface.context;
            surface = NerraRenderingSurface();
        }
        // The main screen's view belongs to the app controller.
        if (view && !view->isNerraView())
            delete view;
        delete window;
    }

    UIView* DisplayConnection::createView(bool useGLView, bool showRightAway)
    {
        if (view)
            return view;
        window = new UIWindow(screen->bounds(), screen);
        window->setScreen(screen);
        if (screen == UIScreen::mainScreen())
        {
            // The main screen ignores useGLView: its view comes from the factory given to
            // setMainViewFactory. Without a factory this is null and the assertion fails.
            view = DisplayManager::Instance()->makeMainView();
            ShellAssert(view != nullptr && view->isNerraView(), "You MUST use NerraView subclass as nerra view");
        }
        else
            view = useGLView ? static_cast<UIView*>(new GLView(screen->bounds())) : new UIView(screen->bounds());
        // The view gets the native scale first, because the scale read back below turns its size
        // from points into pixels: 375 points at scale 3 give 1125.
        view->setContentScaleFactor(screen->nativeScale());
        if (showRightAway)
        {
            window->addSubview(view);
            window->makeKeyAndVisible();
        }
        const float scale = view->contentScaleFactor();
        screenSize.width = std::round(view->bounds().width) * scale;
        screenSize.height = std::round(view->bounds().height) * scale;
        return view;
    }

    void DisplayConnection::shouldShowWindow(bool show)
    {
        if (window == nullptr)
            return;
        window->setHidden(!show);
        window->setScreen(show ? screen : nullptr);
    }

    void DisplayConnection::createContext(EAGLContext* share)
    {
        // The layer is taken together with the context and only once, so createView has to come
        // first for the surface to have a layer.
        if (surface.context)
            return;
        surface.layer = view ? view->glLayer() : nullptr;
        surface.context = CreateEAGLContext(share);
    }

    void DisplayConnection::recreateSurface(const RenderingSurfaceParams& params)
    {
        DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
        // The main context is the sharing parent. On the main display's own first call it is still
        // null, so that context is made without sharing.
        createContext(main ? main->surface.context : nullptr);
        if (surface.context == nullptr || view == nullptr)
            return;

        const float scale = screen->scale();
        screenSize.width = std::round(view->bounds().width) * scale;
        screenSize.height = std::round(view->bounds().height) * scale;
        const uint32_t newSystemW = static_cast<uint32_t>(screenSize.width);
        const uint32_t newSystemH = static_cast<uint32_t>(screenSize.height);

        // The differences are taken against the surface's old values, so they must be computed
        // before the fields are overwritten below.
        const bool sizeChanged = newSystemW != surface.systemW || newSystemH != surface.systemH;
        // A positive size is compared with the current target; otherwise the target is compared
        // with the old system size. A target 960 wide on a system of 1920 thus counts as changed
        // when renderW is -1, which brings it back to 1920.
        const bool targetChanged =
            (params.renderW > 0 && static_cast<uint32_t>(params.renderW) != surface.targetW) ||
            (params.renderH > 0 && static_cast<uint32_t>(params.renderH) != surface.targetH) ||
            (params.renderW <= 0 && surface.targetW != surface.systemW) ||
            (params.renderH <= 0 && surface.targetH != surface.systemH);
        // Without multisampling the stored count is 0, so a request for 4 would differ on every
        // call and force a rebuild; the support flag prevents that.
        const bool msaaChanged = params.msaaSampleCount != surface.msaaSamples && g_GLESMultisampleSupported;
        const bool colorChanged = params.use32bitColor != surface.use32bitColor;
        const bool depthChanged = params.use24bitDepth != surface.use24bitDepth;
        const bool cvChanged = params.useCVTextureCache != surface.useCVTextureCache;

        surface.use32bitColor = params.use32bitColor;
        surface.use24bitDepth = params.use24bitDepth;
        surface.useCVTextureCache = params.useCVTextureCache;
        surface.systemW = newSystemW;
        surface.systemH = newSystemH;
        surface.targetW = params.renderW > 0 ? static_cast<uint32_t>(params.renderW) : newSystemW;
        surface.targetH = params.renderH > 0 ? static_cast<uint32_t>(params.renderH) : newSystemH;
        surface.msaaSamples = g_GLESMultisampleSupported ? params.msaaSampleCount : 0;

        bool systemRebuilt = false, targetRebuilt = false;
        // The order matters: the multisample buffer takes its colour format from the system step,
        // and depth attaches to the framebuffer that the steps before it left for drawing.
        if (surface.systemFB == 0 || sizeChanged || colorChanged)
        {
            BuildSystemBuffers(&surface);
            systemRebuilt = true;
        }
        if (sizeChanged || targetChanged || msaaChanged || colorChanged || cvChanged)
        {
            BuildTargetBuffers(&surface);
            targetRebuilt = true;
        }
        if (sizeChanged || targetChanged || msaaChanged || depthChanged)
        {
            BuildDepthBuffer(&surface);
            BuildEngineRenderSurfaces(&surface);
        }
        else if (systemRebuilt || targetRebuilt)
            BuildEngineRenderSurfaces(&surface);
    }

    void DisplayConnection::requestRenderingResolution(CGSize size)
    {
        // Only the latest request survives, and nothing is rebuilt until present has shown the
        // current frame.
        requestedRenderingSize = size;
        needRecreateSurface = true;
    }

    void DisplayConnection::present()
    {
        if (surface.context == nullptr)
            return;
        DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
        PreparePresentRenderingSurface(&surface, main ? main->surface.context : nullptr);
        {
            EAGLContextScope scope(surface.context);
            GLESCHK(glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRB));
            surface.context->presentRenderbuffer(surface.systemColorRB);
            CheckGLError(__FILE__, __LINE__);
        }
        // Rebuilding waits until after the present, or the finished frame would be lost with its
        // buffers. Sample count, colour and depth settings are passed back as they stand, since
        // only the size was asked to change.
        if (needRecreateSurface)
        {
            RenderingSurfaceParams params;
            params.msaaSampleCount = surface.msaaSamples;
            params.renderW = static_cast<int32_t>(requestedRenderingSize.width);
            params.renderH = static_cast<int32_t>(requestedRenderingSize.height);
            params.use32bitColor = surface.use32bitColor;
            params.use24bitDepth = surface.use24bitDepth;
            params.useCVTextureCache = surface.cvTextureCache != nullptr;
            recreateSurface(params);
            needRecreateSurface = false;
            // The request is replaced by the size in force: asking for 0x0 on a 1920x1080 surface
            // leaves 1920x1080 here.
            requestedRenderingSize = CGSize{static_cast<float>(surface.targetW), static_cast<float>(surface.targetH)};
        }
    }

    void DisplayManager::Initialize()
    {
        ShellAssert(g_Instance == nullptr, "[DisplayManager Initialize] called after creating handler");
        g_Instance = new DisplayManager();
    }

    DisplayManager* DisplayManager::Instance()
    {
        if (g_Instance == nullptr)
            g_Instance = new DisplayManager();
        return g_Instance;
    }

    void DisplayManager::Destroy()
    {
        delete g_Instance;
        g_Instance = nullptr;
    }

    DisplayManager::DisplayManager()
    {
        InstallShellDisplayCalls();
        NotificationCenter& center = NotificationCenter::defaultCenter();
        m_ConnectToken = center.addObserver(UIScreenDidConnectNotification, [this](const Notification& n) {
            screenDidConnect(static_cast<UIScreen*>(const_cast<void*>(n.object)));
        });
        m_DisconnectToken = center.addObserver(UIScreenDidDisconnectNotification, [this](const Notification& n) {
            screenDidDisconnect(static_cast<UIScreen*>(const_cast<void*>(n.object)));
        });
        for (UIScreen* screen : UIScreen::screens())
            registerScreen(screen);
        // An empty screen list still yields a main display as long as a main screen exists.
        if (m_Connections.empty() && UIScreen::mainScreen())
            registerScreen(UIScreen::mainScreen());
        // Looked up in this object's own map: g_Instance is not set until the constructor returns,
        // so going through Instance here would start a second manager.
        m_MainDisplay = display(UIScreen::mainScreen());
    }

    DisplayManager::~DisplayManager()
    {
        NotificationCenter& center = NotificationCenter::defaultCenter();
        center.removeObserver(m_ConnectToken);
        center.removeObserver(m_DisconnectToken);
        // The main display goes last: the others' contexts share with its context.
        for (auto& entry : m_Connections)
            if (reinterpret_cast<DisplayConnection*>(entry.second) != m_MainDisplay)
                delete reinterpret_cast<DisplayConnection*>(entry.second);
        delete m_MainDisplay;
    }

    void DisplayManager::registerScreen(UIScreen* screen)
    {
        if (screen == nullptr || display(screen))
            return;
        m_Connections[Key(screen)] = Key(new DisplayConnection(screen));
    }

    DisplayConnection* DisplayManager::display(UIScreen* screen) const
    {
        auto found = m_Connections.find(Key(screen));
        return found == m_Connections.end() ? nullptr : reinterpret_cast<DisplayConnection*>(found->second);
    }

    void DisplayManager::presentAll()
    {
        for (auto& entry : m_Connections)
            reinterpret_cast<DisplayConnection*>(entry.second)->present();
    }

    void DisplayManager::presentAllButMain()
    {
        for (auto& entry : m_Connections)
        {
            DisplayConnection* connection = reinterpret_cast<DisplayConnection*>(entry.second);
            if (connection != m_MainDisplay)
                connection->present();
        }
    }

    void DisplayManager::screenDidConnect(UIScreen* screen)
    {
        registerScreen(screen);
        updateDisplayListInNerra();
    }

    void DisplayManager::screenDidDisconnect(UIScreen* screen)
    {
        DisplayConnection* connection = display(screen);
        // The main connection stays even when its screen goes away, as m_MainDisplay points to it
        // and the other contexts share with its context.
        if (connection == nullptr || connection == m_MainDisplay)
            return;
        // The engine is told about the two buffers while their handles still exist; deleting the
        // connection destroys them.
        if (connection->surface.systemFB)
            ShellScreenDidDisconnect(connection->surface.nerraColorBuffer, connection->surface.nerraDepthBuffer);
        m_Connections.erase(Key(screen));
        delete connection;
        updateDisplayListInNerra();
    }

    void DisplayManager::updateDisplayListInNerra() { ShellUpdateDisplayList(); }

    int ShellGetDisplayCount() { return DisplayManager::Instance()->displayCount(); }

    bool ShellIsDisplayAvailable(void* screen)
    {
        return DisplayManager::Instance()->displayAvailable(static_cast<UIScreen*>(screen));
    }

    // For an unknown screen the outputs keep their values, so the caller should set them
    // beforehand. Either pointer may be null.
    void ShellGetDisplaySystemResolution(void* screen, int* width, int* height)
    {
        DisplayConnection* display = DisplayManager::Instance()->display(static_cast<UIScreen*>(screen));
        if (display == nullptr)
            return;
        MakeDisplayReady(display);
        if (width)
            *width = static_cast<int>(display->surface.systemW);
        if (height)
            *height = static_cast<int>(display->surface.systemH);
    }

    void ShellGetDisplayRenderBuffers(void* screen, RenderSurfaceHandle* color, RenderSurfaceHandle* depth)
    {
        DisplayConnection* display = DisplayManager::Instance()->display(static_cast<UIScreen*>(screen));
        if (display == nullptr)
            return;
        MakeDisplayReady(display);
        if (color)
            *color = display->surface.nerraColorBuffer;
        if (depth)
            *depth = display->surface.nerraDepthBuffer;
    }

    void ShellSetDisplayRenderingResolution(void* screen, int width, int height)
    {
        DisplayManager* manager = DisplayManager::Instance();
        DisplayConnection* display = manager->display(static_cast<UIScreen*>(screen));
        if (display == nullptr)
            return;
        MakeDisplayReady(display);
        // The main display's size goes through the shell's own request; another display stores it
        // and rebuilds after its next present.
        if (display == manager->mainDisplay())
            ShellRequestResolution(static_cast<unsigned>(width), static_cast<unsigned>(height));
        else
            display->requestRenderingResolution(CGSize{static_cast<float>(width), static_cast<float>(height)});
    }

    // The installed functions find the manager through Instance at each call, so the table itself
    // holds no pointer to it.
    void InstallShellDisplayCalls()
    {
        DisplayCalls calls;
        calls.count = &ShellGetDisplayCount;
        calls.available = &ShellIsDisplayAvailable;
        calls.systemResolution = &ShellGetDisplaySystemResolution;
        calls.renderBuffers = &ShellGetDisplayRenderBuffers;
        calls.setRenderingResolution = &ShellSetDisplayRenderingResolution;
        SetDisplayCalls(calls);
    }
}
