using System;
using System.Collections;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Stops its Animation from an animation event.
    public class AnimationStopper : MonoBehaviour
    {
        public static int Calls;

        void DisableAnimation(string data)
        {
            Calls++;
            GetComponent<Animation>().enabled = false;
        }
    }

    // Adds curves to another clip from an animation event.
    public class ClipEditor : MonoBehaviour
    {
        public static AnimationClip Target;
        public static int Calls;

        void EditClip(string data)
        {
            Calls++;
            for (int i = 0; i < 16; ++i)
                Target.SetCurve("Child/Extra" + i, typeof(Transform), "localPosition.y", AnimationCurve.Linear(0, 0, 1, 1));
            Target.SetCurve("Child", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 7, 10, 7));
        }
    }

    public class LegacyAnimationTests
    {
        GameObject root;
        GameObject child;
        Animation animation;

        [SetUp]
        public void MakeHierarchy()
        {
            root = TestHost.AddScriptObject("Animated", typeof(AnimationStopper));
            child = new GameObject("Child");
            TestHost.SetParent(child, root);
            animation = root.AddComponent<Animation>();
            // The first frame of a process leaves the clock where it is: every test starts after one.
            TestHost.DrivenFrameLoop(1, 0.1f);
        }

        [TearDown]
        public void DestroyHierarchy()
        {
            if (root != null)
                NerraEngine.Object.DestroyImmediate(root);
        }

        float X { get { return child.transform.localPosition.x; } }

        // A clip moving Child's local position x evenly from `from` to `to` over length seconds.
        AnimationClip Move(string name, float length, float from, float to, WrapMode wrap)
        {
            AnimationClip clip = new AnimationClip();
            // Under its own name the component keeps the clip itself, not a copy.
            clip.name = name;
            clip.wrapMode = wrap;
            clip.SetCurve("Child", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, from, length, to));
            animation.AddClip(clip, name);
            return clip;
        }

        AnimationClip Hold(string name, float value)
        {
            return Move(name, 10, value, value, WrapMode.Loop);
        }

        // Runs frames of dt seconds and answers the time the frames moved the clock by.
        static float Frames(int count, float dt)
        {
            float before = Time.time;
            TestHost.DrivenFrameLoop(count, dt);
            return Time.time - before;
        }

        [Test]
        public void AClipMovesTheChildOverItsLength()
        {
            Move("move", 1, 0, 1, WrapMode.Once);
            Assert.IsTrue(animation.Play("move"));
            Assert.IsTrue(animation.isPlaying);
            float elapsed = Frames(1, 0.25f);
            Assert.AreEqual(elapsed, X, 1e-4f);
            elapsed += Frames(2, 0.25f);
            Assert.AreEqual(Math.Min(1.0f, elapsed), X, 1e-4f);
            Frames(4, 0.25f);
            Assert.AreEqual(1.0f, X, 1e-5f);
            Assert.IsFalse(animation.isPlaying);
            Assert.AreEqual(1, TestAnimation.UpdateListOf(animation));
        }

        [Test]
        public void CrossFadeFollowsTheWeightRule()
        {
            Hold("a", 0);
            Hold("b", 4);
            animation.Play("a");
            Frames(1, 0.1f);
            animation.CrossFade("b", 0.5f);
            for (int frame = 0; frame < 4; ++frame)
            {
                Frames(1, 0.1f);
                float a = animation["a"].weight, b = animation["b"].weight;
                Assert.That(b, Is.GreaterThan(0.0f).And.LessThan(1.0f));
                Assert.AreEqual(4.0f * b / (a + b), X, 1e-4f, "frame " + frame);
            }
            Frames(5, 0.1f);
            Assert.IsFalse(animation.IsPlaying("a"));
            Assert.AreEqual(4.0f, X, 1e-5f);
        }

        [Test]
        public void ACrossFadeQueuedBehindAOnceClipStartsWhenTheFadeCoversWhatIsLeft()
        {
            Move("once", 2, 0, 0, WrapMode.Once);
            Move("next", 1, 0, 0, WrapMode.Once);
            animation.Play("once");
            AnimationState queued = animation.CrossFadeQueued("next", 0.3f);
            Assert.AreEqual("next - Queued Clone", queued.name);
            float started = -1;
            for (int frame = 0; frame < 12 && started < 0; ++frame)
            {
                Frames(1, 0.2f);
                if (animation.IsPlaying("next"))
                    started = animation["once"].time;
            }
            Assert.That(started, Is.GreaterThanOrEqualTo(1.7f - 1e-4f).And.LessThan(1.9f));
        }

        // A queued copy that has played reads as null from its removal on, however many copies are queued
        // after it and whenever; a copy still fading out is never the object of a newer one.
        [TestCase(0)]
        [TestCase(1)]
        [TestCase(3)]
        public void ARemovedQueuedCopyStaysNullAndALiveOneKeepsItsOwnObject(int framesBeforeNext)
        {
            Hold("idle", 0);
            List<AnimationState> removed = new List<AnimationState>();
            AnimationState playing = animation.CrossFadeQueued("idle", 0.2f, AnimationQueueOption.PlayNow);
            for (int round = 0; round < 12; ++round)
            {
                Frames(3, 0.1f);
                AnimationState next = animation.CrossFadeQueued("idle", 0.2f, AnimationQueueOption.PlayNow);
                Assert.IsFalse(ReferenceEquals(playing, next), "a fading copy's object went to a newer copy");
                Assert.IsTrue(playing != null && next != null, "both copies play while the older fades out");
                for (int frame = 0; frame < 10 && playing != null; ++frame)
                    Frames(1, 0.1f);
                Assert.IsTrue(playing == null, "the faded copy is removed");
                removed.Add(playing);
                playing = next;
                Frames(framesBeforeNext, 0.1f);
                for (int i = 0; i < removed.Count; ++i)
                    Assert.IsTrue(removed[i] == null, "copy " + i + " came back in round " + round);
            }
        }

        [Test]
        public void ACrossFadeQueuedBehindALoopNeverStarts()
        {
            Move("loop", 2, 0, 0, WrapMode.Loop);
            Move("next", 1, 0, 0, WrapMode.Once);
            animation.Play("loop");
            animation.CrossFadeQueued("next", 0.3f);
            Frames(30, 0.25f);
            Assert.IsFalse(animation.IsPlaying("next"));
        }

        [Test]
        public void AHigherLayerTakesItsWeightAndTheLowerOneTheRest()
        {
            Hold("low", 0);
            Hold("high", 10);
            TestAnimation.SetStateLayer(animation, "high", 1);
            animation.Play("low");
            animation.Blend("high", 0.6f, 0);
            Frames(1, 0.1f);
            Assert.AreEqual(6.0f, X, 1e-4f);
        }

        [Test]
        public void OppositeRotationsBlendToOne()
        {
            Quaternion q = Quaternion.Euler(0, 60, 0);
            foreach (string name in new[] { "plus", "minus" })
            {
                float sign = name == "plus" ? 1 : -1;
                AnimationClip clip = new AnimationClip();
                clip.SetCurve("Child", typeof(Transform), "localRotation.x", AnimationCurve.Linear(0, sign * q.x, 1, sign * q.x));
                clip.SetCurve("Child", typeof(Transform), "localRotation.y", AnimationCurve.Linear(0, sign * q.y, 1, sign * q.y));
                clip.SetCurve("Child", typeof(Transform), "localRotation.z", AnimationCurve.Linear(0, sign * q.z, 1, sign * q.z));
                clip.SetCurve("Child", typeof(Transform), "localRotation.w", AnimationCurve.Linear(0, sign * q.w, 1, sign * q.w));
                animation.AddClip(clip, name);
                animation.Blend(name, 1, 0);
            }
            Frames(1, 0.1f);
            Quaternion result = child.transform.localRotation;
            Assert.AreEqual(1.0f, Math.Abs(Quaternion.Dot(q, result)), 1e-4f);
            Assert.AreEqual(q.y, result.y, 1e-4f);
        }

        [Test]
        public void ThirtyThreeActiveStatesBlendThroughTheGeneralPath()
        {
            for (int i = 0; i < 33; ++i)
            {
                Hold("s" + (100 + i), i);
                animation.Blend("s" + (100 + i), 1, 0);
            }
            Frames(1, 0.1f);
            Assert.AreEqual(16.0f, X, 1e-3f);
        }

        [Test]
        public void SetCurveOnThePlayingClipReachesItsState()
        {
            AnimationClip clip = Move("move", 1, 0, 1, WrapMode.Loop);
            animation.Play("move");
            Frames(1, 0.1f);
            Assert.AreEqual(1.0f, animation["move"].length, 1e-5f);
            clip.SetCurve("Child", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 10, 2, 30));
            Assert.AreEqual(2.0f, animation["move"].length, 1e-5f);
            Frames(1, 0.1f);
            float time = animation["move"].time;
            Assert.AreEqual(10.0f + 10.0f * time, X, 1e-3f);
        }

        [Test]
        public void CullingByRenderersWaitsForAVisibleRenderer()
        {
            Move("move", 10, 0, 10, WrapMode.Loop);
            animation.cullingType = AnimationCulling.BasedOnRenderers;
            Assert.IsTrue(animation.animateOnlyIfVisible);
            animation.Play("move");
            Frames(4, 0.25f);
            Assert.AreEqual(0.0f, X);
            Assert.AreEqual(0, TestAnimation.UpdateListOf(animation));

            // A renderer added now is picked up when the list is collected again; visible, the component
            // is updated at once by the whole hidden time.
            SpriteRenderer renderer = child.AddComponent<SpriteRenderer>();
            animation.cullingType = AnimationCulling.BasedOnRenderers;
            float before = animation["move"].time;
            TestAnimation.RendererBecameVisible(renderer);
            Assert.AreEqual(1, TestAnimation.UpdateListOf(animation));
            Assert.That(X, Is.GreaterThan(0.9f));
            Assert.AreEqual(before, 0.0f);
            animation.animateOnlyIfVisible = false;
            Assert.AreEqual(AnimationCulling.AlwaysAnimate, animation.cullingType);
            animation.cullingType = (AnimationCulling)3;
            Assert.AreEqual(AnimationCulling.BasedOnRenderers, animation.cullingType);
        }

        [Test]
        public void AnimatePhysicsMovesTheComponentToTheFixedStepWalk()
        {
            Move("move", 10, 0, 10, WrapMode.Loop);
            animation.Play("move");
            Assert.AreEqual(1, TestAnimation.UpdateListOf(animation));
            animation.animatePhysics = true;
            Assert.IsTrue(animation.animatePhysics);
            Assert.AreEqual(2, TestAnimation.UpdateListOf(animation));
            Frames(5, 0.1f);
            Assert.That(X, Is.GreaterThan(0.3f));
            animation.animatePhysics = false;
            Assert.AreEqual(1, TestAnimation.UpdateListOf(animation));
        }

        [Test]
        public void AComponentDisablingItselfFromAnEventLeavesTheWalk()
        {
            AnimationClip clip = Move("move", 10, 0, 10, WrapMode.Loop);
            TestAnimation.AddEvent(clip, 0.15f, "DisableAnimation", "", 0, 0, null);
            AnimationStopper.Calls = 0;
            animation.Play("move");
            Frames(4, 0.1f);
            Assert.AreEqual(1, AnimationStopper.Calls);
            Assert.IsFalse(animation.enabled);
            Assert.AreEqual(0, TestAnimation.UpdateListOf(animation));
            float x = X;
            Frames(4, 0.1f);
            Assert.AreEqual(x, X);
        }

        // The clip switches a grandchild off and then moves Child; the grandchild's script destroys the
        // Animation (or the whole hierarchy) from OnDisable: the rest of the write is dropped.
        [TestCase(false)]
        [TestCase(true)]
        public void AnAnimationDestroyedByTheActiveFlagItWritesStopsWriting(bool wholeObject)
        {
            GameObject switched = new GameObject("Switched");
            TestHost.SetParent(switched, child);
            AnimatorDestroyer destroyer = switched.AddComponent<AnimatorDestroyer>();
            destroyer.From = AnimatorDestroyer.FromDisable;
            destroyer.Victim = wholeObject ? (NerraEngine.Object)root : animation;
            AnimationClip clip = new AnimationClip();
            clip.name = "switch";
            clip.SetCurve("Child/Switched", typeof(GameObject), "m_IsActive", AnimationCurve.Linear(0, 0, 10, 0));
            for (int i = 0; i < 8; ++i)
                clip.SetCurve("Child", typeof(Transform), "localScale." + "xyz"[i % 3], AnimationCurve.Linear(0, 2, 10, 2));
            animation.AddClip(clip, "switch");
            animation.Play("switch");
            Frames(2, 0.1f);
            Assert.AreEqual(1, destroyer.Tries);
            if (wholeObject)
                Assert.IsTrue(root == null);
            else
                Assert.IsNull(root.GetComponent<Animation>());
        }

        [Test]
        public void AClipChangedFromAnotherStatesEventIsBoundAgainBeforeItIsSampled()
        {
            AnimationClip edited = Hold("b", 1);
            AnimationClip firing = Hold("a", 1);
            TestAnimation.AddEvent(firing, 0.05f, "EditClip", "", 0, 0, null);
            root.AddComponent<ClipEditor>();
            ClipEditor.Target = edited;
            ClipEditor.Calls = 0;
            animation.Blend("a", 1, 0);
            animation.Blend("b", 1, 0);
            // "b" updates before "a" (greater names first); a's event then adds curves to b's clip in the
            // same update, before the blend reads them.
            Frames(3, 0.1f);
            Assert.AreEqual(1, ClipEditor.Calls);
            Assert.AreEqual((1.0f + 7.0f) / 2.0f, X, 1e-4f);
        }

        [Test]
        public void StateAtAnIndexOutsideTheStatesRaises()
        {
            Hold("a", 0);
            IEnumerator states = animation.GetEnumerator();
            NerraException raised = Assert.Throws<NerraException>(() => { object state = states.Current; });
            Assert.AreEqual("Animation State out of bounds!", raised.Message);
            Assert.IsTrue(states.MoveNext());
            Assert.AreEqual("a", ((AnimationState)states.Current).name);
            Assert.IsFalse(states.MoveNext());
            Assert.Throws<NerraException>(() => { object state = states.Current; });
        }

        static List<string> Names(Animation animation)
        {
            List<string> names = new List<string>();
            foreach (AnimationState state in animation)
                names.Add(state.name);
            return names;
        }

        [Test]
        public void StopByNameStopsAPlayingCloneAndKeepsAWaitingOneDisabled()
        {
            Hold("walk", 1);
            Hold("run", 2);
            animation.Play("run");
            animation.PlayQueued("walk", AnimationQueueOption.PlayNow);
            AnimationState waiting = animation.PlayQueued("walk");
            Assert.IsTrue(animation.IsPlaying("walk"));
            Assert.IsFalse(animation.IsPlaying("run"));
            Assert.AreEqual(4, Names(animation).Count);
            animation.Stop("walk");
            Assert.IsFalse(animation.IsPlaying("walk"));
            Frames(1, 0.1f);
            // The playing clone went; the waiting one is still counted.
            Assert.AreEqual(new[] { "walk", "run", "walk - Queued Clone" }, Names(animation).ToArray());
            Assert.AreEqual(0.0f, waiting.weight);
        }

        [Test]
        public void TheSameStateGivesTheSameScriptObject()
        {
            Hold("a", 0);
            Assert.AreSame(animation["a"], animation["a"]);
            Assert.IsNull(animation["missing"]);
            Assert.IsNull(animation.GetClip("missing"));
            Assert.IsNotNull(animation.GetClip("a"));
            Assert.AreEqual("a", animation.GetClip("a").name);
        }

        [Test]
        public void EnumerationReadsTheCountAtEachStep()
        {
            Hold("a", 0);
            Hold("b", 0);
            List<string> seen = new List<string>();
            foreach (AnimationState state in animation)
            {
                seen.Add(state.name);
                if (state.name == "a")
                    animation.RemoveClip("b");
            }
            Assert.AreEqual(new[] { "a" }, seen.ToArray());
            IEnumerator walk = animation.GetEnumerator();
            while (walk.MoveNext()) { }
            walk.Reset();
            Assert.IsTrue(walk.MoveNext());
            Assert.AreEqual("a", ((AnimationState)walk.Current).name);
        }

        [Test]
        public void ShortFormsTakeTheirDefaults()
        {
            Hold("a", 0);
            Hold("b", 0);
            animation.Play("a");
            animation.CrossFade("b");
            Frames(1, 0.15f);
            // 0.3 seconds of fade: about half-way after 0.15.
            Assert.That(animation["b"].weight, Is.GreaterThan(0.2f).And.LessThan(0.8f));
            animation.Stop();
            animation.Blend("a");
            Frames(1, 0.15f);
            Assert.That(animation["a"].weight, Is.GreaterThan(0.2f).And.LessThan(0.8f));
            Assert.AreEqual(2, animation.GetClipCount());
        }

        [Test]
        public void AddClipKeepsTheClipUnderItsOwnNameAndCopiesItUnderAnother()
        {
            AnimationClip clip = Hold("x", 0);
            Assert.AreEqual(clip, animation.GetClip("x"));
            animation.AddClip(clip, "y");
            AnimationClip copy = animation.GetClip("y");
            Assert.AreNotEqual(clip, copy);
            Assert.AreEqual("y", copy.name);
            Assert.AreEqual("x", clip.name);
            Assert.AreEqual(clip.length, copy.length);
            Assert.AreEqual(2, animation.GetClipCount());
            animation.RemoveClip(clip);
            Assert.AreEqual(1, animation.GetClipCount());
            Assert.IsNull(animation["x"]);
        }

        [Test]
        public void PlayOfAnUnknownNameIsLoggedAndStillAnswersTrue()
        {
            TestHost.BeginLogCapture();
            bool played = animation.Play("jump");
            string[] log = TestHost.EndLogCapture();
            Assert.IsTrue(played);
            Assert.IsTrue(Array.Exists(log, line => line.Contains(
                "The animation state jump could not be played because it couldn't be found!\nPlease attach an " +
                "animation clip with the name 'jump' or call this function only for existing animations.")),
                string.Join("|", log));
            Assert.IsNull(animation.CrossFadeQueued("jump"));
        }

        [Test]
        public void SettingsReadBackAndBoundsAreZero()
        {
            AnimationClip clip = Hold("a", 0);
            animation.clip = clip;
            Assert.AreEqual(clip, animation.clip);
            animation.playAutomatically = false;
            Assert.IsFalse(animation.playAutomatically);
            // A clip's own wrap mode wins when its state is made; the component's reaches existing states.
            Assert.AreEqual(WrapMode.Loop, animation["a"].wrapMode);
            animation.wrapMode = WrapMode.PingPong;
            Assert.AreEqual(WrapMode.PingPong, animation.wrapMode);
            Assert.AreEqual(WrapMode.PingPong, animation["a"].wrapMode);
            animation.localBounds = new Bounds(Vector3.one, Vector3.one);
            Assert.AreEqual(Vector3.zero, animation.localBounds.center);
            Assert.AreEqual(Vector3.zero, animation.localBounds.extents);
            Assert.IsTrue(animation.Play(AnimationPlayOption.StopAll));
            Assert.IsTrue(animation.IsPlaying("a"));
            animation["a"].speed = 2;
            Assert.AreEqual(2.0f, animation["a"].speed);
            animation["a"].time = 1.5f;
            Assert.AreEqual(1.5f, animation["a"].time);
            Assert.AreEqual(clip, animation["a"].clip);
            animation.Rewind("a");
            Assert.AreEqual(0.0f, animation["a"].time);
        }
    }
}
