/*
 * Overwrites linked GL entry points one by one with the non-null addresses eglGetProcAddress
 * returns, and starts the optional table pointer on an all-null table.
 */
#include "Runtime/GfxDevice/GLESFunctions.h"

#include <EGL/egl.h>

namespace Nerra
{
    GLESFunctions gGL;

    namespace
    {
        GLExtensionFunctions s_NoExtensions;
    }
    GLExtensionFunctions* gGLExt = &s_NoExtensions;

    void LoadGLESFunctions()
    {
#define NERRA_GLES_LOAD_ENTRY(name, type) \
        if (type found = reinterpret_cast<type>(eglGetProcAddress("gl" #name))) \
            gGL.name = found;
        NERRA_GLES_FUNCTIONS(NERRA_GLES_LOAD_ENTRY)
#undef NERRA_GLES_LOAD_ENTRY
    }
}
