using System;
using System.Collections.Generic;
using System.Linq;
using System.Threading;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameData;
using Nerra.Tests.Scripts.Hosted.UI;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Vintar.HTTP;
using Entry = GameSelectionChallenges.ChallengeObject;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // Entries loading their opponent's statistics through the manager in use: the tutorial's for a user at
    // step 2 (the made-up profile of the tutorial's opponent), the server's from step 3 (the stand-in's answer).
    [TestFixture]
    public class ChallengeEntryProfileTests
    {
        GameDataSnapshot snapshot;
        GameServerStandIn server;
        UserInformation savedUser;
        readonly List<string> heard = new List<string>();

        [SetUp]
        public void AServer()
        {
            snapshot = new GameDataSnapshot();
            DataParser.ParseGameData(ServerAnswers.Object("game-data"));
            savedUser = UserManager.CurrentUser;
            ChallengeManager.StatsCache.Clear();
            HostBackoff.Reset("127.0.0.1");
            server = new GameServerStandIn();
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            DataParser.ServerUrl = server.Address;
            heard.Clear();
        }

        [TearDown]
        public void DropServer()
        {
            TestHost.DrivenFrameLoop(3, 0.001f);
            server.Dispose();
            DataParser.ServerUrl = string.Empty;
            ChallengeManager.StatsCache.Clear();
            UserManager.CurrentUser = savedUser;
            snapshot.Dispose();
        }

        static void SignIn(int step)
        {
            UserManager.CurrentUser = new UserInformation("u-1", "", "", 0, new List<CharacterInformation>(),
                new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), step, new List<ExtendedTutorialManager.Tips>(), false);
        }

        Entry Listened(string opponentId)
        {
            Challenge challenge = new Challenge("ch-1", ChallengeStatus.One, new ChallengeOpponent(opponentId, "P", 0), null, null);
            ChallengeListAdapter owner = new ChallengeListAdapter(new List<Entry>(), null, null, null);
            Entry entry = new Entry(challenge, owner);
            entry.LoadingChanged += loading => heard.Add("loading " + loading);
            entry.OpponentProfileLoaded += (result, profile) => heard.Add("profile " + (result == DownloadResult.Success) +
                " " + profile.ThirdCount + " " + profile.FirstCount + " loading " + entry.IsLoading());
            return entry;
        }

        static void Until(Func<bool> done, string what)
        {
            for (int i = 0; i < 6000 && !done(); ++i)
            {
                TestHost.DrivenFrameLoop(1, 0.001f);
                if (!done())
                    Thread.Sleep(2);
            }
            Assert.IsTrue(done(), what);
        }

        [Test]
        public void TheTutorialsManagerAnswersAtOnceAndLoadingEndsBeforeTheProfile()
        {
            SignIn(2);
            Assert.AreSame(ChallengeManager.TutorialManager, ChallengeManager.Current);
            Entry entry = Listened(TutorialChallengeManager.TutorialOpponentId);
            entry.LoadOpponentProfile();
            CollectionAssert.AreEqual(new[]
            {
                "loading True", "loading False",
                "profile True " + TutorialChallengeManager.StepTwoWins + " 0 loading False",
            }, heard);
            CollectionAssert.IsEmpty(server.Lines, "nothing asked of the server");
        }

        [Test]
        public void TheServersManagerAnswersWithTheStandInsProfile()
        {
            SignIn(3);
            Assert.AreSame(ChallengeManager.DefaultManager, ChallengeManager.Current);
            server.SetAnswer("GET", "/stats/p-1", StandInAnswer.Ok(ServerAnswers.Text("stats")));
            Entry entry = Listened("p-1");
            entry.LoadOpponentProfile();
            CollectionAssert.AreEqual(new[] { "loading True" }, heard, "loading while the request is under way");
            Assert.IsTrue(entry.IsLoading());
            Until(() => heard.Count == 3, "the profile");
            Assert.AreEqual("loading False", heard[1]);
            StringAssert.StartsWith("profile True ", heard[2]);
            StringAssert.EndsWith(" 4 loading False", heard[2]);
            CollectionAssert.AreEqual(new[] { "GET /stats/p-1" }, server.Lines);

            // A failing server still ends the loading before the (zero) profile.
            heard.Clear();
            ChallengeManager.StatsCache.Clear();
            server.SetAnswer("GET", "/stats/p-1", StandInAnswer.Failure(500, ""));
            entry.LoadOpponentProfile();
            Until(() => heard.Count == 3, "the failed profile");
            CollectionAssert.AreEqual(new[] { "loading True", "loading False", "profile False 0 0 loading False" }, heard);
        }
    }

    // The adapter as the list view's source (clip 300 x 400, rows of the row prefab 120 high, 10 apart): an
    // entry's removal, once its row has slid, leaves the list with one cell fewer and the next listed entry
    // where it was on screen.
    [TestFixture]
    public class ChallengeEntryListTests : UICameraSceneFixture
    {
        RecyclingList list;
        GameObject template;

        [SetUp]
        public void BuildList()
        {
            a.SetActive(false);
            b.SetActive(false);
            Transform root = Make("UI root", null).transform;
            root.gameObject.AddComponent<UIPanel>();
            list = SampleListDemo.MakeList("Challenges", root, new Vector3(-150, 150, 0), new Vector4(0, 0, 300, 400), 0);
            template = UITools.AddChild(root.gameObject, PrefabLoader.LoadPrefab("ChallengeRow", 3));
            template.SetActive(false);
            GameUtils.SetLayerRecursively(template, root.gameObject.layer);
        }

        [TearDown]
        public void NoTemplate()
        {
            GameSelectionChallengeRow.rowPrefab = null;
        }

        [Test]
        public void ARemovedEntryLeavesTheListAndTheNextListedKeepsItsPlace()
        {
            List<Challenge> challenges = new List<Challenge>();
            for (int i = 0; i < 6; ++i)
                challenges.Add(new Challenge("ch-" + i, ChallengeStatus.Two, new ChallengeOpponent("p-" + i, "P" + i, i), null, null));
            ChallengeListAdapter adapter = new ChallengeListAdapter(new List<Entry>(), template, list, this);
            adapter.SetItems(Entry.CreateList(challenges, adapter));
            Assert.AreSame(template, adapter.cellTemplate);
            Assert.AreSame(template, GameSelectionChallengeRow.rowPrefab);
            Assert.AreSame(list, adapter.listView);
            list.SetSource(adapter);
            EndFrame();
            Assert.AreEqual(new[] { 0, 1, 2, 3 }, list.VisibleSlots().Select(c => c.DataIndex).Take(4).ToArray());
            Assert.IsTrue(list.VisibleSlots()[0].Item.activeSelf, "a clone of the inactive template shows");
            Assert.AreEqual(challenges[2].ToString(), adapter.GetItems()[2].ToString());

            list.transform.localPosition = new Vector3(0, 150, 0);
            list.Panel.SetOffset(list.Panel.clipOffset.x, -150);
            EndFrame();
            float before = list.VisibleSlots().First(c => c.DataIndex == 2).ItemTransform.position.y;
            adapter.GetItems()[1].RequestRemoval();
            // The row's slide runs on the game's clock, which this fixture keeps still.
            Time.timeScale = 1;
            for (int i = 0; i < 40 && adapter.Count() == 6; ++i)
                EndFrame();
            Assert.AreEqual(5, adapter.Count());
            Assert.AreEqual(new[] { "ch-0", "ch-2", "ch-3", "ch-4", "ch-5" }, adapter.GetItems().Select(e => e.GetChallenge().Id).ToArray());
            Container kept = list.VisibleSlots().First(c => c.DataIndex == 1);
            Assert.AreEqual("ch-2", ((GameSelectionChallengeRow)kept.View).GetChallengeObject().GetChallenge().Id);
            Assert.AreEqual(before, kept.ItemTransform.position.y, 1e-3f, "ch-2 stays where it was");
            Assert.LessOrEqual(list.VisibleSlots().Count, 5);
        }
    }
}
