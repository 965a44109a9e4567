using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The metrics by screen height. They are computed once per process; each case first puts the statics back
    // to what a fresh process starts with, and the fixture leaves them so.
    [TestFixture]
    public class UILayoutMetricsTests
    {
        int savedWidth, savedHeight;

        [SetUp]
        public void FreshMetrics()
        {
            savedWidth = Screen.width;
            savedHeight = Screen.height;
            Forget();
        }

        [TearDown]
        public void ScreenAndMetricsBack()
        {
            TestGraphics.ResizeMainSurface(savedWidth, savedHeight);
            Forget();
        }

        static void Forget()
        {
            UILayoutMetrics.activeHeight = 0;
            UILayoutMetrics.activeWidth = 0;
            UILayoutMetrics.Scale = 0.0f;
            UILayoutMetrics.IsLarge = false;
        }

        [Test]
        public void TheActiveHeightScaleAndLargeFlagFollowTheScreenHeight()
        {
            var cases = new[]
            {
                new { height = 640, active = 640, scale = 1.0f, large = false },
                new { height = 750, active = 750, scale = 1.0f, large = false },
                new { height = 768, active = 768, scale = 1.0f, large = true },
                new { height = 1080, active = 720, scale = 1.0f / 1.5f, large = false },
                new { height = 1536, active = 768, scale = 0.5f, large = true },
                new { height = 2048, active = 682, scale = 0.5f / 1.5f, large = false },
            };
            foreach (var c in cases)
            {
                Forget();
                TestGraphics.ResizeMainSurface(1024, c.height);
                string at = "H = " + c.height;
                Assert.AreEqual(c.active, UILayoutMetrics.GetActiveHeight(), at);
                Assert.AreEqual(c.scale, UILayoutMetrics.Scale, 1e-6f, at);
                Assert.AreEqual(c.large, UILayoutMetrics.IsLarge, at);
            }
        }

        [Test]
        public void AScreenLowerThanEightyPixelsGivesZeroAndIsLookedAtAgain()
        {
            TestGraphics.ResizeMainSurface(200, 79);
            Assert.AreEqual(0, UILayoutMetrics.GetActiveHeight());
            Assert.AreEqual(0.0f, UILayoutMetrics.Scale, "no power of two below n = 0");
            Assert.IsFalse(UILayoutMetrics.IsLarge);
            TestGraphics.ResizeMainSurface(200, 1080);
            Assert.AreEqual(720, UILayoutMetrics.GetActiveHeight(), "computed again while the cache is 0");
        }

        [Test]
        public void OnceComputedTheMetricsStayWhateverTheScreenDoes()
        {
            TestGraphics.ResizeMainSurface(1920, 1080);
            Assert.AreEqual(720, UILayoutMetrics.GetActiveHeight());
            Assert.AreEqual(1280, UILayoutMetrics.GetActiveWidth(), "720 / 1080 x 1920 in floating point");
            TestGraphics.ResizeMainSurface(1136, 640);
            Assert.AreEqual(720, UILayoutMetrics.GetActiveHeight());
            Assert.AreEqual(1280, UILayoutMetrics.GetActiveWidth());
            Assert.AreEqual(1.0f / 1.5f, UILayoutMetrics.Scale, 1e-6f);
            Assert.IsFalse(UILayoutMetrics.IsLarge);
        }

        [Test]
        public void TheActiveWidthIsWorkedOutInFloatingPointAndTruncated()
        {
            // 750 / 750 x 1334 = 1334; 720 / 1080 x 1000 = 666.67, truncated.
            TestGraphics.ResizeMainSurface(1334, 750);
            Assert.AreEqual(1334, UILayoutMetrics.GetActiveWidth());
            Forget();
            TestGraphics.ResizeMainSurface(1000, 1080);
            Assert.AreEqual(666, UILayoutMetrics.GetActiveWidth());
        }

        [Test]
        public void TheLayoutConstantsAreSetOnFirstUse()
        {
            Assert.AreEqual(new[] { 640, 768, 20, 84, 440, 94, 80, 100 }, new[]
            {
                UILayoutMetrics.ReferenceHeight, UILayoutMetrics.LargeHeight, UILayoutMetrics.EdgeMargin,
                UILayoutMetrics.BarHeight, UILayoutMetrics.SidePanelWidth, UILayoutMetrics.SidePanelGap,
                UILayoutMetrics.LayoutSpacing, UILayoutMetrics.LayoutSize,
            });
        }
    }
}
