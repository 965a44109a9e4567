#pragma once
// The shell's services for the engine, installed at start-up before the engine starts: the game-centre
// and advertisement deliveries of the player loop, the script invoker of the deferred ad events, and the
// video texture cache.

namespace Nerra
{
    void InstallShellServices();
}
