using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GenericInstances
{
    [TestFixture]
    public class ToolkitListMeshTests
    {
        // 40 vertices: past the first growth, so the lists hold 64 slots until ToArray trims them.
        const int Count = 40;

        [Test]
        public void ListArraysHandedToAMeshReadBackEqual()
        {
            BetterList<Vector3> positions = new BetterList<Vector3>();
            BetterList<Vector2> uvs = new BetterList<Vector2>();
            BetterList<Color32> colours = new BetterList<Color32>();
            BetterList<Vector4> tangents = new BetterList<Vector4>();
            for (int i = 0; i < Count; ++i)
            {
                positions.Add(new Vector3(i, -2 * i, 0.25f * i));
                uvs.Add(new Vector2(i / 64.0f, 1 - i / 128.0f));
                colours.Add(new Color32((byte)i, (byte)(255 - i), (byte)(3 * i), (byte)(100 + i)));
                tangents.Add(new Vector4(1, 0, 0, i % 2 == 0 ? 1 : -1));
            }
            Assert.AreEqual(64, positions.buffer.Length);

            Mesh mesh = new Mesh();
            mesh.vertices = positions.ToArray();
            mesh.uv = uvs.ToArray();
            mesh.colors32 = colours.ToArray();
            mesh.tangents = tangents.ToArray();

            Assert.AreEqual(Count, mesh.vertexCount);
            CollectionAssert.AreEqual(positions.buffer, mesh.vertices);
            CollectionAssert.AreEqual(uvs.buffer, mesh.uv);
            CollectionAssert.AreEqual(colours.buffer, mesh.colors32);
            CollectionAssert.AreEqual(tangents.buffer, mesh.tangents);
            Assert.AreEqual(new Vector3(39, -78, 9.75f), mesh.vertices[39]);
            Assert.AreEqual(new Color32(39, 216, 117, 139), mesh.colors32[39]);
            NerraEngine.Object.DestroyImmediate(mesh);
        }
    }

    [TestFixture]
    public class RandomComparerTests
    {
        [Test]
        public void CompareAnswersMinusOneOrZeroAndNeverOne()
        {
            RandomComparer<int> comparer = new RandomComparer<int>();
            int[] counts = new int[3];
            for (int i = 0; i < 10000; ++i)
            {
                int result = comparer.Compare(i % 3, i % 3);
                Assert.That(result, Is.InRange(-1, 1));
                ++counts[result + 1];
            }
            Assert.Greater(counts[0], 0, "-1");
            Assert.Greater(counts[1], 0, "0");
            Assert.AreEqual(0, counts[2], "1");
        }

        [Test]
        public void ASortWithItKeepsTheItems()
        {
            List<int> items = new List<int>();
            for (int i = 0; i < 50; ++i)
                items.Add(i);
            items.Sort(new RandomComparer<int>());
            items.Sort();
            for (int i = 0; i < 50; ++i)
                Assert.AreEqual(i, items[i]);
        }
    }

    [TestFixture]
    public class InvokeIfSetTests
    {
        [Test]
        public void ANullCallbackDoesNothing()
        {
            GameUtils.InvokeIfSet(null);
            GameUtils.InvokeIfSet<bool>(null, true);
            GameUtils.InvokeIfSet<float>(null, 1.5f);
            GameUtils.InvokeIfSet<int, bool>(null, 1, true);
            GameUtils.InvokeIfSet<int, int, float>(null, 1, 2, 0.5f);
            GameUtils.InvokeIfSet<int, int, int, bool>(null, 1, 2, 3, true);
        }

        [Test]
        public void EveryCombinedHandlerRunsInOrderWithTheArguments()
        {
            List<string> calls = new List<string>();
            Action none = delegate { calls.Add("first"); };
            none += delegate { calls.Add("second"); };
            GameUtils.InvokeIfSet(none);

            Action<int, int, float> three = delegate(int a, int b, float c) { calls.Add("A" + a + b + c.ToString(CultureInfo.InvariantCulture)); };
            three += delegate(int a, int b, float c) { calls.Add("B" + a + b + c.ToString(CultureInfo.InvariantCulture)); };
            GameUtils.InvokeIfSet(three, 1, 2, 0.5f);

            Action<int, int, int, bool> four = delegate(int a, int b, int c, bool d) { calls.Add("" + a + b + c + d); };
            GameUtils.InvokeIfSet(four, 7, 8, 9, false);
            GameUtils.InvokeIfSet<bool>(delegate(bool flag) { calls.Add("flag " + flag); }, true);
            GameUtils.InvokeIfSet<int, bool>(delegate(int a, bool b) { calls.Add(a + " " + b); }, -3, false);

            CollectionAssert.AreEqual(new[] { "first", "second", "A120.5", "B120.5", "789False", "flag True",
                "-3 False" }, calls);
        }

        [Test]
        public void AHandlersExceptionReachesTheCallerAndLaterHandlersDoNotRun()
        {
            List<string> calls = new List<string>();
            Action<float> callback = delegate(float f) { calls.Add("first " + f.ToString(CultureInfo.InvariantCulture)); };
            callback += delegate { throw new InvalidOperationException("handler"); };
            callback += delegate { calls.Add("third"); };
            InvalidOperationException raised =
                Assert.Throws<InvalidOperationException>(delegate { GameUtils.InvokeIfSet(callback, 2.5f); });
            Assert.AreEqual("handler", raised.Message);
            CollectionAssert.AreEqual(new[] { "first 2.5" }, calls);
        }
    }
}
