// NerraEngine.Screen: the screen's size and density, and whether the screen may dim.

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    int Screen_get_width()
    {
        // The manager is fetched anew on each call and may be null, in which case the script gets
        // 0 and no exception is raised.
        const Nerra::ScreenManagerIPhone* screen = Nerra::GetScreenManagerPtr();
        return screen ? screen->GetWidth() : 0;
    }

    int Screen_get_height()
    {
        const Nerra::ScreenManagerIPhone* screen = Nerra::GetScreenManagerPtr();
        return screen ? screen->GetHeight() : 0;
    }

    // Without a screen manager the density is 0, so a caller that divides by it has to handle that
    // value first.
    float Screen_get_dpi()
    {
        const Nerra::ScreenManagerIPhone* screen = Nerra::GetScreenManagerPtr();
        return screen ? screen->GetDPI() : 0.0f;
    }

    // -1 keeps the screen awake; any other value lets it dim.
    void Screen_set_sleepTimeout(int timeout)
    {
        // The timeout goes through unchanged, -1 included. With no screen manager the request is
        // dropped and is not kept for later.
        if (Nerra::ScreenManagerIPhone* screen = Nerra::GetScreenManagerPtr())
            screen->SetSleepTimeout(timeout);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Screen::get_width", Screen_get_width),
        NERRA_INTERNAL_CALL("NerraEngine.Screen::get_height", Screen_get_height),
        NERRA_INTERNAL_CALL("NerraEngine.Screen::get_dpi", Screen_get_dpi),
        NERRA_INTERNAL_CALL("NerraEngine.Screen::set_sleepTimeout", Screen_set_sleepTimeout),
    };
}

NERRA_INTERNAL_CALL_TABLE(kScreenBindings, kCalls);
