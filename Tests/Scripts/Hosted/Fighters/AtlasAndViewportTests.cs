using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    // Objects of one test on a 128 x 128 screen, of which the host's surface holds the lower-left 64 x 64 pixels,
    // with the level's cameras parked; all restored afterwards.
    sealed class PixelScene : System.IDisposable
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<Camera> parked = new List<Camera>();
        readonly int savedWidth = Screen.width;
        readonly int savedHeight = Screen.height;

        public PixelScene()
        {
            TestGraphics.ResizeMainSurface(128, 128);
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
            // Cameras the level left enabled that are not tagged main.
            Camera[] others = new Camera[Camera.allCamerasCount];
            Camera.GetAllCameras(others);
            foreach (Camera other in others)
            {
                if (other == null)
                    continue;
                parked.Add(other);
                other.enabled = false;
            }
        }

        public T Keep<T>(T made) where T : NerraEngine.Object
        {
            this.made.Add(made);
            return made;
        }

        public GameObject Make(string name, int layer)
        {
            GameObject go = Keep(new GameObject(name));
            go.layer = layer;
            return go;
        }

        // Orthographic along +z from (0, 0, -10), half height 1, drawing the layer over clear into the whole
        // screen (of which the surface shows the lower-left quarter).
        public Camera MakeCamera(string name, int layer, Color clear, float depth)
        {
            Camera camera = Make(name, layer).AddComponent<Camera>();
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographic = true;
            camera.orthographicSize = 1;
            camera.nearClipPlane = 1;
            camera.farClipPlane = 21;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = clear;
            camera.cullingMask = 1 << layer;
            camera.depth = depth;
            return camera;
        }

        // A quad of side 2 (it fills a camera above) at the origin of its object.
        public GameObject Quad(string name, int layer)
        {
            GameObject quad = Make(name, layer);
            Mesh mesh = Keep(new Mesh());
            mesh.vertices = new[] { new Vector3(-1, -1, 0), new Vector3(1, -1, 0),
                                    new Vector3(1, 1, 0), new Vector3(-1, 1, 0) };
            mesh.uv = new[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
            mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
            quad.AddComponent<MeshFilter>().mesh = mesh;
            quad.AddComponent("MeshRenderer");
            return quad;
        }

        // One frame of 0.02 s; the pixels at the points (x, y pairs) after every camera drew.
        public Color32[] FrameAndRead(params int[] points)
        {
            TestHost.DrivenFrameLoop(1, 0.02f);
            Color32[] seen = new Color32[points.Length / 2];
            for (int i = 0; i < seen.Length; ++i)
            {
                byte[] rgba = TestRendering.ReadPixel(points[2 * i], points[2 * i + 1]);
                seen[i] = new Color32(rgba[0], rgba[1], rgba[2], rgba[3]);
            }
            return seen;
        }

        public static void ExpectRGB(Color32 seen, Color32 expected, string what)
        {
            bool near = System.Math.Abs(seen.r - expected.r) <= 3 && System.Math.Abs(seen.g - expected.g) <= 3 &&
                        System.Math.Abs(seen.b - expected.b) <= 3;
            Assert.IsTrue(near, what + ": expected " + expected + ", saw " + seen);
        }

        public void Dispose()
        {
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            foreach (Camera camera in parked)
            {
                if (camera != null)
                    camera.enabled = true;
            }
            if (savedWidth > 0 && savedHeight > 0)
                TestGraphics.ResizeMainSurface(savedWidth, savedHeight);
        }
    }

    // An atlas of four flat sprites of 4 x 2 texels on an 8 x 4 texture: red and green in the top row, blue
    // and yellow below; the quad fills the camera's 64 x 64 pixels, so its centre shows the middle of the chosen
    // sprite and its corners the sprite's corners.
    [TestFixture]
    public class AtlasSpriteMaterialTests
    {
        const int Layer = 12;
        static readonly Color32 Red = new Color32(255, 0, 0, 255);
        static readonly Color32 Green = new Color32(0, 255, 0, 255);
        static readonly Color32 Blue = new Color32(0, 0, 255, 255);
        static readonly Color32 Yellow = new Color32(255, 255, 0, 255);

        PixelScene scene;

        [SetUp]
        public void AScene()
        {
            scene = new PixelScene();
        }

        [TearDown]
        public void Drop()
        {
            scene.Dispose();
        }

        Shader TextureShader()
        {
            return scene.Keep(TestHost.CreateShader(SheetStage.TextureShader));
        }

        UISpriteAtlas Atlas(int width, int height, params UISpriteData[] sprites)
        {
            Texture2D texture = scene.Keep(new Texture2D(width, height, TextureFormat.ARGB32, false));
            texture.filterMode = FilterMode.Point;
            for (int x = 0; x < width; ++x)
            {
                for (int y = 0; y < height; ++y)
                {
                    bool top = y >= height / 2;
                    bool left = x < width / 2;
                    texture.SetPixel(x, y, top ? (left ? Red : Green) : (left ? Blue : Yellow));
                }
            }
            texture.Apply();
            Material material = scene.Keep(new Material(TextureShader()));
            material.mainTexture = texture;
            UISpriteAtlas atlas = scene.Make("Atlas", 0).AddComponent<UISpriteAtlas>();
            atlas.SetMaterial(material);
            atlas.GetSpriteList().AddRange(sprites);
            return atlas;
        }

        static UISpriteData Sprite(string name, int x, int y, int w, int h)
        {
            return new UISpriteData { name = name, x = x, y = y, width = w, height = h };
        }

        UISpriteAtlas FourColours()
        {
            return Atlas(8, 4, Sprite("red", 0, 0, 4, 2), Sprite("green", 4, 0, 4, 2), Sprite("blue", 0, 2, 4, 2),
                         Sprite("yellow", 4, 2, 4, 2));
        }

        // Made inactive so that the start (in the frame run here) sees the fields.
        AtlasSpriteMaterial Shown(UISpriteAtlas atlas, string sprite, GameObject quad)
        {
            quad.SetActive(false);
            AtlasSpriteMaterial shown = quad.AddComponent<AtlasSpriteMaterial>();
            shown.SpriteShader = TextureShader();
            shown.Atlas = atlas;
            shown.SpriteName = sprite;
            quad.SetActive(true);
            TestHost.DrivenFrameLoop(1, 0.02f);
            return shown;
        }

        Color32 Centre()
        {
            return scene.FrameAndRead(32, 32)[0];
        }

        Camera Eye()
        {
            Camera eye = scene.MakeCamera("Eye", Layer, Color.black, 0);
            eye.rect = new Rect(0, 0, 0.5f, 0.5f);
            return eye;
        }

        [TestCase("red", 255, 0, 0)]
        [TestCase("green", 0, 255, 0)]
        [TestCase("blue", 0, 0, 255)]
        [TestCase("yellow", 255, 255, 0)]
        public void TheQuadShowsTheChosenSpritesColour(string sprite, int r, int g, int b)
        {
            Eye();
            Shown(FourColours(), sprite, scene.Quad("Quad", Layer));
            Color32[] seen = scene.FrameAndRead(32, 32, 3, 3, 60, 60, 3, 60, 60, 3);
            string[] where = { "centre", "lower left", "upper right", "upper left", "lower right" };
            for (int i = 0; i < seen.Length; ++i)
                PixelScene.ExpectRGB(seen[i], new Color32((byte)r, (byte)g, (byte)b, 255), sprite + " " + where[i]);
        }

        [Test]
        public void ASecondSetOfTheSameNameChangesNothingThoughTheAtlasChanged()
        {
            Eye();
            UISpriteAtlas atlas = FourColours();
            AtlasSpriteMaterial shown = Shown(atlas, "red", scene.Quad("Quad", Layer));
            shown.SetSprite("green");
            PixelScene.ExpectRGB(Centre(), Green, "a new name shows");
            atlas.GetSprite("green").SetRect(0, 2, 4, 2);
            shown.SetSprite("green");
            PixelScene.ExpectRGB(Centre(), Green, "the same name is not applied again");
            shown.SetSprite("blue");
            PixelScene.ExpectRGB(Centre(), Blue, "another name is");
            shown.SetSprite("missing");
            Assert.AreEqual("blue", shown.SpriteName, "an unknown name is not kept");
            PixelScene.ExpectRGB(Centre(), Blue, "nor shown");
            shown.SetSprite(null);
            Assert.AreEqual("blue", shown.SpriteName);
        }

        // The scale shows in the quad's corners above (a wrong one reaches a neighbouring sprite).
        [Test]
        public void TheRectangleBecomesTheMainTexturesOffset()
        {
            UISpriteAtlas atlas = Atlas(256, 128, Sprite("corner", 0, 0, 64, 32), Sprite("inner", 32, 16, 64, 32));
            AtlasSpriteMaterial shown = Shown(atlas, "corner", scene.Quad("Quad", Layer));
            Material material = shown.GetRenderer().sharedMaterial;
            Assert.AreSame(shown.OwnMaterial, material);
            Assert.AreEqual(new Vector2(0.0f, 0.75f), material.GetTextureOffset("_MainTex"));
            shown.SetSprite("inner");
            Assert.AreEqual(new Vector2(0.125f, 0.625f), material.GetTextureOffset("_MainTex"),
                "(32 / 256, 1 - (16 + 32) / 128)");
        }

        [Test]
        public void TheOwnMaterialIsMadeOnceSharedAndChangedInPlace()
        {
            UISpriteAtlas atlas = FourColours();
            Renderer other = scene.Quad("Other", Layer).renderer;
            GameObject quad = scene.Quad("Quad", Layer);
            quad.SetActive(false);
            AtlasSpriteMaterial shown = quad.AddComponent<AtlasSpriteMaterial>();
            Shader first = TextureShader();
            shown.SpriteShader = first;
            shown.Atlas = atlas;
            shown.SpriteName = "red";
            shown.SharedRenderers = new[] { other, null };
            quad.SetActive(true);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Material own = shown.OwnMaterial;
            Assert.IsNotNull(own);
            Assert.AreSame(own, other.sharedMaterial, "shared at start");
            Assert.AreSame(atlas.GetTexture(), own.mainTexture);
            shown.SetShader(first);
            Assert.AreSame(first, own.shader, "the same shader is ignored");
            Shader second = scene.Keep(TestHost.CreateShader(SheetStage.TextureShader.Replace("SheetTexture",
                                                                                              "SheetTexture2")));
            shown.SetShader(second);
            Assert.AreSame(own, shown.OwnMaterial, "no new material");
            Assert.AreSame(second, own.shader, "the current shared material took the shader");
            Material replaced = scene.Keep(new Material(first));
            shown.GetRenderer().sharedMaterial = replaced;
            shown.SetShader(first);
            Assert.AreSame(first, replaced.shader, "in place on whatever material the renderer holds");
            Assert.AreSame(second, own.shader);
            shown.SetShader(null);
            shown.SetAtlas(null);
            Assert.AreSame(atlas, shown.Atlas, "missing values are ignored");
        }
    }

    // A UI camera (layer 14, black) over the whole 128 x 128 screen and the viewport camera's object on that
    // layer, its own camera clearing green; the UI pixel scale 0.5, so 16 UI pixels are 32 screen pixels. The
    // host's surface shows the lower-left 64 x 64 pixels.
    [TestFixture]
    public class ViewportCameraTests
    {
        const int UiLayer = 14;
        static readonly Color32 Black = new Color32(0, 0, 0, 255);
        static readonly Color32 Green = new Color32(0, 255, 0, 255);

        PixelScene scene;
        float savedScale;
        int savedHeight;

        [SetUp]
        public void AScene()
        {
            savedScale = UILayoutMetrics.Scale;
            savedHeight = UILayoutMetrics.activeHeight;
            scene = new PixelScene();
            UILayoutMetrics.activeHeight = 64;
            UILayoutMetrics.Scale = 0.5f;
        }

        [TearDown]
        public void Drop()
        {
            scene.Dispose();
            UILayoutMetrics.Scale = savedScale;
            UILayoutMetrics.activeHeight = savedHeight;
        }

        ViewportCamera Viewport(Vector3 at, bool hide)
        {
            scene.MakeCamera("UI eye", UiLayer, Color.black, 0);
            GameObject go = scene.Make("Viewport", UiLayer);
            go.transform.position = at;
            Camera own = go.AddComponent<Camera>();
            own.clearFlags = CameraClearFlags.SolidColor;
            own.backgroundColor = Color.green;
            own.cullingMask = 0;
            own.depth = 5;
            go.SetActive(false);
            ViewportCamera viewport = go.AddComponent<ViewportCamera>();
            viewport.ViewWidth = 16;
            viewport.ViewHeight = 16;
            viewport.HideWhenOffScreen = hide;
            go.SetActive(true);
            return viewport;
        }

        [Test]
        public void ItFindsItsCamerasAtWakeUp()
        {
            ViewportCamera viewport = Viewport(new Vector3(-0.5f, -0.5f, 0), false);
            Assert.AreSame(viewport.camera, viewport.ViewCamera, "the object's own camera");
            Assert.AreSame(viewport.transform, viewport.Target);
            Assert.IsNotNull(viewport.UiCamera);
            Assert.AreEqual(UiLayer, viewport.UiCamera.gameObject.layer, "the camera drawing its layer");
            GameObject bare = scene.Make("Bare", UiLayer);
            bare.SetActive(false);
            ViewportCamera added = bare.AddComponent<ViewportCamera>();
            bare.SetActive(true);
            Assert.IsNotNull(added.ViewCamera, "a camera is added when there is none");
            added.ViewCamera.enabled = false;
        }

        // At (-0.5, -0.5) the UI camera sees the target at viewport (0.25, 0.25): the 32 x 32 pixel viewport
        // spans 16 .. 48 on both axes.
        [Test]
        public void TheCameraDrawsInsideItsRectangleAroundTheTarget()
        {
            ViewportCamera viewport = Viewport(new Vector3(-0.5f, -0.5f, 0), true);
            Color32[] seen = scene.FrameAndRead(32, 32, 18, 18, 46, 46, 13, 32, 51, 32, 32, 13, 32, 51, 3, 3, 60, 60);
            Rect rect = viewport.ViewCamera.rect;
            Assert.AreEqual(0.125f, rect.x, 1e-5f);
            Assert.AreEqual(0.125f, rect.y, 1e-5f);
            Assert.AreEqual(0.25f, rect.width, 1e-5f);
            Assert.AreEqual(0.25f, rect.height, 1e-5f);
            Assert.AreEqual(1.0f, viewport.ViewCamera.aspect, 1e-6f);
            PixelScene.ExpectRGB(seen[0], Green, "centre");
            PixelScene.ExpectRGB(seen[1], Green, "inside the lower left corner");
            PixelScene.ExpectRGB(seen[2], Green, "inside the upper right corner");
            for (int i = 3; i < seen.Length; ++i)
                PixelScene.ExpectRGB(seen[i], Black, "outside, point " + i);
        }

        [Test]
        public void TheViewportFollowsTheTargetEveryFrame()
        {
            ViewportCamera viewport = Viewport(new Vector3(-0.5f, -0.5f, 0), true);
            scene.FrameAndRead(0, 0);
            // To viewport (0.375, 0.375): 40 .. 72.
            viewport.transform.position = new Vector3(-0.25f, -0.25f, 0);
            Color32[] seen = scene.FrameAndRead(44, 44, 20, 20);
            PixelScene.ExpectRGB(seen[0], Green, "moved to the target");
            PixelScene.ExpectRGB(seen[1], Black, "gone from before");
        }

        [Test]
        public void TheCameraIsOffWhileItsViewportLeavesTheScreen()
        {
            // At x = 0.9 the target sits at viewport 0.95: x + w = 1.075.
            ViewportCamera viewport = Viewport(new Vector3(0.9f, -0.5f, 0), true);
            scene.FrameAndRead(0, 0);
            Assert.IsFalse(viewport.ViewCamera.enabled, "past the right edge");
            // At y = -1 the target sits on the bottom edge: y = -0.125, partly on the surface.
            viewport.transform.position = new Vector3(-0.5f, -1.0f, 0);
            Color32[] seen = scene.FrameAndRead(32, 8);
            Assert.IsFalse(viewport.ViewCamera.enabled, "below the bottom edge");
            PixelScene.ExpectRGB(seen[0], Black, "nothing drawn");
            viewport.transform.position = new Vector3(-0.5f, -0.5f, 0);
            seen = scene.FrameAndRead(32, 32);
            Assert.IsTrue(viewport.ViewCamera.enabled, "back on screen");
            PixelScene.ExpectRGB(seen[0], Green, "drawn again");
        }

        [Test]
        public void WithoutTheFlagTheCameraStaysOnOffScreen()
        {
            ViewportCamera viewport = Viewport(new Vector3(-0.5f, -1.0f, 0), false);
            Color32[] seen = scene.FrameAndRead(32, 8);
            Assert.IsTrue(viewport.ViewCamera.enabled);
            PixelScene.ExpectRGB(seen[0], Green, "the part on the surface is drawn");
        }

        // Each case: the rectangle; whether it counts as on screen.
        [TestCase(0.75f, 0.5f, true)]
        [TestCase(0.76f, 0.5f, false)]
        [TestCase(0.5f, 0.75f, true)]
        [TestCase(0.5f, 0.8f, false)]
        [TestCase(-0.01f, 0.5f, false)]
        [TestCase(0.0f, -0.01f, false)]
        [TestCase(0.0f, 0.0f, true)]
        public void OnScreenMeansWhollyInsideEdgesIncluded(float x, float y, bool on)
        {
            ViewportCamera viewport = Viewport(new Vector3(0.5f, 0.5f, 0), false);
            viewport.ViewCamera.rect = new Rect(x, y, 0.25f, 0.25f);
            viewport.ViewCamera.enabled = !on;
            viewport.UpdateVisibility();
            Assert.AreEqual(on, viewport.ViewCamera.enabled);
        }
    }
}
