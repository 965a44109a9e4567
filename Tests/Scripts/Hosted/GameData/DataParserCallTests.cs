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
                new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), 0, new List<ExtendedTutorialManager.Tips>(), false);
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

        // Runs the call until its callback has run once; what the server got.
        StandInRequest Once(Action<Action> call)
        {
            int calls = 0, before = server.Requests.Length;
            call(() => ++calls);
            Until(() => calls > 0, "the callback");
            TestHost.DrivenFrameLoop(2, 0.01f);
            Assert.AreEqual(1, calls, "once");
            return server.Requests.Skip(before).Single();
        }

        [Test]
        public void ParsedCallsDeliverTheirRecords()
        {
            Dictionary<string, object> user = ServerAnswers.Object("user");
            string challengeText = JsonCodec.Serialize(ServerAnswers.At(user, "challenges", 0));
            Dictionary<string, object> numbered = ServerAnswers.At(ServerAnswers.Object("user"), "challenges", 0);
            numbered["number"] = 4;
            Challenge given = new Challenge("given", ChallengeStatus.Minus3, null, null, null);

            Answer("POST /users/u-1/characters/", JsonCodec.Serialize(ServerAnswers.At(user, "characters", 0)));
            CharacterInformation added = null;
            StandInRequest sent = Once(done => DataParser.AddCharacter(2, (r, c) => { added = c; done(); }));
            Assert.AreEqual("2", sent.BodyText);
            Assert.AreEqual("c-1", added.id);

            Answer("GET /users/u-1/challenges/", JsonCodec.Serialize(new Dictionary<string, object>
                { { "challenges", user["challenges"] }, { "extra1", user["extra1"] }, { "extra2", user["extra2"] } }));
            List<Challenge> listed = null;
            Once(done => DataParser.GetChallenges((r, list) => { listed = list; done(); }));
            Assert.AreEqual("ch-1", listed[0].Id);

            Answer("POST /users/u-1/challenge", JsonCodec.Serialize(numbered));
            Answer("PUT /users/u-1/challenge/next", JsonCodec.Serialize(numbered));
            foreach (bool create in new[] { true, false })
            {
                Challenge got = null;
                float number = -1;
                Once(done => DataParser.RequestChallenge(create, (r, c, n) => { got = c; number = n; done(); }));
                Assert.AreEqual("ch-1", got.Id);
                Assert.AreEqual(4f, number);
            }
            Challenge refreshed = null;
            float refreshedNumber = -1;
            sent = Once(done => DataParser.RefreshChallenge(given, (r, c, n) => { refreshed = c; refreshedNumber = n; done(); }));
            Assert.AreEqual("GET /users/u-1/challenges/given/state", sent.Line);
            Assert.AreSame(given, refreshed, "the given challenge on failure");
            Assert.AreEqual(0f, refreshedNumber);

            List<ActiveMission> missions = null;
            Once(done => DataParser.GetChallengeMissions(given, (r, m) => { missions = m; done(); }));
            Assert.IsNotNull(missions);
            Assert.IsEmpty(missions, "a failed request: an empty list");
            Answer("GET /users/u-1/challenges/given/missions", "{\"missions\":" + ServerAnswers.Text("missions") + "}");
            Once(done => DataParser.GetChallengeMissions(given, (r, m) => { missions = m; done(); }));
            Assert.AreEqual(3, missions.Count);
            Answer("GET /users/u-1/challenges/given/missions", "{}");
            Once(done => DataParser.GetChallengeMissions(given, (r, m) => { missions = m; done(); }));
            Assert.IsNull(missions, "no list in the answer");
            Answer("DELETE /users/u-1/missions/2", ServerAnswers.Text("missions"));
            Once(done => DataParser.RemoveMission(2, (r, m) => { missions = m; done(); }));
            Assert.AreEqual(3, missions.Count);

            Answer("POST /login", ServerAnswers.Text("user"));
            string logIn = null;
            Once(done => DataParser.LogIn((r, u, c, m) => { logIn = u.Id + " " + c.id + " " + m.Count; done(); }));
            Assert.AreEqual("u-1 c-2 1", logIn);

            DataParser.UserInformationContainer container = null;
            sent = Once(done => DataParser.GetUser("u 9", (r, answer) => { container = answer; done(); }));
            Assert.AreEqual("GET /users/u%209", sent.Line);
            Assert.IsNull(container.User, "a failure still gives the container");
            Assert.IsNotNull(container.Challenges);
            Assert.IsNotNull(container.Missions);

            Answer("GET /users/u-1/entries/Bo", "[{\"player\": \"p\", \"text\": \"Bo\", \"extra\": 1}]");
            List<Challenge> entries = null;
            Once(done => DataParser.GetPlayerEntries("Bo", (list, r) => { entries = list; done(); }));
            Assert.AreEqual(1, entries.Count);

            Answer("POST /users/u-1/created-challenges", challengeText);
            Answer("PUT /users/u-1/requests", challengeText);
            Challenge created = null, updated = null;
            Once(done => DataParser.CreateChallenge(1, (c, r) => { created = c; done(); }));
            Once(done => DataParser.UpdatePlayerRequest(2, (c, r) => { updated = c; done(); }));
            Assert.AreEqual("ch-1", created.Id);
            Assert.AreEqual("ch-1", updated.Id);

            Answer("POST /users/u-1/friends", ServerAnswers.Text("friends"));
            List<Friend> friends = null;
            sent = Once(done => DataParser.GetFriends(null, (list, r) => { friends = list; done(); }));
            Assert.AreEqual("[]", sent.BodyText);
            Assert.AreEqual(2, friends.Count);

            Answer("GET /stats/p-1", ServerAnswers.Text("stats"));
            GameStatsProfile stats = null;
            Once(done => DataParser.GetGameStatsProfile("p-1", (r, p) => { stats = p; done(); }));
            Assert.IsNotNull(stats);

            Answer("GET /profile/u-1/full", ServerAnswers.Text("user"));
            Answer("POST /account", ServerAnswers.Text("user"));
            string account = null;
            Once(done => DataParser.GetAccount((r, u, c) => { account = u.Id + " " + c.id; done(); }));
            Assert.AreEqual("u-1 c-2", account);
            sent = Once(done => DataParser.PostAccount(new Dictionary<string, object> { { "a", 1 } }, (r, u, c) => done()));
            Assert.AreEqual(JsonCodec.Serialize("{\"a\":1}"), sent.BodyText, "the value's JSON text as one string");
            foreach (var call in new[]
            {
                new { line = "POST /account/u-1", call = (Action<Action>)(done => DataParser.PostAccountText("t", (r, u, c) => done())), key = DataParser.AccountTextKey },
                new { line = "PUT /account/code", call = (Action<Action>)(done => DataParser.PutAccountCode("t", (r, u, c) => done())), key = DataParser.AccountCodeKey },
                new { line = "PUT /account/text", call = (Action<Action>)(done => DataParser.PutAccountText("t", (r, u, c) => done())), key = DataParser.AccountTextKey },
            })
            {
                sent = Once(call.call);
                Assert.AreEqual(call.line, sent.Line);
                Dictionary<string, object> inner = (Dictionary<string, object>)JsonCodec.Deserialize((string)JsonCodec.Deserialize(sent.BodyText));
                Assert.AreEqual("u-1", inner[DataParser.PlayerIdKey]);
                Assert.AreEqual("t", inner[call.key]);
            }

            Answer("PUT /users/u-1/push-token", "\"kept\"");
            string raw = null;
            sent = Once(done => DataParser.PutUserData("id-1", (text, r) => { raw = text; done(); }));
            Assert.AreEqual("\"id-1\"", sent.BodyText);
            Assert.AreEqual("\"kept\"", raw, "the answer text as it came");

            CharacterInformation character = new CharacterInformation();
            character.id = "c/1";
            CharacterData data = CharacterDatabase.Get().Values.First();
            sent = Once(done => DataParser.SendCharacterGear(new Gear(data.Gears[1].Id, data), character, r => done()));
            Assert.AreEqual("POST /users/u-1/characters/c%2F1/gear", sent.Line);
            Assert.AreEqual(data.Gears[1].Id.ToString(), sent.BodyText);
            int echoed = 0;
            Once(done => DataParser.SendAccountValueEcho(12, (r, v) => { echoed = v; done(); }));
            Assert.AreEqual(12, echoed);
        }
    }
}
