using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // Journey figures on their own: the clip sets with their sounds, the per-frame watchers and the flight.
    // Clips last half a second; the sounds are long tones, so each start stays among the started clips.
    [TestFixture]
    public class JourneyItemTests
    {
        const float ClipSeconds = 0.5f;

        TouchScene scene;
        AudioClip tone;

        [TestFixtureSetUp]
        public void StartCapture()
        {
            Assert.IsTrue(TestAudio.StartCapture(64));
        }

        [SetUp]
        public void Begin()
        {
            scene = TouchScene.BeginDrawing();
            tone = scene.Add(AudioClip.Create("journey tone", 44100 * 10, 1, 44100, false, false));
            float[] level = new float[44100 * 10];
            for (int n = 0; n < level.Length; ++n)
                level[n] = 0.25f;
            tone.SetData(level, 0);
        }

        [TearDown]
        public void End()
        {
            scene.Dispose();
        }

        AnimationClip Clip(string name)
        {
            AnimationClip clip = scene.Add(new AnimationClip());
            clip.name = name;
            clip.SetCurve("", typeof(Transform), "localPosition.y", AnimationCurve.Linear(0, 0, ClipSeconds, 1));
            return clip;
        }

        T Item<T>(AnimationClip[] idle) where T : JourneyItem
        {
            GameObject go = scene.Add(new GameObject("figure"));
            go.SetActive(false);
            go.AddComponent<UITransformTween>().enabled = false;
            T item = go.AddComponent<T>();
            item.idleClips = idle;
            item.idleSounds = new[] { tone };
            item.flySounds = new AudioClip[0];
            go.SetActive(true);
            return item;
        }

        int Tones()
        {
            return scene.Started().Count(c => c == tone.name);
        }

        [Test]
        public void AnEmptySetPlaysOneSoundAndIsDoneAtOnce()
        {
            JourneyItem item = Item<JourneyItemKindA>(new AnimationClip[0]);
            scene.Ready();
            scene.ListenFromHere();
            int done = 0;
            item.PlayIdleAnimation(() => ++done);
            Assert.AreEqual(1, done);
            Assert.IsNull(item.frameWatchers);
            Harness.GameClock.Step();
            Assert.AreEqual(1, Tones());
            Assert.IsFalse(item.enabled, "nothing watched: the figure costs no frames");
        }

        static readonly object[] Wraps =
        {
            new object[] { WrapMode.Loop, true },
            new object[] { WrapMode.Once, false },
        };

        [TestCaseSource("Wraps")]
        public void TheWatcherReportsTheFirstLoopOnce(WrapMode wrap, bool loops)
        {
            AnimationClip clip = Clip("idle " + wrap);
            JourneyItem item = Item<JourneyItemKindB>(new[] { clip });
            item.itemAnimation[clip.name].wrapMode = wrap;
            scene.Ready();
            scene.ListenFromHere();
            int done = 0;
            item.PlayIdleAnimation(() => ++done);
            Assert.IsTrue(item.enabled);
            Assert.IsNotNull(item.frameWatchers);
            Harness.GameClock.RunFor(ClipSeconds * 0.6f);
            Assert.AreEqual(0, done, "not before the first loop ends");
            Assert.AreEqual(1, Tones(), "one sound with the clip");
            Harness.GameClock.RunFor(ClipSeconds * 0.6f);
            Assert.AreEqual(1, done, "at the first loop's end");
            Harness.GameClock.RunFor(ClipSeconds * 1.5f);
            Assert.AreEqual(1, done, "only once");
            if (loops)
            {
                Assert.IsNotNull(item.frameWatchers, "a looping clip stays watched");
                Assert.GreaterOrEqual(Tones(), 3, "a new sound per further loop");
                item.itemAnimation.Stop();
                Harness.GameClock.RunFor(Harness.GameClock.Frame * 2);
            }
            Assert.IsNull(item.frameWatchers, "the watcher leaves with its clip");
            Harness.GameClock.Step();
            Assert.IsFalse(item.enabled);
        }

        [Test]
        public void AClipOfSeveralSetsBecomesOneState()
        {
            AnimationClip clip = Clip("shared");
            GameObject go = scene.Add(new GameObject("figure"));
            go.SetActive(false);
            Animation animation = go.AddComponent<Animation>();
            animation.AddClip(clip, clip.name);
            JourneyItemKindA item = go.AddComponent<JourneyItemKindA>();
            item.idleClips = new[] { clip };
            item.claimClips = new[] { clip };
            go.SetActive(true);
            Assert.AreSame(animation, item.itemAnimation, "the object's own animation is used");
            Assert.AreEqual(1, animation.GetClipCount());
            Assert.IsNotNull(animation[clip.name]);
        }

        [Test]
        public void AFlightOntoTheCurrentParentStillEndsAndReparents()
        {
            Transform holder = scene.Add(new GameObject("holder")).transform;
            JourneyItem item = Item<JourneyItemKindA>(new AnimationClip[0]);
            item.transform.parent = holder;
            item.transform.localPosition = new Vector3(3, 0, 0);
            scene.Ready();
            int arrived = 0;
            item.FlyTo(holder, () => ++arrived, 0.2f);
            Assert.IsFalse(item.flightTween.useRealTime, "flights follow the game's time");
            Harness.GameClock.RunFor(0.1f);
            Assert.AreEqual(0, arrived);
            Harness.GameClock.RunFor(0.2f);
            Assert.AreEqual(1, arrived);
            Assert.AreSame(holder, item.transform.parent);
            Assert.AreEqual(0, item.flightTween.onFinished.Count, "the arrival entry is removed");
            Transform target = scene.Add(new GameObject("target")).transform;
            target.position = new Vector3(0, 7, 0);
            item.FlyTo(target, () => ++arrived, 0.2f);
            Harness.GameClock.RunFor(0.4f);
            Assert.AreEqual(2, arrived, "the first flight's handler is gone");
            Assert.AreSame(target, item.transform.parent);
            Assert.AreEqual(7, item.transform.position.y, 1e-3f);
        }

        [Test]
        public void ThePlayerFigureStaysAndShowsNoPictureWithoutAUser()
        {
            UserInformation saved = UserManager.CurrentUser;
            try
            {
                UserManager.CurrentUser = null;
                GameObject panel = scene.Add(new GameObject("panel"));
                panel.AddComponent<UIPanel>();
                JourneyPlayerItem item = Item<JourneyPlayerItem>(new AnimationClip[0]);
                item.transform.parent = panel.transform;
                item.avatarTexture = item.gameObject.AddComponent<UITextureWidget>();
                Camera eye = scene.Add(new GameObject("eye")).AddComponent<Camera>();
                item.sceneCamera = eye;
                item.uiCamera = eye;
                item.OnSpawned();
                Assert.IsNull(item.avatarTexture.mainTexture);
                item.transform.position = new Vector3(1, 2, 3);
                Transform anchor = scene.Add(new GameObject("anchor")).transform;
                anchor.position = new Vector3(50, 60, 0);
                item.AttachToAnchor(anchor);
                Assert.AreEqual(new Vector3(1, 2, 3), item.transform.position);
            }
            finally
            {
                UserManager.CurrentUser = saved;
            }
        }
    }
}
