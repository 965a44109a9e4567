using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class RenderTextureBindingTests
    {
        [Test]
        public void ARenderTextureMadeByAScriptKeepsItsSettings()
        {
            RenderTexture texture = new RenderTexture(64, 32, 24);
            Assert.AreNotEqual(0, texture.GetInstanceID());
            Assert.AreEqual(64, texture.width);
            Assert.AreEqual(32, texture.height);
            // The default format code is stored as the device's format.
            Assert.AreNotEqual(RenderTextureFormat.Default, texture.format);
            texture.width = 128;
            Assert.AreEqual(128, texture.width);
            Assert.AreEqual(1.0f / 128, texture.texelSize.x, 1e-6f);
            texture.antiAliasing = 2;
            texture.generateMips = false;
            texture.isPowerOfTwo = true;
            texture.DiscardContents();
            texture.MarkRestoreExpected();
            RenderTexture.active = texture;
            RenderTexture.active = null;
            NerraEngine.Object.DestroyImmediate(texture);
        }

        [Test]
        public void TemporaryTexturesComeBackFromThePool()
        {
            RenderTexture first = RenderTexture.GetTemporary(32, 16, 16, RenderTextureFormat.ARGB32);
            Assert.IsNotNull(first);
            Assert.AreEqual(32, first.width);
            Assert.AreEqual(16, first.height);
            StringAssert.StartsWith("TempBuffer ", first.name);
            RenderTexture.ReleaseTemporary(first);
            RenderTexture again = RenderTexture.GetTemporary(32, 16, 16, RenderTextureFormat.ARGB32);
            Assert.AreSame(first, again);
            RenderTexture.ReleaseTemporary(again);
            RenderTexture.ReleaseTemporary(null);
            // Three samples per pixel cannot be met: null, without a message.
            Assert.IsNull(RenderTexture.GetTemporary(32, 16, 0, RenderTextureFormat.ARGB32, RenderTextureReadWrite.Default, 3));
        }
    }
}
