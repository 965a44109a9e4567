using System;
using Nerra.Tests.Host;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // Frames of 0.1 s of game time, each followed by 0.1 s of sound (4410 samples) mixed on the capture device
    // in blocks of 64 samples: the mixer stays within a block of the frames driven since the capture began.
    public sealed class CapturedFrames
    {
        public const int Block = 64;
        public const float Frame = 0.1f;
        const int FrameSamples = 4410;

        long framesDriven;
        long blocksMixed;

        // Starts the capture device; false when it cannot.
        public static bool StartCapture()
        {
            return TestAudio.StartCapture(Block);
        }

        // The loudest sample heard over the frames.
        public float Run(int count)
        {
            float peak = 0;
            for (int i = 0; i < count; ++i)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                ++framesDriven;
                int blocks = (int)(framesDriven * FrameSamples / Block - blocksMixed);
                blocksMixed += blocks;
                foreach (float s in TestAudio.Mix(blocks))
                    peak = Math.Max(peak, Math.Abs(s));
            }
            return peak;
        }
    }
}
