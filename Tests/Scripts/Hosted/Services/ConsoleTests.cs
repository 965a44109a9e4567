using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Vintar.Diagnostics;

namespace Nerra.Tests.Scripts.Hosted.Services
{
    // The console on a 320 x 240 screen: its window (20, 20, 280, 200) drawn by one GUI repaint pass into a
    // render texture of the screen's size and read back; its labels are told apart by the colour of their text.
    [TestFixture]
    public class ConsoleTests
    {
        const int Width = 320, Height = 240;
        const int BackQuote = 96;

        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        int savedWidth, savedHeight;
        GameObject holder;
        Console console;

        [SetUp]
        public void Make()
        {
            savedWidth = Screen.width;
            savedHeight = Screen.height;
            TestGraphics.ResizeMainSurface(Width, Height);
            GUIUtility.hotControl = 0;
            holder = TestHost.AddScriptObject("Console", typeof(Console));
            console = (Console)holder.GetComponent(typeof(Console));
        }

        [TearDown]
        public void Drop()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            foreach (NerraEngine.Object o in made)
            {
                if (o != null)
                    NerraEngine.Object.DestroyImmediate(o);
            }
            made.Clear();
            Application.SetLogCallback(null);
            TestInput.Reset();
            TestGraphics.ResizeMainSurface(savedWidth, savedHeight);
        }

        // Opens the window through the engine's input path: one frame with the key down.
        void PressToggle()
        {
            TestInput.SetKey(BackQuote, true);
            TestHost.DrivenFrameLoop(1, 0.02f);
            TestInput.SetKey(BackQuote, false);
            TestHost.DrivenFrameLoop(1, 0.02f);
        }

        Color32[] Repaint()
        {
            return Repaint(Width, Height);
        }

        // One repaint pass of the GUI (its layout runs first) into a cleared target of the given size; top row first.
        Color32[] Repaint(int width, int height)
        {
            RenderTexture target = new RenderTexture(width, height, 0);
            made.Add(target);
            Texture2D read = new Texture2D(width, height);
            made.Add(read);
            RenderTexture.active = target;
            GL.Clear(true, true, new Color(0, 0, 0, 1));
            TestHost.GUIEvent((int)EventType.Repaint, 0, 0, 0);
            read.ReadPixels(new Rect(0, 0, width, height), 0, 0, false);
            read.Apply();
            RenderTexture.active = null;
            Color32[] pixels = new Color32[width * height];
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels[y * width + x] = read.GetPixel(x, height - 1 - y);
            return pixels;
        }

        // A press and release at a point of the GUI (top-left origin).
        static void Click(float x, float y)
        {
            TestHost.GUIEvent((int)EventType.MouseDown, x, y, 0);
            TestHost.GUIEvent((int)EventType.MouseUp, x, y, 0);
        }

        // The buttons' row at the window's foot: clear, close, then the collapse toggle.
        static void ClickClear()
        {
            Click(60, 199);
        }

        static void ClickClose()
        {
            Click(166, 199);
        }

        static void ClickCollapse()
        {
            Click(252, 199);
        }

        enum Ink { None, White, Red, Yellow }

        static Ink InkOf(Color32 p)
        {
            if (p.r > 150 && p.g < 70 && p.b < 70)
                return Ink.Red;
            if (p.r > 150 && p.g > 120 && p.b < 70)
                return Ink.Yellow;
            if (p.r > 150 && p.g > 150 && p.b > 150)
                return Ink.White;
            return Ink.None;
        }

        // The inks of the text lines between the title and the buttons, top to bottom (left of the scroll bar); a
        // gap of 4 empty rows or more ends a line (the dot of an i is nearer).
        static List<Ink> Labels(Color32[] pixels)
        {
            List<Ink> lines = new List<Ink>();
            Ink current = Ink.None;
            int empty = 0;
            for (int y = 20; y < 220; ++y)
            {
                Ink row = Ink.None;
                for (int x = 24; x < 270; ++x)
                {
                    Ink ink = InkOf(pixels[y * Width + x]);
                    if (ink != Ink.None && (row == Ink.None || row == Ink.White))
                        row = ink;
                }
                if (row == Ink.None)
                {
                    empty += 1;
                    if (empty == 4 && current != Ink.None)
                    {
                        lines.Add(current);
                        current = Ink.None;
                    }
                    continue;
                }
                empty = 0;
                if (current == Ink.None || current == Ink.White)
                    current = row;
            }
            if (current != Ink.None)
                lines.Add(current);
            Assert.GreaterOrEqual(lines.Count, 2, "the title and the buttons");
            return lines.GetRange(1, lines.Count - 2);
        }

        static string Describe(List<Ink> lines)
        {
            return string.Join(" ", lines.ConvertAll(l => l.ToString()).ToArray());
        }

        static bool AllBlack(Color32[] pixels)
        {
            foreach (Color32 p in pixels)
            {
                if (p.r > 8 || p.g > 8 || p.b > 8)
                    return false;
            }
            return true;
        }

        [Test]
        public void RepeatsNextToEachOtherCollapseToTheirFirstLine()
        {
            PressToggle();
            ClickClear();
            Assert.AreEqual(0, console.logs.Count, "the clear button empties the list");
            foreach (string text in new[] { "alpha", "alpha", "alpha", "beta", "alpha" })
                Debug.LogWarning(text);
            Assert.AreEqual(5, console.logs.Count);
            Assert.AreEqual("Yellow Yellow Yellow Yellow Yellow", Describe(Labels(Repaint())));
            ClickCollapse();
            Assert.AreEqual("Yellow Yellow Yellow", Describe(Labels(Repaint())), "alpha, beta, alpha");
            Assert.AreEqual(5, console.logs.Count, "collapsing keeps every message");
        }

        [Test]
        public void LabelsTakeTheColourOfTheirLogTypeAndClearLeavesTheNextMessageAlone()
        {
            PressToggle();
            ClickClear();
            Debug.LogError("error");
            console.HandleLog("exception", "at Somewhere ()", LogType.Exception);
            Debug.LogWarning("warning");
            Debug.Log("log");
            console.HandleLog("assert", "", LogType.Assert);
            Assert.AreEqual(LogType.Error, console.logs[0].type);
            Assert.AreEqual(LogType.Warning, console.logs[2].type);
            Assert.AreEqual(LogType.Log, console.logs[3].type);
            Assert.AreEqual("at Somewhere ()", console.logs[1].stackTrace, "the stack trace is kept");
            Assert.AreEqual("Red Red Yellow White White", Describe(Labels(Repaint())));

            ClickClear();
            Debug.LogWarning("only");
            Assert.AreEqual(1, console.logs.Count);
            Assert.AreEqual("Yellow", Describe(Labels(Repaint())));
        }

        [Test]
        public void TheKeyTogglesTheWindowAndTheToggleMessageIsCaptured()
        {
            Assert.IsTrue(AllBlack(Repaint()), "hidden at first: nothing drawn");
            Debug.Log("while hidden");
            Assert.AreEqual("while hidden", console.logs[console.logs.Count - 1].message, "captured while hidden");
            PressToggle();
            Assert.IsFalse(AllBlack(Repaint()), "shown");
            Assert.IsTrue(console.logs.Exists(l => l.message == "Console: shown" && l.type == LogType.Log));
            PressToggle();
            Assert.IsTrue(AllBlack(Repaint()), "hidden again");
            Assert.IsTrue(console.logs.Exists(l => l.message == "Console: hidden"));
            PressToggle();
            ClickClose();
            Assert.IsTrue(AllBlack(Repaint()), "closed by its button");
        }

        [Test]
        public void TheWindowKeepsTheSizeItWasMadeWithWhenTheScreenGrows()
        {
            PressToggle();
            TestGraphics.ResizeMainSurface(2 * Width, 2 * Height);
            Color32[] pixels = Repaint(2 * Width, 2 * Height);
            // The frame's right edge stays at x = 300, its bottom at y = 220.
            Assert.IsFalse(AllBlack(pixels));
            for (int y = 0; y < 2 * Height; ++y)
                for (int x = 0; x < 2 * Width; ++x)
                {
                    if (x < 302 && y < 222)
                        continue;
                    Color32 p = pixels[y * 2 * Width + x];
                    Assert.IsTrue(p.r < 8 && p.g < 8 && p.b < 8, "nothing beyond the window at (" + x + ", " + y + ")");
                }
        }

        [Test]
        public void DisablingEndsTheCaptureAlsoAfterAnotherCallbackWasRegistered()
        {
            List<string> other = new List<string>();
            Application.SetLogCallback((message, trace, type) => other.Add(message));
            Debug.Log("to the other");
            Assert.AreEqual(1, other.Count);
            console.enabled = false;
            console.enabled = true;
            Debug.Log("to the console");
            Assert.AreEqual(1, other.Count, "enabling replaced the other callback");
            Assert.AreEqual("to the console", console.logs[console.logs.Count - 1].message);

            Application.SetLogCallback((message, trace, type) => other.Add(message));
            console.enabled = false;
            int captured = console.logs.Count;
            Debug.Log("to nobody");
            Assert.AreEqual(captured, console.logs.Count);
            Assert.AreEqual(1, other.Count, "no callback is left");
        }

        [Test]
        public void MessagesOfOtherThreadsAreNotCaptured()
        {
            int captured = console.logs.Count;
            System.Threading.ManualResetEvent done = new System.Threading.ManualResetEvent(false);
            System.Threading.ThreadPool.QueueUserWorkItem(state =>
            {
                Debug.Log("from the pool");
                done.Set();
            });
            done.WaitOne();
            TestHost.LogFromThread("from a native thread", true);
            Debug.Log("from the main thread");
            Assert.AreEqual(captured + 1, console.logs.Count);
            Assert.AreEqual("from the main thread", console.logs[captured].message);
        }
    }
}
