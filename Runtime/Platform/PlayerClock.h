#pragma once
// The one clock the player's readers of real time follow: the engine's real-time clock, the shell's touch
// times, the kits' movie and sound pacing and, through the clock file, the game-server stand-in's delays.
// It reads the platform's monotonic seconds (GetTimeSinceStartup) unless it is stepped: then it stands still
// between frames and each frame's start moves it on by the step, so that a run plays alike frame for frame
// whatever the machine's speed.

namespace Nerra
{
    // Seconds since the clock started; safe from any thread.
    double GetPlayerClockSeconds();
    // A step above 0 steps the clock (a headless run at a fixed capture frame rate); 0 (or a step that is no
    // number above 0) returns it to real time. The reading goes on from where it stands either way.
    void SetPlayerClockStep(double step);
    // 0 while the clock follows real time.
    double GetPlayerClockStep();
    // The start of a player frame: a stepped clock moves on by its step; a real one is left as it is.
    void AdvancePlayerClock();
}
