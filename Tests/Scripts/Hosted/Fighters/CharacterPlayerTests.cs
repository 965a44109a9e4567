using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    // An every-frame event that answers false from a progress on, counting its calls and the ended flags seen.
    class StopAtEvent : EveryFrameAnimEvent
    {
        public float StopAt;
        public int Calls;
        public int EndedCalls;

        public override EveryFrameAnimEvent Clone()
        {
            return (StopAtEvent)MemberwiseClone();
        }

        public override bool Update(Character character, Anim animation, float progress, bool ended)
        {
            ++Calls;
            if (ended)
                ++EndedCalls;
            return progress < StopAt;
        }
    }

    // The character's player on a pooled fighter given a legacy animation with 30-frame clips (one second at
    // 30 frames a second), frames driven one clip frame at a time.
    [TestFixture]
    public class CharacterPlayerTests
    {
        const float Frame = 1.0f / 30.0f;
        static readonly string[] IdleNames = { "Idle", "VictoryFirst", "VictorySecond", "LoopFirst", "LoopSecond" };

        Character fighter;
        List<string> started;

        [SetUp]
        public void SpawnFighter()
        {
            fighter = PoolRegistry.CharacterPool.Spawn("FighterKenji");
            GiveClips(fighter, IdleNames);
            GiveClips(fighter, "Swing", "Spin", "Hold");
            CharacterData data = new CharacterData();
            data.Type = CharacterType.Fighter1;
            fighter.Definition = data;
            started = new List<string>();
            fighter.AnimationStarted = a => started.Add(((Anim)a).Name);
        }

        [TearDown]
        public void ReturnFighter()
        {
            PoolRegistry.CharacterPool.Despawn(fighter);
        }

        // Thirty-frame clips of the names on the fighter's legacy animation (added when it has none).
        public static void GiveClips(Character character, params string[] names)
        {
            if (character.CachedAnimation == null)
                character.CachedAnimation = character.gameObject.AddComponent<Animation>();
            foreach (string name in names)
            {
                if (character.CachedAnimation[name] == null)
                    AddClip(character.CachedAnimation, name);
            }
        }

        static void AddClip(Animation animation, string name)
        {
            AnimationClip clip = new AnimationClip();
            clip.name = name;
            clip.frameRate = 30.0f;
            clip.SetCurve("Marker", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 1, 1));
            animation.AddClip(clip, name);
        }

        static Anim Make(string name, int playMode, float blendOut)
        {
            Anim anim = Anim.Create(Animations.Type.None, playMode);
            anim.Name = name;
            anim.SetBlendOutFrames(blendOut);
            return anim;
        }

        float StateFrame
        {
            get { return fighter.CurrentState.time * 30.0f; }
        }

        [TestCase(0, 5.0f, 25.0f, 5.0f / 30.0f)]
        [TestCase(2, 5.0f, 30.0f, 0.0f)]
        public void APlayEndsAtItsEndFrameAndCarriesItsBlendOutToTheIdleMove(int mode, float blendOut, float endFrame, float fade)
        {
            Anim swing = Make("Swing", mode, blendOut);
            float endedAt = -1.0f;
            float fadeSeen = -1.0f;
            swing.Finished = () => endedAt = StateFrame;
            fighter.PlayAnim(swing);
            AnimationState swingState = fighter.CurrentState;
            fighter.AnimationStarted = a =>
            {
                fadeSeen = fighter.CrossFadeSeconds;
                started.Add(((Anim)a).Name);
            };
            TestHost.DrivenFrameLoop(20, Frame);
            Assert.AreEqual(-1.0f, endedAt, "still playing");
            Assert.AreEqual(1, started.Count);
            TestHost.DrivenFrameLoop(15, Frame);
            Assert.GreaterOrEqual(endedAt, endFrame, "not before the end frame");
            Assert.Less(endedAt, endFrame + 1.01f, "on the first frame past it");
            Assert.AreEqual(fade, fadeSeen, 1e-6f, "the idle move's cross-fade");
            CollectionAssert.AreEqual(new[] { "Swing", "Idle" }, started, "the reset move list's idle move");
            Assert.IsNotNull(fighter.PendingCallback, "the idle move plays");
            TestHost.DrivenFrameLoop(20, Frame);
            Assert.IsTrue(swingState == null, "the queued state of the ended play is gone once faded out");
        }

        [Test]
        public void ALoopingPlayFiresItsTimedEventOncePerLoopUntilStopped()
        {
            Anim spin = Make("Spin", 1, 0.0f);
            int fired = 0;
            spin.AddEventAtFrame(10.0f, new CallbackAnimEvent(() => ++fired), new Anim.EventGroups[0]);
            int finished = 0;
            spin.Finished = () => ++finished;
            fighter.PlayAnim(spin);
            TestHost.DrivenFrameLoop(95, Frame);
            Assert.AreEqual(3, fired, "frames 10, 40 and 70");
            // Each fired event took over the animation's callbacks and reported its own end through them.
            Assert.AreEqual(3, finished);
            Assert.IsNotNull(fighter.PendingCallback, "a loop never ends by itself");
            fighter.InvokePendingCallback();
            Assert.AreEqual(4, finished);
            Assert.IsNull(fighter.PendingCallback);
            Assert.AreEqual(0.0f, fighter.CrossFadeSeconds, "blend-out 0");
            Assert.AreEqual(1, started.Count, "a stop starts no idle move");
        }

        [Test]
        public void AnEveryFrameEventAnsweringFalseEndsThePlayOnce()
        {
            // A blend-out long enough for the ended play's state to outlive a few frames of the next.
            Anim swing = Make("Swing", 0, 10.0f);
            StopAtEvent stopper = new StopAtEvent();
            stopper.StopAt = 0.45f;
            swing.AddEveryFrameEvent(stopper, Anim.EventTrigger.None, Anim.EventTrigger.None);
            int finished = 0;
            swing.Finished = () => ++finished;
            fighter.PlayAnim(swing);
            StopAtEvent running = (StopAtEvent)swing.EveryFrameEvents[0];
            TestHost.DrivenFrameLoop(8, Frame);
            Assert.AreEqual(0, finished);
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.AreEqual(1, finished, "ended at progress 0.45 of the 20 frames before the blend-out");
            Assert.Less(StateFrame, 12.5f);
            CollectionAssert.AreEqual(new[] { "Swing", "Idle" }, started);
            TestHost.DrivenFrameLoop(6, Frame);
            Assert.Greater(running.EndedCalls, 0, "still run after the end, told so");
            Assert.AreEqual(1, finished, "false after the end ends nothing again");
            CollectionAssert.AreEqual(new[] { "Swing", "Idle" }, started);
        }

        [Test]
        public void TheNextPlayStopsThePreviousWithItsBlendOutEvenInModeTwo()
        {
            Anim hold = Make("Hold", 2, 6.0f);
            int finished = 0;
            hold.Finished = () => ++finished;
            fighter.PlayAnim(hold);
            TestHost.DrivenFrameLoop(3, Frame);
            fighter.PlayAnim(Make("Swing", 0, 0.0f));
            Assert.AreEqual(1, finished);
            Assert.AreEqual(6.0f / 30.0f, fighter.CrossFadeSeconds, 1e-6f);
            CollectionAssert.AreEqual(new[] { "Hold", "Swing" }, started);
        }

        [Test]
        public void AClipTheFighterLacksRaisesAndTheCurrentPlayGoesOn()
        {
            fighter.PlayAnim(Make("Spin", 1, 0.0f));
            Action playing = fighter.PendingCallback;
            AnimationState state = fighter.CurrentState;
            Exception error = Assert.Throws<Exception>(() => fighter.PlayAnim(Make("Cartwheel", 0, 0.0f)));
            StringAssert.Contains("\"Cartwheel\"", error.Message);
            Assert.AreSame(playing, fighter.PendingCallback);
            Assert.IsTrue(state == fighter.CurrentState);
        }

        [Test]
        public void TheWeightedDrawFollowsTheSecondsSinceStartUpAndAResetPlaysTheIdleMove()
        {
            fighter.SetMoves(new[] { new WeightedMove(1, 92), new WeightedMove(30, 2), new WeightedMove(31, 2),
                new WeightedMove(40, 2), new WeightedMove(41, 2) });
            fighter.PlayRandomWeightedMove();
            fighter.PlayRandomWeightedMove();
            Assert.AreEqual(1, started.Count, "nothing while a move plays");
            for (int tries = 0; tries < 3; ++tries)
            {
                fighter.InvokePendingCallback();
                started.Clear();
                int second = (int)Time.realtimeSinceStartup;
                fighter.PlayRandomWeightedMove();
                if (second != (int)Time.realtimeSinceStartup)
                    continue;
                NerraEngine.Random.seed = second;
                int draw = NerraEngine.Random.Range(0, 100);
                string expected = draw < 92 ? "Idle" : IdleNames[1 + (draw - 92) / 2];
                CollectionAssert.AreEqual(new[] { expected }, started);
                break;
            }
            fighter.ResetState();
            Assert.IsNull(fighter.PendingCallback);
            Assert.IsNull(fighter.FrameUpdaters);
            for (int i = 0; i < 3; ++i)
            {
                started.Clear();
                fighter.AnimationStarted = a => started.Add(((Anim)a).Name);
                fighter.PlayRandomWeightedMove();
                CollectionAssert.AreEqual(new[] { "Idle" }, started);
                fighter.InvokePendingCallback();
            }
        }

        [Test]
        public void TheAttackTableAndTheExtraMovesGiveFreshCopiesOfTheTablesAnimations()
        {
            HashSet<int> types = new HashSet<int>();
            for (int i = 0; i < 200; ++i)
            {
                int type;
                IAnim attack = fighter.GetRandomAttack(out type);
                types.Add(type);
                Assert.AreEqual(((Animations.Type)type).ToString(), ((Anim)attack).Name);
                Assert.AreNotSame(Animations.Get(1, (Animations.Type)type), attack);
            }
            CollectionAssert.AreEquivalent(new[] { 7, 8, 10, 11 }, types);
            fighter.Definition.Type = CharacterType.Fighter6;
            types.Clear();
            for (int i = 0; i < 200; ++i)
            {
                int type;
                fighter.GetRandomAttack(out type);
                types.Add(type);
            }
            CollectionAssert.AreEquivalent(new[] { 8, 9, 10, 11 }, types);
            HashSet<string> extras = new HashSet<string>();
            for (int i = 0; i < 200; ++i)
                extras.Add(((Anim)fighter.GetRandomExtraMove()).Name);
            CollectionAssert.AreEquivalent(new[] { "Guard", "VictoryFirst", "VictorySecond", "LoopFirst", "LoopSecond" }, extras);
        }

        [Test]
        public void AReturnedFighterHasNoPlayAndTheMenusHandlersCleared()
        {
            fighter.PlayAnim(Make("Spin", 1, 3.0f));
            UIInputHooks hooks = UIInputHooks.FindOrAdd(fighter.gameObject);
            hooks.onSignal1 = go => { };
            hooks.onSignal2 = go => { };
            fighter.CrossFadeSeconds = 0.5f;
            PoolRegistry.CharacterPool.Despawn(fighter);
            Assert.IsNull(fighter.PendingCallback);
            Assert.IsNull(fighter.FrameUpdaters);
            Assert.IsNull(hooks.onSignal1);
            Assert.IsNull(hooks.onSignal2);
            Assert.AreEqual(0.0f, fighter.CrossFadeSeconds);
            fighter = PoolRegistry.CharacterPool.Spawn("FighterKenji");
        }
    }
}
