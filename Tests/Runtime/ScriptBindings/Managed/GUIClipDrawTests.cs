using System;
using System.Collections.Generic;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Drawing through the clip material in a repaint: the clip stack's projection and the clip texture cut a
    // solid texture to the pushed rectangle, read back from a render texture.
    [TestFixture]
    public class GUIClipDrawTests
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        GameObject holder;

        [SetUp]
        public void MakeProbe()
        {
            holder = new GameObject("clip draw probe");
            holder.AddComponent<GUIProbe>();
        }

        [TearDown]
        public void Drop()
        {
            GUIProbe.onGUI = null;
            RenderTexture.active = null;
            NerraEngine.Object.DestroyImmediate(holder);
            foreach (NerraEngine.Object thing in made)
                if (thing != null)
                    NerraEngine.Object.DestroyImmediate(thing);
            made.Clear();
        }

        static Material BlendMaterial()
        {
            return (Material)typeof(GUI).GetProperty("blendMaterial", BindingFlags.NonPublic | BindingFlags.Static)
                .GetValue(null, null);
        }

        // The rows of the target after the pushes and the draw as 'X' (the texture blended over the clear colour),
        // '.' (the clear colour) or '?', top row first.
        string[] Draw(int pushes, Action inside)
        {
            RenderTexture target = new RenderTexture(100, 100, 0);
            made.Add(target);
            Texture2D solid = new Texture2D(2, 2);
            made.Add(solid);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    solid.SetPixel(x, y, new Color(1, 0, 0, 1));
            solid.Apply();
            Texture2D read = new Texture2D(100, 100);
            made.Add(read);
            Material material = BlendMaterial();
            Assert.IsNotNull(material);
            bool drawn = false;
            GUIProbe.onGUI = probe =>
            {
                if (Event.current.type != EventType.Repaint || drawn)
                    return;
                drawn = true;
                RenderTexture.active = target;
                GL.Clear(true, true, new Color(0, 0, 1, 1));
                inside();
                InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
                arguments.screenRect = new Rect(0, 0, 100, 100);
                arguments.texture = solid;
                arguments.sourceRect = new Rect(0, 0, 1, 1);
                arguments.color = new Color32(128, 128, 128, 128);
                arguments.mat = material;
                Graphics.DrawTexture(ref arguments);
                for (int i = 0; i < pushes; ++i)
                    GUIClip.Pop();
                read.ReadPixels(new Rect(0, 0, 100, 100), 0, 0, false);
                read.Apply();
                RenderTexture.active = null;
            };
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(drawn);
            string[] rows = new string[100];
            for (int y = 0; y < 100; ++y)
            {
                char[] row = new char[100];
                for (int x = 0; x < 100; ++x)
                {
                    Color c = read.GetPixel(x, 99 - y);
                    row[x] = c.r > 0.2f ? 'X' : c.b > 0.9f && c.r < 0.01f ? '.' : '?';
                }
                rows[y] = new string(row);
            }
            return rows;
        }

        // Left, top, right and bottom (exclusive) of the 'X' pixels, and how many other pixels are not '.'.
        static int[] Bounds(string[] rows)
        {
            int left = 100, top = 100, right = -1, bottom = -1, stray = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x)
                {
                    char c = rows[y][x];
                    if (c == 'X')
                    {
                        left = Math.Min(left, x);
                        top = Math.Min(top, y);
                        right = Math.Max(right, x + 1);
                        bottom = Math.Max(bottom, y + 1);
                    }
                    else if (c != '.')
                        ++stray;
                }
            return new[] { left, top, right, bottom, stray };
        }

        [Test]
        public void APushedClipCutsTheTextureToItsRectangle()
        {
            int[] bounds = Bounds(Draw(1, () => GUIClip.Push(new Rect(10, 10, 50, 30), Vector2.zero, Vector2.zero, false)));
            CollectionAssert.AreEqual(new[] { 10, 10, 60, 40, 0 }, bounds);
        }

        [Test]
        public void ANestedClipStaysCutAtItsParentsEdge()
        {
            int[] bounds = Bounds(Draw(2, () =>
            {
                GUIClip.Push(new Rect(10, 10, 50, 30), Vector2.zero, Vector2.zero, false);
                GUIClip.Push(new Rect(-5, 5, 20, 10), Vector2.zero, Vector2.zero, false);
            }));
            CollectionAssert.AreEqual(new[] { 10, 15, 25, 25, 0 }, bounds);
        }

        [Test]
        public void AChildWhollyOutsideShowsNothing()
        {
            int[] bounds = Bounds(Draw(2, () =>
            {
                GUIClip.Push(new Rect(10, 10, 50, 30), Vector2.zero, Vector2.zero, false);
                GUIClip.Push(new Rect(70, 5, 10, 10), Vector2.zero, Vector2.zero, false);
            }));
            CollectionAssert.AreEqual(new[] { 100, 100, -1, -1, 0 }, bounds);
        }
    }
}
