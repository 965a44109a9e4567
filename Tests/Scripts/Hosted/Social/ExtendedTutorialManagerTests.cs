using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using System.Text;
using System.Threading;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameData;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NUnit.Framework;
using Vintar.Plugins.Flurry;
using Tips = ExtendedTutorialManager.Tips;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The tutorial tips: the seen list, the report of a newly seen tip to the game-server stand-in, the due
    // rules and their analytics events.
    [TestFixture]
    public class ExtendedTutorialManagerTests
    {
        GameDataSnapshot snapshot;
        GameServerStandIn server;
        UserInformation savedUser;
        List<Tips> savedTips;
        Challenge savedChallenge;
        CharacterInformation savedCharacter;
        int savedCounter;

        static void ForgetAnalytics()
        {
            TestAds.Reset();
            TestAnalytics.Forget();
        }

        [SetUp]
        public void SetUp()
        {
            snapshot = new GameDataSnapshot();
            DataParser.ParseGameData(ServerAnswers.Object("game-data"));
            savedUser = UserManager.CurrentUser;
            savedTips = ExtendedTutorialManager.ShownTips;
            savedChallenge = ChallengeManager.CurrentChallenge;
            savedCharacter = CharacterSelection.Current;
            savedCounter = GameSave.GetInt((int)Data.TipCounter);
            ChallengeManager.CurrentChallenge = null;
            server = new GameServerStandIn();
            server.DefaultAnswer = StandInAnswer.Ok("");
            DataParser.ServerUrl = server.Address;
            ForgetAnalytics();
            FlurryPlugin.Init("key", false, "");
        }

        [TearDown]
        public void TearDown()
        {
            server.Dispose();
            DataParser.ServerUrl = string.Empty;
            ForgetAnalytics();
            GameSave.SetInt((int)Data.TipCounter, savedCounter);
            CharacterSelection.Current = savedCharacter;
            ChallengeManager.CurrentChallenge = savedChallenge;
            ExtendedTutorialManager.ShownTips = savedTips;
            UserManager.CurrentUser = savedUser;
            snapshot.Dispose();
        }

        static CharacterInformation Fighter(CharacterType type)
        {
            CharacterInformation fighter = new CharacterInformation();
            fighter.id = "c-" + (int)type;
            fighter.characterData = CharacterDatabase.Get()[type];
            fighter.levelEntry = ChallengeManager.LevelRecord(1);
            return fighter;
        }

        // A user of that balance and step with these characters, who has seen no tip.
        static UserInformation SignIn(int coins, int step, params CharacterInformation[] characters)
        {
            UserInformation user = new UserInformation("u-1", "", "", coins, characters.ToList(), new GameStatsProfile(0, 0, 0, null),
                new RankData(0, 0), step, new List<Tips>(), false);
            UserManager.CurrentUser = user;
            return user;
        }

        static string[] DueEvents()
        {
            return TestAds.AnalyticsRecord().Where(e => e.StartsWith("event " + ExtendedTutorialManager.TipDueEvent)).ToArray();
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
        public void ATipMarkedTwiceIsAppendedAndReportedOnce()
        {
            SignIn(0, 1);
            ExtendedTutorialManager.MarkTipShown(Tips.Journey);
            ExtendedTutorialManager.MarkTipShown(Tips.Journey);
            Assert.AreEqual(new[] { Tips.Journey }, ExtendedTutorialManager.ShownTips);
            Until(() => server.Lines.Length >= 1, "the first report");
            // The stand-in serves one request at a time: a second report of the journey tip, sent with the
            // first, would come before the gear shop tip's, sent once the first had arrived.
            ExtendedTutorialManager.MarkTipShown(Tips.GearShop);
            Until(() => server.Requests.Any(r => Encoding.UTF8.GetString(r.Body) == "1"), "the gear shop tip's report");
            Assert.AreEqual(new[] { Tips.Journey, Tips.GearShop }, ExtendedTutorialManager.ShownTips);
            Assert.IsTrue(ExtendedTutorialManager.IsTipShown(Tips.Journey));
            Assert.IsFalse(ExtendedTutorialManager.IsTipShown(Tips.Challenges));
            Assert.AreEqual(new[] { "POST /users/u-1/value", "POST /users/u-1/value" }, server.Lines);
            Assert.AreEqual(new[] { "2", "1" }, server.Requests.Select(r => Encoding.UTF8.GetString(r.Body)).ToArray());
        }

        [Test]
        public void ATipInTheServersListIsNeverDue()
        {
            Dictionary<string, object> answer = ServerAnswers.Object("user");
            answer["ids"] = ServerAnswers.Tree("[4, 1]");
            answer["counter"] = 3L;
            string[] log;
            Assert.IsTrue(ServerAnswers.Parse(JsonCodec.Serialize(answer),
                t => UserManager.CurrentUser = DataParser.ParseUserInformation(DataParser.ToObject(t), DataParser.UserAnswerKeySets),
                out log) == DownloadResult.Success);
            Assert.AreEqual(new[] { Tips.Challenges, Tips.GearShop }, ExtendedTutorialManager.ShownTips);
            Assert.IsFalse(ExtendedTutorialManager.ShouldShowTip(Tips.Challenges), "step 3 would make it due");
            UserManager.CurrentUser.characters.Clear();
            UserManager.CurrentUser.coins = 1000;
            Assert.IsFalse(ExtendedTutorialManager.ShouldShowTip(Tips.GearShop), "its rule would make it due");
            Assert.IsEmpty(DueEvents());
        }

        [Test]
        public void TheChallengesTipIsDueFromStepThree()
        {
            List<bool> due = new List<bool>();
            foreach (int step in new[] { 2, 3, 4 })
            {
                SignIn(0, step);
                due.Add(ExtendedTutorialManager.ShouldShowTip(Tips.Challenges));
            }
            Assert.AreEqual(new[] { false, true, true }, due);
            Assert.AreEqual(Enumerable.Repeat("event " + ExtendedTutorialManager.TipDueEvent + " {" + ExtendedTutorialManager.TipParameter +
                                              ": Challenges}", 2).ToArray(), DueEvents(), "one event per due answer");
            foreach (int other in new[] { 0, 5, -1 })
                Assert.IsFalse(ExtendedTutorialManager.ShouldShowTip((Tips)other), "no rule for " + other);
            UserManager.CurrentUser = null;
            Assert.IsFalse(ExtendedTutorialManager.ShouldShowTip(Tips.Challenges), "no user");
        }

        [Test]
        public void TheJourneyTipWaitsForItsFirstEntry()
        {
            UserInformation user = SignIn(0, 1);
            user.rank.FirstEntry = new RankData.Entry(3, 1);
            Assert.IsFalse(ExtendedTutorialManager.ShouldShowTip(Tips.Journey));
            user.rank.FirstEntry = new RankData.Entry(2, 0);
            Assert.IsFalse(ExtendedTutorialManager.ShouldShowTip(Tips.Journey));
            user.rank.FirstEntry = new RankData.Entry(3, 0);
            Assert.IsTrue(ExtendedTutorialManager.ShouldShowTip(Tips.Journey));
        }

        // A fight whose first fighter is that character with that super move.
        static void CurrentFight(CharacterInformation first, int superPoints)
        {
            Challenge challenge = new Challenge("ch-1", ChallengeStatus.Four, null, null, null);
            challenge.Cinematic = new Cinematic(new MatchSetup(new RoundSide(first, superPoints, 10, 0),
                new RoundSide(Fighter(CharacterType.Fighter2), 0, 10, 0), true, true));
            ChallengeManager.CurrentChallenge = challenge;
        }

        [Test]
        public void TheOtherCharacterTipReadsTheFightsFirstFighter()
        {
            // Fighter 1 is of kind 1, fighter 2 of kind 2, fighter 4 of kind 1 again.
            SignIn(0, 1, Fighter(CharacterType.Fighter1), Fighter(CharacterType.Fighter2));
            GameSave.SetInt((int)Data.TipCounter, 4);
            Assert.IsFalse(ExtendedTutorialManager.ShouldShowTip(Tips.OtherCharacter), "no current challenge");
            ChallengeManager.CurrentChallenge = new Challenge("ch-0", ChallengeStatus.Four, null, null, null);
            Assert.IsFalse(ExtendedTutorialManager.ShouldShowTip(Tips.OtherCharacter), "no fight");
            CurrentFight(Fighter(CharacterType.Fighter1), 5);
            Assert.IsFalse(ExtendedTutorialManager.ShouldShowTip(Tips.OtherCharacter), "a super move");
            CurrentFight(Fighter(CharacterType.Fighter1), 0);
            Assert.IsTrue(ExtendedTutorialManager.ShouldShowTip(Tips.OtherCharacter));
            GameSave.SetInt((int)Data.TipCounter, 3);
            Assert.IsFalse(ExtendedTutorialManager.ShouldShowTip(Tips.OtherCharacter), "the counter below 4");
            GameSave.SetInt((int)Data.TipCounter, 4);
            SignIn(0, 1, Fighter(CharacterType.Fighter1), Fighter(CharacterType.Fighter4));
            Assert.IsFalse(ExtendedTutorialManager.ShouldShowTip(Tips.OtherCharacter), "only characters of the fighter's kind");
        }

        [Test]
        public void AfterTheTutorialsFirstFightTheTipReadsThePlayersFighter()
        {
            // At step 1 the player (fighter 1, kind 1) meets fighter 3 (kind 3), neither with a super move.
            GameSave.SetInt((int)Data.TipCounter, 4);
            CharacterSelection.Current = Fighter(CharacterType.Fighter1);
            SignIn(0, 1, CharacterSelection.Current);
            Challenge tutorial = new Challenge(TutorialChallengeManager.TutorialChallengeId, ChallengeStatus.Two, null, null, null);
            ChallengeManager.TutorialManager.Bonus = 0;
            ChallengeManager.TutorialManager.LoadFightSetup(tutorial, null);
            Assert.AreSame(tutorial, ChallengeManager.CurrentChallenge);
            Assert.AreEqual(CharacterType.Fighter3, tutorial.Cinematic.SideB.Information.characterData.Type);
            Assert.IsFalse(ExtendedTutorialManager.ShouldShowTip(Tips.OtherCharacter), "the player owns only kind 1");
            UserManager.CurrentUser.characters.Add(Fighter(CharacterType.Fighter3));
            Assert.IsTrue(ExtendedTutorialManager.ShouldShowTip(Tips.OtherCharacter), "kind 3 differs from the player's");
        }

        [Test]
        public void TheGearShopTipIsDueUntilAnySlotHoldsAnEntry()
        {
            Assert.AreEqual(120, CharacterDatabase.LowestGearPrice, "the cheapest offer of the game data");
            CharacterInformation fighter = Fighter(CharacterType.Fighter1);
            CharacterSelection.Current = fighter;
            UserInformation user = SignIn(119, 1, fighter);
            Assert.IsFalse(ExtendedTutorialManager.ShouldShowTip(Tips.GearShop), "too few coins");
            user.coins = 120;
            Assert.IsTrue(ExtendedTutorialManager.ShouldShowTip(Tips.GearShop));
            CharacterSelection.UnequipGear(0);
            Assert.AreEqual(1, user.GetAllEquippedGear().Count, "the emptied slot is an entry");
            Assert.IsFalse(ExtendedTutorialManager.ShouldShowTip(Tips.GearShop));
            CharacterSelection.DirtyCharacters.Remove(fighter);
        }
    }
}
