using System;
using System.Collections.Generic;
using System.IO;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameContent;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The settings screen over the game's menus and popups with a social manager of the test's whose log-in
    // answers what the test says. A host of its own: the service object lives on.
    [TestFixture]
    [Category("OwnHost")]
    public class SettingsScreenTests : GameMenusFixture
    {
        public class ScriptedSocial : FakeSocialManager
        {
            public int LogIns;
            public int LogOuts;
            public AbstractSocialManager.ServerLogInStatus Answer;
            public string Message = string.Empty;

            public override void LogIn(Action<AbstractSocialManager.ServerLogInStatus, string> callback)
            {
                ++LogIns;
                callback(Answer, Message);
            }

            public override void LogOut()
            {
                ++LogOuts;
                Set(AbstractSocialManager.ServerLogInState.LoggedOut);
            }

            public void Set(AbstractSocialManager.ServerLogInState state)
            {
                State = state;
            }
        }

        GameIsolation isolation;
        ScriptedSocial social;
        Action restoreSocial;
        GameObject root;
        SettingsScreen screen;
        float savedMusic;
        float savedSound;

        [SetUp]
        public void AScreen()
        {
            isolation = GameIsolation.Begin();
            savedMusic = VolumeSettings.MusicVolume;
            savedSound = VolumeSettings.SoundVolume;
            VolumeSettings.MusicVolume = 1;
            VolumeSettings.SoundVolume = 1;
            social = new ScriptedSocial();
            restoreSocial = FakeSocialManager.Install(social);
            root = new GameObject("settings root");
            root.AddComponent<UIPanel>();
            GameObject go = new GameObject("settings");
            go.transform.parent = root.transform;
            go.SetActive(false);
            screen = go.AddComponent<SettingsScreen>();
            screen.musicSwitch = Switch("music", go.transform);
            screen.soundSwitch = Switch("sound", go.transform);
            screen.linkButton = new GameObject("link");
            screen.logInButton = new GameObject("log in");
            screen.logOutButton = new GameObject("log out");
            foreach (GameObject button in new[] { screen.linkButton, screen.logInButton, screen.logOutButton })
                button.transform.parent = go.transform;
            screen.userIdLabel = Label("user id", go.transform);
            screen.accountLabel = Label("account", go.transform);
            screen.versionLabel = Label("version", go.transform);
            screen.infoLabelA = Label("info A", go.transform);
            go.SetActive(true);
            screen.Initialize();
            Clock.RunFor(0.1f);
        }

        [TearDown]
        public void DropScreen()
        {
            menus.Popups.CloseAll();
            ShowHideItem open = GameObservers.OpenPopup(PopupManager.MessagePopupName);
            if (open != null)
                open.Hide();
            menus.GetOverlay().Hide();
            screen.Hide();
            NerraEngine.Object.DestroyImmediate(root);
            restoreSocial();
            VolumeSettings.MusicVolume = savedMusic;
            VolumeSettings.SoundVolume = savedSound;
            isolation.Dispose();
        }

        static UISwitch Switch(string name, Transform parent)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent;
            GameObject thumb = new GameObject(name + " thumb");
            thumb.transform.parent = go.transform;
            thumb.transform.localPosition = new Vector3(20, 0, 0);
            UISwitch control = go.AddComponent<UISwitch>();
            control.thumb = thumb;
            return control;
        }

        static UITextWidget Label(string name, Transform parent)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent;
            return go.AddComponent<UITextWidget>();
        }

        static void Click(GameObject button)
        {
            UIInputHooks.FindOrAdd(button).onSignal2(button);
        }

        [Test]
        public void TheAccountLineFollowsTheSocialStateWhileShown()
        {
            social.Set(AbstractSocialManager.ServerLogInState.LoggedIn);
            screen.Show();
            string name = UserManager.CurrentUser.GetDisplayName();
            Assert.AreEqual(PlaceholderText.Fill(LocalizedText.Get(TextId.SettingsLoggedIn), name), screen.accountLabel.text);
            Assert.IsFalse(screen.accountLabel.encodingEnabled, "a name cannot restyle the line");
            Assert.IsFalse(screen.logInButton.activeSelf, "no log-in button while logged in");
            Assert.AreEqual(PlaceholderText.Fill(LocalizedText.Get(TextId.SettingsUserId), UserManager.CurrentUser.id),
                screen.userIdLabel.text);
            Assert.AreEqual(LocalizedText.Get(TextId.SettingsInfoA), screen.infoLabelA.text);
            Click(screen.logOutButton);
            Assert.AreEqual(1, social.LogOuts);
            Assert.AreEqual(LocalizedText.Get(TextId.SettingsLoggedOut), screen.accountLabel.text);
            Assert.IsTrue(screen.logInButton.activeSelf);
            screen.Hide();
            social.Set(AbstractSocialManager.ServerLogInState.LoggedIn);
            Assert.AreEqual(LocalizedText.Get(TextId.SettingsLoggedOut), screen.accountLabel.text, "not followed once hidden");
        }

        [Test]
        public void MusicOffWritesTheVolumeAndTheSettingsFileAtOnce()
        {
            string path = GameSettings.FilePath;
            Assert.IsNotNull(path);
            byte[] before = File.Exists(path) ? File.ReadAllBytes(path) : null;
            try
            {
                File.WriteAllText(path, "stale");
                Click(screen.musicSwitch.gameObject);
                Assert.AreEqual(0, VolumeSettings.MusicVolume);
                Assert.AreEqual(1, VolumeSettings.SoundVolume);
                Assert.AreNotEqual("stale", File.ReadAllText(path), "written at once");
                Click(screen.soundSwitch.gameObject);
                Assert.AreEqual(0, VolumeSettings.SoundVolume);
                Click(screen.musicSwitch.gameObject);
                Assert.AreEqual(1, VolumeSettings.MusicVolume);
            }
            finally
            {
                if (before != null)
                    File.WriteAllBytes(path, before);
                else
                    File.Delete(path);
            }
        }

        static readonly object[] LogIns =
        {
            // answer, message, a box shows
            new object[] { AbstractSocialManager.ServerLogInStatus.Failed, "", false },
            new object[] { AbstractSocialManager.ServerLogInStatus.Failed, "Try again", true },
            new object[] { AbstractSocialManager.ServerLogInStatus.FailedRetryable, "Offline", true },
            new object[] { AbstractSocialManager.ServerLogInStatus.LoggedInKnownUser, "", false },
        };

        [TestCaseSource("LogIns")]
        public void ALogInAnswerShowsItsMessageOnlyWhenThereIsOne(AbstractSocialManager.ServerLogInStatus answer,
            string message, bool box)
        {
            social.Answer = answer;
            social.Message = message;
            screen.Show();
            Click(screen.logInButton);
            Clock.RunFor(0.3f);
            Assert.AreEqual(1, social.LogIns);
            Assert.IsFalse(GameObservers.BusyShown, "the waiting indicator is gone");
            MessagePopup popup = (MessagePopup)GameObservers.OpenPopup(PopupManager.MessagePopupName);
            Assert.AreEqual(box, popup != null, "a box");
            if (box)
                Assert.AreEqual(LocalizedText.Get(TextId.LogInPopupTitle), popup.textLabel.text);
        }

        [Test]
        public void TheLinkOpensTheFixedAddress()
        {
            TestHost.UseURLOpener("true");
            Click(screen.linkButton);
            CollectionAssert.AreEqual(new[] { SettingsScreen.LinkAddress }, TestHost.OpenedURLs());
            StringAssert.StartsWith("https://", SettingsScreen.LinkAddress);
        }
    }
}
