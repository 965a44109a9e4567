using System;
using Nerra.Tests.Host;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // The game's frames, driven one at a time at a fixed frame time: the engine's clocks, coroutines, tweens and
    // main-thread queue advance by exactly Frame a frame, and a game-server stand-in in use counts the frames.
    public static class GameClock
    {
        // A twentieth of a second: RunFor(0.35f) is seven frames.
        public const float Frame = 0.05f;

        // The stand-in whose frame-delayed answers follow the game's frames; null for none.
        public static GameServerStandIn Server;

        // Touches fed since the last frame: that frame's slots are the fed ones, not aged again.
        internal static bool touchesFed;

        // The frames the engine ran, as it counts them.
        public static int FrameCount
        {
            get { return Time.frameCount; }
        }

        // Runs frames until the engine reports Frame as the last frame time (the host's first frames, and the
        // first after a level load, keep another).
        public static void Settle()
        {
            for (int i = 0; i < 5 && Mathf.Abs(Time.deltaTime - Frame) > 1e-6f; ++i)
                Step();
            Assert.AreEqual(Frame, Time.deltaTime, 1e-6f, "the frame time did not settle");
        }

        // One frame: the touch slots aged as the shell ages them before a frame without events, then the
        // player loop.
        public static void Step()
        {
            if (!touchesFed)
                TestHost.ShellTouchFrame();
            touchesFed = false;
            if (Server != null)
                Server.AdvanceFrame();
            TestHost.DrivenFrameLoop(1, Frame);
        }

        // The frames of the time, rounded to the nearest whole frame (at least one for a positive time);
        // answers the frames run.
        public static int RunFor(float seconds)
        {
            if (seconds < 0 || float.IsNaN(seconds))
                throw new ArgumentOutOfRangeException("seconds", seconds, "a time to run cannot be negative");
            int frames = Mathf.RoundToInt(seconds / Frame);
            if (frames == 0 && seconds > 0)
                frames = 1;
            for (int i = 0; i < frames; ++i)
                Step();
            return frames;
        }

        // Runs frames until the condition holds, read before each frame; answers the frames run (0 when it held
        // at once). Fails when it still does not hold after maxFrames, naming what was awaited and the frame reached.
        public static int RunUntil(Func<bool> condition, int maxFrames, string what = null)
        {
            return Run(condition, maxFrames, what, false);
        }

        // RunUntil for what other threads finish (a server's answer): a millisecond of real time passes between
        // the frames, which still advance the clocks by Frame, and it gives up no sooner than ThreadWaitFloor.
        public static int WaitUntil(Func<bool> condition, int maxFrames, string what = null)
        {
            return Run(condition, maxFrames, what, true);
        }

        // A wait on other threads gives up only after its frames and this much real time as well: on a loaded
        // machine a loopback answer can take seconds, however few frames it needs.
        public static readonly TimeSpan ThreadWaitFloor = TimeSpan.FromSeconds(30);

        static int Run(Func<bool> condition, int maxFrames, string what, bool yieldToThreads)
        {
            if (condition == null)
                throw new ArgumentNullException("condition");
            System.Diagnostics.Stopwatch waited = System.Diagnostics.Stopwatch.StartNew();
            int frames = 0;
            for (; ; ++frames)
            {
                if (condition())
                    return frames;
                if (frames >= maxFrames && (!yieldToThreads || waited.Elapsed >= ThreadWaitFloor))
                    break;
                if (yieldToThreads)
                    System.Threading.Thread.Sleep(1);
                Step();
            }
            Assert.Fail((what ?? "the condition") + " did not hold within " + frames + " frames (engine frame " +
                Time.frameCount + ")");
            return frames;
        }
    }
}
