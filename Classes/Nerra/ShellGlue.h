#pragma once
// The flat functions through which the shell's views and controllers reach the engine.

namespace Nerra
{
    // The player's pause state (0 running, 2 paused by the shell).
    int GetPlayerPause();
    void SetPlayerPause(int pause);
    void ShellPause(bool paused);
}
