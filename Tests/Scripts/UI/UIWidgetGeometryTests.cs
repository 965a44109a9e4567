using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.UI
{
    [TestFixture]
    public class UIWidgetGeometryTests
    {
        // Matrices built by hand: the script runtime's TRS is an engine call.
        static Matrix4x4 Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
            float m20, float m21, float m22, float m23)
        {
            Matrix4x4 m = new Matrix4x4();
            m.m00 = m00; m.m01 = m01; m.m02 = m02; m.m03 = m03;
            m.m10 = m10; m.m11 = m11; m.m12 = m12; m.m13 = m13;
            m.m20 = m20; m.m21 = m21; m.m22 = m22; m.m23 = m23;
            m.m33 = 1;
            return m;
        }

        static UIWidgetGeometry Quad()
        {
            UIWidgetGeometry g = new UIWidgetGeometry();
            Vector3[] corners = { new Vector3(0, 0, 0), new Vector3(0, 2, 0), new Vector3(4, 2, 0), new Vector3(4, 0, 0) };
            for (int i = 0; i < 4; ++i)
            {
                g.positions.Add(corners[i]);
                g.texCoords.Add(new Vector2(i, 0));
                g.colors.Add(new Color32((byte)i, 0, 0, 255));
            }
            return g;
        }

        static void AreNear(Vector3 expected, Vector3 actual, string what)
        {
            Assert.AreEqual(expected.x, actual.x, 1e-4f, what + " x");
            Assert.AreEqual(expected.y, actual.y, 1e-4f, what + " y");
            Assert.AreEqual(expected.z, actual.z, 1e-4f, what + " z");
        }

        [Test]
        public void VerticesTransformIntoPanelSpaceWithOneNormalAndTangent()
        {
            UIWidgetGeometry g = Quad();
            Assert.IsTrue(g.hasGeometry);
            Assert.IsFalse(g.isTransformed);
            // A quarter turn about z, then a move by (10, 20, 5).
            Matrix4x4 m = Matrix(0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 5);
            g.TransformToPanel(m);
            Assert.IsTrue(g.isTransformed);
            AreNear(new Vector3(10, 20, 5), g.panelPositions[0], "origin");
            AreNear(new Vector3(8, 20, 5), g.panelPositions[1], "(0, 2) turned to (-2, 0)");
            AreNear(new Vector3(8, 24, 5), g.panelPositions[2], "(4, 2) turned to (-2, 4)");
            AreNear(new Vector3(0, 0, -1), g.panelNormal, "normal");
            Assert.AreEqual(0, g.panelTangent.x, 1e-5f);
            Assert.AreEqual(1, g.panelTangent.y, 1e-5f, "x turned to y");
            Assert.AreEqual(-1, g.panelTangent.w);

            // Squashed to nothing in x: the tangent has no direction.
            g.TransformToPanel(Matrix(0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0));
            Assert.AreEqual(new Vector4(0, 0, 0, -1), g.panelTangent);

            g.positions.Add(Vector3.zero);
            Assert.IsFalse(g.isTransformed, "new vertices wait for the next transform");
        }

        [Test]
        public void AnEmptyGeometryLeavesTheNormalAndTangent()
        {
            UIWidgetGeometry g = Quad();
            g.TransformToPanel(Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0));
            g.Clear();
            Assert.IsFalse(g.hasGeometry);
            Assert.IsFalse(g.isTransformed);
            Assert.IsNotNull(g.positions.buffer, "the arrays are kept");
            g.TransformToPanel(Matrix(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0));
            Assert.AreEqual(0, g.panelPositions.size);
            AreNear(new Vector3(0, 0, -1), g.panelNormal, "untouched");
            Assert.AreEqual(new Vector4(1, 0, 0, -1), g.panelTangent);
        }

        [Test]
        public void AppendingWritesOneNormalAndTangentPerVertexOnlyWhenAsked()
        {
            UIWidgetGeometry g = Quad();
            BetterList<Vector3> v = new BetterList<Vector3>();
            BetterList<Vector2> u = new BetterList<Vector2>();
            BetterList<Color32> c = new BetterList<Color32>();
            BetterList<Vector3> n = new BetterList<Vector3>();
            BetterList<Vector4> t = new BetterList<Vector4>();
            g.AppendToBuffers(v, u, c, n, t);
            Assert.AreEqual(0, v.size, "not transformed yet");

            g.TransformToPanel(Matrix(1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0));
            v.Add(Vector3.zero);
            u.Add(Vector2.zero);
            c.Add(new Color32());
            g.AppendToBuffers(v, u, c, null, null);
            Assert.AreEqual(5, v.size, "appended after what was there");
            AreNear(new Vector3(5, 2, 0), v[3], "transformed");
            Assert.AreEqual(new Vector2(3, 0), u[4]);
            Assert.AreEqual(3, c[4].r);

            g.AppendToBuffers(v, u, c, n, t);
            Assert.AreEqual(9, v.size);
            Assert.AreEqual(4, n.size);
            Assert.AreEqual(4, t.size);
            for (int i = 0; i < 4; ++i)
            {
                AreNear(new Vector3(0, 0, -1), n[i], "normal " + i);
                Assert.AreEqual(new Vector4(1, 0, 0, -1), t[i]);
            }

            // A geometry whose colours fell short of its vertices is left out.
            g.colors.RemoveAt(3);
            g.AppendToBuffers(v, u, c, null, null);
            Assert.AreEqual(9, v.size);
        }

        // Room made in one step ends as the adds alone would end: the same capacity and every slot alike,
        // the spare slots after a Clear or a Trim included.
        [Test]
        public void MakingRoomEndsAsTheAddsAloneWould()
        {
            // (entries added first, cleared after them, trimmed after them, room asked for, entries added after)
            int[][] cases =
            {
                new[] { 0, 0, 0, 1, 1 }, new[] { 0, 0, 0, 32, 32 }, new[] { 0, 0, 0, 33, 33 },
                new[] { 0, 0, 0, 300, 300 }, new[] { 5, 0, 1, 1, 1 }, new[] { 40, 0, 0, 100, 100 },
                new[] { 10, 1, 0, 40, 40 }, new[] { 300, 1, 1, 301, 301 }, new[] { 20, 0, 0, 0, 0 },
                new[] { 20, 0, 0, -3, 0 }, new[] { 20, 0, 0, 12, 5 },
            };
            foreach (int[] c in cases)
            {
                string what = string.Join(",", System.Array.ConvertAll(c, x => x.ToString()));
                BetterList<int> made = new BetterList<int>(), added = new BetterList<int>();
                foreach (BetterList<int> list in new[] { made, added })
                {
                    for (int i = 0; i < c[0]; ++i)
                        list.Add(1000 + i);
                    if (c[1] != 0)
                        list.Clear();
                    if (c[2] != 0)
                        list.Trim();
                }
                int[] before = made.buffer;
                UIWidgetGeometry.MakeRoom(made, c[3]);
                if (c[3] <= 0 || (before != null && made.size + c[3] <= before.Length))
                    Assert.AreSame(before, made.buffer, what + ": no new array without need");
                int[] afterRoom = made.buffer;
                for (int i = 0; i < c[4]; ++i)
                {
                    made.Add(i);
                    added.Add(i);
                }
                Assert.AreSame(afterRoom, made.buffer, what + ": the adds fit the room made");
                Assert.AreEqual(added.size, made.size, what);
                Assert.AreEqual(added.buffer == null, made.buffer == null, what);
                if (added.buffer != null)
                    CollectionAssert.AreEqual(added.buffer, made.buffer, what);
            }
        }

        [Test]
        public void ALargeFillTransformsAndAppendsIntoArraysOfTheDoublingSize()
        {
            UIWidgetGeometry g = new UIWidgetGeometry();
            for (int i = 0; i < 300; ++i)
            {
                g.positions.Add(new Vector3(i, 0, 0));
                g.texCoords.Add(new Vector2(0, i));
                g.colors.Add(new Color32((byte)i, 0, 0, 255));
            }
            g.TransformToPanel(Matrix(1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1, 0));
            Assert.AreEqual(512, g.panelPositions.buffer.Length);
            BetterList<Vector3> v = new BetterList<Vector3>();
            BetterList<Vector2> u = new BetterList<Vector2>();
            BetterList<Color32> c = new BetterList<Color32>();
            BetterList<Vector3> n = new BetterList<Vector3>();
            BetterList<Vector4> t = new BetterList<Vector4>();
            g.AppendToBuffers(v, u, c, n, t);
            g.AppendToBuffers(v, u, c, n, t);
            foreach (int length in new[] { v.buffer.Length, u.buffer.Length, c.buffer.Length, n.buffer.Length, t.buffer.Length })
                Assert.AreEqual(1024, length);
            Assert.AreEqual(600, v.size);
            AreNear(new Vector3(301, 0, 0), v[599], "the second copy's last vertex");
            Assert.AreEqual(new Vector2(0, 299), u[599]);
            Assert.AreEqual(43, c[299].r);
            Assert.AreEqual(600, n.size);
            Assert.AreEqual(600, t.size);
        }
    }
}
