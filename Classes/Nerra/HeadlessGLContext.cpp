#include "Classes/Nerra/HeadlessGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace Nerra
{
    namespace
    {
        EGLDisplay OpenDisplay()
        {
            const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
            if (extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless"))
            {
                auto getPlatformDisplay =
                    reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
                if (getPlatformDisplay)
                {
                    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
                    if (display != EGL_NO_DISPLAY)
                        return display;
                }
            }
            return eglGetDisplay(EGL_DEFAULT_DISPLAY);
        }

        bool TryVersion(HeadlessGLContext& out, EGLDisplay display, int major, int width, int height)
        {
            const EGLint renderable = major >= 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT;
            const EGLint configAttributes[] = {
                EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, renderable,
                EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                EGL_DEPTH_SIZE, 24, EGL_NONE};
            EGLConfig config = nullptr;
            EGLint count = 0;
            if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0)
                return false;
            const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, major, EGL_NONE};
            EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
            if (context == EGL_NO_CONTEXT)
                return false;
            const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
            EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
            if (surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context))
            {
                if (surface != EGL_NO_SURFACE)
                    eglDestroySurface(display, surface);
                eglDestroyContext(display, context);
                return false;
            }
            out.display = display;
            out.context = context;
            out.surface = surface;
            out.majorVersion = major;
            out.width = width;
            out.height = height;
            return true;
        }
    }

    bool CreateHeadlessGLContext(HeadlessGLContext& out, int width, int height, bool allowES3, std::string& error)
    {
        out = HeadlessGLContext();
        EGLDisplay display = OpenDisplay();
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
        if ((allowES3 && TryVersion(out, display, 3, width, height)) || TryVersion(out, display, 2, width, height))
            return true;
        eglTerminate(display);
        error = "no OpenGL ES 3 or 2 context could be created";
        return false;
    }

    void DestroyHeadlessGLContext(HeadlessGLContext& context)
    {
        if (context.display == nullptr)
            return;
        eglMakeCurrent(context.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context.surface)
            eglDestroySurface(context.display, context.surface);
        if (context.context)
            eglDestroyContext(context.display, context.context);
        eglTerminate(context.display);
        eglReleaseThread();
        context = HeadlessGLContext();
    }
}
