using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Fighters
{
    [TestFixture]
    public class RoundSimulationTests
    {
        RoundState state;

        [SetUp]
        public void SetUp()
        {
            state = new RoundState();
        }

        [TearDown]
        public void TearDown()
        {
            state.Dispose();
        }

        static RoundSide Side(int super, int basePoints, int move)
        {
            return new RoundSide(RoundState.Fighter(CharacterType.Fighter1, "Arena1", null), super, basePoints, move);
        }

        static RecordingRange Script(params int[] results)
        {
            RecordingRange range = new RecordingRange(results);
            CharacterRoundLogic.Range = range.Draw;
            return range;
        }

        [TestCase(10, 20, 0, 0, 30)]
        [TestCase(10, 20, 5, 1, 35)]
        [TestCase(0, 0, -3, 0, -3)]
        [TestCase(0, 0, 0, 0, 0)]
        public void ASideHasOneSuperMoveAndAShowOffOnlyForMovePoints(int super, int basePoints, int move, int showOffs, int total)
        {
            RoundSide side = Side(super, basePoints, move);
            Assert.AreEqual(1, side.SuperMoves.Count);
            Assert.AreEqual((float)super, side.SuperMoves[0].Points);
            Assert.AreEqual(0.0f, side.SuperMoves[0].CounterPoints);
            Assert.AreEqual(showOffs, side.MoveShowOffs.Count);
            if (showOffs == 1)
                Assert.AreEqual((float)move, side.MoveShowOffs[0].Points);
            Assert.AreEqual(total, side.TotalPoints);
            Assert.AreEqual(0, side.TotalHits);
            Assert.AreEqual(0, side.SpecialHits);
            Assert.IsEmpty(side.MoveHits);
            Assert.IsEmpty(side.CounteredMoves);
        }

        // Exactly 80 % gives 1 - 0.8f, just below 0.2; 0 points divide to an infinity or NaN.
        [TestCase(30, 24, 1)]
        [TestCase(30, 23, 2)]
        [TestCase(10, 0, 2)]
        [TestCase(10, 20, 1)]
        [TestCase(0, 5, 1)]
        [TestCase(0, 0, 2)]
        [TestCase(0, -5, 2)]
        public void SpecialHitCountFollowsThePointRatio(int own, int opponent, int expected)
        {
            RoundSide side = Side(0, own, 0);
            side.SetSpecialHitCount(opponent);
            Assert.AreEqual(expected, side.SpecialHits);
        }

        [Test]
        public void DistributedHitsStayInTheSideAndMoveBounds()
        {
            RoundState.SetBalance(1, 1, 5, 20, 2, 4);
            for (int seed = 0; seed < 200; ++seed)
            {
                SafeRandom.Seed(seed);
                RecordingRange range = RecordingRange.Seeded();
                CharacterRoundLogic.Range = range.Draw;
                int[] hits = CharacterRoundLogic.DistributeHits(3);
                Assert.AreEqual(new[] { 6, 13 }, new[] { range.Calls[0][0], range.Calls[0][1] }, "seed " + seed);
                int total = 0;
                foreach (int count in hits)
                {
                    Assert.That(count, Is.InRange(2, 4), "seed " + seed);
                    total += count;
                }
                Assert.AreEqual(range.Calls[0][2], total, "seed " + seed);
                Assert.That(total, Is.InRange(6, 12));
                for (int i = 1; i < range.Calls.Count; ++i)
                    Assert.AreEqual(new[] { 0, 3 }, new[] { range.Calls[i][0], range.Calls[i][1] });
            }
        }

        // Fight order as "a:kinds b:kinds ..."; one hit per move, the loser's super move on the scripted move.
        [TestCase(true, true, 2, "a:C b:C a:C b:C a:C b:S a:S", TestName = "a starts and wins: a makes n + 1 moves")]
        [TestCase(false, true, 2, "b:C a:C b:C a:C b:S a:S", TestName = "b starts, a wins: n moves each")]
        [TestCase(true, false, 2, "a:C b:C a:C b:C a:S b:S", TestName = "a starts, b wins: n moves each")]
        [TestCase(false, false, 1, "b:C a:C b:C a:S b:C a:C b:S", TestName = "neither: b makes n + 1 moves")]
        public void MovesAlternateAndTheWinnerMovesLast(bool aStarts, bool aWins, int loserSuper, string expected)
        {
            RoundState.SetBalance(3, 3, 0, 100, 1, 1);
            RoundSide a = Side(10, 10, 0);
            RoundSide b = Side(10, 10, 0);
            // Range(3, 4) and the hit totals take no entry; the starting loser draws from 1.
            RecordingRange range = Script(loserSuper);
            List<List<RoundHit>> moves = CharacterRoundLogic.SimulateRound(a, b, aStarts, aWins);
            List<string> order = new List<string>();
            foreach (List<RoundHit> move in moves)
            {
                string owner = a.MoveHits.Contains(move) ? "a" : "b";
                order.Add(owner + ":" + RoundState.Kinds(new List<List<RoundHit>> { move }));
            }
            Assert.AreEqual(expected, string.Join(" ", order.ToArray()));
            Assert.AreEqual(new[] { 3, 4, 3 }, range.Calls[0]);
            Assert.AreEqual(0, range.Left);
        }

        // b without points: a makes one move of one hit, built as a winner's (here its super finisher).
        [Test]
        public void AnEmptySecondSideGivesOneMoveOfOneHitByTheFirst()
        {
            RoundState.SetBalance(3, 5, 0, 100, 2, 4);
            RoundSide a = Side(10, 10, 0);
            RoundSide b = Side(0, 0, 0);
            RecordingRange range = Script();
            List<List<RoundHit>> moves = CharacterRoundLogic.SimulateRound(a, b, false, false);
            Assert.AreEqual(1, moves.Count);
            Assert.AreSame(a.MoveHits[0], moves[0]);
            Assert.AreEqual("S", RoundState.Kinds(moves));
            Assert.AreEqual(1, a.TotalHits);
            Assert.IsEmpty(b.MoveHits);
            Assert.IsEmpty(range.Calls);
        }

        [TestCase(1)]
        [TestCase(2)]
        public void AWinnerWithAShowOffFinishesWithItAndPutsItsSuperOnALaterCounteredMove(int drawn)
        {
            RoundSide side = Side(10, 10, 4);
            RecordingRange range = Script(drawn);
            List<List<RoundHit>> moves = CharacterRoundLogic.BuildMoves(new[] { 1, 1, 1, 1 }, true, true, false, side);
            string[] expected = { "", "C S C O", "C C S O" };
            Assert.AreEqual(expected[drawn], RoundState.Kinds(moves));
            Assert.AreEqual(new[] { 1, 3, drawn }, range.Calls[0], "the opening move is never drawn");
            Assert.AreSame(side.MoveShowOffs[0], moves[3][0].ShowOff);
            Assert.AreSame(side.SuperMoves[0], moves[drawn][0].ShowOff);
            Assert.AreEqual(new List<int> { 0, 3 - drawn }, side.CounteredMoves);
        }

        // The same style keeps the super finisher to a winner of one move.
        [TestCase(false, 2, "C S")]
        [TestCase(true, 2, "S N")]
        [TestCase(true, 1, "S")]
        public void TheSuperFinisherNeedsDifferentStylesOrASingleMove(bool sameStyle, int moveCount, string expected)
        {
            RoundSide side = Side(10, 10, 0);
            Script();
            int[] hits = new int[moveCount];
            for (int i = 0; i < moveCount; ++i)
                hits[i] = 1;
            Assert.AreEqual(expected, RoundState.Kinds(CharacterRoundLogic.BuildMoves(hits, false, true, sameStyle, side)));
        }

        [Test]
        public void SameStyleIsTheSameStyleRecord()
        {
            RoundState.SetBalance(2, 2, 0, 100, 1, 1);
            RockPaperScissorsData style = RoundState.Style();
            RoundSide a = new RoundSide(RoundState.Fighter(CharacterType.Fighter1, "Arena1", style), 10, 10, 0);
            RoundSide b = new RoundSide(RoundState.Fighter(CharacterType.Fighter2, "Arena2", style), 10, 10, 0);
            Script();
            // a wins with two moves: the same style keeps its super off the finish, on its countered move.
            CharacterRoundLogic.SimulateRound(a, b, false, true);
            Assert.AreEqual("S N", RoundState.Kinds(a.MoveHits));
        }

        [Test]
        public void SpecialHitsGoToDrawnPlainHits()
        {
            RoundSide side = Side(10, 10, 0);
            side.SetSpecialHitCount(100);
            side.SetSpecialHitCount(0);
            Assert.AreEqual(2, side.SpecialHits);
            // The super move on countered entry 1; plain hits: move 0 {0, 1}, move 1 {0}. Draw move entry 1 (move 1,
            // its only hit), then the one left, move 0, and its hit 1.
            RecordingRange range = Script(1, 1, 1);
            List<List<RoundHit>> moves = CharacterRoundLogic.BuildMoves(new[] { 3, 2 }, false, false, false, side);
            Assert.AreEqual("NPC PS", RoundState.Kinds(moves));
            int[][] calls = { new[] { 0, 2, 1 }, new[] { 0, 2, 1 }, new[] { 0, 1, 0 }, new[] { 0, 1, 0 }, new[] { 0, 2, 1 } };
            Assert.AreEqual(calls, range.Calls.ToArray());
            Assert.AreEqual(2, side.SpecialHits);
            Assert.AreEqual(5, side.TotalHits);
        }

        [Test]
        public void OnEqualPointsTheSecondBarIsScaledDown()
        {
            RoundSide a = Side(0, 9, 0);
            RoundSide b = Side(0, 9, 0);
            a.MoveHits = new List<List<RoundHit>> { new List<RoundHit> { new RoundHit(RoundHitKind.Normal) } };
            b.MoveHits = new List<List<RoundHit>> { new List<RoundHit> { new RoundHit(RoundHitKind.Normal) } };
            a.TotalHits = 1;
            b.TotalHits = 1;
            CharacterRoundLogic.AssignHitValues(a, b);
            Assert.AreEqual(1.0f, a.MoveHits[0][0].Value);
            Assert.AreEqual(0x3f666c4du, RoundState.Bits(b.MoveHits[0][0].Value), "10 / (10 * 1.111f)");
            Assert.That(b.MoveHits[0][0].Value, Is.EqualTo(0.9f).Within(0.0001f));
        }

        [Test]
        public void ABarWithNoFillingHitsGivesAnInfinityNotAnError()
        {
            RoundSide a = Side(0, 9, 0);
            RoundSide b = Side(0, 4, 0);
            a.MoveHits = new List<List<RoundHit>> { new List<RoundHit> { new RoundHit(RoundHitKind.Normal) } };
            a.TotalHits = 1;
            a.SpecialHits = 1;
            CharacterRoundLogic.AssignHitValues(a, b);
            Assert.IsTrue(float.IsPositiveInfinity(a.MoveHits[0][0].Value));
        }

        // A super move with counter points gives the other side a bar hit: it counts in the other's units and
        // gets its own counter value.
        [Test]
        public void CounterPointsOfASuperMoveFillTheOtherBar()
        {
            RoundSide a = Side(10, 9, 0);
            RoundSide b = Side(0, 4, 0);
            a.SuperMoves[0].CounterPoints = 3.0f;
            RoundHit super = new RoundHit(RoundHitKind.SuperMove);
            super.ShowOff = a.SuperMoves[0];
            a.MoveHits = new List<List<RoundHit>> { new List<RoundHit> { super } };
            b.MoveHits = new List<List<RoundHit>> { new List<RoundHit> { new RoundHit(RoundHitKind.Normal) } };
            a.TotalHits = 1;
            b.TotalHits = 1;
            CharacterRoundLogic.AssignHitValues(a, b);
            // unit(a) = 10 / 1, unit(b) = 5 / 2; scale(a) = 20, scale(b) = 5 * 4 = 20.
            Assert.AreEqual(1.0f, super.Value);
            Assert.AreEqual(0x3e8ccccdu, RoundState.Bits(a.SuperMoves[0].CounterValue), "(2.5 + 3) / 20");
            Assert.AreEqual(0.125f, b.MoveHits[0][0].Value);
        }

        // The hand-worked fight: balance moves 2..3, hits per side 3..8, per move 1..3; a (super 10, base 20)
        // against b (super 5, base 15, move show-off 4); a wins, b starts; two characters.
        static readonly int[][] HandCalls =
        {
            new[] { -5, 7, 1 }, new[] { 0, 2, 1 }, // the arena: r = 1, character type 2
            new[] { 2, 4, 2 }, // n
            new[] { 3, 7, 5 }, new[] { 0, 2, 0 }, new[] { 0, 2, 0 }, new[] { 0, 2, 0 }, new[] { 0, 2, 1 }, // b's hits: 3, 2
            new[] { 1, 2, 1 }, // b's super move on countered move entry 1
            new[] { 0, 2, 1 }, new[] { 0, 1, 0 }, // b's special hit: move 1, hit 0
            new[] { 3, 7, 3 }, new[] { 0, 2, 1 }, // a's hits: 1, 2
            new[] { 0, 1, 0 }, new[] { 0, 1, 0 }, // a's special hit: move 1, hit 0
        };

        static MatchSetup HandFight(out RecordingRange range)
        {
            RoundState.SetBalance(2, 3, 3, 8, 1, 3);
            RoundState.SetCharacters(2);
            RoundSide a = new RoundSide(RoundState.Fighter(CharacterType.Fighter1, "Arena1", null), 10, 20, 0);
            RoundSide b = new RoundSide(RoundState.Fighter(CharacterType.Fighter2, "Arena2", null), 5, 15, 4);
            range = Script(1, 1, 2, 5, 0, 0, 0, 1, 1, 3, 1);
            return new MatchSetup(a, b, true, false);
        }

        [Test]
        public void TheHandWorkedFightMatchesItsDrawsMovesAndValues()
        {
            RecordingRange range;
            MatchSetup setup = HandFight(out range);
            Assert.AreEqual(HandCalls, range.Calls.ToArray());
            Assert.AreEqual(0, range.Left);
            Assert.AreEqual("Arena2", setup.SceneName);
            Assert.AreEqual(1, setup.SideA.SpecialHits, "exactly 80 %");
            Assert.AreEqual(1, setup.SideB.SpecialHits);
            Assert.AreEqual("NNC C PS PS", RoundState.Kinds(setup.Moves));
            Assert.AreSame(setup.SideB.MoveHits[0], setup.Moves[0]);
            Assert.AreSame(setup.SideA.MoveHits[1], setup.Moves[3]);
            // unit(a) = 21 / 2, unit(b) = 16 / 4; scale(a) = 31, scale(b) = 25 * 1.24f = 31.
            uint[][] bits =
            {
                new uint[] { 0x3e042108, 0x3e042108, 0x3ead6b5b }, // 4/31, 4/31, a's bar 10.5/31
                new uint[] { 0x3e042108 }, // b's bar 4/31
                new uint[] { 0, 0x3e94a529 }, // (4 + 5)/31
                new uint[] { 0, 0x3f294a53 }, // (10.5 + 10)/31
            };
            for (int i = 0; i < bits.Length; ++i)
            {
                for (int j = 0; j < bits[i].Length; ++j)
                    Assert.AreEqual(bits[i][j], RoundState.Bits(setup.Moves[i][j].Value), "move " + i + " hit " + j);
            }
            Assert.AreEqual(5, setup.SideB.TotalHits);
            Assert.AreEqual(3, setup.SideA.TotalHits);
            Assert.AreEqual(new List<int> { 0 }, setup.SideB.CounteredMoves);
            Assert.AreEqual(new List<int> { 0 }, setup.SideA.CounteredMoves);
            Assert.AreEqual(0.0f, setup.SideA.SuperMoves[0].CounterValue);
        }

        [Test]
        public void TheHandWorkedFightsCinematic()
        {
            RecordingRange range;
            MatchSetup setup = HandFight(out range);
            Cinematic cinematic = new Cinematic(setup);
            int[] flags = { 4, 4, 2, 2, 1, 8 + 32 + 256, 1, 8 + 64 + 256 };
            uint[] progress = { 0x3eaaaaab, 0x3f2aaaab, 0x3f800000, 0x3f800000, 0x3f000000, 0x3f800000, 0x3f000000, 0x3f800000 };
            string attackers = "bbbabbaa";
            Assert.AreEqual(flags.Length, cinematic.Steps.Count);
            for (int i = 0; i < flags.Length; ++i)
            {
                CinematicStep step = cinematic.Steps[i];
                Assert.AreEqual(flags[i], (int)step.Flags, "step " + i);
                Assert.AreEqual(progress[i], RoundState.Bits(step.Progress), "step " + i);
                Assert.AreSame(attackers[i] == 'a' ? setup.SideA : setup.SideB, step.Attacker, "step " + i);
                Assert.AreSame(attackers[i] == 'a' ? setup.SideB : setup.SideA, step.Defender, "step " + i);
                Assert.AreSame(setup, step.Setup);
            }
            Assert.AreEqual("Arena2", cinematic.SceneName);
            Assert.IsTrue(cinematic.AWins);
        }

        [Test]
        public void TheSameSeedGivesTheSameFight()
        {
            RoundState.SetBalance(2, 4, 4, 14, 3, 5);
            RoundState.SetCharacters(6);
            string first = null;
            for (int run = 0; run < 2; ++run)
            {
                SafeRandom.Seed(1234);
                RoundSide a = new RoundSide(RoundState.Fighter(CharacterType.Fighter3, "Arena3", null), 12, 40, 0);
                RoundSide b = new RoundSide(RoundState.Fighter(CharacterType.Fighter5, "Arena5", null), 8, 35, 6);
                Cinematic cinematic = new Cinematic(new MatchSetup(a, b, false, SafeRandom.Range(0, 2) == 1));
                List<string> steps = new List<string>();
                foreach (CinematicStep step in cinematic.Steps)
                {
                    steps.Add((step.Attacker == a ? "a" : "b") + (int)step.Flags + ":" + RoundState.Bits(step.Hit.Value) + ":"
                        + RoundState.Bits(step.Progress));
                }
                string text = cinematic.SceneName + " " + string.Join(" ", steps.ToArray());
                if (first == null)
                    first = text;
                else
                    Assert.AreEqual(first, text);
            }
        }
    }
}
