using System.Collections.Generic;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.UI
{
    [TestFixture]
    public class BitmapFontDataTests
    {
        [Test]
        public void KerningIsReadFromPairsAtEvenPositionsAndSetOncePerCharacter()
        {
            BMGlyph glyph = new BMGlyph();
            Assert.AreEqual(0, glyph.KerningAfter('a'), "no pairs");
            // The adjustment 97 of the first pair must not be taken for a previous character.
            glyph.kerningPairs = new List<int> { 5, 97, 97, -3 };
            Assert.AreEqual(-3, glyph.KerningAfter(97));
            Assert.AreEqual(97, glyph.KerningAfter(5));
            Assert.AreEqual(0, glyph.KerningAfter(0), "no previous character");
            Assert.AreEqual(0, glyph.KerningAfter(-3));

            glyph.SetKerningAfter(97, 4);
            glyph.SetKerningAfter(97, 6);
            glyph.SetKerningAfter(12, 1);
            CollectionAssert.AreEqual(new[] { 5, 97, 97, 6, 12, 1 }, glyph.kerningPairs);
        }

        [Test]
        public void ClippingKeepsTheVisiblePixelsWhereTheyWere()
        {
            // (x, y, width, height, area) -> (x, y, width, height, drawOffsetX, drawOffsetY)
            int[][] cases =
            {
                new[] { 2, 0, 10, 5, 4, 0, 10, 100, 4, 0, 6, 5, 2, 0 },
                new[] { 2, 3, 10, 8, 0, 5, 100, 9, 2, 5, 10, 4, 0, 2 },
                new[] { 0, 0, 10, 10, 0, 0, 100, 100, 0, 0, 10, 10, 0, 0 },
                new[] { 20, 0, 10, 10, 0, 0, 8, 100, 20, 0, 0, 10, 0, 0 },
            };
            foreach (int[] c in cases)
            {
                BMGlyph glyph = new BMGlyph { x = c[0], y = c[1], width = c[2], height = c[3] };
                glyph.ClipToArea(c[4], c[5], c[6], c[7]);
                int[] got = { glyph.x, glyph.y, glyph.width, glyph.height, glyph.drawOffsetX, glyph.drawOffsetY };
                CollectionAssert.AreEqual(new[] { c[8], c[9], c[10], c[11], c[12], c[13] }, got,
                    "glyph at " + c[0] + ", " + c[1]);
            }

            BitmapFontData empty = new BitmapFontData();
            empty.ClipToArea(0, 0, 1, 1);
            Assert.AreEqual(0, empty.glyphTotal);
        }

        [Test]
        public void TheGlyphIndexIsBuiltOnlyWhileEmpty()
        {
            BitmapFontData data = new BitmapFontData();
            Assert.IsFalse(data.isUsable);
            data.glyphs.Add(new BMGlyph { code = 'a', penAdvance = 7 });
            Assert.AreEqual(7, data.FindGlyph('a').penAdvance);
            data.glyphs.Add(new BMGlyph { code = 'b' });
            Assert.IsNull(data.FindGlyph('b'), "an entry added to the list after the first lookup");

            BMGlyph created = data.FindGlyph('c', true);
            Assert.AreEqual('c', created.code);
            Assert.AreSame(created, data.FindGlyph('c'));
            Assert.AreEqual(3, data.glyphTotal);

            data.Clear();
            Assert.AreEqual(0, data.glyphTotal);
            Assert.IsNull(data.FindGlyph('a'));
            data.glyphs.Add(new BMGlyph { code = 'b' });
            Assert.IsNotNull(data.FindGlyph('b'), "after a clear the index is built again");
        }
    }
}
