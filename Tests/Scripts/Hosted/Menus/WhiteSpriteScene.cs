using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI.Drawing;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The scene of the menus' drawing fixtures over white sprites: a UI camera over the lower-left 64 x 64
    // pixels of the host's window, one unit one pixel, the origin at pixel (32, 32), over blue, on Layer; the
    // level's main cameras parked while it stands.
    public abstract class WhiteSpriteScene
    {
        protected const int Layer = 27;

        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<Camera> parked = new List<Camera>();
        protected UISpriteAtlas atlas;
        protected Transform panel;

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

        protected GameObject Make(string name, Transform parent)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            if (parent != null)
                go.transform.parent = parent;
            made.Add(go);
            return go;
        }

        protected UISpriteWidget White(string name, Transform parent, float x, float y, int width, int height)
        {
            UISpriteWidget sprite = Make(name, parent).AddComponent<UISpriteWidget>();
            sprite.atlas = atlas;
            sprite.spriteName = "white";
            sprite.transform.localPosition = new Vector3(x, y, 0);
            sprite.SetSize(width, height);
            return sprite;
        }

        protected static byte[][] Frames(int frames, float frameTime, params int[] points)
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

        protected static void IsColour(int r, int g, int b, byte[] seen, string what)
        {
            string text = what + ": " + seen[0] + "/" + seen[1] + "/" + seen[2];
            Assert.AreEqual(r, seen[0], 3, text);
            Assert.AreEqual(g, seen[1], 3, text);
            Assert.AreEqual(b, seen[2], 3, text);
        }
    }
}
