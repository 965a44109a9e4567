/*
 * Keeps one EGL display for the whole process and makes OpenGL ES contexts, pbuffers and window
 * surfaces on it. AcquireEGLDisplay opens the display or counts another user, and must succeed
 * before a context or surface can be made. Contexts and surfaces both get their config from
 * ChooseConfig, so asking for the same major version keeps the two compatible.
 * CreateHeadlessGLContext runs the whole path in one call, and DestroyHeadlessGLContext undoes it.
 * The last release unbinds the thread but leaves the display initialised for the next acquire.
 */
#include "Classes/Nerra/HeadlessGLContext.h"

#include "Runtime/Graphics/GraphicsCaps.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace Nerra
{
    namespace
    {
        // Stays set after the last release, so a non-null display doesn't mean that it has users;
        // g_DisplayUsers tells that.
        EGLDisplay g_Display = EGL_NO_DISPLAY;
        int g_DisplayUsers = 0;
        // The platform g_Display was opened for. It also steers ChooseConfig, so it changes only
        // together with the display.
        bool g_Windowed = false;

        bool HasClientExtension(const char* name)
        {
            // Client extensions are asked for without a display, because they decide how one is
            // opened. An EGL that can't answer this returns null, which counts as not having the
            // extension.
            const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
            return extensions && std::strstr(extensions, name);
        }

        EGLDisplay OpenDisplay(bool windowed)
        {
            // An extension entry point has to be looked up at run time. A non-null pointer doesn't
            // prove that a platform is supported, hence the extension check before each use.
            auto getPlatformDisplay =
                reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
            if (getPlatformDisplay)
            {
                if (windowed && HasClientExtension("EGL_EXT_platform_x11"))
                {
                    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_X11_EXT, EGL_DEFAULT_DISPLAY, nullptr);
                    if (display != EGL_NO_DISPLAY)
                        return display;
                }
                if (!windowed && HasClientExtension("EGL_MESA_platform_surfaceless"))
                {
                    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
                    if (display != EGL_NO_DISPLAY)
                        return display;
                }
            }
            // Reached when the wanted platform is not offered or gives no display; EGL then picks
            // its own default.
            return eglGetDisplay(EGL_DEFAULT_DISPLAY);
        }

        // Answers the first config that fits, or null when there is no display or nothing matches.
        // The result depends only on the version and g_Windowed, which is how a surface made later
        // fits a context made earlier.
        EGLConfig ChooseConfig(int major)
        {
            if (g_Display == EGL_NO_DISPLAY)
                return nullptr;
            const EGLint renderable = major >= 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT;
            // Pbuffers are wanted on both platforms; the window bit is added only for a windowed
            // display, since a surfaceless one could match nothing with it.
            const EGLint surfaceType = g_Windowed ? (EGL_PBUFFER_BIT | EGL_WINDOW_BIT) : EGL_PBUFFER_BIT;
            // A window's visual usually has no alpha; everything is rendered into framebuffer objects anyway.
            const EGLint alpha = g_Windowed ? 0 : 8;
            // A stencil for the UI canvases' masks when the display has one, else none.
            for (const EGLint stencil : { 8, 0 })
            {
                const EGLint attributes[] = {
                    EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, renderable,
                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, alpha,
                    EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, stencil, EGL_NONE};
                EGLConfig config = nullptr;
                EGLint count = 0;
                // eglChooseConfig can succeed with no match, so count is checked too. Sizes are
                // minimums: the first pass wants at least 8 stencil bits, the second accepts a
                // config without any.
                if (eglChooseConfig(g_Display, attributes, &config, 1, &count) && count > 0)
                    return config;
            }
            return nullptr;
        }
    }

    bool AcquireEGLDisplay(bool windowed, std::string& error)
    {
        // While the display has users, windowed is ignored and the open display is shared as it
        // is. Three acquires need three releases before it is given up.
        if (g_DisplayUsers > 0)
        {
            ++g_DisplayUsers;
            return true;
        }
        // A display kept from an earlier use is taken again when it is of the platform wanted.
        if (g_Display != EGL_NO_DISPLAY && g_Windowed != windowed)
        {
            // Nobody uses the kept display here, so it can be closed to change platform. Handles
            // made on it are no longer valid afterwards.
            eglTerminate(g_Display);
            g_Display = EGL_NO_DISPLAY;
        }
        if (g_Display == EGL_NO_DISPLAY)
        {
            // The globals are set only once everything has worked, so a failed attempt leaves no
            // display and no users, and the next call starts afresh.
            EGLDisplay display = OpenDisplay(windowed);
            EGLint major = 0, minor = 0;
            if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
            {
                error = "no EGL display could be initialised";
                return false;
            }
            if (!eglBindAPI(EGL_OPENGL_ES_API))
            {
                eglTerminate(display);
                error = "EGL has no OpenGL ES API";
                return false;
            }
            g_Display = display;
            g_Windowed = windowed;
        }
        g_DisplayUsers = 1;
        return true;
    }

    void ReleaseEGLDisplay()
    {
        // A release without a matching acquire is ignored, so the count never drops below zero.
        if (g_DisplayUsers == 0 || --g_DisplayUsers > 0)
            return;
        // The display stays initialised: terminating it unloads the driver, and a later context would
        // load it again.
        eglMakeCurrent(g_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        // Drops EGL's state for this thread, including the bound API, so OpenGL ES is bound again
        // next. Taking the kept display again skips the binding in AcquireEGLDisplay.
        eglReleaseThread();
        eglBindAPI(EGL_OPENGL_ES_API);
    }

    void* GetEGLDisplay() { return g_Display; }
    // False once the last user has gone, even though the kept display may still be a windowed one.
    bool IsEGLDisplayWindowed() { return g_DisplayUsers > 0 && g_Windowed; }

    // Needs an acquired display; without one ChooseConfig finds nothing and the answer is null. A
    // shared context must belong to the same display.
    void* CreateEGLContextOfVersion(int major, void* share)
    {
        EGLConfig config = ChooseConfig(major);
        if (config == nullptr)
            return nullptr;
        const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, major, EGL_NONE};
        EGLContext context = eglCreateContext(g_Display, config, share ? share : EGL_NO_CONTEXT, attributes);
        // A new context may list other extensions.
        ResetGLExtensionCache();
        return context == EGL_NO_CONTEXT ? nullptr : context;
    }

    void DestroyEGLContext(void* context)
    {
        if (context == nullptr || g_Display == EGL_NO_DISPLAY)
            return;
        // EGL puts off destroying a context while it is current, so it is unbound from this thread
        // first.
        if (eglGetCurrentContext() == context)
            eglMakeCurrent(g_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(g_Display, context);
    }

    void* CreateEGLPbufferSurface(int major, int width, int height)
    {
        EGLConfig config = ChooseConfig(major);
        if (config == nullptr)
            return nullptr;
        // Sizes of zero or less become 1, so 0 by 480 makes a pbuffer of 1 by 480.
        const EGLint attributes[] = {EGL_WIDTH, width > 0 ? width : 1, EGL_HEIGHT, height > 0 ? height : 1, EGL_NONE};
        EGLSurface surface = eglCreatePbufferSurface(g_Display, config, attributes);
        return surface == EGL_NO_SURFACE ? nullptr : surface;
    }

    void* CreateEGLWindowSurface(int major, uintptr_t nativeWindow)
    {
        EGLConfig config = ChooseConfig(major);
        // Configs of a headless display are chosen without the window bit, so no window surface
        // can be made from them.
        if (config == nullptr || !g_Windowed)
            return nullptr;
        EGLSurface surface =
            eglCreateWindowSurface(g_Display, config, static_cast<EGLNativeWindowType>(nativeWindow), nullptr);
        return surface == EGL_NO_SURFACE ? nullptr : surface;
    }

    void DestroyEGLSurface(void* surface)
    {
        if (surface == nullptr || g_Display == EGL_NO_DISPLAY)
            return;
        if (eglGetCurrentSurface(EGL_DRAW) == surface)
            eglMakeCurrent(g_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(g_Display, surface);
    }

    bool MakeEGLCurrent(void* surface, void* context)
    {
        if (g_Display == EGL_NO_DISPLAY)
            return false;
        EGLSurface drawable = surface ? surface : EGL_NO_SURFACE;
        // The surface serves for both drawing and reading. With both arguments null this unbinds
        // whatever is current; a context without a surface works only where the driver supports
        // that.
        return eglMakeCurrent(g_Display, drawable, drawable, context ? context : EGL_NO_CONTEXT) == EGL_TRUE;
    }

    void* GetCurrentEGLContext()
    {
        EGLContext context = eglGetCurrentContext();
        return context == EGL_NO_CONTEXT ? nullptr : context;
    }

    bool SwapEGLBuffers(void* surface)
    {
        return surface && g_Display != EGL_NO_DISPLAY && eglSwapBuffers(g_Display, surface) == EGL_TRUE;
    }

    bool CreateHeadlessGLContext(HeadlessGLContext& out, int width, int height, bool allowES3, std::string& error)
    {
        // The old contents are overwritten, not released, so a context still held in out must be
        // destroyed beforehand.
        out = HeadlessGLContext();
        if (!AcquireEGLDisplay(false, error))
            return false;
        // Version 3 is tried first, then 2. A version counts only when its context, its pbuffer
        // and making them current all succeed; otherwise its pieces are destroyed and the next is
        // tried.
        for (int major : {3, 2})
        {
            if (major == 3 && !allowES3)
                continue;
            void* context = CreateEGLContextOfVersion(major, nullptr);
            if (context == nullptr)
                continue;
            void* surface = CreateEGLPbufferSurface(major, width, height);
            if (surface == nullptr || !MakeEGLCurrent(surface, context))
            {
                DestroyEGLSurface(surface);
                DestroyEGLContext(context);
                continue;
            }
            out.display = g_Display;
            out.context = context;
            out.surface = surface;
            out.majorVersion = major;
            out.width = width;
            out.height = height;
            return true;
        }
        // Gives back the acquire made above, so a failed call leaves the user count as it was.
        ReleaseEGLDisplay();
        error = "no OpenGL ES 3 or 2 context could be created";
        return false;
    }

    void DestroyHeadlessGLContext(HeadlessGLContext& context)
    {
        // A display is recorded only on success, and the reset at the end clears it, so a second
        // call does nothing and can't release the display twice.
        if (context.display == nullptr)
            return;
        MakeEGLCurrent(nullptr, nullptr);
        DestroyEGLSurface(context.surface);
        DestroyEGLContext(context.context);
        ReleaseEGLDisplay();
        context = HeadlessGLContext();
    }
}
