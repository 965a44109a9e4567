using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ImmediateGUI
{
    // Scroll views: which bars they show, the ids they keep in step, the wheel and reveals through the pending
    // position, and a laid-out list of labels scrolled and drawn on the device.
    [TestFixture]
    public class GUIScrollViewTests
    {
        static readonly Rect View = new Rect(0, 0, 100, 100);
        GameObject holder;
        GUISkin skin;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [SetUp]
        public void MakeProbe()
        {
            GUILayoutProbe.onGUI = null;
            holder = new GameObject("scroll view probe");
            holder.AddComponent<GUILayoutProbe>();
            GUIUtility.hotControl = 0;
            // The shipped skin's bars: 15 high and 15 wide.
            skin = GUIUtility.GetDefaultSkin();
            Assert.AreEqual(15, skin.horizontalScrollbar.fixedHeight);
            Assert.AreEqual(15, skin.verticalScrollbar.fixedWidth);
            Assert.AreEqual(15, skin.horizontalScrollbarThumb.fixedHeight);
            Assert.AreEqual(15, skin.verticalScrollbarThumb.fixedWidth);
        }

        [TearDown]
        public void Drop()
        {
            GUILayoutProbe.onGUI = null;
            GUIUtility.hotControl = 0;
            NerraEngine.Object.DestroyImmediate(holder);
            foreach (NerraEngine.Object thing in made)
                if (thing != null)
                    NerraEngine.Object.DestroyImmediate(thing);
            made.Clear();
        }

        // What one pass answered per event type: the scroll position, the id taken after the view, the open
        // view's visible area and the content origin's screen position.
        class Seen
        {
            public readonly Dictionary<EventType, Vector2> position = new Dictionary<EventType, Vector2>();
            public readonly Dictionary<EventType, int> nextId = new Dictionary<EventType, int>();
            public readonly Dictionary<EventType, Rect> visible = new Dictionary<EventType, Rect>();
            public readonly Dictionary<EventType, Vector2> origin = new Dictionary<EventType, Vector2>();
            public bool used;
        }

        static Seen Pass(int type, float x, float y, Func<Vector2> begin, Action inside = null, bool wheel = true)
        {
            Seen seen = new Seen();
            GUILayoutProbe.onGUI = () =>
            {
                EventType t = Event.current.type;
                Vector2 position = begin();
                seen.visible[t] = GUI.InnermostScrollView().visibleArea;
                seen.origin[t] = GUIUtility.GUIToScreenPoint(Vector2.zero);
                if (inside != null)
                    inside();
                GUI.EndScrollView(wheel);
                seen.position[t] = position;
                seen.nextId[t] = GUIUtility.GetControlID(4711, FocusType.Passive);
            };
            seen.used = TestHost.GUIEvent(type, x, y, 0) == (int)EventType.Used;
            GUILayoutProbe.onGUI = null;
            return seen;
        }

        [Test]
        public void ASmallViewShowsNoBarKeepsTheIdsInStepAndClampsOrZeroesThePosition()
        {
            var cases = new[]
            {
                new { bars = true, view = new Rect(0, 0, 50, 50), scroll = new Vector2(5, 7), expected = new Vector2(0, 0) },
                new { bars = false, view = new Rect(0, 0, 50, 50), scroll = new Vector2(5, 7), expected = new Vector2(0, 0) },
                // Empty bar styles clamp into the view instead.
                new { bars = false, view = new Rect(0, 0, 150, 50), scroll = new Vector2(70, 7), expected = new Vector2(50, 0) },
                new { bars = false, view = new Rect(0, 0, 150, 50), scroll = new Vector2(20, 7), expected = new Vector2(20, 0) },
                // A shown bar takes the ids the spare ones stood for.
                new { bars = true, view = new Rect(0, 0, 300, 300), scroll = new Vector2(20, 7), expected = new Vector2(20, 7) },
            };
            foreach (var c in cases)
            {
                GUIStyle h = c.bars ? skin.horizontalScrollbar : GUIStyle.none, v = c.bars ? skin.verticalScrollbar : GUIStyle.none;
                Seen seen = Pass(7, 500, 500, () => GUI.BeginScrollView(View, c.scroll, c.view, false, false, h, v, null));
                string what = (c.bars ? "bars " : "no bars ") + c.view + " " + c.scroll;
                Assert.AreEqual(c.scroll, seen.position[EventType.Layout], "the layout event keeps it, " + what);
                Assert.AreEqual(c.expected, seen.position[EventType.Repaint], what);
                Assert.AreEqual(seen.nextId[EventType.Layout], seen.nextId[EventType.Repaint], "ids in step, " + what);
            }
        }

        [Test]
        public void AWideViewShowsTheHorizontalBarWhichCanBringTheVerticalOne()
        {
            var cases = new[]
            {
                // Wide only: the bar's 15 leave 85 of height, enough for 80.
                new { view = new Rect(0, 0, 200, 80), expected = new Vector2(100, 0), visible = new Rect(0, 0, 100, 85) },
                // 95 no longer fits in 85: the vertical bar too, 15 off the width.
                new { view = new Rect(0, 0, 200, 95), expected = new Vector2(115, 10), visible = new Rect(0, 0, 85, 85) },
                // Tall only, then 90 no longer fits in 85 across.
                new { view = new Rect(0, 0, 90, 200), expected = new Vector2(5, 115), visible = new Rect(0, 0, 85, 85) },
                new { view = new Rect(0, 0, 80, 200), expected = new Vector2(0, 100), visible = new Rect(0, 0, 85, 100) },
            };
            foreach (var c in cases)
            {
                Seen seen = Pass(7, 500, 500, () => GUI.BeginScrollView(View, new Vector2(500, 500), c.view));
                Assert.AreEqual(c.expected, seen.position[EventType.Repaint], c.view.ToString());
                Assert.AreEqual(c.visible, seen.visible[EventType.Repaint], c.view.ToString());
                Assert.AreEqual(seen.nextId[EventType.Layout], seen.nextId[EventType.Repaint], c.view.ToString());
            }
        }

        [Test]
        public void TheContentIsOffsetByTheWholeScrollPositionHalvesToEven()
        {
            Rect position = new Rect(10, 20, 100, 100), view = new Rect(0, 0, 200, 80);
            foreach (float scroll in new[] { 2.5f, 3.5f, 4f })
            {
                Seen seen = Pass(7, 500, 500, () => GUI.BeginScrollView(position, new Vector2(scroll, 0), view));
                float whole = (float)Math.Round(scroll, MidpointRounding.ToEven);
                Assert.AreEqual(new Vector2(10 - whole, 20), seen.origin[EventType.Repaint], "scrolled " + scroll);
            }
        }

        [Test]
        public void TheWheelOverTheViewMovesThePendingPosition20PixelsAStepWithinTheContent()
        {
            Rect view = new Rect(0, 0, 80, 300);
            Vector2 scroll = Vector2.zero;
            Func<Vector2> begin = () =>
            {
                if (Event.current.type == EventType.ScrollWheel)
                    Event.current.delta = new Vector2(0, 1);
                scroll = GUI.BeginScrollView(View, scroll, view);
                return scroll;
            };
            Seen wheel = Pass(6, 50, 50, begin);
            Assert.IsTrue(wheel.used);
            Assert.AreEqual(Vector2.zero, wheel.position[EventType.ScrollWheel], "moved for the next call only");
            Assert.AreEqual(new Vector2(0, 20), Pass(7, 500, 500, begin).position[EventType.Repaint]);
            Assert.AreEqual(new Vector2(0, 20), Pass(7, 500, 500, begin).position[EventType.Repaint], "returned once, then kept");

            scroll = new Vector2(0, 195);
            Pass(6, 50, 50, begin);
            Assert.AreEqual(new Vector2(0, 200), Pass(7, 500, 500, begin).position[EventType.Repaint], "300 less the 100 shown");

            // Outside the view, or with the wheel off: nothing.
            scroll = new Vector2(0, 40);
            Assert.IsFalse(Pass(6, 150, 50, begin).used);
            Assert.IsFalse(Pass(6, 50, 50, begin, null, false).used);
            Assert.AreEqual(new Vector2(0, 40), Pass(7, 500, 500, begin).position[EventType.Repaint]);
        }

        [Test]
        public void RevealsMoveThePendingPositionOnlyWhenTheRectangleIsNotShown()
        {
            Rect view = new Rect(0, 0, 80, 300);
            Vector2 scroll = Vector2.zero;
            Func<Vector2> begin = () => scroll = GUI.BeginScrollView(View, scroll, view);
            var answers = new List<object>();
            Pass(7, 500, 500, begin, () =>
            {
                if (Event.current.type != EventType.Repaint)
                    return;
                ScrollViewRecord state = GUI.InnermostScrollView();
                GUI.ScrollTo(new Rect(10, 10, 20, 20));
                answers.Add(state.pending);
                answers.Add(GUI.ScrollTowards(new Rect(10, 10, 20, 20), 50));
                answers.Add(GUI.ScrollTowards(new Rect(10, 250, 20, 20), 0));
                answers.Add(state.pending);
                answers.Add(state.offset);
                answers.Add(GUI.ScrollTowards(new Rect(10, 250, 20, 20), 50));
                answers.Add(state.offset);
            });
            CollectionAssert.AreEqual(new object[] { false, false, true, false, Vector2.zero, true, new Vector2(0, 50) }, answers);
            Assert.AreEqual(new Vector2(0, 50), Pass(7, 500, 500, begin).position[EventType.Repaint]);

            // The rest of the way in one step: 270 - 150 more.
            Pass(7, 500, 500, begin, () =>
            {
                if (Event.current.type == EventType.Repaint)
                    GUI.ScrollTo(new Rect(10, 250, 20, 20));
            });
            Assert.AreEqual(new Vector2(0, 170), Pass(7, 500, 500, begin).position[EventType.Repaint]);

            // No open view: nothing to ask.
            bool towards = true;
            GUILayoutProbe.onGUI = () =>
            {
                GUI.ScrollTo(new Rect(0, 0, 1, 1));
                towards = GUI.ScrollTowards(new Rect(0, 0, 1, 1), 5) || GUI.InnermostScrollView() != null;
            };
            TestHost.GUIEvent(7, 0, 0, 0);
            Assert.IsFalse(towards);
        }

        [Test]
        public void EndingAViewThatWasNotBegunRaisesTheStacksError()
        {
            Exception raised = null;
            GUILayoutProbe.onGUI = () =>
            {
                try
                {
                    GUI.EndScrollView();
                }
                catch (Exception e)
                {
                    raised = e;
                }
            };
            TestHost.GUIEvent(7, 0, 0, 0);
            Assert.IsInstanceOf<InvalidOperationException>(raised);
        }

        static void Rows(int count)
        {
            for (int i = 0; i < count; ++i)
                GUILayout.Label("Row " + i);
        }

        [Test]
        public void ALaidOutListScrolledBy30IsDrawnMovedAndCutWithTheSkinsThumbInPlace()
        {
            const int width = 200, height = 160;
            Vector2 scroll = new Vector2(0, 30);
            Rect viewRect = new Rect();
            Color32[] scrolled = GUIFrames.Drawn(width, height, made, () =>
            {
                GUILayout.BeginArea(new Rect(0, 0, 200, 100));
                scroll = GUILayout.BeginScrollView(scroll);
                if (Event.current.type == EventType.Repaint)
                    viewRect = GUI.InnermostScrollView().contentArea;
                Rows(10);
                GUILayout.EndScrollView();
                GUILayout.EndArea();
            });
            Assert.AreEqual(new Vector2(0, 30), scroll);
            // The view beside the bar: ten rows of the label's height, as wide as the view less the bar.
            float row = viewRect.height / 10;
            Assert.AreEqual(new Rect(0, 0, 185, 250), viewRect);

            // The same rows and bar drawn at the computed places without the layout.
            GUIStyle thumb = skin.verticalScrollbarThumb;
            float perUnit = (100f - thumb.padding.vertical) / 250;
            Rect thumbRect = new Rect(185, 30 * perUnit, 15, 100 * perUnit + thumb.padding.vertical);
            Color32[] expected = GUIFrames.Drawn(width, height, made, () =>
            {
                if (Event.current.type != EventType.Repaint)
                    return;
                skin.verticalScrollbar.Draw(new Rect(185, 0, 15, 100), false, false, false, false);
                thumb.Draw(thumbRect, false, false, false, false);
                GUI.BeginGroup(new Rect(0, 0, 185, 100));
                for (int i = 0; i < 10; ++i)
                    GUI.Label(new Rect(0, row * i - 30, 185, row), "Row " + i, skin.label);
                GUI.EndGroup();
            });
            int lit = 0;
            for (int i = 0; i < scrolled.Length; ++i)
            {
                Color32 a = scrolled[i], e = expected[i];
                Assert.IsTrue(Math.Abs(a.r - e.r) <= 1 && Math.Abs(a.g - e.g) <= 1 && Math.Abs(a.b - e.b) <= 1,
                    "pixel " + (i % width) + ", " + (i / width) + ": " + a + " against " + e);
                if (i / width >= 100)
                    Assert.AreEqual(new Color32(0, 0, 0, 255), a, "cut at the view, pixel " + (i % width) + ", " + (i / width));
                if (i % width < 185 && (a.r | a.g | a.b) != 0)
                    ++lit;
            }
            Assert.Greater(lit, 100, "the rows' text was drawn");
            // The thumb's own colour in its middle, the trough's below it.
            Color32 middle = scrolled[(int)(thumbRect.y + thumbRect.height / 2) * width + 192];
            Assert.AreEqual(new Color32(150, 150, 160, 255), middle);
            Color32 below = scrolled[90 * width + 192];
            Assert.AreEqual(new Color32(50, 50, 55, 255), below);

            // Moved by 30: unscrolled, each row's pixels sit 30 lower.
            scroll = Vector2.zero;
            Color32[] top = GUIFrames.Drawn(width, height, made, () =>
            {
                GUILayout.BeginArea(new Rect(0, 0, 200, 100));
                scroll = GUILayout.BeginScrollView(scroll);
                Rows(10);
                GUILayout.EndScrollView();
                GUILayout.EndArea();
            });
            for (int y = 0; y < 70; ++y)
                for (int x = 0; x < 185; ++x)
                    Assert.AreEqual(top[(y + 30) * width + x], scrolled[y * width + x], "row pixel " + x + ", " + y);
        }
    }
}
