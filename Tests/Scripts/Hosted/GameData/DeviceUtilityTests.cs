using System;
using System.IO;
using System.Linq;
using NerraEngine;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameContent;
using NUnit.Framework;
using Vintar.Plugins;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // The device facade through the real entry points, each case in a host of its own (the implementation is
    // chosen once per process, by the sample start-up script) reporting the platform code of the case.
    [TestFixture, Category("OwnHost")]
    public class DeviceUtilityTests
    {
        public const string PlatformVariable = "NERRA_SCRIPT_HOST_PLATFORM";

        static ChildRun Start(string caseName, string dataHome, string locale, int platform)
        {
            string before = Environment.GetEnvironmentVariable("LC_ALL");
            string platformBefore = Environment.GetEnvironmentVariable(PlatformVariable);
            Environment.SetEnvironmentVariable("LC_ALL", locale);
            Environment.SetEnvironmentVariable(PlatformVariable, platform.ToString());
            try
            {
                return ChildRun.Start(caseName, dataHome, typeof(DeviceUtilityChild));
            }
            finally
            {
                Environment.SetEnvironmentVariable("LC_ALL", before);
                Environment.SetEnvironmentVariable(PlatformVariable, platformBefore);
            }
        }

        [Test]
        public void TheIPhonePlayerAnswersThroughTheBridgeAndKeepsItsIdentifier()
        {
            string dataHome = Path.Combine(Path.GetTempPath(), "nerra-device-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(dataHome);
            try
            {
                ChildRun first = Start("ios", dataHome, "de_AT.UTF-8", 8);
                Assert.That(first.Notes["implementation"], Is.EqualTo("DeviceUtilityIOS"), first.Output);
                Assert.That(first.Notes["receiver"], Is.EqualTo("True"));
                Assert.That(first.Notes["locale"], Is.EqualTo("de-AT"));
                Assert.That(first.Notes["bundleVersion"], Is.EqualTo("1.0"));
                Assert.That(first.Notes["cacheIsEngines"], Is.EqualTo("True"));
                Assert.That(first.Notes["userDataIsEngines"], Is.EqualTo("True"));
                Assert.That(first.Notes["osVersion"], Is.Not.Empty);
                Assert.That(first.Notes["identifier"], Is.StringMatching("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
                Assert.That(first.Notes["answers"], Is.EqualTo("iOS iOS False  -1 -1 0 0 False"));
                Assert.That(first.Notes["warnings"], Is.EqualTo("3"));
                Assert.That(first.Notes["notInitialised"], Is.EqualTo("0"), "the start-up initialised it");

                ChildRun second = Start("ios", dataHome, "C", 8);
                Assert.That(second.Notes["identifier"], Is.EqualTo(first.Notes["identifier"]));
                Assert.That(second.Notes["locale"], Is.EqualTo(""));
            }
            finally
            {
                Directory.Delete(dataHome, true);
            }
        }

        [TestCase(99)]
        [TestCase(3)]
        public void AnUnsupportedPlatformAnswersTheFallbacks(int platform)
        {
            string dataHome = Path.Combine(Path.GetTempPath(), "nerra-device-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(dataHome);
            try
            {
                ChildRun run = Start("unsupported" + platform, dataHome, "en_US.UTF-8", platform);
                Assert.That(run.Notes["reported"], Is.EqualTo(platform.ToString()), run.Output);
                Assert.That(run.Notes["implementation"], Is.EqualTo("none"), run.Output);
                Assert.That(run.Notes["supported"], Is.EqualTo("False"));
                Assert.That(run.Notes["cachePath"], Is.EqualTo("InvalidOperationException"));
                Assert.That(run.Notes["userDataPath"], Is.EqualTo("InvalidOperationException"));
                Assert.That(run.Notes["answers"], Is.EqualTo("|||||False||-1|-1|0|0|False"));
                // Each of the 16 calls logs the missing initialisation and the refused platform again.
                Assert.That(run.Notes["notInitialised"], Is.EqualTo("16"));
                Assert.That(run.Notes["unsupported"], Is.EqualTo("16"));
            }
            finally
            {
                Directory.Delete(dataHome, true);
            }
        }

        [Test]
        public void TheSupportedPlatformCodes()
        {
            int[] supported = Enumerable.Range(-1, 30).Where(DeviceUtility.IsSupportedPlatform).ToArray();
            Assert.That(supported, Is.EqualTo(new[] { 0, 1, 2, 7, 8, 11, 21 }));
        }
    }

    // Run only in a host started by the tests above: does nothing in a plain run.
    [TestFixture]
    public class DeviceUtilityChild
    {
        static string result;

        static void Note(string name, object value)
        {
            GameContentChild.WriteLine(result, "note", name, Convert.ToString(value));
        }

        static string Thrown(Func<string> call)
        {
            try
            {
                return call();
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }

        static int Count(string[] log, string text)
        {
            return log.Count(line => line.Contains(text));
        }

        [Test]
        public void Run()
        {
            string caseName = Environment.GetEnvironmentVariable(ChildRun.CaseVariable);
            result = Environment.GetEnvironmentVariable(ChildRun.ResultVariable);
            if (string.IsNullOrEmpty(caseName) || string.IsNullOrEmpty(result) ||
                !(caseName == "ios" || caseName.StartsWith("unsupported")))
                return;
            if (caseName == "ios")
            {
                TestHost.BeginLogCapture();
                string locale = DeviceUtility.GetLocale();
                Note("implementation", DeviceUtility.Implementation.GetType().Name);
                Note("receiver", GameObject.Find(DeviceUtilityIOS.ReceiverName) != null);
                Note("locale", locale);
                Note("bundleVersion", DeviceUtility.GetBundleVersion());
                Note("cacheIsEngines", DeviceUtility.GetCachePath() == Application.temporaryCachePath);
                Note("userDataIsEngines", DeviceUtility.GetUserDataPath() == Application.persistentDataPath);
                Note("osVersion", DeviceUtility.GetOSVersion());
                Note("identifier", DeviceUtility.GetDeviceIdentifier());
                DeviceUtility.ChangeKeyboardReturnType(3);
                DeviceUtility.ShowNativePopup("t", "m", "ok", null);
                DeviceUtility.ShowNativePopup("t", "m", "ok", "more", null);
                Note("answers", string.Join(" ", new object[] { DeviceUtility.GetPlatformName(), DeviceUtility.GetReportedPlatformName(),
                    DeviceUtility.GetPlatformFlag(), DeviceUtility.GetPlatformText(), DeviceUtility.GetPlatformNumberA(),
                    DeviceUtility.GetPlatformNumberB(), DeviceUtility.GetPlatformNumberC(), DeviceUtility.GetPlatformNumberD(),
                    DeviceUtility.IsOtherAudioPlaying() }.Select(o => Convert.ToString(o)).ToArray()));
                string[] log = TestHost.EndLogCapture();
                Note("warnings", Count(log, "not supported on iOS"));
                Note("notInitialised", Count(log, DeviceUtility.NotInitializedText));
                return;
            }
            int platform = int.Parse(caseName.Substring("unsupported".Length));
            Note("reported", Application.platform);
            TestHost.BeginLogCapture();
            Note("cachePath", Thrown(DeviceUtility.GetCachePath));
            Note("userDataPath", Thrown(DeviceUtility.GetUserDataPath));
            Note("implementation", DeviceUtility.Implementation == null ? "none" : DeviceUtility.Implementation.GetType().Name);
            Note("supported", DeviceUtility.IsSupportedPlatform(platform));
            DeviceUtility.ChangeKeyboardReturnType(3);
            DeviceUtility.ShowNativePopup("t", "m", "a", "b", "c", null);
            Note("answers", string.Join("|", new object[] { DeviceUtility.GetDeviceIdentifier(), DeviceUtility.GetBundleVersion(),
                DeviceUtility.GetLocale(), DeviceUtility.GetOSVersion(), DeviceUtility.GetPlatformName(),
                DeviceUtility.GetPlatformFlag(), DeviceUtility.GetPlatformText(), DeviceUtility.GetPlatformNumberA(),
                DeviceUtility.GetPlatformNumberB(), DeviceUtility.GetPlatformNumberC(), DeviceUtility.GetPlatformNumberD(),
                DeviceUtility.IsOtherAudioPlaying() }.Select(o => Convert.ToString(o)).ToArray()));
            string[] lines = TestHost.EndLogCapture();
            Note("notInitialised", Count(lines, DeviceUtility.NotInitializedText));
            Note("unsupported", Count(lines, DeviceUtility.UnsupportedPlatformText));
        }
    }
}
