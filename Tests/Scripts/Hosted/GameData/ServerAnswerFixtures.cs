using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;
using Nerra.Tests.Host;
using Nerra.Tools.GameServer;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // The server answers beside this file, as texts and as trees, with small edits for the cases.
    internal static class ServerAnswers
    {
        public static string Folder([CallerFilePath] string here = "")
        {
            return Path.Combine(Path.GetDirectoryName(here), "ServerAnswers");
        }

        public static string Text(string name)
        {
            return File.ReadAllText(Path.Combine(Folder(), name + ".json"), Encoding.UTF8);
        }

        public static Dictionary<string, object> Object(string name)
        {
            return (Dictionary<string, object>)JsonCodec.Deserialize(Text(name));
        }

        public static List<object> List(string name)
        {
            return (List<object>)JsonCodec.Deserialize(Text(name));
        }

        public static object Tree(string json)
        {
            return JsonCodec.Deserialize(json);
        }

        // The answer tables of the shipped routes (Content/Server), read as the stand-in program reads them, in
        // order: a later table's answer to a request replaces an earlier one.
        public static List<StandInAnswerTable.Entry> ShippedTables(string[] names, [CallerFilePath] string here = "")
        {
            string content = Path.GetFullPath(Path.Combine(Path.GetDirectoryName(here), "..", "..", "..", "..", "Content", "Server"));
            List<StandInAnswerTable.Entry> entries = new List<StandInAnswerTable.Entry>();
            foreach (string name in names)
            {
                string error;
                List<StandInAnswerTable.Entry> table =
                    StandInAnswerTable.Parse(File.ReadAllText(Path.Combine(content, name), Encoding.UTF8), out error);
                Assert.IsNotNull(table, name + ": " + error);
                entries.AddRange(table);
            }
            return entries;
        }

        // The standing answer of the shipped tables to a request.
        public static StandInAnswer Shipped(string method, string path, params string[] moreTables)
        {
            List<string> names = new List<string> { "run-answers.txt" };
            names.AddRange(moreTables);
            StandInAnswer answer = null;
            foreach (StandInAnswerTable.Entry entry in ShippedTables(names.ToArray()))
            {
                if (!entry.Once && entry.Method == method && entry.Path == path)
                    answer = entry.Answer;
            }
            Assert.IsNotNull(answer, "the shipped answer to " + method + " " + path);
            return answer;
        }

        // The object at the path of keys (an integer part indexes a list).
        public static Dictionary<string, object> At(Dictionary<string, object> root, params object[] path)
        {
            object node = root;
            foreach (object part in path)
                node = part is int ? ((List<object>)node)[(int)part] : ((Dictionary<string, object>)node)[(string)part];
            return (Dictionary<string, object>)node;
        }

        // A copy of the tree, so that edits do not reach the next case.
        public static Dictionary<string, object> Copy(Dictionary<string, object> root)
        {
            return (Dictionary<string, object>)JsonCodec.Deserialize(JsonCodec.Serialize(root));
        }

        // The parse as the answer handlers run it, with the engine log captured: its result and log lines.
        public static DownloadResult Parse(string text, Action<object> parse, out string[] log)
        {
            TestHost.BeginLogCapture();
            DownloadResult result;
            try
            {
                result = DataParser.ParseAnswer(text, DownloadResult.Success, parse);
            }
            finally
            {
                log = TestHost.EndLogCapture();
            }
            return result;
        }

        public static DownloadResult Parse(Dictionary<string, object> tree, Action<object> parse)
        {
            string[] log;
            return Parse(JsonCodec.Serialize(tree), parse, out log);
        }
    }

    // A fixture on the game data fixture's tables, put back after each test with the tutorial's list.
    public abstract class GameDataFixture
    {
        GameDataSnapshot snapshot;
        List<ExtendedTutorialManager.Tips> tutorial;

        [SetUp]
        public void LoadTheGameData()
        {
            snapshot = new GameDataSnapshot();
            tutorial = ExtendedTutorialManager.ShownTips;
            DataParser.ParseGameData(ServerAnswers.Object("game-data"));
        }

        [TearDown]
        public void PutBack()
        {
            snapshot.Dispose();
            ExtendedTutorialManager.ShownTips = tutorial;
        }
    }

    // Everything the game data parse writes, kept before a test and put back after it, so that the other
    // fixtures of the host process see the tables as they were.
    internal sealed class GameDataSnapshot : IDisposable
    {
        readonly Dictionary<string, object> statics = new Dictionary<string, object>();
        readonly List<CharacterLevel> levels;
        readonly List<SpecificMission> missions;
        readonly int[] limits;
        readonly Dictionary<GearData, GearOffer> offers = new Dictionary<GearData, GearOffer>();
        readonly Dictionary<CharacterData, RockPaperScissorsData> styles = new Dictionary<CharacterData, RockPaperScissorsData>();

        public GameDataSnapshot()
        {
            foreach (System.Reflection.FieldInfo field in typeof(CharacterDatabase).GetFields())
            {
                if (!field.IsLiteral && !field.IsInitOnly)
                    statics[field.Name] = field.GetValue(null);
            }
            levels = new List<CharacterLevel>(CharacterDatabase.CharacterLevels);
            missions = new List<SpecificMission>(CharacterDatabase.SpecificMissions);
            limits = new[] { ChallengeCategory.First.Limit, ChallengeCategory.Second.Limit };
            foreach (CharacterData character in CharacterDatabase.Get().Values)
            {
                styles[character] = character.Style;
                foreach (GearData gear in character.Gears)
                    offers[gear] = gear.Offer;
            }
        }

        public void Dispose()
        {
            foreach (KeyValuePair<string, object> entry in statics)
                typeof(CharacterDatabase).GetField(entry.Key).SetValue(null, entry.Value);
            CharacterDatabase.CharacterLevels.Clear();
            CharacterDatabase.CharacterLevels.AddRange(levels);
            CharacterDatabase.SpecificMissions.Clear();
            CharacterDatabase.SpecificMissions.AddRange(missions);
            ChallengeCategory.First.Limit = limits[0];
            ChallengeCategory.Second.Limit = limits[1];
            foreach (KeyValuePair<CharacterData, RockPaperScissorsData> entry in styles)
                entry.Key.Style = entry.Value;
            foreach (KeyValuePair<GearData, GearOffer> entry in offers)
                entry.Key.Offer = entry.Value;
        }
    }
}
