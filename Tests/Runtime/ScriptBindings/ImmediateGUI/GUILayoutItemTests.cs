using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ImmediateGUI
{
    // Item trees measured and placed by the layout passes, with styles whose offsets, fixed sizes and stretch
    // flags the tests set.
    [TestFixture]
    public class GUILayoutItemTests
    {
        static GUILayoutItem Fixed(float width, float height = 10, GUIStyle style = null)
        {
            return new GUILayoutItem(width, width, height, height, style);
        }

        static GUILayoutItem Sized(float minWidth, float maxWidth, GUIStyle style = null)
        {
            return new GUILayoutItem(minWidth, maxWidth, 10, 10, style);
        }

        static GUIStyle WithMargin(int left, int right, int top = 0, int bottom = 0)
        {
            GUIStyle style = new GUIStyle();
            TestGUIStyle.SetOffset(style, 1, left, right, top, bottom);
            style.stretchWidth = false;
            return style;
        }

        static GUILayoutHint Hint(int kind, object value)
        {
            return new GUILayoutHint((GUILayoutHintKind)kind, value);
        }

        static GUILayoutItemGroup Horizontal(params GUILayoutItem[] children)
        {
            GUILayoutItemGroup group = new GUILayoutItemGroup();
            group.isVertical = false;
            foreach (GUILayoutItem child in children)
                group.AddItem(child);
            return group;
        }

        static GUILayoutItemGroup Vertical(params GUILayoutItem[] children)
        {
            GUILayoutItemGroup group = new GUILayoutItemGroup();
            foreach (GUILayoutItem child in children)
                group.AddItem(child);
            return group;
        }

        static void LayOut(GUILayoutItem item, float x, float y, float width, float height)
        {
            item.MeasureWidth();
            item.PlaceHorizontally(x, width);
            item.MeasureHeight();
            item.PlaceVertically(y, height);
        }

        [Test]
        public void AHorizontalGroupSumsWidthsAndSpacingAndStretchesWithinTheSpacingsItFallsShortOf()
        {
            GUILayoutItem first = new GUILayoutItem(10, 10, 5, 5, GUIStyle.none, new[] { Hint(6, 1) });
            GUILayoutItem second = Fixed(20), third = Fixed(30);
            second.stretchWidth = third.stretchWidth = 0;
            GUILayoutItemGroup group = Horizontal(first, second, third);
            group.ApplyHints(new[] { Hint(13, 4) });
            Assert.AreEqual(4f, group.spacing);

            group.MeasureWidth();
            Assert.AreEqual(68f, group.contentMinWidth);
            Assert.AreEqual(68f, group.contentMaxWidth);
            Assert.AreEqual(68f, group.minWidth);
            Assert.AreEqual(1, group.stretchItemsX);

            group.PlaceHorizontally(0, 100);
            // Available 100 - 2 x 4 = 92: the stretching child takes the 24 beyond 68; 8 stay empty.
            Assert.AreEqual(new[] { 0f, 38f, 62f }, new[] { first.rect.x, second.rect.x, third.rect.x });
            Assert.AreEqual(new[] { 34f, 20f, 30f }, new[] { first.rect.width, second.rect.width, third.rect.width });
            Assert.AreEqual(8f, 100 - third.rect.xMax);
        }

        [Test]
        public void WidthsLerpBetweenTheChildrensSizesAndOverrunBelowTheMinimum()
        {
            var cases = new[]
            {
                // width placed, expected child widths, expected starts
                new { width = 10f, widths = new[] { 10f, 20f }, starts = new[] { 0f, 10f } },
                new { width = 45f, widths = new[] { 15f, 30f }, starts = new[] { 0f, 15f } },
                new { width = 60f, widths = new[] { 20f, 40f }, starts = new[] { 0f, 20f } },
                new { width = 200f, widths = new[] { 20f, 40f }, starts = new[] { 0f, 20f } },
            };
            foreach (var c in cases)
            {
                GUILayoutItem a = Sized(10, 20), b = Sized(20, 40);
                a.stretchWidth = b.stretchWidth = 0;
                GUILayoutItemGroup group = Horizontal(a, b);
                group.MeasureWidth();
                group.PlaceHorizontally(0, c.width);
                Assert.AreEqual(c.widths, new[] { a.rect.width, b.rect.width }, "widths at " + c.width);
                Assert.AreEqual(c.starts, new[] { a.rect.x, b.rect.x }, "starts at " + c.width);
            }
        }

        [Test]
        public void PositionsAndWidthsRoundHalvesToEven()
        {
            foreach (float lead in new[] { 2.5f, 3.5f, 1.5f, 0.5f })
            {
                GUILayoutItem a = Fixed(lead), b = Fixed(lead);
                a.stretchWidth = b.stretchWidth = 0;
                GUILayoutItemGroup group = Horizontal(a, b);
                group.MeasureWidth();
                group.PlaceHorizontally(0, 100);
                float even = (float)Math.Round(lead, MidpointRounding.ToEven);
                Assert.AreEqual(even, b.rect.x, "start after " + lead);
                Assert.AreEqual(even, a.rect.width, "width " + lead);
            }
        }

        [Test]
        public void AGroupWithTheEmptyStyleTakesItsChildrensOuterMarginsUnlessAHeightHintMakesThemPadding()
        {
            // Horizontal: the first child's left and the last child's right; the gap between is the larger side.
            GUILayoutItem a = Fixed(10, 10, WithMargin(3, 5)), b = Fixed(20, 10, WithMargin(7, 2));
            GUILayoutItemGroup row = Horizontal(a, b);
            row.MeasureWidth();
            Assert.AreEqual(37f, row.contentMinWidth, "10 + max(5, 7) + 20");
            Assert.AreEqual(new[] { 3, 2 }, new[] { row.margin.left, row.margin.right });
            Assert.AreEqual(37f, row.minWidth, "the margins are outside");
            row.PlaceHorizontally(100, 37);
            Assert.AreEqual(new[] { 100f, 117f }, new[] { a.rect.x, b.rect.x });

            // Vertical: the smallest margins on each side, taken out of the widest child's outer width.
            GUILayoutItem c = Fixed(10, 10, WithMargin(3, 5)), d = Fixed(20, 10, WithMargin(1, 8));
            GUILayoutItemGroup column = Vertical(c, d);
            column.MeasureWidth();
            Assert.AreEqual(new[] { 1, 5 }, new[] { column.margin.left, column.margin.right });
            Assert.AreEqual(29f - 6f, column.contentMinWidth, "max(10 + 8, 20 + 9) less 1 + 5");

            foreach (int kind in new[] { 1, 4, 5 })
            {
                GUILayoutItemGroup hinted = Horizontal(Fixed(10, 10, WithMargin(3, 5)), Fixed(20, 10, WithMargin(7, 2)));
                hinted.ApplyHints(new[] { Hint(kind, 10f) });
                Assert.IsTrue(hinted.heightHinted, "kind " + kind);
                hinted.MeasureWidth();
                Assert.AreEqual(new[] { 0, 0 }, new[] { hinted.margin.left, hinted.margin.right }, "kind " + kind);
                Assert.AreEqual(37f + 3 + 2, hinted.minWidth, "the margins are inner padding, kind " + kind);
            }
        }

        [Test]
        public void AGroupsVerticalMarginsFollowTheWidthHintAndAStyledGroupPadsItsChildren()
        {
            GUILayoutItemGroup column = Vertical(Fixed(10, 10, WithMargin(0, 0, 4, 1)), Fixed(10, 20, WithMargin(0, 0, 2, 6)));
            column.MeasureWidth();
            column.MeasureHeight();
            Assert.AreEqual(new[] { 4, 6 }, new[] { column.margin.top, column.margin.bottom });
            Assert.AreEqual(32f, column.minHeight, "10 + max(1, 2) + 20");

            GUILayoutItemGroup widthHinted = Vertical(Fixed(10, 10, WithMargin(0, 0, 4, 1)), Fixed(10, 20, WithMargin(0, 0, 2, 6)));
            widthHinted.ApplyHints(new[] { Hint(0, 50f) });
            Assert.IsTrue(widthHinted.widthHinted);
            widthHinted.MeasureWidth();
            widthHinted.MeasureHeight();
            Assert.AreEqual(new[] { 0, 0 }, new[] { widthHinted.margin.top, widthHinted.margin.bottom });
            Assert.AreEqual(42f, widthHinted.minHeight, "4 + 32 + 6");

            // A styled vertical group: each child inside the larger of its margin and the padding.
            GUIStyle boxed = new GUIStyle();
            TestGUIStyle.SetOffset(boxed, 2, 6, 4, 5, 5);
            GUILayoutItem wide = new GUILayoutItem(10, 500, 10, 10, WithMargin(2, 9));
            wide.stretchWidth = 1;
            GUILayoutItem narrow = new GUILayoutItem(10, 30, 10, 10, WithMargin(8, 0));
            GUILayoutItemGroup group = Vertical(wide, narrow);
            group.style = boxed;
            group.MeasureWidth();
            group.PlaceHorizontally(0, 100);
            Assert.AreEqual(new Rect(6, 0, 100 - 6 - 9, 0), new Rect(wide.rect.x, 0, wide.rect.width, 0), "stretching");
            Assert.AreEqual(new Rect(8, 0, 30, 0), new Rect(narrow.rect.x, 0, narrow.rect.width, 0), "clamped to its maximum");
        }

        [Test]
        public void AVerticalGroupStacksHeightsAsAHorizontalOneDoesWidths()
        {
            GUILayoutItem a = new GUILayoutItem(5, 5, 10, 10, GUIStyle.none, new[] { Hint(7, 1) });
            GUILayoutItem b = Fixed(5, 20), c = Fixed(5, 30);
            b.stretchWidth = c.stretchWidth = a.stretchWidth = 0;
            GUILayoutItemGroup column = Vertical(a, b, c);
            column.ApplyHints(new[] { Hint(13, 4) });
            LayOut(column, 0, 0, 50, 100);
            Assert.AreEqual(68f, column.contentMinHeight);
            Assert.AreEqual(new[] { 0f, 38f, 62f }, new[] { a.rect.y, b.rect.y, c.rect.y });
            Assert.AreEqual(new[] { 34f, 20f, 30f }, new[] { a.rect.height, b.rect.height, c.rect.height });
            // Across, each child is clamped to its own width when it does not stretch.
            Assert.AreEqual(5f, a.rect.width);

            // A horizontal group's height: the tallest child, margins not added.
            GUILayoutItemGroup row = Horizontal(Fixed(5, 10, WithMargin(0, 0, 9, 9)), Fixed(5, 25, WithMargin(0, 0, 3, 4)));
            row.MeasureWidth();
            row.MeasureHeight();
            Assert.AreEqual(25f, row.contentMinHeight);
            Assert.AreEqual(new[] { 3, 4 }, new[] { row.margin.top, row.margin.bottom });
        }

        [Test]
        public void SpacersAddTheirSizesButNoMarginsOrGaps()
        {
            GUIStyle spacerStyle = GUILayoutUtility.spacerStyle;
            GUILayoutItem spacer = new GUILayoutItem(10, 10, 0, 0, spacerStyle, new[] { Hint(6, 1) });
            GUILayoutItem a = Fixed(20, 10, WithMargin(0, 5)), b = Fixed(20, 10, WithMargin(7, 0));
            GUILayoutItemGroup row = Horizontal(a, spacer, b);
            row.MeasureWidth();
            Assert.AreEqual(20 + 10 + 7 + 20, row.contentMinWidth);
            Assert.AreEqual(1, row.stretchItemsX);
            row.PlaceHorizontally(0, 77);
            Assert.AreEqual(new[] { 0f, 20f, 57f }, new[] { a.rect.x, spacer.rect.x, b.rect.x }, "b after the spacer and its own gap");
            Assert.AreEqual(30f, spacer.rect.width, "the spare 20 goes to the spacer");

            spacerStyle.stretchWidth = true;
            Assert.IsFalse(GUILayoutUtility.spacerStyle.stretchWidth, "reset by the read");
            Assert.AreSame(spacerStyle, GUILayoutUtility.spacerStyle);
        }

        [Test]
        public void TheStyleGivesStretchUnlessItsSizeIsFixedAndHintsComeAfterIt()
        {
            GUIStyle stretching = new GUIStyle();
            stretching.stretchWidth = true;
            stretching.stretchHeight = true;
            GUIStyle fixedSize = new GUIStyle();
            fixedSize.stretchWidth = true;
            fixedSize.stretchHeight = true;
            TestGUIStyle.SetFixedSize(fixedSize, 40, 0);

            var cases = new[]
            {
                new { style = stretching, hints = (GUILayoutHint[])null, sw = 1, sh = 1 },
                new { style = fixedSize, hints = (GUILayoutHint[])null, sw = 0, sh = 1 },
                new { style = stretching, hints = new[] { Hint(3, 50f) }, sw = 0, sh = 1 },
                new { style = stretching, hints = new[] { Hint(3, 50f), Hint(6, 2) }, sw = 2, sh = 1 },
                new { style = stretching, hints = new[] { Hint(5, 50f), Hint(1, 9f) }, sw = 1, sh = 0 },
                new { style = stretching, hints = new[] { Hint(0, 9f), Hint(7, 3) }, sw = 0, sh = 3 },
            };
            foreach (var c in cases)
            {
                GUILayoutItem item = new GUILayoutItem(0, 0, 0, 0, c.style, c.hints);
                string what = c.style == fixedSize ? "fixed" : c.hints == null ? "none" : c.hints.Length + " hints";
                Assert.AreEqual(c.sw, item.stretchWidth, "width " + what);
                Assert.AreEqual(c.sh, item.stretchHeight, "height " + what);
            }

            // A group's fixed size is applied last, over its measure.
            GUILayoutItemGroup group = Vertical(Fixed(100));
            group.style = fixedSize;
            group.MeasureWidth();
            Assert.AreEqual(new[] { 40f, 40f }, new[] { group.minWidth, group.maxWidth });
            Assert.AreEqual(0, group.stretchWidth);
        }

        [Test]
        public void EachHintKindSetsItsSizesAndTheMaximumNeverEndsBelowTheMinimum()
        {
            var cases = new[]
            {
                // start sizes (minW, maxW, minH, maxH), hints, expected sizes
                new { start = new[] { 5f, 50f, 5f, 50f }, hints = new[] { Hint(0, 30f) }, sizes = new[] { 30f, 30f, 5f, 50f } },
                new { start = new[] { 5f, 50f, 5f, 50f }, hints = new[] { Hint(1, 30f) }, sizes = new[] { 5f, 50f, 30f, 30f } },
                new { start = new[] { 5f, 20f, 5f, 50f }, hints = new[] { Hint(2, 30f) }, sizes = new[] { 30f, 30f, 5f, 50f } },
                new { start = new[] { 40f, 50f, 5f, 50f }, hints = new[] { Hint(3, 30f) }, sizes = new[] { 30f, 30f, 5f, 50f } },
                new { start = new[] { 5f, 50f, 5f, 20f }, hints = new[] { Hint(4, 30f) }, sizes = new[] { 5f, 50f, 30f, 30f } },
                new { start = new[] { 5f, 50f, 40f, 50f }, hints = new[] { Hint(5, 30f) }, sizes = new[] { 5f, 50f, 30f, 30f } },
                // A maximum of 0 stays "none"; any other below the minimum is raised at the end.
                new { start = new[] { 40f, 10f, 40f, 0f }, hints = new GUILayoutHint[0], sizes = new[] { 40f, 40f, 40f, 0f } },
                new { start = new[] { 5f, 50f, 5f, 50f }, hints = new[] { Hint(8, 1f), Hint(10, "x"), Hint(12, 3) }, sizes = new[] { 5f, 50f, 5f, 50f } },
                new { start = new[] { 5f, 50f, 5f, 50f }, hints = new[] { Hint(13, 7) }, sizes = new[] { 5f, 50f, 5f, 50f } },
            };
            foreach (var c in cases)
            {
                GUILayoutItem item = new GUILayoutItem(c.start[0], c.start[1], c.start[2], c.start[3], GUIStyle.none, c.hints);
                Assert.AreEqual(c.sizes, new[] { item.minWidth, item.maxWidth, item.minHeight, item.maxHeight },
                    "kind " + (c.hints.Length > 0 ? (int)c.hints[0].kind : -1));
            }

            GUILayoutItemGroup group = new GUILayoutItemGroup();
            group.ApplyHints(new[] { Hint(2, 1f) });
            Assert.IsTrue(group.widthHinted);
            Assert.IsFalse(group.heightHinted);
            group.ApplyHints(null);
            Assert.AreEqual(1f, group.minWidth);
        }

        [Test]
        public void AHintOfTheWrongTypeRaisesAndTheHintsBeforeItStay()
        {
            GUILayoutItem item = new GUILayoutItem(0, 0, 0, 0, GUIStyle.none);
            Assert.Throws<InvalidCastException>(() => item.ApplyHints(new[] { Hint(0, 25f), Hint(1, 25), Hint(2, 90f) }));
            Assert.AreEqual(new[] { 25f, 25f, 0f }, new[] { item.minWidth, item.maxWidth, item.minHeight });
            Assert.Throws<InvalidCastException>(() => item.ApplyHints(new[] { Hint(6, 1f) }), "a stretch count is an integer");
            GUILayoutItemGroup group = new GUILayoutItemGroup();
            Assert.Throws<InvalidCastException>(() => group.ApplyHints(new[] { Hint(13, 4f) }));
        }

        [Test]
        public void AnEmptyGroupMeasuresToItsPaddingAndHasNoNextItem()
        {
            GUIStyle padded = new GUIStyle();
            TestGUIStyle.SetOffset(padded, 2, 3, 4, 5, 6);
            GUILayoutItemGroup group = new GUILayoutItemGroup();
            group.style = padded;
            LayOut(group, 10, 20, 100, 100);
            Assert.AreEqual(new[] { 7f, 7f, 11f, 11f }, new[] { group.minWidth, group.maxWidth, group.minHeight, group.maxHeight });
            Assert.AreEqual(new Rect(10, 20, 100, 100), group.rect);

            ArgumentException failure = Assert.Throws<ArgumentException>(() => group.NextItem());
            StringAssert.Contains("item 0", failure.Message);
            StringAssert.Contains("of 0 items", failure.Message);

            group.AddItem(Fixed(5));
            Assert.IsNotNull(group.NextItem());
            failure = Assert.Throws<ArgumentException>(() => group.NextItem());
            StringAssert.Contains("item 1", failure.Message);
            StringAssert.Contains("of 1 items", failure.Message);
            group.ResetCursor();
            Assert.IsNotNull(group.NextItem());
        }

        [Test]
        public void TheDumpIndentsChildrenUnderTheirGroup()
        {
            GUIStyle named = new GUIStyle();
            named.name = "leaf";
            GUILayoutItemGroup outer = Vertical(Horizontal(Fixed(5, 5, named)), Fixed(6));
            LayOut(outer, 0, 0, 100, 100);
            string[] lines = outer.ToString().Split('\n');
            Assert.AreEqual(6, lines.Length, outer.ToString());
            StringAssert.Contains("GUILayoutItemGroup", lines[0]);
            StringAssert.StartsWith("    ", lines[1]);
            StringAssert.StartsWith("        leaf GUILayoutItem", lines[2]);
            StringAssert.StartsWith("    }", lines[3]);
            StringAssert.StartsWith("    ", lines[4]);
            Assert.AreEqual("}", lines[5]);
        }
    }
}
