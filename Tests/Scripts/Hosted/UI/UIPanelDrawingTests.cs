using System.Linq;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI.Drawing
{
    // The back-buffer scene with a panel at the origin and an atlas of flat colours; frames of 0.02 s.
    [TestFixture]
    public partial class UIPanelDrawingTests : BackBufferScene
    {
        const float Step = 0.02f;

        UIPanel panel;
        UISpriteAtlas atlas;

        protected override int ColourTolerance { get { return 2; } }

        [SetUp]
        public void MakeScene()
        {
            // Red on the left half, green on the right half of an 8 x 4 texture.
            Texture2D texture = new Texture2D(8, 4, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                    texture.SetPixel(x, y, x < 4 ? Color.red : Color.green);
            texture.Apply();
            made.Add(texture);
            Shader shader = Shader.Find("UI/Toolkit Tinted");
            Assert.IsNotNull(shader, "the toolkit's shader ships with the data");
            Material material = new Material(shader);
            material.mainTexture = texture;
            made.Add(material);
            GameObject atlasObject = Make("atlas");
            atlas = atlasObject.AddComponent<UISpriteAtlas>();
            atlas.SetMaterial(material);
            atlas.GetSpriteList().Add(new UISpriteData { name = "red", x = 0, y = 0, width = 4, height = 4 });
            atlas.GetSpriteList().Add(new UISpriteData { name = "green", x = 4, y = 0, width = 4, height = 4 });

            panel = Make("panel").AddComponent<UIPanel>();
        }

        UISpriteWidget Sprite(string name, Transform parent, float x, float y, int width, int height)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            go.transform.parent = parent;
            go.transform.localPosition = new Vector3(x, y, 0);
            UISpriteWidget sprite = go.AddComponent<UISpriteWidget>();
            sprite.atlas = atlas;
            sprite.spriteName = name;
            sprite.SetSize(width, height);
            return sprite;
        }

        [Test]
        public void AWidgetsEdgesFollowItsWidthAndPivot()
        {
            UISpriteWidget red = Sprite("red", panel.transform, 0, 0, 20, 20);
            Frames(2, Step, 0, 0);
            // Centred and 40 wide: units -20..20, columns 12..51.
            red.SetWidth(40);
            byte[][] seen = Frames(2, Step, 14, 32, 10, 32, 49, 32, 53, 32);
            IsColour(255, 0, 0, seen[0], "inside the left edge");
            IsColour(0, 0, 255, seen[1], "left of it");
            IsColour(255, 0, 0, seen[2], "inside the right edge");
            IsColour(0, 0, 255, seen[3], "right of it");

            // The left pivot keeps the rectangle; a narrower width then pulls the right edge in to unit 6
            // (column 37), and the rectangle stays 20 high (columns 22..41 vertically).
            red.SetPivot(UIPivot.Left);
            Assert.AreEqual(-20, red.transform.localPosition.x);
            red.SetWidth(26);
            seen = Frames(2, Step, 14, 32, 10, 32, 35, 32, 39, 32, 30, 24, 30, 20, 30, 39, 30, 43);
            IsColour(255, 0, 0, seen[0], "the left edge stayed");
            IsColour(0, 0, 255, seen[1], "left of it");
            IsColour(255, 0, 0, seen[2], "inside the new right edge");
            IsColour(0, 0, 255, seen[3], "right of the new edge");
            IsColour(255, 0, 0, seen[4], "inside the bottom edge");
            IsColour(0, 0, 255, seen[5], "below it");
            IsColour(255, 0, 0, seen[6], "inside the top edge");
            IsColour(0, 0, 255, seen[7], "above it");
        }

        [Test]
        public void SpritesDrawTheirTexturesInDepthOrderOverTheBackdrop()
        {
            // Pixel (px, py) of the view shows the unit square from (px - 32, py - 32).
            Sprite("red", panel.transform, 0, 0, 20, 20);
            UISpriteWidget green = Sprite("green", panel.transform, 8, 0, 10, 10);
            green.depth = 1;
            // Red spans -10..10, green 3..13 in both axes' units (green -5..5 vertically).
            byte[][] seen = Frames(3, Step, 40, 32, 26, 26, 44, 32, 5, 5, 60, 60);
            IsColour(0, 255, 0, seen[0], "the green sprite over the red one");
            IsColour(255, 0, 0, seen[1], "the red sprite");
            IsColour(0, 255, 0, seen[2], "green beyond the red");
            IsColour(0, 0, 255, seen[3], "the backdrop");
            IsColour(0, 0, 255, seen[4], "the backdrop");
            Assert.AreEqual(1, UIRenderBatch.CountForPanel(panel), "one material and texture: one batch");

            // A colour and a half alpha blend over what lies below.
            green.color = new Color(1, 1, 1, 0.5f);
            seen = Frames(2, Step, 40, 32);
            IsColour(128, 128, 0, seen[0], "half green over red");
        }

        [Test]
        public void AClippingPanelCutsItsWidgetsAtItsRegion()
        {
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = new Vector4(0, 0, 20, 20);
            Sprite("red", panel.transform, 0, 0, 40, 40);
            byte[][] seen = Frames(3, Step, 32, 32, 40, 32, 45, 32, 32, 45);
            IsColour(255, 0, 0, seen[0], "inside");
            IsColour(255, 0, 0, seen[1], "inside, 2 pixels from the edge");
            IsColour(0, 0, 255, seen[2], "outside");
            IsColour(0, 0, 255, seen[3], "outside, above");

            // Soft edges as wide as the half region: the alpha is the distance inside the region over 10. The
            // pixel centred 5.5 from the middle lies 4.5 inside: 0.45 red over the blue backdrop.
            panel.clipSoftness = new Vector2(10, 10);
            seen = Frames(2, Step, 32 + 5, 32, 32 + 4, 32, 32, 32);
            IsColour(115, 0, 140, seen[0], "4.5 pixels into the soft edge");
            IsColour(140, 0, 115, seen[1], "5.5 pixels into it");
            IsColour(242, 0, 13, seen[2], "the centre pixel, 9.5 inside: 0.95");
        }

        // A shader without a one-level variant clips through the offset-and-scale fallback: the batch puts the
        // region into the main texture's offset and scale and the toolkit's fallback shader cuts there, with the
        // same pixels as the one-level variant gives.
        [Test]
        public void AShaderWithoutAOneLevelVariantClipsThroughTheOffsetAndScaleFallback()
        {
            Material plain = new Material(TestHost.CreateShader(
                "Shader \"Test/Unclipped Tinted\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
                " SubShader { Pass { Color (1,1,1,1) } } }\n"));
            made.Add(plain);
            made.Add(plain.shader);
            plain.mainTexture = atlas.GetMaterial().mainTexture;
            atlas.SetMaterial(plain);
            Shader fallback = TestHost.NameShaderFromSource("Scripts/UI/Shaders/UIToolkitTintedOffsetClip.shader",
                "Test/Unclipped Tinted" + UIRenderBatch.OffsetClipSuffix);
            Assert.IsNotNull(fallback);
            Assert.IsNotNull(Shader.Find("UI/Toolkit Tinted" + UIRenderBatch.OffsetClipSuffix), "it ships with the data");
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = new Vector4(0, 0, 20, 20);
            Sprite("red", panel.transform, 0, 0, 40, 40);
            byte[][] seen = Frames(3, Step, 32, 32, 40, 32, 45, 32, 32, 45);
            IsColour(255, 0, 0, seen[0], "inside");
            IsColour(255, 0, 0, seen[1], "inside, 2 pixels from the edge");
            IsColour(0, 0, 255, seen[2], "outside");
            IsColour(0, 0, 255, seen[3], "outside, above");
            Assert.AreEqual(1, UIRenderBatch.inUse.size);
            Assert.AreSame(fallback, UIRenderBatch.inUse[0].GetComponent<Renderer>().sharedMaterial.shader,
                "the fallback draws");

            panel.clipSoftness = new Vector2(10, 10);
            seen = Frames(2, Step, 32 + 5, 32, 32 + 4, 32, 32, 32);
            IsColour(115, 0, 140, seen[0], "4.5 pixels into the soft edge");
            IsColour(140, 0, 115, seen[1], "5.5 pixels into it");
            IsColour(242, 0, 13, seen[2], "the centre pixel, 9.5 inside: 0.95");
        }

        // A texture of size x size from a colour per texel.
        Material FlatMaterial(int width, int height, System.Func<int, int, Color> colour)
        {
            Texture2D texture = new Texture2D(width, height, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    texture.SetPixel(x, y, colour(x, y));
            texture.Apply();
            made.Add(texture);
            Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
            material.mainTexture = texture;
            made.Add(material);
            return material;
        }

        [Test]
        public void ASlicedSpriteKeepsItsBordersAndARadialFillShowsItsPart()
        {
            // A 32 x 32 frame with 8-pixel borders: red corners, green edges, a white centre.
            atlas.SetMaterial(FlatMaterial(32, 32, (x, y) =>
            {
                bool edgeX = x < 8 || x >= 24;
                bool edgeY = y < 8 || y >= 24;
                return edgeX && edgeY ? Color.red : edgeX || edgeY ? Color.green : Color.white;
            }));
            atlas.GetSpriteList().Add(new UISpriteData
            {
                name = "frame", x = 0, y = 0, width = 32, height = 32, borderLeft = 8, borderRight = 8, borderTop = 8,
                borderBottom = 8,
            });
            UISpriteWidget frame = Sprite("frame", panel.transform, 0, 0, 60, 40);
            frame.drawMode = UIImageWidget.DrawMode.Sliced;
            // The frame spans x -30..30 and y -20..20; its border cells are 8 pixels wide.
            byte[][] seen = Frames(3, Step, 32 - 26, 32 - 16, 32 - 26, 32, 32, 32, 32, 32 + 16, 32 + 26, 32 + 16);
            IsColour(255, 0, 0, seen[0], "bottom-left corner");
            IsColour(0, 255, 0, seen[1], "left edge");
            IsColour(255, 255, 255, seen[2], "centre");
            IsColour(0, 255, 0, seen[3], "top edge");
            IsColour(255, 0, 0, seen[4], "top-right corner");

            // A radial fill of 0.6 over 40 x 40: both left quarters and 0.4 of the bottom-right one.
            frame.drawMode = UIImageWidget.DrawMode.Filled;
            frame.fillShape = UIImageWidget.FillShape.RadialFull;
            frame.fillFraction = 0.6f;
            frame.SetSize(40, 40);
            frame.spriteName = "frame";
            seen = Frames(2, Step, 32 - 5, 32 + 5, 32 + 10, 32 + 10, 32 + 3, 32 - 16, 32 + 15, 32 - 5);
            IsColour(255, 255, 255, seen[0], "top-left quarter");
            IsColour(0, 0, 255, seen[1], "top-right quarter, not filled");
            IsColour(0, 255, 0, seen[2], "the filled part of the bottom-right quarter (the frame's bottom edge)");
            IsColour(0, 0, 255, seen[3], "the cut-away part");
        }

        [Test]
        public void ALabelDrawsItsGlyphsInItsColour()
        {
            // Glyphs 8 x 8 of full coverage on a 16 x 8 font texture, advancing 14 pixels.
            GameObject fontObject = Make("label font");
            UISpriteAtlas fontAtlas = fontObject.AddComponent<UISpriteAtlas>();
            fontAtlas.SetMaterial(FlatMaterial(16, 8, (x, y) => x < 8 ? Color.white : new Color(0, 0, 0, 0)));
            UIFontAsset font = fontObject.AddComponent<UIFontAsset>();
            font.atlas = fontAtlas;
            // A base size of 8: printed at size 8, the glyphs keep their pixels.
            font.glyphSet.charSize = 8;
            font.glyphSet.texWidth = 16;
            font.glyphSet.texHeight = 8;
            foreach (char c in "ab")
            {
                BMGlyph glyph = font.glyphSet.FindGlyph(c, true);
                glyph.width = 8;
                glyph.height = 8;
                glyph.penAdvance = 14;
            }
            GameObject labelObject = new GameObject("label");
            labelObject.layer = Layer;
            labelObject.transform.parent = panel.transform;
            UITextWidget label = labelObject.AddComponent<UITextWidget>();
            label.pivot = UIPivot.TopLeft;
            label.SetSize(40, 20);
            // Placed after the pivot, which keeps the rectangle where it was.
            labelObject.transform.localPosition = new Vector3(-20, 10, 0);
            label.bitmapFont = font;
            label.fontSize = 8;
            label.color = new Color(1, 1, 0, 1);
            label.text = "ab";
            // a spans x -20..-12, b -6..2, both y 2..10.
            byte[][] seen = Frames(3, Step, 32 - 16, 32 + 6, 32 - 9, 32 + 6, 32 - 2, 32 + 6, 32 - 16, 32 - 2);
            Assert.AreEqual(8, label.geometry.positions.size, "filled");
            Assert.AreSame(panel, label.panel);
            Assert.AreEqual(1, UIRenderBatch.CountForPanel(panel));
            IsColour(255, 255, 0, seen[0], "a");
            IsColour(0, 0, 255, seen[1], "the gap");
            IsColour(255, 255, 0, seen[2], "b");
            IsColour(0, 0, 255, seen[3], "below the line");
        }

        [Test]
        public void AMaskTexturePanelShowsItsWidgetsThroughTheMasksAlpha()
        {
            // A 2 x 1 mask: transparent left, opaque right, over a 40 x 40 region.
            Texture2D mask = new Texture2D(2, 1, TextureFormat.RGBA32, false);
            mask.filterMode = FilterMode.Point;
            mask.wrapMode = TextureWrapMode.Clamp;
            mask.SetPixel(0, 0, new Color(1, 1, 1, 0));
            mask.SetPixel(1, 0, new Color(1, 1, 1, 1));
            mask.Apply();
            made.Add(mask);
            panel.clipping = UIPanel.PanelClipping.MaskTexture;
            panel.clipTexture = mask;
            panel.clipRegion = new Vector4(0, 0, 40, 40);
            Sprite("red", panel.transform, 0, 0, 30, 30);
            byte[][] seen = Frames(3, Step, 32 - 8, 32, 32 + 8, 32);
            IsColour(0, 0, 255, seen[0], "under the mask's transparent half");
            IsColour(255, 0, 0, seen[1], "under its opaque half");
        }

        // Two runs of widgets (two materials) make two batches: their queues count up from the panel's start, or
        // all take the start when the mode shares one; each batch's renderer takes the panel's sorting order.
        [TestCase(UIPanel.RenderQueueMode.FromStart, 3100, 3101)]
        [TestCase(UIPanel.RenderQueueMode.SameForAll, 3100, 3100)]
        public void BatchQueuesCountUpFromThePanelsStartUnlessItsModeSharesOne(UIPanel.RenderQueueMode mode, int first, int second)
        {
            panel.renderQueueMode = mode;
            panel.startRenderQueue = 3100;
            panel.sortingOrder = 5;
            Sprite("red", panel.transform, -10, 0, 10, 10);
            UISpriteAtlas plainAtlas = Make("plain atlas").AddComponent<UISpriteAtlas>();
            plainAtlas.SetMaterial(FlatMaterial(2, 2, (x, y) => Color.white));
            plainAtlas.GetSpriteList().Add(new UISpriteData { name = "white", x = 0, y = 0, width = 2, height = 2 });
            UISpriteWidget white = Sprite("red", panel.transform, 10, 0, 10, 10);
            white.atlas = plainAtlas;
            white.spriteName = "white";
            white.depth = 1;
            byte[][] seen = Frames(3, Step, 32 - 10, 32, 32 + 10, 32);
            IsColour(255, 0, 0, seen[0], "the first batch's sprite");
            IsColour(255, 255, 255, seen[1], "the second's");
            Assert.AreEqual(2, UIRenderBatch.CountForPanel(panel));
            UIRenderBatch low = UIRenderBatch.inUse[0], high = UIRenderBatch.inUse[1];
            if (low.minDepth > high.minDepth)
            {
                UIRenderBatch swap = low;
                low = high;
                high = swap;
            }
            Assert.AreEqual(first, low.effectiveRenderQueue);
            Assert.AreEqual(second, high.effectiveRenderQueue);
            Assert.AreEqual(second, high.GetComponent<Renderer>().sharedMaterial.renderQueue);
            Assert.AreEqual(5, low.GetComponent<Renderer>().sortingOrder);
            Assert.AreEqual(5, high.GetComponent<Renderer>().sortingOrder);
        }

        // An inner clipping panel turned about z against the outer one hands the outer region's turn to the
        // shader (sin, cos of 30 degrees) without a word; turned about x, it warns once per drawn frame.
        [TestCase(0, 0, 30, 0.5f, 0.8660254f, 0)]
        [TestCase(20, 0, 0, 0, 1, 2)]
        public void AClippingPanelTurnedOutOfTheScreensPlaneIsReported(float x, float y, float z, float sin, float cos,
                                                                        int warnings)
        {
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = new Vector4(0, 0, 40, 40);
            GameObject innerObject = new GameObject("inner");
            innerObject.layer = Layer;
            made.Add(innerObject);
            innerObject.transform.parent = panel.transform;
            innerObject.transform.localPosition = Vector3.zero;
            innerObject.transform.localEulerAngles = new Vector3(x, y, z);
            UIPanel inner = innerObject.AddComponent<UIPanel>();
            inner.clipping = UIPanel.PanelClipping.SoftEdges;
            inner.clipSoftness = Vector2.zero;
            inner.clipRegion = new Vector4(0, 0, 20, 20);
            Sprite("red", inner.transform, 0, 0, 10, 10);
            Frames(1, Step);
            TestHost.BeginLogCapture();
            Frames(2, Step);
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(warnings, log.Count(l => l.Contains("clips only by its turn about z")), string.Join("\n", log));
            Assert.AreEqual(1, UIRenderBatch.inUse.size);
            Color args = UIRenderBatch.inUse[0].material.GetColor("_ClipArgs1");
            Assert.AreEqual(sin, args.b, 1e-4f, "sin");
            Assert.AreEqual(cos, args.a, 1e-4f, "cos");
        }

        [Test]
        public void NestedClippingPanelsShowOnlyWhereBothRegionsOverlap()
        {
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = new Vector4(0, 0, 40, 40);
            GameObject innerObject = new GameObject("inner");
            innerObject.layer = Layer;
            innerObject.transform.parent = panel.transform;
            innerObject.transform.localPosition = Vector3.zero;
            UIPanel inner = innerObject.AddComponent<UIPanel>();
            inner.clipping = UIPanel.PanelClipping.SoftEdges;
            inner.clipSoftness = Vector2.zero;
            inner.clipRegion = new Vector4(15, 0, 20, 20);
            Sprite("red", inner.transform, 0, 0, 60, 60);
            // The inner region spans x 5..25, the outer one -20..20.
            byte[][] seen = Frames(3, Step, 32 + 7, 32, 32 + 22, 32, 32 + 2, 32, 32 + 17, 32 + 12);
            Assert.AreEqual(2, inner.GetClipCount());
            IsColour(255, 0, 0, seen[0], "inside both");
            IsColour(0, 0, 255, seen[1], "inside the inner region only");
            IsColour(0, 0, 255, seen[2], "inside the outer region only");
            IsColour(0, 0, 255, seen[3], "above the inner region");
        }
        // Twelve rows of 10 (a sliced sprite and a label each) in a scroll view clipped to units -20..20,
        // coloured red, green, white in turn; a vertical indicator beside the view is set to its end.
        [Test]
        public void AScrollViewSetByItsIndicatorShowsItsLastRowsInsideItsClipRegion()
        {
            Texture2D cells = new Texture2D(12, 4, TextureFormat.RGBA32, false);
            cells.filterMode = FilterMode.Point;
            cells.wrapMode = TextureWrapMode.Clamp;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 12; ++x)
                    cells.SetPixel(x, y, x < 4 ? Color.red : x < 8 ? Color.green : Color.white);
            cells.Apply();
            made.Add(cells);
            atlas.GetMaterial().mainTexture = cells;
            atlas.GetSpriteList().Add(new UISpriteData { name = "white", x = 8, y = 0, width = 4, height = 4 });
            foreach (UISpriteData cell in atlas.GetSpriteList())
            {
                cell.borderLeft = 1;
                cell.borderRight = 1;
                cell.borderTop = 1;
                cell.borderBottom = 1;
            }
            string[] names = { "red", "green", "white" };

            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = new Vector4(0, 0, 40, 40);
            UIScrollArea view = panel.gameObject.AddComponent<UIScrollArea>();
            view.axes = UIScrollArea.Movement.Vertical;
            view.barVisibility = UIScrollArea.ShowCondition.Always;
            TestBitmapFont font = new TestBitmapFont();
            try
            {
                for (int i = 0; i < 12; ++i)
                {
                    UISpriteWidget row = Sprite(names[i % 3], panel.transform, 0, 15 - 10 * i, 36, 10);
                    row.drawMode = UIImageWidget.DrawMode.Sliced;
                    UITextWidget label = Make("label " + i).AddComponent<UITextWidget>();
                    label.transform.parent = row.transform;
                    label.transform.localPosition = new Vector3(12, 0, 0);
                    label.bitmapFont = font.font;
                    label.text = "ab";
                    label.SetSize(10, 8);
                    label.depth = 1;
                }
                GameObject side = Make("bar panel");
                side.AddComponent<UIPanel>().depth = 1;
                UIScrollIndicator bar = Make("bar").AddComponent<UIScrollIndicator>();
                bar.transform.parent = side.transform;
                bar.direction = UIProgressControl.Direction.TopToBottom;
                bar.foreground = Sprite("red", bar.transform, 26, 0, 6, 40);
                // The bar announces its value when it starts, which places the content.
                bar.value = 0;
                view.verticalBar = bar;
                view.enabled = false;
                view.enabled = true;

                // At the start the first row (red) fills the top of the view and the bar's upper third shows.
                byte[][] seen = Frames(3, Step, 22, 47, 58, 47, 58, 17);
                IsColour(255, 0, 0, seen[0], "the first row at the top");
                IsColour(255, 0, 0, seen[1], "the bar's region at its start");
                IsColour(0, 0, 255, seen[2], "the rest of the bar");
                Assert.AreEqual(1 / 3f, bar.handleSize, 1e-4f);

                bar.value = 1;
                // Rows 8 to 11 (white, red, green, white) now fill units 20 down to -20; row 7 above the
                // region is cut off.
                seen = Frames(3, Step, 22, 47, 22, 37, 22, 27, 22, 17, 22, 56, 22, 8, 58, 47, 58, 17);
                IsColour(255, 255, 255, seen[0], "row 8");
                IsColour(255, 0, 0, seen[1], "row 9");
                IsColour(0, 255, 0, seen[2], "row 10");
                IsColour(255, 255, 255, seen[3], "row 11");
                IsColour(0, 0, 255, seen[4], "row 7 lies outside the region");
                IsColour(0, 0, 255, seen[5], "below the last row");
                IsColour(0, 0, 255, seen[6], "the bar's top after the move");
                IsColour(255, 0, 0, seen[7], "the bar's region at its end");
                Assert.AreEqual(80, panel.transform.localPosition.y, 1e-3f);
            }
            finally
            {
                font.Destroy();
            }
        }
    }

    public class UIFrameReader : MonoBehaviour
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
}
