using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // The menus of the game's start-up driven by fingers against the game-server stand-in, each test in its own
    // home with the fixtures' account as the current user. A host of its own: the service object lives on.
    [TestFixture]
    [Category("OwnHost")]
    public class GameScreenHarnessTests : GameMenusFixture
    {
        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        readonly List<GameObject> made = new List<GameObject>();
        readonly List<DownloadResult> results = new List<DownloadResult>();

        [SetUp]
        public void OwnWorld()
        {
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            server = harness.Server;
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            results.Clear();
            GameTouches.ReleaseAll();
            // Past any click of an earlier test.
            GameClock.RunFor(0.5f);
        }

        [TearDown]
        public void WorldBack()
        {
            GameTouches.ReleaseAll();
            foreach (GameObject go in made)
            {
                if (go != null)
                    NerraEngine.Object.DestroyImmediate(go);
            }
            made.Clear();
            menus.CloseCurrent(false);
            menus.GetOverlay().Hide();
            harness.Dispose();
            isolation.Dispose();
        }

        GameObject Button(GameObject parent, string name, List<string> clicks)
        {
            GameObject go = GameRig.AddButton(parent, name, new Vector2(-100, 50), new Vector2(160, 80));
            UIInputHooks.FindOrAdd(go).onSignal2 = g => clicks.Add(g.name);
            made.Add(go);
            return go;
        }

        [Test]
        public void AScreenOpenedThroughTheNavigationIsTheOneShown()
        {
            Assert.IsNull(GameObservers.ShownScreen);
            menus.Open("OptionsScreen");
            GameClock.Step();
            Assert.AreEqual("OptionsScreen", GameObservers.ShownScreen);
            menus.Open("ShopScreen");
            GameClock.Step();
            Assert.AreEqual("ShopScreen", GameObservers.ShownScreen);
            Assert.IsFalse(menus.GetScreen<MenuScreen>("OptionsScreen").gameObject.activeSelf);
            menus.CloseCurrent(false);
            Assert.IsNull(GameObservers.ShownScreen);
        }

        [Test]
        public void APopupUnderTheRigIsFoundAndItsButtonTapped()
        {
            ShowHideItem popup = MenuScreen.GetOrCreatePopup<ShowHideItem>("MessagePopup", menus.layerA);
            List<string> clicks = new List<string>();
            Button(popup.gameObject, "OkButton", clicks);
            Assert.IsNull(GameObservers.OpenPopup("MessagePopup"), "preloaded inactive");
            popup.Show();
            GameClock.Step();
            ShowHideItem open = GameObservers.OpenPopup("MessagePopup");
            Assert.AreSame(popup, open);
            GameObject ok = GameObservers.Button(open.gameObject, "OkButton");
            Assert.IsNotNull(ok);
            Assert.AreSame(menus.cameraA, UICamera.FindCameraForLayer(ok.layer).boundCamera, "layer A's camera");
            GameTouches.Tap(ok);
            CollectionAssert.AreEqual(new[] { "OkButton" }, clicks);
            popup.Hide();
            Assert.IsNull(GameObservers.OpenPopup("MessagePopup"));
            GameTouches.Tap(ok);
            Assert.AreEqual(1, clicks.Count, "a hidden popup's button takes no tap");
        }

        // A button that puts the busy overlay up around one request, and takes it down with the answer.
        [Test]
        public void TheBusyOverlayStaysUpUntilTheGatedAnswersGateOpens()
        {
            StandInGate gate = new StandInGate();
            server.QueueAnswer("POST", "/users/u-1/value", new StandInAnswer { Body = "", Gate = gate });
            GameObject send = GameRig.AddButton(menus.layerA, "SendButton", new Vector2(0, -100), new Vector2(200, 80));
            made.Add(send);
            UIInputHooks.FindOrAdd(send).onSignal2 = g =>
            {
                ShowHideClickItem overlay = menus.GetOverlay();
                overlay.ShowWith(false, false, null);
                DataParser.SendUserValue(5, r =>
                {
                    overlay.Hide();
                    results.Add(r);
                });
            };
            Assert.IsFalse(GameObservers.BusyShown);
            GameTouches.Tap(send);
            Assert.IsTrue(GameObservers.BusyShown);
            GameClock.WaitUntil(() => server.Requests.Length == 1, 3000, "the request");
            GameClock.RunFor(1);
            Assert.IsTrue(GameObservers.BusyShown, "held by the gate");
            Assert.IsEmpty(results);
            gate.Open();
            GameClock.WaitUntil(() => results.Count == 1, 3000, "the answer");
            Assert.IsFalse(GameObservers.BusyShown);
            Assert.IsTrue(results[0] == DownloadResult.Success);
            CollectionAssert.AreEqual(new[] { "POST /users/u-1/value" }, server.Lines, "sent once");
        }

        [Test]
        public void TheRequestLogListsTwoRequestsInOrder()
        {
            server.SetAnswer("POST", "/users/u-1/value", StandInAnswer.Ok(""));
            server.SetAnswer("PUT", "/users/u-1/selected-character", StandInAnswer.Ok(""));
            DataParser.SendUserValue(7, results.Add);
            GameClock.WaitUntil(() => results.Count == 1, 3000, "the first answer");
            DataParser.SendSelectedCharacter("c-2", results.Add);
            GameClock.WaitUntil(() => results.Count == 2, 3000, "the second answer");
            CollectionAssert.AreEqual(new[] { "POST /users/u-1/value", "PUT /users/u-1/selected-character" }, server.Lines);
            Assert.AreEqual("7", server.Requests[0].BodyText);
            Assert.AreEqual("\"c-2\"", server.Requests[1].BodyText);
        }

        [Test]
        public void ADroppedConnectionReachesTheCallerAsNoResponse()
        {
            server.QueueAnswer("POST", "/users/u-1/value", new StandInAnswer { NoAnswer = true });
            DataParser.SendUserValue(1, results.Add);
            GameClock.WaitUntil(() => results.Count == 1, 3000, "the result");
            Assert.IsTrue(results[0] == DownloadResult.NoResponse, results[0].ToString());
            Assert.AreEqual(1, server.Requests.Length);
        }

        [Test]
        public void TheBundleVersionIsSetForTheTestAndPutBack()
        {
            string version = Vintar.Plugins.DeviceUtility.GetBundleVersion();
            using (GameBundle.SetVersion("7.2 <b>"))
                Assert.AreEqual("7.2 <b>", Vintar.Plugins.DeviceUtility.GetBundleVersion());
            Assert.AreEqual(version, Vintar.Plugins.DeviceUtility.GetBundleVersion());
        }

        // Each test's own world: its home, its preferences, the account's user and no tips.
        [Test]
        public void EachTestHasItsOwnHomePreferencesUserAndTips()
        {
            Assert.AreEqual(isolation.Home, System.Environment.GetEnvironmentVariable("HOME"));
            StringAssert.StartsWith(isolation.Home, System.Environment.GetEnvironmentVariable("XDG_CONFIG_HOME"));
            StringAssert.StartsWith(isolation.Home, Application.persistentDataPath, "the engine reads the home too");
            Assert.IsFalse(PlayerPrefs.HasKey("harness probe"), "a fresh preferences file");
            PlayerPrefs.SetInt("harness probe", 3);
            PlayerPrefs.Save();
            Assert.IsTrue(System.IO.File.Exists(isolation.PrefsFile));
            Assert.AreEqual("u-1", UserManager.CurrentUser.id);
            Assert.AreEqual(100, UserManager.CurrentUser.coins);
            Assert.AreEqual(3, UserManager.CurrentUser.progressLevel);
            Assert.AreEqual(2, UserManager.CurrentUser.characters.Count);
            Assert.IsEmpty(ExtendedTutorialManager.ShownTips);
            Assert.IsFalse(GameObservers.GamePaused);
            GameSpeedManager.SetPaused(true);
            try
            {
                Assert.IsTrue(GameObservers.GamePaused);
            }
            finally
            {
                GameSpeedManager.SetPaused(false);
            }
        }
    }
}
