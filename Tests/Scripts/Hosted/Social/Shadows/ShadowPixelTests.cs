using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Social.Shadows
{
    // The shadow texture and the ground as drawn: a skinned shadow shape under a fighter's body, a ground
    // receiver, the light straight down, and a camera above the ground reading it back.
    [TestFixture]
    public class ShadowPixelTests
    {
        const int GroundLayer = 13;
        const string WhiteShader =
            "Shader \"Test/WhiteGround\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
            " SubShader { Pass { Color (1,1,1,1) } } }\n";

        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [TearDown]
        public void Clean()
        {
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

        // A quad in the x-z plane at height y, side 2 h, uvs over it.
        Mesh FlatQuad(float h, float y)
        {
            Mesh mesh = Keep(new Mesh());
            mesh.vertices = new[] { new Vector3(-h, y, -h), new Vector3(h, y, -h), new Vector3(h, y, h), new Vector3(-h, y, h) };
            mesh.uv = new[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
            mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
            return mesh;
        }

        static Color[] Read(RenderTexture texture)
        {
            RenderTexture.active = texture;
            Texture2D copy = new Texture2D(texture.width, texture.height);
            copy.ReadPixels(new Rect(0, 0, texture.width, texture.height), 0, 0);
            copy.Apply();
            RenderTexture.active = null;
            Color[] pixels = copy.GetPixels(0, 0, texture.width, texture.height, 0);
            NerraEngine.Object.DestroyImmediate(copy);
            return pixels;
        }

        static float Red(Color[] pixels, int width, int x, int y)
        {
            return pixels[y * width + x].r;
        }

        [Test]
        public void TheShadowShapeDarkensTheGroundUnderTheFighterAndFollowsIt()
        {
            GameObject sun = Keep(new GameObject("Sun"));
            sun.transform.rotation = Quaternion.Euler(90, 0, 0);
            GameObject settingsHolder = Keep(new GameObject("Shadow settings"));
            settingsHolder.SetActive(false);
            ShadowSettings settings = settingsHolder.AddComponent<ShadowSettings>();
            settings.shadowLight = (Light)sun.AddComponent(typeof(Light));
            settings.areaScale = new Vector3(1, 1, 1);
            settings.textureHeight = 34;
            RTShadows.Configure(settings);
            RTShadows shadows = RTShadows.Instance;
            Assert.AreEqual(34, shadows.ShadowTexture.width);

            // The fighter: a body 2 x 2 x 2 standing on the ground (no material: it draws nothing), and the
            // shadow shape, a 1 x 1 square skinned to its root bone.
            GameObject fighter = Keep(new GameObject("Fighter"));
            GameObject bodyObject = Keep(new GameObject("Body"));
            bodyObject.transform.parent = fighter.transform;
            Mesh bodyMesh = Keep(new Mesh());
            bodyMesh.vertices = new[] { new Vector3(-1, 0, -1), new Vector3(1, 2, 1), new Vector3(-1, 2, 1) };
            bodyMesh.triangles = new[] { 0, 1, 2 };
            ((MeshFilter)bodyObject.AddComponent(typeof(MeshFilter))).mesh = bodyMesh;
            Renderer body = (Renderer)bodyObject.AddComponent("MeshRenderer");

            GameObject shape = Keep(new GameObject("Shadow shape"));
            shape.SetActive(false);
            shape.layer = LayerMask.NameToLayer(RTShadows.LayerName);
            shape.transform.parent = fighter.transform;
            SkinnedMeshRenderer skinned = (SkinnedMeshRenderer)shape.AddComponent(typeof(SkinnedMeshRenderer));
            // Bound to the fighter's root standing at the origin: its vertices are where they are drawn.
            Mesh square = FlatQuad(0.5f, 0.5f);
            BoneWeight whole = Records.With(new BoneWeight(), "m_Weight0", 1.0f);
            square.boneWeights = new[] { whole, whole, whole, whole };
            square.bindposes = new[] { Matrix4x4.identity };
            skinned.sharedMesh = square;
            skinned.bones = new[] { fighter.transform };
            skinned.rootBone = fighter.transform;
            BlobShadowCaster caster = shape.AddComponent<BlobShadowCaster>();
            caster.body = body;
            shape.SetActive(true);
            Assert.AreEqual(1, RTShadows.Casters.Count);

            // The ground, 8 x 8, white, on a layer of its own.
            GameObject ground = Keep(new GameObject("Ground"));
            ground.SetActive(false);
            ground.layer = GroundLayer;
            ((MeshFilter)ground.AddComponent(typeof(MeshFilter))).mesh = FlatQuad(4, 0);
            Renderer groundRenderer = (Renderer)ground.AddComponent("MeshRenderer");
            Texture2D white = Keep(new Texture2D(2, 2));
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    white.SetPixel(x, y, Color.white);
            white.Apply();
            Material groundMaterial = Keep(new Material(TestHost.CreateShader(WhiteShader)));
            groundMaterial.mainTexture = white;
            groundRenderer.sharedMaterial = groundMaterial;
            ground.AddComponent<BlobShadowReceiver>();
            ground.SetActive(true);
            Assert.AreEqual(RTShadows.ReceiverShaderName, groundRenderer.sharedMaterial.shader.name);

            // Looking down on the ground: 32 pixels over its 8 units, x to the right, z up.
            GameObject viewObject = Keep(new GameObject("Ground view"));
            viewObject.transform.position = new Vector3(0, 10, 0);
            viewObject.transform.rotation = Quaternion.Euler(90, 0, 0);
            Camera view = (Camera)viewObject.AddComponent(typeof(Camera));
            RenderTexture viewTarget = Keep(new RenderTexture(32, 32, 16));
            view.targetTexture = viewTarget;
            view.orthographic = true;
            view.orthographicSize = 4;
            view.aspect = 1;
            view.nearClipPlane = 1;
            view.farClipPlane = 20;
            view.depth = 50;
            view.cullingMask = 1 << GroundLayer;
            view.clearFlags = CameraClearFlags.SolidColor;
            view.backgroundColor = new Color(0, 0, 1, 1);

            TestHost.DrivenFrameLoop(2, 0.02f);

            // The camera shows the body's 2 x 2 over the whole 34 x 34 texture: the square covers texels 8.5 to
            // 25.5 on both axes in the caster's strength.
            Color[] texels = Read(shadows.ShadowTexture);
            int[][] inside = { new[] { 17, 17 }, new[] { 10, 10 }, new[] { 24, 24 }, new[] { 10, 24 } };
            foreach (int[] t in inside)
                Assert.AreEqual(0.6f, Red(texels, 34, t[0], t[1]), 0.01f, "texel " + t[0] + ", " + t[1]);
            int[][] outside = { new[] { 7, 17 }, new[] { 27, 17 }, new[] { 17, 2 }, new[] { 17, 31 } };
            foreach (int[] t in outside)
                Assert.AreEqual(0.0f, Red(texels, 34, t[0], t[1]), 0.01f, "texel " + t[0] + ", " + t[1]);

            // Under the fighter the ground keeps 1 - 0.6 of its white; 2.5 units away it is open ground.
            Color[] seen = Read(viewTarget);
            Assert.AreEqual(0.4f, Red(seen, 32, 16, 16), 0.02f, "under the fighter");
            Assert.AreEqual(1.0f, Red(seen, 32, 26, 16), 0.02f, "open ground");
            Assert.AreEqual(1.0f, Red(seen, 32, 16, 26), 0.02f, "open ground ahead");

            fighter.transform.position = new Vector3(2.5f, 0, 0);
            TestHost.DrivenFrameLoop(2, 0.02f);
            seen = Read(viewTarget);
            Assert.AreEqual(1.0f, Red(seen, 32, 16, 16), 0.02f, "where the fighter was");
            Assert.AreEqual(0.4f, Red(seen, 32, 26, 16), 0.02f, "under the fighter moved 2.5 along x");
        }
    }
}
