using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // One glyph 'a' of the test font (one quad) on a label with a top-left pivot, so that the printed quad
    // stays where the printer put it.
    [TestFixture]
    public class UITextEffectsTests : TextLayoutFixture
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [TearDown]
        public void Drop()
        {
            foreach (NerraEngine.Object o in made)
            {
                if (o != null)
                    NerraEngine.Object.DestroyImmediate(o);
            }
            made.Clear();
        }

        UITextWidget Label(string text)
        {
            GameObject go = new GameObject("label");
            made.Add(go);
            UITextWidget label = go.AddComponent<UITextWidget>();
            label.pivot = UIPivot.TopLeft;
            label.SetSize(200, 100);
            label.SetFontAsset(test.font);
            label.SetText(text);
            return label;
        }

        void Fill(UITextWidget label)
        {
            verts.Clear();
            uvs.Clear();
            cols.Clear();
            label.WriteGeometry(verts, uvs, cols);
        }

        [Test]
        public void ShadowsRingsAndDepthCopiesReuseThePrintedQuads()
        {
            UITextWidget label = Label("a");
            Fill(label);
            Assert.AreEqual(4, verts.size);
            Vector3 text0 = verts[0];

            label.effectStyle = UITextWidget.EffectStyle.Shadow;
            label.effectDistance = new Vector2(1, 1);
            label.effectColor = new Color(0, 0, 1, 1);
            Fill(label);
            Assert.AreEqual(8, verts.size, "shadow x 2");
            Assert.AreEqual(text0 + new Vector3(1, -1, 0), verts[0], "the shadow first, right and down");
            Assert.AreEqual(new Color32(0, 0, 255, 255), cols[0]);
            Assert.AreEqual(text0, verts[4], "the text drawn over it, unchanged");
            Assert.AreEqual(new Color32(255, 255, 255, 255), cols[4]);

            label.effectStyle = UITextWidget.EffectStyle.RingOutline;
            label.effectDistance = new Vector2(3, 4);
            Fill(label);
            Assert.AreEqual(17 * 4, verts.size, "ring x 17");
            for (int k = 0; k < 16; ++k)
            {
                float angle = (11.25f + k * 22.5f) * ((float)System.Math.PI / 180);
                Vector3 moved = verts[4 * k] - text0;
                Assert.AreEqual(5 * Mathf.Sin(angle), moved.x, 1e-3f, "copy " + k + " x");
                Assert.AreEqual(5 * Mathf.Cos(angle), moved.y, 1e-3f, "copy " + k + " y");
            }
            Assert.AreEqual(text0, verts[64], "the text last");

            // Depth offset -5: the outline copies lower by 2 (-5 / 2 toward zero), a depth copy 5 below
            // the text block first.
            label.depthOffset = -5;
            Fill(label);
            Assert.AreEqual(18 * 4, verts.size);
            Assert.AreEqual(5 * Mathf.Cos(11.25f * ((float)System.Math.PI / 180)) - 2, (verts[0] - text0).y, 1e-3f);
            Assert.AreEqual(text0 + new Vector3(0, -5, 0), verts[64], "the depth copy of the text block");
            Assert.AreEqual(text0, verts[68], "the text on top");

            // Shadow and depth 4: depth copy of shadow and text, shadow, text.
            label.effectStyle = UITextWidget.EffectStyle.Shadow;
            label.effectDistance = new Vector2(1, 1);
            label.depthOffset = 4;
            int reported = -1;
            label.onGeometryFilled = (w, offset, p, t, c) => reported = offset;
            Fill(label);
            Assert.AreEqual(16, verts.size);
            Assert.AreEqual(text0 + new Vector3(1, 3, 0), verts[0], "the depth copy of the shadow");
            Assert.AreEqual(text0 + new Vector3(0, 4, 0), verts[4], "the depth copy of the text");
            Assert.AreEqual(text0 + new Vector3(1, -1, 0), verts[8], "the shadow");
            Assert.AreEqual(text0, verts[12], "the text");
            Assert.AreEqual(8, reported, "the post-fill callback gets where the top blocks start");
        }

        [Test]
        public void EffectAlphaFollowsThePartlyTransparentGlyphAndLinearColoursArePowered()
        {
            UITextWidget label = Label("a");
            label.gradientEnabled = true;
            Color half = new Color(1, 1, 1, 128 / 255f);
            label.gradientTop = half;
            label.gradientBottom = half;
            label.effectStyle = UITextWidget.EffectStyle.Shadow;
            label.effectColor = new Color(0, 0, 0, 1);
            Fill(label);
            Assert.AreEqual(128, cols[4].a, "the glyph");
            Assert.AreEqual(128, cols[0].a, "its shadow keeps its share: 128/255 of the effect's alpha 1");

            label.gradientEnabled = false;
            label.effectStyle = UITextWidget.EffectStyle.None;
            label.color = new Color(0.5f, 0.5f, 0.5f, 1);
            bool linearBefore = TestGraphics.SetLinearColorSupported(true);
            int spaceBefore = TestGraphics.SetColorSpaceSetting(1);
            try
            {
                Assert.AreEqual(ColorSpace.Linear, QualitySettings.activeColorSpace);
                Fill(label);
                Assert.AreEqual(Mathf.RoundToInt(Mathf.Pow(0.5f, 2.2f) * 255), cols[0].r, 1, "0.5 printed as 0.2176");
                Assert.AreEqual(255, cols[0].a, "alpha stays");
            }
            finally
            {
                TestGraphics.SetColorSpaceSetting(spaceBefore);
                TestGraphics.SetLinearColorSupported(linearBefore);
            }
            Fill(label);
            Assert.AreEqual(128, cols[0].r, 1, "gamma space again");
        }

        [Test]
        public void TheTextBlockSitsAtThePivot()
        {
            // 40 pixels of text: two lines of 16 and 4 more each.
            UITextWidget label = Label("a\na");
            label.spacingY = 4;
            label.pivot = UIPivot.Center;
            Vector2 size = label.GetPrintedSize();
            Assert.AreEqual(40, size.y, 1e-4f, "two lines of 20");
            BetterList<Vector3> p = new BetterList<Vector3>();
            p.Add(Vector3.zero);
            Assert.AreEqual(new Vector2(-100, 20), label.ApplyOffset(p, 0), "50 + (40 - 100) x 0.5");
            Assert.AreEqual(new Vector3(-100, 20, 0), p[0]);
            label.pivot = UIPivot.TopLeft;
            Assert.AreEqual(new Vector2(0, 0), label.ApplyOffset(p, 0));
            label.pivot = UIPivot.BottomRight;
            Assert.AreEqual(new Vector2(-200, 40), label.ApplyOffset(p, 0));
        }

        [Test]
        public void TheCaretAndSelectionSampleTheMiddleOfThePlainTexture()
        {
            UITextWidget label = Label("aa aa");
            UIWidgetGeometry caret = new UIWidgetGeometry();
            UIWidgetGeometry selection = new UIWidgetGeometry();
            label.cumulativeAlpha = 0.5f;
            label.PrintOverlay(0, 2, caret, selection, new Color(1, 0, 0, 1), new Color(0, 0, 1, 0.5f));
            Assert.Greater(caret.positions.size, 0);
            Assert.Greater(selection.positions.size, 0);
            Assert.AreEqual(new Vector2(0.5f, 0.5f), caret.texCoords[0]);
            Assert.AreEqual(128, caret.colors[0].a, 1, "alpha x final alpha");
            Assert.AreEqual(64, selection.colors[0].a, 1);
            Assert.AreEqual(caret.positions.size, caret.colors.size);
            label.PrintOverlay(1, 1, caret, selection, Color.red, Color.blue);
            Assert.AreEqual(0, selection.positions.size, "no range: the selection is emptied");
            Assert.Greater(caret.positions.size, 0);
        }

        // A font of its own material, not in an atlas, whose shader names it packed; one glyph 'a'.
        UIFontAsset PackedFont()
        {
            Shader shader = TestHost.CreateShader("Shader \"Test/" + UIFontAsset.PackedMarker +
                " Text\" { SubShader { Pass { Color (1,1,1,1) } } }\n");
            made.Add(shader);
            Material material = new Material(shader);
            made.Add(material);
            GameObject go = new GameObject("packed font");
            made.Add(go);
            UIFontAsset font = go.AddComponent<UIFontAsset>();
            font.material = material;
            font.glyphSet.texWidth = 16;
            font.glyphSet.texHeight = 16;
            font.glyphSet.charSize = 16;
            BMGlyph g = font.glyphSet.FindGlyph('a', true);
            g.width = 8;
            g.height = 16;
            g.penAdvance = 10;
            return font;
        }

        [Test]
        public void APackedFontDrawsNoEffectCopiesGradientOrPostFillCallback()
        {
            UIFontAsset packed = PackedFont();
            Assert.IsTrue(packed.isPacked);
            UITextWidget label = Label("a");
            label.SetFontAsset(packed);
            label.effectStyle = UITextWidget.EffectStyle.RingOutline;
            label.effectDistance = new Vector2(3, 4);
            label.depthOffset = -5;
            label.gradientEnabled = true;
            label.gradientTop = new Color(1, 0, 0, 1);
            label.gradientBottom = new Color(0, 1, 0, 1);
            bool called = false;
            label.onGeometryFilled = (w, offset, p, t, c) => called = true;
            Fill(label);
            Assert.AreEqual(4, verts.size, "the glyph alone");
            Assert.IsFalse(called, "no post-fill callback");
            Assert.AreEqual(cols[0], cols[1], "no gradient");

            // A font replaced by a packed one is packed too; the same label in the atlas font has its copies.
            label.SetFontAsset(test.font);
            Fill(label);
            Assert.AreEqual(18 * 4, verts.size, "ring, depth copy and text");
            Assert.IsTrue(called);
            test.font.replacement = packed;
            try
            {
                called = false;
                Fill(label);
                Assert.AreEqual(4, verts.size, "replaced by the packed font");
                Assert.IsFalse(called);
            }
            finally
            {
                test.font.replacement = null;
            }
        }
    }
}
