// NerraEngine.Display: the sizes and surfaces of a screen, and its rendering resolution. Scripts pass
// the screen as a native address; one the display manager does not know gives zeros and changes nothing
// (the display manager's calls leave their outputs as they are for it).

#include "Runtime/Platform/Displays.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"

namespace
{
    void Display_GetSystemExtImpl(void* screen, int* width, int* height)
    {
        *width = 0;
        *height = 0;
        Nerra::GetDisplaySystemResolution(screen, width, height);
    }

    // The rendering size is the surface's too.
    void Display_GetRenderingExtImpl(void* screen, int* width, int* height)
    {
        Display_GetSystemExtImpl(screen, width, height);
    }

    void Display_GetRenderingBuffersImpl(void* screen, ScriptRecords::RenderBuffer* color,
                                         ScriptRecords::RenderBuffer* depth)
    {
        Nerra::RenderSurfaceHandle colorSurface = nullptr, depthSurface = nullptr;
        Nerra::GetDisplayRenderBuffers(screen, &colorSurface, &depthSurface);
        // The render texture ids stay as the caller left them.
        color->bufferPtr = colorSurface;
        depth->bufferPtr = depthSurface;
    }

    void Display_SetRenderingResolutionImpl(void* screen, int width, int height)
    {
        Nerra::SetDisplayRenderingResolution(screen, width, height);
    }

    // Every display is active in this player.
    void Display_ActivateDisplayImpl(void*, int, int, int) {}

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Display::GetSystemExtImpl", Display_GetSystemExtImpl),
        NERRA_INTERNAL_CALL("NerraEngine.Display::GetRenderingExtImpl", Display_GetRenderingExtImpl),
        NERRA_INTERNAL_CALL("NerraEngine.Display::GetRenderingBuffersImpl", Display_GetRenderingBuffersImpl),
        NERRA_INTERNAL_CALL("NerraEngine.Display::SetRenderingResolutionImpl", Display_SetRenderingResolutionImpl),
        NERRA_INTERNAL_CALL("NerraEngine.Display::ActivateDisplayImpl", Display_ActivateDisplayImpl),
    };
}

NERRA_INTERNAL_CALL_TABLE(kDisplayBindings, kCalls);
