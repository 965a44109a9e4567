#pragma once
// The process's EGL layer: one shared display (Mesa's surfaceless platform when headless, the X11
// platform when a window is wanted), contexts of version 3 or 2, pbuffer and window surfaces.

#include <cstdint>
#include <string>

namespace Nerra
{
    // Opens the shared display on first use (reference counted). windowed asks for the X11
    // platform so that window surfaces can be made; it only matters for the first acquire.
    bool AcquireEGLDisplay(bool windowed, std::string& error);
    void ReleaseEGLDisplay();
    void* GetEGLDisplay();          // EGLDisplay, null when none is open
    bool IsEGLDisplayWindowed();

    // A context of the given major version (3 or 2), sharing objects with share when given.
    void* CreateEGLContextOfVersion(int major, void* share);
    void DestroyEGLContext(void* context);
    // Off-screen and window drawables compatible with contexts of that version.
    void* CreateEGLPbufferSurface(int major, int width, int height);
    void* CreateEGLWindowSurface(int major, uintptr_t nativeWindow);
    void DestroyEGLSurface(void* surface);
    // Makes context current with surface (null: no drawable) on the calling thread.
    bool MakeEGLCurrent(void* surface, void* context);
    void* GetCurrentEGLContext();
    bool SwapEGLBuffers(void* surface);

    struct HeadlessGLContext
    {
        void* display = nullptr;   // EGLDisplay
        void* context = nullptr;   // EGLContext
        void* surface = nullptr;   // EGLSurface (pbuffer)
        int   majorVersion = 0;    // 3 or 2
        int   width = 0;
        int   height = 0;
    };

    // Creates a context of version 3 when allowES3, else (or when 3 fails) version 2, and makes it
    // current on the calling thread. On failure returns false and describes why in error.
    bool CreateHeadlessGLContext(HeadlessGLContext& out, int width, int height, bool allowES3, std::string& error);

    void DestroyHeadlessGLContext(HeadlessGLContext& context);
}
