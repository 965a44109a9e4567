using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI.Drawing
{
    // A red image widget over a blue backdrop, faded from 1 to 0 over one second by an alpha tween on the
    // real clock; the back buffer is read after every camera rendered, so red = 255 x alpha.
    [TestFixture]
    public class UIAlphaTweenDrawingTests
    {
        const int Layer = 27;
        const float Step = 0.0625f;

        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<Camera> parked = new List<Camera>();
        UISpriteWidget image;
        float timeScale;

        [SetUp]
        public void MakeScene()
        {
            timeScale = Time.timeScale;
            Time.timeScale = 0;
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
            GameObject eye = Make("ui camera");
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
                    texture.SetPixel(x, y, Color.red);
            texture.Apply();
            made.Add(texture);
            Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
            material.mainTexture = texture;
            made.Add(material);
            UISpriteAtlas atlas = Make("atlas").AddComponent<UISpriteAtlas>();
            atlas.SetMaterial(material);
            atlas.GetSpriteList().Add(new UISpriteData { name = "red", x = 0, y = 0, width = 4, height = 4 });

            UIPanel panel = Make("panel").AddComponent<UIPanel>();
            GameObject go = Make("image");
            go.transform.parent = panel.transform;
            go.transform.localPosition = Vector3.zero;
            image = go.AddComponent<UISpriteWidget>();
            image.atlas = atlas;
            image.spriteName = "red";
            image.SetSize(20, 20);
            // The tween's own start update behind it, so that every later frame moves it by one step.
            go.AddComponent<UIAlphaTween>();
            TweenClock.Settle(Step);
        }

        [TearDown]
        public void DropScene()
        {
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
            Time.timeScale = timeScale;
        }

        GameObject Make(string name)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            made.Add(go);
            return go;
        }

        // The centre of the image after the frames.
        static byte[] Centre(int frames)
        {
            GameObject holder = new GameObject("reader");
            Camera reader = holder.AddComponent<Camera>();
            reader.depth = 100;
            reader.clearFlags = CameraClearFlags.Nothing;
            reader.cullingMask = 0;
            holder.AddComponent<UIFrameReader>();
            UIFrameReader.Points = new[] { 32, 32 };
            UIFrameReader.Seen = null;
            TestHost.DrivenFrameLoop(frames, Step);
            NerraEngine.Object.DestroyImmediate(holder);
            Assert.IsNotNull(UIFrameReader.Seen, "the reading camera rendered");
            return UIFrameReader.Seen[0];
        }

        static readonly object[] Fades =
        {
            // easing, alpha by hand at 0.25, 0.5 and 0.75 s
            new object[] { UITweenBase.TweenMethod.Linear, new[] { 0.75f, 0.5f, 0.25f } },
            // 1 - (1 - sin(pi / 2 x (1 - t)))
            new object[] { UITweenBase.TweenMethod.EaseIn, new[] { 0.9238795f, 0.7071068f, 0.3826834f } },
        };

        [TestCaseSource("Fades")]
        public void TheDrawnAlphaFollowsTheEasing(UITweenBase.TweenMethod easing, float[] alphas)
        {
            byte[] before = Centre(1);
            Assert.AreEqual(255, before[0], 2, "opaque red before the fade");
            UIAlphaTween tween = UIAlphaTween.Begin(image.gameObject, 1, 0);
            tween.method = easing;
            for (int i = 0; i < alphas.Length; ++i)
            {
                byte[] seen = Centre(4);
                string what = easing + " at " + (i + 1) * 0.25f + " s: " + seen[0] + "," + seen[1] + "," + seen[2];
                Assert.AreEqual(255 * alphas[i], seen[0], 3, what);
                Assert.AreEqual(255 * (1 - alphas[i]), seen[2], 3, what);
                Assert.AreEqual(0, seen[1], 2, what);
            }
            byte[] after = Centre(5);
            Assert.AreEqual(0, after[0], 2, "gone at the end");
            Assert.AreEqual(255, after[2], 2);
            Assert.IsFalse(tween.enabled);
        }
    }
}
