using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    // The device's graphics level from the generation, the model text and the screen, and its derived values.
    [TestFixture]
    public class DeviceQualityTests
    {
        [TearDown]
        public void MachineModelBack()
        {
            TestShell.SetDeviceModel(null);
        }

        [Test]
        public void TheLevelComesFromTheGenerationThenTheModelThenTheScreen()
        {
            // generation, model, screen width, height, level
            object[][] cases = {
                new object[] { 9, null, 2048, 2048, 0 },
                new object[] { 10, null, 0, 0, 1 },
                new object[] { 14, null, 0, 0, 1 },
                new object[] { 15, null, 2048, 2048, 0 },
                new object[] { 16, null, 0, 0, 1 },
                new object[] { 22, null, 0, 0, 1 },
                new object[] { 1, "iPhone9,1", 2048, 2048, 0 },
                // Unknown or newer generations go on to the model.
                new object[] { 0, "iPad1,1", 2048, 2048, 0 },
                new object[] { 23, "IPAD1,9", 2048, 2048, 0 },
                new object[] { 0, "iPhone3,1", 2048, 2048, 0 },
                new object[] { 0, "iphone1,2", 2048, 2048, 0 },
                new object[] { 0, "iPod4,1", 2048, 2048, 0 },
                new object[] { 0, "iPod1", 2048, 2048, 0 },
                // A matching prefix whose digit fails goes to the screen, not to the next rule.
                new object[] { 0, "iPhone4,1", 2048, 2048, 1 },
                new object[] { 0, "iPhone4,1", 1024, 2048, 0 },
                new object[] { 0, "iPad2,1", 2048, 1025, 1 },
                new object[] { 0, "iPod5,1", 1025, 1025, 1 },
                // Too short for its rule: the screen decides.
                new object[] { 0, "iPhon", 2048, 2048, 1 },
                new object[] { 0, "iPad", 2048, 2048, 1 },
                new object[] { 0, "x86_64", 1024, 1024, 0 },
                new object[] { 0, "x86_64", 1025, 1024, 0 },
                new object[] { 0, "", 1025, 1025, 1 },
                new object[] { 0, null, 1025, 1025, 1 },
                new object[] { -3, null, 800, 600, 0 },
            };
            foreach (object[] c in cases)
            {
                int level = DeviceQuality.LevelFor((int)c[0], (string)c[1], (int)c[2], (int)c[3]);
                Assert.AreEqual((int)c[4], level, string.Join(" ", Array.ConvertAll(c, o => o == null ? "null" : o.ToString())));
            }
        }

        [Test]
        public void DetectionReadsTheEngineDevice()
        {
            // Generation 15, and its neighbour 10.
            TestShell.SetDeviceModel("iPad2,5");
            Assert.AreEqual(15, iPhone.generation);
            Assert.AreEqual(0, DeviceQuality.DetectLevel());
            TestShell.SetDeviceModel("iPad2,4");
            Assert.AreEqual(1, DeviceQuality.DetectLevel());
        }

        [Test]
        public void SetLevelDerivesBothValuesAndRaisesChangedEveryTime()
        {
            int saved = DeviceQuality.GetLevel();
            int raised = 0;
            Action counter = () => ++raised;
            DeviceQuality.AddChanged(counter);
            try
            {
                // level, high quality, quality index
                object[][] cases = {
                    new object[] { 0, false, 0 }, new object[] { 1, true, 1 }, new object[] { 2, false, 0 },
                    new object[] { 3, true, 1 }, new object[] { 4, false, 0 }, new object[] { -1, false, 0 },
                    new object[] { 3, true, 1 },
                };
                foreach (object[] c in cases)
                {
                    DeviceQuality.SetLevelOf((int)c[0]);
                    Assert.AreEqual((int)c[0], DeviceQuality.GetLevel());
                    Assert.AreEqual((bool)c[1], DeviceQuality.IsHighQuality(), "level " + c[0]);
                    Assert.AreEqual((int)c[2], DeviceQuality.GetQualityIndex(), "level " + c[0]);
                }
                Assert.AreEqual(cases.Length, raised, "also when the level did not change");
            }
            finally
            {
                DeviceQuality.RemoveChanged(counter);
                DeviceQuality.SetLevelOf(saved);
            }
            Assert.AreEqual(7, raised, "not once removed");
        }
    }
}
