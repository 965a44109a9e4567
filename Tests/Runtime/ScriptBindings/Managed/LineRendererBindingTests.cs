using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Object = NerraEngine.Object;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class LineRendererBindingTests
    {
        GameObject holder;

        [SetUp]
        public void MakeHolder()
        {
            holder = new GameObject("line");
        }

        [TearDown]
        public void DestroyHolder()
        {
            if (holder != null)
                Object.DestroyImmediate(holder);
        }

        static void AreNear(Vector3 expected, Vector3 actual)
        {
            Assert.AreEqual(expected.x, actual.x, 1e-5f, "x");
            Assert.AreEqual(expected.y, actual.y, 1e-5f, "y");
            Assert.AreEqual(expected.z, actual.z, 1e-5f, "z");
        }

        [Test]
        public void SetWidthMarksTheBoundsDirtyWithoutWideningThem()
        {
            LineRenderer line = holder.AddComponent("LineRenderer") as LineRenderer;
            Assert.IsNotNull(line);
            // The reset line from (0, 0, 0) to (0, 0, 1).
            AreNear(new Vector3(0f, 0f, 0.5f), line.bounds.center);
            AreNear(new Vector3(0f, 0f, 0.5f), line.bounds.extents);
            Assert.IsFalse(TestRendering.IsBoundsDirty(line));
            line.SetWidth(0.2f, 0.2f);
            Assert.IsTrue(TestRendering.IsBoundsDirty(line));
            AreNear(new Vector3(0f, 0f, 0.5f), line.bounds.extents);
            Assert.IsFalse(TestRendering.IsBoundsDirty(line));
        }

        [Test]
        public void LocalPointsFollowTheTransformOnceWorldSpaceIsOff()
        {
            LineRenderer line = holder.AddComponent("LineRenderer") as LineRenderer;
            holder.transform.position = new Vector3(2f, 0f, 0f);
            AreNear(new Vector3(0f, 0f, 0.5f), line.bounds.center);
            line.useWorldSpace = false;
            Assert.IsTrue(TestRendering.IsBoundsDirty(line));
            AreNear(new Vector3(2f, 0f, 0.5f), line.bounds.center);
            line.useWorldSpace = true;
            AreNear(new Vector3(0f, 0f, 0.5f), line.bounds.center);
        }

        [Test]
        public void ADestroyedLineRaises()
        {
            LineRenderer line = holder.AddComponent("LineRenderer") as LineRenderer;
            Object.DestroyImmediate(line);
            Assert.Throws<NullReferenceException>(() => line.SetWidth(1f, 2f));
            Assert.Throws<NullReferenceException>(() => line.useWorldSpace = false);
        }
    }
}
