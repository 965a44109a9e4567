using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // The blend of a pass as cameras draw a scene a script built, in player-loop frames: fixed-function and
    // programmable passes with three blends, in the opaque and the transparent queue, into a render texture
    // and into the back buffer over a known clear colour, read back and checked against hand-computed pixels.
    [TestFixture]
    public class PassBlendTests
    {
        // 51 51 102.
        static readonly Color kClear = new Color(0.2f, 0.2f, 0.4f, 1);
        const int kLayer = 13;

        struct BlendCase
        {
            public string Blend;
            public Color Color;
            public int[] Expected;   // over the clear colour
        }

        static readonly BlendCase[] kBlends = {
            // 0.5 x source + 0.5 x (0.2, 0.2, 0.4).
            new BlendCase { Blend = "Blend SrcAlpha OneMinusSrcAlpha", Color = new Color(1, 1, 0, 0.5f),
                            Expected = new[] { 153, 153, 51 } },
            // Source + (0.2, 0.2, 0.4).
            new BlendCase { Blend = "Blend One One", Color = new Color(0.4f, 0.2f, 0, 1),
                            Expected = new[] { 153, 102, 102 } },
            // Source x (0.2, 0.2, 0.4): 0.2, 0.12, 0.2.
            new BlendCase { Blend = "Blend Zero SrcColor", Color = new Color(1, 0.6f, 0.5f, 1),
                            Expected = new[] { 51, 31, 51 } },
        };
        static readonly string[] kQueues = { "Geometry", "Transparent" };

        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<Camera> parked = new List<Camera>();

        [TearDown]
        public void DestroyMade()
        {
            RenderTexture.active = null;
            foreach (NerraEngine.Object thing in made)
            {
                if (thing != null)
                    NerraEngine.Object.DestroyImmediate(thing);
            }
            made.Clear();
            foreach (Camera camera in parked)
                camera.enabled = true;
            parked.Clear();
        }

        T Keep<T>(T thing) where T : NerraEngine.Object
        {
            made.Add(thing);
            return thing;
        }

        static string FixedFunctionShader(string name, string queue, string blend)
        {
            return "Shader \"" + name + "\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n" +
                   " SubShader { Tags { \"Queue\"=\"" + queue + "\" }\n" +
                   "  Pass { Lighting Off Fog { Mode Off } Cull Off ZWrite On ZTest LEqual " + blend +
                   " Color [_Color] } } }\n";
        }

        // The same pass with a vertex and a fragment program for either device.
        static string ProgrammableShader(string name, string queue, string blend)
        {
            const string es2 =
                "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n" +
                "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n" +
                "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n#endif\n";
            const string es3 =
                "#ifdef VERTEX\nin vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n" +
                "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n" +
                "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nout lowp vec4 color;\n" +
                "void main() { color = _Color; }\n#endif\n";
            return "Shader \"" + name + "\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n" +
                   " SubShader { Tags { \"Queue\"=\"" + queue + "\" }\n" +
                   "  Pass { Cull Off ZWrite On ZTest LEqual " + blend + "\n" +
                   "   Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + es2 + "\" }\n" +
                   "    SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" + es3 + "\" } } } }\n" +
                   " Fallback Off }\n";
        }

        // An orthographic camera over x and y in [-2, 2] that sees only the scene's layer.
        Camera MakeCamera(string name, float depth)
        {
            GameObject holder = Keep(new GameObject(name));
            Camera camera = (Camera)holder.AddComponent(typeof(Camera));
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographic = true;
            camera.orthographicSize = 2;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = kClear;
            camera.cullingMask = 1 << kLayer;
            camera.depth = depth;
            return camera;
        }

        // A column per blend, a row per queue (opaque on top), quads of side 1.
        void MakeScene(bool programmable)
        {
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
            Mesh mesh = Keep(new Mesh());
            mesh.vertices = new[] { new Vector3(-0.5f, -0.5f, 0), new Vector3(0.5f, -0.5f, 0),
                                    new Vector3(0.5f, 0.5f, 0), new Vector3(-0.5f, 0.5f, 0) };
            mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
            for (int b = 0; b < kBlends.Length; ++b)
                for (int q = 0; q < kQueues.Length; ++q)
                {
                    string name = "Script/Blend" + b + kQueues[q];
                    string text = programmable ? ProgrammableShader(name, kQueues[q], kBlends[b].Blend)
                                               : FixedFunctionShader(name, kQueues[q], kBlends[b].Blend);
                    Material material = Keep(new Material(Keep(TestHost.CreateShader(text))));
                    material.SetColor("_Color", kBlends[b].Color);
                    GameObject quad = Keep(new GameObject(name));
                    quad.layer = kLayer;
                    quad.transform.position = new Vector3(-1.25f + 1.25f * b, q == 0 ? 1 : -1, 0);
                    ((MeshFilter)quad.AddComponent(typeof(MeshFilter))).mesh = mesh;
                    ((Renderer)quad.AddComponent("MeshRenderer")).sharedMaterial = material;
                }
        }

        // The centre of the quad of a blend and queue on a square target of the size.
        static int PixelX(int blend, int size) { return (int)((0.75f + 1.25f * blend) / 4 * size); }
        static int PixelY(int queue, int size) { return (int)((queue == 0 ? 3.0f : 1.0f) / 4 * size); }

        static void ExpectNear(int[] expected, byte r, byte g, byte b, string what)
        {
            bool near = System.Math.Abs(r - expected[0]) <= 2 && System.Math.Abs(g - expected[1]) <= 2 &&
                        System.Math.Abs(b - expected[2]) <= 2;
            Assert.IsTrue(near, what + ": " + r + " " + g + " " + b + ", expected " + expected[0] + " " +
                                expected[1] + " " + expected[2]);
        }

        // The scene drawn by an off-screen camera into its texture and a screen camera into the lower left
        // quarter of the host's 128 x 128 window, in the frames of the player loop.
        void RenderAndCheck(bool programmable)
        {
            MakeScene(programmable);
            Camera screen = MakeCamera("Screen camera", 0);
            screen.rect = new Rect(0, 0, 0.5f, 0.5f);
            Assert.AreEqual(64.0f, screen.pixelWidth);
            Camera offscreen = MakeCamera("Offscreen camera", 1);
            RenderTexture texture = Keep(new RenderTexture(32, 32, 16));
            offscreen.targetTexture = texture;
            Texture2D read = Keep(new Texture2D(32, 32));
            for (int frame = 0; frame < 2; ++frame)
            {
                TestHost.DrivenFrameLoop(1, 0.1f);
                RenderTexture.active = texture;
                read.ReadPixels(new Rect(0, 0, 32, 32), 0, 0, false);
                RenderTexture.active = null;
                for (int b = 0; b < kBlends.Length; ++b)
                    for (int q = 0; q < kQueues.Length; ++q)
                    {
                        string what = "frame " + frame + ", " + kBlends[b].Blend + ", queue " + kQueues[q];
                        Color32 texel = read.GetPixel(PixelX(b, 32), PixelY(q, 32));
                        ExpectNear(kBlends[b].Expected, texel.r, texel.g, texel.b, what + ", render texture");
                        byte[] pixel = TestRendering.ReadPixel(PixelX(b, 64), PixelY(q, 64));
                        ExpectNear(kBlends[b].Expected, pixel[0], pixel[1], pixel[2], what + ", back buffer");
                    }
                byte[] between = TestRendering.ReadPixel(2, 32);
                ExpectNear(new[] { 51, 51, 102 }, between[0], between[1], between[2], "the clear colour");
            }
        }

        [Test]
        public void FixedFunctionPassesBlendOverTheClearInATextureAndOnTheScreen()
        {
            RenderAndCheck(false);
        }

        [Test]
        public void ProgrammablePassesBlendOverTheClearInATextureAndOnTheScreen()
        {
            RenderAndCheck(true);
        }
    }
}
