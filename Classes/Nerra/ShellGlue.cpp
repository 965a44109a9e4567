#include "Classes/Nerra/ShellGlue.h"

namespace Nerra
{
    namespace
    {
        int g_PlayerPause = 0;
    }

    int GetPlayerPause() { return g_PlayerPause; }
    void SetPlayerPause(int pause) { g_PlayerPause = pause; }
    void ShellPause(bool paused) { SetPlayerPause(paused ? 2 : 0); }
}
