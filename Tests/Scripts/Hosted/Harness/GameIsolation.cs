using System;
using System.Collections.Generic;
using System.IO;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameData;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // One test's own world: a temporary home (HOME, XDG_DATA_HOME, XDG_CONFIG_HOME below it) with its own
    // preferences file, the game data of the stand-in's answer, a current user parsed from an account answer
    // (progress level, characters, gear, rank, balance) and no tips shown yet. Dispose puts back what was there
    // and removes the folder.
    public sealed class GameIsolation : IDisposable
    {
        static readonly string[] Variables = { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME" };

        readonly Dictionary<string, string> before = new Dictionary<string, string>();
        readonly GameDataSnapshot snapshot;
        readonly UserInformation userBefore;
        readonly List<ExtendedTutorialManager.Tips> tipsBefore;
        public readonly string Home;
        public readonly string PrefsFile;

        // The account answer as the server sends it; by default the "user" answer of the server fixtures.
        public static GameIsolation Begin(string accountAnswer = null)
        {
            return new GameIsolation(accountAnswer ?? ServerAnswers.Text("user"));
        }

        GameIsolation(string accountAnswer)
        {
            Home = Path.Combine(Path.GetTempPath(), "nerra-harness-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(Home);
            foreach (string name in Variables)
                before[name] = Environment.GetEnvironmentVariable(name);
            Environment.SetEnvironmentVariable("HOME", Home);
            Environment.SetEnvironmentVariable("XDG_DATA_HOME", Path.Combine(Home, ".local", "share"));
            Environment.SetEnvironmentVariable("XDG_CONFIG_HOME", Path.Combine(Home, ".config"));
            PrefsFile = Path.Combine(Home, "PlayerPrefs");
            TestHost.UsePlayerPrefsFile(PrefsFile);
            snapshot = new GameDataSnapshot();
            DataParser.ParseGameData(ServerAnswers.Object("game-data"));
            userBefore = UserManager.CurrentUser;
            tipsBefore = ExtendedTutorialManager.ShownTips;
            // The account's parse fills the shown tips from its list; the test starts with none.
            UserManager.CurrentUser = DataParser.ParseUserInformation(DataParser.ToObject(JsonCodec.Deserialize(accountAnswer)),
                DataParser.UserAnswerKeySets);
            ExtendedTutorialManager.ShownTips = new List<ExtendedTutorialManager.Tips>();
        }

        public void Dispose()
        {
            UserManager.CurrentUser = userBefore;
            ExtendedTutorialManager.ShownTips = tipsBefore;
            snapshot.Dispose();
            TestHost.UsePlayerPrefsFile("");
            foreach (KeyValuePair<string, string> variable in before)
                Environment.SetEnvironmentVariable(variable.Key, variable.Value);
            try
            {
                Directory.Delete(Home, true);
            }
            catch (IOException)
            {
            }
        }
    }

    // The game-server stand-in the game talks to: DataParser's server address points at it and the clock counts
    // its frames until Dispose, which empties the address again.
    public sealed class HarnessServer : IDisposable
    {
        public readonly Nerra.Tools.GameServer.GameServerStandIn Server = new Nerra.Tools.GameServer.GameServerStandIn();

        public HarnessServer()
        {
            DataParser.ServerUrl = Server.Address;
            GameClock.Server = Server;
        }

        public void Dispose()
        {
            GameClock.Server = null;
            DataParser.ServerUrl = string.Empty;
            Server.Dispose();
        }
    }
}
