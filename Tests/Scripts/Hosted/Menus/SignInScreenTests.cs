using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using Nerra.Tests.Scripts.Hosted.GameData;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using Vintar.Social;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The sign-in screen opened by the game's flow (state 10), its buttons tapped through the input camera, the
    // account request answered by the game-server stand-in and the social log-in by a scripted manager. A host
    // of its own: the flow's state, the screens and the cached handlers live for the process.
    [TestFixture, Category("OwnHost")]
    public class SignInScreenTests : GameMenusFixture
    {
        // Answers each log-in only when the test says so.
        class ScriptedSocial : AbstractSocialManager
        {
            public bool LoggedIn;
            public readonly List<Action<ServerLogInStatus, string>> Pending = new List<Action<ServerLogInStatus, string>>();
            public override void LogIn(Action<ServerLogInStatus, string> callback) { Pending.Add(callback); }
            public override bool IsLoggedIn { get { return LoggedIn; } }
            public override void LogOut() { }
            public override void ResumeSession() { }
            public override IUser LocalUser { get { return null; } }
            public override void GetFriends(Action<ServerLogInState, List<Friend>> callback) { }
            public override void Reset() { }
        }

        static readonly FieldInfo SocialInstance =
            typeof(AbstractSocialManager).GetField("instance", BindingFlags.NonPublic | BindingFlags.Static);

        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        Action<DownloadResult> hookBefore;
        object socialBefore;
        ScriptedSocial social;

        protected override bool WithCameraRig
        {
            get { return true; }
        }

        [SetUp]
        public void OwnWorld()
        {
            isolation = GameIsolation.Begin();
            GameSave.SetString((int)Data.UserId, "");
            harness = new HarnessServer();
            server = harness.Server;
            hookBefore = DownloadResultHandler.ShowServerError;
            DownloadResultHandler.ShowServerError = GameFlow.ShowServerError;
            socialBefore = SocialInstance.GetValue(null);
            social = new ScriptedSocial();
            SocialInstance.SetValue(null, social);
            GameTouches.ReleaseAll();
            Clock.RunFor(0.5f);
        }

        [TearDown]
        public void WorldBack()
        {
            foreach (Action<AbstractSocialManager.ServerLogInStatus, string> answer in social.Pending.ToList())
                answer(AbstractSocialManager.ServerLogInStatus.Failed, null);
            Clock.RunFor(1.0f);
            menus.Popups.CloseAll();
            Clock.RunFor(1.0f);
            GameTouches.ReleaseAll();
            menus.CloseCurrent(false);
            DownloadResultHandler.ShowServerError = hookBefore;
            SocialInstance.SetValue(null, socialBefore);
            harness.Dispose();
            isolation.Dispose();
        }

        SignInScreen Screen
        {
            get { return menus.GetScreen<SignInScreen>(GameFlow.ScreenH); }
        }

        static MessagePopup OpenMessage
        {
            get { return (MessagePopup)GameObservers.OpenPopup(PopupManager.MessagePopupName); }
        }

        int AccountRequests
        {
            get { return server.Lines.Count(l => l.StartsWith("POST /" + DataParser.AccountSuffix)); }
        }

        void Open()
        {
            GameFlow.SetState(10);
            Clock.RunFor(0.2f);
            Assert.AreEqual(GameFlow.ScreenH, GameObservers.ShownScreen);
        }

        // Each button shows exactly while its connection is not made.
        [TestCase("", false, true, true)]
        [TestCase("u-7", false, false, true)]
        [TestCase("", true, true, false)]
        [TestCase("u-7", true, false, false)]
        public void EachButtonShowsOnlyWhileItsConnectionIsNotMade(string storedId, bool loggedIn, bool account, bool socialShown)
        {
            GameSave.SetString((int)Data.UserId, storedId);
            social.LoggedIn = loggedIn;
            Open();
            Assert.AreEqual(account, Screen.accountButton.activeSelf, "account button");
            Assert.AreEqual(socialShown, Screen.socialButton.activeSelf, "social button");
            Assert.AreEqual(LocalizedText.Get(TextId.SignInSocialCaption), Screen.socialCaption.text);
            Assert.AreEqual(LocalizedText.Get(TextId.SignInAccountCaption), Screen.accountCaption.text);
            Assert.IsNotNull(Screen.socialSubScreen);
            Assert.AreEqual(Screen.socialButton.transform, Screen.socialSubScreen.transform.parent);
            Assert.IsFalse(Screen.socialSubScreen.gameObject.activeSelf, "the mark rests hidden");
        }

        void TapSocial()
        {
            Open();
            GameTouches.Tap(Screen.socialButton);
            Clock.RunFor(0.2f);
            Assert.AreEqual(1, social.Pending.Count, "one log-in");
            Assert.IsTrue(GameObservers.BusyShown, "behind the blocker");
        }

        void Answer(int kind, string message)
        {
            Action<AbstractSocialManager.ServerLogInStatus, string> answer = social.Pending[0];
            social.Pending.Clear();
            answer((AbstractSocialManager.ServerLogInStatus)kind, message);
            Clock.RunFor(0.3f);
            Assert.IsFalse(GameObservers.BusyShown, "the blocker goes with the answer");
        }

        // A finished log-in with a message tells it in a popup whose button only closes it; without one nothing
        // shows; a known user goes back to the welcome screen once, without a popup.
        [TestCase(0, "", 10, false)]
        [TestCase(0, "Signed in as Mira", 10, true)]
        [TestCase(2, "ignored", 2, false)]
        [TestCase(3, "", 2, false)]
        public void TheLogInsAnswerDecidesWhatFollows(int kind, string message, int state, bool popup)
        {
            TapSocial();
            LogLines log = LogLines.Begin();
            Answer(kind, message);
            Assert.AreEqual(state, GameObservers.FlowState);
            Assert.AreEqual(state == 10 ? 0 : 1, log.Lines.Count(l => l.Contains(GameFlow.StateLog)),
                "at most one state change");
            Assert.AreEqual(popup, OpenMessage != null, "popup");
            if (!popup)
                return;
            Assert.AreEqual(message, OpenMessage.messageLabel.text);
            Assert.AreEqual(LocalizedText.Get(TextId.LogInPopupTitle), OpenMessage.textLabel.text);
            Assert.AreEqual(LocalizedText.Get(TextId.LogInPopupButton), OpenMessage.buttonLabel.text.Trim());
            GameTouches.Tap(OpenMessage.button);
            Clock.RunFor(0.5f);
            Assert.AreEqual(0, GameObservers.QueuedPopups, "closed");
            Assert.AreEqual(10, GameObservers.FlowState, "no action behind the button");
        }

        [Test]
        public void AFailedLogInsPopupButtonReachesTheErrorScreenWithTheNotSignedInTexts()
        {
            TapSocial();
            Answer(1, "The network refused");
            Assert.IsNotNull(OpenMessage);
            Assert.AreEqual("The network refused", OpenMessage.messageLabel.text);
            GameTouches.Tap(OpenMessage.button);
            Clock.WaitUntil(() => GameObservers.ShownScreen == GameFlow.ErrorScreen && OpenMessage != null, 400,
                "the error screen's popup");
            Assert.AreEqual(11, GameObservers.FlowState);
            Assert.AreEqual(LocalizedText.Get(TextId.NotSignedInMessage), OpenMessage.messageLabel.text);
            Assert.AreEqual(1, GameObservers.QueuedPopups, "the log-in popup closed");
        }

        [Test]
        public void TheNotSignedInResultEqualsNoOtherAndCannotBeForced()
        {
            foreach (DownloadResult other in DownloadResult.Predefined.Concat(new[] { DownloadResult.ServiceUnavailable }))
                Assert.IsFalse(other == DownloadResult.NotSignedIn, other.ToString());
            CollectionAssert.DoesNotContain(DownloadResult.Predefined, DownloadResult.NotSignedIn);
            Assert.IsTrue(new DownloadResult(DownloadResult.NotSignedIn) == DownloadResult.NotSignedIn);
        }

        [Test]
        public void TheAccountButtonSendsOneRequestBehindTheBlockerAndASuccessGoesToTheMenus()
        {
            server.QueueAnswer("POST", "/" + DataParser.AccountSuffix,
                new StandInAnswer { Body = ServerAnswers.Text("user"), DelayFrames = 10 });
            Open();
            GameTouches.Tap(Screen.accountButton);
            Clock.RunFor(0.1f);
            Assert.IsTrue(GameObservers.BusyShown, "behind the blocker while the server works");
            Clock.WaitUntil(() => GameObservers.FlowState != 10, 400, "the answer");
            Assert.AreEqual(1, AccountRequests);
            Assert.AreEqual(4, GameObservers.FlowState, "on to the menus");
            Assert.IsFalse(GameObservers.BusyShown);
            Assert.AreEqual(0, GameObservers.QueuedPopups);
        }

        [Test]
        public void ARetryableFailureShowsItsPopupWhoseButtonRepeatsTheRequest()
        {
            server.QueueAnswer("POST", "/" + DataParser.AccountSuffix, StandInAnswer.Failure(503, ""));
            Open();
            GameTouches.Tap(Screen.accountButton);
            Clock.WaitUntil(() => OpenMessage != null, 400, "the retry popup");
            Assert.AreEqual(10, GameObservers.FlowState, "a retryable failure keeps the screen");
            Assert.IsFalse(GameObservers.BusyShown);
            Assert.AreEqual(LocalizedText.Get(DownloadResult.ServiceUnavailable.MessageTextId), OpenMessage.messageLabel.text);
            Assert.AreEqual(1, AccountRequests);
            server.QueueAnswer("POST", "/" + DataParser.AccountSuffix, StandInAnswer.Ok(ServerAnswers.Text("user")));
            GameTouches.Tap(OpenMessage.button);
            Clock.WaitUntil(() => GameObservers.FlowState == 4, 400, "the repeated request's success");
            Assert.AreEqual(2, AccountRequests);
            Assert.AreEqual(0, GameObservers.QueuedPopups);
        }
    }
}
