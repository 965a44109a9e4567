using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ImmediateGUI
{
    // The behaviour behind the windows (GUI.depth 1): it declares them and draws under them.
    public class WindowBackProbe : MonoBehaviour
    {
        public static Action onGUI;

        void OnGUI()
        {
            if (onGUI != null)
                onGUI();
        }
    }

    // A behaviour in front of the windows (GUI.depth 0): it runs after them in every repaint.
    public class WindowFrontProbe : MonoBehaviour
    {
        public static Action onGUI;

        void OnGUI()
        {
            GUI.depth = 0;
            if (onGUI != null)
                onGUI();
        }
    }

    // GUI windows in the passes of real player-loop frames, with touches through the shell (a point is two
    // pixels) and the repaint read back from the device.
    [TestFixture]
    public class GUIWindowTests
    {
        const int Width = 200, Height = 100;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        GameObject back, front;
        int screenWidth, screenHeight;
        double time = 100;
        RenderTexture target;
        Texture2D read;

        [SetUp]
        public void MakeProbes()
        {
            screenWidth = Screen.width;
            screenHeight = Screen.height;
            TestGraphics.ResizeMainSurface(640, 960);
            WindowBackProbe.onGUI = null;
            WindowFrontProbe.onGUI = null;
            back = new GameObject("behind the windows");
            back.AddComponent<WindowBackProbe>();
            front = new GameObject("in front of the windows");
            front.AddComponent<WindowFrontProbe>();
            GUIUtility.hotControl = 0;
            // The last mouse position, which the repaint hovers with, far from every window and control.
            Tap(600, 900);
        }

        [TearDown]
        public void Drop()
        {
            WindowBackProbe.onGUI = null;
            WindowFrontProbe.onGUI = null;
            RenderTexture.active = null;
            // Undeclared windows go with the next layout.
            Frame();
            GUIUtility.hotControl = 0;
            NerraEngine.Object.DestroyImmediate(back);
            NerraEngine.Object.DestroyImmediate(front);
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

        static bool Repainting
        {
            get { return Event.current.type == EventType.Repaint; }
        }

        // A touch at a pixel of the 640 x 960 surface, then a frame.
        void Touch(TouchPhase phase, float x, float y)
        {
            time += 0.1;
            TestHost.ShellTouchEvent(0, (int)phase, x / 2, y / 2, time, 1);
            Frame();
        }

        void Tap(float x, float y)
        {
            Touch(TouchPhase.Began, x, y);
            Touch(TouchPhase.Ended, x, y);
        }

        // The bound render texture now, top row first.
        Color32[] ReadTarget()
        {
            read.ReadPixels(new Rect(0, 0, Width, Height), 0, 0, false);
            read.Apply();
            Color32[] pixels = new Color32[Width * Height];
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x)
                    pixels[y * Width + x] = read.GetPixel(x, Height - 1 - y);
            return pixels;
        }

        // Sets up a frame's repaint into a cleared render texture: the back probe binds it and runs draw (in every
        // event; inside a clip over the texture in the repaint), the windows paint after it, and the front probe
        // reads it back. The texture stays bound for the modal window, which paints last.
        Func<Color32[]> Capture(Action draw)
        {
            target = new RenderTexture(Width, Height, 0);
            read = new Texture2D(Width, Height);
            made.Add(target);
            made.Add(read);
            Color32[] inFront = null;
            bool bound = false;
            WindowBackProbe.onGUI = () =>
            {
                if (!Repainting)
                {
                    draw();
                    return;
                }
                RenderTexture.active = target;
                bound = true;
                GL.Clear(true, true, new Color(0, 0, 0, 1));
                GUIClip.Push(new Rect(0, 0, Width, Height), Vector2.zero, Vector2.zero, false);
                draw();
                GUIClip.Pop();
            };
            WindowFrontProbe.onGUI = () =>
            {
                if (Repainting && bound)
                    inFront = ReadTarget();
            };
            return () =>
            {
                Assert.IsNotNull(inFront, "the front probe read the repaint");
                return inFront;
            };
        }

        Color32[] Drawn(Action draw)
        {
            Func<Color32[]> result = Capture(draw);
            Frame();
            RenderTexture.active = null;
            WindowBackProbe.onGUI = null;
            WindowFrontProbe.onGUI = null;
            return result();
        }

        static Color32 At(Color32[] pixels, int x, int y)
        {
            return pixels[y * Width + x];
        }

        static void AssertColour(Color32 expected, Color32 actual, string what)
        {
            Assert.IsTrue(Math.Abs(expected.r - actual.r) <= 2 && Math.Abs(expected.g - actual.g) <= 2 &&
                          Math.Abs(expected.b - actual.b) <= 2, what + ": expected " + expected + " got " + actual);
        }

        // The pixels of the area that differ by more than 2 in a channel from a flat background with a one-line
        // text of the default font at its own size over it: FreeType's coverage of each glyph blends the text colour
        // in. The text is centred across the content rectangle and, for middle rows, down it too.
        static int DifferFromText(Color32[] actual, int[] area, Color32 background, string text, Rect content,
            bool middle, Color32 colour)
        {
            Font font = TestGUIStyle.DefaultFont();
            float ascent, lineSpacing;
            int size;
            TestGUIStyle.FontMetrics(font, out ascent, out lineSpacing, out size);
            float textWidth = 0;
            foreach (char c in text)
            {
                int left, top;
                float advance;
                Assert.IsTrue(TestGUIStyle.GlyphMetrics(font, c, size, out left, out top, out advance));
                textWidth += advance;
            }
            float textHeight = (float)Math.Floor(lineSpacing + 0.5);
            float x = (float)Math.Floor(content.x + 0.5f * (content.width - textWidth) + 0.5f);
            float lineTop = middle ? (float)Math.Floor(content.y + 0.5f * (content.height - textHeight) + 0.5f) : content.y;
            float originX = (float)Math.Floor(x + textWidth * 0.5f + 0.5f);
            float penX = originX - (float)Math.Floor(textWidth * 0.5f + 0.5f);

            var expected = new Color32[Width * Height];
            for (int i = 0; i < expected.Length; ++i)
                expected[i] = background;
            foreach (char c in text)
            {
                int left, top, w, h;
                float advance;
                TestGUIStyle.GlyphMetrics(font, c, size, out left, out top, out advance);
                byte[] coverage = TestText.RenderGlyph(font, c, size, out w, out h);
                int gx = (int)penX + left, gy = (int)(lineTop - Math.Floor(top - ascent + 0.5));
                for (int y = 0; y < h; ++y)
                    for (int xx = 0; xx < w; ++xx)
                    {
                        int px = gx + xx, py = gy + y;
                        if (px < 0 || py < 0 || px >= Width || py >= Height)
                            continue;
                        float a = coverage[y * w + xx] / 255f;
                        Color32 under = expected[py * Width + px];
                        expected[py * Width + px] = new Color32((byte)Math.Round(under.r + (colour.r - under.r) * a),
                            (byte)Math.Round(under.g + (colour.g - under.g) * a),
                            (byte)Math.Round(under.b + (colour.b - under.b) * a), 255);
                    }
                penX += advance;
            }
            int wrong = 0;
            // The area as x, y, width, height.
            for (int y = area[1]; y < area[1] + area[3]; ++y)
                for (int xx = area[0]; xx < area[0] + area[2]; ++xx)
                {
                    Color32 e = expected[y * Width + xx], a = actual[y * Width + xx];
                    if (Math.Abs(e.r - a.r) > 2 || Math.Abs(e.g - a.g) > 2 || Math.Abs(e.b - a.b) > 2)
                        ++wrong;
                }
            return wrong;
        }

        static readonly Color32 WindowInside = new Color32(45, 45, 55, 255);
        static readonly Color32 WindowEdge = new Color32(22, 22, 27, 255);
        static readonly Color32 FocusedWindowInside = new Color32(60, 60, 75, 255);
        static readonly Color32 ButtonInside = new Color32(90, 90, 105, 255);
        static readonly Color32 HoveredButtonInside = new Color32(110, 110, 130, 255);

        // The built-in skin's window style (its background nine-sliced from a flat texture with a border two texels
        // wide at half brightness) with the title and the window's button, over the label of the behaviour.
        [Test]
        public void AWindowDrawsItsStyleTitleAndContentOverTheBehavioursLabel()
        {
            Rect window = new Rect(40, 20, 120, 70);
            Rect declared = new Rect();
            Color32[] pixels = Drawn(() =>
            {
                GUI.Label(new Rect(10, 62, 180, 30), "Behind the tools");
                declared = GUI.Window(1, window, id => GUI.Button(new Rect(10, 30, 100, 30), "Go"), "Tools");
            });
            Assert.AreEqual(window, declared);

            // The same drawing made by hand: the style with the title, the button inside a group at the window.
            Color32[] byHand = Drawn(() =>
            {
                GUI.Label(new Rect(10, 62, 180, 30), "Behind the tools");
                if (Repainting)
                    GUI.skin.window.Draw(window, new GUIContent("Tools"), false, false, false, false);
                GUI.BeginGroup(window);
                GUI.Button(new Rect(10, 30, 100, 30), "Go");
                GUI.EndGroup();
            });
            CollectionAssert.AreEqual(new[] { -1 }, TestImmediate.WindowIDs(), "the undeclared window went");
            int differing = 0;
            for (int i = 0; i < pixels.Length; ++i)
                if (Math.Abs(pixels[i].r - byHand[i].r) > 2 || Math.Abs(pixels[i].g - byHand[i].g) > 2 ||
                    Math.Abs(pixels[i].b - byHand[i].b) > 2)
                    ++differing;
            Assert.AreEqual(0, differing, "pixels that differ from the hand-made drawing");

            AssertColour(WindowEdge, At(pixels, 40, 50), "the left border");
            AssertColour(WindowEdge, At(pixels, 100, 21), "the top border");
            AssertColour(WindowInside, At(pixels, 44, 84), "inside, not focused");
            AssertColour(ButtonInside, At(pixels, 53, 76), "the button inside the window");
            int labelLeft = 0, labelUnder = 0, title = 0;
            for (int y = 62; y < 88; ++y)
            {
                for (int x = 10; x < 40; ++x)
                    if (At(pixels, x, y).r > 60)
                        ++labelLeft;
                for (int x = 42; x < 50; ++x)
                    if (Math.Abs(At(pixels, x, y).r - WindowInside.r) > 2)
                        ++labelUnder;
            }
            for (int y = 22; y < 48; ++y)
                for (int x = 42; x < 158; ++x)
                    if (At(pixels, x, y).r > 120)
                        ++title;
            Assert.Greater(labelLeft, 10, "the label shows left of the window");
            Assert.AreEqual(0, labelUnder, "the window hides the label under it");
            Assert.Greater(title, 10, "the title's glyphs");

            // The title at the border (8: the content's top padding of 30 lifted by 22) and the button's text in its
            // own padding (6 across, 3 down), both in the skin's text colour of 0.9.
            Color32 text = new Color32(230, 230, 230, 255);
            Assert.AreEqual(0, DifferFromText(pixels, new[] { 42, 22, 116, 26 }, WindowInside, "Tools",
                new Rect(48, 28, 104, 32), false, text), "the title against FreeType's coverage");
            Assert.AreEqual(0, DifferFromText(pixels, new[] { 52, 52, 96, 26 }, ButtonInside, "Go",
                new Rect(56, 53, 88, 24), true, text), "the button's text against FreeType's coverage");
        }

        [Test]
        public void DraggingTheTitleMovesTheWindowByTheDragWithItsSizeKept()
        {
            Rect windowRect = new Rect(40, 20, 120, 70);
            var undone = new List<Rect>();
            WindowBackProbe.onGUI = () =>
            {
                Rect asked = windowRect;
                windowRect = GUI.Window(1, windowRect, id => GUI.DragWindow(), "Tools");
                if (windowRect != asked)
                    undone.Add(asked);
            };
            Frame();
            // The title at (100, 26); the grab point stays under the finger.
            Touch(TouchPhase.Began, 100, 26);
            Touch(TouchPhase.Moved, 130, 66);
            Assert.AreEqual(new Rect(70, 60, 120, 70), windowRect);
            Assert.AreEqual(1, undone.Count, "one declaration got the dragged rectangle instead of the one asked for");
            Assert.AreEqual(new Rect(40, 20, 120, 70), undone[0]);
            Touch(TouchPhase.Moved, 90, 36);
            Touch(TouchPhase.Ended, 90, 36);
            Frame();
            Assert.AreEqual(new Rect(30, 30, 120, 70), windowRect);
            Assert.AreEqual(0, GUIUtility.hotControl, "the drag let go");

            // A script that passes the same rectangle every time undoes the drag at its next declaration.
            var fixedRect = new Rect(40, 20, 120, 70);
            var returned = new List<Rect>();
            WindowBackProbe.onGUI = () => returned.Add(GUI.Window(1, fixedRect, id => GUI.DragWindow(), "Tools"));
            Frame();
            Touch(TouchPhase.Began, 100, 26);
            returned.Clear();
            Touch(TouchPhase.Moved, 110, 26);
            CollectionAssert.Contains(returned, new Rect(50, 20, 120, 70));
            Assert.AreEqual(fixedRect, returned[returned.Count - 1]);
            Touch(TouchPhase.Ended, 110, 26);
        }

        [Test]
        public void TheWindowsButtonClicksOnceAndTheBehaviourBehindItNever()
        {
            int inWindow = 0, behind = 0;
            Rect windowRect = new Rect(40, 20, 120, 70);
            WindowBackProbe.onGUI = () =>
            {
                if (GUI.Button(new Rect(50, 50, 100, 30), "Behind"))
                    ++behind;
                windowRect = GUI.Window(1, windowRect, id =>
                {
                    if (GUI.Button(new Rect(10, 30, 100, 30), "Go"))
                        ++inWindow;
                }, "Tools");
            };
            Frame();
            Touch(TouchPhase.Began, 100, 65);
            Assert.AreEqual(1, TestImmediate.FocusedWindowID(), "the click focused the window");
            Touch(TouchPhase.Ended, 100, 65);
            Frame();
            Assert.AreEqual(1, inWindow);
            Assert.AreEqual(0, behind);
            Assert.AreEqual(new Rect(40, 20, 120, 70), windowRect, "a click is no drag");
        }

        [Test]
        public void NewWindowsComeInFrontClicksRaiseAndFocusAndUndeclaredWindowsGo()
        {
            bool second = false;
            WindowBackProbe.onGUI = () =>
            {
                GUI.Window(1, new Rect(20, 20, 100, 100), id => { }, "One");
                if (second)
                    GUI.Window(2, new Rect(60, 60, 100, 100), id => { }, "Two");
            };
            Frame();
            CollectionAssert.AreEqual(new[] { 1, -1 }, TestImmediate.WindowIDs());
            second = true;
            Frame();
            CollectionAssert.AreEqual(new[] { 2, 1, -1 }, TestImmediate.WindowIDs(), "the new window in front");
            Assert.AreEqual(-1, TestImmediate.FocusedWindowID());

            Tap(30, 30);
            CollectionAssert.AreEqual(new[] { 1, 2, -1 }, TestImmediate.WindowIDs(), "the clicked window raised");
            Assert.AreEqual(1, TestImmediate.FocusedWindowID());
            // In the overlap the front window takes the click.
            Tap(100, 100);
            Assert.AreEqual(1, TestImmediate.FocusedWindowID());
            Tap(400, 400);
            Assert.AreEqual(-1, TestImmediate.FocusedWindowID(), "a click outside every window");
            CollectionAssert.AreEqual(new[] { 1, 2, -1 }, TestImmediate.WindowIDs());
            Tap(150, 150);
            CollectionAssert.AreEqual(new[] { 2, 1, -1 }, TestImmediate.WindowIDs());
            Assert.AreEqual(2, TestImmediate.FocusedWindowID());

            // The script's own ordering and focus calls.
            bool once = true;
            WindowBackProbe.onGUI = () =>
            {
                GUI.Window(1, new Rect(20, 20, 100, 100), id => { }, "One");
                GUI.Window(2, new Rect(60, 60, 100, 100), id => { }, "Two");
                if (once && Repainting)
                {
                    once = false;
                    GUI.BringWindowToBack(2);
                    GUI.FocusWindow(1);
                }
            };
            Frame();
            Frame();
            CollectionAssert.AreEqual(new[] { 1, 2, -1 }, TestImmediate.WindowIDs(), "sent to the back");
            Assert.AreEqual(1, TestImmediate.FocusedWindowID());
            once = true;
            WindowBackProbe.onGUI = () =>
            {
                GUI.Window(1, new Rect(20, 20, 100, 100), id => { }, "One");
                GUI.Window(2, new Rect(60, 60, 100, 100), id => { }, "Two");
                if (once && Repainting)
                {
                    once = false;
                    GUI.UnfocusWindow();
                }
            };
            Frame();
            Assert.AreEqual(-1, TestImmediate.FocusedWindowID());
            CollectionAssert.AreEqual(new[] { 1, 2, -1 }, TestImmediate.WindowIDs());

            // Window 2 has focus, then is no longer declared: it goes with its focus.
            Tap(150, 150);
            Assert.AreEqual(2, TestImmediate.FocusedWindowID());
            second = false;
            WindowBackProbe.onGUI = () =>
            {
                GUI.Window(1, new Rect(20, 20, 100, 100), id => { }, "One");
                if (second)
                    GUI.Window(2, new Rect(60, 60, 100, 100), id => { }, "Two");
            };
            Frame();
            CollectionAssert.AreEqual(new[] { 1, -1 }, TestImmediate.WindowIDs());
            Assert.AreEqual(-1, TestImmediate.FocusedWindowID());
        }

        [Test]
        public void ASecondModalWindowIsRefusedWithTheRectangleItWasGiven()
        {
            Rect secondRect = new Rect(33, 44, 55, 66), got = new Rect();
            WindowBackProbe.onGUI = () =>
            {
                GUI.ModalWindow(1, new Rect(10, 10, 80, 80), id => { }, "First");
                got = GUI.ModalWindow(2, secondRect, id => { }, "Second");
            };
            TestHost.BeginLogCapture();
            Frame();
            string[] logged = TestHost.EndLogCapture();
            Assert.IsNotNull(Array.Find(logged, line => line.Contains("You cannot show two modal windows at once")),
                string.Join("\n", logged));
            Assert.AreEqual(secondRect, got);
            CollectionAssert.AreEqual(new[] { 1 }, TestImmediate.WindowIDs(), "only the first, as the modal one");
        }

        // With a modal window nothing behind it clicks or hovers; it alone does, and it paints after everything.
        [Test]
        public void AModalWindowTakesTheInputAndTheHoverAndPaintsLast()
        {
            int behind = 0, ok = 0;
            bool modal = false;
            var order = new List<string>();
            Color32[] inModal = null;
            Func<Color32[]> inFront = Capture(() =>
            {
                if (GUI.Button(new Rect(10, 10, 80, 40), "Behind"))
                    ++behind;
                if (modal)
                    GUI.ModalWindow(5, new Rect(100, 10, 90, 80), id =>
                    {
                        if (GUI.Button(new Rect(10, 30, 70, 30), "OK"))
                            ++ok;
                        if (Repainting)
                        {
                            order.Add("modal");
                            inModal = ReadTarget();
                        }
                    }, "Ask");
                if (Repainting)
                    order.Add("back");
            });
            Action frontRead = WindowFrontProbe.onGUI;
            WindowFrontProbe.onGUI = () =>
            {
                frontRead();
                if (Repainting)
                    order.Add("front");
            };

            // A release sends the mouse far away: a finger that slides onto a button, pressed on nothing, hovers it.
            // Without the modal window the button behind hovers and clicks.
            Touch(TouchPhase.Began, 50, 90);
            Touch(TouchPhase.Moved, 50, 30);
            AssertColour(HoveredButtonInside, At(inFront(), 13, 46), "the hovered button without a modal window");
            Touch(TouchPhase.Ended, 50, 30);
            Tap(50, 30);
            Assert.AreEqual(1, behind);

            modal = true;
            Frame();
            Assert.AreEqual(5, TestImmediate.WindowIDs()[0]);
            Touch(TouchPhase.Began, 50, 90);
            Touch(TouchPhase.Moved, 50, 30);
            AssertColour(ButtonInside, At(inFront(), 13, 46), "no hover behind the modal window");
            Touch(TouchPhase.Ended, 50, 30);
            Tap(50, 30);
            Assert.AreEqual(1, behind, "nothing behind the modal window clicks");

            // Pressed inside the modal window below its button, then slid onto it.
            Touch(TouchPhase.Began, 150, 80);
            Touch(TouchPhase.Moved, 150, 55);
            Assert.IsNotNull(inModal);
            AssertColour(HoveredButtonInside, At(inModal, 113, 66), "the hover inside the modal window");
            AssertColour(ButtonInside, At(inModal, 13, 46), "still no hover behind it");
            Touch(TouchPhase.Ended, 150, 55);
            order.Clear();
            Tap(150, 55);
            Assert.AreEqual(1, ok, "the modal window's button");
            Assert.AreEqual(new[] { "back", "front", "modal" }, order.GetRange(order.Count - 3, 3).ToArray());
            // Clicked, the modal window has focus and draws its focused background.
            AssertColour(new Color32(30, 30, 37, 255), At(inModal, 100, 50), "the focused modal window's border");
            AssertColour(FocusedWindowInside, At(inModal, 104, 84), "inside the focused modal window");
        }

        [Test]
        public void WindowQueriesAndCallsOutsideAWindow()
        {
            Rect unknown = new Rect(1, 1, 1, 1), known = new Rect();
            WindowBackProbe.onGUI = () =>
            {
                GUI.Window(3, new Rect(5, 6, 70, 80), id => { }, "Three");
                if (Repainting)
                {
                    unknown = GUILayoutUtility.Internal_GetWindowRect(12345);
                    known = GUILayoutUtility.Internal_GetWindowRect(3);
                    GUI.DragWindow();
                }
            };
            TestHost.BeginLogCapture();
            Frame();
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(new Rect(0, 0, 0, 0), unknown);
            Assert.AreEqual(new Rect(5, 6, 70, 80), known);
            Assert.IsNotNull(Array.Find(logged, line => line.Contains("Dragwindow can only be called within a window callback")),
                string.Join("\n", logged));
        }

        // A window function that throws is logged once per pass (an ExitGUI is not), leaves no group open, and
        // the other windows and the behaviour go on.
        [Test]
        public void AThrowingWindowFunctionIsLoggedAndLeavesTheClipsBalanced()
        {
            int otherRuns = 0, afterRuns = 0;
            WindowBackProbe.onGUI = () =>
            {
                GUI.Window(1, new Rect(10, 10, 50, 50), id =>
                {
                    GUI.BeginGroup(new Rect(0, 0, 20, 20));
                    throw new InvalidOperationException("the window failed");
                }, "Failing");
                GUI.Window(2, new Rect(100, 10, 50, 50), id =>
                {
                    ++otherRuns;
                    GUIUtility.ExitGUI();
                }, "Leaving");
                GUI.Window(3, new Rect(10, 70, 20, 20), null, "No function");
                ++afterRuns;
            };
            TestHost.BeginLogCapture();
            Frame();
            string[] logged = TestHost.EndLogCapture();
            string all = string.Join("\n", logged);
            int failures = Array.FindAll(logged, line => line.Contains("the window failed")).Length;
            Assert.AreEqual(2, failures, "the layout and the repaint pass: " + all);
            Assert.IsNull(Array.Find(logged, line => line.Contains("GUIClip") || line.Contains("AbortGUI")), all);
            Assert.AreEqual(2, Array.FindAll(logged, line => line.Contains("NullReferenceException")).Length,
                "a null window function fails on the script side: " + all);
            Assert.AreEqual(2, otherRuns);
            Assert.AreEqual(2, afterRuns);
        }

        // The window's function runs with the window's skin and, in the layout event with forceRect, in a layout
        // fixed to the window's size; the caller's skin is current again afterwards.
        [Test]
        public void CallWindowDelegateRunsTheFunctionWithTheWindowsSkinAndRestoresTheCallers()
        {
            GUISkin outer = new GUISkin(), inner = new GUISkin();
            made.Add(outer);
            made.Add(inner);
            GUISkin during = null, after = null;
            Rect laidOut = new Rect();
            int calls = 0;
            WindowBackProbe.onGUI = () =>
            {
                if (Event.current.type != EventType.Layout)
                    return;
                GUI.skin = outer;
                GUI.WindowHandler function = id =>
                {
                    ++calls;
                    during = GUI.skin;
                    Assert.AreEqual(77, id);
                };
                GUI.CallWindowDelegate(function, 77, inner, 1, 120, 80, GUIStyle.none);
                after = GUI.skin;
                laidOut = GUILayoutUtility.current.topLevel.rect;
                GUILayoutUtility.SelectCache(back.GetComponent<WindowBackProbe>().GetInstanceID(), false);
            };
            Frame();
            Assert.AreEqual(1, calls);
            Assert.AreSame(inner, during);
            Assert.AreSame(outer, after);
            Assert.AreEqual(new Rect(0, 0, 120, 80), laidOut, "laid out at the forced rectangle's size");
        }

        // A layout window lays its labels out inside itself from its padding; moved to a new size it lays them
        // out anew.
        [Test]
        public void ALayoutWindowPlacesItsLabelsAndMovingItReplacesThem()
        {
            Rect first = new Rect(), second = new Rect(), windowRect = new Rect(50, 40, 200, 120);
            bool move = false;
            WindowBackProbe.onGUI = () =>
            {
                windowRect = GUILayout.Window(9, windowRect, id =>
                {
                    GUILayout.Label("First");
                    if (Repainting)
                        first = Last();
                    GUILayout.Label("Second");
                    if (Repainting)
                        second = Last();
                }, "Laid out");
                if (move && Repainting)
                {
                    move = false;
                    GUILayoutUtility.Internal_MoveWindow(9, new Rect(50, 40, 300, 150));
                }
            };
            Frame();
            GUIStyle style = GUIUtility.GetDefaultSkin().window;
            RectOffset padding = style.padding;
            Assert.AreEqual(8, padding.left);
            Assert.AreEqual(30, padding.top);
            Assert.AreEqual(new Rect(50, 40, 200, 120), windowRect);
            Assert.AreEqual(8, first.x);
            Assert.AreEqual(30, first.y);
            // The title's line: from the border's 8, where the lifted content starts, one line of the style high.
            float titleTop = padding.top + style.contentOffset.y;
            Assert.AreEqual(8, titleTop);
            Assert.GreaterOrEqual(first.y, titleTop + style.lineHeight, "the first row lies below the title");
            Assert.AreEqual(200 - 16, first.width, "the label stretches across the window");
            Assert.Greater(first.height, 0);
            Assert.AreEqual(new Rect(8, first.y + first.height, 200 - 16, first.height), second, "under the first");

            move = true;
            Frame();
            Frame();
            Assert.AreEqual(new Rect(50, 40, 300, 150), windowRect, "the moved rectangle comes back");
            Assert.AreEqual(300 - 16, first.width, "laid out anew at the new width");
            Assert.AreEqual(300 - 16, second.width);
            Assert.AreEqual(first.y + first.height, second.y);
        }

        // The rectangle the last layout control of the innermost open group was given in this event.
        static Rect Last()
        {
            GUILayoutItemGroup group = GUILayoutUtility.current.topLevel;
            return group.items[group.cursor - 1].rect;
        }
    }
}
