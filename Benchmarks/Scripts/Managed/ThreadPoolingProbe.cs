using System;
using System.Collections.Generic;
using NerraEngine;

namespace Nerra.Bench
{
    // The main-thread queue with 1 000 items that never fall due, and the loops measured against it.
    public static class ThreadPoolingProbe
    {
        public const int Pending = 1000;

        static Action s_LastQueued;
        static readonly float[] s_Elapsed = new float[Pending];
        static readonly List<Action> s_Added = new List<Action>();
        static readonly object s_Lock = new List<ThreadPooling.QueueItem>();

        // Once per process: the queue holds its 1 000 distinct items.
        public static void Fill()
        {
            if (s_LastQueued != null)
                return;
            for (int i = 0; i < Pending; ++i)
            {
                int n = i;
                s_LastQueued = () => s_Elapsed[n] = 0.0f;
                ThreadPooling.QueueOnMainThread(s_LastQueued, float.MaxValue, true);
            }
        }

        public static void Drain(int count)
        {
            for (int i = 0; i < count; ++i)
                ThreadPooling.DrainQueue();
        }

        // The baseline of a drain: the frame time added to 1 000 floats.
        public static float AddFrameTime(int count)
        {
            for (int c = 0; c < count; ++c)
            {
                for (int i = 0; i < Pending; ++i)
                    s_Elapsed[i] += Time.deltaTime;
            }
            return s_Elapsed[0];
        }

        // The last item's action again: the whole queue is scanned and nothing is added.
        public static void QueueDuplicate(int count)
        {
            for (int i = 0; i < count; ++i)
                ThreadPooling.QueueOnMainThread(s_LastQueued, 0.0f, true);
        }

        // The baseline of a queuing: an add under a monitor lock.
        public static int AddUnderLock(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                lock (s_Lock)
                {
                    s_Added.Add(s_LastQueued);
                    if (s_Added.Count == Pending)
                        s_Added.Clear();
                }
            }
            return s_Added.Count;
        }
    }
}
