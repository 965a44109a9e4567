using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ImmediateGUI
{
    // Sliders and scrollbars in GUI events at chosen mouse positions, with a driven clock behind the paging and
    // arrow repeats.
    [TestFixture]
    public class GUISliderTests
    {
        static readonly Rect Trough = new Rect(0, 0, 200, 20);
        GameObject holder;
        DateTime now;

        [SetUp]
        public void MakeProbe()
        {
            GUILayoutProbe.onGUI = null;
            holder = new GameObject("slider probe");
            holder.AddComponent<GUILayoutProbe>();
            now = new DateTime(2026, 1, 1, 12, 0, 0);
            DateTimeSource.clock = () => now;
            GUIUtility.hotControl = 0;
            GUI.pagingSide = 0;
            GUI.heldScrollbarId = 0;
        }

        [TearDown]
        public void Drop()
        {
            GUILayoutProbe.onGUI = null;
            DateTimeSource.clock = null;
            GUIUtility.hotControl = 0;
            GUI.heldScrollbarId = 0;
            NerraEngine.Object.DestroyImmediate(holder);
        }

        static GUIStyle Style(int paddingLeft, int paddingRight, int paddingTop, int paddingBottom, float fixedWidth = 0,
            float fixedHeight = 0)
        {
            GUIStyle style = new GUIStyle();
            TestGUIStyle.SetOffset(style, 2, paddingLeft, paddingRight, paddingTop, paddingBottom);
            TestGUIStyle.SetFixedSize(style, fixedWidth, fixedHeight);
            return style;
        }

        // The control's answer in one event of the type at the mouse position (not in the layout event before it).
        static float In(int type, float x, float y, Func<float> control, out bool used)
        {
            float result = float.NaN;
            GUILayoutProbe.onGUI = () =>
            {
                EventType seen = Event.current.type;
                float answer = control();
                if ((int)seen == type)
                    result = answer;
            };
            used = TestHost.GUIEvent(type, x, y, 0) == (int)EventType.Used;
            GUILayoutProbe.onGUI = null;
            return result;
        }

        static float In(int type, float x, float y, Func<float> control)
        {
            bool used;
            return In(type, x, y, control, out used);
        }

        static int SliderId(Rect rect)
        {
            return GUIUtility.GetControlID(GUI.sliderHint, FocusType.Native, rect);
        }

        static Func<float> Slider(float value, float size, float start, float end, GUIStyle trough, GUIStyle thumb,
            bool horizontal = true)
        {
            return () => GUI.SliderCore(Trough, value, size, start, end, trough, thumb, horizontal, SliderId(Trough));
        }

        // A handler's own operation, at the mouse position of a repaint.
        static T Inside<T>(float x, float y, SliderHandler handler, Func<SliderHandler, T> operation)
        {
            T result = default(T);
            GUILayoutProbe.onGUI = () =>
            {
                if (Event.current.type == EventType.Repaint)
                    result = operation(handler);
            };
            TestHost.GUIEvent(7, x, y, 0);
            GUILayoutProbe.onGUI = null;
            return result;
        }

        [Test]
        public void MissingStylesAndEventsOtherThanTheMouseAndRepaintGiveTheValueBack()
        {
            GUIStyle trough = Style(0, 0, 0, 0), thumb = Style(0, 0, 0, 0, 20);
            foreach (int type in new[] { 0, 1, 3, 7, 4, 6 })
                foreach (bool troughMissing in new[] { true, false })
                {
                    bool used;
                    float back = In(type, 100, 10, Slider(42, 0, 0, 100, troughMissing ? null : trough,
                        troughMissing ? thumb : null), out used);
                    Assert.AreEqual(42f, back, "type " + type);
                    Assert.IsFalse(used, "type " + type);
                    Assert.AreEqual(0, GUIUtility.hotControl);
                }
            // Keys, layout, wheel and moves: the value as it came, even outside the range.
            foreach (int type in new[] { 2, 4, 5, 6, 8 })
                Assert.AreEqual(150f, In(type, 100, 10, Slider(150, 0, 0, 100, trough, thumb)), "type " + type);
            Assert.AreEqual(0, GUIUtility.hotControl);
        }

        [Test]
        public void APressOnTheThumbGivesTheUnclampedValueAndDraggingStartsFromTheClampedOne()
        {
            GUIStyle trough = Style(0, 0, 0, 0), thumb = Style(0, 0, 0, 0, 20);
            // 180 pixels for 100 units: the clamped 100 puts the thumb at 180..200.
            bool used;
            Assert.AreEqual(150f, In(0, 190, 10, Slider(150, 0, 0, 100, trough, thumb), out used));
            Assert.IsTrue(used);
            int id = GUIUtility.hotControl;
            Assert.AreNotEqual(0, id);
            SliderThumbState state = (SliderThumbState)GUIUtility.GetStateObject(typeof(SliderThumbState), id);
            Assert.IsTrue(state.dragging);
            Assert.AreEqual(100f, state.startValue);
            Assert.AreEqual(190f, state.startMousePosition);

            Assert.AreEqual(90f, In(3, 172, 10, Slider(150, 0, 0, 100, trough, thumb), out used), 1e-4f, "-18 px of 1.8 per unit");
            Assert.IsTrue(used);
            Assert.AreEqual(0f, In(3, -500, 10, Slider(90, 0, 0, 100, trough, thumb)), "clamped to the range");
            Assert.AreEqual(37f, In(1, 0, 10, Slider(37, 0, 0, 100, trough, thumb), out used));
            Assert.IsTrue(used);
            Assert.AreEqual(0, GUIUtility.hotControl);
            Assert.AreEqual(37f, In(3, 172, 10, Slider(37, 0, 0, 100, trough, thumb), out used), "not hot: no drag");
            Assert.IsFalse(used);
        }

        [Test]
        public void ANarrowThumbIsGrabbedWithinTwelvePixelsAndATroughClickCentresAPlainSlidersThumb()
        {
            GUIStyle trough = Style(0, 0, 0, 0), thumb = Style(0, 0, 0, 0, 4);
            // 196 pixels for 100 units: value 50 puts the 4-pixel thumb at 98..102, grabbed within 94..106.
            var presses = new[]
            {
                new { x = 94f, grabbed = true },
                new { x = 105.5f, grabbed = true },
                new { x = 93.5f, grabbed = false },
                new { x = 106f, grabbed = false },
            };
            foreach (var press in presses)
            {
                GUIUtility.hotControl = 0;
                GUI.changed = false;
                float back = In(0, press.x, 10, Slider(50, 0, 0, 100, trough, thumb));
                // A trough click: the value that centres the thumb under the mouse.
                float centred = (float)((press.x - 2.0) / 1.96);
                Assert.AreEqual(press.grabbed ? 50f : centred, back, 1e-4f, "at " + press.x);
                Assert.AreNotEqual(0, GUIUtility.hotControl, "a drag starts either way, at " + press.x);
            }

            GUIStyle wide = Style(0, 0, 0, 0, 20);
            GUIUtility.hotControl = 0;
            float value = In(0, 110, 10, Slider(0, 0, 0, 100, wide, wide));
            Assert.AreEqual(100 / 1.8f, value, 1e-3f, "the thumb's middle under the mouse");
            Rect thumbRect = Inside(110, 10, new SliderHandler(Trough, value, 0, 0, 100, wide, wide, true, 1), h => h.ThumbRect());
            Assert.AreEqual(110f, thumbRect.x + thumbRect.width / 2, 1e-3f);
            Assert.AreEqual(value + 10, In(3, 128, 10, Slider(value, 0, 0, 100, wide, wide)), 1e-3f, "and it drags");
        }

        [Test]
        public void AnEmptyRangeIgnoresPressesAndDrawsNoThumb()
        {
            GUIStyle trough = Style(0, 0, 0, 0), thumb = Style(0, 0, 0, 0, 20);
            bool used;
            Assert.AreEqual(5f, In(0, 100, 10, Slider(5, 0, 5, 5, trough, thumb), out used));
            Assert.IsFalse(used);
            Assert.AreEqual(0, GUIUtility.hotControl);
            Assert.AreEqual(5f, In(7, 100, 10, Slider(5, 0, 5, 5, trough, thumb)));

            // With backgrounds: a full range draws trough and thumb, an empty one the trough alone.
            Texture2D texture = new Texture2D(4, 4);
            try
            {
                TestGUIStyle.SetBackground(trough, 0, texture);
                TestGUIStyle.SetBackground(thumb, 0, texture);
                int full = -1, empty = -1;
                In(7, 500, 500, () =>
                {
                    if (Event.current.type != EventType.Repaint)
                        return 0;
                    int before = TestGUIStyle.DrawCalls();
                    Slider(50, 0, 0, 100, trough, thumb)();
                    int between = TestGUIStyle.DrawCalls();
                    Slider(5, 0, 5, 5, trough, thumb)();
                    full = between - before;
                    empty = TestGUIStyle.DrawCalls() - between;
                    return 0;
                });
                Assert.Greater(empty, 0);
                Assert.AreEqual(2 * empty, full);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(texture);
            }
        }

        [Test]
        public void AnotherStateObjectUnderTheSlidersIdIsReplaced()
        {
            GUIStyle trough = Style(0, 0, 0, 0), thumb = Style(0, 0, 0, 0, 20);
            int id = 0;
            In(7, 0, 0, () => { id = SliderId(Trough); return 0; });
            GUIUtility.GetStateObject(typeof(List<int>), id);
            Assert.AreEqual(50f, In(0, 99, 10, Slider(50, 0, 0, 100, trough, thumb)));
            Assert.IsInstanceOf<SliderThumbState>(GUIUtility.QueryStateObject(typeof(object), id));
        }

        [Test]
        public void TheThumbsGeometryInBothDirectionsAndOrientations()
        {
            // Trough padding 5 left, 7 right, 3 top, 4 bottom; the thumb's length is its padding sum.
            GUIStyle trough = Style(5, 7, 3, 4), thumb = Style(2, 2, 1, 1);
            Rect vertical = new Rect(0, 0, 20, 200);
            var cases = new[]
            {
                // forward horizontal: (200 - 12 - 4) / 100 = 1.84 px per unit
                new { rect = Trough, start = 0f, end = 100f, horizontal = true, expected = new Rect(5 + 40 * 1.84f, 3, 10 * 1.84f + 4, 13) },
                // reversed horizontal: full height, no top padding
                new { rect = Trough, start = 100f, end = 0f, horizontal = true, expected = new Rect(5 + (40 + 10 - 100) * -1.84f, 0, 10 * 1.84f + 4, 20) },
                // vertical: (200 - 7 - 2) / 100 = 1.91, padding kept in both directions
                new { rect = vertical, start = 0f, end = 100f, horizontal = false, expected = new Rect(5, 3 + 40 * 1.91f, 8, 10 * 1.91f + 2) },
                new { rect = vertical, start = 100f, end = 0f, horizontal = false, expected = new Rect(5, 3 + (40 + 10 - 100) * -1.91f, 8, 10 * 1.91f + 2) },
            };
            foreach (var c in cases)
            {
                SliderHandler handler = new SliderHandler(c.rect, 40, 10, c.start, c.end, trough, thumb, c.horizontal, 1);
                Rect thumbRect = Inside(0, 0, handler, h => h.ThumbRect());
                string what = (c.horizontal ? "horizontal " : "vertical ") + c.start + ".." + c.end;
                Assert.AreEqual(c.expected.x, thumbRect.x, 1e-3f, what);
                Assert.AreEqual(c.expected.y, thumbRect.y, 1e-3f, what);
                Assert.AreEqual(c.expected.width, thumbRect.width, 1e-3f, what);
                Assert.AreEqual(c.expected.height, thumbRect.height, 1e-3f, what);
            }

            // The thumb's leading coordinate against the mouse: equality is side -1.
            SliderHandler forward = new SliderHandler(Trough, 40, 10, 0, 100, trough, thumb, true, 1);
            float lead = Inside(0, 0, forward, h => h.ThumbRect().x);
            Assert.AreEqual(5 + 40 * 1.84f, lead, 1e-3f);
            Assert.AreEqual(-1, Inside(lead - 1, 10, forward, h => h.TroughSideOfMouse()));
            Assert.AreEqual(-1, Inside(lead, 10, forward, h => h.TroughSideOfMouse()));
            Assert.AreEqual(1, Inside(lead + 0.5f, 10, forward, h => h.TroughSideOfMouse()));

            // A size above the range: the upper limit lies under the lower one.
            SliderHandler oversized = new SliderHandler(Trough, 0, 150, 0, 100, trough, thumb, true, 1);
            var clamps = new[] { new { v = -10f, c = 0f }, new { v = 0f, c = -50f }, new { v = 20f, c = -50f }, new { v = 500f, c = -50f } };
            foreach (var c in clamps)
                Assert.AreEqual(c.c, Inside(0, 0, oversized, h => h.ClampToRange(c.v)), "clamp " + c.v);
        }

        [Test]
        public void ATroughClickPagesAtOnceThenAfter250MsThenEvery30MsUntilTheThumbReachesTheMouse()
        {
            // 2 pixels per unit, the thumb 20 wide for size 10.
            GUIStyle trough = Style(0, 0, 0, 0), thumb = Style(0, 0, 0, 0);
            float value = In(0, 150, 10, Slider(0, 10, 0, 100, trough, thumb));
            Assert.AreEqual(9f, value, 1e-4f, "0.9 of the size at once");
            Assert.AreEqual(1, GUI.pagingSide);
            int id = GUIUtility.hotControl;
            Assert.AreNotEqual(0, id);
            Assert.IsFalse(((SliderThumbState)GUIUtility.GetStateObject(typeof(SliderThumbState), id)).dragging);

            var steps = new[]
            {
                // ms after the press, mouse x, expected value after that repaint
                new { ms = 100, x = 150f, value = 9f },
                new { ms = 250, x = 150f, value = 18f },
                new { ms = 260, x = 150f, value = 18f },
                new { ms = 280, x = 150f, value = 27f },
                new { ms = 310, x = 150f, value = 36f },
                // the mouse on the other side of the thumb (72..92): paging pauses
                new { ms = 400, x = 50f, value = 36f },
                new { ms = 430, x = 150f, value = 45f },
                new { ms = 460, x = 150f, value = 54f },
                new { ms = 490, x = 150f, value = 63f },
                // the thumb (126..146) then holds the mouse at 140: paging ends
                new { ms = 520, x = 140f, value = 63f },
                new { ms = 550, x = 150f, value = 63f },
            };
            DateTime pressed = now;
            foreach (var step in steps)
            {
                now = pressed.AddMilliseconds(step.ms);
                value = In(7, step.x, 10, Slider(value, 10, 0, 100, trough, thumb));
                Assert.AreEqual(step.value, value, 1e-4f, "at " + step.ms + " ms");
            }
            Assert.AreEqual(0, GUIUtility.hotControl, "released when the thumb reached the mouse");

            // Reversed, the steps go the other way in value: towards the mouse on screen still.
            GUIUtility.hotControl = 0;
            Assert.AreEqual(81f, In(0, 150, 10, Slider(90, 10, 100, 0, trough, thumb)), 1e-4f);
        }

        static Func<float> Scrollbar(float value, float size, float left, float right, GUIStyle trough, GUIStyle thumb,
            GUIStyle button)
        {
            // 240 wide: arrows of 20 at each end, the trough between.
            return () => GUI.ScrollbarCore(new Rect(0, 0, 240, 20), value, size, left, right, trough, thumb, button, button, true);
        }

        [Test]
        public void AScrollbarStaysWithinItsRangeLessTheSizeInBothDirections()
        {
            GUIStyle trough = Style(0, 0, 0, 0), thumb = Style(0, 0, 0, 0), button = Style(0, 0, 0, 0, 20);
            var cases = new[]
            {
                new { left = 0f, right = 100f, value = -5f, expected = 0f },
                new { left = 0f, right = 100f, value = 95f, expected = 90f },
                new { left = 0f, right = 100f, value = 50f, expected = 50f },
                new { left = 100f, right = 0f, value = -5f, expected = 0f },
                new { left = 100f, right = 0f, value = 95f, expected = 90f },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.expected, In(7, 300, 300, Scrollbar(c.value, 10, c.left, c.right, trough, thumb, button)),
                    c.left + ".." + c.right + " at " + c.value);

            // The skin's own scrollbar: thumb and buttons by the style's name.
            Assert.AreEqual(90f, In(7, 300, 300, () => GUI.HorizontalScrollbar(new Rect(0, 0, 240, 20), 95, 10, 0, 100,
                GUI.skin.horizontalScrollbar)));
        }

        [Test]
        public void AHeldArrowStepsAtOnceThenAfter250MsThenEvery30MsAndTheReleaseForgetsIt()
        {
            GUIStyle trough = Style(0, 0, 0, 0), thumb = Style(0, 0, 0, 0), button = Style(0, 0, 0, 0, 20);
            foreach (bool reversed in new[] { false, true })
            {
                float left = reversed ? 100 : 0, right = reversed ? 0 : 100, step = reversed ? 10 : -10;
                float value = 50;
                DateTime pressed = now;
                value = In(0, 10, 10, Scrollbar(value, 10, left, right, trough, thumb, button));
                Assert.AreEqual(50f, value, "the press itself does not step");
                var repaints = new[] { new { ms = 0, steps = 1 }, new { ms = 100, steps = 1 }, new { ms = 250, steps = 2 },
                    new { ms = 270, steps = 2 }, new { ms = 280, steps = 3 }, new { ms = 310, steps = 4 } };
                foreach (var r in repaints)
                {
                    now = pressed.AddMilliseconds(r.ms);
                    value = In(7, 10, 10, Scrollbar(value, 10, left, right, trough, thumb, button));
                    Assert.AreEqual(50 + step * r.steps, value, (reversed ? "reversed " : "") + "at " + r.ms + " ms");
                }
                Assert.AreNotEqual(0, GUI.heldScrollbarId);
                now = pressed.AddMilliseconds(320);
                value = In(1, 10, 10, Scrollbar(value, 10, left, right, trough, thumb, button));
                Assert.AreEqual(0, GUI.heldScrollbarId, "the used mouse-up forgets the arrow");
                Assert.AreEqual(0, GUIUtility.hotControl);

                // A new press steps at once, whatever the last repeat time.
                In(0, 10, 10, Scrollbar(50, 10, left, right, trough, thumb, button));
                Assert.AreEqual(50 + step, In(7, 10, 10, Scrollbar(50, 10, left, right, trough, thumb, button)));
                In(1, 10, 10, Scrollbar(50, 10, left, right, trough, thumb, button));
                now = pressed.AddSeconds(10);
            }
        }

        [Test]
        public void ASkinSliderDraggedByTouchesOverRealFrames()
        {
            float value = 0;
            GUILayoutProbe.onGUI = () => value = GUI.HorizontalSlider(new Rect(0, 0, 200, 40), value, 0, 100);
            GUIStyle thumb = GUIUtility.GetDefaultSkin().horizontalSliderThumb;
            float length = thumb.padding.horizontal;
            float perUnit = (200 - GUIUtility.GetDefaultSkin().horizontalSlider.padding.horizontal - length) / 100f;
            // Fingers at points, the GUI in pixels twice that.
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Began, 50, 10, 1.0, 1);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual((100 - length / 2) / perUnit, value, 1e-3f, "centred under the finger");
            float grabbed = value;
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Moved, 60, 10, 1.1, 1);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(grabbed + 20 / perUnit, value, 1e-3f);
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, 60, 10, 1.2, 1);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(0, GUIUtility.hotControl);
            GUILayoutProbe.onGUI = null;
            TestHost.ShellTouchFrame();
            TestHost.ShellTouchFrame();
        }
    }
}
