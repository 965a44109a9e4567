using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI.Drawing;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The burst over a 1 x 1 white sprite: a UI camera over the lower-left 64 x 64 pixels of the host's window,
    // one unit one pixel, the origin at pixel (32, 32), over blue; frames of 0.01 s, so that the shrink takes
    // five frames. A colour c at alpha 0.8 over blue draws (0.8 c.r, 0.8 c.g, 0.8 c.b + 51).
    [TestFixture]
    public class BurstFlashDrawingTests
    {
        const int Layer = 27;

        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<Camera> parked = new List<Camera>();
        UISpriteAtlas atlas;
        Transform panel;

        [SetUp]
        public void MakeScene()
        {
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
            GameObject eye = Make("drawing camera", null);
            Camera camera = eye.AddComponent<Camera>();
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographic = true;
            camera.orthographicSize = 32;
            camera.nearClipPlane = 1;
            camera.farClipPlane = 21;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = new Color(0, 0, 1, 1);
            camera.cullingMask = 1 << Layer;
            camera.rect = new Rect(0, 0, 0.5f, 0.5f);
            eye.AddComponent<UICamera>();
            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    texture.SetPixel(x, y, Color.white);
            texture.Apply();
            made.Add(texture);
            Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
            material.mainTexture = texture;
            made.Add(material);
            atlas = Make("white atlas", null).AddComponent<UISpriteAtlas>();
            atlas.SetMaterial(material);
            atlas.GetSpriteList().Add(new UISpriteData { name = "white", x = 0, y = 0, width = 4, height = 4 });
            panel = Make("drawing panel", null).AddComponent<UIPanel>().transform;
        }

        [TearDown]
        public void DropScene()
        {
            GameSpeedManager.SetSpeed(1.0f);
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            foreach (Camera camera in parked)
                camera.enabled = true;
            parked.Clear();
            UIRenderBatch.DestroyAll();
        }

        GameObject Make(string name, Transform parent)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            if (parent != null)
                go.transform.parent = parent;
            made.Add(go);
            return go;
        }

        UISpriteWidget White(string name, Transform parent, float x, float y, int width, int height)
        {
            UISpriteWidget sprite = Make(name, parent).AddComponent<UISpriteWidget>();
            sprite.atlas = atlas;
            sprite.spriteName = "white";
            sprite.transform.localPosition = new Vector3(x, y, 0);
            sprite.SetSize(width, height);
            return sprite;
        }

        static byte[][] Frames(int frames, float frameTime, params int[] points)
        {
            GameObject holder = new GameObject("reader");
            Camera reader = holder.AddComponent<Camera>();
            reader.depth = 100;
            reader.clearFlags = CameraClearFlags.Nothing;
            reader.cullingMask = 0;
            holder.AddComponent<UIFrameReader>();
            UIFrameReader.Points = points;
            UIFrameReader.Seen = null;
            TestHost.DrivenFrameLoop(frames, frameTime);
            NerraEngine.Object.DestroyImmediate(holder);
            Assert.IsNotNull(UIFrameReader.Seen, "the reading camera rendered");
            return UIFrameReader.Seen;
        }

        static void IsColour(int r, int g, int b, byte[] seen, string what)
        {
            string text = what + ": " + seen[0] + "/" + seen[1] + "/" + seen[2];
            Assert.AreEqual(r, seen[0], 3, text);
            Assert.AreEqual(g, seen[1], 3, text);
            Assert.AreEqual(b, seen[2], 3, text);
        }

        [Test]
        public void TheFirstBurstDrawsTheScenesTintAndASecondRestartsLargeInTheLaterTint()
        {
            GameObject root = Make("burst", panel);
            BurstFlash burst = root.AddComponent<BurstFlash>();
            burst.widgets = new UIWidget[] { White("flash", root.transform, 0, 0, 1, 1) };
            burst.tint = new Color(1, 0, 0, 1);
            burst.Initialize();
            Frames(2, 0.01f, 0, 0);
            burst.Show();
            byte[][] seen = Frames(1, 0.01f, 32, 32, 57, 32);
            IsColour(204, 0, 51, seen[0], "the scene's tint");
            IsColour(204, 0, 51, seen[1], "large: 168 units across after a fifth of the shrink");
            seen = Frames(5, 0.01f, 32, 32, 57, 32);
            Assert.AreEqual(40.0f, root.transform.localScale.x);
            IsColour(204, 0, 51, seen[0], "shrunk");
            IsColour(0, 0, 255, seen[1], "40 units across");

            burst.Show();
            seen = Frames(1, 0.01f, 32, 32, 57, 32);
            IsColour(204, 160, 131, seen[0], "(255, 200, 100)");
            IsColour(204, 160, 131, seen[1], "restarted large");
            seen = Frames(30, 0.01f, 32, 32, 57, 32);
            IsColour(0, 0, 255, seen[0], "faded out and hidden");
            Assert.IsFalse(root.activeSelf);
        }
    }
}
