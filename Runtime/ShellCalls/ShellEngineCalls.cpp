#include "Runtime/ShellCalls/ShellEngineCalls.h"

namespace Nerra
{
    namespace
    {
        ShellEngineCalls g_Engine;
        int g_PlayerPause = 0;
    }

    void SetShellEngineCalls(const ShellEngineCalls& calls) { g_Engine = calls; }
    const ShellEngineCalls& GetShellEngineCalls() { return g_Engine; }

    int GetPlayerPause() { return g_PlayerPause; }

    void SetPlayerPause(int pause)
    {
        if (g_Engine.setPause)
            g_Engine.setPause(pause);
        else
            g_PlayerPause = pause;
    }

    void StorePlayerPause(int pause) { g_PlayerPause = pause; }
}
