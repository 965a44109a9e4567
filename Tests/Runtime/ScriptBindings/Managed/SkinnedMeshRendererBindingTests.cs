using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Object = NerraEngine.Object;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class SkinnedMeshRendererBindingTests
    {
        // White wherever the vertices fall, the positions taken as clip coordinates.
        const string kWhiteShader =
            "Shader \"Test/ScriptWhite\" {\n" +
            "SubShader { Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" {\n" +
            "SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n" +
            "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n#endif\n" +
            "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" }\n" +
            "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n" +
            "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n#endif\n" +
            "#ifdef FRAGMENT\nout lowp vec4 color;\nvoid main() { color = vec4(1.0); }\n#endif\n\" }\n" +
            "} } }\nFallback Off\n}\n";

        const int kFloatValue = 100002;

        readonly List<Object> made = new List<Object>();
        readonly List<Camera> hidden = new List<Camera>();

        // The renderers here are made visible by hand; the level's cameras would cull them again.
        [SetUp]
        public void HideTheLevelsCameras()
        {
            foreach (Object found in Object.FindObjectsOfType(typeof(Camera)))
            {
                Camera camera = (Camera)found;
                if (camera.enabled)
                {
                    camera.enabled = false;
                    hidden.Add(camera);
                }
            }
        }

        [TearDown]
        public void DestroyMade()
        {
            foreach (Camera camera in hidden)
                if (camera != null)
                    camera.enabled = true;
            hidden.Clear();
            foreach (Object o in made)
                if (o != null)
                    Object.DestroyImmediate(o);
            made.Clear();
        }

        T Keep<T>(T o) where T : Object
        {
            made.Add(o);
            return o;
        }

        SkinnedMeshRenderer NewRenderer(string name)
        {
            GameObject holder = Keep(new GameObject(name));
            return (SkinnedMeshRenderer)holder.AddComponent("SkinnedMeshRenderer");
        }

        // A quad from x left to right, y -0.5 to 0.5.
        Mesh NewQuad(float left, float right)
        {
            Mesh mesh = Keep(new Mesh());
            mesh.vertices = new[]
            {
                new Vector3(left, -0.5f, 0), new Vector3(right, -0.5f, 0), new Vector3(left, 0.5f, 0),
                new Vector3(right, 0.5f, 0),
            };
            mesh.triangles = new[] { 0, 1, 3, 0, 3, 2 };
            return mesh;
        }

        static Vector3[] Moves(Vector3 delta)
        {
            return new[] { delta, delta, delta, delta };
        }

        static bool Lit(byte[] rgba)
        {
            return rgba[0] > 250 && rgba[1] > 250 && rgba[2] > 250;
        }

        [Test]
        public void EveryPropertyRoundTrips()
        {
            SkinnedMeshRenderer renderer = NewRenderer("Skinned");
            Transform a = Keep(new GameObject("A")).transform;
            Transform b = Keep(new GameObject("B")).transform;

            renderer.bones = new[] { a, null, b };
            Transform[] bones = renderer.bones;
            Assert.AreEqual(3, bones.Length);
            Assert.AreSame(a, bones[0]);
            Assert.IsNull(bones[1]);
            Assert.AreSame(b, bones[2]);
            renderer.bones = null;
            Assert.AreEqual(0, renderer.bones.Length);

            renderer.rootBone = b;
            Assert.AreSame(b, renderer.rootBone);
            renderer.rootBone = null;
            Assert.IsNull(renderer.rootBone);

            foreach (int quality in new[] { 1, 2, 4, 0 })
            {
                renderer.quality = quality;
                Assert.AreEqual(quality, renderer.quality);
            }

            Mesh mesh = NewQuad(0, 1);
            renderer.sharedMesh = mesh;
            Assert.AreSame(mesh, renderer.sharedMesh);
            renderer.sharedMesh = null;
            Assert.IsNull(renderer.sharedMesh);

            renderer.updateWhenOffscreen = true;
            Assert.IsTrue(renderer.updateWhenOffscreen);
            renderer.updateWhenOffscreen = false;
            Assert.IsFalse(renderer.updateWhenOffscreen);

            Bounds bounds = new Bounds(new Vector3(1, 2, 3), new Vector3(4, 6, 8));
            renderer.localBounds = bounds;
            Assert.AreEqual(bounds.center, renderer.localBounds.center);
            Assert.AreEqual(bounds.extents, renderer.localBounds.extents);

            renderer.legacyFlag = false;
            Assert.IsTrue(renderer.legacyFlag);
        }

        [Test]
        public void BlendShapeWeightsStayInsideTheMeshChannels()
        {
            Mesh mesh = NewQuad(0, 1);
            TestSkinning.AddBlendShape(mesh, "Up", 100, Moves(new Vector3(0, 1, 0)));
            TestSkinning.AddBlendShape(mesh, "Down", 100, Moves(new Vector3(0, -1, 0)));
            SkinnedMeshRenderer renderer = NewRenderer("Weighted");
            renderer.sharedMesh = mesh;

            renderer.SetBlendShapeWeight(1, 30);
            Assert.AreEqual(30.0f, renderer.GetBlendShapeWeight(1));
            Assert.AreEqual(0.0f, renderer.GetBlendShapeWeight(0));
            Assert.AreEqual(0.0f, renderer.GetBlendShapeWeight(-1));
            Assert.AreEqual(0.0f, renderer.GetBlendShapeWeight(2));

            TestHost.BeginLogCapture();
            renderer.SetBlendShapeWeight(2, 5);
            string[] messages = TestHost.EndLogCapture();
            Assert.AreEqual(1, messages.Length, string.Join("|", messages));
            StringAssert.Contains("Array index (2) is out of bounds (size=2)", messages[0]);
            Assert.AreEqual(0.0f, renderer.GetBlendShapeWeight(2));
        }

        [Test]
        public void BakingIntoNoMeshRaises()
        {
            SkinnedMeshRenderer renderer = NewRenderer("Baker");
            renderer.sharedMesh = NewQuad(0, 1);
            Assert.Throws<NullReferenceException>(() => renderer.BakeMesh(null));
        }

        [Test]
        public void ADestroyedRendererRaises()
        {
            SkinnedMeshRenderer renderer = NewRenderer("Gone");
            Object.DestroyImmediate(renderer);
            Assert.Throws<NullReferenceException>(() => renderer.SetBlendShapeWeight(0, 1));
            Assert.Throws<NullReferenceException>(() => { int q = renderer.quality; });
        }

        // Fewer vertices under the blend shapes that move them: the pass skips the deltas of vertices that
        // are gone and the draw goes on.
        [Test]
        public void AMeshCutBelowItsBlendShapesStillSkins()
        {
            Mesh mesh = NewQuad(0.5f, 0.9f);
            TestSkinning.AddBlendShape(mesh, "Slide", 100, Moves(new Vector3(-0.8f, 0, 0)));
            SkinnedMeshRenderer renderer = NewRenderer("Cut");
            renderer.sharedMesh = mesh;
            renderer.sharedMaterial = Keep(new Material(TestHost.CreateShader(kWhiteShader)));
            renderer.SetBlendShapeWeight(0, 100);
            TestHost.BeginLogCapture();
            mesh.triangles = new[] { 0, 1, 2 };
            mesh.vertices = new[] { new Vector3(0.5f, -0.5f, 0), new Vector3(0.9f, -0.5f, 0), new Vector3(0.9f, 0.5f, 0) };
            TestHost.EndLogCapture();
            TestSkinning.MakeVisible(renderer);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(TestSkinning.IsSkinned(renderer));
            Assert.IsTrue(Lit(TestRendering.DrawRenderer(renderer)), "the cut quad's triangle moved over the centre");
        }

        // The blend-shape curves bind by the exact channel name through the cache's binding.
        [Test]
        public void TheBlendShapeBindingBindsByTheExactChannelName()
        {
            Mesh mesh = NewQuad(0, 1);
            foreach (string name in new[] { "Frown", "smile", "Smile" })
                TestSkinning.AddBlendShape(mesh, name, 100, Moves(new Vector3(0, 1, 0)));
            SkinnedMeshRenderer renderer = NewRenderer("Face");
            renderer.sharedMesh = mesh;
            const int type = TestSkinning.BlendShapeBinding;

            int index;
            Assert.AreEqual(kFloatValue, TestRendering.BindCurve(renderer, type, "blendShape.Smile", false, out index));
            Assert.AreEqual(2, index);
            Assert.AreEqual(kFloatValue, TestRendering.BindCurve(renderer, type, "blendShape.smile", false, out index));
            Assert.AreEqual(1, index);
            Assert.AreEqual(-1, TestRendering.BindCurve(renderer, type, "blendShape.Grin", false, out index));
            Assert.AreEqual(TestRendering.NotMatched,
                            TestRendering.BindCurve(renderer, type, "blendshape.Smile", false, out index));
            Assert.AreEqual(TestRendering.NotMatched,
                            TestRendering.BindCurve(renderer, type, "blendShape.Smile", true, out index));

            TestRendering.SetBoundFloat(renderer, type, 2, 40);
            Assert.AreEqual(40.0f, renderer.GetBlendShapeWeight(2));
            Assert.AreEqual(0.0f, renderer.GetBlendShapeWeight(1));
            Assert.AreEqual(40.0f, TestRendering.GetBoundFloat(renderer, type, 2));

            Assert.AreEqual("blendShape.Smile",
                            TestSkinning.PropertyPathToAttribute(renderer, type, "m_BlendShapeWeights.Array.data[2]"));
            Assert.AreEqual("", TestSkinning.PropertyPathToAttribute(renderer, type, "m_BlendShapeWeights.Array.data[3]"));
            Assert.AreEqual("", TestSkinning.PropertyPathToAttribute(renderer, type, "m_Materials.Array.data[0]"));
            Assert.AreEqual("m_BlendShapeWeights.Array.data[2]", TestSkinning.AttributeToPropertyPath(renderer, type, 2));

            // Without a mesh nothing binds.
            renderer.sharedMesh = null;
            Assert.AreEqual(-1, TestRendering.BindCurve(renderer, type, "blendShape.Smile", false, out index));
            Assert.AreEqual("", TestSkinning.PropertyPathToAttribute(renderer, type, "m_BlendShapeWeights.Array.data[0]"));
        }

        // A quad right of the centre that a channel moves over it: the frame's skinning pass blends it on the
        // worker jobs (also on ES 3, where bones alone would skin on the GPU) and the draw shows it.
        [Test]
        public void AWeightedBlendShapeDrawsTheMorphedShapeAfterTheFramesSkinning()
        {
            Mesh mesh = NewQuad(0.5f, 0.9f);
            TestSkinning.AddBlendShape(mesh, "Slide", 100, Moves(new Vector3(-0.8f, 0, 0)));
            SkinnedMeshRenderer renderer = NewRenderer("Slider");
            renderer.sharedMesh = mesh;
            renderer.sharedMaterial = Keep(new Material(TestHost.CreateShader(kWhiteShader)));

            // The quad covers the centre from about 62 on (x 0.5 - 0.8 w / 100 < 0); 150 clamps to 100.
            foreach (float weight in new[] { 0.0f, 50.0f, 100.0f, 150.0f, 25.0f })
            {
                renderer.SetBlendShapeWeight(0, weight);
                TestSkinning.MakeVisible(renderer);
                TestHost.DrivenFrameLoop(1, 0.02f);
                Assert.IsTrue(TestSkinning.IsSkinned(renderer), "skinned by the frame at " + weight);
                byte[] centre = TestRendering.DrawRenderer(renderer);
                Assert.AreEqual(weight > 62, Lit(centre), "at weight " + weight + ": " + centre[0]);
            }
        }
    }
}
