using System;
using System.Collections.Generic;
using System.Linq;
using System.Runtime.InteropServices;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Vintar.Common;
using Vintar.Plugins;

namespace Nerra.Tests.Scripts.Hosted.Bridges
{
    // The iPhone player's device services through the native entry points, the shell's keyboard, the alerts
    // on screen and the audio session.
    [TestFixture]
    public class DeviceUtilityBridgeTests
    {
        [DllImport("__Internal")]
        static extern IntPtr _deviceutility_getUserDataPath();

        DeviceUtilityIOS device;
        List<string> answers;

        [SetUp]
        public void Find()
        {
            // Answers go to the object by name: the receiver the start-up made, when it is there.
            GameObject receiver = GameObject.Find(DeviceUtilityIOS.ReceiverName);
            device = receiver != null ? receiver.GetComponent<DeviceUtilityIOS>() : null;
            if (device == null)
                device = DeviceUtilityIOS.Create();
            answers = new List<string>();
            TapAway();
        }

        [TearDown]
        public void Restore()
        {
            TapAway();
            device.SetDebugEnabled(false);
            TestShell.SetOtherAudioPlaying(0, true);
            TestShell.ForgetKeyboardReturnKeyType();
            TouchScreenKeyboard.hideInput = false;
        }

        // Alerts of earlier cases leave the screen, their answers delivered.
        static void TapAway()
        {
            while (TestShell.TapAlertButton(0, 0))
            {
            }
            TestHost.DrivenFrameLoop(1, 0.02f);
        }

        static string[] Alert(int index)
        {
            string[] alerts = TestShell.VisibleAlerts();
            Assert.That(alerts.Length, Is.GreaterThan(index), "alerts on screen");
            return alerts[index].Split('|');
        }

        [Test]
        public void APopupWithOnlyACancelButtonAnswersItsTitleOnTheNextFrame()
        {
            device.ShowNativePopup("Title", "Message", "OK", null, null, answers.Add);
            Assert.AreEqual(1, TestShell.VisibleAlerts().Length);
            string[] alert = Alert(0);
            Assert.That(int.Parse(alert[0]), Is.GreaterThan(0), "a deposit's number as the tag");
            Assert.AreEqual(new[] { "Title", "Message", "OK" }, alert.Skip(1).ToArray());

            Assert.IsTrue(TestShell.TapAlertButton(0, 0));
            Assert.IsEmpty(TestShell.VisibleAlerts());
            Assert.IsEmpty(answers, "the answer is a queued message");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(new[] { "OK" }, answers.ToArray());
            TestHost.DrivenFrameLoop(2, 0.02f);
            Assert.AreEqual(1, answers.Count, "once");
        }

        [Test]
        public void TheButtonIndexNamesTheButtonAndANullFirstButtonEndsTheList()
        {
            var cases = new[]
            {
                new { button1 = "One", button2 = "Two", tap = 2, shown = "C,One,Two", answer = "Two" },
                new { button1 = "One", button2 = "Two", tap = 1, shown = "C,One,Two", answer = "One" },
                new { button1 = "One", button2 = (string)null, tap = 0, shown = "C,One", answer = "C" },
                new { button1 = (string)null, button2 = "Two", tap = 0, shown = "C", answer = "C" },
            };
            foreach (var c in cases)
            {
                answers.Clear();
                device.ShowNativePopup("T", "M", "C", c.button1, c.button2, answers.Add);
                Assert.AreEqual(c.shown, Alert(0)[3], c.shown);
                TestShell.TapAlertButton(0, c.tap);
                TestHost.DrivenFrameLoop(1, 0.02f);
                Assert.AreEqual(new[] { c.answer }, answers.ToArray(), c.shown + " tap " + c.tap);
            }
        }

        [Test]
        public void AnIndexOutsideTheFurtherButtonsAnswersTheCancelTitle()
        {
            foreach (int index in new[] { 0, 3, 7, -1 })
            {
                answers.Clear();
                new NativePopupAnswer(answers.Add, "One", "Two", "Cancel").OnAnswer(index);
                Assert.AreEqual(new[] { "Cancel" }, answers.ToArray(), "index " + index);
            }
        }

        [Test]
        public void APopupWithoutCallbackSendsTagZeroAndItsAnswerIsDropped()
        {
            TestHost.BeginLogCapture();
            device.ShowNativePopup("T", "M", "OK", "More", null, null);
            Assert.AreEqual("0", Alert(0)[0]);
            TestShell.TapAlertButton(0, 1);
            TestHost.DrivenFrameLoop(1, 0.02f);
            string[] log = TestHost.EndLogCapture();
            Assert.IsEmpty(log.Where(line => line.Contains(DeviceUtilityIOS.LogPrefix) ||
                                             line.Contains("receiver")).ToArray());
        }

        [Test]
        public void AMalformedAnswerIsLoggedAndKeepsTheDepositWhichIsTakenOnce()
        {
            device.ShowNativePopup("T", "M", "OK", "More", null, answers.Add);
            string tag = Alert(0)[0];
            foreach (string payload in new[] { tag, tag + ";", tag + ";x", "x;1", tag + ";1;2", "", null })
            {
                TestHost.BeginLogCapture();
                device._callback_alertViewDidDismissWithButtonIndex(payload);
                string[] log = TestHost.EndLogCapture();
                Assert.AreEqual(1, log.Count(line => line.Contains(DeviceUtilityIOS.LogPrefix + NativePopupAnswer.MalformedText)),
                    "payload \"" + payload + "\"");
            }
            Assert.IsEmpty(answers);

            TestShell.TapAlertButton(0, 1);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(new[] { "More" }, answers.ToArray(), "the deposit stayed");
            TestHost.BeginLogCapture();
            device._callback_alertViewDidDismissWithButtonIndex(tag + ";0");
            device._callback_alertViewDidDismissWithButtonIndex("0;0");
            Assert.IsEmpty(TestHost.EndLogCapture().Where(line => line.Contains(DeviceUtilityIOS.LogPrefix)).ToArray());
            Assert.AreEqual(1, answers.Count, "a second answer of the tag does nothing");
        }

        [Test]
        public void EachPopupHasItsOwnDepositAndAnswersAloneInAnyOrder()
        {
            List<string> first = new List<string>(), second = new List<string>();
            device.ShowNativePopup("A", "", "a0", "a1", null, first.Add);
            device.ShowNativePopup("B", "", "b0", "b1", null, second.Add);
            Assert.AreNotEqual(Alert(0)[0], Alert(1)[0]);
            TestShell.TapAlertButton(1, 1);
            TestShell.TapAlertButton(0, 0);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(new[] { "a0" }, first.ToArray());
            Assert.AreEqual(new[] { "b1" }, second.ToArray());
        }

        [Test]
        public void TheOtherAudioAnswerFollowsTheSession()
        {
            var cases = new[]
            {
                new { value = 0, answers = true, playing = false },
                new { value = 1, answers = true, playing = true },
                // A value only the high bytes carry: all four bytes are read.
                new { value = 0x01000000, answers = true, playing = true },
                new { value = 1, answers = false, playing = false },
            };
            foreach (var c in cases)
            {
                TestShell.SetOtherAudioPlaying(c.value, c.answers);
                Assert.AreEqual(c.playing, device.IsOtherAudioPlaying, c.value + " " + c.answers);
            }
        }

        [Test]
        public void WithDebugLoggingEachEntryPointButTheSettersWritesItsName()
        {
            device.SetDebugEnabled(true);
            TestSystemLog.Begin();
            string identifier = device.DeviceIdentifier;
            string version = device.BundleVersion;
            string locale = device.Locale;
            string system = device.OSVersion;
            bool playing = device.IsOtherAudioPlaying;
            string home = Marshal.PtrToStringAnsi(_deviceutility_getUserDataPath());
            device.SetKeyboardReturnType(4);
            device.ShowNativePopup("T", "M", "OK", null, null, answers.Add);
            TestShell.TapAlertButton(0, 0);
            string[] lines = TestSystemLog.End();
            Assert.AreEqual(new[]
            {
                "_deviceutility_getDeviceIdentifier", "_deviceutility_getBundleVersion", "_deviceutility_getLocale",
                "_deviceutility_getOSVersion", "_deviceutility_getIOSOtherAudioPlaying", "_deviceutility_getUserDataPath",
                "_deviceutility_showNativePopup", "alertView:clickedButtonAtIndex:",
            }, lines.Where(line => !line.Contains("setDebugEnabled")).ToArray());
            Assert.AreEqual(Application.persistentDataPath, home, "the application's own folder");
            Assert.IsNotEmpty(identifier + version + locale + system);
            Assert.IsFalse(playing);

            device.SetDebugEnabled(false);
            TestSystemLog.Begin();
            identifier = device.DeviceIdentifier;
            device.ShowNativePopup("T", "M", "OK", null, null, answers.Add);
            TestShell.TapAlertButton(0, 0);
            Assert.IsEmpty(TestSystemLog.End());
        }

        static int OpenAndReadReturnKey()
        {
            TouchScreenKeyboard keyboard = TouchScreenKeyboard.Open("Ryu", KeyboardType.Default, true, false, false);
            TestShell.RunLoopOnce();
            int type = TestShell.KeyboardReturnKeyType();
            Assert.IsTrue(TestShell.KeyboardTap(0), "the keyboard showed");
            Assert.IsTrue(keyboard.done);
            return type;
        }

        [Test]
        public void TheRecordedReturnKeyShowsOnEveryLaterKeyboard()
        {
            Assert.AreEqual(0, OpenAndReadReturnKey(), "without a record: the default key");
            TouchScreenKeyboard.hideInput = true;
            Assert.AreEqual(9, OpenAndReadReturnKey(), "without a record: the hidden field's key");

            device.SetKeyboardReturnType(4);
            Assert.AreEqual(4, OpenAndReadReturnKey(), "the record wins over the hidden field's key");
            TouchScreenKeyboard.hideInput = false;
            Assert.AreEqual(4, OpenAndReadReturnKey());
            DeviceUtility.ChangeKeyboardReturnType(9);
            Assert.AreEqual(9, OpenAndReadReturnKey());
            Assert.AreEqual(9, TestShell.ForgetKeyboardReturnKeyType());
            Assert.AreEqual(0, OpenAndReadReturnKey(), "forgotten: the rule again");
        }
    }
}
