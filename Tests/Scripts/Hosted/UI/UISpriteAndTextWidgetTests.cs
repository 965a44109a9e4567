using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UISpriteWidgetTests
    {
        GameObject atlasObject;
        GameObject go;
        UISpriteAtlas atlas;
        Texture2D texture;
        Material material;
        readonly BetterList<Vector3> verts = new BetterList<Vector3>();
        readonly BetterList<Vector2> uvs = new BetterList<Vector2>();
        readonly BetterList<Color32> cols = new BetterList<Color32>();

        [SetUp]
        public void MakeAtlas()
        {
            atlasObject = new GameObject("two sprites");
            atlas = atlasObject.AddComponent<UISpriteAtlas>();
            texture = new Texture2D(64, 32, TextureFormat.RGBA32, false);
            material = new Material(Shader.Find("Diffuse"));
            material.mainTexture = texture;
            atlas.SetMaterial(material);
            atlas.GetSpriteList().Add(new UISpriteData { name = "small", x = 0, y = 0, width = 16, height = 8 });
            atlas.GetSpriteList().Add(new UISpriteData
            {
                name = "frame", x = 16, y = 8, width = 32, height = 16, borderLeft = 4, borderRight = 6, borderTop = 2,
                borderBottom = 3,
            });
            go = new GameObject("sprite");
        }

        [TearDown]
        public void Drop()
        {
            NerraEngine.Object.DestroyImmediate(go);
            NerraEngine.Object.DestroyImmediate(atlasObject);
            NerraEngine.Object.DestroyImmediate(material);
            NerraEngine.Object.DestroyImmediate(texture);
        }

        void Fill(UIWidget widget)
        {
            verts.Clear();
            uvs.Clear();
            cols.Clear();
            widget.WriteGeometry(verts, uvs, cols);
        }

        [Test]
        public void TheSpritesTextureCoordinatesAreItsPixelRectangleFromTheBottom()
        {
            UISpriteWidget sprite = go.AddComponent<UISpriteWidget>();
            sprite.pivot = UIPivot.BottomLeft;
            sprite.SetSize(32, 16);
            Fill(sprite);
            Assert.AreEqual(0, verts.size, "no atlas, nothing drawn");

            sprite.atlas = atlas;
            sprite.spriteName = "frame";
            Assert.AreSame(texture, sprite.mainTexture);
            Fill(sprite);
            Assert.AreEqual(4, verts.size);
            Assert.AreEqual(new Vector2(0.25f, 0.25f), uvs[0], "left and bottom: rows counted up from the bottom");
            Assert.AreEqual(new Vector2(0.75f, 0.75f), uvs[2]);
            Assert.AreEqual(new Vector3(32, 16, 0), verts[2]);
            Assert.AreEqual(new Vector4(4, 3, 6, 2), sprite.border);

            sprite.spriteName = "small";
            Fill(sprite);
            Assert.AreEqual(new Vector2(0, 0.75f), uvs[0]);
            Assert.AreEqual(new Vector2(0.25f, 1), uvs[2]);
            Assert.AreEqual(Vector4.zero, sprite.border);

            sprite.spriteName = "missing";
            Fill(sprite);
            Assert.AreEqual(0, verts.size, "a name the atlas lacks draws nothing");
        }

        [Test]
        public void ASlicedSpriteUsesItsBordersAndTheAtlasPixelSize()
        {
            UISpriteWidget sprite = go.AddComponent<UISpriteWidget>();
            sprite.atlas = atlas;
            sprite.spriteName = "frame";
            sprite.pivot = UIPivot.BottomLeft;
            sprite.SetSize(100, 40);
            sprite.drawMode = UIImageWidget.DrawMode.Sliced;
            atlas.SetPixelSize(2);
            Assert.AreEqual(2, sprite.pixelScale);
            Assert.AreEqual(20, sprite.minWidth, "(4 + 6) x 2");
            Assert.AreEqual(10, sprite.minHeight, "(3 + 2) x 2");
            Fill(sprite);
            Assert.AreEqual(36, verts.size);
            Assert.AreEqual(new Vector3(8, 6, 0), verts[2], "the bottom-left corner cell, borders doubled");
            Assert.AreEqual((16 + 4) / 64f, uvs[2].x, 1e-6f, "the inner rectangle's left edge");
            Assert.AreEqual(1 - (8 + 16 - 3) / 32f, uvs[2].y, 1e-6f, "its bottom edge");

            atlas.SetPixelSize(1);
            sprite.drawMode = UIImageWidget.DrawMode.Stretched;
            sprite.FitToPixels();
            Assert.AreEqual(32, sprite.width);
            Assert.AreEqual(16, sprite.height);
        }

        [Test]
        public void PaddingIsLeftOutOfTheDrawingRectangle()
        {
            atlas.GetSpriteList().Add(new UISpriteData
            {
                name = "trimmed", x = 0, y = 0, width = 10, height = 10, paddingLeft = 2, paddingRight = 4,
                paddingTop = 3, paddingBottom = 1,
            });
            UISpriteWidget sprite = go.AddComponent<UISpriteWidget>();
            sprite.atlas = atlas;
            sprite.spriteName = "trimmed";
            sprite.pivot = UIPivot.BottomLeft;
            sprite.SetSize(32, 28);
            // 16 x 14 pixels with their padding, drawn at twice the size.
            Vector4 r = sprite.drawingRect;
            Assert.AreEqual(4, r.x, 1e-4f);
            Assert.AreEqual(2, r.y, 1e-4f);
            Assert.AreEqual(32 - 8, r.z, 1e-4f);
            Assert.AreEqual(28 - 6, r.w, 1e-4f);
        }
    }

    [TestFixture]
    public class UITextWidgetTests : TextLayoutFixture
    {
        [Test]
        public void ALabelPlacesItsTextBlockByItsPivot()
        {
            GameObject go = new GameObject("label");
            try
            {
                UITextWidget label = go.AddComponent<UITextWidget>();
                label.bitmapFont = test.font;
                label.fontSize = 16;
                label.pivot = UIPivot.Center;
                label.SetSize(100, 50);
                label.text = "ab";
                label.alignment = UITextAlignment.Left;
                label.WriteGeometry(verts, uvs, cols);
                Assert.AreEqual(8, verts.size);
                Assert.AreEqual(8, uvs.size);
                // The glyph quads of the font, moved to the rectangle's left edge (-50) and, for the centre
                // pivot, the 16-pixel line centred vertically: its top at 8.
                AreNear(new Vector3(1 - 50, -12 + 8), verts[0], "a, bottom-left");
                AreNear(new Vector3(9 - 50, -2 + 8), verts[2], "a, top-right");
                AreNear(new Vector3(8 - 50, -13 + 8), verts[4], "b after a's kerned advance");
                Assert.AreEqual(100, UITextLayout.fitWidth);
                Assert.AreEqual(50, UITextLayout.fitHeight);
                label.alignment = UITextAlignment.Auto;
                verts.Clear();
                label.WriteGeometry(verts, uvs, cols);
                Assert.AreEqual(UITextAlignment.Center, UITextLayout.lineAlignment, "Auto from the centre pivot");
                AreNear(new Vector3(1 + 40 - 50, -12 + 8), verts[0], "centred in the 100 pixels");

                // Right-aligned by its pivot, and wrapped at its width (clamped: a shrinking label would print
                // the unbreakable word smaller instead).
                label.overflowMode = UITextWidget.OverflowMode.Clamp;
                label.pivot = UIPivot.TopRight;
                label.SetSize(20, 50);
                label.text = "aaa";
                verts.Clear();
                uvs.Clear();
                cols.Clear();
                label.WriteGeometry(verts, uvs, cols);
                Assert.AreEqual(UITextAlignment.Right, UITextLayout.lineAlignment);
                AreNear(new Vector3(1 - 20, -12), verts[0], "a full first line");
                AreNear(new Vector3(1 + 10 - 20, -28), verts[8], "the third a on the next line, right-aligned");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(go);
            }
        }
    }
}
