/*
 * Forwards each display question to the matching function pointer in one table, which
 * SetDisplayCalls replaces as a whole. With an empty entry the output variables stay as the caller
 * left them, so a caller that needs a defined size or surface sets one beforehand. A separate flag
 * carries the display-list event from raise to take.
 */
#include "Runtime/Platform/Displays.h"

namespace Nerra
{
    namespace
    {
        DisplayCalls g_Displays;
        bool g_DisplaysUpdated = false;
    }

    void SetDisplayCalls(const DisplayCalls& calls) { g_Displays = calls; }

    int GetDisplayCount() { return g_Displays.count ? g_Displays.count() : 0; }

    bool IsDisplayAvailable(void* screen) { return g_Displays.available && g_Displays.available(screen); }

    void GetDisplaySystemResolution(void* screen, int* width, int* height)
    {
        if (g_Displays.systemResolution)
            g_Displays.systemResolution(screen, width, height);
    }

    void GetDisplayRenderBuffers(void* screen, RenderSurfaceHandle* color, RenderSurfaceHandle* depth)
    {
        if (g_Displays.renderBuffers)
            g_Displays.renderBuffers(screen, color, depth);
    }

    void SetDisplayRenderingResolution(void* screen, int width, int height)
    {
        if (g_Displays.setRenderingResolution)
            g_Displays.setRenderingResolution(screen, width, height);
    }

    void ShellRaiseDisplaysUpdated() { g_DisplaysUpdated = true; }

    bool ShellTakeDisplaysUpdated()
    {
        // Copied before the clear: two raises before one take answer true once, then false.
        const bool updated = g_DisplaysUpdated;
        g_DisplaysUpdated = false;
        return updated;
    }
}
