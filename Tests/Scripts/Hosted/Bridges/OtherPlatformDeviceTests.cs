using System;
using System.Collections.Generic;
using System.Globalization;
using System.Linq;
using System.Reflection;
using System.Threading;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Vintar.Common;
using Vintar.Plugins;

namespace Nerra.Tests.Scripts.Hosted.Bridges
{
    // The device services of the Android, desktop and Windows Phone players, in the engine.
    [TestFixture]
    public class OtherPlatformDeviceTests
    {
        readonly List<GameObject> made = new List<GameObject>();
        int width, height;

        [SetUp]
        public void Place()
        {
            width = Screen.width;
            height = Screen.height;
            TestGraphics.ResizeMainSurface(640, 960);
            GUIUtility.hotControl = 0;
        }

        [TearDown]
        public void Remove()
        {
            foreach (GameObject o in made)
                if (o != null)
                    NerraEngine.Object.DestroyImmediate(o);
            made.Clear();
            TestAds.SetPlatform(8);
            TestGraphics.ResizeMainSurface(width, height);
        }

        T Keep<T>(T component) where T : Component
        {
            made.Add(component.gameObject);
            return component;
        }

        // Not named as the receiver, so that the iPhone player's answers keep their object.
        DeviceUtilityDesktop Desktop()
        {
            return Keep((DeviceUtilityDesktop)TestHost.AddScriptObject("Desktop popup", typeof(DeviceUtilityDesktop))
                .GetComponent(typeof(DeviceUtilityDesktop)));
        }

        // Left of the middle: buttons of the layout may be only as wide as their titles.
        const float X = 20f;

        static void Click(float x, float y)
        {
            TestHost.GUIEvent(0, x, y, 0);
            TestHost.GUIEvent(1, x, y, 0);
        }

        [Test]
        public void TheCultureRule()
        {
            var cases = new[]
            {
                new { culture = CultureInfo.InvariantCulture, locale = "en-US" },
                new { culture = new CultureInfo("de-AT"), locale = "de-AT" },
                new { culture = new CultureInfo("fil-PH"), locale = "en-US" },
                new { culture = new CultureInfo("ja"), locale = "ja" },
                new { culture = new CultureInfo("pt-BR"), locale = "pt-BR" },
                // A language without a two-letter code.
                new { culture = new CultureInfo("haw"), locale = "en-US" },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.locale, OtherPlatformFacts.CultureLocale(c.culture), c.culture.Name);

            CultureInfo before = Thread.CurrentThread.CurrentCulture;
            try
            {
                Thread.CurrentThread.CurrentCulture = new CultureInfo("de-AT");
                Assert.AreEqual("de-AT", Desktop().Locale);
                Assert.AreEqual("de-AT", DeviceUtilityWP8.Create().Locale);
                Thread.CurrentThread.CurrentCulture = new CultureInfo("ja-JP");
                Assert.AreEqual("ja-JP", Desktop().Locale);
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = before;
            }
        }

        [Test]
        public void TheSystemVersionHasFourNumbers()
        {
            Assert.AreEqual("6.1.0.0", OtherPlatformFacts.VersionText(new Version(6, 1)));
            Assert.AreEqual("6.1.2.0", OtherPlatformFacts.VersionText(new Version(6, 1, 2)));
            Assert.AreEqual("10.0.19041.1", OtherPlatformFacts.VersionText(new Version(10, 0, 19041, 1)));
            Assert.That(Desktop().OSVersion, Is.StringMatching(@"^\d+\.\d+\.\d+\.\d+$"));
            Assert.AreEqual(Desktop().OSVersion, DeviceUtilityWP8.Create().OSVersion);
        }

        [Test]
        public void TheDesktopNamesThePlatformFamilyTheEngineReports()
        {
            var cases = new[]
            {
                new { platform = 0, name = "OSX" }, new { platform = 1, name = "OSX" },
                new { platform = 2, name = "Windows" }, new { platform = 7, name = "Windows" },
                new { platform = 13, name = "Linux" }, new { platform = 19, name = "WindowsStore" },
                new { platform = 21, name = "WP8" }, new { platform = 99, name = "Desktop" },
            };
            DeviceUtilityDesktop desktop = Desktop();
            foreach (var c in cases)
            {
                TestAds.SetPlatform(c.platform);
                Assert.AreEqual(c.name, desktop.PlatformName, "platform " + c.platform);
                Assert.AreEqual(c.name, desktop.ReportedPlatformName);
            }
            Assert.AreEqual(Application.persistentDataPath, desktop.UserDataPath);
            Assert.AreEqual(Application.temporaryCachePath, desktop.CachePath);
            Assert.AreEqual(SystemInfo.deviceUniqueIdentifier, desktop.DeviceIdentifier);
            Assert.AreEqual(DeviceUtilityDesktop.FixedBundleVersion, desktop.BundleVersion);
            Assert.AreEqual("True  -1 -1 0 0 False", string.Join(" ", new object[] { desktop.PlatformFlag, desktop.PlatformText,
                desktop.PlatformNumberA, desktop.PlatformNumberB, desktop.PlatformNumberC, desktop.PlatformNumberD,
                desktop.IsOtherAudioPlaying }.Select(o => Convert.ToString(o)).ToArray()));
        }

        // Taps down the screen, 10 units apart: the title each tap answered, by height.
        static List<KeyValuePair<int, string>> TapDownTheScreen(DeviceUtilityDesktop desktop, string button1, string button2)
        {
            var hits = new List<KeyValuePair<int, string>>();
            for (int y = 5; y < 600; y += 10)
            {
                string answer = null;
                if (!desktop.popupShowing)
                    desktop.ShowNativePopup("Title", "Message", "Cancel", button1, button2, title => answer = title);
                Click(X, y);
                if (answer != null)
                    hits.Add(new KeyValuePair<int, string>(y, answer));
            }
            desktop.ResetPopup();
            return hits;
        }

        [Test]
        public void TheDesktopPopupStacksItsButtonsBelowTheTextsAndAnswersTheTappedTitle()
        {
            DeviceUtilityDesktop desktop = Desktop();
            List<KeyValuePair<int, string>> hits = TapDownTheScreen(desktop, "First", "Second");
            string[] order = hits.Select(h => h.Value).Distinct().ToArray();
            Assert.AreEqual(new[] { "Cancel", "Second", "First" }, order, "cancel, then button2, then button1");
            foreach (string title in order)
            {
                int[] ys = hits.Where(h => h.Value == title).Select(h => h.Key).ToArray();
                Assert.That(ys.Length, Is.InRange(9, 10), title + " is 100 units high");
                Assert.AreEqual(ys.Length - 1, (ys.Last() - ys.First()) / 10, title + " in one piece");
            }
            Assert.That(hits[0].Key, Is.GreaterThan(25), "the title and message labels come first");

            // Without button2 the first button follows the cancel button directly.
            hits = TapDownTheScreen(desktop, "First", null);
            Assert.AreEqual(new[] { "Cancel", "First" }, hits.Select(h => h.Value).Distinct().ToArray());
            hits = TapDownTheScreen(desktop, null, null);
            Assert.AreEqual(new[] { "Cancel" }, hits.Select(h => h.Value).Distinct().ToArray());
        }

        [Test]
        public void ATapAnswersOnceAndClearsThePopupASecondPopupMeanwhileIsIgnored()
        {
            DeviceUtilityDesktop desktop = Desktop();
            int y = TapDownTheScreen(desktop, "First", null).First().Key;
            List<string> answers = new List<string>();
            desktop.ShowNativePopup("Title", "Message", "Cancel", "First", null, answers.Add);
            TestHost.BeginLogCapture();
            desktop.ShowNativePopup("Other", "Other", "No", null, null, answers.Add);
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, log.Count(line => line.Contains(DeviceUtilityDesktop.LogPrefix + DeviceUtilityDesktop.PopupShowingText)));
            Assert.AreEqual("Title", desktop.pendingTitle, "the first one stays");

            Click(X, y);
            Assert.AreEqual(new[] { "Cancel" }, answers.ToArray());
            Assert.IsFalse(desktop.popupShowing);
            Assert.IsNull(desktop.pendingCallback);
            Assert.IsNull(desktop.pendingTitle ?? desktop.pendingMessage ?? desktop.pendingCancel ??
                          desktop.pendingButton1 ?? desktop.pendingButton2);
            Click(X, y);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(1, answers.Count, "nothing shows any more");

            // Without a callback a tap only closes it.
            desktop.ShowNativePopup("Title", "Message", "Cancel", null, null, null);
            Click(X, y);
            Assert.IsFalse(desktop.popupShowing);

            // The popup is gone before its callback runs: the callback may show the next one.
            desktop.ShowNativePopup("Title", "Message", "Cancel", null, null,
                title => desktop.ShowNativePopup("Next", "Message", "Go on", null, null, answers.Add));
            TestHost.BeginLogCapture();
            Click(X, y);
            log = TestHost.EndLogCapture();
            Assert.IsEmpty(log.Where(line => line.Contains(DeviceUtilityDesktop.LogPrefix)).ToArray());
            Assert.IsTrue(desktop.popupShowing);
            Assert.AreEqual("Next", desktop.pendingTitle);
            Click(X, y);
            Assert.AreEqual(new[] { "Cancel", "Go on" }, answers.ToArray());
        }

        [Test]
        public void TheDesktopAndAndroidServicesLiveOnAKeptObjectMadeByCreate()
        {
            foreach (MonoBehaviour made in new MonoBehaviour[] { Keep(DeviceUtilityDesktop.Create()), Keep(DeviceUtilityAndroid.Create()) })
            {
                Assert.AreEqual(DeviceUtilityIOS.ReceiverName, made.gameObject.name);
                Assert.IsTrue(made is IDeviceUtility);
            }
        }

        [Test]
        public void AndroidRefusesTheFoldersWarnsOnOtherAudioAndAnswersPopupsByTag()
        {
            DeviceUtilityAndroid android = Keep((DeviceUtilityAndroid)TestHost.AddScriptObject("Android", typeof(DeviceUtilityAndroid))
                .GetComponent(typeof(DeviceUtilityAndroid)));
            Assert.AreEqual(DeviceUtilityAndroid.NoUserDataPathText,
                Assert.Throws<NotSupportedException>(() => { string p = android.UserDataPath; }).Message);
            Assert.AreEqual(DeviceUtilityAndroid.NoCachePathText,
                Assert.Throws<NotSupportedException>(() => { string p = android.CachePath; }).Message);
            Assert.AreEqual("||||Android|Android|True||-1|-1|0|0", string.Join("|", new object[] { android.DeviceIdentifier,
                android.BundleVersion, android.Locale, android.OSVersion, android.PlatformName, android.ReportedPlatformName,
                android.PlatformFlag, android.PlatformText, android.PlatformNumberA, android.PlatformNumberB,
                android.PlatformNumberC, android.PlatformNumberD }.Select(o => Convert.ToString(o)).ToArray()));

            TestHost.BeginLogCapture();
            Assert.IsFalse(android.IsOtherAudioPlaying);
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, log.Count(line => line.Contains(DeviceUtilityAndroid.LogPrefix + DeviceUtilityAndroid.NoOtherAudioText)));

            List<string> answers = new List<string>();
            int tag = Depository.Store(new NativePopupAnswer(answers.Add, "One", "Two", "Cancel"), android);
            TestHost.BeginLogCapture();
            android._callback_alertViewDidDismissWithButtonIndex(tag.ToString());
            log = TestHost.EndLogCapture();
            Assert.AreEqual(1, log.Count(line => line.Contains(DeviceUtilityAndroid.LogPrefix + NativePopupAnswer.MalformedText)));
            android._callback_alertViewDidDismissWithButtonIndex(tag + ";2");
            android._callback_alertViewDidDismissWithButtonIndex(tag + ";2");
            Assert.AreEqual(new[] { "Two" }, answers.ToArray());
        }

        [Test]
        public void WindowsPhoneRefusesASecondFurtherButtonWithAnError()
        {
            DeviceUtilityWP8 phone = DeviceUtilityWP8.Create();
            List<string> answers = new List<string>();
            TestHost.BeginLogCapture();
            phone.ShowNativePopup("T", "M", "OK", "One", null, answers.Add);
            string[] quiet = TestHost.EndLogCapture();
            TestHost.BeginLogCapture();
            phone.ShowNativePopup("T", "M", "OK", "One", "Two", answers.Add);
            string[] log = TestHost.EndLogCapture();
            Assert.IsEmpty(quiet.Where(line => line.Contains(DeviceUtilityWP8.LogPrefix)).ToArray());
            Assert.AreEqual(1, log.Count(line => line.Contains(DeviceUtilityWP8.LogPrefix + DeviceUtilityWP8.NoSecondButtonText)));
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsEmpty(answers);
            Assert.AreEqual("WP8", phone.PlatformName);
            Assert.AreEqual("", phone.BundleVersion);
            Assert.AreEqual(SystemInfo.deviceUniqueIdentifier, phone.DeviceIdentifier);
            Assert.AreEqual(Application.persistentDataPath, phone.UserDataPath);
        }

        [Test]
        public void ThePlatformCodeTheEngineReportsChoosesTheImplementation()
        {
            PropertyInfo property = typeof(DeviceUtility).GetProperty("Implementation");
            IDeviceUtility saved = DeviceUtility.Implementation;
            try
            {
                var cases = new[]
                {
                    new { platform = 11, type = typeof(DeviceUtilityAndroid) },
                    new { platform = 1, type = typeof(DeviceUtilityDesktop) },
                    new { platform = 7, type = typeof(DeviceUtilityDesktop) },
                    new { platform = 21, type = typeof(DeviceUtilityWP8) },
                };
                foreach (var c in cases)
                {
                    TestAds.SetPlatform(c.platform);
                    DeviceUtility.Initialize();
                    Assert.AreEqual(c.type, DeviceUtility.Implementation.GetType(), "platform " + c.platform);
                    Component component = DeviceUtility.Implementation as Component;
                    if (component != null)
                        made.Add(component.gameObject);
                }
            }
            finally
            {
                property.GetSetMethod(true).Invoke(null, new object[] { saved });
            }
        }
    }
}
