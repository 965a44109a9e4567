using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading;
using Nerra.Tests.Host;
using NerraEngine;
using Nerra.Tools.GameServer;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // The game server's calls against a loopback server that answers each "METHOD /path" from a table.
    [TestFixture]
    public class DataParserCallTests
    {
        GameServerStandIn server;
        GameDataSnapshot snapshot;
        UserInformation savedUser;

        [SetUp]
        public void Start()
        {
            snapshot = new GameDataSnapshot();
            DataParser.ParseGameData(ServerAnswers.Object("game-data"));
            savedUser = UserManager.CurrentUser;
            UserManager.CurrentUser = new UserInformation("u-1", "", "", 0, new List<CharacterInformation>(),
                new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), 0, new List<int>(), false);
            server = new GameServerStandIn();
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            DataParser.ServerUrl = server.Address;
        }

        [TearDown]
        public void Stop()
        {
            server.Dispose();
            DataParser.ServerUrl = string.Empty;
            UserManager.CurrentUser = savedUser;
            snapshot.Dispose();
        }

        void Answer(string line, string body)
        {
            string[] parts = line.Split(' ');
            server.SetAnswer(parts[0], parts[1], StandInAnswer.Ok(body));
        }

        // Frames until the condition holds (the exchange runs on other threads), then two more.
        static void Until(Func<bool> done, string what)
        {
            for (int i = 0; i < 6000 && !done(); ++i)
            {
                TestHost.DrivenFrameLoop(1, 0.001f);
                if (!done())
                    Thread.Sleep(2);
            }
            TestHost.DrivenFrameLoop(2, 0.001f);
            Assert.IsTrue(done(), what);
        }

        // One call: what reached the server and the results its callback got.
        StandInRequest[] Call(Action<Action<DownloadResult>> call, List<DownloadResult> results)
        {
            int before = server.Requests.Length;
            call(results.Add);
            Until(() => results.Count > 0, "the answer");
            return server.Requests.Skip(before).ToArray();
        }

        [Test]
        public void PlainCallsSendTheirMethodPathAndBody()
        {
            var cases = new[]
            {
                new { call = (Action<Action<DownloadResult>>)(cb => DataParser.SendUserValue(5, cb)), line = "POST /users/u-1/value", body = "5" },
                new { call = (Action<Action<DownloadResult>>)(cb => DataParser.SendSelectedCharacter("c-2", cb)), line = "PUT /users/u-1/selected-character", body = "\"c-2\"" },
                new { call = (Action<Action<DownloadResult>>)(cb => DataParser.SendAccountValue(-3, cb)), line = "POST /accounts/u-1/coins", body = "-3" },
                new { call = (Action<Action<DownloadResult>>)(cb => DataParser.DeleteChallenge("ch 1", cb)), line = "DELETE /users/u-1/challenges/ch%201", body = "" },
                new { call = (Action<Action<DownloadResult>>)(cb => DataParser.PostPlayerRequest(new List<string> { "x" }, cb)), line = "POST /users/u-1/requests", body = "[\"x\"]" },
                new { call = (Action<Action<DownloadResult>>)(cb => DataParser.DeletePlayerEntry("\u00e9", cb)), line = "DELETE /users/u-1/entries/%C3%A9", body = "" },
                new { call = (Action<Action<DownloadResult>>)(cb => DataParser.PostForUser(7, "p/2", cb)), line = "POST /users/p%2F2/messages", body = "7" },
                new { call = (Action<Action<DownloadResult>>)(cb => DataParser.SendChallengeText("", cb)), line = "PUT /users/u-1/challenges//text", body = "" },
            };
            foreach (var c in cases)
            {
                Answer(c.line, "");
                List<DownloadResult> results = new List<DownloadResult>();
                StandInRequest[] sent = Call(c.call, results);
                Assert.AreEqual(1, sent.Length, c.line);
                Assert.AreEqual(c.line, sent[0].Line);
                Assert.AreEqual(c.body, sent[0].BodyText, c.line);
                Assert.AreEqual(1, results.Count);
                Assert.IsTrue(results[0] == DownloadResult.Success, c.line);
            }
        }

        [Test]
        public void OutsideTextIsOneSegmentAndClimbingIsRefusedUnsent()
        {
            Answer("PUT /users/u-1/challenges/a%2F..%2Fb%3Fx%23y/text", "");
            List<DownloadResult> results = new List<DownloadResult>();
            StandInRequest[] sent = Call(cb => DataParser.SendChallengeText("a/../b?x#y", cb), results);
            Assert.AreEqual("PUT /users/u-1/challenges/a%2F..%2Fb%3Fx%23y/text", sent.Single().Line);
            Assert.IsTrue(results.Single() == DownloadResult.Success);

            foreach (string climbing in new[] { "..", "." })
            {
                results.Clear();
                int before = server.Requests.Length;
                TestHost.BeginLogCapture();
                DataParser.SendChallengeText(climbing, results.Add);
                Assert.IsEmpty(results, "answered in a later frame");
                TestHost.DrivenFrameLoop(2, 0.01f);
                string[] log = TestHost.EndLogCapture();
                Assert.IsTrue(results.Single() == DownloadResult.Failed);
                Assert.IsFalse(ReferenceEquals(results[0], DownloadResult.Failed), "a fresh result");
                Assert.AreEqual(before, server.Requests.Length, "unsent");
                Assert.IsTrue(log.Any(line => line.Contains(DataParser.RefusedSegmentText)));
            }
        }

        [Test]
        public void TheCounterAndTheEchoFollowTheResult()
        {
            List<string> seen = new List<string>();
            Answer("POST /users/u-1/progress", "");
            DataParser.SendUserCounter(5, (r, counter) => seen.Add(r + " " + counter));
            Until(() => seen.Count == 1, "a success");
            server.ClearAnswers();
            DataParser.SendUserCounter(5, (r, counter) => seen.Add((r == DownloadResult.Success) + " " + counter));
            Until(() => seen.Count == 2, "a failure");
            Assert.AreEqual(DownloadResult.Success + " 6", seen[0]);
            Assert.AreEqual("False 5", seen[1]);

            DataParser.SendCharacterValue(9, "c 3", (r, value) => seen.Add("echo " + value));
            Until(() => seen.Count == 3, "the echo");
            Assert.AreEqual("echo 9", seen[2]);
            Assert.AreEqual("POST /accounts/u-1/characters/c%203/value", server.Requests.Last().Line);
        }

        [Test]
        public void NoCharactersSaveNothingAndDefaultGearIsLeftOut()
        {
            List<DownloadResult> results = new List<DownloadResult>();
            int before = server.Requests.Length;
            DataParser.SaveEquippedGear(new List<CharacterInformation>(), results.Add);
            Assert.IsTrue(results.Single() == DownloadResult.Success, "at once");
            DataParser.SaveEquippedGear(null, results.Add);
            Assert.AreEqual(2, results.Count);
            TestHost.DrivenFrameLoop(2, 0.01f);
            Assert.AreEqual(before, server.Requests.Length);

            CharacterData data = CharacterDatabase.Get().Values.First();
            CharacterInformation bare = new CharacterInformation();
            bare.id = "c-1";
            bare.gear[GearType.Outfit] = new Gear(0, data);
            CharacterInformation dressed = new CharacterInformation();
            dressed.id = "c-2";
            GearData nonDefault = data.Gears.First(g => g.Id != 0);
            dressed.gear[GearType.Head] = new Gear(nonDefault.Id, data);
            dressed.gear[GearType.Outfit] = new Gear(nonDefault.Id, data);
            Answer("PUT /users/u-1/equipped-gear", "");
            results.Clear();
            StandInRequest[] sent = Call(cb => DataParser.SaveEquippedGear(new List<CharacterInformation> { bare, dressed }, cb), results);
            string id = nonDefault.Id.ToString();
            Assert.AreEqual("{\"c-1\":{},\"c-2\":{\"" + DataParser.GearSlotKeys[0] + "\":" + id + ",\"" +
                            DataParser.GearSlotKeys[3] + "\":" + id + "}}", sent.Single().BodyText);
        }

        [Test]
        public void AnAnswerSendsTheCurrentCharacterAndTheAmountAboveZero()
        {
            CharacterInformation character = new CharacterInformation();
            character.id = "c-5";
            CharacterSelection.RaiseSelectionConfirmed(character);
            Challenge challenge = new Challenge("ch-1", ChallengeStatus.Minus3, null, null, null);
            List<Challenge> got = new List<Challenge>();
            string line = "POST /users/u-1/challenges/ch-1/answer";
            DataParser.AnswerChallenge(challenge, 0, (r, c) => got.Add(c));
            Until(() => got.Count == 1, "amount 0");
            Assert.AreEqual("{\"" + DataParser.CharacterBodyKey + "\":\"c-5\"}", server.Requests.Last().BodyText);
            Assert.AreSame(challenge, got[0], "the given challenge on failure");
            DataParser.AnswerChallenge(challenge, 3, (r, c) => got.Add(c));
            Until(() => got.Count == 2, "amount 3");
            Assert.AreEqual(line, server.Requests.Last().Line);
            Assert.AreEqual("{\"" + DataParser.CharacterBodyKey + "\":\"c-5\",\"" + DataParser.AmountBodyKey + "\":3}",
                server.Requests.Last().BodyText);
        }

        [Test]
        public void AUserNameGoesAsOneJsonStringOfTheObject()
        {
            Answer("PUT /username", ServerAnswers.Text("user"));
            List<string> seen = new List<string>();
            DataParser.PutUserName("Kai", "hi", (r, user, character) => seen.Add(r + " " + (user == null ? "none" : user.Id)));
            Until(() => seen.Count == 1, "the answer");
            string body = server.Requests.Last().BodyText;
            Assert.AreEqual(JsonCodec.Serialize(JsonCodec.Serialize(new Dictionary<string, object>
                { { DataParser.UserNameKey, "Kai" }, { DataParser.SecondTextKey, "hi" }, { DataParser.PlayerIdKey, "u-1" } })), body);
            Assert.IsInstanceOf<string>(JsonCodec.Deserialize(body));
            Assert.AreEqual(DownloadResult.Success + " u-1", seen[0]);
        }

        [Test]
        public void ARaisingParseFailsOnceWithTheDefaults()
        {
            Answer("POST /texts", "{\"a\":\"x\",\"b\":3}");
            List<string> seen = new List<string>();
            TestHost.BeginLogCapture();
            DataParser.GetTexts(new[] { "a", "b" }, (r, texts) => seen.Add((r == DownloadResult.Failed) + " " + texts.Count));
            Until(() => seen.Count > 0, "the answer");
            TestHost.DrivenFrameLoop(3, 0.01f);
            string[] log = TestHost.EndLogCapture();
            CollectionAssert.AreEqual(new[] { "True 0" }, seen, "once, failed, empty");
            Assert.IsTrue(log.Any(line => line.Contains(DataParser.ParseFailedText)));
            Assert.AreEqual("[\"a\",\"b\"]", server.Requests.Last().BodyText);

            Answer("POST /texts", "{\"a\":\"x\"}");
            DataParser.GetTexts(new[] { "a" }, (r, texts) => seen.Add(r + " " + texts["a"]));
            Until(() => seen.Count > 1, "a good answer");
            Assert.AreEqual(DownloadResult.Success + " x", seen[1]);
        }

        [Test]
        public void ModeOneWithoutAnAnswerPlaysTheBuiltInFight()
        {
            Challenge challenge = new Challenge("ch-1", ChallengeStatus.Minus3, null, null, null);
            List<string> seen = new List<string>();
            DataParser.GetChallengeFight(challenge, 1, (r, cinematic, reward) =>
                seen.Add((r == DownloadResult.Failed) + " " + (cinematic != null) + " " + (reward != null)));
            Until(() => seen.Count > 0, "mode 1");
            DataParser.GetChallengeFight(challenge, 0, (r, cinematic, reward) =>
                seen.Add((r == DownloadResult.Failed) + " " + (cinematic != null) + " " + (reward != null)));
            Until(() => seen.Count > 1, "mode 0");
            CollectionAssert.AreEqual(new[] { "True True True", "True False False" }, seen);
            Assert.AreEqual("GET /users/u-1/challenges/ch-1/fight", server.Requests.Last().Line);

            Answer("GET /users/u-1/challenges/ch-1/fight", ServerAnswers.Text("fight"));
            DataParser.GetChallengeFight(challenge, 0, (r, cinematic, reward) =>
                seen.Add((r == DownloadResult.Success) + " " + (cinematic != null) + " " + (reward != null)));
            Until(() => seen.Count > 2, "the server's fight");
            Assert.AreEqual("True True True", seen[2]);
        }

        [Test]
        public void AReceiptIsNeverLogged()
        {
            List<string> seen = new List<string>();
            TestHost.BeginLogCapture();
            DataParser.PostReceipt("SECRET-RECEIPT", "SECRET-SIGNATURE", (text, r) => seen.Add("receipt"));
            DataParser.PostUserData("VISIBLE-TOKEN", (text, r) => seen.Add("data"));
            Until(() => seen.Count == 2, "both failures");
            string[] log = TestHost.EndLogCapture();
            Assert.IsTrue(log.Any(line => line.Contains("/users/u-1/receipts")), "the failure is logged");
            Assert.IsFalse(log.Any(line => line.Contains("SECRET")), string.Join("\n", log));
            string receiptLine = log.First(line => line.StartsWith(DownloadResultHandler.LogPrefix) && line.Contains("/users/u-1/receipts"));
            string dataLine = log.First(line => line.StartsWith(DownloadResultHandler.LogPrefix) && line.Contains("/users/u-1/push-token"));
            StringAssert.DoesNotContain(DownloadResultHandler.BodyText, receiptLine);
            StringAssert.Contains(DownloadResultHandler.BodyText, dataLine);
            Assert.IsTrue(server.Requests.First(r => r.Line == "POST /users/u-1/receipts").BodyText.Contains("SECRET-RECEIPT"));
        }

        [Test]
        public void TheGameDataIsStoredWithItsVersionAndAnEmptyAnswerReadsTheStoredText()
        {
            int version = GameSave.GetInt((int)Data.CharacterDatabaseVersion);
            string stored = GameSave.GetString((int)Data.CharacterDatabase);
            int serverSwitch = CharacterDatabase.ServerSwitch;
            try
            {
                GameSave.SetInt((int)Data.CharacterDatabaseVersion, 0);
                string text = ServerAnswers.Text("game-data");
                int dataVersion = (int)DataParser.ToLong(((Dictionary<string, object>)JsonCodec.Deserialize(text))[DataParser.VersionKey]);
                Answer("GET /gamedata/0", text);
                List<DownloadResult> results = new List<DownloadResult>();
                DataParser.RequestGameData(results.Add);
                Until(() => results.Count == 1, "the game data");
                Assert.IsTrue(results[0] == DownloadResult.Success);
                Assert.AreEqual(dataVersion, GameSave.GetInt((int)Data.CharacterDatabaseVersion));
                Assert.AreEqual(text, GameSave.GetString((int)Data.CharacterDatabase));

                // The next start: the address carries the stored version; an empty answer parses nothing new
                // after a parse of a version other than 0.
                Answer("GET /gamedata/" + dataVersion, "");
                CharacterDatabase.CharacterLevels.Clear();
                DataParser.RequestGameData(results.Add);
                Until(() => results.Count == 2, "the empty answer");
                Assert.AreEqual("GET /gamedata/" + dataVersion, server.Requests.Last().Line);
                Assert.IsTrue(results[1] == DownloadResult.Success);
                Assert.IsEmpty(CharacterDatabase.CharacterLevels, "nothing parsed");
                CharacterDatabase.ServerSwitch = 0;
                DataParser.RequestGameData(results.Add);
                Until(() => results.Count == 3, "the empty answer before any parse");
                Assert.IsNotEmpty(CharacterDatabase.CharacterLevels, "the stored text parsed");

                Answer("GET /gamedata/" + dataVersion, "{\"broken\":");
                DataParser.RequestGameData(results.Add);
                Until(() => results.Count == 4, "a broken answer");
                Assert.IsTrue(results[3] == DownloadResult.Failed);
                Assert.AreEqual(text, GameSave.GetString((int)Data.CharacterDatabase), "the stored data kept");
            }
            finally
            {
                GameSave.SetInt((int)Data.CharacterDatabaseVersion, version);
                GameSave.SetString((int)Data.CharacterDatabase, stored);
                CharacterDatabase.ServerSwitch = serverSwitch;
            }
        }

        // The stand-in's answer kinds as the game's client meets them.
        [Test]
        public void TheStandInsAnswerKindsReachTheCallsAsTheyWould()
        {
            string path = "/users/u-1/journey-reward";
            var cases = new[]
            {
                new { answer = new StandInAnswer { Body = ServerAnswers.Text("journey"), Malformed = true }, expected = DownloadResult.Failed },
                new { answer = new StandInAnswer { NoAnswer = true }, expected = DownloadResult.NoResponse },
                new { answer = new StandInAnswer { Body = "", Version = (ServerProtocol.Version + 1).ToString() }, expected = DownloadResult.ClientOutdated },
                new { answer = new StandInAnswer { Body = "", Version = (ServerProtocol.Version - 1).ToString() }, expected = DownloadResult.ServerOutdated },
                new { answer = new StandInAnswer { Body = ServerAnswers.Text("journey"), DelaySeconds = 0.05f }, expected = DownloadResult.Success },
            };
            foreach (var c in cases)
            {
                server.SetAnswer("GET", path, c.answer);
                List<DownloadResult> results = new List<DownloadResult>();
                UserManager.IJourneyReward reward = null;
                DataParser.GetJourneyReward((r, got) => { results.Add(r); reward = got; });
                Until(() => results.Count > 0, c.expected.ToString());
                Assert.IsTrue(results.Single() == c.expected, c.expected + " != " + results[0]);
                Assert.AreEqual(c.expected == DownloadResult.Success, reward != null, c.expected.ToString());
            }
            StandInRequest last = server.Requests.Last();
            Assert.AreEqual("GET", last.Method);
            Assert.AreEqual(path, last.Path);
            Assert.IsNotNull(last.Header("Host"));
        }
    }
}
