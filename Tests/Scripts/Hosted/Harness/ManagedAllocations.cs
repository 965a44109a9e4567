using System;
using System.Runtime.InteropServices;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // The bytes the runtime's collector has handed out, read from its own counter (the one the frame benchmarks
    // read): it counts small objects as a thread refills its free lists, so a few KB at a time.
    public static class ManagedAllocations
    {
        [DllImport("__Internal", EntryPoint = "GC_get_total_bytes")]
        private static extern UIntPtr TotalBytes();

        // A repeated call that makes one small object (a delegate: 64 bytes) more than this over Calls calls.
        public const long Slack = 16 * 1024;
        public const int Calls = 10000;

        // The bytes allocated over Calls calls of the action after one call to warm it, checked first to see
        // an allocation of the same size the calls would make if each made one delegate.
        public static long Over(Action action)
        {
            long before = (long)TotalBytes();
            object[] seen = new object[Calls];
            for (int i = 0; i < Calls; ++i)
                seen[i] = new object();
            Assert.That((long)TotalBytes() - before, Is.GreaterThan(Slack), "the collector's counter does not count");
            action();
            before = (long)TotalBytes();
            for (int i = 0; i < Calls; ++i)
                action();
            GC.KeepAlive(seen);
            return (long)TotalBytes() - before;
        }
    }
}
