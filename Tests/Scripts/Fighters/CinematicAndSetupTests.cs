using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Fighters
{
    [TestFixture]
    public class MatchSetupTests
    {
        RoundState state;

        [SetUp]
        public void SetUp()
        {
            state = new RoundState();
            // Two moves of two hits: every side has room for its super move and special hits.
            RoundState.SetBalance(2, 2, 0, 100, 2, 2);
            RoundState.SetCharacters(4);
        }

        [TearDown]
        public void TearDown()
        {
            state.Dispose();
        }

        static RoundSide Side(CharacterType type, int basePoints)
        {
            return new RoundSide(RoundState.Fighter(type, "Own" + (int)type, null), 0, basePoints, 0);
        }

        // N = 4: r from -5 to 8; k + 1 names the character when 0 <= r < 4.
        [TestCase(-5, false, "Own1")]
        [TestCase(-5, true, "Own2")]
        [TestCase(-1, false, "Own1")]
        [TestCase(8, false, "Own2")]
        [TestCase(8, true, "Own1")]
        [TestCase(4, false, "Own2")]
        [TestCase(0, false, "Arena3")]
        [TestCase(3, true, "Arena3")]
        public void TheArenaFollowsTheDraw(int r, bool swapFlag, string expected)
        {
            bool drawsK = r >= 0 && r < 4;
            RecordingRange range = drawsK ? new RecordingRange(r, 2) : new RecordingRange(r);
            range.ThenSeeded = true;
            CharacterRoundLogic.Range = range.Draw;
            MatchSetup setup = new MatchSetup(Side(CharacterType.Fighter1, 10), Side(CharacterType.Fighter2, 10), swapFlag, true);
            Assert.AreEqual(expected, setup.SceneName);
            Assert.AreEqual(new[] { -5, 9, r }, range.Calls[0]);
            Assert.AreEqual(drawsK ? new[] { 0, 4, 2 } : new[] { 2, 3, 2 }, range.Calls[1], "k, else the move count");
        }

        [TestCase(true)]
        [TestCase(false)]
        public void BothSidesAreRatedAndTheFlagsKept(bool orderFlag)
        {
            RecordingRange range = new RecordingRange(-1);
            range.ThenSeeded = true;
            CharacterRoundLogic.Range = range.Draw;
            RoundSide first = Side(CharacterType.Fighter1, 30);
            RoundSide second = Side(CharacterType.Fighter2, 10);
            MatchSetup setup = new MatchSetup(first, second, true, orderFlag);
            Assert.AreEqual(2, first.SpecialHits);
            Assert.AreEqual(1, second.SpecialHits);
            Assert.AreEqual(orderFlag, setup.AStarts);
            Assert.IsTrue(setup.AWins);
            Assert.AreSame(first, setup.SideA);
            Assert.AreSame(second, setup.SideB);
            Assert.AreSame(setup.fightPlan, setup.Moves);
            Assert.AreSame(setup.Moves[setup.Moves.Count - 1], first.MoveHits[first.MoveHits.Count - 1], "a wins");
        }

        [TestCase(false)]
        [TestCase(true)]
        public void ASecondSideWithoutPowerIsNotRatedAndTheFirstStarts(bool orderFlag)
        {
            RecordingRange range = new RecordingRange(-5);
            CharacterRoundLogic.Range = range.Draw;
            RoundSide first = Side(CharacterType.Fighter1, 30);
            RoundSide second = Side(CharacterType.Fighter2, 0);
            MatchSetup setup = new MatchSetup(first, second, false, orderFlag);
            Assert.IsTrue(setup.orderFlag);
            Assert.AreEqual(0, first.SpecialHits);
            Assert.AreEqual(0, second.SpecialHits);
            Assert.AreEqual("Own1", setup.SceneName);
            Assert.AreEqual(1, range.Calls.Count, "the arena's draw only");
            Assert.AreEqual(1, setup.Moves.Count);
        }
    }

    [TestFixture]
    public class CinematicTests
    {
        RoundState state;

        [SetUp]
        public void SetUp()
        {
            state = new RoundState();
            RoundState.SetBalance(1, 1, 0, 100, 1, 1);
            RoundState.SetCharacters(2);
        }

        [TearDown]
        public void TearDown()
        {
            state.Dispose();
        }

        // A record whose moves are given (kinds per move, letters as in RoundState.Kinds; '9' an unknown kind).
        static MatchSetup Record(bool aStarts, string moves)
        {
            CharacterRoundLogic.Range = new RecordingRange(-1).Draw;
            RoundSide a = new RoundSide(RoundState.Fighter(CharacterType.Fighter1, "Own1", null), 0, 10, 0);
            RoundSide b = new RoundSide(RoundState.Fighter(CharacterType.Fighter2, "Own2", null), 0, 0, 0);
            MatchSetup setup = new MatchSetup(a, b, true, true);
            setup.orderFlag = aStarts;
            setup.fightPlan = new List<List<RoundHit>>();
            foreach (string move in moves.Split(new[] { ' ' }, StringSplitOptions.RemoveEmptyEntries))
            {
                List<RoundHit> hits = new List<RoundHit>();
                foreach (char letter in move)
                    hits.Add(new RoundHit(KindOf(letter)));
                setup.fightPlan.Add(hits);
            }
            return setup;
        }

        static RoundHitKind KindOf(char letter)
        {
            switch (letter)
            {
                case 'N': return RoundHitKind.Normal;
                case 'P': return RoundHitKind.Special;
                case 'S': return RoundHitKind.SuperMove;
                case 'C': return RoundHitKind.Countered;
                case 'O': return RoundHitKind.ShowOff;
                default: return (RoundHitKind)9;
            }
        }

        static int[] Flags(Cinematic cinematic)
        {
            List<int> flags = new List<int>();
            foreach (CinematicStep step in cinematic.Steps)
                flags.Add((int)step.Flags);
            return flags.ToArray();
        }

        [TestCase("NPC CN", new[] { 4, 1, 2, 2, 4 + 128 }, TestName = "a last Normal hit alone carries 128")]
        [TestCase("NC NO", new[] { 4, 2, 4, 16 + 128 }, TestName = "a last show-off carries 128")]
        [TestCase("NC NC", new[] { 4, 2, 4, 2 + 128 }, TestName = "a last Countered hit carries 128")]
        [TestCase("NS NS", new[] { 4, 8 + 32 + 256, 4, 8 + 64 + 256 }, TestName = "a super at the end of the last move: 328, no 128")]
        [TestCase("SN 9", new[] { 8, 4, 4 + 128 }, TestName = "a super not ending its move, an unknown kind counts as Normal")]
        [TestCase("PN", new[] { 1, 4 + 128 }, TestName = "special")]
        public void FlagsFollowTheKindAndThePlace(string moves, int[] expected)
        {
            Assert.AreEqual(expected, Flags(new Cinematic(Record(true, moves))));
        }

        [Test]
        public void ARecordWithoutMovesHasNoSteps()
        {
            Cinematic cinematic = new Cinematic(Record(true, ""));
            Assert.IsEmpty(cinematic.Steps);
            Assert.AreEqual("Own2", cinematic.SceneName);
        }

        [TestCase(4, new uint[] { 0x3e800000, 0x3f000000, 0x3f400000, 0x3f800000 })]
        [TestCase(10, new uint[] { 0x3dcccccd, 0x3e4ccccd, 0x3e99999a, 0x3ecccccd, 0x3f000000, 0x3f19999a, 0x3f333334,
            0x3f4cccce, 0x3f666668, 0x3f800001 })]
        public void ProgressGrowsByOneStepInFloat(int hits, uint[] expected)
        {
            Cinematic cinematic = new Cinematic(Record(true, new string('N', hits)));
            uint[] bits = new uint[cinematic.Steps.Count];
            for (int i = 0; i < bits.Length; ++i)
                bits[i] = RoundState.Bits(cinematic.Steps[i].Progress);
            Assert.AreEqual(expected, bits, "ten hits end at 1.0000001f, not 1.0");
        }

        [TestCase(true)]
        [TestCase(false)]
        public void TheOpeningSideAttacksFirstAndTheSidesAlternate(bool aStarts)
        {
            MatchSetup setup = Record(aStarts, "N N N");
            Cinematic cinematic = new Cinematic(setup);
            RoundSide first = aStarts ? cinematic.SideA : cinematic.SideB;
            RoundSide second = aStarts ? cinematic.SideB : cinematic.SideA;
            Assert.AreSame(setup.SideA, cinematic.SideA);
            Assert.AreSame(first, cinematic.Steps[0].Attacker);
            Assert.AreSame(second, cinematic.Steps[0].Defender);
            Assert.AreSame(second, cinematic.Steps[1].Attacker);
            Assert.AreSame(first, cinematic.Steps[2].Attacker);
            Assert.AreSame(setup.Moves[1][0], cinematic.Steps[1].Hit);
        }
    }

    [TestFixture]
    public class ChallengeTests
    {
        [TestCase(-4, 4)]
        [TestCase(-3, 8)]
        [TestCase(-2, 8)]
        [TestCase(-1, 7)]
        [TestCase(0, 5)]
        [TestCase(1, 1)]
        [TestCase(2, 4)]
        [TestCase(3, 6)]
        [TestCase(4, 2)]
        [TestCase(5, 3)]
        [TestCase(7, 8)]
        [TestCase(-5, 8)]
        public void TheRankFollowsTheStatus(int status, int rank)
        {
            Assert.AreEqual(rank, new Challenge("c1", (ChallengeStatus)status, null, null, null).SortRank);
            Assert.AreEqual(0, new Challenge(TutorialChallengeManager.TutorialChallengeId, (ChallengeStatus)status, null, null, null).SortRank);
        }

        [Test]
        public void MissingPartsGetTheirDefaults()
        {
            Challenge challenge = new Challenge("c1", ChallengeStatus.One, null, null, null);
            Assert.AreEqual(string.Empty, challenge.Participant.UserId);
            Assert.AreEqual(string.Empty, challenge.Participant.DisplayName);
            Assert.AreEqual(0, challenge.Participant.Value);
            Assert.IsEmpty(challenge.Entries);
            Assert.AreSame(ChallengeCategory.Second, challenge.Category);
            Assert.IsNull(challenge.Cinematic);
            Assert.AreEqual(0, challenge.CountMarked());
            Assert.AreEqual(0, challenge.CountUnmarked());
            challenge.Entries = null;
            Assert.AreEqual(0, challenge.CountMarked());
            Assert.AreEqual(0, challenge.CountUnmarked());
        }

        [Test]
        public void EntriesAreCountedByTheirFlag()
        {
            List<ChallengeEntry> entries = new List<ChallengeEntry>
            {
                new ChallengeEntry(1, 2, true), new ChallengeEntry(3, 4, false), new ChallengeEntry(5, 6, true),
            };
            Challenge challenge = new Challenge("c1", ChallengeStatus.One, null, entries, ChallengeCategory.First);
            Assert.AreEqual(2, challenge.CountMarked());
            Assert.AreEqual(1, challenge.CountUnmarked());
        }

        [Test]
        public void SortingGoesByCategoryThenRank()
        {
            Challenge rivalsBuiltIn = new Challenge(TutorialChallengeManager.TutorialChallengeId, ChallengeStatus.Minus1, null, null,
                ChallengeCategory.Second);
            Challenge friendsLast = new Challenge("f1", ChallengeStatus.Minus3, null, null, ChallengeCategory.First);
            Challenge friendsFirst = new Challenge("f2", ChallengeStatus.One, null, null, ChallengeCategory.First);
            Challenge rivalsFive = new Challenge("r1", ChallengeStatus.Five, null, null, ChallengeCategory.Second);
            List<Challenge> list = new List<Challenge> { rivalsFive, friendsLast, rivalsBuiltIn, friendsFirst };
            list.Sort();
            Assert.AreEqual(new[] { friendsFirst, friendsLast, rivalsBuiltIn, rivalsFive }, list.ToArray());
            Assert.Greater(rivalsBuiltIn.CompareTo(friendsLast), 0, "category before rank");
            Challenge changed = new Challenge("r2", ChallengeStatus.One, null, null, ChallengeCategory.Second);
            changed.Status = ChallengeStatus.Minus3;
            Assert.AreEqual(1, changed.SortRank, "not recomputed");
        }
    }
}
