using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UITextGeometryTests : TextLayoutFixture
    {
        [Test]
        public void BoldDrawsFourPassesAndLinesAddTheirOwn()
        {
            Markup(UISymbolMode.Off);
            // text, vertices
            object[][] cases =
            {
                new object[] { "a", 4 }, new object[] { "[b]a", 16 }, new object[] { "[u]a", 8 },
                new object[] { "[b][u]a", 32 }, new object[] { "[s]a[/s]a", 12 }, new object[] { " ", 0 },
                new object[] { "a\u200Ba", 8 }, new object[] { "za", 4 }, new object[] { "\ta", 4 },
            };
            foreach (object[] c in cases)
            {
                Build((string)c[0]);
                Assert.AreEqual((int)c[1], verts.size, (string)c[0]);
            }
            Build("[b]a");
            AreNear(new Vector3(0.75f, -12), verts[0], "first pass");
            float[] offsets = UITextLayout.boldPassOffsets;
            for (int k = 1; k < 4; ++k)
                AreNear(new Vector3(1 + offsets[2 * k], -12 + offsets[2 * k + 1]), verts[4 * k], "pass " + k);
        }

        [Test]
        public void GlyphQuadsMapTheirTexturePixelsIntoTheFontsRegion()
        {
            Build("ab");
            AreNear(new Vector3(1, -12), verts[0], "bottom-left");
            AreNear(new Vector3(1, -2), verts[1], "top-left");
            AreNear(new Vector3(9, -2), verts[2], "top-right");
            AreNear(new Vector3(9, -12), verts[3], "bottom-right");
            AreNear(new Vector3(8, -13), verts[4], "b after a, kerned");
            Assert.AreEqual(new Vector2(0, 1 - 10 / 64f), uvs[0]);
            Assert.AreEqual(new Vector2(0, 1), uvs[1]);
            Assert.AreEqual(new Vector2(8 / 128f, 1), uvs[2]);
            Assert.AreEqual(new Vector2(8 / 128f, 1 - 10 / 64f), uvs[3]);
            Assert.AreEqual(new Color32(255, 255, 255, 255), cols[0]);

            // Without texture coordinates or colours the vertices are still produced.
            verts.Clear();
            UITextLayout.BuildGeometry("ab", verts, null, null);
            Assert.AreEqual(8, verts.size);
            UITextLayout.BuildGeometry("", verts, null, null);
            UITextLayout.BuildGeometry(null, verts, null, null);
            Assert.AreEqual(8, verts.size, "appended, never cleared");
        }

        [Test]
        public void AnUnderlinedSpaceDrawsOnlyItsLineAcrossItsAdvance()
        {
            Markup(UISymbolMode.Off);
            Build("[u] ");
            Assert.AreEqual(4, verts.size);
            AreNear(new Vector3(0, -16), verts[0], "line bottom-left");
            AreNear(new Vector3(0, -14), verts[1], "line top-left");
            AreNear(new Vector3(5, -14), verts[2], "line top-right");
            AreNear(new Vector3(5, -16), verts[3], "line bottom-right");
            // The middle of the line glyph, stretched.
            Assert.AreEqual(45 / 128f, uvs[0].x, 1e-6f);
            Assert.AreEqual(45 / 128f, uvs[2].x, 1e-6f);
            Assert.AreEqual(1 - 22 / 64f, uvs[0].y, 1e-6f);
            Assert.AreEqual(1 - 20 / 64f, uvs[1].y, 1e-6f);

            Build("[s]a");
            AreNear(new Vector3(0, -10), verts[4], "strike-through from the '-' glyph");
            AreNear(new Vector3(10, -8), verts[6], "across the advance");
        }

        [Test]
        public void LinesAlignInTheBox()
        {
            // alignment, box width, text, x of the first vertex
            object[][] cases =
            {
                new object[] { UITextAlignment.Left, 100, "a", 1f },
                new object[] { UITextAlignment.Right, 100, "a", 91f },
                new object[] { UITextAlignment.Right, 5, "a", 1f },
                new object[] { UITextAlignment.Center, 100, "a", 46f },
                new object[] { UITextAlignment.Center, 100, "c", 46f },
                new object[] { UITextAlignment.Center, 101, "a", 46.5f },
                new object[] { UITextAlignment.Center, 101, "c", 46.5f },
                new object[] { UITextAlignment.Center, 6, "c", 1f },
            };
            foreach (object[] c in cases)
            {
                UITextLayout.lineAlignment = (UITextAlignment)c[0];
                UITextLayout.boxWidth = (int)c[1];
                Build((string)c[2]);
                Assert.AreEqual((float)c[3], verts[0].x, 1e-4f, c[0] + " " + c[2] + " in " + c[1]);
            }

            // Each line is aligned by its own width.
            UITextLayout.lineAlignment = UITextAlignment.Right;
            UITextLayout.boxWidth = 100;
            Build("ab\na");
            Assert.AreEqual(81, verts[0].x, 1e-4f);
            Assert.AreEqual(91, verts[8].x, 1e-4f);
        }

        [Test]
        public void JustifiedLinesSpreadTheirGapsButShortOnesStay()
        {
            UITextLayout.lineAlignment = UITextAlignment.Justified;
            UITextLayout.boxWidth = 100;
            Build("aaaaaa");
            Assert.AreEqual(1, verts[0].x, 1e-4f, "a line of 60 % is unchanged");
            Assert.AreEqual(59, verts[22].x, 1e-4f);

            Build("aaaaaaa");
            Assert.AreEqual(1, verts[0].x, 1e-4f, "the first quad stays");
            Assert.AreEqual(46, verts[12].x, 1e-4f, "the middle quad");
            Assert.AreEqual(54, verts[14].x, 1e-4f);
            Assert.AreEqual(91, verts[24].x, 1e-4f, "the last quad ends at its position scaled to the box");
            Assert.AreEqual(99, verts[26].x, 1e-4f);
            Assert.AreEqual(verts[24].x, verts[25].x);
            Assert.AreEqual(verts[26].x, verts[27].x);

            UITextLayout.boxWidth = 14;
            Build("c");
            Assert.AreEqual(1, verts[0].x, 1e-4f, "a single quad");
        }

        [Test]
        public void SubAndSuperscriptsAreThreeQuartersTheSizeAndAdvance()
        {
            Markup(UISymbolMode.Off);
            Build("[sup]a[/sup]a");
            AreNear(new Vector3(0.75f, -9 + 0.8f), verts[0], "superscript bottom-left");
            AreNear(new Vector3(6.75f, -1.5f + 0.8f), verts[2], "superscript top-right");
            AreNear(new Vector3(7.5f + 1, -12), verts[4], "the next glyph after three quarters of the advance");
            Build("[sub]a");
            AreNear(new Vector3(0.75f, -9 - 6.4f), verts[0], "subscript");
        }

        [Test]
        public void MarkupColoursAreComputedPerTag()
        {
            Markup(UISymbolMode.Off);
            Build("a[80]a");
            Assert.AreEqual(255, cols[0].a);
            Assert.AreEqual(128, cols[4].a, 1, "an alpha tag applies at once");

            // The alphas below the top two entries multiply in.
            Build("[FF000080][00FF00][0000FF]a");
            Assert.AreEqual(new Color32(0, 0, 255, 64), cols[0]);
            Build("[FF000080][00FF00][-][-]a");
            Assert.AreEqual(new Color32(255, 255, 255, 255), cols[0], "back to the base colour");

            UITextLayout.baseColor = new Color(0.5f, 0.5f, 0.5f, 1);
            Build("[FF0000]a");
            Assert.AreEqual(new Color32(127, 0, 0, 255), cols[0], "tinted by the label colour");
            Build("[c][FF0000]a");
            Assert.AreEqual(new Color32(255, 0, 0, 255), cols[0], "ignoring the tint");
            Assert.AreEqual(0, UITextLayout.markupColors.size);

            // Premultiplied markup halves the colour with its alpha.
            UITextLayout.baseColor = Color.white;
            UITextLayout.premultiplyMarkupColors = true;
            Build("[FF000080]a");
            Assert.AreEqual(new Color32(128, 0, 0, 64), cols[0]);
        }

        [Test]
        public void ChannelGlyphsAndGradientsColourTheirVertices()
        {
            Build("r");
            Assert.AreEqual(new Color32(255, 124, 124, 124), cols[0], "a glyph in the red channel");

            UITextLayout.useGradient = true;
            UITextLayout.bottomTint = Color.black;
            UITextLayout.topTint = Color.white;
            Build("a");
            // The quad spans y -12 to -2 of a 16 pixel line: a quarter and seven eighths of the way up.
            Assert.AreEqual(63, cols[0].r);
            Assert.AreEqual(223, cols[1].r);
            Assert.AreEqual(223, cols[2].r);
            Assert.AreEqual(63, cols[3].r);
        }

        [Test]
        public void SymbolsDrawTheirSpriteInTheirModesColour()
        {
            Markup(UISymbolMode.Tinted);
            Build("[FF000080]:-)a");
            Assert.AreEqual(8, verts.size, "one quad for three characters");
            AreNear(new Vector3(1, -15), verts[0], "symbol bottom-left");
            AreNear(new Vector3(13, -3), verts[2], "symbol top-right");
            AreNear(new Vector3(16, -12), verts[4], "the glyph after the symbol's advance");
            Assert.AreEqual(new Vector2(0.125f, 0.6875f), uvs[0]);
            Assert.AreEqual(new Vector2(0.3125f, 0.875f), uvs[2]);
            Assert.AreEqual(new Color32(255, 0, 0, 128), cols[0], "tinted");

            Markup(UISymbolMode.Plain);
            Build("[FF000080]:-)");
            Assert.AreEqual(new Color32(255, 255, 255, 128), cols[0], "plain keeps the sprite's colours");

            UITextLayout.markupEnabled = false;
            UITextLayout.ApplySettings();
            Build(":-)");
            Assert.AreEqual(4, verts.size, "without markup the characters print: '-' (the font lacks ':' and ')')");
        }

        [Test]
        public void TextWrapsAtTheFitWidthAndStopsAtAFirstCharacterThatCannotFit()
        {
            Markup(UISymbolMode.Plain);
            UITextLayout.fitWidth = 25;
            Build("aaa");
            AreNear(new Vector3(1, -28), verts[8], "the third glyph on the next line");
            Build(":-):-)");
            AreNear(new Vector3(1, -31), verts[4], "a symbol wraps too");

            UITextLayout.fitWidth = 5;
            Build("[FF0000]a");
            Assert.AreEqual(0, verts.size);
            Assert.AreEqual(0, UITextLayout.markupColors.size);
            Build(":-)");
            Assert.AreEqual(0, verts.size);
            Assert.AreEqual(0, UITextLayout.markupColors.size);
        }

        [Test]
        public void ANegativeLetterSpacingCountsInTheFittingTest()
        {
            UITextLayout.fitWidth = 21;
            UITextLayout.letterSpacing = 1;
            UITextLayout.ApplySettings();
            Build("aa");
            Assert.AreEqual(0, verts[4].y - verts[0].y, 1e-4f, "11 + 10 still fits: a positive spacing is not counted");
            UITextLayout.fitWidth = 18;
            UITextLayout.letterSpacing = -1;
            UITextLayout.ApplySettings();
            Build("aa");
            Assert.AreEqual(0, verts[4].y - verts[0].y, 1e-4f, "9 + 9 fits");
            UITextLayout.fitWidth = 17;
            Build("aa");
            Assert.AreEqual(-16, verts[4].y - verts[0].y, 1e-4f, "9 + 9 does not fit 17");
        }
    }

    [TestFixture]
    public class UITextCaretTests : TextLayoutFixture
    {
        readonly BetterList<int> indices = new BetterList<int>();
        readonly BetterList<Vector3> caret = new BetterList<Vector3>();

        [SetUp]
        public void ClearLists()
        {
            indices.Clear();
            caret.Clear();
        }

        static float[] Xs(BetterList<Vector3> list)
        {
            float[] xs = new float[list.size];
            for (int i = 0; i < list.size; ++i)
                xs[i] = list[i].x;
            return xs;
        }

        [Test]
        public void CaretStopsStandBeforeAndAfterEachCharacter()
        {
            UITextLayout.BuildCaretStops("ab", verts, indices);
            CollectionAssert.AreEqual(new[] { 0, 1, 1, 2 }, indices.ToArray());
            CollectionAssert.AreEqual(new[] { 0f, 10f, 10f, 20f }, Xs(verts));
            Assert.AreEqual(-8, verts[0].y, 1e-4f, "the middle of the line");

            verts.Clear();
            indices.Clear();
            UITextLayout.BuildCaretStops("ab\nab", verts, indices);
            Assert.AreEqual(4, UITextLayout.NearestCharacterIndex(verts, indices, new Vector2(12, -20)), "second line");
            Assert.AreEqual(2, UITextLayout.NearestCharacterIndex(verts, indices, new Vector2(100, -5)),
                "past the end of the first line: before its line feed");
            Assert.AreEqual(0, UITextLayout.NearestCharacterIndex(verts, indices, new Vector2(-50, 100)));
        }

        [Test]
        public void CharacterBoxesIncludeTheirEdgesAndTheEarlierBoxWins()
        {
            UITextLayout.BuildCharacterBoxes("cab", verts, indices);
            Assert.AreEqual(6, verts.size);
            AreNear(new Vector3(11, -16), verts[2], "a's bottom-left");
            AreNear(new Vector3(21, 0), verts[3], "a's top-right");
            // point, index
            float[][] cases =
            {
                new[] { 5f, -8f, 0f }, new[] { 21f, -8f, 1f }, new[] { 25f, -8f, 2f }, new[] { 31f, 0f, 2f },
                new[] { 40f, -8f, 0f }, new[] { 15f, -17f, 0f },
            };
            foreach (float[] c in cases)
                Assert.AreEqual((int)c[2], UITextLayout.CharacterIndexAt(verts, indices, new Vector2(c[0], c[1])),
                    c[0] + ", " + c[1]);

            // A character that does not fit the line moves to the next one.
            verts.Clear();
            indices.Clear();
            UITextLayout.fitWidth = 25;
            UITextLayout.BuildCharacterBoxes("aaa", verts, indices);
            AreNear(new Vector3(0, -32), verts[4], "third box on the second line");
            Assert.AreEqual(2, indices[2]);
        }

        [Test]
        public void ASelectionAcrossALineFeedIsOneQuadPerLine()
        {
            UITextLayout.BuildCaretAndSelection("ab\nab", 1, 4, caret, verts);
            Assert.AreEqual(8, verts.size, "two quads, no narrow one for the line feed");
            AreNear(new Vector3(10, -16), verts[0], "first line from b");
            AreNear(new Vector3(20, 0), verts[2], "to the end of the line");
            AreNear(new Vector3(0, -32), verts[4], "second line from its start");
            AreNear(new Vector3(10, -16), verts[6], "to the end of a");
            Assert.AreEqual(4, caret.size);
            AreNear(new Vector3(9, -32), caret[0], "caret before the second b");
            AreNear(new Vector3(11, -16), caret[2], "two units wide");

            // The reversed range selects the same characters; the caret goes to the end argument.
            verts.Clear();
            caret.Clear();
            UITextLayout.BuildCaretAndSelection("ab\nab", 4, 1, caret, verts);
            Assert.AreEqual(8, verts.size);
            AreNear(new Vector3(9, -16), caret[0], "caret after the first a");
        }

        [Test]
        public void ASelectedLoneLineFeedIsANarrowQuadAtTheEndOfItsLine()
        {
            UITextLayout.BuildCaretAndSelection("ab\nab", 2, 3, null, verts);
            Assert.AreEqual(4, verts.size);
            AreNear(new Vector3(20, -16), verts[0], "bottom-left");
            AreNear(new Vector3(22, 0), verts[2], "top-right");

            // A caret past the text stands after the last character.
            UITextLayout.BuildCaretAndSelection("ab", 9, 9, caret, null);
            AreNear(new Vector3(19, -16), caret[0], "after b");
        }

        [Test]
        public void AlignedCaretAndSelectionMoveWithTheirLines()
        {
            UITextLayout.lineAlignment = UITextAlignment.Right;
            UITextLayout.boxWidth = 100;
            UITextLayout.BuildCaretAndSelection("ab\na", 0, 1, caret, verts);
            AreNear(new Vector3(80, -16), verts[0], "selection on the first line, right-aligned");
            AreNear(new Vector3(90, 0), verts[2], "selection end");
            AreNear(new Vector3(89, -16), caret[0], "caret after a");
        }
    }

    [TestFixture]
    public class UITextEngineFontTests
    {
        readonly BetterList<Vector3> verts = new BetterList<Vector3>();

        [TearDown]
        public void Reset()
        {
            TextSettings.Reset(null);
        }

        [Test]
        public void EngineGlyphsAreRenderedAtTheDensitySizeAndScaledBack()
        {
            Font font = TestGUIStyle.DefaultFont();
            Assert.IsNotNull(font);
            TextSettings.Reset(null);
            UITextLayout.engineFont = font;
            UITextLayout.textSize = 32;
            UITextLayout.densityFactor = 2;
            UITextLayout.markupEnabled = true;
            UITextLayout.symbolMode = UISymbolMode.Tinted;
            UITextLayout.ApplySettings();
            Assert.AreEqual(16, UITextLayout.glyphPixelSize);
            Assert.IsFalse(UITextLayout.symbolsActive, "an engine font has no symbols");

            CharacterInfo paren;
            font.RequestCharactersInTexture(")", 16, 0);
            Assert.IsTrue(font.GetCharacterInfo(')', out paren, 16, 0));
            Assert.AreNotEqual(0, paren.vert.height);
            float top = paren.vert.height + paren.vert.y;
            float expected = Mathf.Round(top + (16 - top + paren.vert.y) * 0.5f);
            Assert.AreEqual(expected, UITextLayout.baselineOffset);

            UITextLayout.RequestGlyphs("A");
            CharacterInfo info;
            Assert.IsTrue(font.GetCharacterInfo('A', out info, 16, 0));
            Assert.Greater(info.width, 0);
            UITextLayout.GlyphQuad g = UITextLayout.FetchGlyph('A', 'V');
            Assert.AreEqual(Mathf.Round(info.vert.x) * 2, g.quadLow.x, 1e-4f);
            Assert.AreEqual(Mathf.Round(info.vert.x + info.vert.width) * 2, g.quadHigh.x, 1e-4f);
            Assert.AreEqual(Mathf.Round(info.vert.height + info.vert.y - expected) * 2, g.quadLow.y, 1e-4f);
            Assert.AreEqual(Mathf.Round(info.vert.y - expected) * 2, g.quadHigh.y, 1e-4f);
            Assert.AreEqual(info.width * 2, g.advance, 1e-4f);
            Assert.AreEqual(new Vector2(info.uv.x, info.uv.y), g.texLow);
            Assert.AreEqual(info.flipped, g.texRotated);
            Assert.AreEqual(info.width * 2, UITextLayout.GlyphAdvance('A', 'V'), 1e-4f, "no kerning");

            UITextLayout.baselineOffset = 99;
            UITextLayout.ApplySettings(false);
            Assert.AreEqual(99, UITextLayout.baselineOffset, "kept without a request");

            // A label of this font lays out and wraps.
            UITextLayout.ApplySettings();
            UITextLayout.BuildGeometry("Ab[b]c", verts, null, null);
            Assert.AreEqual(4 + 4 + 16, verts.size);
            Vector2 size = UITextLayout.MeasureText("Ab\nc");
            Assert.AreEqual(64, size.y, 1e-4f);
        }
    }
}
