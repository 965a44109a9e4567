using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    public abstract class TextLayoutFixture
    {
        internal TestBitmapFont test;
        protected readonly BetterList<Vector3> verts = new BetterList<Vector3>();
        protected readonly BetterList<Vector2> uvs = new BetterList<Vector2>();
        protected readonly BetterList<Color32> cols = new BetterList<Color32>();

        [SetUp]
        public void MakeFont()
        {
            test = new TestBitmapFont();
            TextSettings.Reset(test.font);
            verts.Clear();
            uvs.Clear();
            cols.Clear();
        }

        [TearDown]
        public void DropFont()
        {
            TextSettings.Reset(null);
            test.Destroy();
        }

        protected static void Markup(UISymbolMode symbols)
        {
            UITextLayout.markupEnabled = true;
            UITextLayout.symbolMode = symbols;
            UITextLayout.ApplySettings();
        }

        protected void Build(string text)
        {
            verts.Clear();
            uvs.Clear();
            cols.Clear();
            UITextLayout.BuildGeometry(text, verts, uvs, cols);
            Assert.AreEqual(verts.size, uvs.size, text);
            Assert.AreEqual(verts.size, cols.size, text);
        }

        protected static void AreNear(Vector3 expected, Vector3 actual, string message)
        {
            Assert.AreEqual(expected.x, actual.x, 1e-4f, message + " x");
            Assert.AreEqual(expected.y, actual.y, 1e-4f, message + " y");
        }
    }

    [TestFixture]
    public class UITextGlyphTests : TextLayoutFixture
    {
        [Test]
        public void BitmapAdvancesKernOnlyAfterACharacterAndThinSpacesHalveTheSpace()
        {
            // ch, previous, size scale, advance
            float[][] cases =
            {
                new float[] { 'a', 0, 1, 10 }, new float[] { 'b', 0, 1, 12 }, new float[] { 'b', 'a', 1, 10 },
                new float[] { 'b', 'c', 1, 12 }, new float[] { 'b', 'a', 2, 20 }, new float[] { 0x2009, 0, 1, 2 },
                new float[] { 0x2009, 'a', 1, 2 }, new float[] { 0x200A, 0, 1, 3 }, new float[] { 0x200B, 0, 1, 1 },
                new float[] { 'z', 0, 1, 0 }, new float[] { '\n', 'a', 1, 0 },
            };
            foreach (float[] c in cases)
            {
                UITextLayout.sizeScale = c[2];
                Assert.AreEqual(c[3], UITextLayout.GlyphAdvance((int)c[0], (int)c[1]), "char " + c[0] + " after " + c[1]);
            }
        }

        [Test]
        public void BitmapGlyphQuadsComeFromTheDrawingOffsetsAndTexturePixels()
        {
            UITextLayout.GlyphQuad g = UITextLayout.FetchGlyph('b', 'a');
            Assert.AreSame(UITextLayout.scratchGlyph, g);
            Assert.AreEqual(new Vector2(-2, -13), g.quadLow);
            Assert.AreEqual(new Vector2(8, -1), g.quadHigh);
            Assert.AreEqual(new Vector2(10, 12), g.texLow, "rows from the top");
            Assert.AreEqual(new Vector2(20, 0), g.texHigh);
            Assert.AreEqual(10, g.advance);
            Assert.AreEqual(0, g.channelMask);

            UITextLayout.sizeScale = 0.5f;
            g = UITextLayout.FetchGlyph('r', 0);
            Assert.AreEqual(new Vector2(0.5f, -6), g.quadLow);
            Assert.AreEqual(new Vector2(4.5f, -1), g.quadHigh);
            Assert.AreEqual(new Vector2(60, 10), g.texLow, "texture pixels are not scaled");
            Assert.AreEqual(5, g.advance);
            Assert.AreEqual(4, g.channelMask);
            Assert.IsNull(UITextLayout.FetchGlyph('z', 0));
        }

        [Test]
        public void SpacesAreTheFourSpaceCharactersOnly()
        {
            int[] spaces = { 0x20, 0x2009, 0x200A, 0x200B };
            int[] others = { '\n', '\t', 0xA0, 0x2008, 0x200C, 0x3000, 'a' };
            foreach (int ch in spaces)
                Assert.IsTrue(UITextLayout.IsSpaceCharacter(ch), ch.ToString("X"));
            foreach (int ch in others)
                Assert.IsFalse(UITextLayout.IsSpaceCharacter(ch), ch.ToString("X"));
        }

        [Test]
        public void SettingsDeriveTheLineAndSymbolValues()
        {
            UITextLayout.textSize = 20;
            UITextLayout.lineSpacing = 4;
            UITextLayout.letterSpacing = 3;
            UITextLayout.sizeScale = 0.5f;
            UITextLayout.densityFactor = 1.5f;
            UITextLayout.ApplySettings();
            Assert.AreEqual(13, UITextLayout.glyphPixelSize);
            Assert.AreEqual(1.5f, UITextLayout.scaledLetterSpacing);
            Assert.AreEqual(12, UITextLayout.lineAdvance);
            Assert.IsFalse(UITextLayout.symbolsActive, "markup off");
            Markup(UISymbolMode.Plain);
            Assert.IsTrue(UITextLayout.symbolsActive);
            UITextLayout.symbolMode = UISymbolMode.Off;
            UITextLayout.ApplySettings();
            Assert.IsFalse(UITextLayout.symbolsActive);
        }

        [Test]
        public void SymbolsResolveAgainstTheAtlasOnlyOnceTheirSpriteExists()
        {
            Markup(UISymbolMode.Plain);
            BitmapFontSymbol smile = UITextLayout.MatchSymbolAt("a:-)", 1, 4);
            Assert.IsNotNull(smile);
            Assert.AreEqual(15, smile.penAdvance);
            Assert.AreEqual(1, smile.drawOffsetX);
            Assert.AreEqual(3, smile.drawOffsetY);
            Assert.AreEqual(new Rect(0.125f, 0.6875f, 0.1875f, 0.1875f), smile.textureRect);
            Assert.IsNull(UITextLayout.MatchSymbolAt("a:-", 1, 3), "the text ends inside the symbol");
            Assert.IsNull(UITextLayout.MatchSymbolAt("a:-)", 1, 3), "the given length ends inside it");

            BitmapFontSymbol wink = new BitmapFontSymbol { characters = ";)", symbolSprite = "wink" };
            Assert.IsFalse(wink.Resolve(test.atlas));
            Assert.IsFalse(wink.Resolve(null));
            test.atlas.GetSpriteList().Add(new UISpriteData { name = "wink", x = 0, y = 0, width = 6, height = 4 });
            Assert.IsTrue(wink.Resolve(test.atlas), "a missing sprite is looked up again");
            Assert.AreEqual(6, wink.penAdvance);

            BitmapFontSymbol noSprite = new BitmapFontSymbol { characters = "x" };
            Assert.IsFalse(noSprite.Resolve(test.atlas));
            test.atlas.SetMaterial(null);
            BitmapFontSymbol untextured = new BitmapFontSymbol { characters = "w", symbolSprite = "wink" };
            Assert.IsFalse(untextured.Resolve(test.atlas), "an atlas without a texture");
        }

        [Test]
        public void TheFontAssetAnswersWithoutAGlyphTableAndTakesItsRegionFromItsSprite()
        {
            UIFontAsset font = test.font;
            Assert.AreEqual(16, font.defaultSize);
            Assert.AreEqual(new Rect(0, 0, 1, 1), font.uvRect, "no sprite name");
            test.atlas.GetSpriteList().Add(new UISpriteData
            {
                name = "glyphs", x = 16, y = 0, width = 30, height = 14,
                paddingLeft = 2, paddingRight = 0, paddingTop = 1, paddingBottom = 1,
            });
            font.glyphSet.spriteName = "glyphs";
            Assert.AreEqual(UIMath.PixelRectToUV(new Rect(14, -1, 32, 16), 64, 64), font.uvRect, "the padded sprite");

            font.glyphSet = null;
            Assert.AreEqual(1, font.texWidth);
            Assert.AreEqual(1, font.texHeight);
            font.defaultSize = 22;
            Assert.AreEqual(22, font.defaultSize);
            Assert.IsFalse(font.isDynamic);

            GameObject other = new GameObject("other font");
            try
            {
                UIFontAsset second = other.AddComponent<UIFontAsset>();
                font.replacement = font;
                Assert.IsNull(font.replacement, "a font does not replace itself");
                font.replacement = second;
                second.replacement = font;
                Assert.AreEqual(font, second.replacement);
                Assert.IsNull(font.replacement, "the reverse link is cleared");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(other);
            }
        }
    }

    [TestFixture]
    public class UITextMeasureAndWrapTests : TextLayoutFixture
    {
        [Test]
        public void PrintedSizesSumAdvancesAndKernAcrossLineFeeds()
        {
            // text, letter spacing, fit width, width, height
            object[][] cases =
            {
                new object[] { "ab", 1f, 1000000, 21f, 16f },
                // A line feed keeps the line's trailing spacing in the width.
                new object[] { "ab\n", 1f, 1000000, 22f, 32f },
                new object[] { "a\nb", 0f, 1000000, 10f, 32f },
                new object[] { "cab", 0f, 1000000, 31f, 16f },
                new object[] { "aaa", 0f, 25, 20f, 32f },
                new object[] { "", 0f, 1000000, 0f, 0f },
                new object[] { "[b]a[/b]", 0f, 1000000, 10f, 16f },
            };
            UITextLayout.markupEnabled = true;
            foreach (object[] c in cases)
            {
                UITextLayout.letterSpacing = (float)c[1];
                UITextLayout.fitWidth = (int)c[2];
                UITextLayout.ApplySettings();
                Vector2 size = UITextLayout.MeasureText((string)c[0]);
                Assert.AreEqual((float)c[3], size.x, 1e-4f, "width of " + c[0].ToString().Replace("\n", "\\n"));
                Assert.AreEqual((float)c[4], size.y, 1e-4f, "height of " + c[0]);
            }
        }

        [Test]
        public void TheFittingTailCountsASymbolOnceAndIndexesTheText()
        {
            Markup(UISymbolMode.Plain);
            // "ab:-)": advances 10, 10, then the symbol's 15 and two zeros.
            int[][] cases =
            {
                new[] { 1000, 0 }, new[] { 25, 1 }, new[] { 20, 2 }, new[] { 15, 2 }, new[] { 14, 3 }, new[] { 0, 0 },
            };
            foreach (int[] c in cases)
            {
                UITextLayout.fitWidth = c[0];
                Assert.AreEqual(c[1], UITextLayout.FitOffset("ab:-)"), "fit width " + c[0]);
                Assert.AreEqual(0, UITextLayout.advanceList.size);
            }
            UITextLayout.fitWidth = 20;
            Assert.AreEqual(":-)", UITextLayout.TailThatFits("ab:-)"));
            UITextLayout.fitWidth = 1000;
            Assert.AreEqual("ab:-)", UITextLayout.TailThatFits("ab:-)"));
            UITextLayout.fitWidth = 20;
            Assert.AreEqual(3, UITextLayout.FitOffset("ab\nab"), "a line feed counts 0 and keeps its index");
        }

        [Test]
        public void WrappingBreaksAtSpacesAndReportsWhatDidNotFit()
        {
            string wide = new string(TestBitmapFont.Wide, 5);
            // text, fit width, fit height, line limit, keep length, result, fitted
            object[][] cases =
            {
                new object[] { "ab ab ab", 45, 1000, 0, false, "ab ab\nab", true },
                new object[] { "aaaaa", 25, 1000, 0, false, "aa\naa\na", false },
                new object[] { wide, 25, 1000, 0, false, "\u3042\u3042\n\u3042\u3042\n\u3042", true },
                new object[] { "a\nb\na", 100, 1000, 2, false, "a\nb", true },
                new object[] { "a\nb\na\nb", 100, 48, 0, false, "a\nb\na", false },
                new object[] { "ab ab", 1000, 1000, 1, false, "ab ab", true },
                new object[] { "ab ab", 25, 1000, 1, false, "ab ", false },
                new object[] { "aaaaa", 25, 1000, 0, true, "aaaaa", false },
                new object[] { "ab ab ab", 45, 1000, 0, true, "ab ab\nab", true },
                new object[] { "ab", 0, 1000, 0, false, "", false },
                new object[] { "ab", 100, 10, 0, false, "", false },
            };
            foreach (object[] c in cases)
            {
                UITextLayout.fitWidth = (int)c[1];
                UITextLayout.fitHeight = (int)c[2];
                UITextLayout.lineLimit = (int)c[3];
                string result;
                bool fitted = UITextLayout.WrapToLines((string)c[0], out result, (bool)c[4]);
                string name = c[0] + " in " + c[1] + " x " + c[2] + ", limit " + c[3] + (((bool)c[4]) ? ", keeping" : "");
                Assert.AreEqual((string)c[5], result, name);
                Assert.AreEqual((bool)c[6], fitted, name);
            }
        }

        [Test]
        public void WrappingSkipsMarkupAndBreaksBeforeAWordThatDoesNotFit()
        {
            UITextLayout.markupEnabled = true;
            UITextLayout.fitWidth = 31;
            UITextLayout.ApplySettings();
            string result;
            Assert.IsTrue(UITextLayout.WrapToLines("[ff0000]ab[-] cab", out result));
            Assert.AreEqual("[ff0000]ab[-]\ncab", result);
        }

        [Test]
        public void LineBreaksReplaceATrailingSpaceOrAppend()
        {
            System.Text.StringBuilder b = new System.Text.StringBuilder("ab ");
            UITextLayout.BreakLine(b);
            Assert.AreEqual("ab\n", b.ToString());
            b = new System.Text.StringBuilder(" ");
            UITextLayout.BreakLine(b);
            Assert.AreEqual(" \n", b.ToString(), "a lone space is kept");
            b = new System.Text.StringBuilder("ab");
            UITextLayout.BreakLine(b);
            Assert.AreEqual("ab\n", b.ToString());
            b = new System.Text.StringBuilder("ab");
            UITextLayout.BreakLineKeepingLength(b);
            Assert.AreEqual("ab", b.ToString());
            b = new System.Text.StringBuilder("ab\u2009");
            UITextLayout.BreakLineKeepingLength(b);
            Assert.AreEqual("ab\n", b.ToString());
        }
    }
}
