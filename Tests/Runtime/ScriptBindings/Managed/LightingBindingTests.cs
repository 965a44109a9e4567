using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class LightingBindingTests
    {
        GameObject made;

        [TearDown]
        public void DestroyMade()
        {
            if (made != null)
                NerraEngine.Object.DestroyImmediate(made);
            made = null;
        }

        [Test]
        public void LightIntensityIsKeptBetweenZeroAndEight()
        {
            made = new GameObject("Script light");
            Light light = (Light)made.AddComponent(typeof(Light));
            Assert.AreEqual(1.0f, light.intensity);
            light.intensity = -2;
            Assert.AreEqual(0.0f, light.intensity);
            light.intensity = 20;
            Assert.AreEqual(8.0f, light.intensity);
            light.intensity = 2.5f;
            Assert.AreEqual(2.5f, light.intensity);
        }

        [Test]
        public void LightColourRoundTrips()
        {
            made = new GameObject("Coloured light");
            Light light = made.AddComponent<Light>();
            Assert.AreEqual(new Color(1, 1, 1, 1), light.color);
            light.color = new Color(0.25f, 0.5f, 0.75f, 0.125f);
            Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 0.125f), light.color);
        }

        [Test]
        public void SettingFogPushesTheStoredFogMode()
        {
            TestHost.UseRenderSettings(2);
            try
            {
                Assert.AreEqual(0, TestHost.GlobalFogMode());
                RenderSettings.fog = true;
                Assert.AreEqual(2, TestHost.GlobalFogMode());
                RenderSettings.fog = false;
                Assert.AreEqual(0, TestHost.GlobalFogMode());
            }
            finally
            {
                TestHost.DropRenderSettings();
            }
            // Without render settings the call does nothing.
            RenderSettings.fog = true;
            Assert.AreEqual(0, TestHost.GlobalFogMode());
        }
    }
}
