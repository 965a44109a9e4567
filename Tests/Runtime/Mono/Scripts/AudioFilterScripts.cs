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

namespace Nerra.Tests
{
    // Script-fed clips: the reader writes a ramp that is never 0 ((k mod 1000) + 1) / 4000, k counting the
    // frames it produced; every read and set-position reaches the native side.
    public static class ClipFeeder
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Read(int length);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Position(int position);

        static long frame;

        static void OnRead(float[] data)
        {
            Read(data.Length);
            for (int i = 0; i < data.Length; ++i, ++frame)
                data[i] = ((frame % 1000) + 1) / 4000.0f;
        }

        static void OnPosition(int position)
        {
            Position(position);
            frame = position;
        }

        static void OnReadConstant(float[] data)
        {
            Read(data.Length);
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0.5f;
        }

        public static AudioClip Fed(int frames, bool stream)
        {
            frame = 0;
            return AudioClip.Create("fed", frames, 1, 44100, false, stream, OnRead, OnPosition);
        }

        public static AudioClip Constant(int frames)
        {
            return AudioClip.Create("constant", frames, 1, 44100, false, false, OnReadConstant);
        }

        public static AudioClip Plain(int frames)
        {
            return AudioClip.Create("plain", frames, 1, 44100, false, false);
        }
    }
}
