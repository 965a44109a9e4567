using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    [TestFixture]
    public class GridMeshCacheTests
    {
        [TearDown]
        public void Release()
        {
            QuadGridMeshCache.ReleaseMeshes();
            TriangleGridMeshCache.ReleaseMeshes();
        }

        [Test]
        public void MeshesSplitAtTheIndexLimit()
        {
            // cells (width x height); then the mesh count and the last mesh's vertices and indices.
            int[][] quads = { new[] { 10833, 1, 1, 43332, 64998 }, new[] { 10834, 1, 2, 4, 6 }, new[] { 100, 217, 3, 4 * 100 * 217 - 2 * 43332, 6 * 100 * 217 - 2 * 64998 } };
            foreach (int[] c in quads)
            {
                Mesh[] meshes = QuadGridMeshCache.GetMeshes(c[0], c[1]);
                Assert.AreEqual(c[2], meshes.Length, c[0] + " x " + c[1]);
                Mesh last = meshes[meshes.Length - 1];
                Assert.AreEqual(c[3], last.vertexCount);
                Assert.AreEqual(c[4], last.triangles.Length);
                Assert.AreEqual(c[0] * c[1], QuadGridMeshCache.cachedCellCount);
            }
            Mesh[] triangles = TriangleGridMeshCache.GetMeshes(21667, 1);
            Assert.AreEqual(2, triangles.Length);
            Assert.AreEqual(3 * 21666, triangles[0].vertexCount);
            Assert.AreEqual(3, triangles[1].triangles.Length);
            Assert.AreEqual(new Vector2(0, 1), triangles[1].uv[2]);
        }

        [Test]
        public void TheSameCellCountReusesTheMeshesAndADestroyedOneRebuildsAll()
        {
            Mesh[] empty = QuadGridMeshCache.GetMeshes(0, 5);
            Assert.AreEqual(0, empty.Length);
            Assert.IsTrue(QuadGridMeshCache.HasMeshes());
            Assert.AreSame(empty, QuadGridMeshCache.GetMeshes(7, 0));

            Mesh[] wide = QuadGridMeshCache.GetMeshes(40, 30);
            Assert.AreSame(wide, QuadGridMeshCache.GetMeshes(30, 40), "the same cell count");
            Mesh first = wide[0];
            Mesh[] large = QuadGridMeshCache.GetMeshes(120, 100);
            Assert.IsTrue(first == null, "the former grid's mesh is destroyed by the rebuild");
            Mesh kept = large[0];
            NerraEngine.Object.DestroyImmediate(large[1]);
            Assert.IsFalse(QuadGridMeshCache.HasMeshes());
            Mesh[] rebuilt = QuadGridMeshCache.GetMeshes(120, 100);
            Assert.AreNotSame(large, rebuilt);
            Assert.IsTrue(kept == null, "every former mesh is gone");
            Assert.AreEqual(2, rebuilt.Length);

            QuadGridMeshCache.ReleaseMeshes();
            Assert.IsFalse(QuadGridMeshCache.HasMeshes());
            Assert.IsTrue(rebuilt[0] == null && rebuilt[1] == null);
            Assert.AreEqual(12000, QuadGridMeshCache.cachedCellCount, "the count is kept");
        }

        [Test]
        public void TwoGridSizesInTurnLeaveOnlyOneGridsMeshes()
        {
            // Two cameras of different grids drawing in turn: every mesh of a former grid is destroyed.
            System.Collections.Generic.List<Mesh> seen = new System.Collections.Generic.List<Mesh>();
            Mesh[] current = null;
            for (int frame = 0; frame < 10; ++frame)
            {
                current = QuadGridMeshCache.GetMeshes(frame % 2 == 0 ? 160 : 80, frame % 2 == 0 ? 120 : 60);
                seen.AddRange(current);
            }
            Assert.AreEqual(1, current.Length, "80 x 60 in one mesh");
            int live = 0;
            foreach (Mesh mesh in seen)
                if (mesh != null)
                    ++live;
            Assert.AreEqual(1, live, "only the current grid's mesh is alive");
            Assert.IsTrue(current[0] != null);
        }

        [Test]
        public void EveryVertexOfACellSitsAtItsLowerLeftCorner()
        {
            const int W = 7, H = 5;
            Mesh mesh = QuadGridMeshCache.GetMeshes(W, H)[0];
            Vector3[] positions = mesh.vertices;
            Vector2[] corners = mesh.uv, places = mesh.uv2;
            int[] triangles = mesh.triangles;
            foreach (int i in new[] { 0, 6, 7, 23, 34 })
            {
                float x = (float)(i % W) / W, y = (float)(i / W) / H;
                for (int corner = 0; corner < 4; ++corner)
                {
                    Assert.AreEqual(new Vector3(2 * x - 1, 2 * y - 1, 1), positions[4 * i + corner], "cell " + i);
                    Assert.AreEqual(new Vector2(x, y), places[4 * i + corner], "cell " + i);
                }
                Assert.AreEqual(new Vector2(1, 0), corners[4 * i + 1]);
                Assert.AreEqual(new Vector2(1, 1), corners[4 * i + 3]);
                CollectionAssert.AreEqual(new[] { 4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 1, 4 * i + 2, 4 * i + 3 },
                                          new[] { triangles[6 * i], triangles[6 * i + 1], triangles[6 * i + 2],
                                                  triangles[6 * i + 3], triangles[6 * i + 4], triangles[6 * i + 5] });
            }
        }
    }
}
