using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI.Drawing
{
    // A UI camera drawing into a 128 x 128 render texture, one unit one pixel (pixel
    // (px, py) shows the unit square from (px - 64, py - 64)), clearing to black, and a panel at the origin.
    // The atlas is a 64 x 64 point-sampled texture of four 32 x 32 sprites: "red" and "green" flat, "frame"
    // with borders of 8 whose nine cells each have their own colour, and "quads" with four coloured
    // quarters, so that slices, tiles and mirroring show.
    [TestFixture]
    public class UISpriteDrawingTests : RenderTextureScene
    {
        UIPanel panel;
        UISpriteAtlas atlas;

        static readonly Color32 QuarterBottomLeft = new Color32(255, 0, 0, 255);
        static readonly Color32 QuarterBottomRight = new Color32(0, 255, 0, 255);
        static readonly Color32 QuarterTopLeft = new Color32(0, 0, 255, 255);
        static readonly Color32 QuarterTopRight = new Color32(255, 255, 255, 255);

        // The frame's cell (i, j), counted from the left and the bottom: red i / 2, green j / 2, and blue
        // full in the centre, a quarter elsewhere.
        static Color Cell(int i, int j)
        {
            return new Color(i * 0.5f, j * 0.5f, i == 1 && j == 1 ? 1 : 0.25f, 1);
        }

        static Color32 Cell32(int i, int j)
        {
            return Cell(i, j);
        }

        static Color Quarter(int lx, int ly)
        {
            Color32 c;
            if (ly < 16)
                c = lx < 16 ? QuarterBottomLeft : QuarterBottomRight;
            else
                c = lx < 16 ? QuarterTopLeft : QuarterTopRight;
            return c;
        }

        [SetUp]
        public void MakeSprites()
        {
            // Texture rows count up from the bottom, sprite records down from the top.
            Texture2D texture = new Texture2D(64, 64, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            for (int y = 0; y < 64; ++y)
            {
                for (int x = 0; x < 64; ++x)
                {
                    Color c;
                    if (x < 32)
                    {
                        c = y >= 32 ? Color.red : Color.green;
                    }
                    else if (y >= 32)
                    {
                        int lx = x - 32;
                        int ly = y - 32;
                        c = Cell(lx < 8 ? 0 : lx >= 24 ? 2 : 1, ly < 8 ? 0 : ly >= 24 ? 2 : 1);
                    }
                    else
                    {
                        c = Quarter(x - 32, y);
                    }
                    texture.SetPixel(x, y, c);
                }
            }
            texture.Apply();
            made.Add(texture);
            Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
            material.mainTexture = texture;
            made.Add(material);
            atlas = Make("atlas").AddComponent<UISpriteAtlas>();
            atlas.SetMaterial(material);
            atlas.GetSpriteList().Add(new UISpriteData { name = "red", x = 0, y = 0, width = 32, height = 32 });
            atlas.GetSpriteList().Add(new UISpriteData { name = "green", x = 0, y = 32, width = 32, height = 32 });
            UISpriteData frame = new UISpriteData { name = "frame" };
            frame.SetRect(32, 0, 32, 32);
            frame.SetBorder(8, 8, 8, 8);
            atlas.GetSpriteList().Add(frame);
            atlas.GetSpriteList().Add(new UISpriteData { name = "quads", x = 32, y = 32, width = 32, height = 32 });

            panel = Make("panel").AddComponent<UIPanel>();
        }

        // A widget with its bottom-left corner at (x, y).
        T Widget<T>(string name, float x, float y, int width, int height) where T : UIWidget
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            go.transform.parent = panel.transform;
            T w = go.AddComponent<T>();
            w.pivot = UIPivot.BottomLeft;
            go.transform.localPosition = new Vector3(x, y, 0);
            w.SetSize(width, height);
            return w;
        }

        UISpriteWidget Sprite(string sprite, float x, float y, int width, int height)
        {
            UISpriteWidget w = Widget<UISpriteWidget>(sprite, x, y, width, height);
            w.atlas = atlas;
            w.spriteName = sprite;
            return w;
        }

        static readonly Color32 Cleared = new Color32(0, 0, 0, 255);

        [Test]
        public void StretchedSlicedTiledAndMirroredSpritesShowTheirTexelsAtHandWorkedPixels()
        {
            // Stretched 40 x 40 at (-60, 20): pixels 4..44 by 84..124, its quarters 20 wide.
            Sprite("quads", -60, 20, 40, 40);
            // Turned by 180 degrees at (0, 20): pixels 64..104 by 84..124.
            Sprite("quads", 0, 20, 40, 40).mirror = UIImageWidget.Mirror.MirrorBoth;
            // Sliced 100 x 40 at (-50, -20) without its centre: pixels 14..114 by 44..84, borders 8.
            UISpriteWidget frame = Sprite("frame", -50, -20, 100, 40);
            frame.drawMode = UIImageWidget.DrawMode.Sliced;
            frame.fillCenter = false;
            // Tiled 96 x 32 at (-48, -60): three tiles at pixels 16, 48 and 80, rows 4..36.
            Sprite("quads", -48, -60, 96, 32).drawMode = UIImageWidget.DrawMode.Tiled;

            byte[][] seen = Frames(3,
                8, 88, 40, 88, 8, 120, 40, 120,
                68, 88, 100, 88, 68, 120, 100, 120,
                17, 47, 17, 64, 64, 47, 64, 64, 111, 81, 64, 81, 111, 64, 17, 81, 111, 47,
                20, 8, 44, 32, 52, 8, 76, 32, 84, 32, 108, 8, 68, 24,
                2, 64, 120, 64);
            int k = 0;
            IsColour(QuarterBottomLeft, seen[k++], "stretched, bottom-left quarter");
            IsColour(QuarterBottomRight, seen[k++], "stretched, bottom-right quarter");
            IsColour(QuarterTopLeft, seen[k++], "stretched, top-left quarter");
            IsColour(QuarterTopRight, seen[k++], "stretched, top-right quarter");
            IsColour(QuarterTopRight, seen[k++], "mirrored both ways: the top-right quarter at the bottom left");
            IsColour(QuarterTopLeft, seen[k++], "mirrored: the top-left quarter at the bottom right");
            IsColour(QuarterBottomRight, seen[k++], "mirrored: the bottom-right quarter at the top left");
            IsColour(QuarterBottomLeft, seen[k++], "mirrored: the bottom-left quarter at the top right");
            IsColour(Cell32(0, 0), seen[k++], "sliced, bottom-left corner");
            IsColour(Cell32(0, 1), seen[k++], "sliced, left edge");
            IsColour(Cell32(1, 0), seen[k++], "sliced, bottom edge");
            IsColour(Cleared, seen[k++], "sliced, the centre left out");
            IsColour(Cell32(2, 2), seen[k++], "sliced, top-right corner");
            IsColour(Cell32(1, 2), seen[k++], "sliced, top edge");
            IsColour(Cell32(2, 1), seen[k++], "sliced, right edge");
            IsColour(Cell32(0, 2), seen[k++], "sliced, top-left corner");
            IsColour(Cell32(2, 0), seen[k++], "sliced, bottom-right corner");
            IsColour(QuarterBottomLeft, seen[k++], "first tile, bottom-left quarter");
            IsColour(QuarterTopRight, seen[k++], "first tile, top-right quarter");
            IsColour(QuarterBottomLeft, seen[k++], "second tile, bottom-left quarter");
            IsColour(QuarterTopRight, seen[k++], "second tile, top-right quarter");
            IsColour(QuarterTopLeft, seen[k++], "third tile, top-left quarter");
            IsColour(QuarterBottomRight, seen[k++], "third tile, bottom-right quarter");
            IsColour(QuarterTopRight, seen[k++], "second tile, top-right quarter, 4 pixels above its seam");
            IsColour(Cleared, seen[k++], "left of every widget");
            IsColour(Cleared, seen[k++], "right of every widget");
        }

        [Test]
        public void AWidgetOfAReplacedAtlasDrawsFromTheReplacement()
        {
            // B: the same sprite names on a yellow texture.
            Texture2D yellow = new Texture2D(64, 64, TextureFormat.RGBA32, false);
            yellow.filterMode = FilterMode.Point;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    yellow.SetPixel(x, y, new Color(1, 1, 0, 1));
            yellow.Apply();
            made.Add(yellow);
            Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
            material.mainTexture = yellow;
            made.Add(material);
            UISpriteAtlas b = Make("replacement").AddComponent<UISpriteAtlas>();
            b.SetMaterial(material);
            b.GetSpriteList().Add(new UISpriteData { name = "red", x = 0, y = 0, width = 32, height = 32 });

            Sprite("red", -20, -20, 40, 40);
            byte[][] seen = Frames(3, 64, 64);
            IsColour(new Color32(255, 0, 0, 255), seen[0], "drawn from A");
            atlas.SetReplacement(b);
            seen = Frames(2, 64, 64);
            IsColour(new Color32(255, 255, 0, 255), seen[0], "drawn from B after the replacement");
            atlas.SetReplacement(null);
            seen = Frames(2, 64, 64);
            IsColour(Cleared, seen[0], "A gave up its material to B: nothing to draw");
        }

        // A texture of two columns: left red, right green, width x height texels.
        Texture2D TwoColours(int width, int height)
        {
            Texture2D t = new Texture2D(width, height, TextureFormat.RGBA32, false);
            t.filterMode = FilterMode.Point;
            t.wrapMode = TextureWrapMode.Clamp;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    t.SetPixel(x, y, x < width / 2 ? Color.red : Color.green);
            t.Apply();
            made.Add(t);
            return t;
        }

        Texture2D Flat(Color c)
        {
            Texture2D t = new Texture2D(2, 2, TextureFormat.RGBA32, false);
            t.filterMode = FilterMode.Point;
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    t.SetPixel(x, y, c);
            t.Apply();
            made.Add(t);
            return t;
        }

        [Test]
        public void ATextureWidgetShowsItsRectangleAndKeepsItsAspect()
        {
            // The right half of a 64 x 64 texture over 40 x 40 at (-60, 20): only green.
            UITextureWidget half = Widget<UITextureWidget>("half", -60, 20, 40, 40);
            half.mainTexture = TwoColours(64, 64);
            half.uvRect = new Rect(0.5f, 0, 0.5f, 1);
            // A 2:1 texture in 100 x 100 at (-36, -64): pixels 28..128 by 0..100, red left of column 78.
            UITextureWidget wide = Widget<UITextureWidget>("wide", -36, -64, 100, 100);
            wide.mainTexture = TwoColours(64, 32);
            wide.fixedAspect = true;
            // The widget spans rows 0..100: drawn 25..75, empty 0..25 and 75..100.
            byte[][] seen = Frames(3, 8, 88, 40, 120, 24, 104,
                60, 50, 80, 50, 60, 90, 60, 10, 60, 27, 60, 73);
            IsColour(new Color32(0, 255, 0, 255), seen[0], "the right half's left edge");
            IsColour(new Color32(0, 255, 0, 255), seen[1], "its right edge");
            IsColour(new Color32(0, 255, 0, 255), seen[2], "its middle");
            IsColour(new Color32(255, 0, 0, 255), seen[3], "the wide texture's left half");
            IsColour(new Color32(0, 255, 0, 255), seen[4], "its right half");
            IsColour(Cleared, seen[5], "the empty top quarter");
            IsColour(Cleared, seen[6], "the empty bottom quarter");
            IsColour(new Color32(255, 0, 0, 255), seen[7], "2 pixels above the bottom quarter");
            IsColour(new Color32(255, 0, 0, 255), seen[8], "2 pixels below the top quarter");
            Assert.AreEqual(new Vector4(0, 0.25f, 1, 0.75f), wide.drawRegion);

            wide.fixedAspect = false;
            Assert.AreEqual(new Vector4(0, 0, 1, 1), wide.drawRegion);
            seen = Frames(2, 60, 90);
            IsColour(new Color32(255, 0, 0, 255), seen[0], "the whole rectangle again");
        }

        [Test]
        public void ATextureSwapAloneInItsBatchChangesTheBatchInPlaceAndSharedRebuilds()
        {
            UITextureWidget alone = Widget<UITextureWidget>("alone", -60, 20, 40, 40);
            alone.mainTexture = Flat(Color.red);
            int fills = 0;
            alone.onGeometryFilled = (w, offset, p, t, c) => ++fills;
            byte[][] seen = Frames(3, 40, 104);
            IsColour(new Color32(255, 0, 0, 255), seen[0], "red");
            UIRenderBatch batch = alone.drawBatch;
            Assert.IsNotNull(batch);
            Assert.AreEqual(1, batch.batchedWidgets);
            int before = fills;
            Texture2D blue = Flat(Color.blue);
            alone.mainTexture = blue;
            Assert.AreSame(blue, batch.mainTexture, "the batch took the texture at once");
            seen = Frames(2, 40, 104);
            IsColour(new Color32(0, 0, 255, 255), seen[0], "blue without a rebuild");
            Assert.AreEqual(before, fills, "nothing was filled again");
            Assert.AreSame(batch, alone.drawBatch);

            // Two widgets of one texture share a batch: a swap leaves it and rebuilds.
            Texture2D green = Flat(Color.green);
            UITextureWidget first = Widget<UITextureWidget>("first", 0, -60, 30, 30);
            UITextureWidget second = Widget<UITextureWidget>("second", 30, -60, 30, 30);
            first.mainTexture = green;
            second.mainTexture = green;
            first.depth = 5;
            second.depth = 6;
            int shared = 0;
            first.onGeometryFilled = (w, offset, p, t, c) => ++shared;
            seen = Frames(3, 80, 20, 110, 20);
            IsColour(new Color32(0, 255, 0, 255), seen[0], "first");
            IsColour(new Color32(0, 255, 0, 255), seen[1], "second");
            Assert.AreSame(first.drawBatch, second.drawBatch);
            Assert.AreEqual(2, first.drawBatch.batchedWidgets);
            int sharedBefore = shared;
            first.mainTexture = blue;
            Assert.IsNull(first.drawBatch, "it left its panel");
            seen = Frames(2, 80, 20, 110, 20);
            Assert.Greater(shared, sharedBefore, "the widget was filled again");
            IsColour(new Color32(0, 0, 255, 255), seen[0], "first, now blue");
            IsColour(new Color32(0, 255, 0, 255), seen[1], "second stays green");
        }

        static Color32 Blend(float t)
        {
            Color bottom = new Color(255 / 255f, 86 / 255f, 0, 1);
            Color top = new Color(249 / 255f, 237 / 255f, 3 / 255f, 1);
            Color c = Color.Lerp(bottom, top, t);
            return new Color32((byte)Mathf.RoundToInt(c.r * 255), (byte)Mathf.RoundToInt(c.g * 255),
                (byte)Mathf.RoundToInt(c.b * 255), 255);
        }

        // A bitmap font of one glyph 'I': 8 x 16 texels of full coverage in the colour given, advancing 10.
        UIFontAsset GlyphFont(string name, Color ink)
        {
            Texture2D t = new Texture2D(16, 16, TextureFormat.RGBA32, false);
            t.filterMode = FilterMode.Point;
            t.wrapMode = TextureWrapMode.Clamp;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    t.SetPixel(x, y, x < 8 ? ink : new Color(0, 0, 0, 0));
            t.Apply();
            made.Add(t);
            Material m = new Material(Shader.Find("UI/Toolkit Tinted"));
            m.mainTexture = t;
            made.Add(m);
            UIFontAsset font = Make(name).AddComponent<UIFontAsset>();
            font.material = m;
            font.glyphSet.texWidth = 16;
            font.glyphSet.texHeight = 16;
            font.glyphSet.charSize = 16;
            BMGlyph g = font.glyphSet.FindGlyph('I', true);
            g.width = 8;
            g.height = 16;
            g.penAdvance = 10;
            return font;
        }

        // Its top-left corner at (x, y): the glyph covers x..x + 8 and y - 16..y.
        UITextWidget GlyphLabel(UIFontAsset font, float x, float y)
        {
            UITextWidget label = Widget<UITextWidget>("label", 0, 0, 60, 30);
            label.pivot = UIPivot.TopLeft;
            label.transform.localPosition = new Vector3(x, y, 0);
            label.overflowMode = UITextWidget.OverflowMode.Clamp;
            label.SetFontAsset(font);
            label.SetText("I");
            label.effectColor = new Color(1, 0, 0, 1);
            label.depthColor = new Color(0, 0, 1, 1);
            return label;
        }

        // One glyph of the built-in font as the label prints it: its quad from the glyph record, the
        // baseline from ')' as the printer takes it, and its coverage rows top down.
        class EngineGlyph
        {
            public int left, top, width, height;
            public byte[] coverage;
        }

        static EngineGlyph PrintedGlyph(Font font, char ch, int size)
        {
            font.RequestCharactersInTexture(")" + ch, size, 0);
            CharacterInfo paren, info;
            Assert.IsTrue(font.GetCharacterInfo(')', out paren, size, 0));
            Assert.IsTrue(font.GetCharacterInfo(ch, out info, size, 0));
            float baseline = Mathf.Round(paren.vert.height + paren.vert.y +
                (size - paren.vert.height - paren.vert.y + paren.vert.y) * 0.5f);
            EngineGlyph g = new EngineGlyph();
            g.left = Mathf.RoundToInt(info.vert.x);
            g.top = Mathf.RoundToInt(info.vert.y - baseline);
            int right = Mathf.RoundToInt(info.vert.x + info.vert.width);
            int bottom = Mathf.RoundToInt(info.vert.y + info.vert.height - baseline);
            int w, h;
            g.coverage = TestText.RenderGlyph(font, ch, size, out w, out h);
            g.width = w;
            g.height = h;
            Assert.AreEqual(w, right - g.left, "the quad is as wide as the glyph's bitmap");
            Assert.AreEqual(h, g.top - bottom, "and as high");
            return g;
        }

        // A copy of the glyph moved by (x, y), up positive, its colour blended from its top edge to its bottom.
        struct Copy
        {
            public float x, y;
            public Color32 top, bottom;

            public Copy(float x, float y, Color32 colour) : this(x, y, colour, colour)
            {
            }

            public Copy(float x, float y, Color32 top, Color32 bottom)
            {
                this.x = x;
                this.y = y;
                this.top = top;
                this.bottom = bottom;
            }
        }

        // The pixel (px, py) over black after the copies, in order, of the glyph printed at the label's
        // top-left corner (lx, ly): each pixel centre samples the texel under it, blended by its coverage
        // and kept in bytes after each copy as the target keeps it.
        static Color32 Composite(EngineGlyph g, float lx, float ly, List<Copy> copies, int px, int py)
        {
            float r = 0, gr = 0, b = 0;
            foreach (Copy c in copies)
            {
                int col = Mathf.FloorToInt(px - 64 + 0.5f - (lx + g.left + c.x));
                int row = Mathf.FloorToInt(ly + g.top + c.y - (py - 64 + 0.5f));
                if (col < 0 || row < 0 || col >= g.width || row >= g.height)
                    continue;
                float a = g.coverage[row * g.width + col] / 255f;
                Color colour = Color.Lerp(c.top, c.bottom, (row + 0.5f) / g.height);
                r = Mathf.Round(r * (1 - a) + colour.r * 255 * a);
                gr = Mathf.Round(gr * (1 - a) + colour.g * 255 * a);
                b = Mathf.Round(b * (1 - a) + colour.b * 255 * a);
            }
            return new Color32((byte)r, (byte)gr, (byte)b, 255);
        }

        static List<Copy> Ring(float lowered, Color32 colour)
        {
            List<Copy> ring = new List<Copy>();
            for (int k = 0; k < 16; ++k)
            {
                float angle = (float)((11.25 + k * 22.5) * System.Math.PI / 180);
                ring.Add(new Copy(5 * Mathf.Sin(angle), 5 * Mathf.Cos(angle) + lowered, colour));
            }
            return ring;
        }

        UITextWidget EngineGlyphLabel(Font font, float x, float y)
        {
            UITextWidget label = Widget<UITextWidget>("engine label", 0, 0, 40, 40);
            label.pivot = UIPivot.TopLeft;
            label.transform.localPosition = new Vector3(x, y, 0);
            label.overflowMode = UITextWidget.OverflowMode.Clamp;
            label.SetFont(font);
            label.SetFontSize(GlyphSize);
            label.SetText("I");
            label.effectColor = new Color(1, 0, 0, 1);
            label.depthColor = new Color(0, 0, 1, 1);
            return label;
        }

        const int GlyphSize = 32;

        [Test]
        public void EngineFontLabelEffectsMatchTheGlyphRecords()
        {
            Font font = TestText.BuiltinFont();
            EngineGlyph g = PrintedGlyph(font, 'I', GlyphSize);
            Texture texture = font.material.mainTexture;
            texture.filterMode = FilterMode.Point;
            try
            {
                Color32 white = new Color32(255, 255, 255, 255);
                Color32 red = new Color32(255, 0, 0, 255);
                Color32 blue = new Color32(0, 0, 255, 255);
                float[] corners = { -56, 58, 8, 58, -56, -4, 8, -4 };
                UITextWidget shadow = EngineGlyphLabel(font, corners[0], corners[1]);
                shadow.effectStyle = UITextWidget.EffectStyle.Shadow;
                shadow.effectDistance = new Vector2(1, 1);
                UITextWidget ring = EngineGlyphLabel(font, corners[2], corners[3]);
                ring.effectStyle = UITextWidget.EffectStyle.RingOutline;
                ring.effectDistance = new Vector2(3, 4);
                UITextWidget deepRing = EngineGlyphLabel(font, corners[4], corners[5]);
                deepRing.effectStyle = UITextWidget.EffectStyle.RingOutline;
                deepRing.effectDistance = new Vector2(3, 4);
                deepRing.depthOffset = -5;
                UITextWidget deepShadow = EngineGlyphLabel(font, corners[6], corners[7]);
                deepShadow.effectStyle = UITextWidget.EffectStyle.Shadow;
                deepShadow.effectDistance = new Vector2(1, 1);
                deepShadow.depthOffset = 4;

                // Draw orders: the effect copies, the depth copy, the glyph; a ring with depth -5 is lowered by 2.
                List<Copy>[] copies = new List<Copy>[4];
                copies[0] = new List<Copy> { new Copy(1, -1, red), new Copy(0, 0, white) };
                copies[1] = Ring(0, red);
                copies[1].Add(new Copy(0, 0, white));
                copies[2] = Ring(-2, red);
                copies[2].Add(new Copy(0, -5, blue));
                copies[2].Add(new Copy(0, 0, white));
                // The shadow's depth copy starts at the shadow block: it copies the shadow and the glyph.
                copies[3] = new List<Copy>
                {
                    new Copy(1, 3, blue), new Copy(0, 4, blue), new Copy(1, -1, red), new Copy(0, 0, white),
                };

                // Pixels by column and row from the glyph's top-left texel: its middle, then around it.
                int midX = g.width / 2, midY = g.height / 2;
                int[][] picks =
                {
                    new[] { midX, midY, g.width, midY, midX, g.height, -1, midY, midX, -1, g.width + 1, g.height + 1 },
                    new[] { midX, midY, -3, midY, g.width + 2, midY, midX, -3, midX, g.height + 3, -2, -2,
                        g.width + 6, midY, midX, g.height + 6 },
                    new[] { midX, midY, midX, g.height + 2, midX, g.height + 4, midX, -2, midX, -3, midX, -4, -3, midY,
                        g.width + 6, midY },
                    new[] { midX, midY, midX, -2, midX, -4, midX, -5, g.width, midY, midX, g.height },
                };
                List<int> points = new List<int>();
                foreach (int[] p in picks)
                    points.AddRange(p);
                int[] pixels = new int[points.Count];
                int n = 0;
                for (int l = 0; l < 4; ++l)
                {
                    for (int i = 0; i < picks[l].Length; i += 2)
                    {
                        pixels[n++] = Mathf.FloorToInt(64 + corners[2 * l] + g.left + picks[l][i]);
                        pixels[n++] = Mathf.FloorToInt(64 + corners[2 * l + 1] + g.top - 1 - picks[l][i + 1]);
                    }
                }
                byte[][] seen = Frames(3, pixels);
                string[] names = { "shadow (1, 1)", "ring (3, 4)", "ring, depth -5", "shadow, depth 4" };
                n = 0;
                int k = 0;
                for (int l = 0; l < 4; ++l)
                {
                    for (int i = 0; i < picks[l].Length; i += 2, n += 2, ++k)
                    {
                        Color32 expected = Composite(g, corners[2 * l], corners[2 * l + 1], copies[l], pixels[n],
                            pixels[n + 1]);
                        IsColour(expected, seen[k], names[l] + " at glyph texel (" + picks[l][i] + ", " +
                            picks[l][i + 1] + "), pixel (" + pixels[n] + ", " + pixels[n + 1] + ")");
                    }
                }

                // The picks show what they are meant to: a solid stem, each effect and the black beyond.
                Color32 stem = Composite(g, corners[0], corners[1], copies[0], pixels[0], pixels[1]);
                IsColour(white, new[] { stem.r, stem.g, stem.b }, "the stem's middle is fully covered");
                Color32 below = Composite(g, corners[0], corners[1], copies[0], pixels[4], pixels[5]);
                Assert.Greater(below.r, 100, "the shadow shows below the glyph");
                int ringAt = picks[0].Length;
                Color32 left = Composite(g, corners[2], corners[3], copies[1], pixels[ringAt + 2],
                    pixels[ringAt + 3]);
                Assert.Greater(left.r, 100, "the ring shows 3 left");
                Color32 beyond = Composite(g, corners[2], corners[3], copies[1], pixels[ringAt + 12],
                    pixels[ringAt + 13]);
                IsColour(Cleared, new[] { beyond.r, beyond.g, beyond.b }, "nothing beyond the radius");
                int deepAt = ringAt + picks[1].Length;
                Color32 depth = Composite(g, corners[4], corners[5], copies[2], pixels[deepAt + 2],
                    pixels[deepAt + 3]);
                Assert.Greater(depth.b, 100, "the depth copy shows below the glyph");
                int upAt = deepAt + picks[2].Length;
                Color32 up = Composite(g, corners[6], corners[7], copies[3], pixels[upAt + 2], pixels[upAt + 3]);
                Assert.Greater(up.b, 100, "the raised depth copy shows above the glyph");
            }
            finally
            {
                // The built-in font's texture is bilinear, as every texture starts.
                texture.filterMode = FilterMode.Bilinear;
            }
        }

        [Test]
        public void AnEngineFontLabelOfStyleThreeBlendsItsGradientOverItsGlyphRows()
        {
            Font font = TestText.BuiltinFont();
            EngineGlyph g = PrintedGlyph(font, 'I', GlyphSize);
            Texture texture = font.material.mainTexture;
            texture.filterMode = FilterMode.Point;
            try
            {
                UITextWidget graded = EngineGlyphLabel(font, -28, 58);
                graded.SetStyleId(3);
                // The quad's corners take the blend at their height in the line: 0 at its foot, 1 at its top.
                Color32 top = Color.Lerp(new Color32(255, 86, 0, 255), new Color32(249, 237, 3, 255),
                    (GlyphSize + g.top) / (float)GlyphSize);
                Color32 bottom = Color.Lerp(new Color32(255, 86, 0, 255), new Color32(249, 237, 3, 255),
                    (GlyphSize + g.top - g.height) / (float)GlyphSize);
                List<Copy> copies = new List<Copy>
                {
                    new Copy(0, -2, new Color32(0, 0, 0, 255)), new Copy(0, 0, top, bottom),
                };
                int midX = g.width / 2;
                int[] rows = { 0, 1, g.height / 2, g.height - 2, g.height - 1, g.height, g.height + 1 };
                int[] pixels = new int[2 * rows.Length];
                for (int i = 0; i < rows.Length; ++i)
                {
                    pixels[2 * i] = 64 - 28 + g.left + midX;
                    pixels[2 * i + 1] = 64 + 58 + g.top - 1 - rows[i];
                }
                byte[][] seen = Frames(3, pixels);
                for (int i = 0; i < rows.Length; ++i)
                {
                    Color32 expected = Composite(g, -28, 58, copies, pixels[2 * i], pixels[2 * i + 1]);
                    IsColour(expected, seen[i], "glyph row " + rows[i] + " of " + g.height);
                }
                Color32 first = Composite(g, -28, 58, copies, pixels[2], pixels[3]);
                Color32 last = Composite(g, -28, 58, copies, pixels[8], pixels[9]);
                Assert.Greater(first.g - last.g, 60, "the second row is yellower than the last but one");
                Assert.Greater(last.r, 240, "and both fully covered");
                Assert.Greater(first.r, 240);
            }
            finally
            {
                texture.filterMode = FilterMode.Bilinear;
            }
        }

        [Test]
        public void LabelEffectsDrawTheirCopiesUnderTheGlyph()
        {
            UIFontAsset font = GlyphFont("white font", Color.white);
            // Shadow (2, 2): the glyph at pixels 24..32 by 88..104, its shadow at 26..34 by 86..102.
            UITextWidget shadow = GlyphLabel(font, -40, 40);
            shadow.effectStyle = UITextWidget.EffectStyle.Shadow;
            shadow.effectDistance = new Vector2(2, 2);
            // A ring of radius 5 around the glyph at pixels 74..82 by 88..104.
            UITextWidget ring = GlyphLabel(font, 10, 40);
            ring.effectStyle = UITextWidget.EffectStyle.RingOutline;
            ring.effectDistance = new Vector2(3, 4);
            // A ring lowered by 2 with a depth copy 5 below the glyph at pixels 24..32 by 48..64.
            UITextWidget deep = GlyphLabel(font, -40, 0);
            deep.effectStyle = UITextWidget.EffectStyle.RingOutline;
            deep.effectDistance = new Vector2(3, 4);
            deep.depthOffset = -5;
            // A font replaced by a green one prints the green glyph (pixels 74..82 by 48..64).
            UIFontAsset replaced = GlyphFont("replaced font", Color.white);
            GlyphLabel(replaced, 10, 0);
            replaced.replacement = GlyphFont("green font", Color.green);
            // Style 3: a gradient from (255, 86, 0) at the bottom of the line to (249, 237, 3) at its top over
            // the glyph at pixels 24..32 by 18..34, with a black shadow 2 below.
            UITextWidget graded = GlyphLabel(font, -40, -30);
            graded.SetStyleId(3);

            byte[][] seen = Frames(3, 28, 96, 33, 90, 22, 96, 28, 107,
                78, 96, 71, 96, 78, 107, 86, 96, 78, 112,
                28, 56, 28, 46, 28, 65, 28, 68,
                78, 56, 70, 56,
                28, 33, 28, 18, 28, 16);
            int k = 0;
            Color32 white = new Color32(255, 255, 255, 255);
            Color32 red = new Color32(255, 0, 0, 255);
            IsColour(white, seen[k++], "shadowed glyph");
            IsColour(red, seen[k++], "its shadow, right and below");
            IsColour(Cleared, seen[k++], "left of it");
            IsColour(Cleared, seen[k++], "above it");
            IsColour(white, seen[k++], "ringed glyph");
            IsColour(red, seen[k++], "the ring, 3 pixels left");
            IsColour(red, seen[k++], "the ring, 3 pixels above");
            IsColour(red, seen[k++], "the ring, 4 pixels right");
            IsColour(Cleared, seen[k++], "beyond the ring's radius");
            IsColour(white, seen[k++], "deep glyph");
            IsColour(new Color32(0, 0, 255, 255), seen[k++], "its depth copy 5 below, over the ring");
            IsColour(red, seen[k++], "the ring above the glyph, lowered by 2 to 66.9");
            IsColour(Cleared, seen[k++], "above the lowered ring (68.9 without the lowering)");
            IsColour(new Color32(0, 255, 0, 255), seen[k++], "the replacement's glyph");
            IsColour(Cleared, seen[k++], "left of it: no effect");
            // The top row's centre lies 15.5 of 16 rows up the line, the bottom row's 0.5.
            IsColour(Blend(15.5f / 16), seen[k++], "the gradient's top row");
            IsColour(Blend(0.5f / 16), seen[k++], "the gradient's bottom row");
            IsColour(Cleared, seen[k++], "the black shadow below");
        }
    }
}
