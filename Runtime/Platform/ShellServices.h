#pragma once
// The shell's services that the player loop drives once a frame: the game-centre answers and the
// advertisement events. The shell installs the calls at start-up; without them there is nothing to deliver.

namespace Nerra
{
    struct ShellServiceCalls
    {
        // At the end of the frame: the oldest queued game-centre answer, if any.
        void (*deliverGameCenterCallback)() = nullptr;
        // After the display-list event: the raised banner and interstitial events.
        void (*deliverDeferredAdEvents)() = nullptr;
    };
    // ShellServiceCalls() removes them.
    void SetShellServiceCalls(const ShellServiceCalls& calls);
    const ShellServiceCalls& GetShellServiceCalls();
}
