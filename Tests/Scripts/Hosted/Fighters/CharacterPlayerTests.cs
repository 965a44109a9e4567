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
        public void AFollowUpWithoutItsClipIsReportedOnceAndThePlayStillEnds()
        {
            Anim swing = Make("Swing", 0, 0.0f);
            swing.SetFollowUps(new IAnim[] { Make("Cartwheel", 0, 0.0f) });
            int finished = 0;
            swing.Finished = () => ++finished;
            TestHost.BeginLogCapture();
            fighter.PlayAnim(swing);
            TestHost.DrivenFrameLoop(45, Frame);
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(1, Array.FindAll(logged, line => line.Contains("\"Cartwheel\"")).Length, string.Join("\n", logged));
            Assert.AreEqual(1, finished);
            CollectionAssert.AreEqual(new[] { "Swing", "Cartwheel", "Idle" }, started, "the idle move instead");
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

        // Idle moves follow each other for a while: a play takes the copy of an earlier play whose state has
        // faded out, never one that still runs, and each starts as a fresh copy of the table's would.
        [Test]
        public void IdleMovesTakeCopiesOfPlaysThatNoLongerRunAndStartAsFreshCopies()
        {
            Anim template = (Anim)Animations.Get(1, Animations.Type.Idle);
            List<Anim> copies = new List<Anim>();
            List<AnimationState> states = new List<AnimationState>();
            int plays = 0;
            fighter.AnimationStarted = a =>
            {
                Anim copy = (Anim)a;
                Assert.AreNotSame(template, copy);
                Assert.AreEqual("Idle", copy.Name);
                Assert.IsNull(copy.Finished, "no callbacks of an earlier play");
                CollectionAssert.AreEquivalent(template.Params, copy.Params, "the table's parameters");
                Assert.AreEqual(template.TriggerFrames.Count, copy.TriggerFrames.Count);
                Assert.AreEqual(template.BlendOutFrames, copy.BlendOutFrames);
                for (int i = 0; i < copies.Count; ++i)
                {
                    if (ReferenceEquals(copies[i], copy))
                        Assert.IsTrue(states[i] == null, "a copy is taken only once its play's state has faded out");
                }
                copies.Add(copy);
                // What a play does to its copy is not seen by the next play that takes it.
                copy.SetParam(AnimEventKeys.SpeedBlend, 0.25f);
                copy.AddTriggerFrame(3.0f, Anim.EventTrigger.Mark2);
                copy.Finished = () => { };
                ++plays;
            };
            fighter.PlayRandomWeightedMove();
            states.Add(fighter.CurrentState);
            for (int frame = 0; frame < 400; ++frame)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                Assert.LessOrEqual(copies.Count - states.Count, 1, "one play a frame at most");
                if (states.Count < copies.Count)
                    states.Add(fighter.CurrentState);
            }
            Assert.GreaterOrEqual(plays, 8, "idle moves follow each other");
            HashSet<Anim> distinct = new HashSet<Anim>(copies);
            Assert.Less(distinct.Count, plays, "copies are taken again");
            Assert.AreEqual(1.0f, (float)template.GetParam(AnimEventKeys.SpeedBlend), "the table's animation is untouched");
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
        public void ASampleFighterWakesKinematicOnItsIdleClipAndPlaysTheTablesMoves()
        {
            Rigidbody body = fighter.GetComponent<Rigidbody>();
            Assert.IsNotNull(body);
            // Kinematic without gravity: the fighter stays where it was put through frames of physics.
            Vector3 start = fighter.transform.position;
            TestHost.DrivenFrameLoop(5, Frame);
            Assert.AreEqual(start, fighter.transform.position);
            Assert.AreSame(fighter.GetComponent<Animation>(), fighter.CachedAnimation, "the prefab's own clips");
            Assert.AreSame(fighter.GetComponent<Collider>(), fighter.CachedCollider);
            Assert.AreSame(fighter.transform, fighter.CachedTransform);
            foreach (Animations.Type clip in Enum.GetValues(typeof(Animations.Type)))
            {
                if (clip != Animations.Type.None)
                    Assert.IsNotNull(fighter.CachedAnimation[clip.ToString()], clip.ToString());
            }
            int type;
            fighter.PlayAnim(fighter.GetRandomAttack(out type));
            CollectionAssert.AreEqual(new[] { ((Animations.Type)type).ToString() }, started);
            Assert.AreEqual(((Animations.Type)type).ToString() + " - Queued Clone", fighter.CurrentState.name);
            TestHost.DrivenFrameLoop(40, Frame);
            Assert.AreEqual("Idle", started[started.Count - 1], "the idle move after the attack");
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

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    // The receiver's delayed flag on the coroutine host, frames of 0.25 s.
    [TestFixture]
    public class FighterEventDelayTests
    {
        [TestCase(true, new[] { true })]
        [TestCase(false, new bool[0])]
        public void TheFlagArrivesAfterTheDelayOnlyWhileTheTargetIsHeld(bool keepTarget, bool[] expected)
        {
            FighterEventDelay receiver = new FighterEventDelay();
            receiver.Target = new object();
            System.Collections.Generic.List<bool> got = new System.Collections.Generic.List<bool>();
            receiver.Callback = flag => got.Add(flag);
            receiver.InvokeFlagAfter();
            TestHost.DrivenFrameLoop(2, 0.25f);
            Assert.IsEmpty(got, "not before a second");
            if (!keepTarget)
                receiver.Target = null;
            TestHost.DrivenFrameLoop(4, 0.25f);
            CollectionAssert.AreEqual(expected, got);
        }

        [Test]
        public void AGivenCallbackGetsTheGivenFlag()
        {
            FighterEventDelay receiver = new FighterEventDelay();
            receiver.Target = "fighter";
            bool? got = null;
            receiver.InvokeFlagAfter(false, flag => got = flag, 0.5f);
            TestHost.DrivenFrameLoop(4, 0.25f);
            Assert.AreEqual(false, got);
        }
    }

    // Gear items and body materials on a pooled sample fighter: one item in slots 0 and 2, three in slot 1.
    [TestFixture]
    public class CharacterGearTests
    {
        Character fighter;
        GameObject holder;
        Material original;
        Material skin;
        Material outfit;
        CharacterData data;

        [SetUp]
        public void SpawnFighter()
        {
            holder = new GameObject("Stage");
            fighter = PoolRegistry.CharacterPool.Spawn("FighterMira", holder);
            Assert.AreEqual(3, fighter.GearSlot0Items.Length);
            Assert.AreEqual(3, fighter.GearSlot1Items.Length);
            Assert.AreEqual(3, fighter.GearSlot2Items.Length);
            Renderer body = fighter.transform.Find("Body").GetComponent<Renderer>();
            CollectionAssert.AreEqual(new[] { body }, fighter.BodyRenderers);
            original = body.sharedMaterial;
            fighter.EquipEffect = UITools.AddChild(fighter.gameObject).AddComponent<GearSparkle>();
            skin = new Material(original);
            skin.name = "DefaultSkin";
            outfit = new Material(original);
            outfit.name = "Outfit";
            data = new CharacterData();
            data.Gears = new System.Collections.Generic.List<GearData>();
            GearData defaultGear = new GearData(0, "default", "");
            defaultGear.Material = skin;
            data.Gears.Add(defaultGear);
            fighter.Definition = data;
            fighter.InitGear();
        }

        [TearDown]
        public void ReturnFighter()
        {
            NerraEngine.Object.DestroyImmediate(fighter.EquipEffect.gameObject);
            fighter.EquipEffect = null;
            PoolRegistry.CharacterPool.Despawn(fighter);
            fighter.SetBodyMaterial(original);
            NerraEngine.Object.DestroyImmediate(holder);
        }

        Gear GearOf(int id, GearType slot, int model)
        {
            GearData gearData = new GearData(id, "gear" + id, "");
            gearData.Offer = new GearOffer(id, slot, 0, 0, model);
            data.Gears.Add(gearData);
            return new Gear(id, data);
        }

        static bool[] Shown(GearItemVisual[] items)
        {
            return Array.ConvertAll(items, i => i.gameObject.activeSelf);
        }

        [Test]
        public void ASlotOneModelThreeShowsItsThirdItemOnlyWithTheSparkleWhileActive()
        {
            CollectionAssert.AreEqual(new[] { false, false, false }, Shown(fighter.GearSlot1Items), "created hidden");
            Assert.AreSame(skin, fighter.BodyMaterial, "the default skin");
            fighter.GearSlot0Items[0].SetActive(true);
            Gear gear = GearOf(12, (GearType)1, 3);
            fighter.ShowEquippedGear(gear, true);
            CollectionAssert.AreEqual(new[] { false, false, true }, Shown(fighter.GearSlot1Items));
            Assert.IsTrue(fighter.GearSlot0Items[0].gameObject.activeSelf, "other slots untouched");
            Assert.AreSame(fighter.GearSlot1Items[2], fighter.EquipEffect.Target);
            fighter.EquipEffect.Target = null;
            holder.SetActive(false);
            fighter.ShowEquippedGear(gear, true);
            Assert.IsNull(fighter.EquipEffect.Target, "no effect while inactive");
            holder.SetActive(true);
            fighter.ShowEquippedGear(GearOf(13, (GearType)1, 4), true);
            CollectionAssert.AreEqual(new[] { false, false, false }, Shown(fighter.GearSlot1Items), "out of range hides all");
        }

        [Test]
        public void AnOwnersGearShowsPerSlotWithTheEffectOnlyOnListedSlots()
        {
            CharacterInformation owner = new CharacterInformation();
            owner.characterData = data;
            owner.SetGearSlot1(GearOf(21, (GearType)1, 2));
            fighter.ShowAllEquippedGear(owner, new[] { (GearType)0 });
            CollectionAssert.AreEqual(new[] { false, true, false }, Shown(fighter.GearSlot1Items));
            Assert.IsNull(fighter.EquipEffect.Target, "slot 1 not listed");
            fighter.ShowAllEquippedGear(owner, new[] { (GearType)1 });
            Assert.AreSame(fighter.GearSlot1Items[1], fighter.EquipEffect.Target);
            Gear suit = GearOf(22, (GearType)3, 1);
            suit.Data.Material = outfit;
            owner.SetGearSlot3(suit);
            fighter.ShowAllEquippedGear(owner, new GearType[0]);
            Assert.AreSame(outfit, fighter.BodyRenderers[0].sharedMaterial);
            owner.SetGearSlot3(null);
            fighter.ShowAllEquippedGear(owner, new GearType[0]);
            Assert.AreSame(skin, fighter.BodyRenderers[0].sharedMaterial, "no slot-3 gear: the default skin");
        }

        [Test]
        public void ModeOneSwitchesBodyAndItemsToCopiesAndModeZeroRestoresThem()
        {
            GearItemVisual item = fighter.GearSlot1Items[0];
            Renderer body = fighter.BodyRenderers[0];
            Assert.AreSame(skin, body.sharedMaterial);
            fighter.SetMaterialMode(1);
            Material copy = body.sharedMaterial;
            Assert.AreNotSame(skin, copy);
            Assert.AreEqual(skin.color, copy.color, "the body's properties");
            Assert.AreSame(item.SpecialMaterial, item.ItemRenderer.sharedMaterial);
            fighter.SetMaterialMode(1);
            Assert.AreSame(copy, body.sharedMaterial, "the same mode again changes nothing");
            fighter.SetBodyMaterial(null);
            Assert.AreSame(copy, body.sharedMaterial, "no material changes nothing");
            fighter.SetBodyMaterial(outfit);
            TestHost.DrivenFrameLoop(1, 0.1f);
            Assert.IsTrue(copy == null, "the replaced copy is destroyed");
            fighter.SetMaterialMode(0);
            Assert.AreSame(outfit, body.sharedMaterial);
            Assert.AreSame(item.OwnMaterial, item.ItemRenderer.sharedMaterial);
            fighter.SetMaterialMode(1);
            PoolRegistry.CharacterPool.Despawn(fighter);
            Assert.AreEqual(0, fighter.GetMaterialMode(), "a reset goes back to mode 0");
            Assert.AreSame(outfit, body.sharedMaterial);
            fighter = PoolRegistry.CharacterPool.Spawn("FighterMira", holder);
        }
    }
}
