using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;
using Nerra.Tests.Scripts.Hosted.UI;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Flurry;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The sample data's profile panel under a panel of the test, showing a selected Fighter3 at level 1 with 50 of
    // 100 done, in a level table of levels 0 to 5 (5 the last; totals 100, but 200 for level 3). The bar is 290
    // wide; the fill sound is a silent clip of 1 s. Frames of Clock.Frame at game speed 1.
    [TestFixture]
    public class CharacterProfilePanelTests : UISceneFixture
    {
        const int LastLevel = 5;

        List<CharacterLevel> levelsBefore;
        CharacterInformation selectedBefore;
        CharacterInformation character;
        CharacterProfilePanel panel;
        AudioClip fillSound;
        readonly List<string> steps = new List<string>();
        readonly List<StatsForLevelUpAnimation> records = new List<StatsForLevelUpAnimation>();
        readonly List<Action> continuations = new List<Action>();

        [SetUp]
        public void APanel()
        {
            Time.timeScale = 1.0f;
            GameSpeedManager.SetPaused(false);
            GameSpeedManager.SetSpeed(1.0f);
            Clock.Settle();
            levelsBefore = CharacterDatabase.CharacterLevels;
            List<CharacterLevel> levels = new List<CharacterLevel>();
            for (int i = 0; i <= LastLevel; ++i)
                levels.Add(new CharacterLevel(i, i == 3 ? 200 : 100, 10 * i));
            CharacterDatabase.CharacterLevels = levels;
            selectedBefore = CharacterSelection.Current;
            character = new CharacterInformation
            {
                characterData = CharacterDatabase.Get()[CharacterType.Fighter3],
                levelEntry = levels[1],
                secondValue = 50,
            };
            CharacterSelection.Current = character;
            fillSound = Clip(44100);
            steps.Clear();
            records.Clear();
            continuations.Clear();
        }

        [TearDown]
        public void Restore()
        {
            GameSpeedManager.SetPaused(false);
            foreach (AudioSource source in SoundsManager.EffectSources)
                source.Stop();
            if (panel != null)
                NerraEngine.Object.DestroyImmediate(panel.gameObject);
            NerraEngine.Object.DestroyImmediate(fillSound);
            CharacterSelection.Current = selectedBefore;
            CharacterDatabase.CharacterLevels = levelsBefore;
        }

        static AudioClip Clip(int samples)
        {
            AudioClip clip = AudioClip.Create("profile fill", Math.Max(samples, 1), 1, 44100, false, false);
            clip.SetData(new float[Math.Max(samples, 1)], 0);
            return clip;
        }

        // The prefab's copy under a panel of the test, initialised and shown; the root resized first when asked.
        CharacterProfilePanel Shown(int rootHeight = 0)
        {
            Transform parent = Add<UIPanel>("profile parent", null).transform;
            GameObject copy = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("CharacterProfilePanel", 3));
            copy.transform.parent = parent;
            GameUtils.SetLayerRecursively(copy, Layer);
            panel = copy.GetComponent<CharacterProfilePanel>();
            if (rootHeight > 0)
                panel.GetComponent<UIWidget>().SetHeight(rootHeight);
            panel.experienceFillSound = fillSound;
            panel.Initialize();
            panel.Show();
            return panel;
        }

        void OnStep(StatsForLevelUpAnimation record, Action next)
        {
            steps.Add(record == null && next == null ? "end" : record != null && next != null ? "level" : "odd");
            records.Add(record);
            continuations.Add(next);
        }

        static int Width(float done, float total)
        {
            return (int)(done / total * 290.0f);
        }

        [Test]
        public void AnAwardWithinTheLevelFillsTheBarOverTheSoundsLengthThenEndsTheChain()
        {
            Shown();
            Assert.AreEqual(290.0f, panel.fullBarWidth);
            Assert.AreEqual(Width(50, 100), panel.experienceBar.width, "the shown level");
            float volume = VolumeSettings.SoundVolume;
            VolumeSettings.SoundVolume = 1.0f;
            try
            {
                panel.PlayExperienceGain(new RewardData(0, 30, 0), OnStep);
            }
            finally
            {
                VolumeSettings.SoundVolume = volume;
            }
            Assert.AreEqual(Width(50, 100), panel.experienceBar.width, "t = 0 in the first frame");
            Assert.AreEqual(1, SoundsManager.EffectSources.Count(source => source.isPlaying && source.clip == fillSound),
                "the fill sound plays once");
            Clock.RunFor(0.5f);
            Assert.AreEqual(Width(50 + 30 * 0.5f, 100), panel.experienceBar.width);
            Assert.IsEmpty(steps);
            Clock.RunUntil(() => steps.Count > 0, 20, "the end of the fill");
            Assert.AreEqual(new[] { "end" }, steps);
            Assert.AreEqual(Width(80, 100), panel.experienceBar.width, "80 %");
            Assert.AreEqual(new[] { 1, 80, 0 }, new[] { character.levelEntry.Level, character.secondValue, panel.experienceGain.award.firstValue });
            Clock.RunFor(1.0f);
            Assert.AreEqual(new[] { "end" }, steps, "called once");
        }

        [Test]
        public void AnAwardOverTwoLevelsStepsTwiceEachHeldUntilTheOwnerGoesOn()
        {
            TestAds.Reset();
            TestAnalytics.Forget();
            FlurryPlugin.Init("key", false, "");
            try
            {
                Shown();
                string ratingBefore = panel.ratingLabel.text;
                Assert.AreEqual("Level 1", panel.levelLabel.text);
                panel.PlayExperienceGain(new RewardData(0, 160, 0), OnStep);
                Clock.RunUntil(() => steps.Count > 0, 40, "the first level step");
                Assert.AreEqual(new[] { "level" }, steps);
                StatsForLevelUpAnimation first = records[0];
                Assert.AreEqual("Level 2", first.newLevelText);
                Assert.AreEqual("Level 2", panel.levelLabel.text);
                Assert.AreEqual(ratingBefore, first.oldRatingText);
                Assert.AreEqual("20", first.newRatingText, "level 2's power");
                Assert.AreEqual(panel.levelLabel.transform.position, first.levelLabelPosition);
                Assert.AreEqual(panel.levelCaption.transform.position, first.captionPosition);
                Assert.AreEqual(panel.ratingLabel.transform.position, first.ratingPosition);
                Assert.AreEqual(panel.levelUpAnchor.transform.position, first.anchorPosition);
                Assert.AreEqual(panel.nameLabel.transform.position, first.namePosition);
                Assert.AreEqual(panel.experienceBarFrame.transform.position, first.barFramePosition);
                Assert.IsFalse(panel.levelUpFlash.enabled, "the flash is over");
                Assert.AreEqual(Width(100, 100), panel.experienceBar.width, "full until the owner goes on");

                // The owner's celebration: nothing moves until it calls the continuation.
                Clock.RunFor(2.0f);
                Assert.AreEqual(1, steps.Count);
                Assert.AreEqual(ratingBefore, panel.ratingLabel.text, "the rating waits for the record's refresh");
                first.refreshPanel();
                Assert.AreEqual("20", panel.ratingLabel.text);
                continuations[0]();
                Assert.AreEqual(Math.Max(0, panel.experienceBar.minWidth), panel.experienceBar.width, "the bar restarts empty");

                Clock.RunUntil(() => steps.Count > 1, 40, "the second level step");
                Assert.AreEqual(new[] { "level", "level" }, steps);
                Assert.AreEqual("Level 3", records[1].newLevelText);
                Assert.AreEqual("20", records[1].oldRatingText);
                continuations[1]();
                Clock.RunUntil(() => steps.Count > 2, 40, "the end");
                Assert.AreEqual(new[] { "level", "level", "end" }, steps);
                Assert.AreEqual(new[] { 3, 10, 0 }, new[] { character.levelEntry.Level, character.secondValue, panel.experienceGain.award.firstValue });
                Assert.AreEqual(Width(10, 200), panel.experienceBar.width);
                string[] events = TestAds.AnalyticsRecord().Where(e => e.StartsWith("event ")).ToArray();
                Assert.AreEqual(new[] { "event " + AnalyticsEvents.ProfileShown, "event " + AnalyticsEvents.LevelUp,
                    "event " + AnalyticsEvents.LevelUp }, events);
            }
            finally
            {
                TestAds.Reset();
                TestAnalytics.Forget();
            }
        }

        [Test]
        public void ALevelUpFlashesAndPopsTheLevelLabelWithTheEffectsCurveTogether()
        {
            Shown();
            PopInItem effect = GameUtils.FindInChild<PopInItem>(CharacterProfilePanel.LevelUpEffectChildName, panel.gameObject);
            effect.settings.scaleCurve = new AnimationCurve(new Keyframe(0, 3.0f), new Keyframe(1, 1.0f));
            NerraEngine.Object.DestroyImmediate(fillSound);
            fillSound = Clip(0);
            panel.experienceFillSound = fillSound;
            panel.PlayExperienceGain(new RewardData(0, 50, 0), OnStep);
            // Both started in this frame: the flash at t = 0, the label at the curve's start.
            Assert.IsTrue(panel.levelUpFlash.enabled);
            Assert.AreEqual(0.0f, panel.levelUpFlash.alpha, 1e-4f);
            Assert.AreEqual(3.0f, panel.levelLabel.transform.localScale.x, 1e-4f);
            Clock.RunFor(0.25f);
            Assert.AreEqual(1.0f, panel.levelUpFlash.alpha, 1e-3f, "sin(pi / 2) half-way through 0.5 s");
            Assert.AreEqual(2.0f, panel.levelLabel.transform.localScale.x, 0.05f, "half-way along the curve");
            Assert.IsEmpty(steps);
            Clock.RunUntil(() => steps.Count > 0, 10, "the pop-in's end");
            Assert.IsFalse(panel.levelUpFlash.enabled);
            Assert.AreEqual(Vector3.one, panel.levelLabel.transform.localScale);
            Assert.AreEqual(new[] { "level" }, steps);
            continuations[0]();
            Assert.AreEqual(new[] { "level", "end" }, steps, "the award is used up");
        }

        [Test]
        public void AnAwardExactlyCompletingALevelEndsAfterItsLevelStepWithoutAStepOwner()
        {
            Shown();
            panel.PlayExperienceGain(new RewardData(0, 50, 0), null);
            Clock.RunFor(2.0f);
            Assert.AreEqual(new[] { 2, 0, 0 }, new[] { character.levelEntry.Level, character.secondValue, panel.experienceGain.award.firstValue });
            Assert.AreEqual("Level 2", panel.levelLabel.text);
            Assert.AreEqual(Vector3.one, panel.levelLabel.transform.localScale, "the pop-in without curves keeps the size");
            Assert.AreEqual(new Vector3(-20, 50, 0), panel.levelLabel.transform.localPosition, "and the place");
            // The award of 0 left starts no fill: the bar shows the completed level until the panel refreshes.
            Assert.AreEqual(290, panel.experienceBar.width);
            panel.Refresh();
            Assert.AreEqual(Math.Max(0, panel.experienceBar.minWidth), panel.experienceBar.width);
        }

        [Test]
        public void AFullLevelFillsNothingForTheSoundsLengthThenLevelsUp()
        {
            character.secondValue = 100;
            Shown();
            panel.PlayExperienceGain(new RewardData(0, 10, 0), OnStep);
            Clock.RunFor(0.5f);
            Assert.AreEqual(290, panel.experienceBar.width);
            Assert.IsEmpty(steps, "the gain of 0 still takes the sound's length");
            Clock.RunUntil(() => steps.Count > 0, 30, "the level step");
            Assert.AreEqual(new[] { "level" }, steps);
            Assert.AreEqual(new[] { 2, 0, 10 }, new[] { character.levelEntry.Level, character.secondValue, panel.experienceGain.award.firstValue });
            continuations[0]();
            Clock.RunUntil(() => steps.Count > 1, 30, "the end");
            Assert.AreEqual(new[] { "level", "end" }, steps);
            Assert.AreEqual(Width(10, 100), panel.experienceBar.width);
        }

        [Test]
        public void AGapInTheLevelTableEndsTheAwardWithAnErrorInsteadOfLosingTheLevel()
        {
            CharacterDatabase.CharacterLevels.RemoveAt(2);
            ExperienceGain gain = ExperienceGain.Create(new RewardData(0, 80, 0));
            TestHost.BeginLogCapture();
            gain.Apply(character);
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, log.Count(line => line.Contains(ExperienceGain.MissingLevelMessage + "1")), string.Join("\n", log));
            Assert.AreSame(CharacterDatabase.CharacterLevels[1], character.levelEntry, "the record is kept");
            Assert.AreEqual(new[] { 0, 0 }, new[] { character.secondValue, gain.award.firstValue });
            bool levelUp;
            Assert.IsFalse(gain.HasExperienceToShow(character, out levelUp), "the chain ends");
        }

        [Test]
        public void APausedGameHoldsTheBarAndAHiddenPanelStillEndsItsFill()
        {
            Shown();
            panel.PlayExperienceGain(new RewardData(0, 30, 0), OnStep);
            Clock.RunFor(0.25f);
            int held = panel.experienceBar.width;
            Assert.AreEqual(Width(50 + 30 * 0.25f, 100), held);
            GameSpeedManager.SetPaused(true);
            Clock.RunFor(2.0f);
            Assert.AreEqual(held, panel.experienceBar.width, "the bar stands still");
            Assert.IsEmpty(steps);
            GameSpeedManager.SetPaused(false);
            panel.Hide();
            Assert.IsFalse(panel.gameObject.activeInHierarchy);
            Clock.RunUntil(() => steps.Count > 0, 20, "the end of the hidden fill");
            Assert.AreEqual(new[] { "end" }, steps);
            Assert.AreEqual(Width(80, 100), panel.experienceBar.width);
        }

        [Test]
        public void AZeroLengthSoundJumpsToTheEnd()
        {
            NerraEngine.Object.DestroyImmediate(fillSound);
            fillSound = Clip(0);
            Shown();
            Assert.AreEqual(0.0f, fillSound.length, "a one-sample clip reports no length");
            panel.PlayExperienceGain(new RewardData(0, 30, 0), OnStep);
            Assert.AreEqual(new[] { "end" }, steps, "no frame passes");
            Assert.AreEqual(Width(80, 100), panel.experienceBar.width);

            // A panel without a fill sound behaves alike.
            steps.Clear();
            panel.experienceFillSound = null;
            panel.PlayExperienceGain(new RewardData(0, 10, 0), OnStep);
            Assert.AreEqual(new[] { "end" }, steps);
            Assert.AreEqual(Width(90, 100), panel.experienceBar.width);
        }

        [Test]
        public void NoAwardAnswersAtOnceAndLeavesTheStepOwner()
        {
            Shown();
            Action<StatsForLevelUpAnimation, Action> owner = (r, n) => steps.Add("owner");
            panel.onLevelStep = owner;
            panel.PlayExperienceGain(null, OnStep);
            Assert.AreEqual(new[] { "end" }, steps);
            Assert.AreSame(owner, panel.onLevelStep);
            Assert.IsNull(panel.experienceGain);

            panel.PlayExperienceGain(new RewardData(0, 0, 0), OnStep);
            Assert.AreEqual(new[] { "end", "end" }, steps, "an award of 0 ends at once");
            Assert.AreEqual(new[] { 1, 50 }, new[] { character.levelEntry.Level, character.secondValue });
        }

        [Test]
        public void AtTheLastLevelTheLabelFollowsTheMaximumTextTheBarIsFullAndAnAwardIsNotApplied()
        {
            character.levelEntry = CharacterDatabase.CharacterLevels[LastLevel];
            character.secondValue = 30;
            Transform parent = Add<UIPanel>("profile parent", null).transform;
            GameObject copy = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("CharacterProfilePanel", 3));
            copy.transform.parent = parent;
            panel = copy.GetComponent<CharacterProfilePanel>();
            panel.maxLevelLabel.SetFont(TestText.BuiltinFont());
            panel.Initialize();
            panel.Show();

            Assert.AreEqual("Max level" + CharacterProfilePanel.MaxLevelSuffix, panel.maxLevelLabel.text);
            float printed = panel.maxLevelLabel.GetPrintedSize().x;
            Assert.Greater(printed, 20.0f, "the text has a width to follow");
            Vector3 max = panel.maxLevelLabel.transform.localPosition;
            Vector3 level = panel.levelLabel.transform.localPosition;
            Assert.AreEqual(max.x + printed, level.x, 1e-3f);
            Assert.AreEqual(50.0f, level.y, "y stays");
            Assert.IsFalse(panel.experienceBar.enabled);
            Assert.IsFalse(panel.experienceBarFrame.enabled);
            Assert.IsTrue(panel.maxLevelLabel.enabled);
            Assert.AreEqual(290, panel.experienceBar.width);
            Assert.AreEqual("Level 5", panel.levelLabel.text);

            panel.PlayExperienceGain(new RewardData(0, 30, 0), OnStep);
            Assert.AreEqual(new[] { "end" }, steps);
            Assert.AreEqual(new[] { 5, 30, 30 }, new[] { character.levelEntry.Level, character.secondValue, panel.experienceGain.award.firstValue });

            // Back below the last level, the bar and its frame show again and the maximum text hides.
            character.levelEntry = CharacterDatabase.CharacterLevels[2];
            panel.Refresh();
            Assert.IsTrue(panel.experienceBar.enabled && panel.experienceBarFrame.enabled);
            Assert.IsFalse(panel.maxLevelLabel.enabled);
            Assert.AreEqual(Width(30, 100), panel.experienceBar.width);
        }

        [Test]
        public void CollapsingHalvesTheHeightInWholeUnitsAndHidesTheDetails()
        {
            Shown(101);
            WidgetFrame frame = panel.frame;
            UIWidget frameWidget = frame.GetComponent<UIWidget>();
            Assert.AreSame(frame, panel.GetComponentInChildren<WidgetFrame>());
            Assert.AreEqual(1, panel.GetExpandState(), "expanded from the start");
            Assert.AreEqual(new[] { 400, 101 }, new[] { frameWidget.width, frameWidget.height }, "fitted on show");

            frame.transform.localPosition = new Vector3(5, 6, 7);
            frame.gameObject.layer = 3;
            panel.SetExpandState(0);
            Assert.AreEqual(Layer, frame.gameObject.layer, "the panel's layer");
            Assert.AreEqual(50, panel.rootWidget.height);
            Assert.AreEqual(new[] { 400, 50 }, new[] { frameWidget.width, frameWidget.height });
            Assert.AreEqual(Vector3.zero, frame.transform.localPosition);
            Assert.IsFalse(panel.details.activeSelf);

            panel.rootWidget.SetHeight(70);
            panel.SetExpandState(0);
            Assert.AreEqual(70, panel.rootWidget.height, "the same state again does nothing");

            panel.SetExpandState(1);
            Assert.AreEqual(101, panel.rootWidget.height);
            Assert.AreEqual(101, frameWidget.height);
            Assert.IsTrue(panel.details.activeSelf);

            panel.SetExpandState(7);
            Assert.AreEqual(7, panel.GetExpandState());
            Assert.AreEqual(101, panel.rootWidget.height, "other states are only kept");
            Assert.IsTrue(panel.details.activeSelf);
        }

        [Test]
        public void ShowingFillsTheTextsStatsAndCaptions()
        {
            Shown();
            Assert.AreEqual(Layer, panel.frame.gameObject.layer);
            Assert.AreEqual(CharacterDatabase.Get()[CharacterType.Fighter3].DisplayName, panel.nameLabel.text);
            Assert.AreEqual("10", panel.ratingLabel.text, "level 1's power, no gear");
            Assert.AreEqual("Experience", panel.levelCaption.text);
            Assert.AreEqual(new[] { "Strength", "Speed" }, new[] { panel.statCaption1.text, panel.statCaption2.text });
            foreach (KeyValuePair<int, UITextWidget> styled in new Dictionary<int, UITextWidget>
                { { 14, panel.statCaption1 }, { 15, panel.statCaption2 } })
            {
                LabelStyle style = GameUtils.GetLabelStyle(styled.Key);
                Assert.AreEqual(style.color, styled.Value.color, "style " + styled.Key);
                Assert.AreEqual(style.effectStyle, styled.Value.effectStyle, "style " + styled.Key);
            }
            CharacterData data = character.characterData;
            Assert.AreEqual(new[] { data.FirstStat.SpriteName, data.SecondStat.SpriteName },
                new[] { panel.statIcon1.spriteName, panel.statIcon2.spriteName });
            Assert.AreEqual(new[] { data.FirstStat.Value + "/10", data.SecondStat.Value + "/10" },
                new[] { panel.statValue1.text, panel.statValue2.text });
        }

        [Test]
        public void WithoutACharacterOrItsLevelTheWidgetsStayAndALevelBelowOneIsRepaired()
        {
            Shown();
            CharacterSelection.Current = null;
            panel.levelLabel.SetText("kept");
            panel.Refresh();
            Assert.AreEqual("kept", panel.levelLabel.text);
            Assert.AreEqual("", panel.FormatLevel());

            // A character parsed before the game data has no level record: its name shows, the rest stays.
            character.levelEntry = null;
            CharacterSelection.Current = character;
            panel.nameLabel.SetText("old");
            panel.ratingLabel.SetText("kept");
            panel.Refresh();
            Assert.AreEqual(new[] { "kept", "kept", character.characterData.DisplayName },
                new[] { panel.levelLabel.text, panel.ratingLabel.text, panel.nameLabel.text });
            Assert.AreEqual("", panel.FormatLevel());
            List<string> ended = new List<string>();
            panel.PlayExperienceGain(new RewardData(0, 30, 0), (r, n) => ended.Add(r == null && n == null ? "end" : "step"));
            Assert.AreEqual(new[] { "end" }, ended);

            character.levelEntry = new CharacterLevel(0, 100, 0);
            TestHost.BeginLogCapture();
            string text = panel.FormatLevel();
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual("Level 1", text);
            Assert.AreEqual(1, character.levelEntry.Level);
            Assert.AreEqual(1, log.Count(line => line.Contains(CharacterProfilePanel.BadLevelMessage)), string.Join("\n", log));
        }
    }
}
