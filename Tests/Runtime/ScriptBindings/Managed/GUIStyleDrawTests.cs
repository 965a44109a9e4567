using System;
using System.Collections.Generic;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Styles drawn in repaint passes of the GUI manager into a render texture and read back: the nine-slice
    // background of each state, the text against the host's own FreeType coverage, fixed sizes, culling, image
    // placement, text clipping, the text cursor and selection bars, and the measuring calls.
    [TestFixture]
    public class GUIStyleDrawTests
    {
        const int Width = GUIReadback.Width, Height = GUIReadback.Height;
        static readonly Color32 Clear = new Color32(0, 0, 0, 255);
        // The background's regions: corners, the four edges and the centre, each a flat colour.
        static readonly Color32 Corner = new Color32(255, 0, 0, 255);
        static readonly Color32 LeftEdge = new Color32(0, 255, 0, 255);
        static readonly Color32 RightEdge = new Color32(0, 0, 255, 255);
        static readonly Color32 TopEdge = new Color32(255, 255, 0, 255);
        static readonly Color32 BottomEdge = new Color32(0, 255, 255, 255);
        static readonly Color32 NormalCentre = new Color32(40, 40, 40, 255);
        static readonly Color32 HoverCentre = new Color32(10, 60, 110, 255);
        static readonly Color32 ActiveCentre = new Color32(110, 10, 60, 255);

        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        GameObject holder;
        Font font;

        [SetUp]
        public void MakeProbe()
        {
            holder = new GameObject("style draw probe");
            holder.AddComponent<GUIProbe>();
            GUIUtility.hotControl = 0;
            GUIUtility.keyboardControl = 0;
            font = TestText.BuiltinFont();
            Assert.IsNotNull(font);
        }

        [TearDown]
        public void Drop()
        {
            GUIProbe.onGUI = null;
            RenderTexture.active = null;
            GUIUtility.hotControl = 0;
            GUIUtility.keyboardControl = 0;
            NerraEngine.Object.DestroyImmediate(holder);
            foreach (NerraEngine.Object thing in made)
                if (thing != null)
                    NerraEngine.Object.DestroyImmediate(thing);
            made.Clear();
        }

        Texture2D Background(Color32 centre)
        {
            Texture2D texture = new Texture2D(16, 16);
            made.Add(texture);
            texture.filterMode = FilterMode.Point;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    texture.SetPixel(x, y, Region(x, y, 16, 16, 4, centre));
            texture.Apply();
            return texture;
        }

        // The colour of a point of a w x h area with borders b; y counts from the top in GUI pixels and from the
        // bottom in texels, so that a texture's top rows are the drawn top.
        static Color32 Region(int x, int y, int w, int h, int b, Color32 centre)
        {
            bool left = x < b, right = x >= w - b, low = y < b, high = y >= h - b;
            if ((left || right) && (low || high))
                return Corner;
            if (left)
                return LeftEdge;
            if (right)
                return RightEdge;
            if (low)
                return BottomEdge;
            if (high)
                return TopEdge;
            return centre;
        }

        // The button style of the cases: borders 4, padding 4, centred, white text, the built-in font.
        GUIStyle ButtonStyle(bool withHover)
        {
            GUIStyle style = new GUIStyle();
            TestGUIStyle.SetBackground(style, 0, Background(NormalCentre));
            if (withHover)
                TestGUIStyle.SetBackground(style, 1, Background(HoverCentre));
            TestGUIStyle.SetBackground(style, 2, Background(ActiveCentre));
            TestGUIStyle.SetOffset(style, 0, 4, 4, 4, 4);
            TestGUIStyle.SetOffset(style, 2, 4, 4, 4, 4);
            TestGUIStyle.SetLayout(style, 4, false, 0, 0);
            style.normal.textColor = Color.white;
            return style;
        }

        static bool DoButton(Rect rect, GUIContent content, GUIStyle style)
        {
            return (bool)Hidden.Call(typeof(GUI), null, "DoButton", rect, content, style.m_Ptr());
        }

        // One GUI event of the type at the mouse position; a repaint draws into the target, cleared first,
        // inside a clip over the whole target, and answers the pixels, top row first.
        Color32[] Pass(int type, float mx, float my, Action draw)
        {
            if (type == 7)
                return GUIReadback.Repaint(made, mx, my, null, draw);
            GUIProbe.onGUI = probe =>
            {
                if (Event.current.type != EventType.Repaint)
                    draw();
            };
            TestHost.GUIEvent(type, mx, my, 0);
            return null;
        }

        Color32[] Repaint(float mx, float my, Action draw)
        {
            return Pass(7, mx, my, draw);
        }

        static Color32 Blend(Color32 under, Color32 over, float alpha)
        {
            return new Color32((byte)Math.Round(under.r + (over.r - under.r) * alpha),
                (byte)Math.Round(under.g + (over.g - under.g) * alpha), (byte)Math.Round(under.b + (over.b - under.b) * alpha),
                255);
        }

        static Color32 Scale(Color32 c, float f)
        {
            return new Color32((byte)Math.Round(c.r * f), (byte)Math.Round(c.g * f), (byte)Math.Round(c.b * f), 255);
        }

        // The expected image: clear, then the background's regions over the rectangle, then glyph coverage.
        class Expected
        {
            public readonly Color32[] pixels = new Color32[Width * Height];

            public Expected()
            {
                for (int i = 0; i < pixels.Length; ++i)
                    pixels[i] = Clear;
            }

            public void Background(int x0, int y0, int w, int h, Color32 centre, float alpha)
            {
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        int i = (y0 + y) * Width + x0 + x;
                        pixels[i] = Blend(pixels[i], Region(x, h - 1 - y, w, h, 4, centre), alpha);
                    }
            }

            public void Fill(int x0, int y0, int w, int h, Color32 colour, float alpha)
            {
                for (int y = y0; y < y0 + h; ++y)
                    for (int x = x0; x < x0 + w; ++x)
                        pixels[y * Width + x] = Blend(pixels[y * Width + x], colour, alpha);
            }
        }

        // Where a one-line text of the built-in font lands in a rectangle with the anchor's column and row
        // factors (pixel-corrected), and the glyphs drawn over the expected image.
        struct TextPlacement
        {
            public float width;
            public float height;
        }

        TextPlacement Measure(string text, int size)
        {
            float width = 0;
            for (int i = 0; i < text.Length; ++i)
            {
                int left, top;
                float advance;
                Assert.IsTrue(TestGUIStyle.GlyphMetrics(font, text[i], size, out left, out top, out advance));
                width += advance;
            }
            float ascent, lineSpacing;
            int fontSize;
            TestGUIStyle.FontMetrics(font, out ascent, out lineSpacing, out fontSize);
            return new TextPlacement { width = width, height = (float)Math.Floor(lineSpacing * size / fontSize + 0.5) };
        }

        // The glyphs of a text whose line starts at (penX, lineTop), in colour over the expected image; outside
        // the clip (x0 to x1) nothing is drawn.
        void Glyphs(Expected expected, string text, int size, float penX, float lineTop, Color32 colour, int clipX0 = 0,
            int clipX1 = Width)
        {
            float ascent, lineSpacing;
            int fontSize;
            TestGUIStyle.FontMetrics(font, out ascent, out lineSpacing, out fontSize);
            for (int i = 0; i < text.Length; ++i)
            {
                int left, top, w, h;
                float advance;
                TestGUIStyle.GlyphMetrics(font, text[i], size, out left, out top, out advance);
                byte[] coverage = TestText.RenderGlyph(font, text[i], size, out w, out h);
                int gx = (int)penX + left;
                int gy = (int)(lineTop - Math.Floor(top - ascent + 0.5));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        int px = gx + x, py = gy + y;
                        if (px < clipX0 || px >= clipX1 || px < 0 || py < 0 || px >= Width || py >= Height)
                            continue;
                        int index = py * Width + px;
                        expected.pixels[index] = Blend(expected.pixels[index], colour, coverage[y * w + x] / 255f);
                    }
                penX += advance;
            }
        }

        // The button's text: "OK" centred in the content rectangle of (20, 20, 120, 40) less padding 4.
        void CentredOK(Expected expected, Color32 colour)
        {
            TextPlacement text = Measure("OK", 16);
            float X = (float)Math.Floor(24 + 0.5f * (112 - text.width) + 0.5f);
            float Y = (float)Math.Floor(24 + 0.5f * (32 - text.height) + 0.5f);
            float originX = (float)Math.Floor(X + text.width * 0.5f + 0.5f);
            float lineLeft = originX - (float)Math.Floor(text.width * 0.5f + 0.5f);
            Glyphs(expected, "OK", 16, lineLeft, Y, colour);
        }

        static void AssertImage(Expected expected, Color32[] actual, string what)
        {
            int wrong = 0;
            string first = null;
            for (int i = 0; i < actual.Length; ++i)
            {
                Color32 e = expected.pixels[i], a = actual[i];
                if (Math.Abs(e.r - a.r) > 2 || Math.Abs(e.g - a.g) > 2 || Math.Abs(e.b - a.b) > 2)
                {
                    if (first == null)
                        first = string.Format("({0}, {1}): expected {2} got {3}", i % Width, i / Width, e, a);
                    ++wrong;
                }
            }
            Assert.AreEqual(0, wrong, what + ": " + wrong + " pixels differ, first " + first);
        }

        [Test]
        public void TheButtonDrawsItsNineSliceBackgroundAndCentredText()
        {
            GUIStyle style = ButtonStyle(true);
            Rect rect = new Rect(20, 20, 120, 40);
            Color32[] pixels = Repaint(0, 0, () => DoButton(rect, new GUIContent("OK"), style));
            Expected expected = new Expected();
            expected.Background(20, 20, 120, 40, NormalCentre, 1);
            CentredOK(expected, new Color32(255, 255, 255, 255));
            AssertImage(expected, pixels, "normal");
        }

        [Test]
        public void HoverDrawsTheHoverBackgroundOnlyWhenTheStyleHasOne()
        {
            foreach (bool withHover in new[] { true, false })
            {
                GUIStyle style = ButtonStyle(withHover);
                Rect rect = new Rect(20, 20, 120, 40);
                // The mouse moves over the button; the repaint sees it there.
                Pass(2, 80, 30, () => DoButton(rect, new GUIContent("OK"), style));
                Color32[] pixels = Repaint(80, 30, () => DoButton(rect, new GUIContent("OK"), style));
                Expected expected = new Expected();
                expected.Background(20, 20, 120, 40, withHover ? HoverCentre : NormalCentre, 1);
                // The text takes the drawn state's colour: the hover state's is black.
                CentredOK(expected, withHover ? new Color32(0, 0, 0, 255) : new Color32(255, 255, 255, 255));
                AssertImage(expected, pixels, withHover ? "hover" : "no hover background");
            }
        }

        [Test]
        public void APressedButtonDrawsActiveAndADisabledOneAtHalfAlpha()
        {
            GUIStyle style = ButtonStyle(true);
            Rect rect = new Rect(20, 20, 120, 40);
            Pass(0, 80, 30, () => DoButton(rect, new GUIContent("OK"), style));
            Assert.AreNotEqual(0, GUIUtility.hotControl, "the press made the button hot");
            Color32[] pixels = Repaint(80, 30, () => DoButton(rect, new GUIContent("OK"), style));
            Expected active = new Expected();
            active.Background(20, 20, 120, 40, ActiveCentre, 1);
            CentredOK(active, new Color32(0, 0, 0, 255));
            AssertImage(active, pixels, "active");
            Pass(1, 80, 30, () => DoButton(rect, new GUIContent("OK"), style));

            pixels = Repaint(0, 0, () =>
            {
                GUI.enabled = false;
                DoButton(rect, new GUIContent("OK"), style);
                GUI.enabled = true;
            });
            Expected disabled = new Expected();
            disabled.Background(20, 20, 120, 40, NormalCentre, 0.5f);
            CentredOK(disabled, new Color32(255, 255, 255, 255));
            // The text's alpha is halved as well: its coverage blends at half strength.
            Expected halfText = new Expected();
            halfText.Background(20, 20, 120, 40, NormalCentre, 0.5f);
            Expected full = new Expected();
            CentredOK(full, new Color32(255, 255, 255, 255));
            for (int i = 0; i < halfText.pixels.Length; ++i)
            {
                // Coverage a over the background b at alpha a / 2: b + (255 - b) * a / 2.
                Color32 b = halfText.pixels[i];
                float a = full.pixels[i].r / 255f;
                halfText.pixels[i] = Blend(b, new Color32(255, 255, 255, 255), a * 0.5f);
            }
            AssertImage(halfText, pixels, "disabled");
        }

        [Test]
        public void AFixedWidthIgnoresTheRectanglesWidth()
        {
            GUIStyle style = ButtonStyle(false);
            TestGUIStyle.SetFixedSize(style, 60, 0);
            Color32[] pixels = Repaint(0, 0, () => style.Draw(new Rect(20, 20, 120, 40), GUIContent.none, false, false, false, false));
            Expected expected = new Expected();
            expected.Background(20, 20, 60, 40, NormalCentre, 1);
            AssertImage(expected, pixels, "fixed width 60");
        }

        [Test]
        public void AControlWhollyAboveTheVisibleClipDrawsNothing()
        {
            GUIStyle style = ButtonStyle(false);
            int[] calls = new int[3];
            Repaint(0, 0, () =>
            {
                GUIClip.Push(new Rect(0, 50, Width, 40), Vector2.zero, Vector2.zero, false);
                calls[0] = TestGUIStyle.DrawCalls();
                style.Draw(new Rect(20, -100, 120, 40), new GUIContent("OK"), false, false, false, false);
                calls[1] = TestGUIStyle.DrawCalls();
                style.Draw(new Rect(20, 0, 120, 40), new GUIContent("OK"), false, false, false, false);
                calls[2] = TestGUIStyle.DrawCalls();
                GUIClip.Pop();
            });
            Assert.AreEqual(calls[0], calls[1], "above the clip: no draw");
            Assert.Greater(calls[2], calls[1], "inside the clip: the background and the text draw");
        }

        [Test]
        public void ImageLeftScalesATallImageDownAndTheTextFollowsOnePixelRight()
        {
            GUIStyle style = new GUIStyle();
            TestGUIStyle.SetLayout(style, 0, false, 0, 0);
            style.normal.textColor = Color.white;
            Texture2D image = new Texture2D(20, 64);
            made.Add(image);
            image.filterMode = FilterMode.Point;
            Color32 imageColour = new Color32(200, 100, 50, 255);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 20; ++x)
                    image.SetPixel(x, y, imageColour);
            image.Apply();
            GUIContent content = new GUIContent("OK");
            content.image = image;
            Color32[] pixels = Repaint(0, 0, () => style.Draw(new Rect(10, 10, 150, 32), content, false, false, false, false));
            // s = min((150 - tw) / 20, 32 / 64) = 0.5: the image is 10 x 32, the text starts at 10 + 10 + 1.
            TextPlacement text = Measure("OK", 16);
            Expected expected = new Expected();
            expected.Fill(10, 10, 10, 32, imageColour, 1);
            Glyphs(expected, "OK", 16, 21, 10 + (float)Math.Floor((32 - text.height) * 0.5f + 0.5f) - 0, new Color32(255, 255, 255, 255));
            AssertImage(expected, pixels, "image left");

            // An image shorter than the rectangle is never scaled up.
            Texture2D small = new Texture2D(8, 8);
            made.Add(small);
            small.filterMode = FilterMode.Point;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    small.SetPixel(x, y, imageColour);
            small.Apply();
            GUIContent imageOnly = new GUIContent(small);
            pixels = Repaint(0, 0, () => style.Draw(new Rect(10, 10, 150, 32), imageOnly, false, false, false, false));
            Expected unscaled = new Expected();
            unscaled.Fill(10, 10, 8, 8, imageColour, 1);
            AssertImage(unscaled, pixels, "small image");
        }

        [Test]
        public void ClippingCutsTextAtTheContentRectangleAndOverflowRunsOn()
        {
            foreach (int clipping in new[] { 1, 0 })
            {
                GUIStyle style = new GUIStyle();
                TestGUIStyle.SetLayout(style, 0, false, clipping, 0);
                style.normal.textColor = Color.white;
                const string text = "WWWWWWWW";
                Color32[] pixels = Repaint(0, 0, () => style.Draw(new Rect(10, 10, 40, 30), new GUIContent(text), false, false, false, false));
                Expected expected = new Expected();
                Glyphs(expected, text, 16, 10, 10, new Color32(255, 255, 255, 255), 0, clipping != 0 ? 50 : Width);
                AssertImage(expected, pixels, clipping != 0 ? "clipped" : "overflowing");
                int beyond = 0;
                for (int y = 10; y < 40; ++y)
                    for (int x = 50; x < Width; ++x)
                        if (pixels[y * Width + x].r > 8)
                            ++beyond;
                if (clipping != 0)
                    Assert.AreEqual(0, beyond, "nothing beyond the content rectangle");
                else
                    Assert.Greater(beyond, 0, "the text runs over");
            }
        }

        // The built-in skin's text field with keyboard focus over "abc": its focused background nine-sliced from
        // the skin's texels (a flat colour inside a border two texels wide at half brightness), the selection bar
        // or the cursor, then the glyphs.
        [Test]
        public void TheSkinsTextFieldDrawsItsSelectionAndCursorUnderTheText()
        {
            GUISkin skin = (GUISkin)Hidden.Call(typeof(GUIUtility), null, "GetDefaultSkin");
            Assert.IsNotNull(skin);
            GUIStyle field = skin.textField;
            Color32 inner = new Color32(35, 40, 60, 255), ring = new Color32(17, 20, 30, 255);
            Rect rect = new Rect(20, 20, 100, 30);
            const int id = 4242;
            float[] pen = new float[4];
            pen[0] = 23;
            for (int i = 0; i < 3; ++i)
            {
                int left, top;
                float advance;
                TestGUIStyle.GlyphMetrics(font, "abc"[i], 16, out left, out top, out advance);
                pen[i + 1] = pen[i] + advance;
            }
            int line = (int)Measure("abc", 16).height;
            foreach (bool selection in new[] { true, false })
            {
                TestGUIStyle.RecordInputNow();
                Color32[] pixels = Repaint(0, 0, () =>
                {
                    // The pass moves the kept keyboard control in: the focus is given inside it.
                    GUIUtility.keyboardControl = id;
                    if (selection)
                        field.DrawWithTextSelection(rect, new GUIContent("abc"), id, 1, 2);
                    else
                        field.DrawWithTextSelection(rect, new GUIContent("abc"), id, 2, 2);
                });
                Expected expected = new Expected();
                for (int y = 0; y < 30; ++y)
                    for (int x = 0; x < 100; ++x)
                        expected.pixels[(20 + y) * Width + 20 + x] = x < 2 || y < 2 || x >= 98 || y >= 28 ? ring : inner;
                if (selection)
                    expected.Fill((int)pen[1], 23, (int)(pen[2] - pen[1]) + 1, line, new Color32(128, 128, 255, 255), 1);
                else
                    expected.Fill((int)pen[2], 23, 1, line, new Color32(255, 255, 255, 255), 1);
                Glyphs(expected, "abc", 16, 23, 23, new Color32(255, 255, 255, 255));
                AssertImage(expected, pixels, selection ? "selection" : "cursor");
            }
        }

        // The built-in skin's button through GUI.Button: normal, then held (its active texture), then released
        // inside, which clicks exactly once.
        [Test]
        public void TheBuiltinSkinsButtonDrawsItsStatesAndClicksOnce()
        {
            Rect rect = new Rect(20, 20, 160, 40);
            int clicks = 0;
            Action button = () => { if (GUI.Button(rect, "Go")) ++clicks; };
            TextPlacement text = Measure("Go", 16);
            float X = (float)Math.Floor(26 + 0.5f * (148 - text.width) + 0.5f);
            float Y = (float)Math.Floor(23 + 0.5f * (34 - text.height) + 0.5f);
            float lineLeft = (float)Math.Floor(X + text.width * 0.5f + 0.5f) - (float)Math.Floor(text.width * 0.5f + 0.5f);
            var states = new[]
            {
                new { press = false, inner = new Color32(90, 90, 105, 255), ring = new Color32(45, 45, 52, 255), text = new Color32(230, 230, 230, 255) },
                new { press = true, inner = new Color32(40, 90, 160, 255), ring = new Color32(20, 45, 80, 255), text = new Color32(255, 255, 255, 255) },
            };
            foreach (var state in states)
            {
                if (state.press)
                    Pass(0, 100, 40, button);
                // Normal with the pointer away; held with it over the button.
                Color32[] pixels = state.press ? Repaint(100, 40, button) : Repaint(0, 0, button);
                Expected expected = new Expected();
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 160; ++x)
                        expected.pixels[(20 + y) * Width + 20 + x] = x < 2 || y < 2 || x >= 158 || y >= 38 ? state.ring : state.inner;
                Glyphs(expected, "Go", 16, lineLeft, Y, state.text);
                AssertImage(expected, pixels, state.press ? "held" : "normal");
            }
            Assert.AreEqual(0, clicks, "no click while held");
            Pass(1, 100, 40, button);
            Assert.AreEqual(1, clicks, "the release inside clicks once");
            Repaint(100, 40, button);
            Assert.AreEqual(1, clicks);
        }

        // Input a script can hand over by mistake: a text past the vertex limit, rectangles of NaN, negative and
        // huge sizes, cursor indices outside the text, word wrap into no width.
        [Test]
        public void HostileSizesAndIndicesDrawAndMeasureWithoutHarm()
        {
            GUIStyle style = ButtonStyle(false);
            TestGUIStyle.SetLayout(style, 4, true, 1, 0);
            string longText = new string('x', 20000);
            Vector2 size = Vector2.zero;
            int index = -1;
            Vector2 cursor = Vector2.zero;
            Repaint(0, 0, () =>
            {
                foreach (Rect rect in new[] { new Rect(float.NaN, 0, 10, 10), new Rect(0, 0, -50, -50),
                             new Rect(0, 0, 1e9f, 1e9f), new Rect(10, 10, 0, 0) })
                {
                    style.Draw(rect, new GUIContent("OK"), false, false, false, false);
                    DrawSelection(style, rect, new GUIContent("OK"), -5, 999, true);
                }
                style.Draw(new Rect(0, 0, 100, 40), new GUIContent(longText), false, false, false, false);
                size = style.CalcSize(new GUIContent(longText));
                index = style.GetCursorStringIndex(new Rect(0, 0, 100, 40), new GUIContent("OK"), new Vector2(1e9f, -1e9f));
                cursor = style.GetCursorPixelPosition(new Rect(0, 0, 100, 40), new GUIContent("OK"), 999);
            });
            Assert.Greater(size.y, 0);
            Assert.That(index, Is.InRange(0, 2));
            Assert.IsFalse(float.IsNaN(cursor.x));
        }

        static void DrawSelection(GUIStyle style, Rect rect, GUIContent content, int first, int last, bool focus)
        {
            object arguments = Activator.CreateInstance(typeof(GUIStyle).Assembly.GetType("NerraEngine.Internal_DrawWithTextSelectionArguments"));
            Type type = arguments.GetType();
            const BindingFlags Any = BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Instance;
            type.GetField("target", Any).SetValue(arguments, style.m_Ptr());
            type.GetField("position", Any).SetValue(arguments, rect);
            type.GetField("firstPos", Any).SetValue(arguments, first);
            type.GetField("lastPos", Any).SetValue(arguments, last);
            type.GetField("cursorColor", Any).SetValue(arguments, new Color(1, 0, 0, 1));
            type.GetField("selectionColor", Any).SetValue(arguments, new Color(0, 0, 1, 1));
            type.GetField("hasKeyboardFocus", Any).SetValue(arguments, focus ? 1 : 0);
            MethodInfo method = typeof(GUIStyle).GetMethod("Internal_DrawWithTextSelection", BindingFlags.NonPublic | BindingFlags.Static);
            method.Invoke(null, new object[] { content, arguments });
        }

        static int CountColour(Color32[] pixels, int x0, int y0, int x1, int y1, Func<Color32, bool> match)
        {
            int count = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (match(pixels[y * Width + x]))
                        ++count;
            return count;
        }

        static bool IsRed(Color32 c) { return c.r > 200 && c.g < 40 && c.b < 40; }
        static bool IsBlue(Color32 c) { return c.b > 200 && c.r < 40 && c.g < 40; }

        [Test]
        public void TheCursorAtTheEndOfAFullRectangleStandsOnePixelInside()
        {
            GUIStyle style = new GUIStyle();
            style.normal.textColor = new Color(0, 0, 0, 0);
            TextPlacement text = Measure("OK", 16);
            int width = (int)text.width;
            Color32[] pixels = Repaint(0, 0, () => DrawSelection(style, new Rect(10, 10, width, 30), new GUIContent("OK"), 2, 2, true));
            int line = (int)text.height;
            Assert.AreEqual(line, CountColour(pixels, 10 + width - 1, 10, 10 + width, 40, IsRed), "the bar one pixel in");
            Assert.AreEqual(0, CountColour(pixels, 10 + width, 0, Width, Height, IsRed), "nothing at or past the edge");
            // A cursor inside the text stands at its character.
            float ascent, lineSpacing;
            int fontSize, left, top;
            float advanceO;
            TestGUIStyle.FontMetrics(font, out ascent, out lineSpacing, out fontSize);
            TestGUIStyle.GlyphMetrics(font, 'O', 16, out left, out top, out advanceO);
            pixels = Repaint(0, 0, () => DrawSelection(style, new Rect(10, 10, width, 30), new GUIContent("OK"), 1, 1, true));
            Assert.AreEqual(line, CountColour(pixels, 10 + (int)advanceO, 10, 11 + (int)advanceO, 40, IsRed));

            // Disabled: nothing; without focus: nothing.
            pixels = Repaint(0, 0, () =>
            {
                GUI.enabled = false;
                DrawSelection(style, new Rect(10, 10, width, 30), new GUIContent("OK"), 2, 2, true);
                GUI.enabled = true;
                DrawSelection(style, new Rect(10, 50, width, 30), new GUIContent("OK"), 2, 2, false);
            });
            Assert.AreEqual(0, CountColour(pixels, 0, 0, Width, Height, IsRed));
        }

        [Test]
        public void ASelectionOverTwoLinesEndingAtTheContentsLeftDrawsTwoBars()
        {
            GUIStyle style = new GUIStyle();
            style.normal.textColor = new Color(0, 0, 0, 0);
            TextPlacement text = Measure("ab", 16);
            int line = (int)text.height;
            float ascent, lineSpacing;
            int fontSize, left, top;
            float advanceA;
            TestGUIStyle.FontMetrics(font, out ascent, out lineSpacing, out fontSize);
            TestGUIStyle.GlyphMetrics(font, 'a', 16, out left, out top, out advanceA);
            int pX = 10 + (int)advanceA;
            // "ab\ncd" from 1 to 3: the first line from after "a" to the right edge, the empty middle bar, and no
            // third bar as the end stands at the content's left.
            Color32[] pixels = Repaint(0, 0, () => DrawSelection(style, new Rect(10, 10, 100, 60), new GUIContent("ab\ncd"), 1, 3, true));
            Assert.AreEqual((110 - pX) * line, CountColour(pixels, 0, 0, Width, Height, IsBlue), "one bar on the first line");
            Assert.AreEqual((110 - pX) * line, CountColour(pixels, pX, 10, 110, 10 + line, c => c.b > 150));
            // From 1 to 4 the third bar runs from the content's left to after "c".
            pixels = Repaint(0, 0, () => DrawSelection(style, new Rect(10, 10, 100, 60), new GUIContent("ab\ncd"), 1, 4, true));
            Assert.Greater(CountColour(pixels, 10, 10 + line, 14, 10 + 2 * line, c => c.b > 150), 0, "the third bar");
            // Disabled: no bars.
            pixels = Repaint(0, 0, () =>
            {
                GUI.enabled = false;
                DrawSelection(style, new Rect(10, 10, 100, 60), new GUIContent("ab\ncd"), 1, 4, true);
                GUI.enabled = true;
            });
            Assert.AreEqual(0, CountColour(pixels, 0, 0, Width, Height, c => c.b > 150));
        }

        [Test]
        public void MeasuringEmptyContentFixedWidthsAndTheCache()
        {
            GUIStyle style = new GUIStyle();
            TestGUIStyle.SetOffset(style, 2, 3, 5, 7, 11);
            TextPlacement oneLine = Measure("O", 16);
            Vector2 empty = style.CalcSize(GUIContent.none);
            Assert.AreEqual(8, empty.x);
            Assert.AreEqual(oneLine.height + 18, empty.y, 0.01f);
            TextPlacement ok = Measure("OK", 16);
            Vector2 size = style.CalcSize(new GUIContent("OK"));
            Assert.AreEqual(ok.width + 8, size.x);
            Assert.AreEqual(ok.height + 18, size.y, 0.01f);

            float min, max;
            TestGUIStyle.SetFixedSize(style, 70, 0);
            style.CalcMinMaxWidth(new GUIContent("a longer text"), out min, out max);
            Assert.AreEqual(70, min);
            Assert.AreEqual(70, max);
            TestGUIStyle.SetFixedSize(style, 0, 0);

            // Measured twice in a frame: one cached layout.
            GUIContent content = new GUIContent("measured twice " + Guid.NewGuid());
            long before = TestGUIStyle.CachedTexts();
            style.CalcSize(content);
            style.CalcHeight(content, 0);
            style.CalcSize(content);
            Assert.AreEqual(before + 1, TestGUIStyle.CachedTexts());
        }
    }

    static class StyleExtensions
    {
        public static IntPtr m_Ptr(this GUIStyle style)
        {
            return (IntPtr)typeof(GUIStyle).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(style);
        }
    }
}
