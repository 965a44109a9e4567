using System;
using System.Collections.Generic;
using System.Linq;
using System.Threading;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Compute buffers through their script class, with what the device was handed, and the graphics calls
    // that take one.
    [TestFixture]
    public class ComputeBufferTests
    {
        readonly List<ComputeBuffer> made = new List<ComputeBuffer>();

        [TearDown]
        public void ReleaseMade()
        {
            foreach (ComputeBuffer buffer in made)
                buffer.Release();
            made.Clear();
        }

        ComputeBuffer Make(int count, int stride, ComputeBufferType type = ComputeBufferType.Default)
        {
            ComputeBuffer buffer = new ComputeBuffer(count, stride, type);
            made.Add(buffer);
            Assert.That(TestImmediate.ComputeBufferID(buffer), Is.GreaterThan(0));
            return buffer;
        }

        static string[] Logged(Action action)
        {
            TestHost.BeginLogCapture();
            action();
            return TestHost.EndLogCapture();
        }

        [TestCase(8, 4, 10, 32, TestName = "Ten floats into eight of four bytes write 32 bytes")]
        [TestCase(8, 4, 3, 12, TestName = "Three floats write 12 bytes")]
        [TestCase(2, 8, 5, 16, TestName = "Five floats into two of eight bytes write two whole elements")]
        [TestCase(3, 8, 5, 16, TestName = "Five floats into three of eight bytes write whole elements only")]
        public void SetDataWritesWholeElementsWithinTheBuffer(int count, int stride, int floats, long expected)
        {
            ComputeBuffer buffer = Make(count, stride);
            buffer.SetData(new float[floats]);
            Assert.AreEqual(expected, TestImmediate.BytesWritten(TestImmediate.ComputeBufferID(buffer)));
        }

        [Test]
        public void SetDataTakesTheMarshalledElementSizeAndNeverReadsPastTheArray()
        {
            ComputeBuffer buffer = Make(16, 4);
            int id = TestImmediate.ComputeBufferID(buffer);
            buffer.SetData(new Vector3[2]);
            Assert.AreEqual(24, TestImmediate.BytesWritten(id), "12-byte records");
            buffer.SetData(new byte[9]);
            Assert.AreEqual(8, TestImmediate.BytesWritten(id), "bytes, cut to whole elements");
            // A bool marshals as 4 bytes but is stored as 1: only the array's own 6 bytes, in whole elements.
            buffer.SetData(new bool[6]);
            Assert.AreEqual(4, TestImmediate.BytesWritten(id));
        }

        [Test]
        public void NullOrEmptyDataWritesNothing()
        {
            ComputeBuffer buffer = Make(8, 4);
            int id = TestImmediate.ComputeBufferID(buffer);
            buffer.SetData(null);
            buffer.SetData(new float[0]);
            Assert.AreEqual(-1, TestImmediate.BytesWritten(id));
            buffer.SetData(new float[1]);
            buffer.SetData(new float[0]);
            Assert.AreEqual(4, TestImmediate.BytesWritten(id), "the last write stays");
        }

        [Test]
        public void DisposeReleasesOnceAndLaterCallsRaiseGetRef()
        {
            int live = TestImmediate.LiveComputeBufferCount();
            ComputeBuffer buffer = new ComputeBuffer(4, 4, ComputeBufferType.Default);
            Assert.AreEqual(live + 1, TestImmediate.LiveComputeBufferCount());
            buffer.Dispose();
            Assert.AreEqual(-1, TestImmediate.ComputeBufferID(buffer));
            Assert.AreEqual(live, TestImmediate.LiveComputeBufferCount());
            buffer.Dispose();
            buffer.Release();
            Assert.AreEqual(live, TestImmediate.LiveComputeBufferCount());
            var raised = Assert.Throws<NullReferenceException>(() => buffer.SetData(new float[4]));
            Assert.AreEqual("GetRef", raised.Message);
            raised = Assert.Throws<NullReferenceException>(() => buffer.SetData(null));
            Assert.AreEqual("GetRef", raised.Message);
            raised = Assert.Throws<NullReferenceException>(() => Graphics.SetRandomWriteTarget(1, buffer));
            Assert.AreEqual("GetRef", raised.Message);

            ComputeBuffer released = new ComputeBuffer(4, 4, ComputeBufferType.Default);
            released.Release();
            Assert.AreEqual(live, TestImmediate.LiveComputeBufferCount());
        }

        [Test]
        public void CopyCountReachesTheDeviceForACounterBufferOnly()
        {
            ComputeBuffer append = Make(4, 4, ComputeBufferType.Append);
            ComputeBuffer plain = Make(4, 4);
            ComputeBuffer arguments = Make(4, 4, ComputeBufferType.DrawIndirect);
            TestImmediate.TakeLastCountCopy();
            ComputeBuffer.CopyCount(append, arguments, 8);
            Assert.AreEqual(new[] { TestImmediate.ComputeBufferID(append), TestImmediate.ComputeBufferID(arguments), 8 },
                TestImmediate.TakeLastCountCopy());
            ComputeBuffer.CopyCount(plain, arguments, 8);
            ComputeBuffer.CopyCount(null, arguments, 8);
            ComputeBuffer.CopyCount(append, null, 8);
            Assert.AreEqual(new[] { 0, 0, 0 }, TestImmediate.TakeLastCountCopy());
        }

        [Test]
        public void RandomWriteTargetsTakeTheDeviceBufferAndClearTogether()
        {
            ComputeBuffer a = Make(4, 4), b = Make(4, 4);
            Graphics.SetRandomWriteTarget(1, a);
            Graphics.SetRandomWriteTarget(2, b);
            Assert.AreEqual(TestImmediate.ComputeBufferID(a), TestImmediate.RandomWriteTarget(1));
            Assert.AreEqual(TestImmediate.ComputeBufferID(b), TestImmediate.RandomWriteTarget(2));
            Graphics.ClearRandomWriteTargets();
            Assert.AreEqual(0, TestImmediate.RandomWriteTarget(1));
            Assert.AreEqual(0, TestImmediate.RandomWriteTarget(2));
            var raised = Assert.Throws<NullReferenceException>(() => Graphics.SetRandomWriteTarget(1, null));
            Assert.AreEqual("GetRef", raised.Message);
        }

        [Test]
        public void DrawProceduralIndirectLogsTheDevicesTextsAndDrawsWithALiveBuffer()
        {
            ComputeBuffer arguments = Make(4, 4, ComputeBufferType.DrawIndirect);
            ComputeBuffer released = new ComputeBuffer(4, 4, ComputeBufferType.DrawIndirect);
            released.Release();
            TestImmediate.TakeLastIndirectDraw();
            string[] logged = Logged(() => Graphics.DrawProceduralIndirect(4, arguments, 0));
            Assert.AreEqual(1, logged.Count(line => line.Contains("Can't do indirect Graphics.DrawProcedural")),
                string.Join("\n", logged));
            Assert.AreEqual(0, TestImmediate.TakeLastIndirectDraw());

            bool before = TestImmediate.SetIndirectDrawSupported(true);
            try
            {
                foreach (ComputeBuffer missing in new[] { null, released })
                {
                    logged = Logged(() => Graphics.DrawProceduralIndirect(4, missing, 0));
                    Assert.AreEqual(1, logged.Count(line => line.Contains("Graphics.DrawProcedural with invalid buffer")),
                        string.Join("\n", logged));
                }
                Assert.AreEqual(0, TestImmediate.TakeLastIndirectDraw());
                logged = Logged(() => Graphics.DrawProceduralIndirect(4, arguments, 16));
                Assert.IsEmpty(logged);
                Assert.AreEqual(TestImmediate.ComputeBufferID(arguments), TestImmediate.TakeLastIndirectDraw());
            }
            finally
            {
                TestImmediate.SetIndirectDrawSupported(before);
            }
        }

        [Test]
        public void SetBufferOfAMaterialTakesANullOrReleasedBuffer()
        {
            Material material = new Material(TestHost.CreateShader("Shader \"Test/Buffered\" { SubShader { Pass { } } }"));
            ComputeBuffer released = new ComputeBuffer(4, 4, ComputeBufferType.Default);
            released.Release();
            material.SetBuffer("_Data", Make(4, 4));
            material.SetBuffer("_Data", released);
            material.SetBuffer("_Data", null);
            NerraEngine.Object.DestroyImmediate(material);
        }

        static void MakeGarbage(int count)
        {
            for (int i = 0; i < count; ++i)
                new ComputeBuffer(2, 4, ComputeBufferType.Default);
        }

        // The finaliser thread destroys the forgotten buffers while this thread makes and releases others.
        [Test]
        public void BuffersFinalisedOnTheFinaliserThreadLeaveTheRecordListWhole()
        {
            int live = TestImmediate.LiveComputeBufferCount();
            var kept = new List<ComputeBuffer>();
            for (int round = 0; round < 20; ++round)
            {
                MakeGarbage(200);
                GC.Collect();
                for (int i = 0; i < 50; ++i)
                    kept.Add(new ComputeBuffer(2, 4, ComputeBufferType.Default));
                for (int i = 0; i < 25; ++i)
                {
                    kept[0].Release();
                    kept.RemoveAt(0);
                }
            }
            for (int i = 0; i < 3; ++i)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
            int after = TestImmediate.LiveComputeBufferCount();
            Assert.That(after, Is.InRange(live + kept.Count, live + kept.Count + 20 * 200));
            foreach (ComputeBuffer buffer in kept)
                buffer.Release();
            Assert.AreEqual(after - kept.Count, TestImmediate.LiveComputeBufferCount(),
                "each kept buffer's record leaves the list once");
        }
    }
}
