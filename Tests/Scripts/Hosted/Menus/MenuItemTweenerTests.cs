using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GenericInstances;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The sample data's fly-in panel on the capture device, in frames of 1/60 s at game speed 1: a mover that
    // flies from the panel's place to (3, 2, 0) in 0.5 s and stays shown at the start, a scaler with the
    // defaults, and ten fly-in items whose scene duration is 0.4 s.
    [TestFixture]
    public class MenuItemTweenerTests
    {
        const float Frame = 1.0f / 60.0f;
        const string AppearClipPrefix = "ItemAppear";

        GameObject panel;
        float savedVolume;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [TestFixtureSetUp]
        public void StartCapture()
        {
            Assert.IsTrue(TestAudio.StartCapture(64));
        }

        [SetUp]
        public void APanel()
        {
            Time.timeScale = 1.0f;
            GameSpeedManager.SetSpeed(1.0f);
            savedVolume = SoundSettings.EffectsVolume;
            SoundSettings.EffectsVolume = 1.0f;
            StopEffects();
            DrivenFrames.SettleFrameTime(Frame);
            // A frame of its own: no earlier forward start shares it.
            Frames(1);
            panel = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("FlyInItemsPanel", 3));
            made.Add(panel);
        }

        [TearDown]
        public void Restore()
        {
            StopEffects();
            SoundSettings.EffectsVolume = savedVolume;
            GameSpeedManager.SetSpeed(1.0f);
            foreach (NerraEngine.Object m in made)
                if (m != null)
                    NerraEngine.Object.DestroyImmediate(m);
            made.Clear();
        }

        static void StopEffects()
        {
            foreach (AudioSource source in SoundsManager.EffectSources)
                source.Stop();
        }

        // The appear sounds the sound manager is playing.
        static int AppearPlays()
        {
            int n = 0;
            foreach (AudioSource source in SoundsManager.EffectSources)
                if (source.isPlaying && source.clip != null && source.clip.name.StartsWith(AppearClipPrefix, StringComparison.Ordinal))
                    ++n;
            return n;
        }

        static void Frames(int count)
        {
            TestHost.DrivenFrameLoop(count, Frame);
        }

        // Frames until the tweener rests at the given end; fails after limit.
        static int FramesUntil(Tweener tweener, Tweener.InternalState rest, int limit)
        {
            for (int n = 1; n <= limit; ++n)
            {
                Frames(1);
                if (tweener.GetState() == rest)
                    return n;
            }
            Assert.Fail(tweener.name + " did not reach " + rest + " in " + limit + " frames");
            return -1;
        }

        T Part<T>(string name) where T : Component
        {
            return panel.transform.Find(name).GetComponent<T>();
        }

        FlyInTweener[] Items()
        {
            FlyInTweener[] items = new FlyInTweener[10];
            for (int i = 0; i < items.Length; ++i)
                items[i] = Part<FlyInTweener>("Item" + i);
            return items;
        }

        static void AssertNear(Vector3 expected, Vector3 actual, string what)
        {
            Assert.Less((expected - actual).magnitude, 1e-4f, what + ": expected " + expected + ", was " + actual);
        }

        [Test]
        public void AScalerWithTheDefaultsHoldsUnitScaleInEveryStateAndFrame()
        {
            ScaleTweener scaler = Part<ScaleTweener>("Scaler");
            scaler.transform.localScale = new Vector3(2.0f, 3.0f, 4.0f);
            scaler.duration = 0.1f;
            List<Vector3> seen = new List<Vector3>();
            scaler.SnapToEnd();
            seen.Add(scaler.transform.localScale);
            scaler.PlayBackward(null);
            seen.Add(scaler.transform.localScale);
            for (int i = 0; i < 8; ++i)
            {
                Frames(1);
                seen.Add(scaler.transform.localScale);
            }
            Assert.AreEqual(Tweener.InternalState.AtStart, scaler.GetState());
            scaler.PlayForward(null);
            for (int i = 0; i < 8; ++i)
            {
                Frames(1);
                seen.Add(scaler.transform.localScale);
            }
            Assert.AreEqual(Tweener.InternalState.AtEnd, scaler.GetState());
            scaler.SnapToStart();
            seen.Add(scaler.transform.localScale);
            foreach (Vector3 scale in seen)
                AssertNear(Vector3.one, scale, "scale");
        }

        // A run whose one step overshoots hands the raw progress to the last update.
        [TestCase(true, 1.3f, 4.0f)]
        [TestCase(false, 1.2f, 0.5f)]
        public void TheLastUpdateClampsAnOvershootToTheEndsScale(bool forward, float step, float expected)
        {
            ScaleTweener scaler = Part<ScaleTweener>("Scaler");
            scaler.fromScale = 0.5f;
            scaler.toScale = 4.0f;
            scaler.duration = Time.deltaTime / step;
            if (forward)
            {
                scaler.SnapToStart();
                scaler.PlayForward(null);
            }
            else
            {
                scaler.SnapToEnd();
                scaler.PlayBackward(null);
            }
            Frames(1);
            Assert.AreEqual(forward ? Tweener.InternalState.AtEnd : Tweener.InternalState.AtStart, scaler.GetState());
            AssertNear(Vector3.one * expected, scaler.transform.localScale, "scale");
        }

        [Test]
        public void AMoverShownAtTheStartFliesHomeFollowingItsMovedParentAndBack()
        {
            MoveTweener mover = Part<MoveTweener>("Mover");
            Transform root = panel.transform;
            Assert.AreSame(root, mover.origin);
            Assert.AreSame(root, mover.homeMarker.parent, "the marker is the mover's sibling");
            AssertNear(new Vector3(3.0f, 2.0f, 0.0f), mover.homeMarker.position, "marker");
            AssertNear(root.position, mover.transform.position, "at the start");
            Assert.IsTrue(mover.gameObject.activeSelf);

            mover.PlayForward(null);
            Assert.IsTrue(mover.gameObject.activeSelf);
            Frames(10);
            AssertNear(new Vector3(1.0f, 2.0f / 3.0f, 0.0f), mover.transform.position, "a third of the way");
            root.position = new Vector3(0.0f, 10.0f, 0.0f);
            Frames(1);
            AssertNear(new Vector3(1.1f, 10.0f + 22.0f / 30.0f, 0.0f), mover.transform.position, "after the parent moved");
            FramesUntil(mover, Tweener.InternalState.AtEnd, 30);
            Assert.AreEqual(mover.homeMarker.position, mover.transform.position, "exactly home");
            AssertNear(new Vector3(3.0f, 12.0f, 0.0f), mover.transform.position, "home moved with the parent");

            mover.PlayBackward(null);
            FramesUntil(mover, Tweener.InternalState.AtStart, 40);
            Assert.AreEqual(root.position, mover.transform.position, "exactly at the origin");
            Assert.IsTrue(mover.gameObject.activeSelf);
        }

        [Test]
        public void AMoverHiddenAtTheStartShowsOnlyWhileAwayFromTheStart()
        {
            MoveTweener mover = Part<MoveTweener>("Mover");
            mover.hideAtStart = true;
            mover.SnapToStart();
            Assert.IsFalse(mover.gameObject.activeSelf);
            mover.PlayForward(null);
            Assert.IsTrue(mover.gameObject.activeSelf);
            FramesUntil(mover, Tweener.InternalState.AtEnd, 40);
            Assert.IsTrue(mover.gameObject.activeSelf);
            mover.PlayBackward(null);
            Frames(5);
            Assert.IsTrue(mover.gameObject.activeSelf, "shown on the way back");
            FramesUntil(mover, Tweener.InternalState.AtStart, 40);
            Assert.IsFalse(mover.gameObject.activeSelf);
            Assert.AreEqual(panel.transform.position, mover.transform.position);
        }

        [Test]
        public void ItemsStartedForwardInOneFrameShareOneAppearSoundAndEachBackwardStartPlaysOne()
        {
            FlyInTweener[] items = Items();
            foreach (FlyInTweener item in items)
                item.PlayForward(null);
            Assert.AreEqual(1, AppearPlays());
            foreach (FlyInTweener item in items)
                FramesUntil(item, Tweener.InternalState.AtEnd, 20);
            StopEffects();
            foreach (FlyInTweener item in items)
                item.PlayBackward(null);
            Assert.AreEqual(10, AppearPlays());
        }

        // Silenced forward starts leave the frame's sound to a later start of that frame.
        [Test]
        public void AtEffectsVolumeZeroForwardStartsAreSilentAndKeepTheFramesSound()
        {
            FlyInTweener[] items = Items();
            SoundSettings.EffectsVolume = 0.0f;
            for (int i = 0; i < 9; ++i)
                items[i].PlayForward(null);
            Assert.AreEqual(0, AppearPlays());
            SoundSettings.EffectsVolume = 1.0f;
            items[9].PlayForward(null);
            Assert.AreEqual(1, AppearPlays());
            foreach (FlyInTweener item in items)
                FramesUntil(item, Tweener.InternalState.AtEnd, 20);
            // Backward starts skip the volume test, and the manager plays nothing at volume 0.
            StopEffects();
            SoundSettings.EffectsVolume = 0.0f;
            foreach (FlyInTweener item in items)
                item.PlayBackward(null);
            Assert.AreEqual(0, AppearPlays());
        }

        [Test]
        public void AnItemsRunLastsNineFramesWhateverTheSceneSetAndItsColliderIsOnOnlyWhileItRuns()
        {
            FlyInTweener item = Part<FlyInTweener>("Item3");
            BoxCollider box = item.GetComponent<BoxCollider>();
            Assert.AreSame(box, item.ItemCollider);
            Assert.AreEqual(FlyInTweener.RunSeconds, item.duration);
            Assert.IsFalse(box.enabled, "at rest after the start-up");
            item.PlayForward(null);
            Assert.IsTrue(box.enabled);
            Frames(4);
            Assert.IsTrue(box.enabled, "mid-run");
            // 0.15 s in frames of 1/60 s; the scene's 0.4 s would take 24.
            Assert.AreEqual(9, 4 + FramesUntil(item, Tweener.InternalState.AtEnd, 30), "forward frames");
            Assert.IsFalse(box.enabled, "at the end");
            item.PlayBackward(null);
            Assert.IsTrue(box.enabled);
            // Nine float steps of 1/9 down from 1 leave a remainder above 0 that takes one frame more.
            Assert.That(FramesUntil(item, Tweener.InternalState.AtStart, 30), Is.InRange(9, 10), "backward frames");
            Assert.IsFalse(box.enabled, "back at the start");
            Assert.IsFalse(item.gameObject.activeSelf, "hidden at the start");
        }

        [Test]
        public void ALidAtFactorOneAndSpeedTwoClosesInHalfASecondOfGameTimeAndStandsStillWhilePaused()
        {
            GameObject box = new GameObject("Lid box");
            made.Add(box);
            GameObject top = UITools.AddChild(box);
            RotatingLid lid = box.AddComponent<RotatingLid>();
            lid.lid = top.transform;
            lid.rotationA = Quaternion.identity;
            lid.rotationB = Quaternion.Euler(0.0f, 90.0f, 0.0f);
            lid.factor = 1.0f;
            lid.speed = 2.0f;
            lid.busy = true;
            List<object> called = new List<object>();
            object argument = new object();
            lid.onClosed = a => called.Add(a);
            lid.closedArgument = argument;

            // The first step runs on the start, each further one a frame later.
            lid.StartCoroutine(lid.CloseRoutine());
            Frames(9);
            Assert.AreEqual(1.0f - 10.0f * 2.0f * Frame, lid.factor, 1e-4f);
            Quaternion half = Quaternion.Lerp(lid.rotationA, lid.rotationB, lid.factor);
            Assert.AreEqual(half.y, top.transform.localRotation.y, 1e-4f);
            Assert.AreEqual(half.w, top.transform.localRotation.w, 1e-4f);

            GameSpeedManager.SetSpeed(0.0f);
            float held = lid.factor;
            Frames(20);
            Assert.AreEqual(held, lid.factor);
            Assert.IsTrue(lid.busy);
            GameSpeedManager.SetSpeed(1.0f);

            // 30 steps of 1/30 in all, 0.5 s of game time; the frame after the factor reaches 0 ends the routine.
            int frames = 0;
            while (lid.busy && frames < 40)
            {
                Frames(1);
                ++frames;
            }
            Assert.AreEqual(0.0f, lid.factor);
            Assert.IsFalse(lid.busy);
            Assert.AreEqual(21, frames, "twenty steps after the pause, then the end");
            AssertNear(Vector3.zero, top.transform.localRotation.eulerAngles, "closed at rotation A");
            Assert.AreEqual(1, called.Count);
            Assert.AreSame(argument, called[0]);
            Frames(3);
            Assert.AreEqual(1, called.Count);
        }
    }
}
