using System;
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
    }
}
