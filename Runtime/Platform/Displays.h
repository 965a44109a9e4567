#pragma once
// The platform's screens as the engine sees them. Scripts name a screen by its native pointer and ask its
// sizes and surfaces through the calls the shell installs while it keeps a screen list; without them there
// is no screen (0, false, nothing written). The display-list event is the engine's: the shell raises it
// when it rebuilt its list, the player loop delivers it once.

namespace Nerra
{
    struct RenderSurfaceBase;
    typedef RenderSurfaceBase* RenderSurfaceHandle;

    struct DisplayCalls
    {
        int (*count)() = nullptr;
        bool (*available)(void* screen) = nullptr;
        void (*systemResolution)(void* screen, int* width, int* height) = nullptr;
        void (*renderBuffers)(void* screen, RenderSurfaceHandle* color, RenderSurfaceHandle* depth) = nullptr;
        void (*setRenderingResolution)(void* screen, int width, int height) = nullptr;
    };
    // DisplayCalls() removes them.
    void SetDisplayCalls(const DisplayCalls& calls);

    // The engine's questions about displays.
    int GetDisplayCount();
    bool IsDisplayAvailable(void* screen);
    void GetDisplaySystemResolution(void* screen, int* width, int* height);
    void GetDisplayRenderBuffers(void* screen, RenderSurfaceHandle* color, RenderSurfaceHandle* depth);
    void SetDisplayRenderingResolution(void* screen, int width, int height);

    // The deferred display-list event.
    void ShellRaiseDisplaysUpdated();
    bool ShellTakeDisplaysUpdated();   // answers and clears it
}
