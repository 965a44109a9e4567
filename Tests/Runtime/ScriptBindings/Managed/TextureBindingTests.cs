using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class TextureBindingTests
    {
        [Test]
        public void ATexture2DMadeByAScriptHasItsSizeAndTexelSize()
        {
            Texture2D texture = new Texture2D(64, 32, TextureFormat.RGBA32, false);
            Assert.AreNotEqual(0, texture.GetInstanceID());
            Assert.AreEqual(64, texture.width);
            Assert.AreEqual(32, texture.height);
            Assert.AreEqual(1.0f / 64, texture.texelSize.x, 1e-6f);
            Assert.AreEqual(1.0f / 32, texture.texelSize.y, 1e-6f);
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            texture.anisoLevel = 4;
            texture.Apply(false, true);
            // No longer readable: a second Apply is refused.
            NerraException raised = Assert.Throws<NerraException>(() => texture.Apply());
            StringAssert.Contains("is not readable", raised.Message);
            NerraEngine.Object.DestroyImmediate(texture);
        }

        [Test]
        public void PixelsAndImageFilesFromAScript()
        {
            Texture2D texture = new Texture2D(4, 2, TextureFormat.ARGB32, false);
            texture.SetPixel(1, 1, new Color(1f, 0f, 0f, 1f));
            Assert.AreEqual(new Color(1f, 0f, 0f, 1f), texture.GetPixel(1, 1));
            Color[] block = texture.GetPixels(0, 1, 2, 1);
            Assert.AreEqual(2, block.Length);
            Assert.AreEqual(1f, block[1].r);
            Assert.AreEqual(0, texture.GetPixels(0, 0, 0, 3).Length);

            byte[] png = texture.EncodeToPNG();
            Assert.IsNotNull(png);
            Assert.AreEqual(0x89, png[0]);
            Texture2D copy = new Texture2D(1, 1);
            Assert.IsTrue(copy.LoadImage(png));
            Assert.AreEqual(4, copy.width);
            Assert.AreEqual(new Color(1f, 0f, 0f, 1f), copy.GetPixel(1, 1));

            // Bytes that are no image: false, and the 8 x 8 placeholder with its white corner.
            Assert.IsFalse(copy.LoadImage(new byte[] { 1, 2, 3 }));
            Assert.IsFalse(copy.LoadImage(null));
            Assert.AreEqual(8, copy.width);
            Assert.AreEqual(8, copy.height);
            Assert.AreEqual(Color.white, copy.GetPixel(0, 0));

            texture.Apply(false, true);
            Assert.Throws<NerraException>(() => texture.GetPixel(0, 0));
            Assert.Throws<NerraException>(() => texture.SetPixel(0, 0, Color.white));
            Assert.Throws<NerraException>(() => texture.GetPixels(0, 0, 1, 1));
            Assert.Throws<NerraException>(() => texture.EncodeToPNG());
            Assert.Throws<NerraException>(() => texture.ReadPixels(new Rect(0, 0, 1, 1), 0, 0));
            NerraEngine.Object.DestroyImmediate(texture);
            NerraEngine.Object.DestroyImmediate(copy);
        }

        [Test]
        public void InvalidParametersRaise()
        {
            NerraException raised = Assert.Throws<NerraException>(() => new Texture2D(20000, 4));
            Assert.AreEqual("Failed to create texture because of invalid parameters.", raised.Message);
            raised = Assert.Throws<NerraException>(() => new Texture3D(3, 4, 4, TextureFormat.RGBA32, false));
            Assert.AreEqual("Failed to create texture because of invalid parameters.", raised.Message);
        }

        [Test]
        public void AVolumeTextureTakesPixelsPerLevel()
        {
            Texture3D volume = new Texture3D(2, 2, 2, TextureFormat.RGBA32, true);
            Assert.AreEqual(2, volume.width);
            Color[] colours = new Color[8];
            volume.SetPixels(colours);
            volume.SetPixels(new Color[1], 1);
            volume.Apply();
            NerraEngine.Object.DestroyImmediate(volume);
        }

        [Test]
        public void TheSizeOfATextureCannotBeSetFromAScript()
        {
            Texture2D texture = new Texture2D(8, 4);
            Texture asBase = texture;
            Exception wide = Assert.Throws<Exception>(() => asBase.width = 16);
            Exception tall = Assert.Throws<Exception>(() => asBase.height = 16);
            Assert.AreEqual(wide.Message, tall.Message);
            Assert.AreEqual(8, texture.width);
            Assert.AreEqual(4, texture.height);
            NerraEngine.Object.DestroyImmediate(texture);
        }

        [Test]
        public void AWholeMipLevelIsReadByItsShiftedSize()
        {
            Texture2D texture = new Texture2D(64, 16);
            try
            {
                int[][] cases = {
                    // mip level, texels read
                    new[] { 0, 64 * 16 },
                    new[] { 1, 32 * 8 },
                    new[] { 3, 8 * 2 },
                    new[] { 5, 2 * 1 },
                    new[] { 6, 1 * 1 },
                };
                Assert.AreEqual(64 * 16, texture.GetPixels().Length);
                foreach (int[] c in cases)
                    Assert.AreEqual(c[1], texture.GetPixels(c[0]).Length, "mip " + c[0]);

                // Past the last level: a 1 x 1 block; level 33 is the size of level 1. The read refuses both levels.
                TestHost.BeginLogCapture();
                Assert.AreEqual(1, texture.GetPixels(7).Length);
                Assert.AreEqual(32 * 8, texture.GetPixels(33).Length);
                string[] messages = TestHost.EndLogCapture();
                Assert.AreEqual(2, messages.Length, string.Join("|", messages));
                foreach (string message in messages)
                    StringAssert.Contains("Invalid mip level", message);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(texture);
            }
        }
    }
}
