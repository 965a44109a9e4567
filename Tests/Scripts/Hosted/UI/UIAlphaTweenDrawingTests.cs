using NerraEngine;
using Nerra.Tests.Scripts.Hosted.UI;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI.Drawing
{
    // A red image widget over a blue backdrop, faded from 1 to 0 over one second by an alpha tween on the
    // real clock; the back buffer is read after every camera rendered, so red = 255 x alpha.
    [TestFixture]
    public class UIAlphaTweenDrawingTests : BackBufferScene
    {
        const float Step = 0.0625f;

        UISpriteWidget image;
        float timeScale;

        protected override void BeforeCamera()
        {
            timeScale = Time.timeScale;
            Time.timeScale = 0;
        }

        protected override void AfterScene()
        {
            Time.timeScale = timeScale;
        }

        [SetUp]
        public void MakeScene()
        {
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

        // The centre of the image after the frames.
        static byte[] Centre(int frames)
        {
            return Frames(frames, Step, 32, 32)[0];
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
