using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ImmediateGUI
{
    // Runs the test's handler in its OnGUI.
    public class GUILayoutProbe : MonoBehaviour
    {
        public static Action onGUI;

        void OnGUI()
        {
            if (onGUI != null)
                onGUI();
        }
    }

    static class GUIFrames
    {
        // One player-loop frame whose repaint draws the handler into a render texture of the size (the other
        // events run it as they are); the pixels, top row first. The textures join made.
        public static Color32[] Drawn(int width, int height, List<NerraEngine.Object> made, Action draw)
        {
            RenderTexture target = new RenderTexture(width, height, 0);
            Texture2D read = new Texture2D(width, height);
            made.Add(target);
            made.Add(read);
            bool drawn = false;
            GUILayoutProbe.onGUI = () =>
            {
                if (Event.current.type != EventType.Repaint)
                {
                    draw();
                    return;
                }
                RenderTexture.active = target;
                GL.Clear(true, true, new Color(0, 0, 0, 1));
                GUIClip.Push(new Rect(0, 0, width, height), Vector2.zero, Vector2.zero, false);
                draw();
                GUIClip.Pop();
                read.ReadPixels(new Rect(0, 0, width, height), 0, 0, false);
                read.Apply();
                RenderTexture.active = null;
                drawn = true;
            };
            TestHost.DrivenFrameLoop(1, 0.02f);
            GUILayoutProbe.onGUI = null;
            Assert.IsTrue(drawn, "the frame repainted");
            Color32[] pixels = new Color32[width * height];
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels[y * width + x] = read.GetPixel(x, height - 1 - y);
            return pixels;
        }
    }
}
