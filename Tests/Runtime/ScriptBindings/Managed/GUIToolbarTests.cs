using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Toolbars and selection grids: their element rectangles and hits, clicks through GUI events, and their
    // repaint read back from a render texture, each segment style a flat colour of its own.
    [TestFixture]
    public class GUIToolbarTests
    {
        const int Width = GUIReadback.Width;
        static readonly Rect Bar = new Rect(10, 10, 150, 30);
        static readonly Color32 Clear = new Color32(0, 0, 0, 255);
        static readonly Color32 Base = new Color32(90, 90, 90, 255), BaseOn = new Color32(200, 0, 200, 255);
        static readonly Color32 First = new Color32(220, 0, 0, 255), FirstOn = new Color32(90, 0, 0, 255);
        static readonly Color32 Mid = new Color32(0, 220, 0, 255), MidOn = new Color32(0, 90, 0, 255);
        static readonly Color32 Last = new Color32(0, 0, 220, 255), LastOn = new Color32(0, 0, 90, 255);

        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        GameObject holder;
        GUISkin skin;
        GUIStyle baseStyle;

        [SetUp]
        public void MakeProbe()
        {
            holder = new GameObject("toolbar probe");
            holder.AddComponent<GUIProbe>();
            GUIUtility.hotControl = 0;
            GUIUtility.keyboardControl = 0;
            baseStyle = Segment("tb", Base, BaseOn);
            skin = new GUISkin();
            made.Add(skin);
            skin.customStyles = new[] { Segment("tbleft", First, FirstOn), Segment("tbmid", Mid, MidOn),
                Segment("tbright", Last, LastOn) };
        }

        [TearDown]
        public void Drop()
        {
            GUIProbe.onGUI = null;
            RenderTexture.active = null;
            GUIUtility.hotControl = 0;
            NerraEngine.Object.DestroyImmediate(holder);
            foreach (NerraEngine.Object thing in made)
                if (thing != null)
                    NerraEngine.Object.DestroyImmediate(thing);
            made.Clear();
        }

        Texture2D Flat(Color32 colour)
        {
            Texture2D texture = new Texture2D(4, 4);
            made.Add(texture);
            texture.filterMode = FilterMode.Point;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    texture.SetPixel(x, y, colour);
            texture.Apply();
            return texture;
        }

        // A style of one colour in its normal, hover and active states and another in every on state.
        GUIStyle Segment(string name, Color32 off, Color32 on)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            Texture2D offTexture = Flat(off), onTexture = Flat(on);
            for (int state = 0; state < 3; ++state)
                TestGUIStyle.SetBackground(style, state, offTexture);
            for (int state = 4; state < 7; ++state)
                TestGUIStyle.SetBackground(style, state, onTexture);
            return style;
        }

        static GUIContent[] Contents(int count)
        {
            GUIContent[] contents = new GUIContent[count];
            for (int i = 0; i < count; ++i)
                contents[i] = new GUIContent("", "tip " + i);
            return contents;
        }

        // One repaint with the mouse at (mx, my), drawn with the test's skin.
        Color32[] Repaint(float mx, float my, Action draw)
        {
            return GUIReadback.Repaint(made, mx, my, () => GUI.skin = skin, draw);
        }

        static void AssertColour(Color32 expected, Color32[] pixels, int x, int y, string what)
        {
            Color32 seen = pixels[y * Width + x];
            Assert.AreEqual(expected.r, seen.r, what + " at (" + x + ", " + y + "): r");
            Assert.AreEqual(expected.g, seen.g, what + " at (" + x + ", " + y + "): g");
            Assert.AreEqual(expected.b, seen.b, what + " at (" + x + ", " + y + "): b");
        }

        // Each element's area (50 x 30 from x 10) is one colour edge to edge; outside the bar nothing is drawn.
        static void AssertSegments(Color32[] pixels, Color32[] colours, string what)
        {
            for (int i = 0; i < colours.Length; ++i)
            {
                int x0 = 10 + 50 * i;
                foreach (int x in new[] { x0, x0 + 25, x0 + 49 })
                    foreach (int y in new[] { 10, 25, 39 })
                        AssertColour(colours[i], pixels, x, y, what + ", element " + i);
            }
            AssertColour(Clear, pixels, 9, 25, what + ", left of the bar");
            AssertColour(Clear, pixels, 10 + 50 * colours.Length, 25, what + ", right of the bar");
            AssertColour(Clear, pixels, 40, 40, what + ", below the bar");
        }

        [Test]
        public void AToolbarDrawsItsFirstMiddleAndLastStylesWithTheSelectedOneOn()
        {
            GUIContent[] three = Contents(3);
            Color32[] pixels = Repaint(0, 0, () => GUI.Toolbar(Bar, 1, three, baseStyle));
            AssertSegments(pixels, new[] { First, MidOn, Last }, "selected 1");
            pixels = Repaint(0, 0, () => GUI.Toolbar(Bar, 2, three, baseStyle));
            AssertSegments(pixels, new[] { First, Mid, LastOn }, "selected 2");
            foreach (int selected in new[] { -1, 3 })
            {
                pixels = Repaint(0, 0, () => GUI.Toolbar(Bar, selected, three, baseStyle));
                AssertSegments(pixels, new[] { First, Mid, Last }, "selected " + selected);
            }

            // One content: the base style, on when selected.
            Rect one = new Rect(10, 10, 50, 30);
            pixels = Repaint(0, 0, () => GUI.Toolbar(one, 0, Contents(1), baseStyle));
            AssertSegments(pixels, new[] { BaseOn }, "one content, selected");
            pixels = Repaint(0, 0, () => GUI.Toolbar(one, -1, Contents(1), baseStyle));
            AssertSegments(pixels, new[] { Base }, "one content, none selected");

            // A selection grid draws every element with its one style.
            pixels = Repaint(0, 0, () => GUI.SelectionGrid(Bar, 0, three, 3, baseStyle));
            AssertSegments(pixels, new[] { BaseOn, Base, Base }, "selection grid");
        }

        [Test]
        public void TheSegmentStylesFallBackToTheMiddleAndTheBase()
        {
            Assert.AreEqual("left", (string)Hidden.Get(typeof(GUI), null, "kFirstSegmentSuffix"));
            string[] keyNames = (string[])Hidden.Get(typeof(Event), null, "s_KeyNames");
            Assert.AreEqual(keyNames[19], Hidden.Get(typeof(GUI), null, "kFirstSegmentSuffix"));
            Assert.AreEqual(keyNames[20], Hidden.Get(typeof(GUI), null, "kLastSegmentSuffix"));
            GUIStyle lone = Segment("lone", Base, BaseOn), onlyMid = Segment("half", Base, BaseOn);
            GUIStyle halfMid = Segment("halfmid", Mid, MidOn);
            skin.customStyles = new[] { halfMid };
            GUIStyle[] found = null;
            GUIProbe.onGUI = probe =>
            {
                GUI.skin = skin;
                object[] arguments = { lone, null, null, null, "left", "mid", "right" };
                Hidden.Call(typeof(GUI), null, "SegmentStyles", arguments);
                object[] half = { onlyMid, null, null, null, "left", "mid", "right" };
                Hidden.Call(typeof(GUI), null, "SegmentStyles", half);
                object[] none = { null, null, null, null, "left", "mid", "right" };
                Hidden.Call(typeof(GUI), null, "SegmentStyles", none);
                found = new[] { (GUIStyle)arguments[1], (GUIStyle)arguments[2], (GUIStyle)arguments[3],
                    (GUIStyle)half[1], (GUIStyle)half[2], (GUIStyle)half[3], (GUIStyle)none[0], skin.button };
            };
            TestHost.GUIEvent(7, 0, 0, 0);
            Assert.IsNotNull(found);
            CollectionAssert.AreEqual(new[] { lone, lone, lone }, new[] { found[0], found[1], found[2] }, "none found");
            CollectionAssert.AreEqual(new[] { halfMid, halfMid, halfMid }, new[] { found[3], found[4], found[5] },
                "only the middle found");
            Assert.AreSame(found[7], found[6], "a null style is the skin's button");
        }

        static Rect[] Rects(Rect position, int count, int xCount, float w, float h, GUIStyle style)
        {
            return (Rect[])Hidden.Call(typeof(GUI), null, "ButtonGridRects", position, count, xCount, w, h, style, style,
                style, style, false);
        }

        [Test]
        public void ElementRectanglesFillRowsWithWholeHorizontalEdges()
        {
            GUIStyle spaced = new GUIStyle();
            TestGUIStyle.SetOffset(spaced, 1, 2, 4, 3, 1);
            // 5 across 2: three rows, the last with one element at the left; gaps from the margins that meet.
            Rect[] rects = Rects(new Rect(10, 20, 104, 50), 5, 2, 50, 14, spaced);
            Rect[] expected = { new Rect(10, 20, 50, 14), new Rect(64, 20, 50, 14), new Rect(10, 37, 50, 14),
                new Rect(64, 37, 50, 14), new Rect(10, 54, 50, 14) };
            CollectionAssert.AreEqual(expected, rects);

            float[,] cases = {
                // x, width -> x, width
                { 0.5f, 10.5f, 0, 11 },
                { 1.5f, 10f, 2, 10 },
                { 2.5f, 10f, 2, 10 },
                { 3.4f, 9.2f, 3, 10 },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                Rect r = Rects(new Rect(cases[i, 0], 7.5f, cases[i, 1], 9.5f), 1, 1, cases[i, 1], 9.5f, spaced)[0];
                Assert.AreEqual(new Rect(cases[i, 2], 7.5f, cases[i, 3], 9.5f), r, "case " + i);
            }

            // Every gap takes the first element's style on its left: a wide right margin of the first widens all.
            GUIStyle wide = new GUIStyle(), narrow = new GUIStyle();
            TestGUIStyle.SetOffset(wide, 1, 0, 10, 0, 0);
            rects = (Rect[])Hidden.Call(typeof(GUI), null, "ButtonGridRects", new Rect(0, 0, 100, 10), 3, 3, 20f, 10f,
                narrow, wide, narrow, narrow, false);
            CollectionAssert.AreEqual(new[] { 0f, 30f, 60f }, new[] { rects[0].x, rects[1].x, rects[2].x });

            int[,] spacing = { { 1, 0 }, { 2, 4 }, { 3, 8 }, { 5, 16 } };
            for (int i = 0; i < spacing.GetLength(0); ++i)
                Assert.AreEqual(spacing[i, 1], Hidden.Call(typeof(GUI), null, "GridHorizontalSpacing", spacing[i, 0],
                    spaced, spaced, spaced, spaced), "across " + spacing[i, 0]);
        }

        [Test]
        public void AHitTakesTheFirstHoldingRectangleOrTheNearest()
        {
            Rect[] rects = { new Rect(0, 0, 10, 10), new Rect(20, 0, 10, 10), new Rect(5, 0, 10, 10) };
            object[,] cases = {
                // x, y, nearest -> index
                { 7f, 5f, false, 0 },
                { 12f, 5f, false, 2 },
                { 17f, 5f, false, -1 },
                { 17f, 5f, true, 2 },
                { 18f, 5f, true, 1 },
                { 100f, 100f, true, 1 },
                { -5f, -5f, true, 0 },
                { 10f, 5f, true, 2 },
                { 17.5f, 5f, true, 1 },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
                Assert.AreEqual(cases[i, 3], Hidden.Call(typeof(GUI), null, "ButtonGridHit", rects,
                    new Vector2((float)cases[i, 0], (float)cases[i, 1]), cases[i, 2]), "case " + i);
            Assert.AreEqual(-1, Hidden.Call(typeof(GUI), null, "ButtonGridHit", new Rect[0], Vector2.zero, true));
        }

        // A press and a release through GUI events; the grid's answers in both, and changed after the release.
        List<string> Click(Func<int> grid, float downX, float downY, float upX, float upY)
        {
            List<string> seen = new List<string>();
            GUIProbe.onGUI = probe =>
            {
                GUI.skin = skin;
                int type = (int)Event.current.type;
                int result = grid();
                if (type == 0 || type == 1)
                    seen.Add(type + " " + result + (GUI.changed ? " changed" : "") + (GUIUtility.hotControl != 0 ? " hot" : ""));
            };
            TestHost.GUIEvent(0, downX, downY, 0);
            TestHost.GUIEvent(1, upX, upY, 0);
            GUIProbe.onGUI = null;
            return seen;
        }

        [Test]
        public void ClicksAnswerTheNearestElementAndSetChanged()
        {
            GUIContent[] five = Contents(5);
            GUIStyle spaced = Segment("spaced", Base, BaseOn);
            TestGUIStyle.SetOffset(spaced, 1, 0, 10, 0, 10);
            // 5 across 2 in (10, 10, 110, 80): elements 50 wide with a gap of 10, rows 20 high with gaps of 10.
            Rect grid = new Rect(10, 10, 110, 80);
            var cases = new[]
            {
                new { what = "press and release on 3", selected = 0, down = new Vector2(90, 45), up = new Vector2(90, 45), answer = 3 },
                new { what = "none selected", selected = -1, down = new Vector2(30, 15), up = new Vector2(30, 15), answer = 0 },
                new { what = "beyond the count", selected = 5, down = new Vector2(90, 15), up = new Vector2(90, 15), answer = 1 },
                new { what = "release far away", selected = 0, down = new Vector2(30, 15), up = new Vector2(30, 300), answer = 4 },
                new { what = "press in the gap", selected = 0, down = new Vector2(64, 15), up = new Vector2(64, 15), answer = 0 },
                new { what = "press in the gap nearer 1", selected = 0, down = new Vector2(66, 15), up = new Vector2(66, 15), answer = 1 },
                new { what = "the empty place of the last row", selected = 0, down = new Vector2(65, 85), up = new Vector2(65, 85), answer = 4 },
            };
            foreach (var c in cases)
            {
                int selected = c.selected;
                List<string> seen = Click(() => GUI.SelectionGrid(grid, selected, five, 2, spaced), c.down.x, c.down.y,
                    c.up.x, c.up.y);
                CollectionAssert.AreEqual(new[] { "0 " + selected + " hot", "1 " + c.answer + " changed" }, seen, c.what);
            }
            // A press outside the grid takes nothing; the release answers the selection unchanged.
            List<string> outside = Click(() => GUI.Toolbar(Bar, 2, Contents(3), baseStyle), 180, 80, 30, 20);
            CollectionAssert.AreEqual(new[] { "0 2", "1 2" }, outside);
        }

        [Test]
        public void NoContentsOrNoColumnsTakeNoControlId()
        {
            List<int> after = new List<int>();
            int answered = 0;
            string[] logged = null;
            foreach (int form in new[] { 0, 1, 2, 3 })
            {
                GUIProbe.onGUI = probe =>
                {
                    if (Event.current.type != EventType.Repaint)
                        return;
                    if (form == 1)
                        answered = GUI.SelectionGrid(Bar, 3, Contents(2), 0, baseStyle);
                    else if (form == 2)
                        answered = GUI.Toolbar(Bar, 4, new GUIContent[0], baseStyle);
                    else if (form == 3)
                        answered = GUI.SelectionGrid(Bar, 5, (string[])null, 2);
                    after.Add(GUIUtility.GetControlID(FocusType.Native));
                };
                TestHost.BeginLogCapture();
                TestHost.GUIEvent(7, 0, 0, 0);
                string[] lines = TestHost.EndLogCapture();
                if (form == 1)
                {
                    logged = lines;
                    Assert.AreEqual(3, answered);
                }
                else if (form > 1)
                {
                    Assert.AreEqual(form == 2 ? 4 : 5, answered);
                    CollectionAssert.IsEmpty(lines);
                }
            }
            CollectionAssert.AreEqual(new[] { after[0], after[0], after[0], after[0] }, after);
            Assert.AreEqual(1, logged.Length);
            StringAssert.Contains("must be positive", logged[0]);
        }

        [Test]
        public void TheRepaintShowsTheTooltipOfTheElementUnderTheMouse()
        {
            string tip = null;
            GUIProbe.onGUI = probe =>
            {
                if (Event.current.type != EventType.Repaint)
                    return;
                GUI.tooltip = "";
                GUI.Toolbar(Bar, 0, Contents(3), baseStyle);
                tip = GUI.tooltip;
            };
            TestHost.GUIEvent(7, 120, 20, 0);
            Assert.AreEqual("tip 2", tip);
            TestHost.GUIEvent(7, 5, 5, 0);
            Assert.AreEqual("", tip);

            // A null content under the mouse draws empty, with the engine's error, and leaves the tooltip.
            Exception raised = null;
            GUIProbe.onGUI = probe =>
            {
                if (Event.current.type != EventType.Repaint)
                    return;
                GUI.tooltip = "";
                try
                {
                    GUI.Toolbar(Bar, 0, new GUIContent[] { null, new GUIContent("b", "tip b") }, baseStyle);
                }
                catch (Exception e)
                {
                    raised = e;
                }
                tip = GUI.tooltip;
            };
            TestHost.BeginLogCapture();
            TestHost.GUIEvent(7, 20, 20, 0);
            string[] logged = TestHost.EndLogCapture();
            Assert.IsNull(raised);
            Assert.AreEqual("", tip);
            CollectionAssert.Contains(logged, "GUIContent is null. Use GUIContent.none.");
        }
    }
}
