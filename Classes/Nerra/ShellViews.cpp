/*
 * Models screens, windows, views and drawable layers on top of EGL, with SDL2 supplying a real
 * window when a screen asks for one. A frame starts in a renderbuffer that took its storage from a
 * layer; presenting copies it to that layer's EGL surface, a window or an off-screen pbuffer, and
 * swaps. The surface is chosen by walking from the layer's view up to its window, so a view
 * outside a window presents off-screen. InitializeShellGraphics has to run before
 * makeKeyAndVisible for a native window to appear. Screens, the current context and the graphics
 * state are process-wide globals that these functions share.
 */
#include "Classes/Nerra/ShellViews.h"

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Classes/Nerra/NotificationCenter.h"
#include "Runtime/GfxDevice/GLCopyProgram.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Nerra
{
    namespace
    {
        // Pointers only: removing a screen from the list never deletes it, so whoever made it also
        // frees it.
        std::vector<UIScreen*> g_Screens;
        UIScreen* g_MainScreen = nullptr;
        // The context last chosen through setCurrentContext. Presenting, and destroying another
        // context, bind others for a while and then go back to this one.
        EAGLContext* g_CurrentContext = nullptr;
        bool g_GraphicsOpen = false;
        bool g_Windowed = false;
        // True only while the SDL video subsystem started by InitializeShellGraphics is up;
        // makeKeyAndVisible opens no window without it.
        bool g_SDLVideo = false;
    }

    // The angle is in radians. Points are row vectors (x' = a*x + c*y + tx), so a quarter turn
    // gives b = 1 and c = -1 and takes (1, 0) to (0, 1): clockwise where y points down.
    CGAffineTransform CGAffineTransform::Rotation(float angle)
    {
        CGAffineTransform t;
        const float c = std::cos(angle), s = std::sin(angle);
        t.a = c;
        t.b = s;
        t.c = -s;
        t.d = c;
        return t;
    }

    // The translation of this transform also goes through the other's linear part. Moving by (10,
    // 0) and then turning a quarter gives tx = 0 and ty = 10, while the opposite order would keep
    // (10, 0).
    CGAffineTransform CGAffineTransform::Concat(const CGAffineTransform& o) const
    {
        CGAffineTransform r;
        r.a = a * o.a + b * o.c;
        r.b = a * o.b + b * o.d;
        r.c = c * o.a + d * o.c;
        r.d = c * o.b + d * o.d;
        r.tx = tx * o.a + ty * o.c + o.tx;
        r.ty = tx * o.b + ty * o.d + o.ty;
        return r;
    }

    CGAffineTransform CGAffineTransform::Invert() const
    {
        const float det = a * d - b * c;
        // A singular transform has no inverse and comes back unchanged, with no error reported to
        // the caller.
        if (det == 0.f)
            return *this;
        CGAffineTransform r;
        r.a = d / det;
        r.b = -b / det;
        r.c = -c / det;
        r.d = a / det;
        // Uses the linear part already inverted above, so these two lines must stay last. With
        // scale 2 and tx 10, r.a is 0.5 and r.tx is -5: 3 maps to 16, and 16 back to 8 - 5 = 3.
        r.tx = -(tx * r.a + ty * r.c);
        r.ty = -(tx * r.b + ty * r.d);
        return r;
    }

    UIScreen::UIScreen(float width, float height, float scale, bool windowed)
        : m_Scale(scale), m_Windowed(windowed)
    {
        m_Bounds.width = width;
        m_Bounds.height = height;
    }

    UIScreen* UIScreen::mainScreen() { return g_MainScreen; }
    const std::vector<UIScreen*>& UIScreen::screens() { return g_Screens; }

    // Posts no notification, unlike connect. A new screen goes to the front of the list, one
    // already listed keeps its place, and null clears the main screen but leaves the list alone.
    void UIScreen::setMainScreen(UIScreen* screen)
    {
        g_MainScreen = screen;
        if (screen && std::find(g_Screens.begin(), g_Screens.end(), screen) == g_Screens.end())
            g_Screens.insert(g_Screens.begin(), screen);
    }

    void UIScreen::connect(UIScreen* screen)
    {
        if (screen == nullptr || std::find(g_Screens.begin(), g_Screens.end(), screen) != g_Screens.end())
            return;
        g_Screens.push_back(screen);
        // Done before the post, so an observer of the first connection already finds a main
        // screen.
        if (g_MainScreen == nullptr)
            g_MainScreen = screen;
        NotificationCenter::defaultCenter().post(UIScreenDidConnectNotification, screen);
    }

    // The main screen cannot be disconnected; the call is ignored for it, as for a screen not in
    // the list. Observers are told after the removal, so the list they read no longer holds the
    // screen.
    void UIScreen::disconnect(UIScreen* screen)
    {
        auto found = std::find(g_Screens.begin(), g_Screens.end(), screen);
        if (found == g_Screens.end() || screen == g_MainScreen)
            return;
        g_Screens.erase(found);
        NotificationCenter::defaultCenter().post(UIScreenDidDisconnectNotification, screen);
    }

    // Silent: no disconnect notifications go out, and the screens themselves stay allocated.
    void UIScreen::resetScreens()
    {
        g_Screens.clear();
        g_MainScreen = nullptr;
    }

    void UITouch::update(int phase, Vector2f location, double timestamp, int tapCount)
    {
        // Must run before m_Location is overwritten. A new touch has no earlier point, so its
        // first movement is zero; began at (10, 10) and then moved to (15, 10), it reports
        // previous (10, 10) and a step of 5.
        m_Previous = phase == kTouchBegan ? location : m_Location;
        m_Location = location;
        m_Phase = phase;
        m_Timestamp = timestamp;
        m_TapCount = tapCount;
    }

    // Only the size is taken: the frame's x and y are dropped and the bounds keep their origin at
    // 0.
    UIView::UIView(const CGRect& frame)
    {
        m_Bounds.width = frame.width;
        m_Bounds.height = frame.height;
    }

    // A view does not own its subviews. They are cut loose rather than deleted, so none keeps a
    // pointer to a dead parent.
    UIView::~UIView()
    {
        removeFromSuperview();
        for (UIView* child : m_Subviews)
            child->m_Superview = nullptr;
    }

    void UIView::addSubview(UIView* view)
    {
        if (view == nullptr || view == this)
            return;
        // Leaving the old parent first keeps a view in one list at most. Adding a view again to
        // the same parent therefore moves it to the end, which is the front.
        view->removeFromSuperview();
        view->m_Superview = this;
        m_Subviews.push_back(view);
    }

    void UIView::removeFromSuperview()
    {
        if (m_Superview == nullptr)
            return;
        auto& siblings = m_Superview->m_Subviews;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_Superview = nullptr;
    }

    // The last subview is the frontmost one. A view that is not a direct child changes nothing.
    void UIView::bringSubviewToFront(UIView* view)
    {
        auto found = std::find(m_Subviews.begin(), m_Subviews.end(), view);
        if (found == m_Subviews.end())
            return;
        m_Subviews.erase(found);
        m_Subviews.push_back(view);
    }

    // Climbs from the view itself to the first ancestor with m_OwnWindow set, which the UIWindow
    // constructor does, so a window returns itself. Null means the view is not attached to a
    // window.
    UIWindow* UIView::window() const
    {
        const UIView* view = this;
        while (view)
        {
            if (view->m_OwnWindow)
                return view->m_OwnWindow;
            view = view->m_Superview;
        }
        return nullptr;
    }

    UIWindow::UIWindow(const CGRect& frame, UIScreen* screen) : UIView(frame), m_Screen(screen)
    {
        m_OwnWindow = this;
        m_ServiceViews.size = {frame.width, frame.height};
        // The service views are placed by their centre: a 320 x 480 window puts it at (160, 240).
        m_ServiceViews.center = {frame.width * 0.5f, frame.height * 0.5f};
    }

    void UIWindow::setRootViewController(UIViewController* controller)
    {
        m_RootController = controller;
        Kit::UIApplication& application = Kit::UIApplication::sharedApplication();
        // The application was handed the controller when this window became key, so a later change
        // has to be passed on again.
        if (application.isKeyWindow(&m_ServiceViews))
            application.setKeyWindow(&m_ServiceViews, controller);
    }

    UIWindow::~UIWindow()
    {
        // The application may still refer to m_ServiceViews, a member that dies with this window,
        // so key status is given up first.
        Kit::UIApplication& application = Kit::UIApplication::sharedApplication();
        if (application.isKeyWindow(&m_ServiceViews))
            application.setKeyWindow(nullptr, nullptr);
        if (m_SDLWindow)
            SDL_DestroyWindow(static_cast<SDL_Window*>(m_SDLWindow));
    }

    // Can be called repeatedly: key status is set again each time, but the SDL window is made only
    // once.
    void UIWindow::makeKeyAndVisible()
    {
        m_KeyAndVisible = true;
        setHidden(false);
        // The services show on the device's own screen: an external screen's window never becomes key.
        if (m_Screen == nullptr || m_Screen == UIScreen::mainScreen())
            Kit::UIApplication::sharedApplication().setKeyWindow(&m_ServiceViews, m_RootController);
        if (m_SDLWindow || m_Screen == nullptr || !m_Screen->windowed() || !g_SDLVideo)
            return;
        // SDL is given pixels: 320 x 480 points at scale 2 open a window of 640 x 960.
        const int w = static_cast<int>(std::lround(bounds().width * m_Screen->scale()));
        const int h = static_cast<int>(std::lround(bounds().height * m_Screen->scale()));
        SDL_Window* window = SDL_CreateWindow("Nerra", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                              SDL_WINDOW_SHOWN);
        if (window == nullptr)
            return;
        SDL_SysWMinfo info;
        // SDL requires the version to be filled in before the query, or SDL_GetWindowWMInfo fails.
        SDL_VERSION(&info.version);
        // Only X11 yields a native handle. Under another window system m_NativeWindow stays 0, and
        // drawableSurface then picks a pbuffer.
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
            m_NativeWindow = static_cast<uintptr_t>(info.info.x11.window);
        m_SDLWindow = window;
    }

    CAEAGLLayer::~CAEAGLLayer() { releaseDrawable(); }

    CGRect CAEAGLLayer::bounds() const { return m_Owner->bounds(); }

    // The points are rounded before scaling and the product is then truncated: a width of 320.4 at
    // scale 2 gives 640, not 641. pixelHeight must follow the same rule.
    int CAEAGLLayer::pixelWidth() const
    {
        return static_cast<int>(std::lround(m_Owner->bounds().width) * m_Owner->contentScaleFactor());
    }

    int CAEAGLLayer::pixelHeight() const
    {
        return static_cast<int>(std::lround(m_Owner->bounds().height) * m_Owner->contentScaleFactor());
    }

    // Returns the cached surface while API, kind and size still fit, else replaces it. The result
    // belongs to the layer and may change between calls, so fetch it again for each present. Null
    // means creation failed; the next call tries again.
    void* CAEAGLLayer::drawableSurface(int api)
    {
        UIWindow* window = m_Owner->window();
        const uintptr_t native = window ? window->nativeWindow() : 0;
        const int w = pixelWidth(), h = pixelHeight();
        const bool wantWindow = native != 0 && IsEGLDisplayWindowed();
        // Size matters only off-screen: a pbuffer has fixed dimensions and must be remade, while a
        // window surface is kept when the view's size changes.
        if (m_Surface && m_SurfaceApi == api && m_SurfaceIsWindow == wantWindow &&
            (wantWindow || (m_SurfaceW == w && m_SurfaceH == h)))
            return m_Surface;
        // The old surface goes first because EGL refuses a second window surface on the same
        // native window.
        releaseDrawable();
        m_Surface = wantWindow ? CreateEGLWindowSurface(api, native) : CreateEGLPbufferSurface(api, w, h);
        m_SurfaceApi = api;
        m_SurfaceIsWindow = wantWindow && m_Surface != nullptr;
        m_SurfaceW = w;
        m_SurfaceH = h;
        return m_Surface;
    }

    void CAEAGLLayer::releaseDrawable()
    {
        if (m_Surface == nullptr)
            return;
        // EGL puts off destroying a surface that is still current, so it is unbound first, leaving
        // the current context bound without a surface.
        if (g_CurrentContext)
            MakeEGLCurrent(nullptr, g_CurrentContext->eglContext());
        DestroyEGLSurface(m_Surface);
        m_Surface = nullptr;
    }

    namespace
    {
        using BlitFramebufferFunction = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield,
                                                 GLenum);
        BlitFramebufferFunction BlitFramebufferNV()
        {
            // Looked up on the first call only and kept for the life of the process.
            static const auto blit =
                reinterpret_cast<BlitFramebufferFunction>(eglGetProcAddress("glBlitFramebufferNV"));
            return blit;
        }
    }

    // The framebuffer blit the current context offers: the core one from version 3 on (an ES 2 context may
    // be of a later version), else the NV extension's.
    EAGLContext::BlitKind EAGLContext::FramebufferBlitOfContext(int api)
    {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        int major = api;
        // The context's own version wins over the one requested: with api 2 and "OpenGL ES 3.2",
        // major becomes 3 and the core blit is used. An absent or unparsable string falls back to
        // api.
        if (version != nullptr && std::sscanf(version, "OpenGL ES %d", &major) != 1)
            major = api;
        if (major >= 3)
            return BlitKind::kCore;
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        // The extension string is checked as well as the pointer, since eglGetProcAddress may
        // return an address for a function the context does not support.
        if (extensions != nullptr && std::strstr(extensions, "GL_NV_framebuffer_blit") != nullptr &&
            BlitFramebufferNV() != nullptr)
            return BlitKind::kNV;
        return BlitKind::kNone;
    }

    // Needs a surface from an earlier present and a current context. On success the context stays
    // current without a surface, with framebuffer 0 bound and pack alignment 1, so callers must
    // rebind what they draw to.
    bool CAEAGLLayer::readPresentedPixels(std::vector<uint8_t>& rgba, int& width, int& height)
    {
        EAGLContext* context = EAGLContext::currentContext();
        if (m_Surface == nullptr || context == nullptr)
            return false;
        if (!MakeEGLCurrent(m_Surface, context->eglContext()))
            return false;
        // The size the surface was made with, which may differ from the layer's size now if the
        // view has changed since.
        width = m_SurfaceW;
        height = m_SurfaceH;
        rgba.assign(static_cast<size_t>(width) * height * 4, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        const bool ok = glGetError() == GL_NO_ERROR;
        MakeEGLCurrent(nullptr, context->eglContext());
        return ok;
    }

    // The caller owns the result, and it is not made current here.
    EAGLContext* EAGLContext::create(int api, EAGLContext* share)
    {
        void* egl = CreateEGLContextOfVersion(api, share ? share->m_Context : nullptr);
        if (egl == nullptr)
            return nullptr;
        EAGLContext* context = new EAGLContext();
        context->m_Api = api;
        context->m_Context = egl;
        // A context made without a share names its group by its own address and passes it on: B
        // shared from A, and C from B, all report A's address. Comparing these pointers tells
        // whether two contexts share objects.
        context->m_Sharegroup = share ? share->m_Sharegroup : static_cast<const void*>(context);
        return context;
    }

    EAGLContext::~EAGLContext()
    {
        EAGLContext* previous = g_CurrentContext;
        // GL deletes names only in a current context. Textures, programs and buffers belong to the
        // share group and would otherwise outlive this context while another one shares with it.
        if (MakeEGLCurrent(nullptr, m_Context))
        {
            if (m_CopyTexture)
                glDeleteTextures(1, &m_CopyTexture);
            if (m_CopyFramebuffer)
                glDeleteFramebuffers(1, &m_CopyFramebuffer);
            if (m_CopyProgram)
                glDeleteProgram(m_CopyProgram);
            if (m_CopyBuffer)
                glDeleteBuffers(1, &m_CopyBuffer);
        }
        // Cleared before the rebind below, so that EGL lets go of this context before it is
        // destroyed. If another context was current, that one is bound again.
        if (previous == this)
            g_CurrentContext = nullptr;
        MakeEGLCurrent(nullptr, g_CurrentContext ? g_CurrentContext->m_Context : nullptr);
        DestroyEGLContext(m_Context);
    }

    // Binds no surface, so drawing has to go to framebuffer objects until a present. Null unbinds,
    // and after a failure g_CurrentContext keeps its old value.
    bool EAGLContext::setCurrentContext(EAGLContext* context)
    {
        if (!MakeEGLCurrent(nullptr, context ? context->m_Context : nullptr))
            return false;
        g_CurrentContext = context;
        return true;
    }

    EAGLContext* EAGLContext::currentContext() { return g_CurrentContext; }

    // Works on the renderbuffer bound in the current context. The layer is remembered but not
    // owned, so it must outlive the attachment or be detached with null first. A failed call
    // leaves the previous attachment recorded.
    bool EAGLContext::renderbufferStorageFromDrawable(CAEAGLLayer* layer)
    {
        if (layer == nullptr)
        {
            m_Layer = nullptr;
            m_LayerRenderbuffer = 0;
            return true;
        }
        GLint bound = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
        const int w = layer->pixelWidth(), h = layer->pixelHeight();
        if (bound == 0 || w <= 0 || h <= 0)
            return false;
        glRenderbufferStorage(GL_RENDERBUFFER, layer->colorFormatRGBA8 ? GL_RGBA8_OES : GL_RGB565, w, h);
        if (glGetError() != GL_NO_ERROR)
            return false;
        m_Layer = layer;
        // presentRenderbuffer accepts only this name, so giving another renderbuffer storage from
        // a layer redirects presenting to it.
        m_LayerRenderbuffer = static_cast<uint32_t>(bound);
        return true;
    }

    // Binds the layer's surface with this context, copies the renderbuffer to framebuffer 0 and
    // swaps. Returns false when the renderbuffer is not the attached one, the surface cannot be
    // made or bound, or the swap fails.
    bool EAGLContext::presentRenderbuffer(uint32_t renderbuffer)
    {
        if (m_Layer == nullptr || renderbuffer == 0 || renderbuffer != m_LayerRenderbuffer)
            return false;
        CAEAGLLayer* layer = m_Layer;
        const int w = layer->pixelWidth(), h = layer->pixelHeight();
        void* surface = layer->drawableSurface(m_Api);
        if (surface == nullptr || !MakeEGLCurrent(surface, m_Context))
            return false;

        if (m_CopyFramebuffer == 0)
            glGenFramebuffers(1, &m_CopyFramebuffer);
        // A private framebuffer wraps the renderbuffer as the source of the copy, so the caller's
        // framebuffers keep their attachments. Framebuffers are not shared between contexts, hence
        // one for each context.
        glBindFramebuffer(GL_FRAMEBUFFER, m_CopyFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        // The target size equals the image size off-screen. In a window it is SDL's size, so 640 x
        // 960 pixels shown in a 320 x 480 window are scaled to half.
        int dw = w, dh = h;
        if (layer->m_SurfaceIsWindow && layer->m_Owner->window() && layer->m_Owner->window()->sdlWindow())
            SDL_GetWindowSize(static_cast<SDL_Window*>(layer->m_Owner->window()->sdlWindow()), &dw, &dh);
        // Asked once, after the context was made current above, because the probe reads GL
        // strings. presentsByCopy depends on the answer.
        if (m_Blit == BlitKind::kUnknown)
            m_Blit = FramebufferBlitOfContext(m_Api);
        if (!presentsByCopy())
        {
            // A scissor or stencil test the frame's last pass left on can refuse the blit; both come back
            // after it, so the device's caches still hold.
            const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST), stencil = glIsEnabled(GL_STENCIL_TEST);
            if (scissor)
                glDisable(GL_SCISSOR_TEST);
            if (stencil)
                glDisable(GL_STENCIL_TEST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_CopyFramebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            if (m_Blit == BlitKind::kCore)
                glBlitFramebuffer(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            else
                BlitFramebufferNV()(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            if (scissor)
                glEnable(GL_SCISSOR_TEST);
            if (stencil)
                glEnable(GL_STENCIL_TEST);
            if (s_PresentAsBefore && IsGfxDevice())
                GetGfxDeviceGLES().ForgetRenderState();
        }
        else
        {
            glDisable(GL_SCISSOR_TEST);
            // The copy works on unit 0, which the device forgets after it: a bind on the unit the frame left
            // active would stay behind the device's cache, and the next frame's pass sampling that unit would
            // read the frame presented before.
            glActiveTexture(GL_TEXTURE0);
            if (m_CopyTexture == 0)
            {
                glGenTextures(1, &m_CopyTexture);
                glBindTexture(GL_TEXTURE_2D, m_CopyTexture);
                // The default minifying filter expects mipmaps, which this texture lacks, and ES 2
                // also needs edge clamping for sizes that are not powers of two. Without these
                // settings the texture would sample as black.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            }
            glBindTexture(GL_TEXTURE_2D, m_CopyTexture);
            // Reads from m_CopyFramebuffer, so it must come before framebuffer 0 is bound. The
            // storage is specified anew each time, so a changed size needs no extra handling;
            // alpha is dropped.
            glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, w, h, 0);
            if (m_CopyProgram == 0)
            {
                m_CopyProgram = CreateTextureCopyProgram();
                m_CopyBuffer = CreateFullScreenQuadBuffer();
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // Uses the target size, not the image size, so the quad fills the whole window.
            glViewport(0, 0, dw, dh);
            // Whatever the frame's last pass left, the copy covers the window.
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glDisable(GL_STENCIL_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            DrawTextureCopy(m_CopyProgram, glGetUniformLocation(m_CopyProgram, "u_tex"), m_CopyBuffer, m_CopyTexture);
            // The copy changed program, texture, attribute and render state behind the device's caches: the
            // next frame's passes must reach GL even where they repeat the last frame's.
            if (IsGfxDevice())
            {
                GetGfxDeviceGLES().AfterDirectGLDraw();
                GetGfxDeviceGLES().ForgetRenderState();
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const bool swapped = SwapEGLBuffers(surface);
        // Only successful swaps count as presented frames.
        if (swapped)
            layer->notePresented();
        // Unbinds the surface and returns to the context the caller had chosen, which need not be
        // this one. With none chosen, this context stays bound.
        MakeEGLCurrent(nullptr, g_CurrentContext ? g_CurrentContext->m_Context : m_Context);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        return swapped;
    }

    // Opens once: while graphics are open, further calls succeed and ignore their windowed
    // argument. To change mode, shut down first.
    bool InitializeShellGraphics(bool windowed, std::string& error)
    {
        if (g_GraphicsOpen)
            return true;
        if (windowed)
        {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            {
                error = std::string("no window can be opened: ") + SDL_GetError();
                return false;
            }
            g_SDLVideo = true;
        }
        if (!AcquireEGLDisplay(windowed, error))
        {
            // Undoes the SDL start, so a failed call leaves nothing open and can be repeated.
            if (g_SDLVideo)
                SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            g_SDLVideo = false;
            return false;
        }
        g_GraphicsOpen = true;
        g_Windowed = windowed;
        return true;
    }

    // Does nothing unless graphics are open. The current context is only forgotten, not deleted,
    // as contexts belong to their creators. Teardown runs opposite to startup: the EGL display
    // goes before the SDL video started ahead of it.
    void ShutdownShellGraphics()
    {
        if (!g_GraphicsOpen)
            return;
        g_CurrentContext = nullptr;
        ReleaseEGLDisplay();
        if (g_SDLVideo)
        {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            SDL_Quit();
        }
        g_SDLVideo = false;
        g_GraphicsOpen = false;
        g_Windowed = false;
    }

    bool IsShellWindowed() { return g_Windowed; }
}
