using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class ScreenAndQualityTests
    {
        [Test]
        public void TheScreenFollowsTheShellsSurface()
        {
            int width = Screen.width;
            int height = Screen.height;
            try
            {
                TestGraphics.ResizeMainSurface(320, 200);
                Assert.AreEqual(320, Screen.width);
                Assert.AreEqual(200, Screen.height);
                TestGraphics.ResizeMainSurface(48, 96);
                Assert.AreEqual(48, Screen.width);
                Assert.AreEqual(96, Screen.height);
            }
            finally
            {
                TestGraphics.ResizeMainSurface(width, height);
            }
            Assert.Greater(Screen.dpi, 0.0f);
        }

        [Test]
        public void ASleepTimeoutOfMinusOneKeepsTheScreenAwake()
        {
            Screen.sleepTimeout = -1;
            Assert.IsFalse(TestGraphics.IdleTimerEnabled());
            Screen.sleepTimeout = 0;
            Assert.IsTrue(TestGraphics.IdleTimerEnabled());
            Screen.sleepTimeout = -1;
            Screen.sleepTimeout = 30;
            Assert.IsTrue(TestGraphics.IdleTimerEnabled());
        }

        [Test]
        public void QualityLevelsAreClampedAndRemembered()
        {
            Assert.AreEqual(6, TestGraphics.QualityLevelCount());
            int before = TestGraphics.CurrentQualityLevel();
            try
            {
                int[][] cases = {
                    // asked, selected
                    new[] { -3, 0 },
                    new[] { 100, 5 },
                    new[] { 2, 2 },
                    new[] { 6, 5 },
                };
                foreach (int[] c in cases)
                {
                    PlayerPrefs.SetInt("NerraGraphicsQuality", -1);
                    QualitySettings.SetQualityLevel(c[0], false);
                    Assert.AreEqual(c[1], TestGraphics.CurrentQualityLevel(), "level " + c[0]);
                    Assert.AreEqual(c[1], PlayerPrefs.GetInt("NerraGraphicsQuality", -2), "stored for " + c[0]);
                }
                // The expensive changes change nothing of the level chosen.
                QualitySettings.SetQualityLevel(1, true);
                Assert.AreEqual(1, TestGraphics.CurrentQualityLevel());
            }
            finally
            {
                QualitySettings.SetQualityLevel(before, false);
                PlayerPrefs.DeleteKey("NerraGraphicsQuality");
            }
        }

        [Test]
        public void RenderTexturesReadAndWriteSRGBOnlyInLinearColour()
        {
            bool supported = TestGraphics.SetLinearColorSupported(false);
            int setting = TestGraphics.SetColorSpaceSetting(1);
            // The default HDR format is the half-float one, not the default format (which never keeps sRGB).
            bool halfFloat = TestGraphics.SetRenderTextureFormatSupported(2, true);
            try
            {
                // Without linear support the setting does not count.
                Assert.AreEqual(ColorSpace.Gamma, QualitySettings.activeColorSpace);
                RenderTexture gamma = new RenderTexture(16, 16, 0);
                Assert.IsFalse(TestGraphics.RenderTextureSRGB(gamma));

                TestGraphics.SetLinearColorSupported(true);
                Assert.AreEqual(ColorSpace.Linear, QualitySettings.activeColorSpace);
                RenderTexture linear = new RenderTexture(16, 16, 0);
                Assert.IsTrue(TestGraphics.RenderTextureSRGB(linear));
                RenderTexture fourArguments = new RenderTexture(16, 16, 0, RenderTextureFormat.Default);
                Assert.IsTrue(TestGraphics.RenderTextureSRGB(fourArguments));
                Assert.AreEqual(fourArguments.format, linear.format, "the default format");

                TestGraphics.SetColorSpaceSetting(0);
                Assert.AreEqual(ColorSpace.Gamma, QualitySettings.activeColorSpace);
                RenderTexture gammaAgain = new RenderTexture(16, 16, 0, RenderTextureFormat.ARGB32);
                Assert.IsFalse(TestGraphics.RenderTextureSRGB(gammaAgain));
                foreach (RenderTexture texture in new[] { gamma, linear, fourArguments, gammaAgain })
                    NerraEngine.Object.DestroyImmediate(texture);
            }
            finally
            {
                TestGraphics.SetLinearColorSupported(supported);
                TestGraphics.SetColorSpaceSetting(setting);
                TestGraphics.SetRenderTextureFormatSupported(2, halfFloat);
            }
        }
    }
}
