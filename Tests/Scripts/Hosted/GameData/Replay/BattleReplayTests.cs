using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Flurry;

namespace Nerra.Tests.Scripts.Hosted.GameData.Replay
{
    // Replays staged on the sample fight stage with the sample fighters (Kenji on the left, Mira on the right),
    // frames at a fixed frame time, the analytics stand-in recording; in a host of its own, as the stage's load
    // replaces the sample scene.
    [TestFixture, Category("OwnHost")]
    public class BattleReplayTests
    {
        const string Dojo = "StageDojo";
        const int MaxFrames = 3000;

        readonly List<string> raised = new List<string>();
        readonly Dictionary<CharacterData, RockPaperScissorsData> styles = new Dictionary<CharacterData, RockPaperScissorsData>();
        readonly List<KeyValuePair<Anim, List<AnimTriggerFrame>>> templates = new List<KeyValuePair<Anim, List<AnimTriggerFrame>>>();
        Action<Action> pause;
        Action pauseDone;

        [TestFixtureSetUp]
        public void TheStageIsLoaded()
        {
            ServiceObjectStartup.Initialize();
            if (MainCameraRig.Instance == null)
                MainCameraRig.Create();
            StageHolder.Instance.LoadStage(Dojo, null, false);
            Clock.RunUntil(() => Application.loadedLevelName == Dojo && StageHolder.Instance.PendingLoaded == null, 40,
                "the stage's load");
            Assert.IsNotNull(StageHolder.Instance.CurrentStage);
        }

        [SetUp]
        public void Listening()
        {
            Time.timeScale = 1.0f;
            GameSpeedManager.SetSpeed(1.0f);
            Clock.Settle();
            raised.Clear();
            TestAds.Reset();
            TestAnalytics.Forget();
            FlurryPlugin.Init("key", false, "");
            BattleReplay.FightStarted += OnFightStarted;
            BattleReplay.FightEnded += OnFightEnded;
            BattleReplay.FightResult += OnFightResult;
            BattleReplay.FightQuit += OnFightQuit;
            BattleReplay.ClashResolved += OnClash;
            BattleReplay.LeftValueChanged += OnLeftValue;
            BattleReplay.RightValueChanged += OnRightValue;
            BattleReplay.LeftShowOff += OnLeftShowOff;
            BattleReplay.RightShowOff += OnRightShowOff;
            BattleReplay.LeftSuperMove += OnLeftSuperMove;
            BattleReplay.RightSuperMove += OnRightSuperMove;
            pause = done => { raised.Add("pause"); pauseDone = done; };
        }

        [TearDown]
        public void StopAndPutBack()
        {
            BattleReplay.FightStarted -= OnFightStarted;
            BattleReplay.FightEnded -= OnFightEnded;
            BattleReplay.FightResult -= OnFightResult;
            BattleReplay.FightQuit -= OnFightQuit;
            BattleReplay.ClashResolved -= OnClash;
            BattleReplay.LeftValueChanged -= OnLeftValue;
            BattleReplay.RightValueChanged -= OnRightValue;
            BattleReplay.LeftShowOff -= OnLeftShowOff;
            BattleReplay.RightShowOff -= OnRightShowOff;
            BattleReplay.LeftSuperMove -= OnLeftSuperMove;
            BattleReplay.RightSuperMove -= OnRightSuperMove;
            BattleReplay.SuperMovePause -= pause;
            BattleReplay.Stop();
            // What the last replay had started settles before the next test.
            Clock.RunFor(1.0f);
            foreach (KeyValuePair<CharacterData, RockPaperScissorsData> style in styles)
                style.Key.Style = style.Value;
            styles.Clear();
            foreach (KeyValuePair<Anim, List<AnimTriggerFrame>> template in templates)
                template.Key.TriggerFrames = template.Value;
            templates.Clear();
            SafeRandom.Seed(Environment.TickCount);
        }

        void OnFightStarted() { raised.Add("started"); }
        void OnFightEnded() { raised.Add("ended"); }
        void OnFightQuit() { raised.Add("quit"); }
        void OnFightResult(Character left, Character right, bool leftWon)
        {
            Assert.AreSame(BattleReplay.LeftFighter, left);
            Assert.AreSame(BattleReplay.RightFighter, right);
            raised.Add("result " + (leftWon ? "left" : "right"));
        }
        void OnClash(Character attacker, Character defender, CharacterRoundLogic.SuperMoveShowOff show, bool attackerIsRight)
        {
            raised.Add("clash " + Side(attacker) + " " + Side(defender) + " " + attackerIsRight);
        }
        void OnLeftValue(float value) { raised.Add("left value " + value); }
        void OnRightValue(float value) { raised.Add("right value " + value); }
        void OnLeftShowOff(CharacterRoundLogic.MoveShowOff show) { raised.Add("left show-off " + show.Points); }
        void OnRightShowOff(CharacterRoundLogic.MoveShowOff show) { raised.Add("right show-off " + show.Points); }
        void OnLeftSuperMove(Character a, Character d, CharacterRoundLogic.SuperMoveShowOff show) { raised.Add("left super " + show.Points); }
        void OnRightSuperMove(Character a, Character d, CharacterRoundLogic.SuperMoveShowOff show) { raised.Add("right super " + show.Points); }

        static string Side(Character fighter)
        {
            return fighter == BattleReplay.LeftFighter ? "left" : fighter == BattleReplay.RightFighter ? "right" : "other";
        }

        static RoundSide NewSide(CharacterType type, int points)
        {
            CharacterInformation information = new CharacterInformation();
            information.characterData = CharacterDatabase.Get()[type];
            return new RoundSide(information, points / 4, points / 2, points - points / 4 - points / 2);
        }

        // A cinematic of Kenji (A) against Mira (B) with the given steps in place of the simulated ones.
        static Cinematic Fight(Func<RoundSide, RoundSide, List<CinematicStep>> steps)
        {
            RoundSide a = NewSide(CharacterType.Fighter1, 40);
            RoundSide b = NewSide(CharacterType.Fighter2, 40);
            Cinematic cinematic = new Cinematic(new MatchSetup(a, b, true, true));
            cinematic.Steps = steps(a, b);
            return cinematic;
        }

        static CinematicStep Step(RoundSide attacker, RoundSide defender, CinematicStepFlags flags, float value, object showOff)
        {
            RoundHit hit = new RoundHit(RoundHitKind.Normal);
            hit.Value = value;
            hit.ShowOff = showOff;
            return new CinematicStep(attacker, defender, flags, 0.5f, null, hit);
        }

        // Both fighters of one style, so that a super move against points clashes.
        void SameStyle()
        {
            CharacterData kenji = CharacterDatabase.Get()[CharacterType.Fighter1];
            CharacterData mira = CharacterDatabase.Get()[CharacterType.Fighter2];
            styles[kenji] = kenji.Style;
            styles[mira] = mira.Style;
            RockPaperScissorsData shared = new RockPaperScissorsData(RockPaperScissors.Style1, TextId.StyleRock, 1,
                new Color32(255, 0, 0, 255));
            kenji.Style = shared;
            mira.Style = shared;
        }

        // The template's trigger frames replaced for the test.
        void Triggers(CharacterType character, Animations.Type type, params float[] frameAndTrigger)
        {
            Anim template = (Anim)Animations.Get((int)character, type);
            templates.Add(new KeyValuePair<Anim, List<AnimTriggerFrame>>(template, template.TriggerFrames));
            List<AnimTriggerFrame> frames = new List<AnimTriggerFrame>();
            for (int i = 0; i < frameAndTrigger.Length; i += 2)
                frames.Add(new AnimTriggerFrame(frameAndTrigger[i], (Anim.EventTrigger)(int)frameAndTrigger[i + 1]));
            template.TriggerFrames = frames;
        }

        static string[] IntroEvents()
        {
            return TestAds.AnalyticsRecord().Where(e => e.Contains(AnalyticsEvents.BattleIntro)).ToArray();
        }

        static List<AnimSequenceItem> Batch(int index)
        {
            return BattleReplay.FightSequence.Batches.ElementAt(index);
        }

        static List<TriggerAndEvent> Timed(AnimSequenceItem item)
        {
            return ((Anim)item.Event).Events;
        }

        static int FightBatches
        {
            get { return BattleReplay.FightSequence.Batches.Count; }
        }

        [Test]
        public void ANewReplayHasItsFightersHiddenFaceToFaceAndWithoutStepsFourFightBatches()
        {
            Cinematic fight = Fight((a, b) => new List<CinematicStep>());
            BattleReplay.Build(fight);
            Character left = BattleReplay.LeftFighter, right = BattleReplay.RightFighter;
            Assert.IsFalse(BattleReplay.Started);
            Assert.AreEqual("FighterKenji", left.name);
            Assert.AreEqual("FighterMira", right.name);
            Assert.IsFalse(left.gameObject.activeSelf);
            Assert.IsFalse(right.gameObject.activeSelf);
            Assert.AreEqual(new Vector3(-3, 0, 0), left.transform.position);
            Assert.AreEqual(new Vector3(3, 0, 0), right.transform.position);
            Assert.AreEqual(1.0f, left.transform.forward.x, 1e-5f, "the left one looks at the right one");
            Assert.AreEqual(-1.0f, right.transform.forward.x, 1e-5f);
            Assert.IsNull(left.transform.parent);
            Assert.AreEqual(0, left.gameObject.layer);
            Assert.AreSame(fight.SideA.Information, left.Information);
            Assert.That(BattleReplay.LastAttackIndex, Is.InRange(0, 8));
            Assert.AreEqual(3, BattleReplay.IntroSequence.Batches.Count);
            Assert.AreEqual(4, FightBatches, "show both, framing, walk-in, start sound with the fighters' logged points");
            Assert.AreEqual(new[] { 1, 1, 4, 2 }, BattleReplay.FightSequence.Batches.Select(b => b.Count).ToArray());
            Assert.AreEqual(new[] { 3, 5, 1 }, BattleReplay.IntroSequence.Batches.Select(b => b.Count).ToArray());
            // The relays are assigned, the same delegates for every replay.
            Action<float> relay = left.ValueChanged;
            Assert.IsNotNull(relay);
            left.ValueChanged(2.5f);
            right.ValueChanged(1.5f);
            CollectionAssert.AreEqual(new[] { "left value 2.5", "right value 1.5" }, raised);
            BattleReplay.Stop();
            BattleReplay.Build(Fight((a, b) => new List<CinematicStep>()));
            Assert.AreSame(relay, BattleReplay.LeftFighter.ValueChanged);
            // The walk-ins approach each other.
            List<AnimSequenceItem> walkIn = Batch(2);
            Assert.AreSame(BattleReplay.RightFighter, ((Anim)walkIn[2].Event).FindEveryFrameEvent<ApproachEvent>(s => s is ApproachEvent).Opponent);
            Assert.AreSame(BattleReplay.LeftFighter, ((Anim)walkIn[3].Event).FindEveryFrameEvent<ApproachEvent>(s => s is ApproachEvent).Opponent);
        }

        [Test]
        public void ARecordedFightPlaysToItsEndAndNamesItsWinner()
        {
            SameStyle();
            SafeRandom.Seed(296);
            Cinematic fight = Fight((a, b) =>
            {
                RoundSide noPoints = NewSide(CharacterType.Fighter2, 0);
                return new List<CinematicStep>
                {
                    Step(a, b, CinematicStepFlags.Normal, 3.0f, null),
                    Step(b, a, CinematicStepFlags.Special, 0.0f, null),
                    Step(a, b, CinematicStepFlags.Countered, 2.0f, null),
                    Step(b, a, CinematicStepFlags.SuperMove | CinematicStepFlags.SuperEndsMove | CinematicStepFlags.SuperMoveEnd,
                        4.0f, new CharacterRoundLogic.SuperMoveShowOff(7.0f) { CounterValue = 1.0f }),
                    Step(a, noPoints, CinematicStepFlags.SuperMove | CinematicStepFlags.SuperEndsMove | CinematicStepFlags.SuperMoveEnd,
                        5.0f, new CharacterRoundLogic.SuperMoveShowOff(8.0f)),
                    Step(a, b, CinematicStepFlags.ShowOff | CinematicStepFlags.FinalHit, 6.0f, new CharacterRoundLogic.MoveShowOff(9.0f)),
                };
            });
            Assert.IsTrue(fight.AWins);
            BattleReplay.Build(fight);
            BattleReplay.Play();
            Assert.IsTrue(BattleReplay.Started);
            Assert.IsTrue(BattleReplay.LeftFighter.gameObject.activeSelf && BattleReplay.RightFighter.gameObject.activeSelf);
            // The right fighter's entrance cheers, the fight's fourth batch plays the start sound.
            Assert.IsNotNull(SoundsManager.GetClip(BattleReplay.FightStartSound), "the start sound is among the data's clips");
            Assert.Greater(VolumeSettings.SoundVolume, 0.0f, "the effects can be heard");
            LinkedListNode<List<AnimSequenceItem>> entrance = BattleReplay.IntroSequence.Batches.First.Next;
            Clock.RunUntil(() => BattleReplay.IntroSequence.Current == entrance, MaxFrames, "the right fighter's entrance");
            Clock.RunFor(0.1f);
            string[] playing = Playing();
            Assert.IsTrue(playing.Contains("CheerA") || playing.Contains("CheerB"), string.Join(", ", playing));
            LinkedListNode<List<AnimSequenceItem>> startSound = BattleReplay.FightSequence.Batches.First.Next.Next.Next;
            Clock.RunUntil(() => BattleReplay.FightSequence.Current == startSound, MaxFrames, "the start sound's batch");
            Clock.RunFor(0.1f);
            CollectionAssert.Contains(Playing(), "FightStart");
            Clock.RunUntil(() => raised.Contains("result left"), MaxFrames, "the fight's result");
            Clock.RunFor(1.0f);

            Assert.AreEqual(1, raised.Count(r => r == "started"));
            Assert.AreEqual(1, raised.Count(r => r == "ended"));
            int ended = raised.IndexOf("ended");
            Assert.AreEqual(ended + 1, raised.IndexOf("result left"), "FightEnded, then FightResult");
            // The clash of Mira's super move (Mira attacks from the right), the values it hands out, the hits'.
            CollectionAssert.Contains(raised, "clash right left True");
            CollectionAssert.Contains(raised, "right value 3");
            CollectionAssert.Contains(raised, "left value 2", "the counter hurts the attacker");
            CollectionAssert.Contains(raised, "left show-off 9");
            CollectionAssert.Contains(raised, "right value 6");
            Assert.IsFalse(raised.Any(r => r.Contains(" super ")), "the landing's defender had no points");
            Assert.AreEqual(1, IntroEvents().Length);
            StringAssert.Contains(BattleReplay.IntroWatched, IntroEvents()[0]);
            FightStage stage = StageHolder.Instance.CurrentStage;
            SoundLooper music = SoundsManager.GetLooper(SoundsManager.LoopSoundChannel.MusicLoop);
            Assert.IsTrue(music.HasClip(LoopClip(stage.LeftWinsMusic)), "the left fighter's win music");
            Assert.AreEqual("Stand", ((Anim)BattleReplay.FightSequence.Current.Value[0].Event).Name,
                "the last batch: the loser stands (it loops until the replay stops)");
        }

        // The clips the sound manager's effect sources play now.
        static string[] Playing()
        {
            return SoundsManager.EffectSources.Where(source => source.clip != null && source.isPlaying)
                .Select(source => source.clip.name).ToArray();
        }

        static AudioClip LoopClip(int id)
        {
            SoundLibrary library = ((GameObject)Resources.Load(SoundsManager.LibraryPath)).GetComponent<SoundLibrary>();
            return library.FindById(id).Sound.Clip;
        }

        [Test]
        public void ASkipInTheSecondIntroBatchStartsTheFightAndTheIntroNeverReachesItsEnd()
        {
            BattleReplay.Build(Fight((a, b) => new List<CinematicStep> { Step(a, b, CinematicStepFlags.Normal, 1.0f, null) }));
            BattleReplay.Play();
            LinkedListNode<List<AnimSequenceItem>> second = BattleReplay.IntroSequence.Batches.First.Next;
            Clock.RunUntil(() => BattleReplay.IntroSequence.Current == second, MaxFrames, "the intro's second batch");
            Clock.RunFor(0.5f);
            BattleReplay.Skip();
            Assert.AreEqual(1, BattleReplay.IntroSequence.Idle);
            Assert.AreEqual(0, BattleReplay.FightSequence.Idle, "the fight runs");
            Clock.RunUntil(() => BattleReplay.FightSequence.Idle == 1, MaxFrames, "the fight's end");
            Assert.AreEqual(1, raised.Count(r => r == "started"));
            string[] intro = IntroEvents();
            Assert.AreEqual(1, intro.Length, "only the skip is reported");
            StringAssert.Contains(BattleReplay.IntroSkipped, intro[0]);
        }

        [Test]
        public void ASkipAfterTheIntroAndAPlayAfterAStopChangeNothing()
        {
            BattleReplay.Build(Fight((a, b) => new List<CinematicStep>()));
            BattleReplay.Play();
            Clock.RunUntil(() => BattleReplay.IntroSequence.Idle == 1, MaxFrames, "the intro's end");
            Assert.AreEqual(1, IntroEvents().Length);
            LinkedListNode<List<AnimSequenceItem>> current = BattleReplay.FightSequence.Current;
            BattleReplay.Skip();
            Assert.AreEqual(1, IntroEvents().Length, "no skip reported");
            Assert.AreSame(current, BattleReplay.FightSequence.Current);

            BattleReplay.Build(Fight((a, b) => new List<CinematicStep>()));
            Character left = BattleReplay.LeftFighter;
            BattleReplay.Stop();
            Assert.IsNull(BattleReplay.LeftFighter);
            Assert.IsNull(BattleReplay.RightFighter);
            Assert.IsFalse(left.gameObject.activeSelf, "back in the pool");
            TestHost.BeginLogCapture();
            BattleReplay.Play();
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, log.Count(l => l.Contains(BattleReplay.AlreadyPlayedLog)), string.Join("\n", log));
            Assert.AreEqual(1, BattleReplay.IntroSequence.Idle, "nothing plays");
            Assert.IsFalse(left.gameObject.activeSelf);
        }

        // Quit while the final hit's attack plays (its contact passed): giving the attacker back to the pool ends
        // that play, which must not start the closing batch on fighters already in the pool.
        // Seeded draws of the attacks and reactions; under 3 and 296 the chained fall was once lost (the fight ended a
        // frame after the contact): it took its callbacks from the attack, which had dropped them by then.
        [TestCase(1)]
        [TestCase(3)]
        [TestCase(296)]
        public void AQuitMidFightStopsItAndIsRaisedOnce(int seed)
        {
            SafeRandom.Seed(seed);
            BattleReplay.Build(Fight((a, b) => new List<CinematicStep>
            {
                Step(a, b, CinematicStepFlags.Normal, 1.0f, null),
                Step(b, a, CinematicStepFlags.Normal, 1.0f, null),
                Step(a, b, CinematicStepFlags.Normal | CinematicStepFlags.FinalHit, 2.0f, null),
            }));
            Character left = BattleReplay.LeftFighter, right = BattleReplay.RightFighter;
            BattleReplay.Play();
            BattleReplay.Skip();
            Clock.RunUntil(() => raised.Contains("right value 2"), MaxFrames, "the final hit's contact");
            // The defender's fall, chained at the contact, holds the batch until it ends. A fall that had already
            // ended would show as the fight's end below.
            Clock.RunUntil(() => right.CurrentState != null && right.CurrentState.clip.name == "Fall", 60, "the fall");
            Assert.IsFalse(raised.Contains("ended"));
            BattleReplay.Quit();
            Assert.AreEqual(1, raised.Count(r => r == "quit"));
            Assert.IsFalse(left.gameObject.activeSelf);
            Assert.IsFalse(right.gameObject.activeSelf);
            Clock.RunFor(10.0f);
            Assert.AreEqual(1, raised.Count(r => r == "quit"));
            Assert.IsFalse(raised.Contains("ended"), "nothing of the fight goes on");
            Assert.IsFalse(raised.Any(r => r.StartsWith("result")));
            Assert.IsFalse(left.gameObject.activeSelf);
        }

        // Without a listener the fight goes on past the pause; with one it waits for the done-action.
        [TestCase(false)]
        [TestCase(true)]
        public void TheSuperMovePauseWaitsOnlyForAListener(bool listening)
        {
            if (listening)
                BattleReplay.SuperMovePause += pause;
            BattleReplay.Build(Fight((a, b) => new List<CinematicStep>
            {
                Step(a, NewSide(CharacterType.Fighter2, 0), CinematicStepFlags.SuperMove | CinematicStepFlags.SuperEndsFight |
                    CinematicStepFlags.SuperMoveEnd, 2.0f, new CharacterRoundLogic.SuperMoveShowOff(3.0f)),
            }));
            BattleReplay.Play();
            BattleReplay.Skip();
            if (!listening)
            {
                Clock.RunUntil(() => raised.Contains("result left"), MaxFrames, "the fight's result");
                return;
            }
            Clock.RunUntil(() => raised.Contains("pause"), MaxFrames, "the pause");
            Clock.RunFor(5.0f);
            Assert.IsFalse(raised.Contains("result left"), "waiting at the pause");
            pauseDone();
            Clock.RunUntil(() => raised.Contains("result left"), 200, "the fight's result");
        }

        // The fighters of the replay, built without playing, for the choreography tables.
        void Pair()
        {
            BattleReplay.Build(Fight((a, b) => new List<CinematicStep>()));
        }

        static CinematicStep Hit(CinematicStepFlags flags, float value, object showOff)
        {
            RoundHit hit = new RoundHit(RoundHitKind.Normal);
            hit.Value = value;
            hit.ShowOff = showOff;
            return new CinematicStep(null, NewSide(CharacterType.Fighter2, 40), flags, 0.25f, null, hit);
        }

        [Test]
        public void NineHitsNeverRepeatAnAttackAndFollowTheSeededDraws()
        {
            Pair();
            Character left = BattleReplay.LeftFighter, right = BattleReplay.RightFighter;
            BattleReplay.LastAttackIndex = 4;
            SafeRandom.Seed(1296);
            for (int i = 0; i < 9; ++i)
                BattleReplay.AppendStep(left, right, Hit(CinematicStepFlags.Normal, 1.0f, null));
            // The same draws again: the attack, the extra-flinch coin (a flinch draw when it is 0), the hit.
            SafeRandom.Seed(1296);
            int index = 4;
            List<string> expected = new List<string>(), reactions = new List<string>();
            for (int i = 0; i < 9; ++i)
            {
                index = (index + SafeRandom.Range(1, 9)) % 9;
                expected.Add(BattleReplay.AttackTypes[index].ToString());
                List<string> shown = new List<string>();
                if (SafeRandom.Range(0, 2) == 0)
                    shown.Add(BattleReplay.FlinchTypes[SafeRandom.Range(0, 1)].ToString());
                shown.Add(BattleReplay.HitTypes[SafeRandom.Range(0, 4)].ToString());
                shown.Sort(StringComparer.Ordinal);
                reactions.Add(string.Join(" ", shown.ToArray()));
            }
            List<string> attacks = new List<string>(), reacted = new List<string>();
            for (int i = 4; i < 13; ++i)
            {
                List<AnimSequenceItem> batch = Batch(i);
                Assert.AreEqual(1, batch.Count);
                Assert.AreSame(left, batch[0].Target);
                Anim attack = (Anim)batch[0].Event;
                attacks.Add(attack.Name);
                Assert.AreEqual(0.25f, (float)attack.GetParam(AnimEventKeys.SpeedBlend));
                List<string> names = Timed(batch[0]).Where(t => t.Event is SubAnimEvent)
                    .Select(t => ((Anim)((SubAnimEvent)t.Event).Template).Name).ToList();
                names.Sort(StringComparer.Ordinal);
                reacted.Add(string.Join(" ", names.ToArray()));
                Assert.AreEqual(1, Timed(batch[0]).Count(t => t.Event is CallbackAnimEvent), "the defender's value");
            }
            CollectionAssert.AreEqual(expected, attacks);
            for (int i = 1; i < attacks.Count; ++i)
                Assert.AreNotEqual(attacks[i - 1], attacks[i], "step " + i);
            CollectionAssert.AreEqual(reactions, reacted);
            Assert.That(reacted.Any(r => r.Contains("Dizzy")) && reacted.Any(r => !r.Contains("Dizzy")), Is.True,
                "the seed shows hits with and without the extra flinch");
        }

        [Test]
        public void ABlockIsOneBatchOfTheAttackWithItsReactionsAndPush()
        {
            Pair();
            Character left = BattleReplay.LeftFighter, right = BattleReplay.RightFighter;
            BattleReplay.LastAttackIndex = 0;
            SafeRandom.Seed(77);
            BattleReplay.AppendStep(right, left, Hit(CinematicStepFlags.Special, 1.0f, null));
            SafeRandom.Seed(77);
            int index = SafeRandom.Range(1, 9);
            SafeRandom.Range(0, 1);
            Animations.Type block = BattleReplay.BlockTypes[SafeRandom.Range(0, 4)];
            Assert.AreEqual(5, FightBatches);
            List<AnimSequenceItem> batch = Batch(4);
            Assert.AreEqual(1, batch.Count);
            Assert.AreSame(right, batch[0].Target);
            Anim attack = (Anim)batch[0].Event;
            Assert.AreEqual(BattleReplay.AttackTypes[index].ToString(), attack.Name);
            string[] subs = Timed(batch[0]).Where(t => t.Event is SubAnimEvent).Select(t =>
                ((Anim)((SubAnimEvent)t.Event).Template).Name + "@" + t.Frame + (((SubAnimEvent)t.Event).Chained ? " chained" : "")
                + (((SubAnimEvent)t.Event).Target == left ? "" : " wrong target")).OrderBy(s => s).ToArray();
            CollectionAssert.AreEquivalent(new[]
            {
                "Dizzy@" + attack.GetTriggerFrame(Anim.EventTrigger.WindUp),
                block + "@" + attack.GetTriggerFrame(Anim.EventTrigger.Contact),
            }, subs);
            PushEvent push = attack.FindEveryFrameEvent<PushEvent>(s => s is PushEvent);
            Assert.AreSame(left, push.Opponent);
            Assert.AreEqual(1.0f, push.Distance);
            Assert.AreEqual(attack.GetTriggerFrame(Anim.EventTrigger.Contact), push.StartFrame);
        }

        // The items of the closing batch started in order, callbacks run as the sequence would run them.
        void RunCallbacks(List<AnimSequenceItem> batch)
        {
            foreach (AnimSequenceItem item in batch)
            {
                if (item.Event is CallbackAnimEvent)
                    item.Event.Trigger(item.Event);
            }
        }

        [Test]
        public void AFinalHitWithAShowOffEndsInTwoBatchesAndTheCallbacksInOrder()
        {
            Pair();
            Character left = BattleReplay.LeftFighter, right = BattleReplay.RightFighter;
            BattleReplay.AppendStep(left, right, Hit(CinematicStepFlags.ShowOff | CinematicStepFlags.FinalHit, 4.0f,
                new CharacterRoundLogic.MoveShowOff(5.0f)));
            Assert.AreEqual(6, FightBatches);
            List<AnimSequenceItem> attackBatch = Batch(4);
            Assert.AreEqual(1, attackBatch.Count);
            Anim attack = (Anim)attackBatch[0].Event;
            float contact = attack.GetTriggerFrame(Anim.EventTrigger.Contact);
            List<TriggerAndEvent> atContact = Timed(attackBatch[0]).Where(t => t.Frame == contact).ToList();
            SubAnimEvent fall = (SubAnimEvent)atContact.Single(t => t.Event is SubAnimEvent).Event;
            Assert.IsTrue(fall.Chained);
            Assert.AreEqual("Fall", ((Anim)fall.Template).Name);
            Assert.AreSame(right, fall.Target);
            List<TriggerAndEvent> callbacks = atContact.Where(t => t.Event is CallbackAnimEvent).ToList();
            Assert.AreEqual(2, callbacks.Count);
            foreach (TriggerAndEvent callback in callbacks)
                callback.Event.Trigger(callback.Event);
            CollectionAssert.AreEquivalent(new[] { "right value 4", "left show-off 5" }, raised);

            raised.Clear();
            List<AnimSequenceItem> closing = Batch(5);
            Assert.AreEqual(4, closing.Count);
            Assert.AreSame(right, closing[0].Target);
            Assert.AreEqual("Stand", ((Anim)closing[0].Event).Name);
            RunCallbacks(closing);
            CollectionAssert.AreEqual(new[] { "ended", "result left" }, raised);
            SoundLooper music = SoundsManager.GetLooper(SoundsManager.LoopSoundChannel.MusicLoop);
            Assert.IsTrue(music.HasClip(LoopClip(StageHolder.Instance.CurrentStage.LeftWinsMusic)), "the end music last");
        }

        // The winner is read when the result fires, from the replay's fighters then.
        [Test]
        public void TheResultReadsTheFightersWhenItFires()
        {
            Pair();
            Character left = BattleReplay.LeftFighter, right = BattleReplay.RightFighter;
            BattleReplay.AppendStep(left, right, Hit(CinematicStepFlags.Normal | CinematicStepFlags.FinalHit, 1.0f, null));
            BattleReplay.LeftFighter = right;
            BattleReplay.RightFighter = left;
            RunCallbacks(Batch(5));
            BattleReplay.LeftFighter = left;
            BattleReplay.RightFighter = right;
            CollectionAssert.AreEqual(new[] { "ended", "result right" }, raised);
        }

        // A countered final blow names the defender as winner, for the music too, whichever side attacked.
        [TestCase(true)]
        [TestCase(false)]
        public void ACounteredFinalBlowNamesTheDefender(bool leftAttacks)
        {
            Pair();
            Character left = BattleReplay.LeftFighter, right = BattleReplay.RightFighter;
            Character attacker = leftAttacks ? left : right, defender = leftAttacks ? right : left;
            BattleReplay.LastAttackIndex = 3;
            SafeRandom.Seed(5);
            BattleReplay.AppendStep(attacker, defender, Hit(CinematicStepFlags.Countered | CinematicStepFlags.FinalHit, 2.0f, null));
            SafeRandom.Seed(5);
            int i = SafeRandom.Range(0, 9);
            if (i == 3)
                i = (i + SafeRandom.Range(1, 9)) % 9;
            Animations.Type dodge = BattleReplay.DodgeTypes[SafeRandom.Range(0, 2)];
            Assert.AreEqual(i, BattleReplay.LastAttackIndex);
            List<AnimSequenceItem> exchange = Batch(4);
            Assert.AreEqual(2, exchange.Count);
            Assert.AreSame(defender, exchange[0].Target);
            Assert.AreEqual(dodge.ToString(), ((Anim)exchange[0].Event).Name);
            Assert.AreSame(attacker, exchange[1].Target);
            Assert.AreEqual(BattleReplay.AttackTypes[i].ToString(), ((Anim)exchange[1].Event).Name);
            Assert.IsFalse(Timed(exchange[1]).Any(t => t.Groups.Contains(Anim.EventGroups.Contact)), "group 0 removed");
            Assert.AreEqual(0.75f, ((Anim)exchange[1].Event).FindEveryFrameEvent<PushEvent>(s => s is PushEvent).Distance);

            List<AnimSequenceItem> closing = Batch(5);
            Assert.AreSame(attacker, closing[0].Target, "the loser's type 33");
            RunCallbacks(closing);
            CollectionAssert.AreEqual(new[] { "ended", "result " + (leftAttacks ? "right" : "left") }, raised);
            FightStage stage = StageHolder.Instance.CurrentStage;
            SoundLooper music = SoundsManager.GetLooper(SoundsManager.LoopSoundChannel.MusicLoop);
            Assert.IsTrue(music.HasClip(LoopClip(leftAttacks ? stage.OtherWinsMusic : stage.LeftWinsMusic)));
        }

        // Kenji's gestures reach their contact at frame 12, Mira's at 20 (or the same frame): the later one is the
        // batch's item, the other starts from it at the difference; the clash still names the step's attacker.
        [TestCase(12f, 20f)]
        [TestCase(16f, 16f)]
        public void AClashLinesUpBothGesturesAtTheirContact(float attackerFrame, float defenderFrame)
        {
            SameStyle();
            foreach (Animations.Type gesture in new[] { Animations.Type.SpecialFirst, Animations.Type.SpecialSecond, Animations.Type.SpecialThird })
            {
                Triggers(CharacterType.Fighter1, gesture, attackerFrame, 1);
                Triggers(CharacterType.Fighter2, gesture, defenderFrame, 1);
            }
            Pair();
            Character left = BattleReplay.LeftFighter, right = BattleReplay.RightFighter;
            CharacterRoundLogic.SuperMoveShowOff show = new CharacterRoundLogic.SuperMoveShowOff(6.0f) { CounterValue = 2.0f };
            SafeRandom.Seed(9);
            BattleReplay.AppendStep(left, right, Hit(CinematicStepFlags.SuperMove | CinematicStepFlags.SuperEndsMove, 3.0f, show));
            SafeRandom.Seed(9);
            int k = SafeRandom.Range(0, 3);
            Assert.AreEqual(BattleReplay.GetClashTexts()[1][k], show.AttackerText);
            Assert.AreEqual(BattleReplay.GetClashTexts()[2][k], show.DefenderText);
            Assert.AreEqual(LocalizedText.Get((TextId)(51 + k)), show.AttackerText);
            Assert.AreEqual(8, FightBatches, "the gestures, the pause, the recoil, the walk-in");

            bool defenderFirst = defenderFrame > attackerFrame;
            Character first = defenderFirst ? right : left, second = defenderFirst ? left : right;
            List<AnimSequenceItem> gestures = Batch(4);
            Assert.AreEqual(1, gestures.Count);
            Assert.AreSame(first, gestures[0].Target);
            Anim g1 = (Anim)gestures[0].Event;
            int[] firstGestures = BattleReplay.GetClashGestures()[defenderFirst ? 2 : 1];
            int[] secondGestures = BattleReplay.GetClashGestures()[defenderFirst ? 1 : 2];
            Assert.AreEqual(((Animations.Type)firstGestures[k % firstGestures.Length]).ToString(), g1.Name);
            TriggerAndEvent joined = Timed(gestures[0]).Single(t => t.Event is SubAnimEvent && !((SubAnimEvent)t.Event).Chained);
            Assert.AreEqual(Math.Abs(attackerFrame - defenderFrame), joined.Frame);
            Assert.AreSame(second, ((SubAnimEvent)joined.Event).Target);
            Assert.AreEqual(((Animations.Type)secondGestures[k % secondGestures.Length]).ToString(),
                ((Anim)((SubAnimEvent)joined.Event).Template).Name);
            float contact = Math.Max(attackerFrame, defenderFrame);
            Assert.AreEqual(new[] { "Dash", "Dash" }, Timed(gestures[0]).Where(t => t.Event is SubAnimEvent &&
                ((SubAnimEvent)t.Event).Chained && t.Frame == contact).Select(t => ((Anim)((SubAnimEvent)t.Event).Template).Name).ToArray());

            foreach (TriggerAndEvent callback in Timed(gestures[0]).Where(t => t.Event is CallbackAnimEvent))
                callback.Event.Trigger(callback.Event);
            CollectionAssert.AreEquivalent(new[] { "left value 2", "right value 3", "clash left right False" }, raised);
            Assert.AreEqual(10.0f, Timed(gestures[0]).Single(t => t.Event is CallbackAnimEvent && t.Frame != contact).Frame);
            Assert.AreSame(first, Batch(6)[0].Target, "the recoil");
            Assert.AreSame(first, Batch(7)[0].Target, "the walk-in");
        }

        [Test]
        public void ALandingSuperMoveReactsAtEveryTriggerAndEndsTheFightHalfASecondLater()
        {
            foreach (Animations.Type super in BattleReplay.SuperMoveTypes)
                Triggers(CharacterType.Fighter1, super, 8, 2, 20, 5, 31, 7);
            Pair();
            Character left = BattleReplay.LeftFighter, right = BattleReplay.RightFighter;
            SafeRandom.Seed(31);
            CharacterRoundLogic.SuperMoveShowOff show = new CharacterRoundLogic.SuperMoveShowOff(4.0f);
            BattleReplay.AppendStep(left, right, Hit(CinematicStepFlags.SuperMove | CinematicStepFlags.SuperEndsFight, 2.5f, show));
            SafeRandom.Seed(31);
            int k = SafeRandom.Range(0, 3);
            Animations.Type firstHit = BattleReplay.HitTypes[SafeRandom.Range(0, 4)];
            Animations.Type secondHit = BattleReplay.HitTypes[SafeRandom.Range(0, 4)];
            Assert.AreEqual(BattleReplay.GetClashTexts()[1][k], show.AttackerText);
            Assert.AreEqual(7, FightBatches, "the super move, the pause, the end");

            List<AnimSequenceItem> landing = Batch(4);
            Assert.AreEqual(2, landing.Count);
            Assert.AreSame(right, landing[0].Target);
            Assert.AreEqual("Taunt", ((Anim)landing[0].Event).Name);
            Assert.AreSame(left, landing[1].Target);
            Assert.AreEqual(BattleReplay.SuperMoveTypes[k].ToString(), ((Anim)landing[1].Event).Name);
            // The replay's own events (the table's effects aside).
            string[] events = Timed(landing[1]).Where(t => t.Event is SubAnimEvent || t.Event is CallbackAnimEvent)
                .Select(t => t.Frame + " " + (t.Event is SubAnimEvent
                ? ((Anim)((SubAnimEvent)t.Event).Template).Name + (((SubAnimEvent)t.Event).Chained ? " chained" : "")
                : "callback")).ToArray();
            CollectionAssert.AreEquivalent(new[]
            {
                "8 " + firstHit, "20 " + secondHit, "31 Dash chained", "31 callback", "10 callback",
            }, events);
            foreach (TriggerAndEvent callback in Timed(landing[1]).Where(t => t.Event is CallbackAnimEvent))
                callback.Event.Trigger(callback.Event);
            CollectionAssert.AreEquivalent(new[] { "right value 2.5", "left super 4" }, raised);

            Assert.AreEqual(1, Batch(5).Count, "the pause");
            List<AnimSequenceItem> end = Batch(6);
            Assert.AreEqual(2, end.Count);
            Assert.AreEqual("Stand", ((Anim)end[0].Event).Name);
            Assert.AreEqual(0.0f, end[0].Delay);
            Assert.AreEqual(0.5f, end[1].Delay, "the result half a second after the defender's animation starts");
            raised.Clear();
            RunCallbacks(end);
            CollectionAssert.AreEqual(new[] { "result left", "ended" }, raised);
        }

        [Test]
        public void TheClashTablesAreBuiltOnceFromTheTextTable()
        {
            Dictionary<int, int[]> gestures = BattleReplay.GetClashGestures();
            Assert.AreSame(gestures, BattleReplay.GetClashGestures());
            Assert.AreEqual(new[] { 1, 2, 3, 5, 4, 6 }, gestures.Keys.ToArray());
            Assert.AreEqual(new[] { 25 }, gestures[5]);
            Dictionary<int, string[]> texts = BattleReplay.GetClashTexts();
            Assert.AreSame(texts, BattleReplay.GetClashTexts());
            for (int type = 1; type <= 6; ++type)
            {
                Assert.AreEqual(3, texts[type].Length);
                for (int i = 0; i < 3; ++i)
                {
                    Assert.AreEqual(LocalizedText.Get((TextId)(51 + 3 * (type - 1) + i)), texts[type][i]);
                    Assert.IsNotEmpty(texts[type][i]);
                }
            }
        }
    }
}
