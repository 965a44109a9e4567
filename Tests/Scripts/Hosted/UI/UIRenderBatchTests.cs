using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UIRenderBatchTests
    {
        GameObject panelObject;
        UIPanel panel;

        [SetUp]
        public void MakePanel()
        {
            panelObject = new GameObject("batch panel");
            panel = panelObject.AddComponent<UIPanel>();
        }

        [TearDown]
        public void Drop()
        {
            UIRenderBatch.DestroyAll();
            NerraEngine.Object.DestroyImmediate(panelObject);
        }

        static void Quads(UIRenderBatch batch, int vertices)
        {
            for (int i = 0; i < vertices; ++i)
            {
                batch.positions.Add(new Vector3(i, i % 4, 0));
                batch.texCoords.Add(Vector2.zero);
                batch.colors.Add(new Color32(255, 255, 255, 255));
            }
        }

        UIRenderBatch Batch()
        {
            UIRenderBatch batch = UIRenderBatch.Acquire("test batch", panel, null, null, Shader.Find("Diffuse"));
            batch.panel = panel;
            return batch;
        }

        static string[] Upload(UIRenderBatch batch, int widgets)
        {
            TestHost.BeginLogCapture();
            batch.UploadGeometry(widgets);
            return TestHost.EndLogCapture();
        }

        [Test]
        public void QuadsUploadWithTwoTrianglesEachAndBadBuffersAreNotDrawn()
        {
            UIRenderBatch batch = Batch();
            Quads(batch, 8);
            Assert.IsEmpty(Upload(batch, 2));
            Mesh mesh = batch.batchMesh;
            Assert.IsNotNull(mesh);
            CollectionAssert.AreEqual(new[] { 0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4 }, mesh.triangles);
            Assert.AreEqual(4, batch.triangles);
            Assert.AreEqual(2, batch.batchedWidgets);
            Assert.AreEqual(0, batch.positions.size, "the buffers are emptied");
            Assert.IsNotNull(batch.GetComponent<MeshRenderer>(), "the batch draws through a mesh renderer");
            Assert.IsNotNull(batch.material);
            Assert.AreSame(batch.material, batch.GetComponent<MeshRenderer>().sharedMaterial);
            Assert.AreSame(UIRenderBatch.GenerateIndices(8, 12), UIRenderBatch.GenerateIndices(8, 12), "shared");

            Quads(batch, 6);
            string[] log = Upload(batch, 1);
            Assert.AreEqual(1, log.Length);
            StringAssert.Contains("6", log[0]);
            Assert.AreEqual(0, mesh.vertexCount, "cleared");
            Assert.AreEqual(0, batch.positions.size);
            Assert.AreEqual(1, Upload(batch, 0).Length, "nothing to draw");

            Quads(batch, 4);
            batch.colors.RemoveAt(0);
            Assert.AreEqual(1, Upload(batch, 1).Length, "fewer colours than vertices");
            Assert.AreEqual(0, batch.colors.size);
        }

        [Test]
        public void TooManyVerticesAreReportedAndNotDrawn()
        {
            UIRenderBatch batch = Batch();
            Quads(batch, 8);
            Upload(batch, 1);
            Quads(batch, 65000);
            string[] log = Upload(batch, 1);
            Assert.AreEqual(1, log.Length);
            StringAssert.Contains("65000", log[0]);
            Assert.AreEqual(0, batch.triangles);
            Assert.AreEqual(0, batch.batchMesh.vertexCount);
        }

        [Test]
        public void FullListsGoToTheMeshAsTheyAreAndMostlyEmptyOnesAreTrimmed()
        {
            UIRenderBatch batch = Batch();
            Quads(batch, 64);
            Upload(batch, 1);
            Assert.AreEqual(64, batch.positions.buffer.Length);
            Quads(batch, 32);
            Upload(batch, 1);
            Assert.AreEqual(64, batch.batchMesh.vertexCount, "32 of 64 slots: the arrays themselves");
            Assert.AreEqual(64, batch.positions.buffer.Length, "kept");
            Quads(batch, 8);
            Upload(batch, 1);
            Assert.AreEqual(8, batch.batchMesh.vertexCount, "8 of 64: trimmed");
            Assert.AreEqual(8, batch.positions.buffer.Length);
        }

        // 40 vertices in 64-slot lists, on a new mesh: the lists' arrays as they are in render-queue mode 0; the
        // modes that ask for exact meshes trim to 40 since the mesh does not have the arrays' length.
        [TestCase(0, 64)]
        [TestCase(1, 40)]
        [TestCase(2, 40)]
        public void RenderQueueModesOtherThanZeroTrimToTheVertexCount(int mode, int meshVertices)
        {
            panel.renderQueueMode = (UIPanel.RenderQueueMode)mode;
            UIRenderBatch batch = Batch();
            Quads(batch, 64);
            batch.positions.Clear();
            batch.texCoords.Clear();
            batch.colors.Clear();
            Quads(batch, 40);
            Assert.AreEqual(64, batch.positions.buffer.Length);
            Upload(batch, 1);
            Assert.AreEqual(meshVertices, batch.batchMesh.vertexCount);
        }

        [Test]
        public void TheIndexCacheKeepsTheElevenLatestSizes()
        {
            List<int[]> made = new List<int[]>();
            for (int k = 1; k <= 12; ++k)
                made.Add(UIRenderBatch.GenerateIndices(4000 + 4 * k, 6000 + 6 * k));
            Assert.AreEqual(11, UIRenderBatch.cachedIndexArrays);
            for (int k = 2; k <= 12; ++k)
                Assert.AreSame(made[k - 1], UIRenderBatch.GenerateIndices(4000 + 4 * k, 6000 + 6 * k), "size " + k);
            Assert.AreNotSame(made[0], UIRenderBatch.GenerateIndices(4004, 6006), "the oldest was dropped");
        }

        [Test]
        public void ShaderNamesLoseTheirClippingDecorations()
        {
            string[][] cases =
            {
                new[] { "Hidden/UI/Toolkit Tinted 2", "UI/Toolkit Tinted" },
                new[] { "UI/Toolkit Tinted 1", "UI/Toolkit Tinted" },
                new[] { "UI/Toolkit Tinted 0", "UI/Toolkit Tinted 0" },
                new[] { "Hidden/UI/Toolkit Tinted (Mask)", "UI/Toolkit Tinted" },
                new[] { "UI/Toolkit Tinted (Offset Clip)", "UI/Toolkit Tinted" },
                new[] { "Legacy UI/Toolkit Tinted", "UI/Toolkit Tinted" },
                new[] { " 2", " 2" },
            };
            foreach (string[] c in cases)
                Assert.AreEqual(c[1], UIRenderBatch.BaseShaderName(c[0]), c[0]);
            Assert.AreEqual(7, UIRenderBatch.ClipPrefix.Length);
        }

        [Test]
        public void ClipValuesAreWrittenForTheFirstFourLevelsOnly()
        {
            UIRenderBatch batch = Batch();
            Quads(batch, 4);
            Upload(batch, 1);
            Material m = batch.material;
            batch.WriteClipParams(4, new Vector4(10, 20, 50, 25), Vector2.zero, 0);
            Assert.AreEqual(new Color(0, 0, 0, 0), m.GetColor("_ClipRange3"));
            batch.WriteClipParams(3, new Vector4(10, 20, 50, 25), Vector2.zero, 90);
            Color range = m.GetColor("_ClipRange3");
            Assert.AreEqual(-0.2f, range.r, 1e-6f);
            Assert.AreEqual(-0.8f, range.g, 1e-6f);
            Assert.AreEqual(0.02f, range.b, 1e-6f);
            Assert.AreEqual(0.04f, range.a, 1e-6f);
            Color args = m.GetColor("_ClipArgs3");
            Assert.AreEqual(1000, args.r, "no softness: sharp");
            Assert.AreEqual(1000, args.g);
            Assert.AreEqual(-1, args.b, 1e-5f, "sin of the negated quarter turn");
            Assert.AreEqual(0, args.a, 1e-5f);
            batch.WriteClipParams(3, new Vector4(10, 20, 50, 25), new Vector2(5, 10), 0);
            args = m.GetColor("_ClipArgs3");
            Assert.AreEqual(10, args.r, 1e-5f);
            Assert.AreEqual(2.5f, args.g, 1e-5f);
        }

        [Test]
        public void BatchesArePooledWhilePlayingAndAllGoWithDestroyAll()
        {
            UIRenderBatch first = Batch();
            UIRenderBatch second = Batch();
            Assert.AreEqual(2, UIRenderBatch.CountForPanel(panel));
            UIRenderBatch.Release(first);
            Assert.AreEqual(1, UIRenderBatch.pooled.size);
            Assert.IsFalse(first.gameObject.activeSelf);
            UIRenderBatch.Release(first);
            Assert.AreEqual(1, UIRenderBatch.pooled.size, "a batch not in use is not pooled twice");
            Assert.AreSame(first, UIRenderBatch.Acquire("again"), "taken from the pool");
            Assert.IsTrue(first.gameObject.activeSelf);
            Assert.AreEqual("again", first.name);

            UIRenderBatch.DeactivateAll();
            Assert.AreEqual(0, UIRenderBatch.inUse.size);
            Assert.AreEqual(0, UIRenderBatch.pooled.size, "deactivated, not pooled");
            Assert.IsFalse(second.gameObject.activeSelf);
            NerraEngine.Object.DestroyImmediate(first.gameObject);
            NerraEngine.Object.DestroyImmediate(second.gameObject);

            UIRenderBatch kept = Batch();
            UIRenderBatch pooledOne = Batch();
            UIRenderBatch.Release(pooledOne);
            GameObject keptObject = kept.gameObject;
            UIRenderBatch.DestroyAll();
            Application.LoadLevel("Arena");
            TestHost.DrivenFrameLoop(2, 0.02f);
            Assert.IsTrue(keptObject == null, "a batch in use is destroyed too");
            Assert.AreEqual(0, UITools.FindAllOfType<UIRenderBatch>().Length, "no batch object is left");
        }
    
        // A released batch's material is kept and taken by the next batch made for the same material, shader
        // and clipping, looking as a new one would; other batches make their own; DestroyAll ends the kept ones.
        [Test]
        public void ReleasedBatchesMaterialsAreTakenAgainOnlyByBatchesMadeAlike()
        {
            Shader diffuse = Shader.Find("Diffuse");
            Material look = new Material(diffuse) { name = "batch look", color = Color.red };
            Material other = new Material(diffuse) { name = "other look" };
            UIRenderBatch first = UIRenderBatch.Acquire("first", panel, look, null, null);
            first.panel = panel;
            Quads(first, 4);
            Assert.IsEmpty(Upload(first, 1));
            Material made = first.material;
            Assert.IsNotNull(made);
            Assert.AreEqual("UI batch material batch look", made.name);
            UIRenderBatch.Release(first);
            Assert.IsNull(first.material);
            Assert.IsTrue(first.GetComponent<MeshRenderer>().sharedMaterial == null, "a released batch draws nothing");
            Assert.IsTrue(made != null, "kept, not destroyed");

            look.color = Color.blue;
            UIRenderBatch again = UIRenderBatch.Acquire("again", panel, look, null, null);
            again.panel = panel;
            Quads(again, 4);
            Assert.IsEmpty(Upload(again, 1));
            Assert.AreSame(made, again.material, "taken again");
            Assert.AreSame(made, again.GetComponent<MeshRenderer>().sharedMaterial);
            Assert.AreEqual(Color.blue, again.material.color, "the requested material's properties copied again");
            Assert.AreSame(diffuse, again.material.shader);

            UIRenderBatch another = UIRenderBatch.Acquire("another", panel, other, null, null);
            another.panel = panel;
            Quads(another, 4);
            Assert.IsEmpty(Upload(another, 1));
            Assert.AreNotSame(made, another.material, "a batch made for another material makes its own");
            Assert.AreEqual("UI batch material other look", another.material.name);

            UIRenderBatch.Release(again);
            UIRenderBatch.Release(another);
            Assert.AreEqual(2, UIRenderBatch.spareMaterialCount);
            UIRenderBatch.DestroyAll();
            Assert.AreEqual(0, UIRenderBatch.spareMaterialCount);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(made == null, "the kept materials go with the batches");
            NerraEngine.Object.DestroyImmediate(look);
            NerraEngine.Object.DestroyImmediate(other);
        }
    }
}
