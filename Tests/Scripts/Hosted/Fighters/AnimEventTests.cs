using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    // Animations, their events and event sequences on the sample data's pooled fighters; the main-thread queue
    // is drained by the start-up's ThreadPooling component in driven frames.
    [TestFixture]
    public class AnimEventTests
    {
        const float Frame = 0.1f;
        GameObject stage;
        Character left;
        Character right;

        [SetUp]
        public void TwoFighters()
        {
            stage = new GameObject("Stage");
            left = PoolRegistry.CharacterPool.Spawn("FighterKenji", stage);
            right = PoolRegistry.CharacterPool.Spawn("FighterAiko", stage);
            // Whatever an earlier test queued has run.
            TestHost.DrivenFrameLoop(1, Frame);
        }

        [TearDown]
        public void FightersBack()
        {
            PoolRegistry.CharacterPool.Despawn(left);
            PoolRegistry.CharacterPool.Despawn(right);
            PoolRegistry.EffectPool.DespawnAll();
            NerraEngine.Object.DestroyImmediate(stage);
        }

        static int Warnings(string[] log, string text)
        {
            return Array.FindAll(log, line => line.Contains(text)).Length;
        }

        static Anim Jab()
        {
            return Anim.Create(Animations.Type.StrikeJab, 0);
        }

        [Test]
        public void TriggerFramesFirstForLookupsLastForSpansAndMissingOnesWarn()
        {
            Anim anim = Jab();
            anim.AddTriggerFrame(12.0f, Anim.EventTrigger.None);
            Assert.AreEqual(0, anim.TriggerFrames.Count);
            TestHost.BeginLogCapture();
            Assert.AreEqual(-1.0f, anim.GetTriggerFrame(Anim.EventTrigger.Release));
            anim.AddEvent(new CallbackAnimEvent(() => { }), Anim.EventTrigger.Release, new Anim.EventGroups[0]);
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(2, Warnings(log, Anim.MissingTriggerLog + "Release" + Anim.MissingTriggerLogEnd + "StrikeJab"),
                string.Join("\n", log));
            Assert.AreEqual(0, anim.Events.Count, "dropped");
            Assert.IsFalse(anim.HasTrigger(Anim.EventTrigger.Release));

            anim.AddTriggerFrame(10.0f, Anim.EventTrigger.Contact);
            anim.AddTriggerFrame(20.0f, Anim.EventTrigger.Contact);
            anim.AddTriggerFrame(30.0f, Anim.EventTrigger.WindUp);
            Assert.AreEqual(10.0f, anim.GetTriggerFrame(Anim.EventTrigger.Contact));
            anim.AddEvent(new CallbackAnimEvent(() => { }), Anim.EventTrigger.Contact, new[] { Anim.EventGroups.Opening });
            Assert.AreEqual(10.0f, anim.Events[0].Frame);
            CollectionAssert.AreEquivalent(new[] { Anim.EventGroups.Opening }, anim.Events[0].Groups);
            MoveForwardEvent span = new MoveForwardEvent();
            anim.AddEveryFrameEvent(span, Anim.EventTrigger.WindUp, Anim.EventTrigger.Contact);
            Assert.AreEqual(new[] { 20.0f, 30.0f }, new[] { span.StartFrame, span.EndFrame }, "the last Contact, swapped");
            ApproachEvent open = new ApproachEvent();
            open.EndFrame = 7.0f;
            anim.AddEveryFrameEvent(open, Anim.EventTrigger.Contact, Anim.EventTrigger.Mark3);
            Assert.AreEqual(new[] { 20.0f, 7.0f }, new[] { open.StartFrame, open.EndFrame }, "a missing trigger keeps its own");
            Assert.AreEqual(2, anim.EveryFrameEvents.Count);
        }

        [Test]
        public void EventsStaySortedByFrameAndTheSpeedRangeWarnsWhenInverted()
        {
            Anim anim = Jab();
            foreach (float frame in new[] { 20.0f, 5.0f, 12.0f })
                anim.AddEventAtFrame(frame, new CallbackAnimEvent(() => { }), new Anim.EventGroups[0]);
            Assert.AreEqual(new[] { 5.0f, 12.0f, 20.0f }, anim.Events.ConvertAll(e => e.Frame).ToArray());
            Assert.AreEqual(1.0f, anim.GetParam(AnimSpeedKeys.MinSpeed));
            Assert.AreEqual(1.0f, anim.GetParam(AnimSpeedKeys.MaxSpeed));
            Assert.AreEqual(1.0f, anim.GetParam(AnimEventKeys.SpeedBlend));
            TestHost.BeginLogCapture();
            anim.SetSpeedRange(2.0f, 1.0f);
            anim.SetMaxSpeed(3.0f);
            anim.SetMaxSpeed(1.5f);
            object missing = anim.GetParam("nothing");
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(2, Warnings(log, Anim.SpeedRangeLog + "StrikeJab"), string.Join("\n", log));
            Assert.AreEqual(1, Warnings(log, AnimEvent.MissingParamLog + "nothing"));
            Assert.AreEqual(typeof(object), missing.GetType());
            Assert.AreEqual(2.0f, anim.GetParam(AnimSpeedKeys.MinSpeed));
            Assert.AreEqual(1.5f, anim.GetParam(AnimSpeedKeys.MaxSpeed));
        }

        [Test]
        public void AClonesEventsAreItsOwnAndItsTriggerFramesTheTemplates()
        {
            Anim template = Jab();
            template.AddTriggerFrame(5.0f, Anim.EventTrigger.Contact);
            int stops = 0;
            EffectAnimEvent effect = new EffectAnimEvent(8, "fx_flash", 1);
            template.AddEventAtFrame(5.0f, effect, new[] { Anim.EventGroups.Opening });
            template.AddEveryFrameEvent(new MoveForwardEvent(), Anim.EventTrigger.None, Anim.EventTrigger.Contact);
            template.SetFollowUps(new IAnim[] { Anim.Create(Animations.Type.Stand, 1) });
            template.SetBlendOutFrames(4.0f);
            Anim clone = (Anim)template.Clone();
            Assert.AreNotSame(template.Events[0].Event, clone.Events[0].Event);
            Assert.AreSame(template.Events[0].Groups, clone.Events[0].Groups);
            Assert.AreNotSame(template.EveryFrameEvents[0], clone.EveryFrameEvents[0]);
            Assert.AreEqual(5.0f, clone.EveryFrameEvents[0].EndFrame);
            Assert.AreSame(template.TriggerFrames[0], clone.TriggerFrames[0]);
            Assert.AreSame(template.FollowUps, clone.FollowUps);
            Assert.AreEqual(4.0f, clone.BlendOutFrames);
            Assert.AreEqual("StrikeJab", clone.Name);

            clone.Started = () => ++stops;
            clone.Finished = () => ++stops;
            clone.Events[0].Event.TriggerOn(left, clone);
            clone.Stop(false);
            clone.Finish();
            clone.Finish();
            Assert.AreEqual(1, stops, "Finished once; the second call does nothing");
            Assert.IsNull(clone.Started);
            Assert.IsNull(effect.Spawned, "the template's effect never spawned");
            effect.Stop(true);
            Assert.Throws<NotImplementedException>(() => clone.Trigger(null));
        }

        [Test]
        public void TriggerAfterReportsTheStartAtOnceAndStartsAtTheQueuesNextPass()
        {
            List<string> order = new List<string>();
            CallbackAnimEvent source = new CallbackAnimEvent(() => order.Add("ran"));
            source.Started = () => order.Add("started");
            source.Finished = () => order.Add("finished");
            CallbackAnimEvent later = (CallbackAnimEvent)source.Clone();
            Assert.IsNull(later.Started, "a clone has no callbacks");
            later.TriggerAfter(null, source, 0.0f);
            CollectionAssert.AreEqual(new[] { "started" }, order);
            Assert.IsNotNull(source.Finished, "the source keeps its own");
            TestHost.DrivenFrameLoop(1, Frame);
            CollectionAssert.AreEqual(new[] { "started", "ran", "finished" }, order);

            order.Clear();
            CallbackAnimEvent delayed = new CallbackAnimEvent(() => order.Add("ran"));
            delayed.TriggerAfter(left, delayed, 0.35f);
            TestHost.DrivenFrameLoop(3, Frame);
            CollectionAssert.IsEmpty(order);
            TestHost.DrivenFrameLoop(1, Frame);
            CollectionAssert.AreEqual(new[] { "ran" }, order);
        }

        // Notes each start with its target and source; a start itself makes nothing.
        sealed class NotingEvent : AnimEvent
        {
            public readonly List<string> Starts = new List<string>();
            public int Count;
            public bool Noting = true;

            public override AnimEvent Clone()
            {
                return new NotingEvent();
            }

            public override void Trigger(AnimEvent source)
            {
                Note("none", source);
            }

            public override void TriggerOn(Character target, AnimEvent source)
            {
                Note(target.name, source);
            }

            void Note(string target, AnimEvent source)
            {
                ++Count;
                if (Noting)
                    Starts.Add(target + "/" + (source != null ? source.Params["tag"] : "none"));
            }
        }

        static NotingEvent Tagged(string tag)
        {
            NotingEvent tagged = new NotingEvent();
            tagged.SetParam("tag", tag);
            return tagged;
        }

        [Test]
        public void StartsWaitingAtOnceEachRunWithTheirOwnTargetAndSourceAndAgainWithoutGarbage()
        {
            NotingEvent waiting = Tagged("self");
            waiting.TriggerAfter(left, Tagged("a"), 0.0f);
            waiting.TriggerAfter(null, Tagged("b"), 0.0f);
            waiting.TriggerAfter(right, Tagged("c"), 0.35f);
            waiting.TriggerAfter(left, Tagged("d"), 0.0f);
            TestHost.DrivenFrameLoop(1, Frame);
            CollectionAssert.AreEqual(new[] { "FighterKenji/a", "none/b", "FighterKenji/d" }, waiting.Starts);
            TestHost.DrivenFrameLoop(4, Frame);
            CollectionAssert.AreEqual(new[] { "FighterKenji/a", "none/b", "FighterKenji/d", "FighterAiko/c" },
                waiting.Starts);

            NotingEvent repeated = Tagged("self");
            repeated.Noting = false;
            long bytes = ManagedAllocations.Over(() =>
            {
                repeated.TriggerAfter(left, repeated, 0.0f);
                repeated.TriggerAfter(null, repeated, 0.0f);
                ThreadPooling.DrainQueue();
            });
            Assert.That(bytes, Is.LessThan(ManagedAllocations.Slack));
            Assert.AreEqual(2 * (ManagedAllocations.Calls + 1), repeated.Count);
        }

        [Test]
        public void ACallbackFinishesWhenItsDoneActionIsCalledOnce()
        {
            int finished = 0;
            CallbackAnimEvent plain = new CallbackAnimEvent(() => { });
            plain.Finished = () => ++finished;
            plain.Trigger(null);
            Assert.AreEqual(1, finished, "in the same call");

            Action held = null;
            CallbackAnimEvent waiting = new CallbackAnimEvent(done => held = done);
            waiting.Finished = () => ++finished;
            waiting.TriggerOn(left, null);
            Assert.AreEqual(1, finished);
            held();
            held();
            Assert.AreEqual(2, finished, "once");
        }

        [Test]
        public void AChainedSubAnimationHandsTheSourcesFinishToItsCopy()
        {
            List<string> order = new List<string>();
            IAnim played = null;
            right.AnimationStarted = anim => played = anim;
            CharacterPlayerTests.GiveClips(right, "HitHead");
            Anim hit = Anim.Create(Animations.Type.HitHead, 0);
            SubAnimEvent sub = new SubAnimEvent(right, hit, true);
            CallbackAnimEvent source = new CallbackAnimEvent(() => { });
            source.Started = () => order.Add("source started");
            source.Finished = () => order.Add("source finished");
            sub.Finished = () => order.Add("sub finished");
            sub.Trigger(source);
            CollectionAssert.AreEqual(new[] { "source started", "sub finished" }, order);
            Assert.IsNull(played, "the copy starts at the queue's next pass");
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsNotNull(played);
            Assert.AreNotSame(hit, played);
            Assert.AreEqual("HitHead", ((Anim)played).Name);
            Assert.AreEqual(2, order.Count);
            played.Finish();
            CollectionAssert.AreEqual(new[] { "source started", "sub finished", "source finished" }, order);

            played = null;
            new SubAnimEvent(right, hit, false).Trigger(source);
            Assert.IsNotNull(played, "unchained: at once");
        }

        // Started as an animation's event, the sub-animation takes the animation's callbacks; when the animation
        // ends before the sub-animation's turn (its last frame), the copy still ends what waits on it.
        [Test]
        public void AChainedSubAnimationWhoseSourceEndedMeanwhileHandsItsCallbacksToItsCopy()
        {
            int finishes = 0;
            IAnim played = null;
            right.AnimationStarted = anim => played = anim;
            CharacterPlayerTests.GiveClips(right, "HitHead");
            SubAnimEvent sub = new SubAnimEvent(right, Anim.Create(Animations.Type.HitHead, 0), true);
            CallbackAnimEvent source = new CallbackAnimEvent(() => { });
            source.Finished = () => ++finishes;
            sub.TriggerAfter(right, source, 0.0f);
            source.Finish();
            Assert.IsNull(source.Finished, "the source dropped its callbacks");
            TestHost.DrivenFrameLoop(1, Frame);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsNotNull(played, "the copy started");
            int before = finishes;
            played.Finish();
            Assert.AreEqual(before + 1, finishes, "the copy's end reaches what waited on the source");
        }

        [Test]
        public void AnEffectInModeOneSitsAboveTheBoneTurnedLikeItAndFollowsTheCharacter()
        {
            left.transform.position = new Vector3(2.0f, 0.0f, 0.0f);
            left.transform.rotation = Quaternion.Euler(0.0f, 90.0f, 0.0f);
            EffectAnimEvent effect = new EffectAnimEvent(8, "fx_flash", new Vector3(0.0f, 1.0f, 0.0f), 1);
            int finished = 0;
            effect.Finished = () => ++finished;
            effect.TriggerOn(left, null);
            Assert.AreEqual(1, finished);
            Transform spawned = effect.Spawned.transform;
            Assert.Less((spawned.position - new Vector3(2.0f, 1.0f, 0.0f)).magnitude, 1e-4f);
            Assert.Greater(Math.Abs(Quaternion.Dot(spawned.rotation, left.transform.rotation)), 0.99999f);
            Assert.AreSame(left.transform, spawned.parent);
            Assert.AreSame(left.transform, left.GetBodyTransform(8));
            Assert.AreSame(left.transform, left.GetBodyTransform(-1));

            EffectAnimEvent attached = new EffectAnimEvent(8, "fx_flash", new Vector3(0.0f, 0.5f, 0.0f), 0);
            attached.TriggerOn(right, null);
            Assert.AreSame(right.transform, attached.Spawned.transform.parent);
            Assert.AreEqual(new Vector3(0.0f, 0.5f, 0.0f), attached.Spawned.transform.localPosition);
            effect.Stop(false);
            Assert.IsFalse(effect.Spawned.gameObject.activeSelf, "back in the pool");
            Assert.IsFalse(PoolRegistry.EffectPool.IsActive(effect.Spawned));
        }

        [Test]
        public void ACountdownEffectGoesBackAfterItsSpan()
        {
            // The trail's points live a second: a span of 1.35 s waits 0.35 s, then counts the second down.
            AttachedEffectAnimEvent timed = new AttachedEffectAnimEvent(8, "fx_timed_kenji", 1.35f);
            timed.TriggerOn(left, null);
            Assert.AreSame(left.transform, timed.Spawned.transform.parent);
            CountdownEffect countdown = (CountdownEffect)timed.Spawned;
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.AreEqual(1.0f, countdown.Trail.settings.lifeSpan, "still waiting");
            TestHost.DrivenFrameLoop(6, Frame);
            Assert.IsTrue(timed.Spawned.gameObject.activeSelf);
            Assert.Less(countdown.Trail.settings.lifeSpan, 1.0f, "counting down");
            TestHost.DrivenFrameLoop(8, Frame);
            Assert.IsFalse(timed.Spawned.gameObject.activeSelf);
        }

        [Test]
        public void ACameraRequestFinishesWhenItsMoveCompletes()
        {
            GameObject holder = new GameObject("Request camera");
            try
            {
                Camera camera = holder.AddComponent<Camera>();
                camera.cullingMask = 0;
                camera.targetTexture = new RenderTexture(8, 8, 0);
                int finished = 0;
                RequestAndWaitAnimEvent request = new RequestAndWaitAnimEvent(camera,
                    new CameraMoveTo(new Vector3(0.0f, 0.0f, 1.0f), Quaternion.identity, 0.25f));
                request.Finished = () => ++finished;
                request.TriggerOn(left, null);
                Assert.AreEqual(0, finished);
                for (int i = 0; i < 10 && finished == 0; ++i)
                    TestHost.DrivenFrameLoop(1, Frame);
                Assert.AreEqual(1, finished);
                Assert.IsNull(CameraMoveRunner.GetMove(camera));
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        // Without a camera (none, or one destroyed) nothing would ever complete the move: the request is done at once.
        [Test]
        public void ACameraRequestWithoutACameraFinishesAtOnce()
        {
            GameObject holder = new GameObject("Gone camera");
            Camera gone = holder.AddComponent<Camera>();
            NerraEngine.Object.DestroyImmediate(holder);
            foreach (Camera camera in new[] { null, gone })
            {
                int finished = 0;
                RequestAndWaitAnimEvent request = new RequestAndWaitAnimEvent(camera,
                    new CameraMoveTo(Vector3.zero, Quaternion.identity, 1.0f));
                request.Finished = () => ++finished;
                request.TriggerOn(left, null);
                Assert.AreEqual(1, finished);
            }
        }

        // The two-point form stands at the first point looking at the second, turned further by the offset.
        [Test]
        public void TheTwoPointMoveLooksFromItsFirstPointAtItsSecondTurnedByTheOffset()
        {
            GameObject holder = new GameObject("Two-point camera");
            try
            {
                Camera camera = holder.AddComponent<Camera>();
                camera.cullingMask = 0;
                camera.targetTexture = new RenderTexture(8, 8, 0);
                Vector3 from = new Vector3(1.0f, 2.0f, -4.0f);
                Vector3 to = new Vector3(1.0f, 2.0f, 0.0f);
                CameraMoveTo move = new CameraMoveTo(from, to, new Vector3(0.0f, -10.0f, 0.0f), -0.1f);
                move.SetFieldOfView(30.0f);
                bool done = false;
                move.SetOnComplete(() => done = true);
                CameraMoveRunner.Play(camera, move);
                for (int i = 0; i < 10 && !done; ++i)
                    TestHost.DrivenFrameLoop(1, Frame);
                Assert.IsTrue(done, "a negative duration is taken as its size");
                Near(from, holder.transform.position, "at the first point");
                Assert.AreEqual(350.0f, holder.transform.eulerAngles.y, 1e-3f, "looking along +z, turned by -10 degrees");
                Assert.Less(Vector3.Angle(Quaternion.Euler(0.0f, -10.0f, 0.0f) * Vector3.forward, holder.transform.forward), 0.01f);
                Assert.AreEqual(30.0f, camera.fieldOfView, 1e-4f);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        void Place(Vector3 leftAt, Vector3 rightAt, float rightTurn)
        {
            left.transform.position = leftAt;
            left.transform.rotation = Quaternion.identity;
            right.transform.position = rightAt;
            right.transform.rotation = Quaternion.Euler(0.0f, rightTurn, 0.0f);
        }

        static void Near(Vector3 expected, Vector3 actual, string what)
        {
            Assert.Less((expected - actual).magnitude, 1e-5f, what + ": expected " + expected + ", got " + actual);
        }

        [Test]
        public void MoveForwardEasesInQuadraticallyAndKeepsMovingAfterTheEnd()
        {
            Place(new Vector3(1.0f, 0.0f, 0.0f), new Vector3(0.0f, 0.0f, 5.0f), 180.0f);
            MoveForwardEvent move = new MoveForwardEvent();
            move.Distance = 2.0f;
            move.StartFrame = 3.0f;
            MoveForwardEvent copy = (MoveForwardEvent)move.Clone();
            Assert.AreEqual(2.0f, copy.Distance);
            Assert.AreEqual(3.0f, copy.StartFrame);
            copy.OnStart(left, null);
            Assert.IsTrue(copy.Update(left, null, 0.5f, false));
            Near(new Vector3(1.0f, 0.0f, 0.5f), left.transform.position, "a quarter of the way");
            Assert.IsTrue(copy.Update(left, null, 1.0f, true));
            Near(new Vector3(1.0f, 0.0f, 2.0f), left.transform.position, "moves though ended");
        }

        [Test]
        public void PushStepsInAndShovesTheOpponentBackUntilTheAnimationEnded()
        {
            Place(Vector3.zero, new Vector3(0.0f, 0.0f, 2.0f), 180.0f);
            PushEvent push = new PushEvent();
            push.Set(right, 1.0f);
            PushEvent copy = (PushEvent)push.Clone();
            Assert.AreSame(right, copy.Opponent);
            copy.OnStart(left, null);
            Assert.IsTrue(copy.Update(left, null, 0.5f, false));
            Near(new Vector3(0.0f, 0.0f, 1.0f / 32.0f), left.transform.position, "forward");
            Near(new Vector3(0.0f, 0.0f, 2.0f + 1.0f / 32.0f), right.transform.position, "back along its own axis");
            Assert.IsTrue(copy.Update(left, null, 1.0f, true));
            Near(new Vector3(0.0f, 0.0f, 1.0f / 32.0f), left.transform.position, "unchanged once ended");
        }

        [TestCase(1.0f, 180.0f, 0.2f, true, TestName = "ApproachStepsAtItsSpeedWhileTheGapIsWider")]
        [TestCase(0.3f, 180.0f, -0.1f, false, TestName = "ApproachBacksOffAnOverlapAndStops")]
        [TestCase(-1.0f, 0.0f, 0.6f, false, TestName = "ApproachSnapsTheWholeGapWhenTheOpponentIsBehind")]
        public void Approach(float opponentZ, float opponentTurn, float moved, bool goesOn)
        {
            Place(Vector3.zero, new Vector3(0.0f, 0.0f, opponentZ), opponentTurn);
            ApproachEvent approach = new ApproachEvent();
            approach.Opponent = right;
            approach.Speed = 2.0f;
            ApproachEvent copy = (ApproachEvent)approach.Clone();
            copy.OnStart(left, null);
            Assert.AreEqual(0.2f, copy.OwnDepth, 1e-6f, "half the box's depth");
            Assert.AreEqual(0.2f, copy.OpponentDepth, 1e-6f);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(goesOn, copy.Update(left, null, 0.1f, false));
            Near(new Vector3(0.0f, 0.0f, moved), left.transform.position, "moved");
            Assert.IsFalse(copy.Update(left, null, 0.2f, true), "ended");
            Near(new Vector3(0.0f, 0.0f, moved), left.transform.position, "unchanged once ended");
        }

        [Test]
        public void ApproachWithoutAnOpponentWarnsOnceAndMovesNothing()
        {
            Place(Vector3.zero, new Vector3(0.0f, 0.0f, 3.0f), 180.0f);
            ApproachEvent approach = new ApproachEvent();
            approach.Speed = 2.0f;
            TestHost.BeginLogCapture();
            approach.OnStart(left, null);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsFalse(approach.Update(left, null, 0.5f, false));
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, Warnings(log, ApproachEvent.NoOpponentLog), string.Join("\n", log));
            Assert.AreEqual(Vector3.zero, left.transform.position);
        }

        // An event held open until the test lets it finish.
        sealed class Step
        {
            public readonly List<string> Log;
            public readonly string Name;
            public Action Done;
            public readonly CallbackAnimEvent Event;

            public Step(List<string> log, string name)
            {
                Log = log;
                Name = name;
                Event = new CallbackAnimEvent(done => { Log.Add(Name); Done = done; });
            }
        }

        [Test]
        public void TheNextBatchStartsOnlyWhenEveryEventOfTheCurrentOneHasFinished()
        {
            List<string> log = new List<string>();
            Step a = new Step(log, "A"), b = new Step(log, "B"), c = new Step(log, "C");
            AnimEventSequence sequence = new AnimEventSequence();
            sequence.Commit();
            Assert.AreEqual(0, sequence.Batches.Count, "nothing to commit");
            sequence.Run();
            Assert.AreEqual(1, sequence.Idle, "no batches: nothing runs");
            sequence.Add(left, a.Event, 0.0f);
            sequence.Add(right, b.Event, 0.2f);
            sequence.Commit();
            sequence.Add(left, c.Event, 0.0f);
            sequence.Commit();
            Assert.AreEqual(2, sequence.Batches.Count);

            sequence.Run();
            Assert.AreEqual(0, sequence.Idle);
            Assert.AreEqual(2, sequence.Running, "both counted from their start");
            CollectionAssert.IsEmpty(log, "nothing starts inside Run");
            sequence.Run();
            Assert.AreEqual(2, sequence.StartedInBatch, "running: Run does nothing");
            TestHost.DrivenFrameLoop(1, Frame);
            CollectionAssert.AreEqual(new[] { "A" }, log);
            // The clones hold the done-actions: the sequence's own events.
            List<AnimSequenceItem> first = sequence.Batches.First.Value;
            TestHost.DrivenFrameLoop(2, Frame);
            CollectionAssert.AreEqual(new[] { "A", "B" }, log);
            Assert.AreNotSame(a.Event, first[0].Event, "added as clones");
            a.Done();
            TestHost.DrivenFrameLoop(3, Frame);
            CollectionAssert.AreEqual(new[] { "A", "B" }, log, "C waits for B");
            b.Done();
            Assert.AreEqual(1, sequence.Running, "C counted from its start, queued");
            CollectionAssert.AreEqual(new[] { "A", "B" }, log);
            TestHost.DrivenFrameLoop(1, Frame);
            CollectionAssert.AreEqual(new[] { "A", "B", "C" }, log);
            c.Done();
            Assert.AreEqual(1, sequence.Idle, "done");
            Assert.IsNull(sequence.Current);

            sequence.Run();
            TestHost.DrivenFrameLoop(3, Frame);
            CollectionAssert.AreEqual(new[] { "A", "B", "C", "A", "B" }, log, "replayed from the first batch");
            a.Done();
            b.Done();
            TestHost.DrivenFrameLoop(1, Frame);
            c.Done();
            Assert.AreEqual(1, sequence.Idle);
        }

        [Test]
        public void AStepWithoutATargetIsTriggeredWithoutOne()
        {
            List<string> log = new List<string>();
            IAnim played = null;
            left.AnimationStarted = anim => played = anim;
            AnimEventSequence sequence = new AnimEventSequence();
            sequence.Add(new CallbackAnimEvent(() => log.Add("untargeted")), 0.0f);
            sequence.Add(left, Jab(), 0.0f);
            sequence.Commit();
            sequence.Run();
            TestHost.BeginLogCapture();
            TestHost.DrivenFrameLoop(1, Frame);
            TestHost.EndLogCapture();
            CollectionAssert.AreEqual(new[] { "untargeted" }, log);
            Assert.IsNotNull(played, "the animation went to its fighter");
            Assert.AreEqual(1, sequence.Running, "the animation has not finished");
            played.Finish();
            Assert.AreEqual(1, sequence.Idle);
        }
    }
}
