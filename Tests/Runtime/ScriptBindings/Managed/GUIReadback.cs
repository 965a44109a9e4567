using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // One repaint pass of the GUI manager drawn into a cleared render texture (inside a clip over all of it)
    // and read back, top row first. The GUIProbe's handler runs setUp in every event of the pass and draw in
    // the repaint only.
    public static class GUIReadback
    {
        public const int Width = 200, Height = 100;

        public static Color32[] Repaint(List<NerraEngine.Object> made, float mx, float my, Action setUp, Action draw)
        {
            RenderTexture target = new RenderTexture(Width, Height, 0);
            made.Add(target);
            Texture2D read = new Texture2D(Width, Height);
            made.Add(read);
            bool drawn = false;
            GUIProbe.onGUI = probe =>
            {
                if (setUp != null)
                    setUp();
                if (Event.current.type != EventType.Repaint)
                    return;
                drawn = true;
                RenderTexture.active = target;
                GL.Clear(true, true, new Color(0, 0, 0, 1));
                GUIClip.Push(new Rect(0, 0, Width, Height), Vector2.zero, Vector2.zero, false);
                try
                {
                    draw();
                }
                finally
                {
                    GUIClip.Pop();
                    read.ReadPixels(new Rect(0, 0, Width, Height), 0, 0, false);
                    read.Apply();
                    RenderTexture.active = null;
                }
            };
            TestHost.GUIEvent(7, mx, my, 0);
            GUIProbe.onGUI = null;
            Assert.IsTrue(drawn, "no repaint pass ran");
            Color32[] pixels = new Color32[Width * Height];
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x)
                    pixels[y * Width + x] = read.GetPixel(x, Height - 1 - y);
            return pixels;
        }

        // White glyphs of a one-line text of the built-in font at size 16 whose line starts at (penX, lineTop),
        // blended by their FreeType coverage over black.
        public static Color32[] Glyphs(string text, float penX, float lineTop)
        {
            Font font = TestText.BuiltinFont();
            Color32[] pixels = new Color32[Width * Height];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = new Color32(0, 0, 0, 255);
            float ascent, lineSpacing;
            int fontSize;
            TestGUIStyle.FontMetrics(font, out ascent, out lineSpacing, out fontSize);
            foreach (char c in text)
            {
                int left, top, w, h;
                float advance;
                Assert.IsTrue(TestGUIStyle.GlyphMetrics(font, c, 16, out left, out top, out advance));
                byte[] coverage = TestText.RenderGlyph(font, c, 16, out w, out h);
                int gx = (int)penX + left, gy = (int)(lineTop - Math.Floor(top - ascent + 0.5));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        int px = gx + x, py = gy + y;
                        if (px < 0 || py < 0 || px >= Width || py >= Height)
                            continue;
                        byte v = (byte)Math.Min(255, pixels[py * Width + px].r + coverage[y * w + x]);
                        pixels[py * Width + px] = new Color32(v, v, v, 255);
                    }
                penX += advance;
            }
            return pixels;
        }

        // The pixels that differ by more than 2 in a channel.
        public static int Differing(Color32[] expected, Color32[] actual)
        {
            int wrong = 0;
            for (int i = 0; i < actual.Length; ++i)
            {
                Color32 e = expected[i], a = actual[i];
                if (Math.Abs(e.r - a.r) > 2 || Math.Abs(e.g - a.g) > 2 || Math.Abs(e.b - a.b) > 2)
                    ++wrong;
            }
            return wrong;
        }
    }
}
