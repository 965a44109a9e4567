using System;
using Object = NerraEngine.Object;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class MeshBindingTests
    {
        static readonly Vector3[] kQuad =
        {
            new Vector3(0f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(1f, 1f, 0f), new Vector3(0f, 1f, 0f),
        };

        static Mesh MakeQuad(string name)
        {
            Mesh mesh = new Mesh();
            mesh.name = name;
            mesh.vertices = kQuad;
            mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
            return mesh;
        }

        static CombineInstance Instance(Mesh mesh, int subMesh, Matrix4x4 transform)
        {
            CombineInstance instance = new CombineInstance();
            instance.mesh = mesh;
            instance.subMeshIndex = subMesh;
            instance.transform = transform;
            return instance;
        }

        static Matrix4x4 Translation(float x)
        {
            Matrix4x4 m = Matrix4x4.identity;
            m.m03 = x;
            return m;
        }

        [Test]
        public void EveryChannelReadsBackWhatWasSet()
        {
            Mesh mesh = MakeQuad("Channels");
            Vector3[] normals = { Vector3.forward, Vector3.up, Vector3.right, Vector3.back };
            Vector4[] tangents =
            {
                new Vector4(1f, 0f, 0f, 1f), new Vector4(0f, 1f, 0f, -1f), new Vector4(0f, 0f, 1f, 1f),
                new Vector4(1f, 0f, 0f, -1f),
            };
            Vector2[] uv = { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(1f, 1f), new Vector2(0f, 1f) };
            Vector2[] uv2 = { new Vector2(0.5f, 0f), new Vector2(0.25f, 1f), new Vector2(1f, 0.75f), new Vector2(0f, 0.5f) };
            Color32[] colors32 =
            {
                new Color32(255, 0, 0, 255), new Color32(0, 255, 0, 128), new Color32(0, 0, 255, 0),
                new Color32(51, 102, 153, 204),
            };
            BoneWeight[] weights = new BoneWeight[4];
            Matrix4x4[] poses = { Matrix4x4.identity, Translation(2f) };
            mesh.normals = normals;
            mesh.tangents = tangents;
            mesh.uv = uv;
            mesh.uv2 = uv2;
            mesh.colors32 = colors32;
            mesh.boneWeights = weights;
            mesh.bindposes = poses;

            Assert.AreEqual(4, mesh.vertexCount);
            CollectionAssert.AreEqual(kQuad, mesh.vertices);
            CollectionAssert.AreEqual(normals, mesh.normals);
            CollectionAssert.AreEqual(tangents, mesh.tangents);
            CollectionAssert.AreEqual(uv, mesh.uv);
            CollectionAssert.AreEqual(uv2, mesh.uv2);
            CollectionAssert.AreEqual(colors32, mesh.colors32);
            Color[] colors = mesh.colors;
            Assert.AreEqual(4, colors.Length);
            Assert.AreEqual(new Color(0.2f, 0.4f, 0.6f, 0.8f), colors[3]);
            CollectionAssert.AreEqual(new[] { 0, 2, 1, 0, 3, 2 }, mesh.triangles);
            CollectionAssert.AreEqual(new[] { 0, 2, 1, 0, 3, 2 }, mesh.GetTriangles(0));
            CollectionAssert.AreEqual(new[] { 0, 2, 1, 0, 3, 2 }, mesh.GetIndices(0));
            Assert.AreEqual(4, mesh.boneWeights.Length);
            CollectionAssert.AreEqual(poses, mesh.bindposes);
            Assert.IsTrue(mesh.isReadable);
            Assert.IsTrue(mesh.canAccess);

            mesh.colors = new[] { Color.white, Color.black, Color.red, Color.green };
            Assert.AreEqual(new Color32(255, 0, 0, 255), mesh.colors32[2]);
            mesh.uvAlternate = uv;
            CollectionAssert.AreEqual(uv, mesh.uv2);
            CollectionAssert.AreEqual(uv, mesh.uvAlternate);

            mesh.RecalculateBounds();
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 0f), mesh.bounds.center);
            Bounds set = new Bounds(new Vector3(1f, 2f, 3f), new Vector3(2f, 2f, 2f));
            mesh.bounds = set;
            Assert.AreEqual(set, mesh.bounds);

            // A null array removes the channel.
            mesh.uv2 = null;
            Assert.AreEqual(0, mesh.uv2.Length);
            Object.DestroyImmediate(mesh);
        }

        [Test]
        public void AnUnreadableMeshRefusesItsDataByNameButKeepsItsSkin()
        {
            Mesh mesh = MakeQuad("Locked");
            mesh.boneWeights = new BoneWeight[4];
            mesh.bindposes = new[] { Matrix4x4.identity };
            TestHost.BeginLogCapture();
            mesh.UploadMeshData(true);
            mesh.MarkDynamic();
            mesh.UploadMeshData(false);
            Assert.AreEqual(0, TestHost.EndLogCapture().Length);
            Assert.IsFalse(mesh.isReadable);

            TestHost.BeginLogCapture();
            Assert.AreEqual(0, mesh.vertices.Length);
            mesh.vertices = new Vector3[2];
            Assert.AreEqual(0, mesh.normals.Length);
            Assert.AreEqual(0, mesh.colors.Length);
            Assert.AreEqual(0, mesh.colors32.Length);
            Assert.AreEqual(0, mesh.triangles.Length);
            Assert.AreEqual(0, mesh.GetIndices(0).Length);
            mesh.RecalculateNormals();
            string[] messages = TestHost.EndLogCapture();
            CollectionAssert.AreEqual(new[]
            {
                "Not allowed to access vertices on mesh 'Locked'", "Not allowed to access vertices on mesh 'Locked'",
                "Not allowed to access normals on mesh 'Locked'", "Not allowed to access colors on mesh 'Locked'",
                "Not allowed to access colors on mesh 'Locked'", "Not allowed to access triangles on mesh 'Locked'",
                "Not allowed to call GetIndices() on mesh 'Locked'",
                "Not allowed to call RecalculateNormals() on mesh 'Locked'",
            }, messages);
            Assert.AreEqual(4, mesh.vertexCount);
            Assert.AreEqual(4, mesh.boneWeights.Length);
            Assert.AreEqual(1, mesh.bindposes.Length);
            Assert.AreEqual(1, mesh.subMeshCount);
            Object.DestroyImmediate(mesh);
        }

        [Test]
        public void MissingChannelsAnswerEmptyArraysSilently()
        {
            Mesh mesh = MakeQuad("Bare");
            TestHost.BeginLogCapture();
            Assert.AreEqual(0, mesh.normals.Length);
            Assert.AreEqual(0, mesh.tangents.Length);
            Assert.AreEqual(0, mesh.uv.Length);
            Assert.AreEqual(0, mesh.colors.Length);
            Assert.AreEqual(0, mesh.colors32.Length);
            Assert.AreEqual(0, mesh.boneWeights.Length);
            Assert.AreEqual(0, mesh.bindposes.Length);
            Assert.AreEqual(0, TestHost.EndLogCapture().Length);
            Object.DestroyImmediate(mesh);
        }

        [Test]
        public void SubmeshesTopologyAndStrips()
        {
            Mesh mesh = MakeQuad("Strips");
            mesh.subMeshCount = 3;
            mesh.SetTriangles(new[] { 0, 1, 2 }, 1);
            mesh.SetIndices(new[] { 0, 1, 2, 3 }, 2, 2);
            Assert.AreEqual(3, mesh.subMeshCount);
            Assert.AreEqual(2, mesh.GetTopology(2));
            mesh.triangles = new[] { 0, 3, 2 };
            Assert.AreEqual(1, mesh.subMeshCount);
            CollectionAssert.AreEqual(new[] { 0, 3, 2 }, mesh.GetTriangles(0));

            int[][][] strips =
            {
                new[] { new[] { 0, 1, 2, 2, 3 }, new[] { 0, 1, 2 } },
                new[] { new[] { 0, 1, 2, 3 }, new[] { 0, 1, 2, 2, 1, 3 } },
            };
            foreach (int[][] c in strips)
            {
                mesh.SetTriangleStrip(c[0], 0);
                CollectionAssert.AreEqual(c[1], mesh.GetTriangles(0), string.Join(",", c[0]));
            }
            int[] strip = mesh.GetTriangleStrip(0);
            Assert.GreaterOrEqual(strip.Length, 4);

            TestHost.BeginLogCapture();
            Assert.AreEqual(0, mesh.GetTopology(-1));
            Assert.AreEqual(0, mesh.GetTopology(1));
            mesh.subMeshCount = -1;
            string[] messages = TestHost.EndLogCapture();
            CollectionAssert.AreEqual(new[]
            {
                "Failed getting topology. Submesh index is out of bounds.",
                "Failed getting topology. Submesh index is out of bounds.",
                "subMeshCount can't be set to negative value",
            }, messages);
            Assert.AreEqual(1, mesh.subMeshCount);

            Assert.AreEqual(0, mesh.blendShapeCount);
            ArgumentException raised = Assert.Throws<ArgumentException>(() => mesh.GetBlendShapeName(mesh.blendShapeCount));
            Assert.AreEqual("Blend shape data index out of range.", raised.Message);
            Assert.AreEqual(-1, mesh.GetBlendShapeIndex("absent"));
            Object.DestroyImmediate(mesh);
        }

        [Test]
        public void ClearKeepsTheChannelsAndTheTwoArgumentFormDropsThem()
        {
            Mesh mesh = MakeQuad("Cleared");
            mesh.normals = new[] { Vector3.up, Vector3.up, Vector3.up, Vector3.up };
            mesh.Clear();
            Assert.AreEqual(0, mesh.vertexCount);
            Assert.AreEqual(0, mesh.triangles.Length);
            mesh.vertices = kQuad;
            Assert.AreEqual(4, mesh.normals.Length);

            mesh.Clear(false);
            mesh.vertices = kQuad;
            Assert.AreEqual(0, mesh.normals.Length);
            Object.DestroyImmediate(mesh);
        }

        [Test]
        public void NullArraysReachTheMeshAsEmpty()
        {
            Mesh mesh = MakeQuad("Nulls");
            mesh.SetTriangleStrip(null, 0);
            Assert.AreEqual(0, mesh.GetTriangles(0).Length);
            mesh.vertices = null;
            Assert.AreEqual(0, mesh.vertexCount);
            Assert.AreEqual(-1, mesh.GetBlendShapeIndex(null));

            Mesh target = MakeQuad("Target");
            TestHost.BeginLogCapture();
            target.CombineMeshes(null);
            Assert.AreEqual(0, TestHost.EndLogCapture().Length);
            Assert.AreEqual(0, target.vertexCount);
            Assert.AreEqual(1, target.subMeshCount);
            Object.DestroyImmediate(target);
            Object.DestroyImmediate(mesh);
        }

        [Test]
        public void CallsOnADestroyedMeshRaise()
        {
            Mesh mesh = MakeQuad("Gone");
            Object.DestroyImmediate(mesh);
            Action[] calls =
            {
                () => { Vector3[] v = mesh.vertices; }, () => mesh.vertices = kQuad, () => mesh.Clear(),
                () => { int n = mesh.subMeshCount; }, () => mesh.SetTriangleStrip(new[] { 0, 1, 2 }, 0),
                () => { BoneWeight[] w = mesh.boneWeights; }, () => mesh.CombineMeshes(new CombineInstance[0]),
                () => { Bounds b = mesh.bounds; },
            };
            foreach (Action call in calls)
                Assert.Throws<NullReferenceException>(() => call());
        }

        [Test]
        public void CombiningMergesCopiesOffsetAndFillsMissingChannels()
        {
            TestHost.DrivenFrameLoop(1, 0.02f);
            Mesh withUv = MakeQuad("WithUv");
            withUv.uv = new[] { new Vector2(0.1f, 0.2f), new Vector2(0.3f, 0.4f), new Vector2(0.5f, 0.6f),
                                new Vector2(0.7f, 0.8f) };
            Mesh plain = MakeQuad("Plain");
            Mesh target = new Mesh();
            target.name = "Target";
            target.CombineMeshes(new[] { Instance(withUv, 0, Matrix4x4.identity), Instance(plain, 0, Translation(5f)) });

            Assert.AreEqual("Target", target.name);
            Assert.AreEqual(8, target.vertexCount);
            Assert.AreEqual(1, target.subMeshCount);
            CollectionAssert.AreEqual(new[] { 0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6 }, target.triangles);
            Vector3[] vertices = target.vertices;
            Assert.AreEqual(new Vector3(6f, 1f, 0f), vertices[6]);
            Vector2[] uv = target.uv;
            Assert.AreEqual(new Vector2(0.5f, 0.6f), uv[2]);
            Assert.AreEqual(new Vector2(0f, 0f), uv[5]);
            Assert.AreEqual(0, target.uv2.Length);
            Assert.AreEqual(new Vector3(3f, 0.5f, 0f), target.bounds.center);
            TestHost.DrivenFrameLoop(1, 0.02f);

            // Two copies of one mesh, the second placed by matrix; without matrices both stay put.
            target.CombineMeshes(new[] { Instance(plain, 0, Matrix4x4.identity), Instance(plain, 0, Translation(2f)) },
                                 true, false);
            Assert.AreEqual(new Vector3(1f, 1f, 0f), target.vertices[6]);
            CollectionAssert.AreEqual(new[] { 0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6 }, target.triangles);

            Object.DestroyImmediate(target);
            Object.DestroyImmediate(plain);
            Object.DestroyImmediate(withUv);
        }

        [Test]
        public void CombiningNullsBadSubmeshesAndMirrors()
        {
            Mesh quad = MakeQuad("Quad");
            Mesh target = new Mesh();
            target.name = "Target";

            TestHost.BeginLogCapture();
            target.CombineMeshes(new[] { Instance(null, 0, Matrix4x4.identity), Instance(null, 0, Matrix4x4.identity) });
            CollectionAssert.AreEqual(new[] { "Combine mesh instance 0 is null.", "Combine mesh instance 1 is null." },
                                      TestHost.EndLogCapture());
            Assert.AreEqual(0, target.vertexCount);
            Assert.AreEqual(1, target.subMeshCount);
            Assert.AreEqual(0, target.GetTriangles(0).Length);

            // Unmerged, the second null: three submeshes, the second empty.
            target.CombineMeshes(new[] { Instance(quad, 0, Matrix4x4.identity), Instance(null, 0, Matrix4x4.identity),
                                         Instance(quad, 0, Translation(3f)) }, false);
            Assert.AreEqual(3, target.subMeshCount);
            Assert.AreEqual(8, target.vertexCount);
            Assert.AreEqual(0, target.GetTriangles(1).Length);
            CollectionAssert.AreEqual(new[] { 4, 6, 5, 4, 7, 6 }, target.GetTriangles(2));

            // Submesh 5 adds nothing and the next instance starts at 0.
            TestHost.BeginLogCapture();
            target.CombineMeshes(new[] { Instance(quad, 5, Matrix4x4.identity), Instance(quad, 0, Matrix4x4.identity) });
            CollectionAssert.AreEqual(new[] { "Submesh index 5 is invalid for mesh Quad." }, TestHost.EndLogCapture());
            Assert.AreEqual(4, target.vertexCount);
            CollectionAssert.AreEqual(new[] { 0, 2, 1, 0, 3, 2 }, target.triangles);

            // A mirroring matrix reverses the winding, with and without matrices.
            Matrix4x4 mirror = Matrix4x4.identity;
            mirror.m00 = -1f;
            foreach (bool useMatrices in new[] { true, false })
            {
                target.CombineMeshes(new[] { Instance(quad, 0, mirror) }, true, useMatrices);
                CollectionAssert.AreEqual(new[] { 2, 3, 0, 1, 2, 0 }, target.triangles);
                Assert.AreEqual(useMatrices ? -1f : 1f, target.vertices[1].x);
            }

            // A destroyed mesh counts as null.
            Mesh gone = MakeQuad("Gone");
            CombineInstance stale = Instance(gone, 0, Matrix4x4.identity);
            Object.DestroyImmediate(gone);
            CombineInstance late = Instance(gone, 0, Matrix4x4.identity);
            TestHost.BeginLogCapture();
            target.CombineMeshes(new[] { late, stale });
            CollectionAssert.AreEqual(new[] { "Combine mesh instance 0 is null.", "Combine mesh instance 1 is null." },
                                      TestHost.EndLogCapture());
            Object.DestroyImmediate(target);
            Object.DestroyImmediate(quad);
        }

        [Test]
        public void CombiningRefusesWhatItCannotDoBeforeChangingTheTarget()
        {
            Mesh quad = MakeQuad("Quad");
            Mesh target = MakeQuad("Target");
            Mesh big = new Mesh();
            big.name = "Big";
            big.vertices = new Vector3[40000];
            big.triangles = new[] { 0, 1, 2 };

            TestHost.BeginLogCapture();
            target.CombineMeshes(new[] { Instance(null, 0, Matrix4x4.identity), Instance(big, 0, Matrix4x4.identity),
                                         Instance(big, 0, Matrix4x4.identity) });
            target.CombineMeshes(new[] { Instance(quad, 0, Matrix4x4.identity), Instance(target, 0, Matrix4x4.identity) });
            Mesh locked = MakeQuad("Locked");
            locked.UploadMeshData(true);
            target.CombineMeshes(new[] { Instance(locked, 0, Matrix4x4.identity) });
            locked.CombineMeshes(new[] { Instance(quad, 0, Matrix4x4.identity) });
            CollectionAssert.AreEqual(new[]
            {
                "Combine mesh instance 0 is null.",
                "Cannot combine meshes into Target: 80000 vertices in all, more than 65536.",
                "Cannot combine into a mesh that is also in the CombineInstances input: Target",
                "Cannot combine mesh that does not allow access: Locked",
                "Cannot combine into mesh that does not allow access: Locked",
            }, TestHost.EndLogCapture());
            CollectionAssert.AreEqual(kQuad, target.vertices);
            CollectionAssert.AreEqual(new[] { 0, 2, 1, 0, 3, 2 }, target.triangles);
            Object.DestroyImmediate(locked);
            Object.DestroyImmediate(big);
            Object.DestroyImmediate(target);
            Object.DestroyImmediate(quad);
        }

        [Test]
        public void AMeshLoadedFromAWrittenFileReadsBack()
        {
            foreach (int compression in new[] { 0, 2 })
            {
                Mesh mesh = TestHost.LoadWrittenMesh("written-mesh-" + compression + ".assets", compression);
                Assert.IsNotNull(mesh, "level " + compression);
                Assert.AreEqual("WrittenQuad", mesh.name);
                Vector3[] vertices = mesh.vertices;
                Assert.AreEqual(4, vertices.Length);
                Vector3[] expected =
                {
                    new Vector3(-1f, -1f, 0f), new Vector3(1f, -1f, 0f), new Vector3(1f, 1f, 2f), new Vector3(-1f, 1f, 2f),
                };
                for (int i = 0; i < 4; ++i)
                    Assert.Less((vertices[i] - expected[i]).magnitude, 0.01f, "level " + compression + " vertex " + i);
                CollectionAssert.AreEqual(new[] { 0, 2, 1, 0, 3, 2 }, mesh.triangles);
                Bounds bounds = mesh.bounds;
                Assert.Less((bounds.center - new Vector3(0f, 0f, 1f)).magnitude, 0.01f);
                Assert.Less((bounds.extents - new Vector3(1f, 1f, 1f)).magnitude, 0.01f);
            }
        }
    }
}
