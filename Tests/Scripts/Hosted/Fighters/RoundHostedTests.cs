using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameContent;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    // The round simulation's warnings in the engine log, the real character table and many seeded fights.
    [TestFixture]
    public class RoundHostedTests
    {
        int[] balance;

        [SetUp]
        public void Keep()
        {
            balance = new[]
            {
                CharacterDatabase.MinMovesPerSide, CharacterDatabase.MaxMovesPerSide, CharacterDatabase.MinHitsPerSide,
                CharacterDatabase.MaxHitsPerSide, CharacterDatabase.MinHitsPerMove, CharacterDatabase.MaxHitsPerMove,
            };
        }

        [TearDown]
        public void Restore()
        {
            SetBalance(balance[0], balance[1], balance[2], balance[3], balance[4], balance[5]);
            CharacterRoundLogic.Range = SafeRandom.Range;
        }

        static void SetBalance(int minMoves, int maxMoves, int minSide, int maxSide, int minMove, int maxMove)
        {
            CharacterDatabase.MinMovesPerSide = minMoves;
            CharacterDatabase.MaxMovesPerSide = maxMoves;
            CharacterDatabase.MinHitsPerSide = minSide;
            CharacterDatabase.MaxHitsPerSide = maxSide;
            CharacterDatabase.MinHitsPerMove = minMove;
            CharacterDatabase.MaxHitsPerMove = maxMove;
        }

        static RoundSide Side(CharacterType type, int super, int basePoints, int move)
        {
            CharacterInformation information = new CharacterInformation();
            information.characterData = CharacterDatabase.Get()[type];
            return new RoundSide(information, super, basePoints, move);
        }

        static string Kinds(List<List<RoundHit>> moves)
        {
            List<string> parts = new List<string>();
            foreach (List<RoundHit> move in moves)
            {
                string text = "";
                foreach (RoundHit hit in move)
                    text += "NPSCO"[(int)hit.Kind];
                parts.Add(text);
            }
            return string.Join(" ", parts.ToArray());
        }

        // Bounds whose lower end passes the upper one either hang (by one) or raise (by more): one warning and
        // the upper bound; one past it with room in the moves is the plain draw.
        [TestCase(2, 7, 20, 1, 3, 6, 1, TestName = "lower one past the upper, above the moves' room: no hang")]
        [TestCase(2, 12, 20, 1, 3, 6, 1, TestName = "lower far past the upper: no throw")]
        [TestCase(0, 1, 20, 1, 3, 0, 1, TestName = "no moves")]
        [TestCase(2, 5, 4, 1, 3, 5, 0, TestName = "lower one past the upper within the moves' room: as drawn")]
        [TestCase(3, 5, 20, 2, 4, -1, 0, TestName = "ordinary bounds")]
        public void HitBoundsThatLeaveNoCountAreMended(int moves, int minSide, int maxSide, int minMove, int maxMove,
            int total, int warnings)
        {
            SetBalance(1, 1, minSide, maxSide, minMove, maxMove);
            SafeRandom.Seed(moves * 100 + minSide);
            TestHost.BeginLogCapture();
            int[] hits = CharacterRoundLogic.DistributeHits(moves);
            string[] lines = TestHost.EndLogCapture();
            Assert.AreEqual(moves, hits.Length);
            int sum = 0;
            foreach (int count in hits)
            {
                Assert.That(count, Is.InRange(minMove, maxMove));
                sum += count;
            }
            if (total >= 0)
                Assert.AreEqual(total, sum);
            else
                Assert.That(sum, Is.InRange(6, 12));
            string[] expected = warnings == 1 ? new[] { CharacterRoundLogic.HitBoundsLog } : new string[0];
            Assert.AreEqual(expected, lines);
        }

        // hits, starts, wins, move points, special hits, kinds, super moves kept, the warning.
        static readonly object[] BuildCases =
        {
            new object[] { new[] { 2, 2 }, true, true, 4, 0, "NC NO", 0, CharacterRoundLogic.SuperMovesDroppedLog },
            new object[] { new[] { 2 }, true, true, 4, 0, "NO", 0, CharacterRoundLogic.SuperMovesDroppedLog },
            new object[] { new[] { 2 }, false, true, 4, 0, "NO", 0, CharacterRoundLogic.SuperMovesDroppedLog },
            new object[] { new[] { 2, 2 }, true, false, 0, 0, "NC NS", 1, null },
            new object[] { new[] { 1 }, true, true, 0, 0, "S", 1, null },
            new object[] { new[] { 2 }, false, false, 0, 2, "PS", 1, CharacterRoundLogic.SpecialHitsDroppedLog },
        };

        [TestCaseSource("BuildCases")]
        public void SuperAndSpecialHitsThatDoNotFitAreDroppedWithOneWarning(int[] hits, bool starts, bool wins, int movePoints,
            int specials, string kinds, int supersKept, string warning)
        {
            RoundSide side = Side(CharacterType.Fighter1, 10, 10, movePoints);
            RoundSide other = Side(CharacterType.Fighter2, 10, 10, 0);
            if (specials > 0)
                side.SetSpecialHitCount(0);
            Assert.AreEqual(specials, side.SpecialHits);
            SafeRandom.Seed(3);
            TestHost.BeginLogCapture();
            side.MoveHits = CharacterRoundLogic.BuildMoves(hits, starts, wins, false, side);
            CharacterRoundLogic.AssignHitValues(side, other);
            string[] lines = TestHost.EndLogCapture();
            Assert.AreEqual(kinds, Kinds(side.MoveHits));
            Assert.AreEqual(supersKept, side.SuperMoves.Count);
            Assert.AreEqual(warning == null ? new string[0] : new[] { warning }, lines);
            if (warning == CharacterRoundLogic.SpecialHitsDroppedLog)
                Assert.AreEqual(1, side.SpecialHits, "lowered by what was not placed");
        }

        static int scriptIndex;
        static int[] script;

        // The scripted draws first, then SafeRandom's.
        static int Scripted(int min, int max)
        {
            if (max - min > 1 && scriptIndex < script.Length)
                return script[scriptIndex++];
            return SafeRandom.Range(min, max);
        }

        // Six characters: r = -5 and 10 pick a side's arena, 0 and 5 the drawn character's.
        [TestCase(-5, 0, false, "StageDojo")]
        [TestCase(-5, 0, true, "StageHarbor")]
        [TestCase(10, 0, false, "StageHarbor")]
        [TestCase(10, 0, true, "StageDojo")]
        [TestCase(0, 3, false, "StageMarket")]
        [TestCase(5, 5, false, "StageForest")]
        public void TheArenaComesFromTheCharacterTable(int r, int k, bool swapFlag, string expected)
        {
            Assert.AreEqual(6, CharacterDatabase.Get().Count);
            SetBalance(2, 2, 0, 100, 2, 2);
            SafeRandom.Seed(11);
            script = new[] { r, k };
            scriptIndex = 0;
            CharacterRoundLogic.Range = Scripted;
            MatchSetup setup = new MatchSetup(Side(CharacterType.Fighter1, 5, 20, 0), Side(CharacterType.Fighter2, 5, 20, 0),
                swapFlag, true);
            Assert.AreEqual(expected, setup.SceneName);
        }

        [Test]
        public void APowerlessSecondSideStillDrawsTheArena()
        {
            SafeRandom.Seed(11);
            script = new[] { 10 };
            scriptIndex = 0;
            CharacterRoundLogic.Range = Scripted;
            MatchSetup setup = new MatchSetup(Side(CharacterType.Fighter1, 5, 20, 0), Side(CharacterType.Fighter3, 0, 0, 0),
                false, false);
            Assert.AreEqual("StageTemple", setup.SceneName);
            Assert.IsTrue(setup.AStarts);
            Assert.AreEqual(0, setup.SideA.SpecialHits);
            Assert.AreEqual(1, setup.Moves.Count);
        }

        [Test]
        public void AThousandSeededFightsEndWellFormed()
        {
            string[] known =
            {
                CharacterRoundLogic.HitBoundsLog, CharacterRoundLogic.SuperMovesDroppedLog, CharacterRoundLogic.SpecialHitsDroppedLog,
            };
            CharacterType[] types = { CharacterType.Fighter1, CharacterType.Fighter2, CharacterType.Fighter3,
                CharacterType.Fighter4, CharacterType.Fighter5, CharacterType.Fighter6 };
            TestHost.BeginLogCapture();
            for (int seed = 0; seed < 1000; ++seed)
            {
                SafeRandom.Seed(seed);
                int minMoves = SafeRandom.Range(1, 5);
                int minMove = SafeRandom.Range(1, 4);
                int minSide = SafeRandom.Range(0, 13);
                SetBalance(minMoves, minMoves + SafeRandom.Range(0, 4), minSide, minSide + SafeRandom.Range(0, 21), minMove,
                    minMove + SafeRandom.Range(0, 4));
                RoundSide a = Side(types[SafeRandom.Range(0, 6)], SafeRandom.Range(0, 20), SafeRandom.Range(0, 60),
                    SafeRandom.Range(-2, 10));
                bool emptyB = SafeRandom.Range(0, 10) == 0;
                RoundSide b = emptyB ? Side(types[SafeRandom.Range(0, 6)], 0, 0, 0)
                    : Side(types[SafeRandom.Range(0, 6)], SafeRandom.Range(0, 20), SafeRandom.Range(1, 60), SafeRandom.Range(-2, 10));
                bool aWins = SafeRandom.Range(0, 2) == 1;
                MatchSetup setup = new MatchSetup(a, b, aWins, SafeRandom.Range(0, 2) == 1);
                string at = "seed " + seed;
                RoundSide winner = emptyB || aWins ? a : b;
                Assert.IsTrue(setup.Moves.Count > 0, at);
                Assert.AreSame(winner.MoveHits[winner.MoveHits.Count - 1], setup.Moves[setup.Moves.Count - 1], at);
                foreach (List<RoundHit> move in setup.Moves)
                    Assert.That(move.Count, Is.InRange(emptyB ? 1 : CharacterDatabase.MinHitsPerMove, CharacterDatabase.MaxHitsPerMove), at);
                Cinematic cinematic = new Cinematic(setup);
                int ends = 0;
                foreach (CinematicStep step in cinematic.Steps)
                {
                    if ((step.Flags & (CinematicStepFlags.FinalHit | CinematicStepFlags.SuperEndsFight)) != 0)
                        ends += 1;
                }
                Assert.AreEqual(1, ends, at);
            }
            foreach (string line in TestHost.EndLogCapture())
                Assert.Contains(line, known);
        }
    }

    [TestFixture]
    public class ChallengeTextTests
    {
        Action restore;

        [SetUp]
        public void Install()
        {
            FakeSocialManager social = new FakeSocialManager();
            restore = FakeSocialManager.Install(social);
            social.Add(new Friend(new FakeSocialUser { Id = "fb1", Name = "Rin Tal" }, "u1"));
        }

        [TearDown]
        public void Restore()
        {
            restore();
        }

        [TestCase("u1", "ignored", 5, "c7 | Five | RIN TAL | 12", TestName = "a friend's name")]
        [TestCase("u9", "bob", -4, "c7 | Minus4 | BOB | 12", TestName = "the stored name")]
        [TestCase("u9", "bob", 9, "c7 | 9 | BOB | 12", TestName = "an unknown status by its number")]
        public void TheTextJoinsIdStatusOwnerAndValue(string userId, string name, int status, string expected)
        {
            Challenge challenge = new Challenge("c7", (ChallengeStatus)status, new ChallengeOpponent(userId, name, 12), null, null);
            Assert.AreEqual(expected, challenge.ToString());
        }
    }
}
