using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Cameras rendered by scripts, read back from the device. In a process of their own: the display calls
    // of the binding tests leave the start-up objects undrawable.
    [TestFixture]
    public class CameraRenderTests
    {
        GameObject made;
        readonly List<GameObject> others = new List<GameObject>();
        readonly List<Camera> parked = new List<Camera>();

        [TearDown]
        public void DestroyMade()
        {
            if (made != null)
                NerraEngine.Object.DestroyImmediate(made);
            made = null;
            foreach (GameObject gameObject in others)
            {
                if (gameObject != null)
                    NerraEngine.Object.DestroyImmediate(gameObject);
            }
            others.Clear();
            foreach (Camera camera in parked)
                camera.enabled = true;
            parked.Clear();
        }

        // The level's own main cameras step aside (enabled again after the test).
        void ParkMainCameras()
        {
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
        }

        Camera MakeCamera(string name)
        {
            made = new GameObject(name);
            return (Camera)made.AddComponent(typeof(Camera));
        }

        // Two quads side by side in front of an orthographic camera, with a shader tagged "Opaque" on the left
        // one and a shader without tags on the right one.
        const string kTaggedShader =
            "Shader \"Script/Tagged\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n" +
            " SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { Cull Off Color [_Color] } } }\n";
        const string kTaglessShader =
            "Shader \"Script/Tagless\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n" +
            " SubShader { Pass { Cull Off Color [_Color] } } }\n";
        const string kReplacementShader =
            "Shader \"Script/White\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { Cull Off Color (1,1,1,1) } } }\n";

        // A base pass in the material's colour and a green pass added for each pixel light.
        const string kForwardShader =
            "Shader \"Script/Forward\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n" +
            " SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" } Cull Off Color [_Color] }\n" +
            "  Pass { Tags { \"LightMode\"=\"ForwardAdd\" } Cull Off ZWrite Off Blend One One Color (0,1,0,1) } } }\n";

        Camera MakeRenderCamera(string name)
        {
            ParkMainCameras();
            Camera camera = MakeCamera(name);
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographic = true;
            camera.orthographicSize = 2;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = new Color(0, 0, 0, 1);
            camera.cullingMask = 1 << 12;
            // The lower left quarter of the host's 128 x 128 window: its 64 x 64 surface.
            camera.rect = new Rect(0, 0, 0.5f, 0.5f);
            Assert.AreEqual(64.0f, camera.pixelWidth);
            return camera;
        }

        GameObject MakeQuad(string name, float x, string shaderText, Color color)
        {
            GameObject quad = new GameObject(name);
            others.Add(quad);
            quad.layer = 12;
            quad.transform.position = new Vector3(x, 0, 0);
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(-0.75f, -0.75f, 0), new Vector3(0.75f, -0.75f, 0),
                                    new Vector3(0.75f, 0.75f, 0), new Vector3(-0.75f, 0.75f, 0) };
            mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
            ((MeshFilter)quad.AddComponent(typeof(MeshFilter))).mesh = mesh;
            Material material = new Material(TestHost.CreateShader(shaderText));
            material.SetColor("_Color", color);
            ((Renderer)quad.AddComponent("MeshRenderer")).sharedMaterial = material;
            return quad;
        }

        static void ExpectPixel(Camera camera, float across, byte r, byte g, byte b, string what)
        {
            byte[] rgba = TestRendering.ReadPixel((int)(camera.pixelWidth * across), (int)(camera.pixelHeight / 2));
            Assert.AreEqual(new[] { r, g, b }, new[] { rgba[0], rgba[1], rgba[2] }, what);
        }

        [Test]
        public void RenderOfADisabledCameraFromUpdateDrawsAndKeepsTheViewport()
        {
            Camera camera = MakeRenderCamera("Script render");
            camera.backgroundColor = new Color(0, 1, 0, 1);
            camera.enabled = false;
            GameObject holder = TestHost.AddScriptObject("Render caller", typeof(RenderFromUpdate));
            others.Add(holder);
            RenderFromUpdate.Drawn = camera;
            TestHost.DrivenFrameLoop(1, 0.1f);
            Assert.IsNull(RenderFromUpdate.Drawn, "Update ran");
            Assert.AreEqual(new byte[] { 0, 255, 0 }, new[] { RenderFromUpdate.Seen[0], RenderFromUpdate.Seen[1],
                                                              RenderFromUpdate.Seen[2] }, "the camera's clear");
            CollectionAssert.AreEqual(RenderFromUpdate.ViewportBefore, RenderFromUpdate.ViewportAfter);
        }

        [Test]
        public void RenderWithShaderByRenderTypeLeavesOutAMaterialWithoutTheTag()
        {
            Camera camera = MakeRenderCamera("Replacing camera");
            MakeQuad("Tagged quad", -1, kTaggedShader, new Color(1, 0, 0, 1));
            MakeQuad("Tagless quad", 1, kTaglessShader, new Color(0, 0, 1, 1));
            camera.Render();
            ExpectPixel(camera, 0.25f, 255, 0, 0, "the tagged quad in its colour");
            ExpectPixel(camera, 0.75f, 0, 0, 255, "the tagless quad in its colour");
            camera.RenderWithShader(TestHost.CreateShader(kReplacementShader), "RenderType");
            ExpectPixel(camera, 0.25f, 255, 255, 255, "the tagged quad in the replacement's white");
            ExpectPixel(camera, 0.75f, 0, 0, 0, "no tagless quad");
            camera.RenderWithShader(TestHost.CreateShader(kReplacementShader), "");
            ExpectPixel(camera, 0.75f, 255, 255, 255, "an empty tag replaces every material");
        }

        [Test]
        public void ACameraRenderedFromItsOwnPostRenderWarnsOnce()
        {
            Camera camera = MakeRenderCamera("Self renderer");
            camera.enabled = false;
            camera.gameObject.AddComponent(typeof(RenderInPostRender));
            RenderInPostRender.Calls = 0;
            TestHost.BeginLogCapture();
            camera.Render();
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(1, RenderInPostRender.Calls);
            Assert.AreEqual(1, logged.Count(line => line.Contains(
                "Attempting to render from a camera that is currently rendering. Create a copy of the camera " +
                "(Camear.CopyFrom) if you wish to do this.")), string.Join("\n", logged));
            Assert.IsFalse(camera.enabled);
        }

        [Test]
        public void ALightDestroyedFromOnWillRenderObjectOrOnPreRenderIsNotDrawn()
        {
            Camera camera = MakeRenderCamera("Lit camera");
            GameObject quad = MakeQuad("Lit quad", -1, kForwardShader, new Color(0.5f, 0, 0, 1));
            foreach (GameObject destroyer in new[] { quad, camera.gameObject })
            {
                GameObject lamp = new GameObject("Lamp");
                others.Add(lamp);
                lamp.transform.position = new Vector3(-1, 0, -1);
                Light light = (Light)lamp.AddComponent(typeof(Light));
                camera.Render();
                ExpectPixel(camera, 0.25f, 128, 255, 0, "the quad with the lamp's pass");

                destroyer.AddComponent(typeof(DestroyLightWhenDrawn));
                DestroyLightWhenDrawn.Calls = 0;
                DestroyLightWhenDrawn.Target = light;
                camera.Render();
                Assert.AreEqual(1, DestroyLightWhenDrawn.Calls, destroyer.name);
                Assert.IsTrue(light == null, "the lamp is gone");
                ExpectPixel(camera, 0.25f, 128, 0, 0, "the quad without the lamp's pass");
                NerraEngine.Object.DestroyImmediate(destroyer.GetComponent(typeof(DestroyLightWhenDrawn)));
            }
        }
    }

    // Destroys the light it is given when its renderer is about to be drawn, or its camera about to render.
    public class DestroyLightWhenDrawn : MonoBehaviour
    {
        public static Light Target;
        public static int Calls;

        void Destroy()
        {
            ++Calls;
            if (Target != null)
                NerraEngine.Object.DestroyImmediate(Target);
            Target = null;
        }

        void OnWillRenderObject()
        {
            Destroy();
        }

        void OnPreRender()
        {
            Destroy();
        }
    }

    // Renders the camera it is given from its Update, noting the pixel in the middle of the screen and the
    // viewport before and after.
    public class RenderFromUpdate : MonoBehaviour
    {
        public static Camera Drawn;
        public static byte[] Seen;
        public static int[] ViewportBefore = new int[4];
        public static int[] ViewportAfter = new int[4];

        void Update()
        {
            if (Drawn == null)
                return;
            for (int i = 0; i < 4; ++i)
                ViewportBefore[i] = TestRendering.ViewportComponent(i);
            Drawn.Render();
            Seen = TestRendering.ReadPixel((int)(Drawn.pixelWidth / 2), (int)(Drawn.pixelHeight / 2));
            for (int i = 0; i < 4; ++i)
                ViewportAfter[i] = TestRendering.ViewportComponent(i);
            Drawn = null;
        }
    }

    // Renders its own camera again from "OnPostRender".
    public class RenderInPostRender : MonoBehaviour
    {
        public static int Calls;

        void OnPostRender()
        {
            ++Calls;
            ((Camera)GetComponent(typeof(Camera))).Render();
        }
    }
}
