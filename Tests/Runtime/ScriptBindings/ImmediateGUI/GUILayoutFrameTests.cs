using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ImmediateGUI
{
    // The layout controls in the GUI passes of real player-loop frames: every frame lays the probe's calls out in
    // its layout event and hands the rectangles back in the repaint.
    [TestFixture]
    public class GUILayoutFrameTests
    {
        GameObject holder;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        int screenWidth, screenHeight;

        [SetUp]
        public void MakeProbe()
        {
            // The shell's surface of a 320 x 480 point view.
            screenWidth = Screen.width;
            screenHeight = Screen.height;
            TestGraphics.ResizeMainSurface(640, 960);
            GUILayoutProbe.onGUI = null;
            holder = new GameObject("layout probe");
            holder.AddComponent<GUILayoutProbe>();
            GUIUtility.hotControl = 0;
        }

        [TearDown]
        public void Drop()
        {
            GUILayoutProbe.onGUI = null;
            RenderTexture.active = null;
            GUIUtility.hotControl = 0;
            NerraEngine.Object.DestroyImmediate(holder);
            foreach (NerraEngine.Object thing in made)
                if (thing != null)
                    NerraEngine.Object.DestroyImmediate(thing);
            made.Clear();
            TestHost.ShellTouchFrame();
            TestHost.ShellTouchFrame();
            TestGraphics.ResizeMainSurface(screenWidth, screenHeight);
        }

        static void Frame()
        {
            TestHost.DrivenFrameLoop(1, 0.02f);
        }

        // The rectangle the last layout control of the innermost open group was given in this event.
        static Rect Last()
        {
            GUILayoutItemGroup group = GUILayoutUtility.current.topLevel;
            return group.items[group.cursor - 1].rect;
        }

        static bool Repainting
        {
            get { return Event.current.type == EventType.Repaint; }
        }

        // The built-in label's size for a one-line text: FreeType's advances and line spacing of the default font
        // at its own size, and the label's padding of 3 on every side.
        static Vector2 LabelSize(string text)
        {
            Font font = TestGUIStyle.DefaultFont();
            float ascent, lineSpacing;
            int size;
            TestGUIStyle.FontMetrics(font, out ascent, out lineSpacing, out size);
            float width = 0;
            foreach (char c in text)
            {
                int left, top;
                float advance;
                Assert.IsTrue(TestGUIStyle.GlyphMetrics(font, c, size, out left, out top, out advance));
                width += advance;
            }
            return new Vector2(width + 6, (float)Math.Floor(lineSpacing + 0.5) + 6);
        }

        [Test]
        public void ALabelGetsThePlaceholderWhileCollectedAndItsMeasuredRectangleAfterwards()
        {
            var reserved = new List<Rect>();
            Rect label = new Rect();
            GUILayoutProbe.onGUI = () =>
            {
                reserved.Add(GUILayoutUtility.ReserveRect(new GUIContent("Layout"), GUI.skin.label, null));
                GUILayout.Label("Layout");
                if (Repainting)
                    label = Last();
            };
            Frame();
            Assert.AreEqual(2, reserved.Count, "a layout event and a repaint");
            Assert.AreEqual(new Rect(0, 0, 1, 1), reserved[0]);
            Vector2 size = LabelSize("Layout");
            Assert.AreEqual(new Rect(0, 0, size.x, size.y), reserved[1]);
            Assert.AreEqual(new Rect(0, size.y, size.x, size.y), label, "stacked under the first");
        }

        [Test]
        public void EachFramesLayoutStartsFromTheSameGroupsEmptiedAndPlacesAsBefore()
        {
            // Frame one lays out three labels, a horizontal row and an area; frame two one label only.
            bool first = true;
            var tops = new List<object>();
            var areas = new List<object>();
            int itemsAtLayoutEnd = -1, areaItemsAtLayoutEnd = -1;
            Rect only = new Rect();
            GUILayoutProbe.onGUI = () =>
            {
                if (Event.current.type == EventType.Layout)
                {
                    tops.Add(GUILayoutUtility.current.topLevel);
                    areas.Add(GUILayoutUtility.current.areas);
                    Assert.AreEqual(0, GUILayoutUtility.current.topLevel.items.Count, "the top level starts empty");
                    Assert.AreEqual(0, GUILayoutUtility.current.areas.items.Count, "the areas start empty");
                    Assert.AreEqual(0, GUILayoutUtility.current.topLevel.cursor);
                }
                if (first)
                {
                    GUILayout.Label("One");
                    GUILayout.BeginHorizontal();
                    GUILayout.Label("Two");
                    GUILayout.EndHorizontal();
                    GUILayout.BeginArea(new Rect(100, 50, 200, 100));
                    GUILayout.Label("Three");
                    GUILayout.EndArea();
                }
                else
                {
                    GUILayout.Label("Only");
                    if (Repainting)
                        only = Last();
                }
                if (Event.current.type == EventType.Layout)
                {
                    itemsAtLayoutEnd = GUILayoutUtility.current.topLevel.items.Count;
                    areaItemsAtLayoutEnd = GUILayoutUtility.current.areas.items.Count;
                }
            };
            Frame();
            Assert.AreEqual(2, itemsAtLayoutEnd, "a label and a row");
            Assert.AreEqual(1, areaItemsAtLayoutEnd);
            first = false;
            Frame();
            Assert.AreEqual(2, tops.Count, "one layout event a frame");
            Assert.AreSame(tops[0], tops[1], "the owner's top-level group is kept");
            Assert.AreSame(areas[0], areas[1], "and its areas group");
            Assert.AreEqual(1, itemsAtLayoutEnd);
            Assert.AreEqual(0, areaItemsAtLayoutEnd);
            Vector2 size = LabelSize("Only");
            Assert.AreEqual(new Rect(0, 0, size.x, size.y), only, "placed as in a new group");
        }

        [Test]
        public void LabelsInAHorizontalGroupSitSideBySideWithTheMarginBetween()
        {
            GUIStyle skinLabel = GUIUtility.GetDefaultSkin().label;
            skinLabel.margin.left = 4;
            skinLabel.margin.right = 5;
            try
            {
                Rect one = new Rect(), two = new Rect(), after = new Rect();
                GUILayoutProbe.onGUI = () =>
                {
                    GUILayout.BeginHorizontal();
                    GUILayout.Label("One");
                    if (Repainting)
                        one = Last();
                    GUILayout.Label("Two");
                    if (Repainting)
                        two = Last();
                    GUILayout.EndHorizontal();
                    GUILayout.Label("Below");
                    if (Repainting)
                        after = Last();
                };
                Frame();
                Vector2 first = LabelSize("One"), second = LabelSize("Two");
                Assert.AreEqual(new Rect(0, 0, first.x, first.y), one);
                Assert.AreEqual(new Rect(first.x + 5, 0, second.x, second.y), two, "the larger of 5 and 4 between");
                Assert.AreEqual(first.y, after.y, "the row's height is its tallest label");
            }
            finally
            {
                skinLabel.margin.left = 0;
                skinLabel.margin.right = 0;
            }
        }

        [Test]
        public void AnAreaPlacesItsChildrenFromItsOriginAndAZeroWidthStaysZero()
        {
            Rect area = new Rect(), inside = new Rect(), empty = new Rect();
            Vector2 screen = Vector2.zero;
            GUILayoutProbe.onGUI = () =>
            {
                GUILayout.BeginArea(new Rect(100, 50, 200, 100));
                if (Repainting)
                    area = GUILayoutUtility.current.topLevel.rect;
                GUILayout.Label("In the area");
                if (Repainting)
                {
                    inside = Last();
                    screen = GUIUtility.GUIToScreenPoint(new Vector2(inside.x, inside.y));
                }
                GUILayout.EndArea();
                GUILayout.BeginArea(new Rect(10, 300, 0, 40));
                GUILayout.Label("Wider than nothing");
                if (Repainting)
                    empty = GUILayoutUtility.current.topLevel.rect;
                GUILayout.EndArea();
            };
            Frame();
            Assert.AreEqual(new Rect(100, 50, 200, 100), area);
            Assert.AreEqual(new Rect(0, 0, 200, LabelSize("In the area").y), inside, "the label stretches across");
            Assert.AreEqual(new Vector2(100, 50), screen);
            Assert.AreEqual(new Rect(10, 300, 0, 40), empty);
        }

        [Test]
        public void TheTopLevelIsClampedToTheScreenAndTheFullScreenLayoutIsTheScreen()
        {
            Rect top = new Rect(), full = new Rect(), small = new Rect();
            float wide = Screen.width + 500;
            GUILayoutProbe.onGUI = () =>
            {
                GUILayout.Label("Wide", GUILayout.Width(wide));
                if (Repainting)
                    top = GUILayoutUtility.current.topLevel.rect;
            };
            Frame();
            Assert.AreEqual(640, Screen.width);
            Assert.AreEqual(new Rect(0, 0, 640, LabelSize("Wide").y), top);

            GUILayoutProbe.onGUI = () =>
            {
                GUILayout.Label("Small");
                if (Event.current.type != EventType.Layout)
                    return;
                GUILayoutUtility.LayoutFullScreen();
                full = GUILayoutUtility.current.topLevel.rect;
                GUILayoutUtility.LayoutScreen();
                small = GUILayoutUtility.current.topLevel.rect;
            };
            Frame();
            Assert.AreEqual(new Rect(0, 0, 640, 960), full);
            Assert.AreEqual(new Rect(0, 0, LabelSize("Small").x, LabelSize("Small").y), small);
        }

        [Test]
        public void AControlAddedOnlyInTheRepaintFailsWithTheNextItemMessageAndTheNextFrameRunsAgain()
        {
            int passes = 0;
            GUILayoutProbe.onGUI = () =>
            {
                ++passes;
                GUILayout.Label("Always");
                if (Repainting)
                    GUILayout.Label("Only in the repaint");
            };
            TestHost.BeginLogCapture();
            Frame();
            string[] logged = TestHost.EndLogCapture();
            string message = Array.Find(logged, line => line.Contains("ArgumentException"));
            Assert.IsNotNull(message, string.Join("\n", logged));
            StringAssert.Contains("item 1", message);
            StringAssert.Contains("of 1 items", message);
            StringAssert.Contains("Repaint", message);
            Assert.AreEqual(2, passes);

            Rect always = new Rect();
            GUILayoutProbe.onGUI = () =>
            {
                ++passes;
                GUILayout.Label("Always");
                if (Repainting)
                    always = Last();
            };
            Frame();
            Assert.AreEqual(4, passes);
            Assert.AreEqual(LabelSize("Always").x, always.width, "laid out afresh");
        }

        [Test]
        public void AUsedEventReservesNothingButStillOpensGroups()
        {
            bool checkedUsed = false;
            Rect reserved = new Rect();
            int before = -1, after = -1, openedChildren = -1;
            bool newGroupOnTop = false, closedBack = false;
            GUILayoutProbe.onGUI = () =>
            {
                GUILayout.Label("First");
                if (Event.current.type != EventType.MouseDown)
                {
                    GUILayout.BeginHorizontal();
                    GUILayout.EndHorizontal();
                    return;
                }
                Event.current.Use();
                GUILayoutItemGroup top = GUILayoutUtility.current.topLevel;
                before = top.items.Count;
                reserved = GUILayoutUtility.ReserveRect(new GUIContent("x"), GUI.skin.label, null);
                after = top.items.Count;
                GUILayout.BeginHorizontal();
                GUILayoutItemGroup opened = GUILayoutUtility.current.topLevel;
                newGroupOnTop = opened != top && opened == top.items[top.items.Count - 1] && opened.items.Count == 0;
                openedChildren = top.items.Count;
                GUILayout.EndHorizontal();
                closedBack = GUILayoutUtility.current.topLevel == top;
                checkedUsed = true;
            };
            Assert.AreEqual((int)EventType.Used, TestHost.GUIEvent(0, 5, 5, 0));
            Assert.IsTrue(checkedUsed);
            Assert.AreEqual(new Rect(0, 0, 1, 1), reserved);
            Assert.AreEqual(2, before, "the label and the laid-out group");
            Assert.AreEqual(before, after, "nothing reserved");
            Assert.IsTrue(newGroupOnTop, "a new empty group, added and pushed");
            Assert.AreEqual(3, openedChildren);
            Assert.IsTrue(closedBack);
        }

        [Test]
        public void GroupsOpenedInAnotherOrderThanInTheLayoutEventFailNamingTheEvent()
        {
            GUILayoutProbe.onGUI = () =>
            {
                if (Repainting)
                {
                    GUILayout.BeginHorizontal();
                    GUILayout.EndHorizontal();
                }
                else
                {
                    GUILayout.Label("Not a group");
                }
            };
            TestHost.BeginLogCapture();
            Frame();
            string[] logged = TestHost.EndLogCapture();
            string message = Array.Find(logged, line => line.Contains("ArgumentException"));
            Assert.IsNotNull(message, string.Join("\n", logged));
            StringAssert.Contains("not a group", message);
            StringAssert.Contains("Repaint", message);
            Assert.Throws<ArgumentException>(() => GUILayoutUtility.MakeGroup(typeof(GUILayoutItem)));
            Assert.IsInstanceOf<GUIScrollItemGroup>(GUILayoutUtility.MakeGroup(typeof(GUIScrollItemGroup)));
        }

        [Test]
        public void EachOwnerKeepsItsCacheAndSelectionCopiesItIntoCurrent()
        {
            object first = null, again = null, other = null;
            GUILayoutItemGroup currentTop = null;
            GUILayoutProbe.onGUI = () =>
            {
                if (!Repainting)
                    return;
                int id = holder.GetComponent<GUILayoutProbe>().GetInstanceID();
                first = GUILayoutUtility.SelectCache(id, false);
                other = GUILayoutUtility.SelectCache(id, true);
                again = GUILayoutUtility.SelectCache(id, false);
                currentTop = GUILayoutUtility.current.topLevel;
            };
            Frame();
            Assert.AreSame(first, again);
            Assert.AreNotSame(first, other, "windows have caches of their own");
            Assert.AreSame(((GUILayoutUtility.LayoutCache)first).topLevel, currentTop);
            Assert.AreNotSame(first, GUILayoutUtility.current, "current is one object of its own");

            GUILayoutUtility.LayoutCache fresh = new GUILayoutUtility.LayoutCache();
            Assert.AreSame(fresh.topLevel, fresh.groupStack.Peek());
            Assert.AreEqual(new Rect(0, 0, 1, 1), GUILayoutUtility.placeholderRect);
        }

        [Test]
        public void AWindowLayoutTakesTheStyleIdAndHintsBeforeItIsPushed()
        {
            GUILayoutItemGroup top = null;
            GUIStyle style = new GUIStyle();
            TestGUIStyle.SetOffset(style, 1, 6, 7, 0, 0);
            GUILayoutProbe.onGUI = () =>
            {
                if (Event.current.type != EventType.Layout)
                    return;
                GUILayoutUtility.BeginWindowLayout(4242, style, new[] { GUILayout.Width(120) });
                top = GUILayoutUtility.current.topLevel;
                int id = holder.GetComponent<GUILayoutProbe>().GetInstanceID();
                GUILayoutUtility.SelectCache(id, false);
            };
            Frame();
            Assert.IsNotNull(top);
            Assert.AreSame(style, top.style);
            Assert.AreEqual(4242, top.windowID);
            Assert.AreEqual(120f, top.minWidth);
            Assert.AreEqual(6, top.margin.left, "the style's margin, through its setter");
        }

        [Test]
        public void ALaidOutButtonIsClickedInItsRectangleAndDrawsAsTheButtonAtThatRectangle()
        {
            Rect laidOut = new Rect();
            Color32[] layoutPixels = GUIFrames.Drawn(200, 100, made, () =>
            {
                GUILayout.Button("Press", GUILayout.Width(120), GUILayout.Height(80));
                if (Repainting)
                    laidOut = Last();
            });
            Assert.AreEqual(new Rect(0, 0, 120, 80), laidOut);
            Color32[] plainPixels = GUIFrames.Drawn(200, 100, made, () => GUI.Button(laidOut, "Press", GUI.skin.button));
            int lit = 0;
            for (int i = 0; i < plainPixels.Length; ++i)
            {
                Assert.AreEqual(plainPixels[i], layoutPixels[i], "pixel " + (i % 200) + ", " + (i / 200));
                if (plainPixels[i].r != 0 || plainPixels[i].g != 0 || plainPixels[i].b != 0)
                    ++lit;
            }
            Assert.Greater(lit, 120 * 80 / 2, "the button was drawn");

            int clicks = 0;
            GUILayoutProbe.onGUI = () =>
            {
                if (GUILayout.Button("Press", GUILayout.Width(120), GUILayout.Height(80)))
                    ++clicks;
            };
            // A finger at (12, 30) points is (24, 60) pixels: inside the button.
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Began, 12, 30, 1.0, 1);
            Frame();
            Assert.AreEqual(0, clicks);
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, 12, 30, 1.1, 1);
            Frame();
            Frame();
            Assert.AreEqual(1, clicks);

            // Pressed inside, released outside: no click.
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Began, 12, 30, 2.0, 1);
            Frame();
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Moved, 100, 30, 2.1, 1);
            Frame();
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, 100, 30, 2.2, 1);
            Frame();
            Assert.AreEqual(1, clicks);
        }

        // The layout text field reserves its rectangle from its text and the skin's text-field style; a tap inside
        // it opens a single-line keyboard whose typing comes back from the call, cut to the limit.
        [Test]
        public void ALaidOutTextFieldEditsThroughTheKeyboardWithinItsLimit()
        {
            string value = "Ken";
            Rect field = new Rect();
            GUILayoutProbe.onGUI = () =>
            {
                value = GUILayout.TextField(value, 6);
                if (Repainting)
                    field = Last();
            };
            try
            {
                Frame();
                Vector2 size = GUIUtility.GetDefaultSkin().textField.CalcSize(new GUIContent("Ken"));
                Assert.AreEqual(size.y, field.height, 0.01f);
                Assert.Greater(field.width, 0);
                Assert.IsNull(TestShell.KeyboardView());
                // View points are half the GUI's pixels.
                float x = (field.x + 4) / 2, y = (field.y + field.height / 2) / 2;
                TestHost.ShellTouchEvent(0, (int)TouchPhase.Began, x, y, 5.0, 1);
                Frame();
                TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, x, y, 5.1, 1);
                Frame();
                TestShell.RunLoopOnce();
                Assert.AreEqual("0|0|0|0|0|Ken", TestShell.KeyboardView(), "one line, not secure");
                TestShell.KeyboardType(" Masters");
                Frame();
                Frame();
                Assert.AreEqual("Ken Ma", value);
            }
            finally
            {
                if (TestShell.KeyboardView() != null)
                    TestShell.KeyboardTap(0);
                GUIUtility.keyboardControl = 0;
                // The last touched field's id lasts for the run: the other tests see the start value.
                GUI.keyboardTextFieldId = -1;
            }
        }

        [Test]
        public void ALaidOutToggleFlipsOnATapInsideItsRectangle()
        {
            bool on = false;
            Rect toggle = new Rect();
            GUILayoutProbe.onGUI = () =>
            {
                GUILayout.Label("Above", GUILayout.Height(40));
                on = GUILayout.Toggle(on, new GUIContent("Sound"), GUILayout.Width(100), GUILayout.Height(40));
                if (Repainting)
                    toggle = Last();
            };
            Frame();
            Assert.AreEqual(new Rect(0, 40, 100, 40), toggle, "under the label");
            // (10, 30) points is (20, 60) pixels: inside the toggle.
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Began, 10, 30, 3.0, 1);
            Frame();
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, 10, 30, 3.1, 1);
            Frame();
            Assert.IsTrue(on);
            // (10, 10) points is on the label: no flip.
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Began, 10, 10, 4.0, 1);
            Frame();
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, 10, 10, 4.1, 1);
            Frame();
            Assert.IsTrue(on);
        }
    }
}
