using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // An image widget whose border, texture and premultiplied flag a test sets.
    public class FillProbeWidget : UIImageWidget
    {
        public Vector4 testBorder;
        public Texture testTexture;
        public bool testPremultiplied;

        public override Vector4 border
        {
            get { return testBorder; }
        }

        public override Texture mainTexture
        {
            get { return testTexture; }
        }

        public override bool premultipliedAlpha
        {
            get { return testPremultiplied; }
        }
    }

    [TestFixture]
    public class UIImageWidgetFillTests
    {
        static readonly Rect Whole = new Rect(0, 0, 1, 1);

        GameObject go;
        FillProbeWidget widget;
        Texture2D texture;
        readonly BetterList<Vector3> verts = new BetterList<Vector3>();
        readonly BetterList<Vector2> uvs = new BetterList<Vector2>();
        readonly BetterList<Color32> cols = new BetterList<Color32>();

        [SetUp]
        public void Make()
        {
            go = new GameObject("image");
            widget = go.AddComponent<FillProbeWidget>();
            widget.pivot = UIPivot.BottomLeft;
            widget.SetSize(100, 50);
            texture = new Texture2D(100, 50, TextureFormat.RGBA32, false);
            widget.testTexture = texture;
        }

        [TearDown]
        public void Drop()
        {
            NerraEngine.Object.DestroyImmediate(go);
            NerraEngine.Object.DestroyImmediate(texture);
        }

        int Fill(UIImageWidget.DrawMode mode, Rect outer, Rect inner)
        {
            verts.Clear();
            uvs.Clear();
            cols.Clear();
            widget.drawMode = mode;
            widget.FillByMode(verts, uvs, cols, outer, inner);
            Assert.AreEqual(verts.size, uvs.size);
            Assert.AreEqual(verts.size, cols.size);
            Assert.AreEqual(0, verts.size % 4);
            return verts.size / 4;
        }

        void Quad(int q, float x0, float y0, float x1, float y1, string what)
        {
            Vector3 a = verts[4 * q];
            Vector3 b = verts[4 * q + 2];
            Assert.AreEqual(x0, a.x, 1e-3f, what + " left");
            Assert.AreEqual(y0, a.y, 1e-3f, what + " bottom");
            Assert.AreEqual(x1, b.x, 1e-3f, what + " right");
            Assert.AreEqual(y1, b.y, 1e-3f, what + " top");
        }

        void Uv(int q, float u0, float v0, float u1, float v1, string what)
        {
            Vector2 a = uvs[4 * q];
            Vector2 b = uvs[4 * q + 2];
            Assert.AreEqual(u0, a.x, 1e-4f, what + " u left");
            Assert.AreEqual(v0, a.y, 1e-4f, what + " v bottom");
            Assert.AreEqual(u1, b.x, 1e-4f, what + " u right");
            Assert.AreEqual(v1, b.y, 1e-4f, what + " v top");
        }

        [Test]
        public void StretchedIsOneQuadInVertexOrderAndRememberedRectangles()
        {
            Rect outer = new Rect(0.1f, 0.2f, 0.3f, 0.4f);
            Rect inner = new Rect(0.15f, 0.25f, 0.1f, 0.1f);
            Assert.AreEqual(1, Fill(UIImageWidget.DrawMode.Stretched, outer, inner));
            Assert.AreEqual(new Vector3(0, 0, 0), verts[0]);
            Assert.AreEqual(new Vector3(0, 50, 0), verts[1]);
            Assert.AreEqual(new Vector3(100, 50, 0), verts[2]);
            Assert.AreEqual(new Vector3(100, 0, 0), verts[3]);
            Uv(0, 0.1f, 0.2f, 0.4f, 0.6f, "outer");
            Assert.AreEqual(new Vector2(0.1f, 0.6f), uvs[1]);
            Assert.AreEqual(outer, widget.outerTexRect);
            Assert.AreEqual(inner, widget.innerTexRect);

            widget.mirror = UIImageWidget.Mirror.MirrorBoth;
            Vector4 d = widget.drawTexCoords;
            Assert.AreEqual(0.4f, d.x, 1e-6f);
            Assert.AreEqual(0.6f, d.y, 1e-6f);
            Assert.AreEqual(0.1f, d.z, 1e-6f);
            Assert.AreEqual(0.2f, d.w, 1e-6f);
            widget.mirror = UIImageWidget.Mirror.MirrorY;
            d = widget.drawTexCoords;
            Assert.AreEqual(new Vector4(0.1f, 0.6f, 0.4f, 0.2f).ToString(), d.ToString());
        }

        [Test]
        public void FillFractionsClampAndLinearFillsCutThePicture()
        {
            widget.fillFraction = 1.5f;
            Assert.AreEqual(1, widget.fillFraction);
            widget.fillFraction = -1;
            Assert.AreEqual(0, widget.fillFraction);
            widget.fillFraction = 0.0005f;
            Assert.AreEqual(0, Fill(UIImageWidget.DrawMode.Filled, Whole, Whole), "below 0.001");

            widget.fillShape = UIImageWidget.FillShape.Horizontal;
            widget.fillFraction = 0.25f;
            Assert.AreEqual(1, Fill(UIImageWidget.DrawMode.Filled, Whole, Whole));
            Quad(0, 0, 0, 25, 50, "from the left");
            Uv(0, 0, 0, 0.25f, 1, "from the left");
            widget.fillReversed = true;
            Fill(UIImageWidget.DrawMode.Filled, Whole, Whole);
            Quad(0, 75, 0, 100, 50, "from the right");
            Uv(0, 0.75f, 0, 1, 1, "from the right");

            widget.fillShape = UIImageWidget.FillShape.Vertical;
            widget.fillReversed = false;
            Fill(UIImageWidget.DrawMode.Filled, Whole, Whole);
            Quad(0, 0, 0, 100, 12.5f, "from the bottom");
        }

        [Test]
        public void RadialFillsCutTheirQuartersAroundTheCentre()
        {
            widget.fillShape = UIImageWidget.FillShape.RadialFull;
            widget.fillFraction = 1;
            Assert.AreEqual(1, Fill(UIImageWidget.DrawMode.Filled, Whole, Whole), "whole: one uncut quad");
            Quad(0, 0, 0, 100, 50, "whole");
            widget.fillFraction = 0.5f;
            Assert.AreEqual(2, Fill(UIImageWidget.DrawMode.Filled, Whole, Whole), "half: two quarters");
            Quad(0, 0, 0, 50, 25, "bottom-left quarter");
            Quad(1, 0, 25, 50, 50, "top-left quarter");

            // 0.6: the two left quarters, and 0.4 of the bottom-right one, a triangle from the centre down.
            widget.fillFraction = 0.6f;
            Assert.AreEqual(3, Fill(UIImageWidget.DrawMode.Filled, Whole, Whole));
            float cut = 50 + 50 * Mathf.Cos(0.6f * 1.5707964f) / Mathf.Sin(0.6f * 1.5707964f);
            Assert.AreEqual(86.327f, cut, 1e-3f);
            Vector3[] expected = { new Vector3(50, 0), new Vector3(50, 25), new Vector3(cut, 0), new Vector3(cut, 0) };
            for (int i = 0; i < 4; ++i)
            {
                Assert.AreEqual(expected[i].x, verts[8 + i].x, 1e-3f, "cut corner " + i);
                Assert.AreEqual(expected[i].y, verts[8 + i].y, 1e-3f, "cut corner " + i);
            }
            Assert.AreEqual(cut / 100, uvs[10].x, 1e-4f, "the texture is cut with it");

            // fill, reversed, shape -> the quad's four corners
            object[][] cases =
            {
                new object[] { UIImageWidget.FillShape.RadialQuarter, false, new[] { 0f, 0, 100, 25.476f, 100, 25.476f, 100, 0 } },
                new object[] { UIImageWidget.FillShape.RadialQuarter, true, new[] { 0f, 0, 0, 50, 50.953f, 50, 50.953f, 50 } },
                new object[] { UIImageWidget.FillShape.RadialHalf, false, new[] { 0f, 0, 0, 50, 13.673f, 50, 50, 0 } },
                new object[] { UIImageWidget.FillShape.RadialHalf, true, new[] { 50f, 0, 86.327f, 50, 100, 50, 100, 0 } },
            };
            widget.fillFraction = 0.3f;
            foreach (object[] c in cases)
            {
                widget.fillShape = (UIImageWidget.FillShape)c[0];
                widget.fillReversed = (bool)c[1];
                string what = c[0] + (widget.fillReversed ? " reversed" : "");
                Assert.AreEqual(1, Fill(UIImageWidget.DrawMode.Filled, Whole, Whole), what);
                float[] corners = (float[])c[2];
                for (int i = 0; i < 4; ++i)
                {
                    Assert.AreEqual(corners[2 * i], verts[i].x, 1e-3f, what + " corner " + i + " x");
                    Assert.AreEqual(corners[2 * i + 1], verts[i].y, 1e-3f, what + " corner " + i + " y");
                }
            }
        }

        [Test]
        public void SlicedPicturesKeepTheirBordersAndMirrorThem()
        {
            Rect inner = new Rect(0.1f, 0.2f, 0.8f, 0.6f);
            widget.testBorder = Vector4.zero;
            Assert.AreEqual(1, Fill(UIImageWidget.DrawMode.Sliced, Whole, inner), "no border: stretched");
            Quad(0, 0, 0, 100, 50, "stretched");

            widget.testBorder = new Vector4(10, 5, 20, 15);
            Assert.AreEqual(9, Fill(UIImageWidget.DrawMode.Sliced, Whole, inner));
            Quad(0, 0, 0, 10, 5, "bottom-left corner");
            Uv(0, 0, 0, 0.1f, 0.2f, "bottom-left corner");
            Quad(4, 10, 5, 80, 35, "centre");
            Quad(8, 80, 35, 100, 50, "top-right corner");
            widget.centerMode = UIImageWidget.RegionMode.Hidden;
            Assert.AreEqual(8, Fill(UIImageWidget.DrawMode.Sliced, Whole, inner), "without the centre");

            widget.centerMode = UIImageWidget.RegionMode.Stretched;
            widget.mirror = UIImageWidget.Mirror.MirrorX;
            Fill(UIImageWidget.DrawMode.Sliced, Whole, inner);
            Quad(0, 0, 0, 20, 5, "the right border's width drawn on the left");
            Uv(0, 1, 0, 0.9f, 0.2f, "mirrored");
            Quad(8, 90, 35, 100, 50, "the left border's width on the right");
        }

        [Test]
        public void TilesRepeatFromTheBottomLeftAndTheLastOnesAreCut()
        {
            widget.SetSize(250, 50);
            Assert.AreEqual(3, Fill(UIImageWidget.DrawMode.Tiled, Whole, Whole), "100 x 50 tiles over 250 x 50");
            Quad(1, 100, 0, 200, 50, "second tile");
            Quad(2, 200, 0, 250, 50, "last tile, cut");
            Uv(2, 0, 0, 0.5f, 1, "its texture shortened");

            Rect onePixel = new Rect(0, 0, 0.01f, 0.02f);
            Assert.AreEqual(0, Fill(UIImageWidget.DrawMode.Tiled, Whole, onePixel), "a 1-pixel tile is refused");
            widget.testTexture = null;
            Assert.AreEqual(0, Fill(UIImageWidget.DrawMode.Tiled, Whole, Whole), "no texture");
        }

        [Test]
        public void PerRegionFillsDrawEachRegionInItsMode()
        {
            Rect onePixel = new Rect(0, 0, 0.01f, 0.02f);
            widget.testBorder = new Vector4(10, 10, 10, 10);
            widget.centerMode = UIImageWidget.RegionMode.Tiled;
            // Four corners, four stretched edges and the 80 x 30 centre in 1-pixel tiles.
            Assert.AreEqual(8 + 80 * 30, Fill(UIImageWidget.DrawMode.PerRegion, Whole, onePixel));

            Rect tile = new Rect(0.1f, 0.2f, 0.3f, 0.4f);
            widget.centerMode = UIImageWidget.RegionMode.Hidden;
            widget.bottomMode = UIImageWidget.RegionMode.Tiled;
            widget.topMode = UIImageWidget.RegionMode.Hidden;
            widget.leftMode = UIImageWidget.RegionMode.Tiled;
            // Tiles of 30 x 20: the bottom edge (80 wide) in three, the left edge (30 high) in two.
            Assert.AreEqual(4 + 3 + 2 + 1, Fill(UIImageWidget.DrawMode.PerRegion, Whole, tile));
            widget.testBorder = Vector4.zero;
            Assert.AreEqual(1, Fill(UIImageWidget.DrawMode.PerRegion, Whole, tile), "no border: stretched");
        }

        [Test]
        public void BorderedModesHaveEvenLeastSizes()
        {
            widget.testBorder = new Vector4(3, 1, 4, 1);
            Assert.AreEqual(2, widget.minWidth, "stretched");
            widget.drawMode = UIImageWidget.DrawMode.Sliced;
            Assert.AreEqual(8, widget.minWidth, "3 + 4 made even");
            Assert.AreEqual(2, widget.minHeight);
            Assert.IsTrue(widget.hasBorder);
            widget.drawMode = UIImageWidget.DrawMode.PerRegion;
            widget.testBorder = new Vector4(0, 6, 0, 5);
            Assert.AreEqual(2, widget.minWidth);
            Assert.AreEqual(12, widget.minHeight);
            widget.testBorder = Vector4.zero;
            Assert.IsFalse(widget.hasBorder);
        }

        [Test]
        public void VertexColoursTakeTheCumulativeAlphaPremultiplyAndTheColourSpace()
        {
            widget.color = new Color(1, 0.5f, 0.25f, 1);
            widget.cumulativeAlpha = 0.5f;
            Assert.AreEqual(new Color32(255, 127, 63, 127), widget.vertexColor);
            widget.testPremultiplied = true;
            Assert.AreEqual(new Color32(127, 63, 31, 127), widget.vertexColor);

            widget.testPremultiplied = false;
            widget.color = new Color(0.5f, 0.5f, 0.5f, 1);
            widget.cumulativeAlpha = 1;
            bool supported = TestGraphics.SetLinearColorSupported(true);
            int space = TestGraphics.SetColorSpaceSetting(1);
            try
            {
                Assert.AreEqual(ColorSpace.Linear, QualitySettings.activeColorSpace);
                byte expected = (byte)(Mathf.Pow(0.5f, 2.2f) * 255);
                Assert.AreEqual(55, expected);
                Assert.AreEqual(new Color32(expected, expected, expected, 255), widget.vertexColor);
            }
            finally
            {
                TestGraphics.SetColorSpaceSetting(space);
                TestGraphics.SetLinearColorSupported(supported);
            }
            Assert.AreEqual(new Color32(127, 127, 127, 255), widget.vertexColor);
        }
    }
}
