using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Cameras whose scripts process the rendered picture ("OnRenderImage"), over real player-loop frames, and
    // the blits that scripts call, read back from the device.
    [TestFixture]
    public class ImageFilterTests
    {
        readonly List<GameObject> made = new List<GameObject>();
        readonly List<Camera> parked = new List<Camera>();
        int level;

        [SetUp]
        public void UseTheLevelWithoutAntiAliasing()
        {
            level = TestGraphics.CurrentQualityLevel();
            QualitySettings.SetQualityLevel(0, false);
            Filter.Calls.Clear();
        }

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject gameObject in made)
            {
                if (gameObject != null)
                    NerraEngine.Object.DestroyImmediate(gameObject);
            }
            made.Clear();
            foreach (Camera camera in parked)
                camera.enabled = true;
            parked.Clear();
            QualitySettings.SetQualityLevel(level, false);
            RenderTexture.active = null;
        }

        // A shader of one pass over the whole target whose colour is `fragment`, where TEX(uv) samples _MainTex
        // and TEX1(uv1) samples it at the second texture coordinate.
        static Shader ImageShader(string name, string fragment)
        {
            string gles = fragment.Replace("TEX1(", "texture2D(_MainTex, ").Replace("TEX(", "texture2D(_MainTex, ");
            string gles3 = fragment.Replace("TEX1(", "texture(_MainTex, ").Replace("TEX(", "texture(_MainTex, ");
            const string vertex2 =
                "attribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\nattribute vec4 _glesMultiTexCoord1;\n" +
                "uniform highp mat4 glstate_matrix_mvp;\nvarying mediump vec2 uv;\nvarying mediump vec2 uv1;\n" +
                "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; " +
                "uv1 = _glesMultiTexCoord1.xy; }\n";
            const string vertex3 =
                "in vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\nin vec4 _glesMultiTexCoord1;\n" +
                "uniform highp mat4 glstate_matrix_mvp;\nout mediump vec2 uv;\nout mediump vec2 uv1;\n" +
                "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; " +
                "uv1 = _glesMultiTexCoord1.xy; }\n";
            string text = "Shader \"" + name + "\" {\nProperties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n" +
                "SubShader { Pass { ZTest Always Cull Off ZWrite Off\nProgram \"vp\" {\n" +
                "SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\n" + vertex2 + "#endif\n#ifdef FRAGMENT\n" +
                "uniform sampler2D _MainTex;\nvarying mediump vec2 uv;\nvarying mediump vec2 uv1;\n" +
                "void main() { gl_FragColor = " + gles + "; }\n#endif\n\" }\n" +
                "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n#ifdef VERTEX\n" + vertex3 + "#endif\n" +
                "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nin mediump vec2 uv;\nin mediump vec2 uv1;\n" +
                "out lowp vec4 color;\nvoid main() { color = " + gles3 + "; }\n#endif\n\" }\n} } }\nFallback Off\n}\n";
            return TestHost.CreateShader(text);
        }

        internal static Material Inverting()
        {
            return Labelled(new Material(ImageShader("Test/Invert", "vec4(vec3(1.0) - TEX(uv).rgb, 1.0)")), "Test/Invert");
        }
        internal static Material Halving()
        {
            return Labelled(new Material(ImageShader("Test/Halve", "vec4(TEX(uv).rgb * 0.5, 1.0)")), "Test/Halve");
        }
        static Material Copying()
        {
            return Labelled(new Material(ImageShader("Test/Copy", "TEX(uv)")), "Test/Copy");
        }

        // The level's own cameras step aside; a camera over the host's surface on layer 12 with a black clear.
        Camera MakeCamera()
        {
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
            GameObject gameObject = new GameObject("Filtered camera");
            made.Add(gameObject);
            Camera camera = (Camera)gameObject.AddComponent(typeof(Camera));
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographic = true;
            camera.orthographicSize = 2;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = new Color(0, 0, 0, 1);
            camera.cullingMask = 1 << 12;
            // The lower left quarter of the host's 128 x 128 window: its 64 x 64 surface.
            camera.rect = new Rect(0, 0, 0.5f, 0.5f);
            return camera;
        }

        const string kFlatShader =
            "Shader \"Test/Flat\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n" +
            " SubShader { Pass { Cull Off Color [_Color] } } }\n";
        const string kLateShader =
            "Shader \"Test/Late\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n" +
            " SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { Cull Off ZWrite Off Color [_Color] } } }\n";

        // A quad of side 1.5 at x (world units; the camera shows -2 to 2 over its 64 pixels).
        void MakeQuad(float x, string shaderText, Color color)
        {
            GameObject quad = new GameObject("Quad");
            made.Add(quad);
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
        }

        // One player-loop frame; the pixels at (x, y) of the back buffer once every camera has rendered (read by
        // a last camera that draws nothing).
        byte[][] FrameAndRead(params int[] points)
        {
            GameObject holder = new GameObject("Reader");
            Camera reader = (Camera)holder.AddComponent(typeof(Camera));
            reader.depth = 100;
            reader.clearFlags = CameraClearFlags.Nothing;
            reader.cullingMask = 0;
            holder.AddComponent(typeof(PostRenderReader));
            PostRenderReader.Points = points;
            PostRenderReader.Seen = null;
            TestHost.DrivenFrameLoop(1, 0.02f);
            NerraEngine.Object.DestroyImmediate(holder);
            Assert.IsNotNull(PostRenderReader.Seen, "the reading camera rendered");
            return PostRenderReader.Seen;
        }

        static void ExpectRGB(byte[] rgba, int r, int g, int b, string what)
        {
            Assert.IsTrue(System.Math.Abs(rgba[0] - r) <= 2 && System.Math.Abs(rgba[1] - g) <= 2 &&
                          System.Math.Abs(rgba[2] - b) <= 2,
                what + ": " + rgba[0] + " " + rgba[1] + " " + rgba[2] + ", expected " + r + " " + g + " " + b);
        }

        static T AddFilter<T>(Camera camera, Material material) where T : Filter
        {
            T filter = (T)camera.gameObject.AddComponent(typeof(T));
            filter.material = material;
            filter.label = Labels[material];
            return filter;
        }

        static readonly Dictionary<Material, string> Labels = new Dictionary<Material, string>();
        static Material Labelled(Material material, string label)
        {
            Labels[material] = label;
            return material;
        }

        [Test]
        public void AnInvertingFilterInvertsTheFrame()
        {
            Camera camera = MakeCamera();
            MakeQuad(-1, kFlatShader, new Color(1, 0, 0, 1));
            AddFilter<Filter>(camera, Inverting());
            byte[][] seen = FrameAndRead(16, 32, 60, 60);
            Assert.AreEqual(1, Filter.Calls.Count, "one call in the frame");
            ExpectRGB(seen[0], 0, 255, 255, "the red quad inverted");
            ExpectRGB(seen[1], 255, 255, 255, "the black background inverted");
        }

        [Test]
        public void TwoFiltersRunInTheOrderOfTheirComponents()
        {
            Camera camera = MakeCamera();
            Filter halve = AddFilter<Filter>(camera, Halving());
            AddFilter<Filter>(camera, Inverting());
            // Enabled again it registers last, but it stays first on the game object.
            halve.enabled = false;
            halve.enabled = true;
            byte[][] seen = FrameAndRead(32, 32);
            // Black halved stays black, then inverted: white; the other order would give grey.
            ExpectRGB(seen[0], 255, 255, 255, "halved then inverted");
            CollectionAssert.AreEqual(new[] { "Test/Halve", "Test/Invert" }, Filter.Calls.Select(c => c.shader).ToArray());
        }

        [Test]
        public void AnOpaqueFilterRunsBeforeATransparentQuadThatStaysUninverted()
        {
            Camera camera = MakeCamera();
            MakeQuad(-1, kFlatShader, new Color(1, 0, 0, 1));
            MakeQuad(1, kLateShader, new Color(0, 0, 1, 1));
            AddFilter<OpaqueFilter>(camera, Inverting());
            byte[][] seen = FrameAndRead(16, 32, 48, 32, 32, 60);
            ExpectRGB(seen[0], 0, 255, 255, "the opaque quad inverted");
            ExpectRGB(seen[1], 0, 0, 255, "the transparent quad drawn after the filter");
            ExpectRGB(seen[2], 255, 255, 255, "the background inverted");
        }

        [Test]
        public void AnHDRChainSwitchesToLDRAtTheFilterThatTransformsIt()
        {
            bool offered = TestGraphics.SetRenderTextureFormatSupported(2, true);
            try
            {
                Camera camera = MakeCamera();
                camera.hdr = true;
                // The ES 2 device's default format is the bound target's, so past the switch its chain stays in
                // the half-float format (and without half floats its HDR format is the default one).
                if (!TestGraphics.DeviceIsGLES30())
                    return;
                Assert.IsTrue(camera.hdr, "the ES 3 device renders the half-float format");
                camera.backgroundColor = new Color(0.25f, 0.5f, 0.75f, 1);
                AddFilter<Filter>(camera, Copying());
                AddFilter<LDRFilter>(camera, Copying());
                AddFilter<Filter>(camera, Copying());
                byte[][] seen = FrameAndRead(32, 32);
                ExpectRGB(seen[0], 64, 128, 191, "the picture through the chain");
                Assert.AreEqual(3, Filter.Calls.Count);
                Assert.AreEqual(RenderTextureFormat.ARGBHalf, Filter.Calls[0].sourceFormat, "the camera's HDR picture");
                Assert.AreEqual(RenderTextureFormat.ARGBHalf, Filter.Calls[0].destinationFormat, "still HDR");
                Assert.AreEqual(RenderTextureFormat.ARGBHalf, Filter.Calls[1].sourceFormat, "HDR into the switch");
                Assert.AreEqual(RenderTextureFormat.ARGB32, Filter.Calls[1].destinationFormat, "LDR out of it");
                Assert.AreEqual(RenderTextureFormat.ARGB32, Filter.Calls[2].sourceFormat, "LDR after it");
                Assert.IsFalse(Filter.Calls[2].hasDestination, "the last filter writes to the screen");
            }
            finally
            {
                TestGraphics.SetRenderTextureFormatSupported(2, offered);
            }
        }

        [Test]
        public void FourFiltersPingPongBetweenTwoWorkingTexturesAndGiveThemBack()
        {
            Camera camera = MakeCamera();
            for (int i = 0; i < 4; ++i)
                AddFilter<Filter>(camera, Copying());
            int takenBefore = TestGraphics.TemporariesTaken();
            FrameAndRead(32, 32);
            int created = TestGraphics.TemporariesCreated();
            Assert.AreEqual(4, Filter.Calls.Count);
            // The two intermediates and one more working texture, whatever the chain's length.
            Assert.AreEqual(takenBefore + 3, Filter.Calls.Max(c => c.taken));
            Assert.AreEqual(takenBefore, TestGraphics.TemporariesTaken(), "all given back after the frame");
            Filter.Calls.Clear();
            FrameAndRead(32, 32);
            Assert.AreEqual(created, TestGraphics.TemporariesCreated(), "the next frame reuses them");
        }

        [Test]
        public void ACameraDisabledBeforeItsFiltersRanGivesItsIntermediatesBack()
        {
            Camera camera = MakeCamera();
            AddFilter<Filter>(camera, Inverting());
            camera.gameObject.AddComponent(typeof(DisableInPreRender));
            int takenBefore = TestGraphics.TemporariesTaken();
            FrameAndRead(32, 32);
            Assert.IsFalse(camera.enabled);
            Assert.AreEqual(0, Filter.Calls.Count, "a disabled camera runs no filters");
            Assert.AreEqual(takenBefore, TestGraphics.TemporariesTaken(), "no intermediate kept");
        }

        [Test]
        public void AFilterThatDisablesItselfAndDestroysTheNextMidChainLeavesTheRestRunning()
        {
            Camera camera = MakeCamera();
            SelfDisablingFilter first = AddFilter<SelfDisablingFilter>(camera, Copying());
            Filter second = AddFilter<Filter>(camera, Halving());
            AddFilter<Filter>(camera, Inverting());
            first.victim = second;
            byte[][] seen = FrameAndRead(32, 32);
            CollectionAssert.AreEqual(new[] { "Test/Copy", "Test/Invert" }, Filter.Calls.Select(c => c.shader).ToArray());
            ExpectRGB(seen[0], 255, 255, 255, "copied then inverted");
            Assert.IsFalse(first.enabled);
            Filter.Calls.Clear();
            seen = FrameAndRead(32, 32);
            CollectionAssert.AreEqual(new[] { "Test/Invert" }, Filter.Calls.Select(c => c.shader).ToArray());
            ExpectRGB(seen[0], 255, 255, 255, "inverted alone");
        }

        // The first filter takes the last one out during its call (disabled or destroyed): what it drew still
        // reaches the screen.
        [TestCase(false)]
        [TestCase(true)]
        public void AFilterThatTakesOutTheLastFilterDuringTheChainStillGivesTheFrame(bool destroy)
        {
            Camera camera = MakeCamera();
            MakeQuad(-1, kFlatShader, new Color(1, 0, 0, 1));
            LastRemovingFilter first = AddFilter<LastRemovingFilter>(camera, Inverting());
            first.victim = AddFilter<Filter>(camera, Halving());
            first.destroy = destroy;
            byte[][] seen = FrameAndRead(16, 32, 60, 60);
            CollectionAssert.AreEqual(new[] { "Test/Invert" }, Filter.Calls.Select(c => c.shader).ToArray());
            ExpectRGB(seen[0], 0, 255, 255, "the red quad inverted");
            ExpectRGB(seen[1], 255, 255, 255, "the black background inverted");
            Assert.AreEqual(destroy, first.victim == null);
        }

        // A camera on the deferred pre-pass path that asks for depth textures keeps what its script draws in
        // "OnPostRender", with and without a filter after it.
        [TestCase(DepthTextureMode.Depth, false)]
        [TestCase(DepthTextureMode.DepthNormals, false)]
        [TestCase(DepthTextureMode.Depth, true)]
        [TestCase(DepthTextureMode.None, false)]
        public void ADeferredCameraKeepsWhatOnPostRenderDraws(DepthTextureMode mode, bool filtered)
        {
            Camera camera = MakeCamera();
            // The pre-pass path wants a perspective camera: the quads at x -1 and 1 fall on columns 22 to 30
            // and 34 to 42.
            camera.orthographic = false;
            camera.fieldOfView = 60;
            TestGraphics.SetRenderingPath(camera, 2);
            camera.depthTextureMode = mode;
            MakeQuad(-1, kFlatShader, new Color(1, 0, 0, 1));
            MakeQuad(1, kLateShader, new Color(0, 0, 1, 1));
            camera.gameObject.AddComponent(typeof(PostRenderPainter));
            if (filtered)
                AddFilter<Filter>(camera, Copying());
            byte[][] seen = FrameAndRead(26, 32, 38, 32);
            ExpectRGB(seen[0], 0, 255, 0, "the quad under what OnPostRender drew");
            ExpectRGB(seen[1], 0, 255, 0, "the transparent quad under it");
        }

        [Test]
        public void WithoutNonPowerOfTwoRenderTexturesNoFilterRunsAndTheErrorShowsOnce()
        {
            bool before = TestGraphics.SetNPOTRenderTexturesSupported(false);
            try
            {
                Camera camera = MakeCamera();
                AddFilter<Filter>(camera, Inverting());
                TestHost.BeginLogCapture();
                byte[][] seen = FrameAndRead(32, 32);
                FrameAndRead(32, 32);
                string[] logged = TestHost.EndLogCapture();
                Assert.AreEqual(0, Filter.Calls.Count, "no filter ran");
                ExpectRGB(seen[0], 0, 0, 0, "the picture as rendered");
                Assert.AreEqual(1, logged.Count(line => line.Contains(
                    "can't use image filters (npot-RT are not supported or RT are disabled completely)")),
                    string.Join("\n", logged));
            }
            finally
            {
                TestGraphics.SetNPOTRenderTexturesSupported(before);
            }
        }

        // ---- Blits

        static Texture2D Solid(int width, int height, params Color[] rowMajorFromBottom)
        {
            Texture2D texture = new Texture2D(width, height, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    texture.SetPixel(x, y, rowMajorFromBottom[(y * width + x) % rowMajorFromBottom.Length]);
            texture.Apply();
            return texture;
        }

        static byte[] ReadTarget(RenderTexture target, int x, int y)
        {
            RenderTexture.active = target;
            byte[] rgba = TestRendering.ReadPixel(x, y);
            RenderTexture.active = null;
            return rgba;
        }

        [Test]
        public void BlitCopiesIntoARenderTextureAndOntoTheScreen()
        {
            RenderTexture target = new RenderTexture(16, 16, 0);
            Graphics.Blit(Solid(2, 2, new Color(0, 1, 0, 1)), target);
            ExpectRGB(ReadTarget(target, 8, 8), 0, 255, 0, "copied into the render texture");
            Graphics.Blit(target, null);
            RenderTexture.active = null;
            ExpectRGB(TestRendering.ReadPixel(8, 8), 0, 255, 0, "copied onto the screen");
        }

        [Test]
        public void APassPastTheMaterialsPassesIsReportedAndDrawsNothing()
        {
            RenderTexture target = new RenderTexture(16, 16, 0);
            Graphics.Blit(Solid(2, 2, new Color(0, 0, 1, 1)), target);
            TestHost.BeginLogCapture();
            Graphics.Blit(Solid(2, 2, new Color(1, 0, 0, 1)), target, Copying(), 7);
            Graphics.Blit(Solid(2, 2, new Color(1, 0, 0, 1)), target, null);
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(1, logged.Count(line => line.Contains("Invalid pass number for Graphics.Blit")),
                string.Join("\n", logged));
            Assert.AreEqual(1, logged.Count(line => line.Contains("Graphics.Blit: material is null")),
                string.Join("\n", logged));
            ExpectRGB(ReadTarget(target, 8, 8), 0, 0, 255, "the earlier copy untouched");
            Graphics.Blit(Solid(2, 2, new Color(1, 0, 0, 1)), target, Copying(), 0);
            ExpectRGB(ReadTarget(target, 8, 8), 255, 0, 0, "pass 0 draws");
        }

        [Test]
        public void ASourceWithANegativeVerticalTexelSizeIsSampledUpsideDown()
        {
            // Red in the bottom row, blue in the top one.
            Texture2D source = Solid(1, 2, new Color(1, 0, 0, 1), new Color(0, 0, 1, 1));
            RenderTexture target = new RenderTexture(16, 16, 0);
            Graphics.Blit(source, target);
            ExpectRGB(ReadTarget(target, 8, 2), 255, 0, 0, "upright: red at the bottom");
            TestGraphics.SetTexelSize(source, 1.0f, -0.5f);
            Graphics.Blit(source, target);
            ExpectRGB(ReadTarget(target, 8, 2), 0, 0, 255, "flipped: blue at the bottom");
            ExpectRGB(ReadTarget(target, 8, 13), 255, 0, 0, "flipped: red at the top");
        }

        [Test]
        public void BlitMultiTapWithTwoOffsetsAveragesTheTwoShiftedTexels()
        {
            // Red on the left, blue on the right; the second tap looks one texel to the right.
            Texture2D source = Solid(2, 1, new Color(1, 0, 0, 1), new Color(0, 0, 1, 1));
            RenderTexture target = new RenderTexture(16, 16, 0);
            Material average = new Material(ImageShader("Test/Average", "(TEX(uv) + TEX1(uv1)) * 0.5"));
            Graphics.BlitMultiTap(source, target, average, new Vector2(0, 0), new Vector2(1, 0));
            ExpectRGB(ReadTarget(target, 3, 8), 128, 0, 128, "red and the blue beside it");
            ExpectRGB(ReadTarget(target, 12, 8), 0, 0, 255, "blue and the clamped blue");
            TestHost.BeginLogCapture();
            Graphics.BlitMultiTap(source, target, null, new Vector2(0, 0));
            // More offsets than the device has texture coordinates: the first ones are used.
            Vector2[] many = new Vector2[20];
            many[1] = new Vector2(1, 0);
            Graphics.BlitMultiTap(source, target, average, many);
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(1, logged.Count(line => line.Contains("Graphics.BlitMultiTap: material is null")));
            Assert.AreEqual(1, logged.Length, string.Join("\n", logged));
            ExpectRGB(ReadTarget(target, 3, 8), 128, 0, 128, "the first two of many offsets");
        }

        [Test]
        public void SetRenderTargetSelectsTheTextureAndNullTheScreen()
        {
            RenderTexture target = new RenderTexture(16, 16, 0);
            // Each target brings its own viewport: the texture's size, or the screen's.
            Graphics.SetRenderTarget(target);
            Assert.AreEqual(16, TestRendering.ViewportComponent(2));
            Graphics.Blit(Solid(2, 2, new Color(1, 1, 0, 1)), target);
            Graphics.SetRenderTarget(null);
            Assert.AreNotEqual(16, TestRendering.ViewportComponent(2), "the screen's viewport");
            ExpectRGB(ReadTarget(target, 4, 4), 255, 255, 0, "what was drawn while it was the target");
        }
    }

    // Reads the pixels it is given after its camera rendered.
    public class PostRenderReader : MonoBehaviour
    {
        public static int[] Points;
        public static byte[][] Seen;

        void OnPostRender()
        {
            byte[][] seen = new byte[Points.Length / 2][];
            for (int i = 0; i < seen.Length; ++i)
                seen[i] = TestRendering.ReadPixel(Points[2 * i], Points[2 * i + 1]);
            Seen = seen;
        }
    }

    // Draws its material from the source into the destination, noting the call.
    public class Filter : MonoBehaviour
    {
        public struct Call
        {
            public string shader;
            public RenderTextureFormat sourceFormat;
            public RenderTextureFormat destinationFormat;
            public bool hasDestination;
            public int taken;
        }
        public static readonly List<Call> Calls = new List<Call>();
        public Material material;
        public string label;

        protected void Note(RenderTexture source, RenderTexture destination)
        {
            Call call = new Call();
            call.shader = label;
            call.sourceFormat = source != null ? source.format : RenderTextureFormat.Default;
            call.destinationFormat = destination != null ? destination.format : RenderTextureFormat.Default;
            call.hasDestination = destination != null;
            call.taken = TestGraphics.TemporariesTaken();
            Calls.Add(call);
        }

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Note(source, destination);
            Graphics.Blit(source, destination, material);
        }
    }

    public class OpaqueFilter : Filter
    {
        [ImageEffectOpaque]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Note(source, destination);
            Graphics.Blit(source, destination, material);
        }
    }

    public class LDRFilter : Filter
    {
        [ImageEffectTransformsToLDR]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Note(source, destination);
            Graphics.Blit(source, destination, material);
        }
    }

    // Disables its camera while the camera renders.
    public class DisableInPreRender : MonoBehaviour
    {
        void OnPreRender()
        {
            ((Camera)GetComponent(typeof(Camera))).enabled = false;
        }
    }

    // Runs its material, then disables or destroys its victim.
    public class LastRemovingFilter : Filter
    {
        public Filter victim;
        public bool destroy;

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Note(source, destination);
            Graphics.Blit(source, destination, material);
            if (destroy)
                NerraEngine.Object.DestroyImmediate(victim);
            else
                victim.enabled = false;
        }
    }

    // Fills its camera's rectangle with green once the camera has drawn.
    public class PostRenderPainter : MonoBehaviour
    {
        void OnPostRender()
        {
            GL.Clear(false, true, new Color(0, 1, 0, 1));
        }
    }

    // Copies, then disables itself and destroys its victim.
    public class SelfDisablingFilter : Filter
    {
        public Filter victim;

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Note(source, destination);
            Graphics.Blit(source, destination, material);
            enabled = false;
            if (victim != null)
                NerraEngine.Object.DestroyImmediate(victim);
        }
    }
}
