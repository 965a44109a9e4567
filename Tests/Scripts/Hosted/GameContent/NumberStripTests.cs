using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // Shared set-up of the strip and pointer fixtures: effect sounds counted on the sound manager's sources,
    // fixed frame times, the effects volume restored.
    public abstract class StripSoundFixture : UISceneFixture
    {
        protected const float Frame = 0.02f;
        float savedVolume;
        readonly List<AudioClip> clips = new List<AudioClip>();

        [SetUp]
        public void QuietAndSettled()
        {
            savedVolume = SoundSettings.EffectsVolume;
            SoundSettings.EffectsVolume = 1.0f;
            StopEffects();
            Nerra.Tests.Scripts.Hosted.GenericInstances.DrivenFrames.SettleFrameTime(Frame);
        }

        [TearDown]
        public void RestoreVolume()
        {
            StopEffects();
            SoundSettings.EffectsVolume = savedVolume;
            GameSpeedManager.SetSpeed(1.0f);
            foreach (AudioClip clip in clips)
                NerraEngine.Object.DestroyImmediate(clip);
            clips.Clear();
        }

        protected AudioClip Clip(string name)
        {
            AudioClip clip = AudioClip.Create(name, 44100 * 5, 1, 44100, false, false);
            clips.Add(clip);
            return clip;
        }

        static void StopEffects()
        {
            foreach (AudioSource source in SoundsManager.EffectSources)
                source.Stop();
        }

        protected static int Plays(params AudioClip[] of)
        {
            int n = 0;
            foreach (AudioSource source in SoundsManager.EffectSources)
                if (source.isPlaying && System.Array.IndexOf(of, source.clip) >= 0)
                    ++n;
            return n;
        }

        protected StripPointer Pointer(Transform parent)
        {
            GameObject go = Make("pointer", parent);
            go.AddComponent<AudioSource>();
            StripPointer p = go.AddComponent<StripPointer>();
            p.tickClips = new[] { Clip("tick a"), Clip("tick b") };
            p.loopClip = Clip("whirr");
            p.angles = new Vector2(0, -40);
            p.returnSpeed = 10;
            return p;
        }
    }

    // The tape of recycled cells rolling by a value on a constant-speed curve, 20 units a frame.
    [TestFixture]
    public class NumberStripTests : StripSoundFixture
    {
        static readonly Color[] Colors = { Color.red, Color.green, Color.blue };
        NumberStrip strip;
        int finished;

        [SetUp]
        public void AStrip()
        {
            finished = 0;
            GameObject template = Make("cell template", Add<UIPanel>("templates", null).transform);
            NumberStripCell cell = template.AddComponent<NumberStripCell>();
            cell.background = Add<UIWidget>("background", template.transform);
            cell.background.SetSize(100, 40);
            cell.label = Add<UITextWidget>("label", template.transform);
            cell.markers = new[] { Make("tick", template.transform).transform };
            cell.colors = Colors;

            // Built when it wakes: the fields are set on an inactive object first.
            GameObject go = Make("strip", null);
            go.SetActive(false);
            go.transform.position = new Vector3(3, 4, 0);
            UIPanel panel = go.AddComponent<UIPanel>();
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.SetClipRegion(new Vector4(0, 0, 350, 60));
            strip = go.AddComponent<NumberStrip>();
            strip.cellPrefab = template;
            strip.pointer = Pointer(null);
            strip.frameWidget = Add<UIWidget>("frame", go.transform);
            strip.stopSound = Clip("strip stop");
            strip.speedCurve = AnimationCurve.Linear(0, 1000, 1, 1000);
            strip.valueStep = 5;
            go.SetActive(true);
        }

        void Finished()
        {
            ++finished;
        }

        // The number shown at each ring slot's local x, sorted along the tape.
        SortedDictionary<float, string> Tape()
        {
            var shown = new SortedDictionary<float, string>();
            foreach (NumberStripCell c in strip.cells)
                shown[Mathf.Round(c.transform.localPosition.x * 1000) / 1000] = c.label.text;
            return shown;
        }

        NumberStripCell Showing(string text)
        {
            foreach (NumberStripCell c in strip.cells)
                if (c.label.text == text)
                    return c;
            return null;
        }

        int RollToEnd()
        {
            int frames = 0;
            while (strip.stepAction != null && frames < 1000)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                ++frames;
            }
            return frames;
        }

        [Test]
        public void BuildLaysOutARingOfCellsBeforeTheFirstUpdate()
        {
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(5, strip.cells.Length, "350 / 100 + 2");
            Assert.AreEqual(Colors[1], strip.frameWidget.color);
            CollectionAssert.AreEqual(new[] { "0", "5", "10", "15", "20" }, new List<string>(Tape().Values));
            CollectionAssert.AreEqual(new[] { 0.0f, 100, 200, 300, 400 }, new List<float>(Tape().Keys));
            foreach (NumberStripCell c in strip.cells)
            {
                Assert.AreEqual(strip.transform, c.transform.parent);
                Assert.AreEqual(Vector3.one, c.transform.localScale);
            }
            Assert.AreEqual(Colors[1], Showing("20").background.color, "tape position 4 with three colours");
            Assert.AreEqual(Colors[0], Showing("15").background.color);
            Assert.IsFalse(strip.pointer.enabled);
        }

        [Test]
        public void ARollOfThreeStepsEndsThreeCellsOnOnABoundaryWithOneCallbackAndOneStopSound()
        {
            TestHost.DrivenFrameLoop(1, Frame);
            int before = UITools.FindAllOfType<Transform>().Length;
            var ring = new List<NumberStripCell>(strip.cells);
            strip.ScrollBy(15, Finished);
            Assert.AreEqual(300, strip.target);
            TestHost.DrivenFrameLoop(3, Frame);
            strip.ScrollBy(50, () => finished += 100);
            Assert.AreEqual(300, strip.target, "a request while rolling is dropped");
            RollToEnd();
            Assert.AreEqual(300, strip.position);
            Assert.AreEqual(1, finished);
            Assert.AreEqual(1, Plays(strip.stopSound));
            Assert.AreEqual(0, Showing("15").transform.localPosition.x, 1e-3f, "tape position 3 where 0 was");
            CollectionAssert.AreEqual(new[] { "5", "10", "15", "20", "25" }, new List<string>(Tape().Values));
            Assert.AreEqual(1, strip.headIndex, "tape position 0 left the panel");
            CollectionAssert.AreEqual(ring, strip.cells, "the same ring");
            Assert.AreEqual(before, UITools.FindAllOfType<Transform>().Length, "nothing created or destroyed");
            Assert.AreEqual(Colors[1], Showing("20").background.color);
            Assert.AreEqual(Colors[2], Showing("25").background.color, "recycled cells take their new position's colour");
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.AreEqual(1, finished, "called back once");
        }

        [Test]
        public void AnOffBoundaryTargetSettlesBackWithoutShowingCellsBeforeZero()
        {
            TestHost.DrivenFrameLoop(1, Frame);
            strip.ScrollBy(-4, Finished);
            Assert.AreEqual(80, strip.target, "the size of a negative roll");
            bool sawNegative = false;
            double furthest = 0;
            for (int i = 0; i < 100 && strip.stepAction != null; ++i)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                furthest = System.Math.Max(furthest, strip.position);
                foreach (NumberStripCell c in strip.cells)
                    sawNegative |= c.label.text.StartsWith("-");
            }
            Assert.AreEqual(80, furthest);
            Assert.AreEqual(0, strip.position, "back onto the boundary before");
            Assert.AreEqual(0, Showing("0").transform.localPosition.x, 1e-3f);
            Assert.AreEqual(0, strip.headIndex);
            Assert.IsFalse(sawNegative);
            Assert.AreEqual(1, finished);
            Assert.AreEqual(1, Plays(strip.stopSound));
        }

        [Test]
        public void ALongRollJumpsToTwoThousandBeforeItsTarget()
        {
            TestHost.DrivenFrameLoop(1, Frame);
            strip.ScrollBy(125, Finished);
            Assert.AreEqual(2500, strip.target);
            Assert.AreEqual(500, strip.position);
            Assert.AreEqual(500, strip.animationStart);
            Assert.AreEqual(3, strip.headIndex, "cells 0 to 2 left the panel at once");
            CollectionAssert.AreEqual(new[] { "15", "20", "25", "30", "35" }, new List<string>(Tape().Values));
            Assert.AreEqual(101, RollToEnd(), "2000 units at 20 a frame, then the settling frame");
            Assert.AreEqual(2500, strip.position);
            Assert.AreEqual(0, Showing("125").transform.localPosition.x, 1e-2f);
            Assert.AreEqual(1, finished);
        }

        [Test]
        public void AVeryLongRollJumpsAtOnceAndStillFinishes()
        {
            TestHost.DrivenFrameLoop(1, Frame);
            strip.ScrollBy(100000000, Finished);
            Assert.AreEqual(2e9, strip.target);
            Assert.AreEqual(20000000 - 22, strip.headIndex, "as the long roll above, 2000 units before");
            CollectionAssert.AreEqual(new[] { "99999890", "99999895", "99999900", "99999905", "99999910" },
                new List<string>(Tape().Values));
            Assert.AreEqual(101, RollToEnd());
            Assert.AreEqual(2e9, strip.position);
            Assert.AreEqual(0, Showing("100000000").transform.localPosition.x, 1e-2f);
            Assert.AreEqual(1, finished);
        }

        [TestCase(5, float.NaN)]
        [TestCase(0, 10.0f)]
        [TestCase(5, 3e9f)]
        public void ARollThatCannotBeShownIsRefused(int step, float value)
        {
            TestHost.DrivenFrameLoop(1, Frame);
            strip.valueStep = step;
            TestHost.BeginLogCapture();
            strip.ScrollBy(value, Finished);
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, System.Array.FindAll(log, line => line.Contains("NumberStrip: cannot roll by")).Length,
                string.Join("\n", log));
            Assert.IsNull(strip.stepAction);
            Assert.AreEqual(0, strip.position);
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.AreEqual(0, finished);
        }

        [Test]
        public void ARollOfNothingFinishesAtOnceWithoutMoving()
        {
            TestHost.DrivenFrameLoop(1, Frame);
            strip.ScrollBy(0, Finished);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsNull(strip.stepAction);
            Assert.AreEqual(0, strip.position);
            Assert.AreEqual(1, finished);
            Assert.AreEqual(1, Plays(strip.stopSound));
            CollectionAssert.AreEqual(new[] { 0.0f, 100, 200, 300, 400 }, new List<float>(Tape().Keys));

            // Without sound nothing plays, and after a reset a new roll is taken.
            SoundSettings.EffectsVolume = 0;
            strip.ResetStrip();
            strip.ScrollBy(5, Finished);
            RollToEnd();
            Assert.AreEqual(2, finished);
            Assert.AreEqual(1, Plays(strip.stopSound));
        }

        [Test]
        public void ACellsSpacingIsItsMarkersDistanceOrItsWidth()
        {
            NumberStripCell cell = strip.cells[0];
            Assert.AreEqual(100, cell.GetSpacing(), "one marker");
            Transform a = Make("a", cell.transform).transform;
            Transform b = Make("b", cell.transform).transform;
            Transform c = Make("c", cell.transform).transform;
            a.localPosition = new Vector3(-30, 0, 0);
            b.localPosition = new Vector3(20, 0, 0);
            c.localPosition = new Vector3(70, 0, 0);
            cell.markers = new[] { a, b, c };
            Assert.AreEqual(50, cell.GetSpacing());
            Assert.AreEqual(20, cell.GetCenterOffset());
        }
    }

    // The pointer driven as the strip drives it, on fixed frames.
    [TestFixture]
    public class StripPointerTests : StripSoundFixture
    {
        StripPointer pointer;

        [SetUp]
        public void APointer()
        {
            pointer = Pointer(null);
            pointer.Initialize();
            pointer.Reset();
        }

        int Clicks()
        {
            return Plays(pointer.tickClips);
        }

        float Angle()
        {
            float dot = Mathf.Min(Mathf.Abs(Quaternion.Dot(pointer.restRotation, pointer.transform.localRotation)), 1.0f);
            return Mathf.Acos(dot) * 2.0f * 180.0f / (float)System.Math.PI;
        }

        [Test]
        public void ItLeansWithTheProgressSnapsBackAtABoundaryAndClicksOnce()
        {
            foreach (float p in new[] { 0.2f, 0.5f, 0.9f })
            {
                pointer.SetProgress(p, 100, false);
                Assert.AreEqual(p, pointer.deflection);
                Assert.AreEqual(40 * p, Angle(), 0.5f);
            }
            Assert.AreEqual(0, Clicks());
            pointer.SetProgress(0.1f, 100, false);
            Assert.IsTrue(pointer.returning);
            Assert.AreEqual(0.7f, pointer.deflection, 1e-4f, "the first step at once");
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(0.5f, pointer.deflection, 1e-4f, "0.2 a frame");
            Assert.AreEqual(0, Clicks());
            pointer.SetProgress(0.6f, 100, false);
            Assert.IsFalse(pointer.returning);
            Assert.AreEqual(0.6f, pointer.deflection);
            Assert.AreEqual(1, Clicks());
            TestHost.DrivenFrameLoop(5, Frame);
            Assert.AreEqual(0.6f, pointer.deflection, "the snap-back was stopped");
            Assert.AreEqual(1, Clicks());
        }

        [Test]
        public void SnapBacksRunSideBySideAndEachThatEndsClicks()
        {
            pointer.returnSpeed = 5;
            pointer.SetProgress(0.9f, 100, false);
            pointer.SetProgress(0.0f, 100, false);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(0.7f, pointer.deflection, 1e-4f);
            pointer.SetProgress(0.0f, 100, false);
            Assert.AreEqual(0.6f, pointer.deflection, 1e-4f);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(0.4f, pointer.deflection, 1e-4f, "two steps a frame");
            Assert.AreEqual(0, Clicks());
            TestHost.DrivenFrameLoop(5, Frame);
            Assert.AreEqual(0, pointer.deflection);
            Assert.AreEqual(2, Clicks());
            Assert.AreEqual(0, Angle(), 0.05f);
        }

        [Test]
        public void SettlingFollowsBackWithoutClicksAndResetIsSilent()
        {
            pointer.SetProgress(0.8f, 100, false);
            pointer.SetProgress(0.3f, 100, true);
            Assert.AreEqual(0.3f, pointer.deflection);
            Assert.IsFalse(pointer.returning);
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.AreEqual(0, Clicks());

            pointer.SetProgress(0.1f, 100, false);
            pointer.Reset();
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.AreEqual(0, pointer.deflection);
            Assert.AreEqual(0, Clicks(), "a reset snap-back does not click");
        }

        [Test]
        public void FastClicksWhirrAndSlowOnesFadeIt()
        {
            SoundSettings.EffectsVolume = 0.7f;
            AudioSource source = pointer.audioSource;
            Assert.AreEqual(1.0f, source.volume, 1e-5f, "a reset stops listening");
            pointer.ResetPose();
            Assert.AreEqual(0.7f, source.volume, 1e-5f, "the listener applies the volume at once");
            pointer.tickHandler(600);
            Assert.AreEqual((System.Action<float>)pointer.LoopState, pointer.tickHandler);
            Assert.AreSame(pointer.loopClip, source.clip);
            Assert.IsTrue(source.isPlaying);
            Assert.AreEqual(0.7f, source.volume, 1e-5f);
            Assert.AreEqual(0, Clicks());

            pointer.tickHandler(400);
            Assert.AreEqual((System.Action<float>)pointer.TickState, pointer.tickHandler);
            Assert.AreEqual(0, Clicks());
            pointer.tickHandler(400);
            Assert.AreEqual(1, Clicks());
            Assert.AreEqual(0.6f, source.volume, 1e-5f);
            pointer.tickHandler(400);
            Assert.AreEqual(2, Clicks());
            Assert.AreEqual(0.5f, source.volume, 1e-5f);

            SoundSettings.EffectsVolume = 0.9f;
            Assert.AreEqual(0.9f, source.volume, 1e-5f, "follows the effects volume");
            pointer.tickHandler(600);
            Assert.IsTrue(source.isPlaying);
            pointer.ResetSound();
            Assert.IsFalse(source.isPlaying);
            Assert.AreEqual((System.Action<float>)pointer.TickState, pointer.tickHandler);
            SoundSettings.EffectsVolume = 0.4f;
            Assert.AreEqual(0.9f, source.volume, 1e-5f, "no longer listening");
        }
    }
}
