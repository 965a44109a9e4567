using System;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // A source that answers no slot for the indexes it is told to refuse.
    public class RefusingSource : SampleListSource
    {
        public readonly HashSet<int> refused = new HashSet<int>();
        // An index answered only until it has been asked this many times (0: always).
        public int lastIndexAnswers;
        int lastIndexAsked;

        public RefusingSource(int count, GameObject tall, GameObject shorter) : base(count, tall, shorter)
        {
        }

        public override object CreateView(object reuse, int index)
        {
            if (index == Count() - 1 && lastIndexAnswers > 0 && ++lastIndexAsked > lastIndexAnswers)
                return null;
            return refused.Contains(index) ? null : base.CreateView(reuse, index);
        }
    }

    [TestFixture]
    public class RecyclingListTests : RecyclingListFixture
    {
        [Test]
        public void TheVerticalListKeepsOnlyIntersectingSlotsAndAScrollOfOneRowSwapsOneSlot()
        {
            // Rows 0..4 span edges 0..470 of the 400 high view.
            Assert.AreEqual(new[] { 0, 1, 2, 3, 4 }, Indexes(vertical));
            Assert.AreEqual(-1, vertical.NextBefore);
            Assert.AreEqual(5, vertical.NextAfter);
            AssertOnlyIntersectingSlots(vertical, "laid out");
            Assert.AreEqual(150, vertical.VisibleSlots()[0].Position.y, 1e-3f, "row 0 at the top");
            Assert.AreEqual(60, vertical.VisibleSlots()[1].Position.y, 1e-3f, "row 1 below it and the spacing");

            Container top = vertical.VisibleSlots()[0];
            int recycled = 0;
            top.OnRecycled = () =>
            {
                ++recycled;
                Assert.IsFalse(vertical.Pool.Parked[0].Contains(top), "called before parking");
            };
            ScrollTo(vertical, 100 + 10 + 1);
            Assert.AreEqual(new[] { 1, 2, 3, 4, 5 }, Indexes(vertical));
            Assert.AreEqual(0, vertical.NextBefore);
            Assert.AreEqual(6, vertical.NextAfter);
            Assert.AreEqual(1, recycled);
            Assert.IsTrue(vertical.Pool.Parked[0].Contains(top));
            Assert.AreEqual(new Vector3(Screen.width * 2, Screen.height * 2, 0), top.ItemTransform.localPosition);
            AssertOnlyIntersectingSlots(vertical, "one row on");

            ScrollTo(vertical, 0);
            Assert.AreEqual(new[] { 0, 1, 2, 3, 4 }, Indexes(vertical), "back at the top");
            Assert.AreEqual(1, recycled, "a slot taken again is not recycled again");
        }

        [TestCase(0, 0)]
        [TestCase(0, 1)]
        [TestCase(1, 0)]
        [TestCase(1, 1)]
        public void ScrollingThroughAllItemsMakesNoMoreSlotsThanThePoolHolds(int axis, int boundsMode)
        {
            RecyclingList list = axis == 0 ? vertical : horizontal;
            list.BoundsMode = boundsMode;
            SampleListSource source = axis == 0 ? Rows(list, 200, new Vector2(280, 100), new Vector2(280, 60)) :
                Rows(list, 200, new Vector2(100, 100), new Vector2(60, 100));
            list.SetSource(source);
            // 100 long and 100 short items with their spacing.
            float total = 100 * 110 + 100 * 70;
            float extent = axis == 0 ? 400 : 600;
            for (float s = 0; s <= total - extent; s += 37)
            {
                ScrollTo(list, s);
                AssertOnlyIntersectingSlots(list, "forward at " + s);
            }
            ScrollTo(list, total - extent);
            Assert.AreEqual(199, list.GetLastEntry().DataIndex, "the end reached");
            for (float s = total - extent; s >= 0; s -= 53)
            {
                ScrollTo(list, s);
                AssertOnlyIntersectingSlots(list, "back at " + s);
            }
            ScrollTo(list, 0);
            Assert.AreEqual(0, list.GetFirstEntry().DataIndex, "the start reached");
            for (int kind = 0; kind < 2; ++kind)
            {
                Assert.AreEqual(PooledOfKind(list, kind), source.Created[kind], "kind " + kind + ": made only when none was parked");
                Assert.LessOrEqual(source.Created[kind], 6, "kind " + kind + ": a handful of slots");
            }
        }

        [TestCase(0)]
        [TestCase(1)]
        public void ALoopOfFiveShortItemsRepeatsThemUntilTheViewIsCovered(int axis)
        {
            RecyclingList list = axis == 0 ? vertical : horizontal;
            list.Mode = 1;
            // Items of 30 (even) and 20 (odd) with a spacing of 10: one round is 40 + 30 + 40 + 30 + 40 = 180.
            Vector2 tall = axis == 0 ? new Vector2(280, 30) : new Vector2(30, 100);
            Vector2 shorter = axis == 0 ? new Vector2(280, 20) : new Vector2(20, 100);
            list.SetSource(Rows(list, 5, tall, shorter));
            float extent = axis == 0 ? 400 : 600;
            int[] shown = Indexes(list);
            for (int i = 0; i < shown.Length; ++i)
                Assert.AreEqual(i % 5, shown[i], "entry " + i);
            List<Container> slots = list.VisibleSlots();
            Container last = slots[slots.Count - 1];
            Container before = slots[slots.Count - 2];
            Assert.GreaterOrEqual(axis == 0 ? last.EndY : last.EndX, extent, "covered");
            Assert.Less(axis == 0 ? before.EndY : before.EndX, extent, "no more than needed");
            Assert.AreEqual(axis == 0 ? 11 : 17, shown.Length);
            Bounds box = list.ContentBounds;
            Assert.AreEqual(axis == 0 ? new Vector3(300, 1200, 0) : new Vector3(1800, 120, 0), box.size, "a ring's box");

            // Scrolling on wraps without skipping an index; the ring's box follows the view, so it never
            // springs back.
            for (float s = 0; s <= 1000; s += 20)
            {
                ScrollTo(list, s);
                AssertLoopOrder(list);
                slots = list.VisibleSlots();
                last = slots[slots.Count - 1];
                Assert.GreaterOrEqual(axis == 0 ? last.EndY : last.EndX, s + extent, "covered at " + s);
                Assert.LessOrEqual(axis == 0 ? slots[0].StartY : slots[0].StartX, s, "covered at " + s);
            }
            Assert.AreEqual(axis == 0 ? -1000f : 1000f, axis == 0 ? list.ContentBounds.center.y : list.ContentBounds.center.x, 1e-3f);
        }

        static void AssertLoopOrder(RecyclingList list)
        {
            int[] shown = Indexes(list);
            for (int i = 1; i < shown.Length; ++i)
                Assert.AreEqual((shown[i - 1] + 1) % 5, shown[i], "entry " + i + " follows on");
        }

        [Test]
        public void AShortStripEndsWithItsFirstItemAtTheTop()
        {
            RecyclingList.Silent = false;
            TestHost.BeginLogCapture();
            vertical.SetSource(Rows(vertical, 3, new Vector2(280, 100), new Vector2(280, 60)));
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(new[] { 0, 1, 2 }, Indexes(vertical));
            Container first = vertical.VisibleSlots()[0];
            Assert.AreEqual(0, first.StartY);
            Assert.AreEqual(150, first.Position.y, 1e-3f);
            Assert.AreEqual(150, first.ItemTransform.localPosition.y, 1e-3f);
            AssertOnlyIntersectingSlots(vertical, "short strip");
            int bottom = Array.FindIndex(log, line => line.Contains("anchoring the last item"));
            int top = Array.FindIndex(log, line => line.Contains("anchoring it there"));
            Assert.GreaterOrEqual(bottom, 0, "re-anchored at the bottom");
            Assert.Greater(top, bottom, "then at the top");
        }

        [Test]
        public void ALayoutFromTheLastIndexAnchorsItAtTheBottom()
        {
            foreach (int index in new[] { 199, 500 })
            {
                vertical.ScrollTo(index);
                List<Container> slots = vertical.VisibleSlots();
                Container last = slots[slots.Count - 1];
                Assert.AreEqual(199, last.DataIndex, "from " + index);
                Assert.AreEqual(400, last.EndY, 1e-3f);
                Assert.AreEqual(340, last.StartY, 1e-3f);
                Assert.AreEqual(-200 + 30, last.ItemTransform.localPosition.y, 1e-3f, "its bottom on the view's");
                Assert.LessOrEqual(slots[0].StartY, 0, "filled upwards");
                AssertOnlyIntersectingSlots(vertical, "from " + index);
            }
            int firstShown = Indexes(vertical)[0];
            ScrollTo(vertical, -300);
            Assert.Less(Indexes(vertical)[0], firstShown, "earlier rows come in above");
            AssertOnlyIntersectingSlots(vertical, "scrolled back from the end");
        }

        [Test]
        public void AHorizontalStripLaidOutFromItsLastIndexKeepsItsAxis()
        {
            horizontal.ScrollTo(199);
            Assert.AreEqual(new[] { 199 }, Indexes(horizontal));
            Container last = horizontal.VisibleSlots()[0];
            Assert.AreEqual(0, last.StartX);
            Assert.AreEqual(0, last.StartY, "not re-anchored on the vertical measure");
            Assert.AreEqual(new Vector3(-300 + 30, 0, 0), last.ItemTransform.localPosition, "at the view's left");
            ScrollTo(horizontal, -400);
            AssertOnlyIntersectingSlots(horizontal, "scrolled back");
            Assert.AreEqual(199, horizontal.GetLastEntry().DataIndex);
        }

        [Test]
        public void ARingOfItemsWithoutSizeEndsItsFill()
        {
            vertical.Mode = 1;
            vertical.SpacingY = 0;
            // No widgets: nothing to measure.
            GameObject empty = Make("empty row", root);
            empty.SetActive(false);
            vertical.SetSource(new SampleListSource(5, empty, empty));
            Assert.LessOrEqual(vertical.VisibleSlots().Count, 2, "one step that covers nothing ends it");
            Assert.IsFalse(vertical.Busy);
        }

        [Test]
        public void GrowingBoundsGrowOncePerNewIndex()
        {
            vertical.BoundsMode = 1;
            vertical.SetSource(SourceOf(vertical));
            // Rows 0..4: 110 + 70 + 110 + 70 + 110.
            Assert.AreEqual(470, vertical.ContentBounds.size.y, 1e-3f);
            Assert.AreEqual(200 - 235, vertical.ContentBounds.center.y, 1e-3f, "its top at the view's");
            List<float> sizes = new List<float>();
            float size = vertical.ContentBounds.size.y;
            for (int pass = 0; pass < 2; ++pass)
            {
                for (float s = 0; s <= 600; s += 20)
                {
                    int seen = vertical.MaxIndexSeen;
                    ScrollTo(vertical, s);
                    float now = vertical.ContentBounds.size.y;
                    int added = vertical.MaxIndexSeen - seen;
                    if (pass == 1)
                        Assert.AreEqual(size, now, "nothing new on the second pass, at " + s);
                    else if (added > 0)
                        sizes.Add(now - size);
                    else
                        Assert.AreEqual(size, now, "no new index, no growth at " + s);
                    size = now;
                }
                for (float s = 600; s >= 0; s -= 20)
                {
                    ScrollTo(vertical, s);
                    Assert.AreEqual(size, vertical.ContentBounds.size.y, "scrolling back grows nothing");
                }
            }
            // Rows 5..10 appeared, one at a time: short, tall, short, tall, short, tall.
            Assert.AreEqual(new float[] { 70, 110, 70, 110, 70, 110 }, sizes.ToArray());
            Assert.AreEqual(470 + 540, size, 1e-3f);
        }

        [Test]
        public void AnUnknownBoundsModeRaisesAndKeepsTheBox()
        {
            Bounds before = vertical.ContentBounds;
            Assert.Throws<ArgumentOutOfRangeException>(() => vertical.UpdateBounds(2));
            Assert.AreEqual(before, vertical.ContentBounds);
            // Mode 0 measured every item: 100 x 110 + 100 x 70 less one spacing.
            Assert.AreEqual(17990, before.size.y, 1e-2f);
            Assert.AreEqual(17990, vertical.MeasuredHeight, 1e-2f);
            Assert.AreEqual(200 - 17990 / 2f, before.center.y, 1e-2f);
        }

        [Test]
        public void ScrollingWithoutASourceLogsOneErrorAndEmptySourcesLayOutNothing()
        {
            RecyclingList bare = SampleListDemo.MakeList("bare", root, Vector3.zero, new Vector4(0, 0, 100, 100), 0);
            TestHost.BeginLogCapture();
            bare.ScrollTo(3);
            bare.ScrollToAligned(3, ListAlignment.End);
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(2, log.Length);
            foreach (string line in log)
                StringAssert.Contains(RecyclingList.NoSourceText, line);
            Assert.IsNull(bare.Pool);

            int layouts = 0;
            vertical.OnLayoutDone = () => ++layouts;
            vertical.SetSource(Rows(vertical, 0, new Vector2(10, 10), new Vector2(10, 10)));
            Assert.AreEqual(0, layouts, "an empty source is not laid out");
            Assert.AreEqual(0, vertical.VisibleSlots().Count);
            vertical.SetSource(Rows(vertical, 20, new Vector2(280, 100), new Vector2(280, 60)));
            Assert.AreEqual(1, layouts);
            vertical.Layout(20, 0, ListAlignment.Offset);
            vertical.Layout(-1, 0, ListAlignment.Offset);
            Assert.AreEqual(1, layouts, "an index outside the data lays out nothing");
        }

        [Test]
        public void TheAlignmentsPlaceTheFirstSlot()
        {
            object[][] cases =
            {
                // alignment, offset, the slot's y, its start edge
                new object[] { ListAlignment.Start, 40f, 150f, 0f },
                new object[] { ListAlignment.Center, 0f, 0f, 150f },
                new object[] { ListAlignment.End, 0f, -150f, 300f },
                new object[] { ListAlignment.Offset, 40f, 110f, 40f },
                new object[] { (ListAlignment)7, 40f, 110f, 40f },
            };
            foreach (object[] c in cases)
            {
                ListAlignment alignment = (ListAlignment)c[0];
                vertical.Layout(100, (float)c[1], alignment);
                Container first = null;
                foreach (Container slot in vertical.VisibleSlots())
                    if (slot.DataIndex == 100)
                        first = slot;
                Assert.IsNotNull(first, alignment.ToString());
                Assert.AreEqual((float)c[2], first.Position.y, 1e-3f, alignment + ": y");
                Assert.AreEqual((float)c[3], first.StartY, 1e-3f, alignment + ": start");
                AssertOnlyIntersectingSlots(vertical, alignment.ToString());
            }
        }

        [Test]
        public void ASourceWithoutASlotForTheFirstIndexLeavesTheListUsable()
        {
            RefusingSource source = new RefusingSource(50, SampleListDemo.Row(null, root, 280, 100),
                SampleListDemo.Row(null, root, 280, 60));
            source.refused.Add(0);
            int layouts = 0;
            vertical.OnLayoutDone = () => ++layouts;
            TestHost.BeginLogCapture();
            vertical.SetSource(source);
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, log.Length);
            StringAssert.Contains("no slot for 0", log[0]);
            Assert.IsFalse(vertical.Busy, "later moves are not ignored");
            Assert.AreEqual(1, layouts);

            // A gap inside the fill ends the fill instead of looping on it.
            source.refused.Clear();
            source.refused.Add(3);
            vertical.ScrollTo(0);
            Assert.AreEqual(new[] { 0, 1, 2 }, Indexes(vertical));
            Assert.IsFalse(vertical.Busy);
            source.refused.Clear();
            ScrollTo(vertical, 50);
            Assert.AreEqual(new[] { 0, 1, 2, 3, 4 }, Indexes(vertical), "the move fills what was missing");
        }

        [Test]
        public void AReAnchorWithoutItsSlotKeepsTheSlotsItHad()
        {
            // The last of three rows answers the bounds' measure and the fill, not the bottom re-anchor.
            RefusingSource source = new RefusingSource(3, SampleListDemo.Row(null, root, 280, 100),
                SampleListDemo.Row(null, root, 280, 60));
            source.lastIndexAnswers = 2;
            vertical.SetSource(source);
            Assert.AreEqual(new[] { 0, 1, 2 }, Indexes(vertical));
            Assert.AreEqual(-1, vertical.NextBefore);
            Assert.AreEqual(3, vertical.NextAfter);
            foreach (List<Container> parked in vertical.Pool.Parked.Values)
                foreach (Container slot in vertical.VisibleSlots())
                    Assert.IsFalse(parked.Contains(slot), "a live slot is not parked too");
            AssertOnlyIntersectingSlots(vertical, "kept");
        }

        [Test]
        public void ASourceChangeLaysOutFromTheStartOrResets()
        {
            SampleListSource source = SourceOf(vertical);
            ScrollTo(vertical, 1234);
            Assert.AreNotEqual(0, Indexes(vertical)[0]);
            source.Changed();
            Assert.AreEqual(new[] { 0, 1, 2, 3, 4 }, Indexes(vertical));
            Assert.AreEqual(Vector3.zero, vertical.transform.localPosition);
            Assert.AreEqual(Vector2.zero, vertical.Panel.clipOffset);
            Assert.IsFalse(vertical.Busy);

            Assert.AreEqual(source.Changed, (Action)vertical.OnSourceChanged);
            // A list hooks only its first source.
            SampleListSource second = Rows(horizontal, 10, new Vector2(100, 100), new Vector2(60, 100));
            horizontal.SetSource(second);
            Assert.IsNull(second.Changed);
            Assert.AreEqual(new[] { 0, 1, 2, 3, 4, 5, 6 }, Indexes(horizontal));
        }

        [Test]
        public void DiagnosticsAreWrittenOnlyWhenNotSilent()
        {
            RecyclingList.Silent = true;
            TestHost.BeginLogCapture();
            vertical.ScrollTo(10);
            Assert.AreEqual(0, TestHost.EndLogCapture().Length);
            RecyclingList.Silent = false;
            TestHost.BeginLogCapture();
            vertical.ScrollTo(10);
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, log.Length, "the dump of the layout");
            StringAssert.Contains("index 10 kind 0", log[0]);
            StringAssert.Contains(RecyclingList.DumpSeparator, log[0]);
        }

        [Test]
        public void AnimatingToAnIndexEndsAtItsGoal()
        {
            Time.timeScale = 1;
            vertical.AnimateToIndex(10);
            // Items -1..10 measured, those outside the data counting nothing: six tall and five short rows.
            float goal = 6 * 110 + 5 * 70;
            // 1/64 of the 20 s a frame: t reaches 1 exactly on the 64th step, then one more step.
            TestHost.DrivenFrameLoop(32, 20f / 64);
            Assert.AreEqual(goal * Mathf.Sin(0.5f * 1.5707964f), vertical.transform.localPosition.y, 3f, "half way in time");
            TestHost.DrivenFrameLoop(40, 20f / 64);
            float y = vertical.transform.localPosition.y;
            Assert.AreEqual(goal, y, goal * (1 - Mathf.Cos(1.5707964f / 64)) + 1e-2f, "at the goal");
            Assert.AreEqual(-y, vertical.Panel.clipOffset.y, 1e-3f, "the clip offset follows");
            TestHost.DrivenFrameLoop(5, 20f / 64);
            Assert.AreEqual(y, vertical.transform.localPosition.y, "the animation ended");
            AssertOnlyIntersectingSlots(vertical, "after the animation");
        }

        [Test]
        public void TheEasingsKeepTheirConstants()
        {
            object[][] cases =
            {
                new object[] { "sine 0", RecyclingList.EaseOutSine(0, 1, 0), 0f },
                new object[] { "sine 1", RecyclingList.EaseOutSine(0, 1, 1), 1f },
                new object[] { "sine half", RecyclingList.EaseOutSine(2, 4, 0.5f), 2 + 2 * 0.70710678f },
                new object[] { "quad", RecyclingList.EaseInQuad(2, 4, 0.5f), 2.5f },
                new object[] { "bounce 1", RecyclingList.EaseOutBounce(0, 1, 1), 1f },
                new object[] { "bounce first", RecyclingList.EaseOutBounce(0, 1, 0.2f), 7.5625f * 0.04f },
                new object[] { "bounce second", RecyclingList.EaseOutBounce(0, 1, 0.5f), 7.5625f * Sq(0.5f - 1.5f / 2.75f) + 0.75f },
                new object[] { "bounce third", RecyclingList.EaseOutBounce(0, 1, 0.85f), 7.5625f * Sq(0.85f - 2.25f / 2.75f) + 0.9375f },
                new object[] { "bounce last", RecyclingList.EaseOutBounce(1, 3, 0.95f), 2 * (7.5625f * Sq(0.95f - 2.625f / 2.75f) + 0.984375f) + 1 },
                new object[] { "elastic 0", RecyclingList.EaseOutElastic(3, 5, 0), 3f },
                new object[] { "elastic 1", RecyclingList.EaseOutElastic(3, 5, 1), 5f },
                new object[] { "elastic half", RecyclingList.EaseOutElastic(0, 1, 0.5f), Mathf.Pow(2, -5) * Mathf.Sin((0.5f - 0.075f) * 2 * 3.14159265f / 0.3f) + 1 },
                new object[] { "spring 1", RecyclingList.EaseSpring(0, 2, 1), 2f },
                new object[] { "spring above 1", RecyclingList.EaseSpring(0, 2, 3), 2f },
                new object[] { "spring 0", RecyclingList.EaseSpring(0, 2, 0), 0f },
            };
            foreach (object[] c in cases)
                Assert.AreEqual((float)c[2], (float)c[1], 1e-4f, (string)c[0]);
            Assert.AreEqual(new Vector3(3, -2, 8), RecyclingList.LerpVector(new Vector3(1, 0, 2), new Vector3(2, -1, 5), 2), "not clamped");
        }

        static float Sq(float v)
        {
            return v * v;
        }

        [Test]
        public void ThePressHookLivesAsLongAsTheList()
        {
            Assert.IsTrue(Hooked(vertical), "hooked at start");
            vertical.DragWhilePressed = 5;
            UICamera.pressHook(null, true);
            Assert.IsTrue(vertical.Pressed);
            UICamera.pressHook(null, false);
            Assert.IsFalse(vertical.Pressed);
            Assert.AreEqual(0, vertical.DragWhilePressed, "a release clears the drag");
            RecyclingList gone = vertical;
            NerraEngine.Object.DestroyImmediate(gone);
            Assert.IsFalse(Hooked(gone), "gone with the list");
        }

        static bool Hooked(RecyclingList list)
        {
            if (UICamera.pressHook == null)
                return false;
            foreach (Delegate d in UICamera.pressHook.GetInvocationList())
                if (ReferenceEquals(d.Target, list))
                    return true;
            return false;
        }

        [Test]
        public void TheDirectionFollowsTheScrollAmount()
        {
            object[][] steps =
            {
                // list, amount, direction after the frame
                new object[] { vertical, 30f, ScrollDirection.Up },
                new object[] { vertical, 30f, ScrollDirection.None },
                new object[] { vertical, 10f, ScrollDirection.Down },
                new object[] { horizontal, 40f, ScrollDirection.Left },
                new object[] { horizontal, 20f, ScrollDirection.Right },
                new object[] { horizontal, 20f, ScrollDirection.None },
            };
            foreach (object[] step in steps)
            {
                RecyclingList list = (RecyclingList)step[0];
                ScrollTo(list, (float)step[1]);
                list.TrackDirection();
                Assert.AreEqual((ScrollDirection)step[2], list.Direction, list.name + " at " + step[1]);
            }
            ScrollTo(vertical, 0);
            vertical.TrackDirection();
            vertical.ScrollValue = float.NaN;
            vertical.TrackDirection();
            Assert.AreEqual(ScrollDirection.Down, vertical.Direction, "not a number keeps the direction");
        }
    }
}
