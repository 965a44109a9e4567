using System;
using System.Threading;
using Nerra.Tests.Host;
using NerraEngine;

namespace Nerra.Tests.Audio
{
    // What the scripts of these tests heard, written from the kit's threads without allocating: the calls, the
    // last block's length and channels, and the distinct threads (at most eight) they ran on.
    public static class Heard
    {
        public static int calls;
        public static int length;
        public static int channels;
        static readonly long[] threads = new long[8];
        static int threadCount;

        public static void Clear()
        {
            Interlocked.Exchange(ref calls, 0);
            lock (threads)
                threadCount = 0;
        }

        public static void Called(int blockLength, int blockChannels)
        {
            length = blockLength;
            channels = blockChannels;
            long token = TestAudio.ThreadToken();
            lock (threads)
            {
                int i = 0;
                while (i < threadCount && threads[i] != token)
                    ++i;
                if (i == threadCount && threadCount < threads.Length)
                    threads[threadCount++] = token;
            }
            Interlocked.Increment(ref calls);
        }

        public static int Calls { get { return Interlocked.CompareExchange(ref calls, 0, 0); } }

        public static long[] Threads()
        {
            lock (threads)
            {
                long[] copy = new long[threadCount];
                Array.Copy(threads, copy, threadCount);
                return copy;
            }
        }
    }

    public class HalvingFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            Heard.Called(data.Length, channels);
            for (int i = 0; i < data.Length; ++i)
                data[i] *= 0.5f;
        }
    }

    public class ThrowingFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            Heard.Called(data.Length, channels);
            for (int i = 0; i < data.Length; ++i)
                data[i] = 9.0f;
            throw new InvalidOperationException("filter fails");
        }
    }

    // A filter that reaches for engine objects from the mixer thread: its source's volume and Stop, its game
    // object and that object's destruction.
    public class MeddlingFilter : MonoBehaviour
    {
        public AudioSource source;

        void OnAudioFilterRead(float[] data, int channels)
        {
            Heard.Called(data.Length, channels);
            source.volume = 0.0f;
            source.Stop();
            Destroy(gameObject);
        }
    }

    // A 441 Hz sine of amplitude 0.25 on every channel, continuing from block to block.
    public class SineFilter : MonoBehaviour
    {
        long frame;

        void OnAudioFilterRead(float[] data, int channels)
        {
            Heard.Called(data.Length, channels);
            for (int i = 0; i < data.Length / channels; ++i, ++frame)
                for (int c = 0; c < channels; ++c)
                    data[i * channels + c] = (float)(0.25 * Math.Sin(2 * Math.PI * 441 * frame / 44100.0));
        }
    }

    // Clips fed by a script: the reader writes a ramp that is never 0, ((k mod 1000) + 1) / 4000 with k counting
    // the samples it wrote; set-position moves k. The last eight positions are kept.
    public class RampFeeder
    {
        long sample;
        readonly int[] positions = new int[8];
        int positionCount;
        public int reads;
        public int floatsRead;
        public int lastRead;

        public static float Ramp(long k) { return ((k % 1000) + 1) / 4000.0f; }

        public void OnRead(float[] data)
        {
            Heard.Called(data.Length, 1);
            lastRead = data.Length;
            Interlocked.Increment(ref reads);
            Interlocked.Add(ref floatsRead, data.Length);
            for (int i = 0; i < data.Length; ++i, ++sample)
                data[i] = Ramp(sample);
        }

        public void OnPosition(int position)
        {
            Heard.Called(0, 1);
            lock (positions)
                positions[positionCount++ % positions.Length] = position;
            sample = position;
        }

        public bool SawPosition(int position)
        {
            lock (positions)
                for (int i = 0; i < Math.Min(positionCount, positions.Length); ++i)
                    if (positions[i] == position)
                        return true;
            return false;
        }

        public void OnReadConstant(float[] data)
        {
            Heard.Called(data.Length, 1);
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0.5f;
        }
    }
}
