using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameContent;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Social.Shadows
{
    // The shadow system is process-wide: the fixture sets it up once (Ready), and a test that moves it to
    // another state puts it back.
    [TestFixture]
    public class RTShadowsTests
    {
        const string OtherShader =
            "Shader \"Test/NotAReceiver\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
            " SubShader { Pass { Color (1,1,1,1) } } }\n";
        const string CasterShader =
            "Shader \"Test/ShadowCaster\" { Properties { _Strength (\"Strength\", Float) = 1\n" +
            " _Heights (\"Heights\", Vector) = (0,0,0,0) } SubShader { Pass { Color (1,1,1,1) } } }\n";

        static Material casterMaterial;
        static Shader receiverShader;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<RTShadows.State> raised = new List<RTShadows.State>();
        Action<RTShadows.State> onState;

        [TestFixtureSetUp]
        public void SetUpShadows()
        {
            // The sample data's, with our caster shader.
            casterMaterial = Resources.Load(BlobShadowCaster.CasterMaterialPath, typeof(Material)) as Material;
            Assert.IsNotNull(casterMaterial);
            Assert.AreEqual("Shadows/BlobCaster", casterMaterial.shader.name);
            receiverShader = Shader.Find(RTShadows.ReceiverShaderName);
            Assert.IsNotNull(receiverShader);
            // The sample start-up set the shadows up under the root object.
            Assert.AreEqual(RTShadows.State.Ready, RTShadows.CurrentState);
            Assert.AreSame(AppBootstrap.RootObject.transform, RTShadows.Instance.transform.parent);
        }

        [SetUp]
        public void Listen()
        {
            raised.Clear();
            onState = s => raised.Add(s);
            RTShadows.AddStateChanged(onState);
        }

        [TearDown]
        public void Clean()
        {
            RTShadows.RemoveStateChanged(onState);
            TestShell.SetDeviceModel(null);
            RTShadows.SetState(RTShadows.State.Ready);
            RTShadows.Instance.enabled = true;
            for (int i = made.Count - 1; i >= 0; --i)
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            made.Clear();
            RTShadows.Casters.Clear();
        }

        T Keep<T>(T thing) where T : NerraEngine.Object
        {
            made.Add(thing);
            return thing;
        }

        ShadowSettings Settings(Vector3 area, int height, Vector3 lightEuler)
        {
            GameObject holder = Keep(new GameObject("Shadow settings"));
            holder.SetActive(false);
            ShadowSettings settings = holder.AddComponent<ShadowSettings>();
            settings.areaScale = area;
            settings.textureHeight = height;
            GameObject sun = Keep(new GameObject("Sun"));
            sun.transform.rotation = Quaternion.Euler(lightEuler);
            settings.shadowLight = (Light)sun.AddComponent(typeof(Light));
            return settings;
        }

        // A renderer whose world bounds span min to max.
        Renderer Body(Vector3 min, Vector3 max)
        {
            GameObject body = Keep(new GameObject("Body"));
            Mesh mesh = Keep(new Mesh());
            mesh.vertices = new[] { min, max, new Vector3(min.x, max.y, max.z) };
            mesh.triangles = new[] { 0, 1, 2 };
            ((MeshFilter)body.AddComponent(typeof(MeshFilter))).mesh = mesh;
            return (Renderer)body.AddComponent("MeshRenderer");
        }

        // A shadow shape skinned to a root bone over the body, made inactive so that its caster wakes with
        // the body set.
        BlobShadowCaster Caster(Renderer body, bool withRootBone)
        {
            GameObject shape = Keep(new GameObject("Shadow shape"));
            shape.SetActive(false);
            SkinnedMeshRenderer skinned = (SkinnedMeshRenderer)shape.AddComponent(typeof(SkinnedMeshRenderer));
            if (withRootBone)
                skinned.rootBone = Keep(new GameObject("Root bone")).transform;
            BlobShadowCaster caster = shape.AddComponent<BlobShadowCaster>();
            caster.body = body;
            shape.SetActive(true);
            return caster;
        }

        static void Near(Vector4 expected, Vector4 actual, string what)
        {
            float[] e = { expected.x, expected.y, expected.z, expected.w };
            float[] a = { actual.x, actual.y, actual.z, actual.w };
            for (int i = 0; i < 4; ++i)
                Assert.AreEqual(e[i], a[i], 1e-4f, what + " [" + i + "]: " + actual);
        }

        static Vector4 AsVector(Color c)
        {
            return new Vector4(c.r, c.g, c.b, c.a);
        }

        [Test]
        public void TheTextureTakesItsShapeFromTheAreaAndTheHeight()
        {
            // area x, area z, height -> width, height
            object[][] cases =
            {
                new object[] { 1.0f, 1.0f, 1, 3, 3 },
                new object[] { 2.0f, 1.0f, 64, 128, 64 },
                new object[] { -2.0f, 1.0f, 64, 128, 64 },
                new object[] { 1.0f, -4.0f, 64, 16, 64 },
                new object[] { 1.0f, 2.0f, 2, 1, 3 },
            };
            RTShadows shadows = RTShadows.Instance;
            foreach (object[] c in cases)
            {
                string what = "area " + c[0] + " x " + c[1] + " at " + c[2];
                RTShadows.Configure(Settings(new Vector3((float)c[0], 1, (float)c[1]), (int)c[2], new Vector3(90, 0, 0)));
                int w = (int)c[3];
                int h = (int)c[4];
                Assert.AreEqual(w, shadows.ShadowTexture.width, what);
                Assert.AreEqual(h, shadows.ShadowTexture.height, what);
                Assert.AreEqual(h, shadows.TextureHeight, what);
                Assert.AreEqual((float)(w - 2) / (h - 2), shadows.InnerAspect, what);
                Assert.AreEqual((float)w / (w - 2), shadows.BorderScaleX, what);
                Assert.AreEqual((float)h / (h - 2), shadows.BorderScaleY, what);
            }

            Camera camera = shadows.ShadowCamera;
            Assert.IsTrue(camera.orthographic);
            Assert.AreEqual(0.3f, camera.nearClipPlane);
            Assert.AreEqual(1000.0f, camera.farClipPlane);
            Assert.AreEqual(CameraClearFlags.SolidColor, camera.clearFlags);
            Assert.AreEqual(TransparencySortMode.Orthographic, camera.transparencySortMode);
            Assert.AreSame(shadows.ShadowTexture, camera.targetTexture);
            Assert.AreEqual(shadows.InnerAspect, camera.aspect, 1e-6f);
            Assert.That(Vector3.Dot(camera.transform.forward, Vector3.down), Is.GreaterThan(0.99999f), "looks down");
            Assert.AreEqual(990.0f, camera.transform.position.y, 1e-3f);
            Assert.AreEqual(RTShadows.RootName, shadows.gameObject.name);
            Assert.AreEqual(RTShadows.CameraName, camera.gameObject.name);
            Assert.AreSame(shadows.transform, camera.transform.parent);
            Assert.IsTrue(camera.enabled, "drawing once it has its texture");
            Assert.AreEqual(8, LayerMask.NameToLayer(RTShadows.LayerName));
            Assert.AreEqual(1 << 8, camera.cullingMask);

            RenderTexture kept = shadows.ShadowTexture;
            RTShadows.Configure(Settings(new Vector3(1, 1, 2), 2, new Vector3(90, 0, 0)));
            Assert.AreSame(kept, shadows.ShadowTexture, "the same size keeps the texture");
            RTShadows.Configure(Settings(new Vector3(1, 1, 1), 8, new Vector3(90, 0, 0)));
            Assert.AreNotSame(kept, shadows.ShadowTexture);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(kept == null, "the previous texture is released");
        }

        [Test]
        public void AnAreaWithoutWidthOrDepthIsRefusedAndTheTextureKept()
        {
            RTShadows.Configure(Settings(new Vector3(2, 1, 1), 16, new Vector3(90, 0, 0)));
            RenderTexture kept = RTShadows.Instance.ShadowTexture;
            foreach (Vector3 area in new[] { new Vector3(0, 1, 1), new Vector3(1, 1, 0), new Vector3(0, 1, 0),
                                             new Vector3(float.NaN, 1, 1) })
            {
                TestHost.BeginLogCapture();
                RTShadows.Configure(Settings(area, 16, new Vector3(90, 0, 0)));
                string[] log = TestHost.EndLogCapture();
                Assert.AreEqual(1, log.Length, "one error for " + area);
                StringAssert.Contains("shadow area scale", log[0]);
                Assert.AreSame(kept, RTShadows.Instance.ShadowTexture);
                Assert.AreEqual(32, kept.width);
            }
        }

        [Test]
        public void ACasterIsFramedByTheCameraAndTheReceiversLearnTheRectangle()
        {
            // Area ratio 1.7 at height 5: an 8 x 5 texture, inner aspect 6 / 3 = 2.
            RTShadows.Configure(Settings(new Vector3(1.7f, 1, 1), 5, new Vector3(90, 0, 0)));
            RTShadows shadows = RTShadows.Instance;
            Assert.AreEqual(2.0f, shadows.InnerAspect);

            GameObject ground = Keep(new GameObject("Ground"));
            Renderer groundRenderer = (Renderer)ground.AddComponent("MeshRenderer");
            Material groundMaterial = Keep(new Material(receiverShader));
            groundRenderer.sharedMaterial = groundMaterial;
            Assert.IsTrue(shadows.AddReceiver(groundRenderer));
            Assert.IsFalse(shadows.AddReceiver(groundRenderer), "a repeat");
            Assert.AreSame(shadows.ShadowTexture, groundMaterial.GetTexture(RTShadows.ShadowTextureProperty));

            BlobShadowCaster caster = Caster(Body(new Vector3(1, 0, -0.5f), new Vector3(5, 2, 0.5f)), true);
            Assert.AreEqual(1, RTShadows.Casters.Count);
            Assert.IsTrue(caster.ShadowRenderer.enabled, "shown when added while ready");
            TestHost.DrivenFrameLoop(1, 0.02f);

            // Projected 4 wide and 1 deep, fitted to 4 x 2 around the shadow's centre (3, 0).
            Camera camera = shadows.ShadowCamera;
            Assert.AreEqual(3.0f, camera.transform.position.x, 1e-4f);
            Assert.AreEqual(0.0f, camera.transform.position.z, 1e-4f);
            Assert.AreEqual(1.0f, camera.orthographicSize, 1e-5f);
            // Grown by the texel border: 4 x 8 / 6 wide and 2 x 5 / 3 deep about the same centre.
            float w2 = 4.0f * 8.0f / 6.0f;
            float d2 = 2.0f * 5.0f / 3.0f;
            Vector4 rect = new Vector4(3.0f + w2 / 2.0f, d2 / 2.0f, w2, d2);
            Near(rect, shadows.ShadowRect, "the rectangle");
            Near(rect, AsVector(groundMaterial.GetColor(RTShadows.ShadowRectProperty)), "the receiver's rectangle");
            Assert.AreEqual(0.0f, shadows.MinHeight);
            Assert.AreEqual(2.0f, shadows.HeightSpan);
            Near(new Vector4(2.0f, 4.0f / 3.0f, 2.0f / 3.0f, 0.0f),
                AsVector(caster.ShadowRenderer.sharedMaterial.GetColor(ShadowCasterRecord.HeightsProperty)),
                "the caster's heights");

            shadows.RemoveReceiver(groundRenderer);
            Material other = Keep(new Material(TestHost.CreateShader(OtherShader)));
            groundRenderer.sharedMaterial = other;
            Assert.IsFalse(shadows.AddReceiver(groundRenderer), "another shader");
        }

        [Test]
        public void ProjectedBoundsSweepTheBodyAlongTheLightToTheGround()
        {
            GameObject shape = Keep(new GameObject("Shape"));
            SkinnedMeshRenderer skinned = (SkinnedMeshRenderer)shape.AddComponent(typeof(SkinnedMeshRenderer));
            Bounds before = skinned.localBounds;
            Renderer body = Body(new Vector3(0, 0, 1), new Vector3(1, 2, 3));
            ShadowCasterRecord record = new ShadowCasterRecord(skinned, skinned, body, 7);
            Assert.AreEqual(before.size + new Vector3(1000, 1000, 1000), skinned.localBounds.size);
            Assert.AreEqual(7, record.OwnerId);
            Assert.AreEqual(new Vector2(0, 2), record.GetHeightRange());

            // light, ground -> (left x, far z, right x, near z)
            object[][] cases =
            {
                new object[] { new Vector3(0, -1, 0), 0.0f, new Vector4(0, 3, 1, 1) },
                new object[] { new Vector3(1, -1, 0), 0.0f, new Vector4(0, 3, 3, 1) },
                new object[] { new Vector3(-1, -1, 0), 0.0f, new Vector4(-2, 3, 1, 1) },
                new object[] { new Vector3(0, -1, 0.5f), 0.0f, new Vector4(0, 4, 1, 1) },
                new object[] { new Vector3(0, -1, -0.5f), 0.0f, new Vector4(0, 3, 1, 0) },
                // Entirely above the ground: both the bottom's and the top's shadows reach out.
                new object[] { new Vector3(1, -1, 0), -1.0f, new Vector4(1, 3, 4, 1) },
                // Entirely below it: nothing is swept.
                new object[] { new Vector3(1, -1, 0), 5.0f, new Vector4(0, 3, 1, 1) },
            };
            foreach (object[] c in cases)
                Near((Vector4)c[2], record.GetProjectedBounds((Vector3)c[0], (float)c[1]), "light " + c[0] + " to " + c[1]);
            Vector4 last = record.GetProjectedBounds(new Vector3(1, -1, 0), 5.0f);
            Near(last, record.GetProjectedBounds(new Vector3(1, 1, 0), 0.0f), "a light pointing up");
            Near(last, record.GetProjectedBounds(new Vector3(1, 0, 0), 0.0f), "a level light");

            Material material = Keep(new Material(TestHost.CreateShader(CasterShader)));
            skinned.sharedMaterial = material;
            record.UpdateMaterial(3.0f, -1.0f);
            Near(new Vector4(3, 2, 1, -1), AsVector(material.GetColor(ShadowCasterRecord.HeightsProperty)), "heights");
        }

        // The caster material is loaded once per process: a host of its own, whose resources no longer hold it,
        // shows a caster without it deactivating its object, registering nothing and staying hidden.
        [Test]
        public void WithoutTheCasterMaterialACasterDeactivatesItsObjectAndNeverRegisters()
        {
            ChildRun run = ChildRun.Start("nomaterial", Environment.GetEnvironmentVariable("XDG_DATA_HOME"),
                typeof(RTShadowsChild));
            Assert.AreEqual("gone", run.Notes["material"], run.Output);
            Assert.AreEqual("inactive 0 hidden", run.Notes["caster"], run.Output);
        }

        [Test]
        public void CastersRegisterWhileEnabledAndOnlyWithABodyAndASkinnedRootBone()
        {
            Renderer body = Body(Vector3.zero, Vector3.one);
            Assert.IsNull(ShadowCasterRecord.Create(null));
            BlobShadowCaster noBody = Caster(null, true);
            BlobShadowCaster noBone = Caster(body, false);
            Assert.AreEqual(0, RTShadows.Casters.Count, "no body, no root bone");
            Assert.IsTrue(noBody.gameObject.activeSelf);
            GameObject flat = Keep(new GameObject("Unskinned shape"));
            flat.SetActive(false);
            flat.AddComponent("MeshRenderer");
            flat.AddComponent<BlobShadowCaster>().body = body;
            flat.SetActive(true);
            Assert.AreEqual(0, RTShadows.Casters.Count, "no skinned mesh");
            Assert.IsFalse(flat.GetComponent<Renderer>().enabled, "the shape stays hidden");

            BlobShadowCaster caster = Caster(body, true);
            Assert.AreEqual(1, RTShadows.Casters.Count);
            Assert.AreSame(casterMaterial, caster.ShadowRenderer.sharedMaterial, "the shared caster material");
            RTShadows.AddCaster(caster);
            Assert.AreEqual(2, RTShadows.Casters.Count, "a second record of the same behaviour");
            RTShadows.RemoveCaster(null);
            Assert.AreEqual(2, RTShadows.Casters.Count);

            RTShadows.Instance.enabled = false;
            Assert.IsFalse(caster.ShadowRenderer.enabled, "disabling the shadows hides every caster");
            RTShadows.Instance.enabled = true;
            RTShadows.Configure(Settings(new Vector3(1, 1, 1), 8, new Vector3(90, 0, 0)));
            Assert.IsTrue(caster.ShadowRenderer.enabled, "the next settings show them again");

            caster.enabled = false;
            Assert.AreEqual(0, RTShadows.Casters.Count, "both records of the behaviour go");
            Assert.IsFalse(caster.ShadowRenderer.enabled);
            caster.enabled = true;
            Assert.AreEqual(1, RTShadows.Casters.Count);
            Assert.IsTrue(noBone != null);
        }

        [Test]
        public void TheStateIsRaisedOnlyWhenItChanges()
        {
            RTShadows.SetState(RTShadows.State.Ready);
            Assert.AreEqual(0, raised.Count);
            RTShadows.SetState(RTShadows.State.Unsupported);
            RTShadows.SetState(RTShadows.State.Unsupported);
            RTShadows.SetState(RTShadows.State.Ready);
            Assert.AreEqual(new[] { RTShadows.State.Unsupported, RTShadows.State.Ready }, raised.ToArray());
            RTShadows before = RTShadows.Instance;
            RTShadows.Setup((GameObject)null);
            Assert.AreSame(before, RTShadows.Instance, "a second set-up does nothing");
        }

        [Test]
        public void AReceiverSwapsItsMaterialWhileShadowsAreReady()
        {
            GameObject ground = Keep(new GameObject("Ground"));
            ground.SetActive(false);
            Renderer renderer = (Renderer)ground.AddComponent("MeshRenderer");
            Texture2D picture = Keep(new Texture2D(4, 4));
            Material original = Keep(new Material(TestHost.CreateShader(OtherShader)));
            original.mainTexture = picture;
            renderer.sharedMaterial = original;
            ground.AddComponent<BlobShadowReceiver>();
            ground.SetActive(true);

            Material swapped = renderer.sharedMaterial;
            Assert.AreEqual(RTShadows.ReceiverShaderName, swapped.shader.name);
            Assert.AreSame(picture, swapped.mainTexture);
            Assert.AreSame(RTShadows.Instance.ShadowTexture, swapped.GetTexture(RTShadows.ShadowTextureProperty));
            Assert.IsTrue(RTShadows.Instance.IsReceiver(renderer));

            RTShadows.SetState(RTShadows.State.Unsupported);
            Assert.AreSame(original, renderer.sharedMaterial, "the original while unsupported");
            RTShadows.SetState(RTShadows.State.Ready);
            Assert.AreSame(swapped, renderer.sharedMaterial);
            ground.SetActive(false);
            Assert.IsFalse(RTShadows.Instance.IsReceiver(renderer), "removed on disable");
            RTShadows.SetState(RTShadows.State.Unsupported);
            Assert.AreSame(swapped, renderer.sharedMaterial, "a disabled receiver no longer follows");
        }

        [Test]
        public void TheLastIPadGenerationsAreUnsupportedOnEverySetUp()
        {
            GameObject ground = Keep(new GameObject("Ground"));
            ground.SetActive(false);
            Renderer renderer = (Renderer)ground.AddComponent("MeshRenderer");
            Material original = Keep(new Material(TestHost.CreateShader(OtherShader)));
            renderer.sharedMaterial = original;
            ground.AddComponent<BlobShadowReceiver>();
            ground.SetActive(true);
            Assert.IsTrue(RTShadows.Instance.IsReceiver(renderer));

            TestShell.SetDeviceModel("iPad4,1");
            Assert.AreEqual(19, iPhone.generation);
            RTShadows.Setup((GameObject)null);
            Assert.AreEqual(RTShadows.State.Unsupported, RTShadows.CurrentState);
            Assert.AreSame(original, renderer.sharedMaterial, "the receiver keeps its material");
            RTShadows.SetState(RTShadows.State.Ready);
            raised.Clear();
            RTShadows.Setup((GameObject)null);
            Assert.AreEqual(new[] { RTShadows.State.Unsupported }, raised.ToArray(), "again on the next set-up");

            ground.SetActive(false);
            Assert.IsTrue(RTShadows.Instance.IsReceiver(renderer), "disabling while unsupported calls nothing");
            Assert.AreSame(original, renderer.sharedMaterial);
            RTShadows.Instance.RemoveReceiver(renderer);
        }

        [Test]
        public void TheGizmoOutlinesTheRectangleInOrder()
        {
            TestGizmos.BeginRecording();
            RTShadows.DrawShadowRect(new Vector4(5, 4, 2, 3), Color.red);
            float[] lines = TestGizmos.EndRecording();
            Assert.AreEqual(new float[]
            {
                3, 0, 4, 5, 0, 4,
                5, 0, 4, 5, 0, 1,
                5, 0, 1, 3, 0, 1,
                3, 0, 1, 3, 0, 4,
            }, lines);
        }
    }

    // Run only in a host started by the test above: does nothing in a plain run.
    [TestFixture]
    public class RTShadowsChild
    {
        [Test]
        public void Run()
        {
            string caseName = Environment.GetEnvironmentVariable(ChildRun.CaseVariable);
            string result = Environment.GetEnvironmentVariable(ChildRun.ResultVariable);
            if (caseName != "nomaterial" || string.IsNullOrEmpty(result))
                return;
            Material material = Resources.Load(BlobShadowCaster.CasterMaterialPath, typeof(Material)) as Material;
            NerraEngine.Object.DestroyImmediate(material, true);
            GameContentChild.WriteLine(result, "note", "material",
                Resources.Load(BlobShadowCaster.CasterMaterialPath, typeof(Material)) == null ? "gone" : "still there");

            GameObject body = new GameObject("Body");
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { Vector3.zero, Vector3.one, new Vector3(0, 1, 1) };
            mesh.triangles = new[] { 0, 1, 2 };
            ((MeshFilter)body.AddComponent(typeof(MeshFilter))).mesh = mesh;
            Renderer bodyRenderer = (Renderer)body.AddComponent("MeshRenderer");
            GameObject shape = new GameObject("Shadow shape");
            shape.SetActive(false);
            SkinnedMeshRenderer skinned = (SkinnedMeshRenderer)shape.AddComponent(typeof(SkinnedMeshRenderer));
            skinned.rootBone = body.transform;
            shape.AddComponent<BlobShadowCaster>().body = bodyRenderer;
            shape.SetActive(true);
            GameContentChild.WriteLine(result, "note", "caster", (shape.activeSelf ? "active " : "inactive ") +
                RTShadows.Casters.Count + (skinned.enabled ? " shown" : " hidden"));
        }
    }
}
