using System;
using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests
{
    // Tells the native side about every filter call: its thread, the block's length and channels.
    public static class AudioProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Called(int length, int channels);
    }

    public class HalvingFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            AudioProbe.Called(data.Length, channels);
            for (int i = 0; i < data.Length; ++i)
                data[i] *= 0.5f;
        }
    }

    public class ThrowingFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            AudioProbe.Called(data.Length, channels);
            for (int i = 0; i < data.Length; ++i)
                data[i] = 9.0f;
            throw new InvalidOperationException("filter fails");
        }
    }

    // A 441 Hz sine of amplitude 0.25 on every channel, continuing from block to block.
    public class SineFilter : MonoBehaviour
    {
        long frame;

        void OnAudioFilterRead(float[] data, int channels)
        {
            AudioProbe.Called(data.Length, channels);
            for (int i = 0; i < data.Length / channels; ++i, ++frame)
                for (int c = 0; c < channels; ++c)
                    data[i * channels + c] = (float)(0.25 * Math.Sin(2 * Math.PI * 441 * frame / 44100.0));
        }
    }
}
