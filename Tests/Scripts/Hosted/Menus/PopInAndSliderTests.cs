using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GenericInstances;
using Nerra.Tests.Scripts.Hosted.UI;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // Pop-ins, flashes and group reveals on a behaviour of the test, in frames of a fixed time at game speed 1.
    [TestFixture]
    public class PopInTests : UISceneFixture
    {
        MonoBehaviour host;
        AudioClip sound;
        float savedVolume;
        int done;

        [SetUp]
        public void AHost()
        {
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
            savedVolume = VolumeSettings.SoundVolume;
            VolumeSettings.SoundVolume = 1.0f;
            host = Add<EmptyBehaviour>("pop-in host", null);
            sound = AudioClip.Create("pop-in sound", 44100 * 5, 1, 44100, false, false);
            sound.SetData(new float[44100 * 5], 0);
            done = 0;
        }

        [TearDown]
        public void Restore()
        {
            foreach (AudioSource source in SoundsManager.EffectSources)
                source.Stop();
            VolumeSettings.SoundVolume = savedVolume;
            NerraEngine.Object.DestroyImmediate(sound);
        }

        static void Frames(int count, float frameTime)
        {
            TestHost.DrivenFrameLoop(count, frameTime);
        }

        bool SoundPlaying()
        {
            foreach (AudioSource source in SoundsManager.EffectSources)
                if (source.isPlaying && source.clip == sound)
                    return true;
            return false;
        }

        UIWidget[][] Groups(int count, int size)
        {
            // Under a panel of their own: a widget without one is moved under a new UI root when it starts.
            Transform panel = Add<UIPanel>("pop-in panel", null).transform;
            UIWidget[][] groups = new UIWidget[count][];
            for (int g = 0; g < count; ++g)
            {
                groups[g] = new UIWidget[size];
                for (int i = 0; i < size; ++i)
                {
                    UIWidget w = Add<UIWidget>("widget " + g + "." + i, panel);
                    w.SetSize(40, 20);
                    w.SetPivotRaw(UIPivot.TopLeft);
                    w.transform.localPosition = new Vector3(100, 50, 0);
                    w.transform.localScale = new Vector3(7, 7, 1);
                    w.alpha = 0.25f;
                    w.enabled = false;
                    groups[g][i] = w;
                }
            }
            return groups;
        }

        PopInSettings Settings(float soundAt)
        {
            PopInSettings settings = new PopInSettings();
            settings.scaleCurve = new AnimationCurve(new Keyframe(0, 0.2f), new Keyframe(1, 1.5f));
            settings.alphaCurve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 0.8f));
            settings.sound = sound;
            settings.duration = 0.5f;
            settings.soundAt = soundAt;
            return settings;
        }

        [Test]
        public void ASkipDuringTheSecondOfThreeGroupsEndsThatFrameWithEveryWidgetAtTheCurvesEnd()
        {
            DrivenFrames.SettleFrameTime(0.125f);
            UIWidget[][] groups = Groups(3, 2);
            PopInSettings settings = Settings(2.0f);
            settings.RequestSkip();
            Assert.IsFalse(settings.skipRequested, "a request while nothing runs is not kept");

            host.StartCoroutine(PopInItem.PopIn(() => ++done, settings, groups));
            Assert.IsTrue(settings.running);
            Assert.IsTrue(groups[0][0].enabled && groups[0][1].enabled);
            Assert.AreEqual(UIPivot.Center, groups[0][0].pivot);
            Assert.AreEqual(new Vector3(0.2f, 0.2f, 1), groups[0][0].transform.localScale, "t = 0 in the first frame");
            Assert.AreEqual(0.0f, groups[0][1].alpha, 1e-6f);
            Assert.IsFalse(groups[1][0].enabled, "later groups wait their turn");

            // Frames at t = 0.25, 0.5, 0.75 of the first group, then the second group's first frame.
            Frames(4, 0.125f);
            Assert.AreEqual(UIPivot.TopLeft, groups[0][0].pivot, "the first group's pivots back");
            Assert.IsTrue(groups[1][0].enabled);
            Assert.AreEqual(UIPivot.Center, groups[1][1].pivot);
            Frames(1, 0.125f);
            Assert.AreEqual(0, done);
            Assert.IsFalse(groups[2][0].enabled);
            Assert.AreEqual(new Vector3(7, 7, 1), groups[2][0].transform.localScale, "the third group untouched");

            settings.RequestSkip();
            Frames(1, 0.125f);
            Assert.AreEqual(1, done, "the second group's loop ends in the frame after the request");
            Assert.IsFalse(settings.running);
            Assert.IsFalse(settings.skipRequested, "the request is cleared");
            foreach (UIWidget[] group in groups)
            {
                foreach (UIWidget w in group)
                {
                    Assert.IsTrue(w.enabled, w.name);
                    Assert.AreEqual(UIPivot.TopLeft, w.pivot, w.name);
                    Assert.AreEqual(new Vector3(1.5f, 1.5f, 1), w.transform.localScale, w.name);
                    Assert.AreEqual(0.8f, w.alpha, 1e-6f, w.name);
                }
            }
            Frames(2, 0.125f);
            Assert.AreEqual(1, done);
        }

        // t = frame / 8: frame 4 shows exactly 0.5, frame 5 the first t above it.
        [TestCase(0.5f, 5)]
        [TestCase(0.0f, 1)]
        [TestCase(1.0f, -1)]
        [TestCase(1.5f, -1)]
        public void TheGroupSoundPlaysInTheFirstFrameWhoseTimeIsPastSoundAt(float soundAt, int expectedFrame)
        {
            DrivenFrames.SettleFrameTime(0.0625f);
            UIWidget[][] groups = Groups(1, 1);
            host.StartCoroutine(PopInItem.PopIn(() => ++done, Settings(soundAt), groups));
            int heardAt = SoundPlaying() ? 0 : -1;
            for (int frame = 1; frame <= 8 && heardAt < 0; ++frame)
            {
                Frames(1, 0.0625f);
                if (SoundPlaying())
                    heardAt = frame;
            }
            Assert.AreEqual(expectedFrame, heardAt);
            Frames(8, 0.0625f);
            Assert.AreEqual(1, done);
        }

        [Test]
        public void CurvesWithoutKeysHoldTheWidgetsAtFullSizeAndAlphaAsMissingOnesDo()
        {
            DrivenFrames.SettleFrameTime(0.125f);
            UIWidget[][] groups = Groups(1, 1);
            PopInSettings settings = Settings(2.0f);
            // What a scene that leaves the curves out holds after loading.
            settings.scaleCurve = new AnimationCurve();
            settings.alphaCurve = new AnimationCurve();
            host.StartCoroutine(PopInItem.PopIn(() => ++done, settings, groups));
            UIWidget w = groups[0][0];
            Assert.AreEqual(new Vector3(1, 1, 1), w.transform.localScale, "t = 0");
            Frames(2, 0.125f);
            Assert.AreEqual(1.0f, w.alpha, 1e-6f, "half-way");
            Frames(3, 0.125f);
            Assert.AreEqual(1, done);
            Assert.AreEqual(new Vector3(1, 1, 1), w.transform.localScale, "at the end");
            Assert.AreEqual(1.0f, w.alpha, 1e-6f);
        }

        [Test]
        public void AFlashOfOneSecondInQuarterSecondFramesRisesAndFallsThenDisablesTheWidget()
        {
            DrivenFrames.SettleFrameTime(0.25f);
            UIWidget widget = Groups(1, 1)[0][0];
            host.StartCoroutine(PopInItem.Flash(() => ++done, 1.0f, widget));
            List<float> alphas = new List<float>();
            alphas.Add(widget.alpha);
            for (int i = 0; i < 3; ++i)
            {
                Assert.IsTrue(widget.enabled);
                Frames(1, 0.25f);
                alphas.Add(widget.alpha);
            }
            Assert.That(alphas, Is.EqualTo(new[] { 0.0f, 0.7071f, 1.0f, 0.7071f }).Within(1e-3f));
            Assert.AreEqual(0, done);
            Frames(1, 0.25f);
            Assert.IsFalse(widget.enabled);
            Assert.AreEqual(1, done);
            Assert.AreEqual(0.7071f, widget.alpha, 1e-3f, "the alpha stays as it was");
        }

        GroupPopIn Reveal()
        {
            GroupPopIn reveal = Add<GroupPopIn>("group pop-in", null);
            reveal.scaleCurve = new AnimationCurve(new Keyframe(0, 0.5f), new Keyframe(1, 3.0f));
            reveal.groupSound = sound;
            return reveal;
        }

        [Test]
        public void AGroupRevealsSoundIsHalfWayAtTheDefaultsAndAtExactlySoundAt()
        {
            DrivenFrames.SettleFrameTime(0.125f);
            GroupPopIn reveal = Reveal();
            UIWidget[][] groups = Groups(2, 1);
            reveal.StartCoroutine(reveal.PopIn(groups, () => ++done));
            Assert.AreEqual(0.0f, groups[0][0].alpha, "alpha is the normalised time");
            Assert.IsFalse(SoundPlaying());
            Frames(1, 0.125f);
            Assert.AreEqual(0.25f, groups[0][0].alpha, 1e-6f);
            Assert.IsFalse(SoundPlaying());
            Frames(1, 0.125f);
            Assert.IsTrue(SoundPlaying(), "p = 0.5 reaches soundAt 0.5");
            Frames(2, 0.125f);
            Assert.IsTrue(groups[1][0].enabled, "the second group starts after 0.5 s");
            Assert.AreEqual(0.0f, groups[1][0].alpha);
            Frames(4, 0.125f);
            Assert.AreEqual(1, done);
            Assert.IsFalse(reveal.animating);
            Assert.AreEqual(new Vector3(1, 1, 1), groups[1][0].transform.localScale, "full size, not the curve's end");
            Assert.AreEqual(1.0f, groups[1][0].alpha);
        }

        [Test]
        public void AGroupRevealSkippedInItsFirstGroupShowsEveryGroupInTheNextFrame()
        {
            DrivenFrames.SettleFrameTime(0.125f);
            GroupPopIn reveal = Reveal();
            reveal.Skip();
            Assert.IsFalse(reveal.skipRequested, "no effect while not animating");
            UIWidget[][] groups = Groups(3, 2);
            reveal.StartCoroutine(reveal.PopIn(groups, () => ++done));
            Frames(1, 0.125f);
            Assert.AreEqual(reveal.scaleCurve.Evaluate(0.25f), groups[0][1].transform.localScale.x, 1e-6f);
            reveal.Skip();
            Assert.IsTrue(reveal.skipRequested);
            Frames(1, 0.125f);
            Assert.AreEqual(1, done);
            Assert.IsFalse(reveal.animating);
            Assert.IsFalse(reveal.skipRequested);
            foreach (UIWidget[] group in groups)
            {
                foreach (UIWidget w in group)
                {
                    Assert.IsTrue(w.enabled, w.name);
                    Assert.AreEqual(new Vector3(1, 1, 1), w.transform.localScale, w.name);
                    Assert.AreEqual(1.0f, w.alpha, w.name);
                }
            }
        }
    }

    // A switch slider: a bar with a thumb, released through the toolkit's press notification.
    [TestFixture]
    public class SliderSnapTests : UIControlFixture
    {
        UIProgressControl bar;
        GameObject thumb;
        SliderSnap snap;
        readonly List<SliderSnap.Switch> snapped = new List<SliderSnap.Switch>();

        void MakeSwitch(SliderSnap.Switch initial)
        {
            snapped.Clear();
            GameObject go = Make("switch", null);
            go.AddComponent<UIPanel>();
            UIWidget front = go.AddComponent<UIWidget>();
            front.SetSize(200, 40);
            thumb = Make("thumb", go.transform);
            thumb.AddComponent<BoxCollider>();
            bar = go.AddComponent<UIProgressControl>();
            bar.foreground = front;
            bar.thumb = thumb.transform;
            snap = go.AddComponent<SliderSnap>();
            snap.initialPosition = initial;
            snap.snapped += s => snapped.Add(s);
            EndFrame();
        }

        void Release()
        {
            Send(thumb, "NotifyPress", false);
        }

        [TestCase(0.5f, SliderSnap.Switch.Off)]
        [TestCase(0.49f, SliderSnap.Switch.Off)]
        [TestCase(0.51f, SliderSnap.Switch.On)]
        [TestCase(1.0f, SliderSnap.Switch.On)]
        [TestCase(0.0f, SliderSnap.Switch.Off)]
        public void ReleasingTheThumbSnapsToTheNearerEndHalvesToEven(float dragged, SliderSnap.Switch expected)
        {
            MakeSwitch(SliderSnap.Switch.On);
            Assert.AreEqual(1.0f, bar.value, "the initial position");
            bar.value = dragged;
            Send(thumb, "NotifyPress", true);
            Assert.IsEmpty(snapped, "a press does nothing, nor does a value set from code");
            Release();
            Assert.AreEqual((float)(int)expected, bar.value);
            Assert.That(snapped, Is.EqualTo(new[] { expected }));
        }

        [Test]
        public void AReleaseWithoutAMoveAnnouncesTheSamePositionAgain()
        {
            MakeSwitch(SliderSnap.Switch.Off);
            Release();
            Release();
            Assert.That(snapped, Is.EqualTo(new[] { SliderSnap.Switch.Off, SliderSnap.Switch.Off }));
        }

        [Test]
        public void TheSubscriptionGoesWithTheComponent()
        {
            MakeSwitch(SliderSnap.Switch.Off);
            NerraEngine.Object.DestroyImmediate(snap);
            Release();
            Assert.IsEmpty(snapped);
            Assert.IsNull(thumb.GetComponent<UIInputHooks>().onPressed);
        }
    }
}
