using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ImmediateGUI
{
    // The scroll view's group (its capped size, its bars and the client size it reports) and word-wrapped text,
    // whose height follows the width it was placed at.
    [TestFixture]
    public class GUIScrollAndTextItemTests
    {
        GUIStyle verticalBar, horizontalBar;

        [SetUp]
        public void MakeBars()
        {
            // Bars 15 wide after a margin of 1, and 12 high after a margin of 2.
            verticalBar = new GUIStyle();
            TestGUIStyle.SetFixedSize(verticalBar, 15, 0);
            TestGUIStyle.SetOffset(verticalBar, 1, 1, 0, 0, 0);
            horizontalBar = new GUIStyle();
            TestGUIStyle.SetFixedSize(horizontalBar, 0, 12);
            TestGUIStyle.SetOffset(horizontalBar, 1, 0, 0, 2, 0);
        }

        GUIScrollItemGroup Scroll(GUILayoutItem content, params GUILayoutHint[] hints)
        {
            GUIScrollItemGroup group = new GUIScrollItemGroup();
            Assert.IsTrue(group.canScrollHorizontally && group.canScrollVertically && group.isVertical);
            group.horizontalScrollbarStyle = horizontalBar;
            group.verticalScrollbarStyle = verticalBar;
            group.ApplyHints(hints);
            group.AddItem(content);
            return group;
        }

        static GUILayoutItem Block(float minWidth, float maxWidth, float height)
        {
            GUILayoutItem item = new GUILayoutItem(minWidth, maxWidth, height, height, GUIStyle.none);
            item.stretchWidth = item.stretchHeight = 0;
            return item;
        }

        [Test]
        public void ContentWiderThanTheViewShowsTheHorizontalBarAndIsPlacedAtItsOwnWidth()
        {
            GUILayoutItem content = Block(500, 500, 20);
            GUIScrollItemGroup group = Scroll(content);
            group.MeasureWidth();
            Assert.AreEqual(500f, group.measuredMinWidth);
            group.PlaceHorizontally(0, 300);
            Assert.IsTrue(group.showHorizontalScrollbar);
            Assert.AreEqual(500f, group.clientWidth);
            Assert.AreEqual(300f, group.rect.width);
            Assert.AreEqual(500f, content.rect.width);

            group.MeasureHeight();
            // The bar's 12 + 2 under the content; the minimum then capped.
            Assert.AreEqual(34f, group.maxHeight);
            Assert.AreEqual(32f, group.minHeight);
            group.PlaceVertically(0, 100);
            Assert.AreEqual(86f, group.clientHeight, "the view less the bar");
            Assert.AreEqual(100f, group.rect.height);

            // Wide enough: no bar, the client is the view.
            GUIScrollItemGroup fits = Scroll(Block(200, 200, 20));
            fits.MeasureWidth();
            fits.PlaceHorizontally(0, 300);
            Assert.IsFalse(fits.showHorizontalScrollbar);
            Assert.AreEqual(300f, fits.clientWidth);
        }

        [Test]
        public void TheMinimumIsCappedAt32UnlessAHintSetsIt()
        {
            var cases = new[]
            {
                new { content = 500f, hints = new GUILayoutHint[0], minW = 32f, maxW = 500f, minH = 32f, stretch = true },
                new { content = 20f, hints = new GUILayoutHint[0], minW = 20f, maxW = 20f, minH = 20f, stretch = true },
                new { content = 500f, hints = new[] { GUILayout.Width(400) }, minW = 400f, maxW = 400f, minH = 32f, stretch = false },
                new { content = 500f, hints = new[] { GUILayout.MinHeight(300) }, minW = 32f, maxW = 500f, minH = 300f, stretch = true },
                new { content = 500f, hints = new[] { GUILayout.Height(40) }, minW = 32f, maxW = 500f, minH = 40f, stretch = true },
            };
            foreach (var c in cases)
            {
                GUIScrollItemGroup group = Scroll(Block(c.content, c.content, c.content), c.hints);
                group.stretchWidth = 1;
                group.MeasureWidth();
                string what = c.content + " with " + c.hints.Length + " hints";
                Assert.AreEqual(c.minW, group.minWidth, "min width, " + what);
                Assert.AreEqual(c.maxW, group.maxWidth, "max width, " + what);
                Assert.AreEqual(c.stretch, group.stretchWidth != 0, "stretch, " + what);
                // The placement works with the measured sizes again.
                group.PlaceHorizontally(0, 1000);
                Assert.AreEqual(c.content, group.minWidth, "placed, " + what);
                group.MeasureHeight();
                Assert.AreEqual(c.minH, group.minHeight, "min height, " + what);
            }
        }

        [Test]
        public void ContentTallerThanTheViewNarrowsTheClientByTheVerticalBarButNotBelowItsMinimum()
        {
            foreach (float minimum in new[] { 100f, 290f })
            {
                GUILayoutItem content = Block(minimum, minimum, 500);
                GUIScrollItemGroup group = Scroll(content);
                group.MeasureWidth();
                group.PlaceHorizontally(0, 300);
                Assert.AreEqual(300f, group.clientWidth);
                group.MeasureHeight();
                group.PlaceVertically(0, 200);
                Assert.AreEqual(Math.Max(300f - 16f, minimum), group.clientWidth, "content " + minimum);
                Assert.AreEqual(300f, group.rect.width);
                Assert.AreEqual(500f, group.clientHeight);
                Assert.AreEqual(200f, group.rect.height);
                Assert.AreEqual(500f, content.rect.height);
                Assert.IsFalse(group.showHorizontalScrollbar);
                Assert.IsFalse(group.showVerticalScrollbar, "the vertical pass leaves the flag");
            }
        }

        const string Paragraph = "Every word of this paragraph wraps onto a new line when the label is narrow enough";

        [Test]
        public void WrappedTextTakesItsHeightAtThePlacedWidthUnlessAHeightHintHoldsIt()
        {
            GUIStyle label = GUIUtility.GetDefaultSkin().label;
            Assert.IsTrue(label.wordWrap, "the built-in label wraps");
            GUIContent content = new GUIContent(Paragraph);
            float narrow = label.CalcHeight(content, 100), wide = label.CalcHeight(content, 200);
            Assert.Greater(narrow, wide, "more lines at 100 pixels");

            GUIWrappedTextItem free = new GUIWrappedTextItem(label, content, null);
            content.text = "changed";
            Assert.AreEqual(Paragraph, free.content.text, "the content is copied");
            free.MeasureWidth();
            float min, max;
            label.CalcMinMaxWidth(free.content, out min, out max);
            Assert.AreEqual(new[] { min, max }, new[] { free.minWidth, free.maxWidth });
            foreach (float width in new[] { 100f, 200f })
            {
                free.PlaceHorizontally(0, width);
                free.MeasureHeight();
                float expected = width == 100 ? narrow : wide;
                Assert.AreEqual(new[] { expected, expected }, new[] { free.minHeight, free.maxHeight }, "at " + width);
            }

            GUIWrappedTextItem held = new GUIWrappedTextItem(label, new GUIContent(Paragraph), new[] { GUILayout.Height(30) });
            GUIWrappedTextItem floor = new GUIWrappedTextItem(label, new GUIContent(Paragraph), new[] { GUILayout.MinHeight(70) });
            held.MeasureWidth();
            foreach (float width in new[] { 100f, 200f })
            {
                held.PlaceHorizontally(0, width);
                held.MeasureHeight();
                Assert.AreEqual(new[] { 30f, 30f }, new[] { held.minHeight, held.maxHeight }, "held at " + width);
            }
            // A minimum hint of 70 raises the maximum too, so both are forced.
            floor.PlaceHorizontally(0, 100);
            floor.MeasureHeight();
            Assert.AreEqual(new[] { 70f, 70f }, new[] { floor.minHeight, floor.maxHeight });

            // A width hint is kept; only a zero is filled in.
            GUIWrappedTextItem sized = new GUIWrappedTextItem(label, new GUIContent(Paragraph), new[] { GUILayout.Width(80) });
            sized.MeasureWidth();
            Assert.AreEqual(new[] { 80f, 80f }, new[] { sized.minWidth, sized.maxWidth });
        }
    }
}
