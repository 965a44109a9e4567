#pragma once
// The shell's side of the engine's device services: movies and remote notifications.

namespace Nerra
{
    // Makes the engine's movie and notification calls reach this shell (the app controller does it at
    // creation).
    void InstallDeviceShellCalls();
}
