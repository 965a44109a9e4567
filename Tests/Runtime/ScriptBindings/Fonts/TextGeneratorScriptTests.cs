using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // The script text generator over the built-in font: the size searches, the fit to the text with anchor
    // and pivot, the character and line lists, the unchanged request, the settings a bitmap font cannot honour,
    // colours and the released generator.
    [TestFixture]
    public class TextGeneratorScriptTests
    {
        Font builtin;
        readonly List<TextGenerator> generators = new List<TextGenerator>();

        [SetUp]
        public void FindTheBuiltinFont()
        {
            builtin = TestText.BuiltinFont();
            Assert.IsNotNull(builtin);
            Assert.IsTrue(builtin.dynamic);
        }

        [TearDown]
        public void DisposeGenerators()
        {
            foreach (TextGenerator generator in generators)
                generator.Dispose();
            generators.Clear();
        }

        TextGenerator Make()
        {
            TextGenerator generator = new TextGenerator();
            generators.Add(generator);
            return generator;
        }

        TextGenerationSettings Settings(int size, int layoutMode, int anchor, Vector2 extents, Vector2 pivot)
        {
            TextGenerationSettings settings = new TextGenerationSettings();
            settings.font = builtin;
            settings.color = Color.white;
            settings.fontSize = size;
            settings.layoutMode = layoutMode;
            settings.anchor = anchor;
            settings.extents = extents;
            settings.pivot = pivot;
            return settings;
        }

        float Advance(char c, int size)
        {
            builtin.RequestCharactersInTexture(c.ToString(), size);
            CharacterInfo info;
            Assert.IsTrue(builtin.GetCharacterInfo(c, out info, size));
            return info.width;
        }

        // The rounded height of one line at the size: the fit to the text's size.
        float LineHeightAt(int size)
        {
            TextGenerator generator = Make();
            Assert.IsTrue(generator.Populate("Hi", Settings(size, 1, 0, Vector2.zero, new Vector2(0, 1))));
            return generator.rectExtentsSize.y;
        }

        [Test]
        public void ShrinkingFromThirtyEndsAtTheSizeWhoseLineFitsTheBox()
        {
            // A box whose height holds a line at 24 pixels but not at 25 (lines grow by more than a pixel a size).
            float at24 = LineHeightAt(24), at25 = LineHeightAt(25);
            Assert.Greater(at25, at24);
            TextGenerator generator = Make();
            Assert.IsTrue(generator.Populate("Hi", Settings(30, 2, 0, new Vector2(500, (at24 + at25) / 2), new Vector2(0, 1))));
            Assert.AreEqual(Advance('H', 24), generator.characters[0].width);
            Assert.AreNotEqual(Advance('H', 25), Advance('H', 24), "the sizes are told apart by the advance");
            Assert.AreEqual(3, generator.characterCount);
            Assert.AreEqual(3 * 4, generator.vertexCount);

            // No size fits a box lower than a line at size 1: not valid, every count 0.
            TextGenerator tooSmall = Make();
            Assert.IsFalse(tooSmall.Populate("Hi", Settings(30, 2, 0, new Vector2(500, 0.5f), new Vector2(0, 1))));
            Assert.AreEqual(0, tooSmall.vertexCount);
            Assert.AreEqual(0, tooSmall.characterCount);
            Assert.AreEqual(0, tooSmall.lineCount);
            Assert.AreEqual(0, tooSmall.verts.Count);
        }

        [Test]
        public void FittingTheTextWithALowerRightAnchorAndPivotPutsThatCornerAtTheOrigin()
        {
            TextGenerator generator = Make();
            Assert.IsTrue(generator.Populate("Hello\nworld", Settings(20, 1, 8, new Vector2(3, 3), new Vector2(1, 0))));
            Vector2 size = generator.rectExtentsSize;
            Assert.Greater(size.x, 40.0f);
            Assert.Greater(size.y, 40.0f);
            Assert.AreEqual(2, generator.lineCount);
            Assert.AreEqual(6, generator.lines[1].firstCharIndex);
            // "Hello\nworld": 11 characters, 12 entries; the last is the end of the second line.
            BufferList<UICharInfo> characters = generator.characters;
            Assert.AreEqual(12, characters.Count);
            Assert.AreEqual(0.0f, characters[11].cursorPosition.x, 1e-4f, "the lines end at x = 0");
            float lowest = float.MaxValue, highest = float.MinValue, rightmost = float.MinValue;
            foreach (UIVertex v in generator.verts)
            {
                lowest = Math.Min(lowest, v.position.y);
                highest = Math.Max(highest, v.position.y);
                rightmost = Math.Max(rightmost, v.position.x);
            }
            Assert.LessOrEqual(rightmost, 0.5f);
            Assert.GreaterOrEqual(lowest, -0.5f, "nothing below the origin");
            Assert.Greater(highest, size.y * 0.5f, "y points up");
        }

        [Test]
        public void AnUnchangedRequestDoesNoWorkUntilInvalidated()
        {
            TextGenerator generator = Make();
            TextGenerationSettings settings = Settings(16, 0, 0, new Vector2(300, 100), new Vector2(0, 1));
            Assert.IsTrue(generator.Populate("abc", settings));
            BufferList<UIVertex> verts = generator.verts;
            UIVertex first = verts[0];
            Assert.IsFalse(generator.Populate("abc", settings));
            Assert.AreSame(verts, generator.verts);
            Assert.AreEqual(first.position, generator.verts[0].position);
            generator.Invalidate();
            Assert.IsTrue(generator.Populate("abc", settings));
            Assert.AreSame(verts, generator.verts, "the same list is refilled");
            Assert.IsTrue(generator.Populate("abcd", settings));
            Assert.AreEqual(5 * 4, generator.verts.Count);
        }

        [Test]
        public void ABitmapFontClearsTheOverridesAndTheSizeSearchWithTwoWarnings()
        {
            Font bitmap = new Font();
            try
            {
                TextGenerator generator = Make();
                TextGenerationSettings settings = Settings(12, 3, 0, new Vector2(300, 100), new Vector2(0, 1));
                settings.font = bitmap;
                TextGenerationSettings corrected;
                TestHost.BeginLogCapture();
                corrected = generator.ValidatedSettings(settings);
                string[] messages = TestHost.EndLogCapture();
                Assert.AreEqual(2, messages.Length, string.Join("|", messages));
                Assert.AreEqual(0, corrected.fontSize);
                Assert.AreEqual(0, corrected.fontStyle);
                Assert.AreEqual(0, corrected.layoutMode);
                Assert.AreEqual(12, settings.fontSize, "the settings passed in stay as they are");
                settings.layoutMode = 0;
                TestHost.BeginLogCapture();
                generator.ValidatedSettings(settings);
                Assert.AreEqual(1, TestHost.EndLogCapture().Length);
                settings.font = builtin;
                TestHost.BeginLogCapture();
                Assert.AreEqual(12, generator.ValidatedSettings(settings).fontSize);
                Assert.AreEqual(0, TestHost.EndLogCapture().Length);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(bitmap);
            }
        }

        [Test]
        public void ColoursAreClampedAndShortArraysAreFilledAsFarAsTheyReach()
        {
            TextGenerator generator = Make();
            TextGenerationSettings settings = Settings(16, 0, 0, new Vector2(300, 100), new Vector2(0, 1));
            settings.color = new Color(2.0f, -1.0f, 0.5f, float.NaN);
            Assert.IsTrue(generator.Populate("ab", settings));
            Color32 c = generator.verts[0].color;
            Assert.AreEqual(new byte[] { 255, 0, 128, 0 }, new byte[] { c.r, c.g, c.b, c.a });

            UIVertex[] three = new UIVertex[3];
            Assert.AreEqual(3, generator.GetVerts(three));
            Assert.AreEqual(generator.verts[2].position, three[2].position);
            Assert.AreEqual(0, generator.GetVerts(null));
            Assert.AreEqual(0, generator.GetCharacters(null));
            Assert.AreEqual(1, generator.GetLines(new UILineInfo[2]), "one line");
        }

        [Test]
        public void ADisposedGeneratorRaisesGetRef()
        {
            TextGenerator generator = new TextGenerator();
            generator.Dispose();
            generator.Dispose();
            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => { int n = generator.vertexCount; });
            Assert.AreEqual("GetRef", raised.Message);
            Assert.Throws<NullReferenceException>(() => generator.PopulateAlways("a",
                Settings(16, 0, 0, new Vector2(1, 1), new Vector2(0, 0))));
        }

        [Test]
        public void ABufferListResizesInPlaceOrByDoubling()
        {
            BufferList<int> list = new BufferList<int>(4);
            int[] items = list.Items;
            list.Resize(3);
            Assert.AreSame(items, list.Items, "within the capacity");
            Assert.AreEqual(3, list.Count);
            list[0] = 7;
            list.Resize(5, true);
            Assert.AreEqual(8, list.Items.Length, "doubled");
            Assert.AreEqual(7, list[0]);
            list.Resize(5, false);
            Assert.AreEqual(8, list.Items.Length);
            BufferList<int> empty = new BufferList<int>(0);
            empty.Resize(5);
            Assert.AreEqual(5, empty.Items.Length, "from nothing straight to the need");
            empty.SetCapacity(2, true);
            Assert.AreEqual(2, empty.Count);
        }

        [Test]
        public void ABufferListSearchesOnlyItsCountAndRefusesChanges()
        {
            BufferList<int> list = new BufferList<int>(4);
            list.Resize(2);
            list[0] = 1;
            list[1] = 2;
            Assert.IsFalse(list.Contains(0), "the spare capacity holds zeros");
            Assert.AreEqual(1, list.IndexOf(2));
            Assert.IsTrue(list.IsReadOnly);
            Assert.Throws<NotSupportedException>(() => list.Add(3));
            Assert.Throws<NotSupportedException>(() => list.Clear());
            Assert.Throws<NotSupportedException>(() => list.RemoveAt(0));
            IndexOutOfRangeException outside = Assert.Throws<IndexOutOfRangeException>(() => { int v = list[2]; });
            StringAssert.Contains("2", outside.Message);
            Assert.Throws<IndexOutOfRangeException>(() => list[-1] = 0);

            List<int> seen = new List<int>();
            foreach (int value in list)
                seen.Add(value);
            CollectionAssert.AreEqual(new[] { 1, 2 }, seen);
            IEnumerator<int> iterator = list.GetEnumerator();
            iterator.Dispose();
            Assert.IsFalse(iterator.MoveNext(), "nothing after Dispose");
            int[] copy = new int[3];
            list.CopyTo(copy, 1);
            CollectionAssert.AreEqual(new[] { 0, 1, 2 }, copy);
        }
    }
}
