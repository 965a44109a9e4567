#pragma once
// An OpenGL ES context without a window: Mesa's surfaceless platform with an off-screen pbuffer.

#include <string>

namespace Nerra
{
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
