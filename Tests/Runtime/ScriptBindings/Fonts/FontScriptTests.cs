using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // The font as scripts see it: glyphs requested into the built-in font's texture, read back from the device
    // through a render texture and compared with the host's own FreeType rendering; the rebuild callback; fonts
    // made by scripts and their glyph lists.
    [TestFixture]
    public class FontScriptTests
    {
        Font builtin;
        string[] builtinNames;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [SetUp]
        public void EmptyTheBuiltinFont()
        {
            builtin = TestText.BuiltinFont();
            Assert.IsNotNull(builtin);
            builtinNames = builtin.fontNames;
            // New names reset the glyph texture; the old ones back reset it again.
            builtin.fontNames = new[] { "No Such Family" };
            builtin.fontNames = builtinNames;
            Assert.AreEqual(0, builtin.characterInfo.Length);
        }

        [TearDown]
        public void DestroyMade()
        {
            RenderTexture.active = null;
            foreach (NerraEngine.Object thing in made)
                if (thing != null)
                    NerraEngine.Object.DestroyImmediate(thing);
            made.Clear();
            builtin.textureRebuildCallback = null;
        }

        T Keep<T>(T thing) where T : NerraEngine.Object
        {
            made.Add(thing);
            return thing;
        }

        // The alpha of every texel of the font's texture, row 0 the first uploaded row.
        byte[] ReadGlyphTexture(Font font, out int width, out int height)
        {
            Texture texture = font.material.mainTexture;
            width = texture.width;
            height = texture.height;
            RenderTexture target = Keep(new RenderTexture(width, height, 0));
            Graphics.Blit(texture, target);
            Texture2D read = Keep(new Texture2D(width, height));
            RenderTexture.active = target;
            read.ReadPixels(new Rect(0, 0, width, height), 0, 0, false);
            RenderTexture.active = null;
            Color[] pixels = read.GetPixels();
            byte[] alpha = new byte[pixels.Length];
            for (int i = 0; i < pixels.Length; ++i)
                alpha[i] = (byte)Mathf.RoundToInt(pixels[i].a * 255.0f);
            return alpha;
        }

        [Test]
        public void RequestedGlyphsHoldTheHostsOwnBitmapsAtTheirUV()
        {
            Assert.IsTrue(builtin.dynamic);
            builtin.RequestCharactersInTexture("Hello", 24);
            int width, height;
            byte[] alpha = ReadGlyphTexture(builtin, out width, out height);
            byte[] expected = new byte[width * height];
            foreach (char c in "Helo")
            {
                CharacterInfo info;
                Assert.IsTrue(builtin.GetCharacterInfo(c, out info, 24), c.ToString());
                Assert.AreEqual((int)c, info.index);
                Assert.AreEqual(24, info.size);
                Assert.Greater(info.width, 1.0f, "advance of " + c);
                int w, h;
                byte[] own = TestText.RenderGlyph(builtin, c, 24, out w, out h);
                Assert.IsNotNull(own, c.ToString());
                int stored = info.flipped ? h : w;
                int storedHeight = info.flipped ? w : h;
                Assert.AreEqual(stored, Mathf.RoundToInt(info.uv.width * width), "uv width of " + c);
                Assert.AreEqual(storedHeight, Mathf.RoundToInt(-info.uv.height * height), "uv height of " + c);
                int x0 = Mathf.RoundToInt(info.uv.x * width);
                int y0 = Mathf.RoundToInt(info.uv.y * height) - storedHeight;
                for (int j = 0; j < h; ++j)
                    for (int i = 0; i < w; ++i)
                    {
                        int column = info.flipped ? x0 + h - 1 - j : x0 + i;
                        int row = info.flipped ? y0 + w - 1 - i : y0 + j;
                        expected[row * width + column] = own[j * w + i];
                    }
            }
            int differing = 0;
            for (int k = 0; k < expected.Length; ++k)
                if (alpha[k] != expected[k])
                    ++differing;
            Assert.AreEqual(0, differing, "texels that differ from the host's own glyphs, or are set elsewhere");

            // An unrequested character, or one at another size: false, the value left as it was.
            CharacterInfo untouched = new CharacterInfo { index = 77, width = 3.5f };
            Assert.IsFalse(builtin.GetCharacterInfo('Z', out untouched, 24));
            Assert.AreEqual(77, untouched.index);
            Assert.AreEqual(3.5f, untouched.width);
            Assert.IsFalse(builtin.GetCharacterInfo('H', out untouched, 30));
            Assert.AreEqual(77, untouched.index);
        }

        [Test]
        public void TheRebuildCallbackRunsOncePerRebuildingRequestAfterTheFlush()
        {
            var flushesSeen = new List<long>();
            Font.FontTextureRebuildCallback handler = () => flushesSeen.Add(TestText.FlushCount());
            builtin.textureRebuilt += handler;
            long before = TestText.FlushCount();

            // "W" at growing sizes, each a glyph of its own, until the texture is full: every request before
            // fits and calls nothing; the one that overflows rebuilds and calls the handler once, after the flush.
            int size = 40;
            for (; size < 400 && flushesSeen.Count == 0; ++size)
            {
                builtin.RequestCharactersInTexture("W", size);
                CharacterInfo info;
                Assert.IsTrue(builtin.GetCharacterInfo('W', out info, size), "W at " + size);
            }
            Assert.AreEqual(1, flushesSeen.Count, "a rebuild within sizes 40 to 400");
            Assert.AreEqual(before + 1, flushesSeen[0]);
            Assert.AreEqual(before + 1, TestText.FlushCount());
            // Everything cached: nothing.
            builtin.RequestCharactersInTexture("W", size - 1);
            Assert.AreEqual(1, flushesSeen.Count);

            // Removed: no longer called; the property sees the combined delegate.
            builtin.textureRebuilt -= handler;
            Assert.IsNull(builtin.textureRebuildCallback);
            int direct = 0;
            builtin.textureRebuildCallback = () => ++direct;
            for (int more = size; more < size + 400 && direct == 0; ++more)
                builtin.RequestCharactersInTexture("W", more);
            Assert.AreEqual(1, flushesSeen.Count);
            Assert.AreEqual(1, direct);

            // A handler that throws: logged, the request completes.
            builtin.textureRebuildCallback = () => { throw new InvalidOperationException("handler fault"); };
            TestHost.BeginLogCapture();
            int grown = size + 400;
            long flushes = TestText.FlushCount();
            for (; grown < size + 800 && TestText.FlushCount() == flushes; ++grown)
                builtin.RequestCharactersInTexture("W", grown);
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(flushes + 1, TestText.FlushCount());
            Assert.IsTrue(Array.Exists(logged, line => line.Contains("handler fault")), string.Join("\n", logged));
            CharacterInfo last;
            Assert.IsTrue(builtin.GetCharacterInfo('W', out last, grown - 1));
        }

        [Test]
        public void TextThatFitsNowhereUnderTheLimitLogsOnceAndAnnouncesTheEmptiedTextureOnce()
        {
            int called = 0;
            builtin.textureRebuildCallback = () => ++called;
            int limit = TestText.SetMaxTextureSize(512);
            try
            {
                TestHost.BeginLogCapture();
                builtin.RequestCharactersInTexture("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 200);
                string[] logged = TestHost.EndLogCapture();
                int failures = 0;
                foreach (string line in logged)
                    if (line.Contains("Failed to generate dynamic font texture, because all the needed characters do " +
                                      "not fit onto a single texture. Try using less text or a smaller font size."))
                        ++failures;
                Assert.AreEqual(1, failures, string.Join("\n", logged));
                // The grow passes emptied the texture: texts already made must be made again.
                Assert.AreEqual(1, called);
                Assert.AreEqual(512, builtin.material.mainTexture.width);
                CharacterInfo info;
                Assert.IsFalse(builtin.GetCharacterInfo('Z', out info, 200));
            }
            finally
            {
                TestText.SetMaxTextureSize(limit);
            }
        }

        [Test]
        public void FontsMadeByScriptsAreBitmapFontsWithTheirOwnGlyphLists()
        {
            TestHost.BeginLogCapture();
            Font plain = Keep(new Font());
            Font named = Keep(new Font("Pixels"));
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(0, logged.Length, string.Join("\n", logged));
            Assert.IsFalse(plain.dynamic);
            Assert.AreEqual("Pixels", named.name);
            Assert.AreEqual(0, plain.characterInfo.Length);
            Assert.IsNull(plain.material);

            plain.characterInfo = new CharacterInfo[0];
            Assert.AreEqual(0, plain.characterInfo.Length);
            plain.characterInfo = null;
            Assert.AreEqual(0, plain.characterInfo.Length);
            Assert.IsFalse(plain.HasCharacter('A'));

            var glyphs = new[] {
                new CharacterInfo { index = 65, uv = new Rect(0.5f, 0.25f, 0.125f, 0.25f), vert = new Rect(1, -2, 3, -4),
                                    width = 6, flipped = true },
                new CharacterInfo { index = 66, width = 0 },
            };
            plain.characterInfo = glyphs;
            CharacterInfo[] back = plain.characterInfo;
            Assert.AreEqual(2, back.Length);
            Assert.AreEqual(65, back[0].index);
            Assert.AreEqual(new Rect(0.5f, 0.25f, 0.125f, 0.25f), back[0].uv);
            Assert.AreEqual(new Rect(1, -2, 3, -4), back[0].vert);
            Assert.AreEqual(6.0f, back[0].width);
            Assert.IsTrue(back[0].flipped);
            Assert.IsTrue(plain.HasCharacter('A'));
            Assert.IsFalse(plain.HasCharacter('B'), "a width-0 slot of a bitmap font is absent");
            CharacterInfo info;
            Assert.IsTrue(plain.GetCharacterInfo('A', out info));
            Assert.AreEqual(new Rect(0.5f, 0.25f, 0.125f, 0.25f), info.uv);
            Assert.AreEqual(6.0f, info.width);
            // A bitmap font needs no texture for requests.
            plain.RequestCharactersInTexture("AB");

            // The material by the id the wrapper carries.
            plain.material = builtin.material;
            Assert.AreEqual(builtin.material, plain.material);
            plain.material = null;
            Assert.IsNull(plain.material);

            // Family names are for dynamic fonts only.
            TestHost.BeginLogCapture();
            plain.fontNames = new[] { "Anything" };
            logged = TestHost.EndLogCapture();
            Assert.AreEqual(1, logged.Length);
            StringAssert.Contains("Font.names can only be set for dynamic fonts.", logged[0]);
        }

        [Test]
        public void DynamicFontsHaveEveryCharacterFromSpaceOnAndVertexCountsFollowTheText()
        {
            Assert.IsTrue(builtin.HasCharacter(' '));
            Assert.IsTrue(builtin.HasCharacter('\u4E00'));
            Assert.IsFalse(builtin.HasCharacter('\n'));
            Assert.AreEqual(4, Font.MaxVerticesForText(""));
            Assert.AreEqual(24, Font.MaxVerticesForText("Hello"));
            Assert.Throws<NullReferenceException>(() => Font.MaxVerticesForText(null));
        }
    }
}
