#pragma once
// The engine's side of the start-up stages, the frame, pause and clean-up, kept for the shell; the player
// installs them. Without them the shell runs alone: no engine starts.

#include <string>

namespace Nerra
{
    struct ShellEngineCalls
    {
        bool (*initMonoRuntime)(const std::string& managedFolder) = nullptr;
        bool (*initEngineNoGraphics)(const std::string& dataFolder, const std::string& bundlePath) = nullptr;
        bool (*initEngineGraphics)() = nullptr;
        void (*loadFirstLevel)() = nullptr;
        int (*playerLoop)() = nullptr;
        void (*setPause)(int state) = nullptr;
        void (*setFocus)(bool focused) = nullptr;
        bool (*cleanup)(bool cleanupRuntime, bool forced) = nullptr;
        void (*staticDestroy)() = nullptr;
        bool (*quitRequested)() = nullptr;
        void (*syncPreferences)() = nullptr;
        // Ends the process after a script asked to quit; exit by default.
        void (*exitProcess)(int status) = nullptr;
        // Hands the scripts the available screens, in the order of the screen list.
        void (*recreateDisplayList)(void* const* screens, int count) = nullptr;
    };
    void SetShellEngineCalls(const ShellEngineCalls& calls);
    const ShellEngineCalls& GetShellEngineCalls();

    // The player's pause state (0 running, 1 paused without notification, 2 paused by the shell).
    // SetPlayerPause goes through the engine when it is installed; StorePlayerPause only stores the state.
    int GetPlayerPause();
    void SetPlayerPause(int pause);
    void StorePlayerPause(int pause);
}
