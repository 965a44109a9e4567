using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // Engine-sprite widgets in a panel over a 64 x 64 texture. The trimmed sprite is 33 x 20 in full; its
    // packer kept 25 x 12 pixels at (8, 16) of the texture, 3 in from the left and 5 up from the bottom, so
    // the trims are 3 left, 5 bottom, 5 right and 3 top.
    [TestFixture]
    public class UIEngineSpriteWidgetTests : UISceneFixture
    {
        readonly List<NerraEngine.Object> assets = new List<NerraEngine.Object>();
        Texture2D texture;
        UIPanel panel;

        [SetUp]
        public void MakeTexture()
        {
            texture = new Texture2D(64, 64, TextureFormat.RGBA32, false);
            assets.Add(texture);
            panel = Add<UIPanel>("panel", null);
        }

        [TearDown]
        public void DropAssets()
        {
            foreach (NerraEngine.Object asset in assets)
            {
                if (asset != null)
                    NerraEngine.Object.DestroyImmediate(asset);
            }
            assets.Clear();
        }

        Sprite MakeSprite(Rect rect, Rect used, Vector2 offset)
        {
            Sprite s = TestSprites.MakeTrimmedSprite(texture, rect, used, offset);
            assets.Add(s);
            return s;
        }

        Sprite Trimmed()
        {
            return MakeSprite(new Rect(0, 0, 33, 20), new Rect(8, 16, 25, 12), new Vector2(3, 5));
        }

        // An untrimmed sprite of the whole rectangle at the texture's origin.
        Sprite Whole(float width, float height)
        {
            return MakeSprite(new Rect(0, 0, width, height), new Rect(0, 0, width, height), Vector2.zero);
        }

        UIEngineSpriteWidget Widget(Sprite sprite, int width, int height, UIPivot pivot)
        {
            UIEngineSpriteWidget w = Add<UIEngineSpriteWidget>("engine sprite", panel.transform);
            w.pivot = pivot;
            w.SetSize(width, height);
            w.sprite = sprite;
            return w;
        }

        static void AreClose(Vector4 expected, Vector4 actual, string message)
        {
            Assert.AreEqual(expected.x, actual.x, 1e-4f, message + " (left)");
            Assert.AreEqual(expected.y, actual.y, 1e-4f, message + " (bottom)");
            Assert.AreEqual(expected.z, actual.z, 1e-4f, message + " (right)");
            Assert.AreEqual(expected.w, actual.w, 1e-4f, message + " (top)");
        }

        [Test]
        public void TheTrimsNarrowTheDrawnRectangleByModeAndMirror()
        {
            // 34 wide for 33 pixels: the odd width adds one to the right trim, and a pixel is 34 / 33 wide.
            const float px = 34f / 33f;
            object[][] cases =
            {
                new object[] { UIImageWidget.DrawMode.Stretched, UIImageWidget.Mirror.None, new Vector4(3 * px, 5, 34 - 6 * px, 17) },
                new object[] { UIImageWidget.DrawMode.Filled, UIImageWidget.Mirror.None, new Vector4(3 * px, 5, 34 - 6 * px, 17) },
                new object[] { UIImageWidget.DrawMode.Stretched, UIImageWidget.Mirror.MirrorX, new Vector4(6 * px, 5, 34 - 3 * px, 17) },
                new object[] { UIImageWidget.DrawMode.Stretched, UIImageWidget.Mirror.MirrorY, new Vector4(3 * px, 3, 34 - 6 * px, 15) },
                new object[] { UIImageWidget.DrawMode.Stretched, UIImageWidget.Mirror.MirrorBoth, new Vector4(6 * px, 3, 34 - 3 * px, 15) },
                // Sliced: the trims in raw pixels, no odd-size pixel.
                new object[] { UIImageWidget.DrawMode.Sliced, UIImageWidget.Mirror.None, new Vector4(3, 5, 29, 17) },
                new object[] { UIImageWidget.DrawMode.Sliced, UIImageWidget.Mirror.MirrorX, new Vector4(5, 5, 31, 17) },
                // Tiled: no trims.
                new object[] { UIImageWidget.DrawMode.Tiled, UIImageWidget.Mirror.MirrorBoth, new Vector4(0, 0, 34, 20) },
            };
            UIEngineSpriteWidget w = Widget(Trimmed(), 34, 20, UIPivot.BottomLeft);
            foreach (object[] c in cases)
            {
                w.drawMode = (UIImageWidget.DrawMode)c[0];
                w.mirror = (UIImageWidget.Mirror)c[1];
                AreClose((Vector4)c[2], w.drawingRect, c[0] + " " + c[1]);
            }
        }

        [Test]
        public void AZeroSizedSpriteTakesItsTrimsInRawPixels()
        {
            Sprite empty = MakeSprite(new Rect(0, 0, 0, 0), new Rect(0, 0, 0, 0), new Vector2(2, 3));
            UIEngineSpriteWidget w = Widget(empty, 100, 100, UIPivot.BottomLeft);
            // Right trim 0 - 0 - 2 and top trim 0 - 0 - 3 widen the far sides.
            AreClose(new Vector4(2, 3, 102, 103), w.drawingRect, "scale 1");
        }

        [Test]
        public void FitToPixelsTakesTheFullRectangleInEvenPixels()
        {
            UIEngineSpriteWidget w = Widget(Trimmed(), 100, 100, UIPivot.Center);
            w.transform.localPosition = new Vector3(10.4f, -3.6f, 0);
            w.FitToPixels();
            Assert.AreEqual(34, w.width, "33 becomes 34");
            Assert.AreEqual(20, w.height);
            Assert.AreEqual(new Vector3(10, -4, 0), w.transform.localPosition, "whole pixels");

            w.SetSize(50, 50);
            w.drawMode = UIImageWidget.DrawMode.Tiled;
            w.FitToPixels();
            Assert.AreEqual(50, w.width, "a tiled sprite keeps its size");
            w.drawMode = UIImageWidget.DrawMode.Sliced;
            w.FitToPixels();
            Assert.AreEqual(34, w.width, "sliced without a border fits");
            w.SetSize(50, 50);
            w.border = new Vector4(2, 2, 2, 2);
            w.FitToPixels();
            Assert.AreEqual(50, w.width, "sliced with a border keeps its size");
            w.drawMode = UIImageWidget.DrawMode.Filled;
            w.FitToPixels();
            Assert.AreEqual(34, w.width, "filled fits whatever its border");

            UIEngineSpriteWidget none = Widget(null, 50, 50, UIPivot.Center);
            none.FitToPixels();
            Assert.AreEqual(50, none.width, "no texture: the size stays");
        }

        [Test]
        public void AFixedAspectNarrowsTheDrawRegionAndIgnoresTheBorder()
        {
            UIEngineSpriteWidget wide = Widget(Whole(40, 20), 100, 100, UIPivot.Center);
            UIEngineSpriteWidget tall = Widget(Whole(20, 40), 100, 100, UIPivot.Center);
            wide.fixedAspect = true;
            tall.fixedAspect = true;
            wide.border = new Vector4(0, 10, 0, 10);
            TestHost.DrivenFrameLoop(1, 0.02f);
            AreClose(new Vector4(0, 0.25f, 1, 0.75f), wide.drawRegion, "2:1");
            AreClose(new Vector4(0.25f, 0, 0.75f, 1), tall.drawRegion, "1:2");
            AreClose(new Vector4(-50, -25, 50, 25), wide.drawingRect, "the border does not shrink it");

            // The same region without a fixed aspect: the border of 20 narrows the lerps.
            wide.fixedAspect = false;
            wide.drawRegion = new Vector4(0, 0.25f, 1, 0.75f);
            AreClose(new Vector4(-50, -30, 50, 30), wide.drawingRect, "with the border");
        }

        [Test]
        public void NextSpriteSwitchesOnceAtTheFrameUpdate()
        {
            Sprite first = Whole(10, 10);
            Sprite second = Whole(12, 12);
            UIEngineSpriteWidget w = Widget(first, 10, 10, UIPivot.Center);
            TestHost.DrivenFrameLoop(1, 0.02f);
            w.nextSprite = second;
            Assert.AreSame(first, w.sprite, "not before the frame update");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreSame(second, w.sprite);
            Assert.IsNull(w.nextSprite);
            UIRenderBatch batch = w.drawBatch;
            Assert.IsNotNull(batch, "drawn again");

            // The current sprite only clears the slot: the widget keeps its batch.
            w.nextSprite = second;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsNull(w.nextSprite);
            Assert.AreSame(batch, w.drawBatch);

            // A sprite set directly leaves the batch and rejoins the panel at once, dropping a pending one.
            w.nextSprite = first;
            w.sprite = Whole(14, 14);
            Assert.IsNull(w.nextSprite);
            Assert.AreSame(panel, w.panel, "joined the panel again at once");
            w.sprite = w.sprite;
            Assert.AreSame(panel, w.panel);
        }

        [Test]
        public void TheMaterialShaderAndTextureComeFromTheSpriteTheMaterialOrTheDefault()
        {
            UIEngineSpriteWidget w = Widget(Whole(10, 10), 10, 10, UIPivot.Center);
            Shader tinted = Shader.Find(UITextureWidget.DefaultShaderName);
            Assert.IsNotNull(tinted);
            Assert.AreSame(tinted, w.shader, "found by name");
            Assert.AreSame(w.shader, w.shader, "and kept");
            Assert.AreSame(texture, w.mainTexture, "the sprite's texture");
            Assert.IsFalse(w.premultipliedAlpha);

            Texture2D other = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            assets.Add(other);
            Material material = new Material(Shader.Find("Diffuse"));
            assets.Add(material);
            material.mainTexture = other;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreSame(panel, w.panel);
            w.material = material;
            Assert.IsNull(w.panel, "a new material leaves the panel");
            Assert.AreSame(material.shader, w.shader, "the material's shader");
            Assert.AreSame(texture, w.mainTexture, "the sprite still gives the texture");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreSame(panel, w.panel, "joined again at the frame update");
            w.material = material;
            Assert.AreSame(panel, w.panel, "the same material again changes nothing");

            w.sprite = null;
            Assert.AreSame(other, w.mainTexture, "without a sprite the material's texture");
            w.material = null;
            Assert.IsNull(w.mainTexture);
            Assert.AreSame(tinted, w.shader, "the cached shader again");
        }

        [Test]
        public void PremultipliedAlphaIsTestedOnTheShaderAgainOnlyWhenTheMaterialOrALoneShaderChanges()
        {
            Shader premultiplied = TestHost.CreateShader(
                "Shader \"Test/" + UISpriteAtlas.PremultipliedMarker + " Tinted\" { SubShader { Pass { Color (1,1,1,1) } } }\n");
            assets.Add(premultiplied);
            Material marked = new Material(premultiplied);
            Material plain = new Material(Shader.Find("Diffuse"));
            assets.Add(marked);
            assets.Add(plain);
            UIEngineSpriteWidget w = Widget(Whole(10, 10), 10, 10, UIPivot.Center);
            Assert.IsFalse(w.premultipliedAlpha, "the default shader");
            w.shader = premultiplied;
            Assert.IsTrue(w.premultipliedAlpha, "a lone shader is tested again");
            w.material = plain;
            Assert.IsFalse(w.premultipliedAlpha, "the material's shader");
            w.shader = Shader.Find(UITextureWidget.DefaultShaderName);
            w.shader = premultiplied;
            Assert.IsFalse(w.premultipliedAlpha, "with a material a shader change keeps the answer");
            Assert.AreSame(plain.shader, w.shader);
            w.material = marked;
            Assert.IsTrue(w.premultipliedAlpha);
            w.color = new Color(1, 1, 1, 0.5f);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Color32 c = w.vertexColor;
            Assert.AreEqual(128, c.r, 1, "the colour premultiplied by its alpha");
        }

        [Test]
        public void GeometryComesFromTheUsedRectangleAndTheBorder()
        {
            UIEngineSpriteWidget w = Widget(Trimmed(), 34, 20, UIPivot.BottomLeft);
            w.border = new Vector4(1, 2, 3, 4);
            w.drawMode = UIImageWidget.DrawMode.Sliced;
            int seenOffset = -1;
            UIWidget seenWidget = null;
            w.onGeometryFilled = (widget, offset, p, t, c) =>
            {
                seenWidget = widget;
                seenOffset = offset;
            };
            BetterList<Vector3> positions = new BetterList<Vector3>();
            BetterList<Vector2> uvs = new BetterList<Vector2>();
            BetterList<Color32> colours = new BetterList<Color32>();
            positions.Add(Vector3.zero);
            uvs.Add(Vector2.zero);
            colours.Add(new Color32(0, 0, 0, 0));
            w.WriteGeometry(positions, uvs, colours);
            Assert.AreEqual(1 + 9 * 4, positions.size, "nine cells after the vertex already there");
            Assert.AreSame(w, seenWidget);
            Assert.AreEqual(1, seenOffset);
            Rect outer = w.outerTexRect;
            Rect inner = w.innerTexRect;
            Assert.AreEqual(new Rect(8 / 64f, 16 / 64f, 25 / 64f, 12 / 64f), outer);
            Assert.AreEqual(9 / 64f, inner.xMin, 1e-6f);
            Assert.AreEqual(18 / 64f, inner.yMin, 1e-6f);
            Assert.AreEqual(30 / 64f, inner.xMax, 1e-6f);
            Assert.AreEqual(24 / 64f, inner.yMax, 1e-6f);

            // Without a sprite the material's whole texture.
            Material material = new Material(Shader.Find("Diffuse"));
            assets.Add(material);
            material.mainTexture = texture;
            w.sprite = null;
            w.material = material;
            w.border = Vector4.zero;
            positions.Clear();
            uvs.Clear();
            colours.Clear();
            w.WriteGeometry(positions, uvs, colours);
            Assert.AreEqual(new Rect(0, 0, 1, 1), w.outerTexRect);
            w.material = null;
            positions.Clear();
            w.WriteGeometry(positions, uvs, colours);
            Assert.AreEqual(0, positions.size, "no texture: nothing");
        }
    }
}
