using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Vintar.Common;
using Vintar.HTTP;
using Vintar.Plugins;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The game's start-up as level 0 of the player's data carries it: a host of its own whose data folder is
    // written with the game's start-up (NERRA_SCRIPT_HOST_GAME_STARTUP=1), so that its Awake ran at the host's
    // first level and its second half on the first frames here.
    [TestFixture, Category("OwnHost")]
    public class AppBootstrapTests
    {
        static AppBootstrap Bootstrap
        {
            get { return AppBootstrap.RootObject != null ? AppBootstrap.RootObject.GetComponent<AppBootstrap>() : null; }
        }

        [TestFixtureSetUp]
        public void TheStartUpCompletes()
        {
            Assert.IsNotNull(Bootstrap, "level 0 carries the game's start-up");
            Clock.RunUntil(() => !Bootstrap.enabled, 20, "the start-up's second half");
            Clock.Settle();
        }

        static LocalPluginBridge Bridge
        {
            get { return (LocalPluginBridge)PluginBridge.Implementation; }
        }

        [Test]
        public void TheRootObjectCarriesTheServicesAndOutlivesALevelLoad()
        {
            GameObject root = AppBootstrap.RootObject;
            Assert.AreEqual("Startup", root.name);
            Assert.IsNull(root.transform.parent);
            Assert.IsFalse(Bootstrap.enabled);
            Assert.IsNotNull(root.GetComponentInChildren<ThreadPooling>(), "the main-thread queue's drain");
            Assert.IsNotNull(root.GetComponent<GameSpeedManager>(), "the game speed");
            Transform pools = PoolRegistry.CharacterPool.Root;
            Assert.AreSame(root.transform, pools.parent, "the pool root");
            Assert.AreEqual(12, pools.GetComponentsInChildren<Character>(true).Length);
            Assert.IsNotNull(ServiceObjectStartup.Instance);
            Assert.IsNotNull(ServiceObjectStartup.ScreenManager.rig);
            Assert.AreSame(ServiceObjectStartup.Instance.transform, ServiceObjectStartup.ScreenManager.rig.transform.parent,
                "the UI rig under the service object");
            Assert.IsNotNull(MainCameraRig.Instance, "the main camera, which the stages lack");
            Assert.IsNotNull(MainCameraRig.Instance.MainCamera);
            Assert.AreEqual(1, GameFlow.State, "the flow left state 0 for the title");
            Assert.IsTrue(ManagerSetup.Initialized);
            Assert.IsTrue(ManagerBase.Instance.Started);
            Assert.AreEqual(1, Bridge.StartCount);
            Assert.IsTrue(Bridge.Flag);
            Assert.AreEqual(DeviceUtility.GetDeviceIdentifier(), Bridge.UserId);

            Application.LoadLevel("Arena");
            Clock.RunUntil(() => Application.loadedLevelName == "Arena", 20, "the other level");
            Clock.Step();
            Assert.AreSame(root, AppBootstrap.RootObject);
            Assert.IsTrue(root != null, "kept across the load");
            Assert.IsTrue(PoolRegistry.CharacterPool.Root != null);
            Assert.IsTrue(ServiceObjectStartup.Instance != null);
            Assert.IsTrue(MainCameraRig.Instance != null, "the main camera kept across the load");
        }

        // Level 0 loaded again brings a second start-up: it goes and starts nothing.
        [Test]
        public void ASecondStartUpLeavesTheRunningOneAndGoes()
        {
            GameObject root = AppBootstrap.RootObject;
            int queues = NerraEngine.Object.FindObjectsOfType(typeof(ThreadPooling)).Length;
            LogLines log = LogLines.Begin();
            GameObject copy = new GameObject("Startup");
            copy.AddComponent<AppBootstrap>();
            Clock.Step();
            Assert.IsTrue(copy == null, "the copy is destroyed");
            Assert.AreSame(root, AppBootstrap.RootObject);
            Assert.AreEqual(queues, NerraEngine.Object.FindObjectsOfType(typeof(ThreadPooling)).Length);
            Assert.IsFalse(log.Any(AppBootstrap.LogPrefix), string.Join("\n", log.Lines));
            Assert.AreEqual(1, Bridge.StartCount);
        }

        static string[] SettingsFiles()
        {
            string folder = Path.GetDirectoryName(GameSettings.FilePath);
            string name = Path.GetFileName(GameSettings.FilePath);
            return Directory.Exists(folder) ? Directory.GetFiles(folder, name + "*") : new string[0];
        }

        static void RemoveSettingsFiles()
        {
            foreach (string file in SettingsFiles())
                File.Delete(file);
        }

        // Pause with a change, pause without one, resume: written once and told, told again, neither. The shell's
        // pause reaches the game's pause notification both as a pause and as a lost focus; what one save writes
        // is measured here first.
        [Test]
        public void APauseSavesChangedSettingsOnceAndTellsTheBridgeAndAResumeDoesNeither()
        {
            int counter = GameSettings.Instance.Get<int>(Data.FourthCount);
            try
            {
                RemoveSettingsFiles();
                GameSettings.Save();
                string[] oneSave = SettingsFiles().Select(Path.GetFileName).OrderBy(n => n).ToArray();
                Assert.IsNotEmpty(oneSave);
                RemoveSettingsFiles();
                int pauses = Bridge.PauseCount;
                GameSettings.Instance.Set(Data.FourthCount, counter + 1);
                TestShell.ResignActive();
                Clock.Step();
                CollectionAssert.AreEqual(oneSave, SettingsFiles().Select(Path.GetFileName).OrderBy(n => n).ToArray(),
                    "the changed settings are written once");
                int told = Bridge.PauseCount - pauses;
                Assert.Greater(told, 0, "the bridge is told");

                RemoveSettingsFiles();
                TestShell.BecomeActive();
                Clock.Step();
                Assert.AreEqual(pauses + told, Bridge.PauseCount, "a resume tells nothing");
                Assert.IsEmpty(SettingsFiles(), "a resume writes nothing");

                TestShell.ResignActive();
                Clock.Step();
                Assert.IsEmpty(SettingsFiles(), "nothing changed since the last save");
                Assert.AreEqual(pauses + 2 * told, Bridge.PauseCount, "told again");
                TestShell.BecomeActive();
                Clock.Step();
            }
            finally
            {
                GameSettings.Instance.Set(Data.FourthCount, counter);
                GameSettings.SaveIfChanged();
            }
        }

        [Test]
        public void TheShopStartsWithTheFirstUserEventOnly()
        {
            Assert.IsNull(ShopManager.Catalogue, "no shop before a user event");
            using (GameIsolation.Begin())
            {
                UserInformation user = UserManager.CurrentUser;
                UserManager.RaiseUserChanged(user);
                ShopCatalogFeed first = ShopManager.Catalogue;
                Assert.IsNotNull(first);
                UserManager.RaiseUserChanged(user);
                Assert.AreSame(first, ShopManager.Catalogue, "the second event starts nothing");
            }
        }

        // The start-up's address steps with the stand-in's addresses, and its focus handler: a focus gain after
        // the settings' expiry downloads them once more.
        [Test]
        public void TheAddressStepsReachTheStandInAndAFocusGainAfterTheExpiryDownloadsAgain()
        {
            using (GameServerStandIn server = new GameServerStandIn())
            {
                string cache = Path.Combine(Path.GetTempPath(), "nerra-bootstrap-cache-" + Guid.NewGuid().ToString("N"));
                CoroutineJobs.CacheFolder = cache;
                PlayerPrefs.DeleteKey(RemoteSettings.NextRefreshKey);
                HostBackoff.Reset("127.0.0.1");
                try
                {
                    // Without an expiry the settings are due again at once.
                    server.SetAnswer("GET", "/settings", StandInAnswer.Ok("{\"greeting\":\"hello\"}"));
                    Dictionary<string, string> settings = new Dictionary<string, string>
                    {
                        { AppBootstrap.RegisterAddressKey, server.Address + "register" },
                        { AppBootstrap.UnregisterAddressKey, server.Address + "unregister" },
                        { AppBootstrap.SettingsAddressKey, server.Address + "settings" }
                    };
                    Assert.IsTrue(AppBootstrap.ConfigureRegistration(settings));
                    Assert.AreEqual(new Uri(server.Address + "register"), ServerRegistration.RegisterUri);
                    Assert.AreEqual(new Uri(server.Address + "unregister"), ServerRegistration.UnregisterUri);
                    Assert.IsTrue(AppBootstrap.StartRemoteSettings(settings));
                    Clock.WaitUntil(() => !RemoteSettings.IsDownloading, 400, "the settings download");
                    Assert.AreEqual("hello", RemoteSettings.Get("greeting", ""));
                    Assert.AreEqual(1, server.Requests.Count(r => r.Path == "/settings"), string.Join("\n", server.Lines));

                    CoroutineJobs.CleanCache(CacheCleanFlags.All, 0);
                    TestShell.ResignActive();
                    Clock.Step();
                    TestShell.BecomeActive();
                    Clock.Step();
                    Clock.WaitUntil(() => !RemoteSettings.IsDownloading, 400, "the download on focus");
                    Assert.AreEqual(2, server.Requests.Count(r => r.Path == "/settings"), string.Join("\n", server.Lines));
                    Assert.AreEqual(0, server.Requests.Count(r => r.Path != "/settings"), "nothing registers by itself");
                }
                finally
                {
                    ServerRegistration.Configure(null, null);
                    RemoteSettings.Init(null);
                    CoroutineJobs.CacheFolder = null;
                    if (Directory.Exists(cache))
                        Directory.Delete(cache, true);
                }
            }
        }

        // Empty values skip their steps; a value that is not a whole address is refused with an error, one without
        // TLS by the registration itself.
        [TestCase("", "", false, null)]
        [TestCase("not an address", "https://127.0.0.1/unregister", false, "AppBootstrap: RegistrationRegisterAddress not an address: not an address")]
        [TestCase("https://127.0.0.1/register", "", false, null)]
        [TestCase("http://example.com/register", "https://127.0.0.1/unregister", false, "ServerRegistration: Registration only goes over https")]
        [TestCase("https://127.0.0.1/register", "https://127.0.0.1/unregister", true, null)]
        public void OnlyTwoAcceptedRegistrationAddressesConfigureTheRegistration(string register, string unregister,
            bool configured, string error)
        {
            Dictionary<string, string> settings = new Dictionary<string, string>
            {
                { AppBootstrap.RegisterAddressKey, register }, { AppBootstrap.UnregisterAddressKey, unregister }
            };
            try
            {
                LogLines log = LogLines.Begin();
                Assert.AreEqual(configured, AppBootstrap.ConfigureRegistration(settings));
                Assert.AreEqual(configured, ServerRegistration.RegisterUri != null);
                if (error != null)
                    Assert.IsTrue(log.Any(error), string.Join("\n", log.Lines));
                else
                    Assert.IsFalse(log.Any("AppBootstrap: ") || log.Any("ServerRegistration: "), string.Join("\n", log.Lines));
            }
            finally
            {
                ServerRegistration.Configure(null, null);
            }
        }
    }
}
