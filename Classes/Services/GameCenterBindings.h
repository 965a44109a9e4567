#pragma once
// The script calls of GameCenterPlatform and GcLeaderboard over the game-centre bridge, and the bridge's
// way into scripts. The player installs them once at start-up, before the script runtime starts.

namespace Nerra
{
    void InstallGameCenterBindings();
}
