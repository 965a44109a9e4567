using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The missions panel over rows of MissionRow.prefab (400 x 100) under a panel of the test layer, game time
    // running at frames of 0.05 s.
    [TestFixture]
    [Category("OwnHost")]
    public class MissionsProgressTests
    {
        TouchScene scene;
        MissionsProgress panel;
        readonly List<string> calls = new List<string>();

        [SetUp]
        public void APanel()
        {
            TestPrefabs.Add("MissionRow.prefab");
            scene = TouchScene.BeginDrawing();
            GameObject go = scene.Add(new GameObject("missions"));
            go.layer = 27;
            go.AddComponent<UIPanel>();
            panel = go.AddComponent<MissionsProgress>();
            panel.rowsParent = go.transform;
            panel.Initialize();
            calls.Clear();
            scene.Ready();
        }

        [TearDown]
        public void End()
        {
            scene.Dispose();
        }

        static ActiveMission Mission(string text, int progress, int goal, int slot, int first = 5, int second = 7)
        {
            ActiveMission mission = new ActiveMission(-1, SpecificMission.MissionDificulty.Easy, progress, goal);
            mission.Mission = new SpecificMission(-1, text, new Dictionary<SpecificMission.MissionDificulty, int>());
            mission.DifficultyValue1 = first;
            mission.DifficultyValue2 = second;
            mission.slot = slot;
            return mission;
        }

        List<ActiveMission> Three(int layoutMode = MissionRow.JumpLayout)
        {
            List<ActiveMission> missions = new List<ActiveMission>
            {
                Mission("Win {0} fights {", 1, 3, 1, 11),
                Mission("Land {0} super moves", 4, 4, 2, 22),
                Mission("Score {1} points {0}", 0, 9, 3, 33),
            };
            panel.SetMissions(missions, layoutMode);
            return missions;
        }

        static float Y(Component c)
        {
            return c.transform.localPosition.y;
        }

        [Test]
        public void RowsAreStackedAndAnyListButThreeChangesNothing()
        {
            for (int i = 0; i < 3; ++i)
                Assert.AreEqual(-100 * i, Y(panel.rows[i]), "row " + i);
            Assert.AreEqual(-400, Y(panel.spareRow), "the spare is parked four rows down");
            Assert.AreEqual(LocalizedText.Get(TextId.MissionHeader), panel.rows[0].headerLabel.text);
            foreach (int count in new[] { 2, 4 })
            {
                List<ActiveMission> list = new List<ActiveMission>();
                for (int i = 0; i < count; ++i)
                    list.Add(Mission("m", 0, 1, i + 1));
                panel.SetMissions(list, 1);
                Assert.IsNull(panel.missions, count + " missions");
                Assert.AreEqual(string.Empty, panel.rows[0].descriptionLabel.text ?? string.Empty, count + " missions");
            }
            panel.SetMissions(null, 1);
            Assert.IsNull(panel.missions);
        }

        [Test]
        public void TheServersTextFillsOnlyItsPlaceholder()
        {
            Three();
            Assert.AreEqual("Win 3 fights {", panel.rows[0].descriptionLabel.text);
            Assert.AreEqual("Score {1} points 9", panel.rows[2].descriptionLabel.text, "other braces stay as they are");
            Assert.AreEqual("2" + MissionRow.RemainingSuffix, panel.rows[0].remainingLabel.text);
            Assert.AreEqual("11", panel.rows[0].rewardAmountLabel.text);
            Assert.AreEqual("7", panel.rows[0].secondRewardAmountLabel.text);
        }

        static readonly object[] Layouts =
        {
            // mode, description y at once, after the slide
            new object[] { MissionRow.JumpLayout, -35f, -35f },
            new object[] { MissionRow.SlideLayout, -20f, -35f },
        };

        [TestCaseSource("Layouts")]
        public void ACompletedMissionCentresItsDescription(int mode, float atOnce, float settled)
        {
            Three(mode);
            MissionRow open = panel.rows[0];
            MissionRow done = panel.rows[1];
            Assert.IsTrue(open.remainingLabel.enabled);
            Assert.AreEqual(-20, Y(open.descriptionLabel), "centred pair: (30 + 10 + 20 - 100) / 2");
            Assert.AreEqual(-60, Y(open.remainingLabel));
            Assert.IsFalse(done.remainingLabel.enabled, "no remaining count");
            Assert.AreEqual(atOnce, Y(done.descriptionLabel));
            Harness.GameClock.RunFor(0.05f);
            if (mode == MissionRow.SlideLayout)
                Assert.That(Y(done.descriptionLabel), Is.LessThan(-20f).And.GreaterThan(-35f), "sliding");
            Harness.GameClock.RunFor(0.1f);
            Assert.AreEqual(settled, Y(done.descriptionLabel));
        }

        [Test]
        public void TheButtonMovesTheRewardsOnlyOnAChange()
        {
            Three();
            MissionRow row = panel.rows[0];
            Transform before = row.rewardsGroup.anchorLeft.targetTransform;
            row.SetButtonHidden(false);
            Assert.AreSame(before, row.rewardsGroup.anchorLeft.targetTransform, "already shown: nothing changes");
            panel.SetButtonsHidden(true);
            Assert.IsFalse(row.button.activeSelf);
            Assert.AreSame(row.transform, row.rewardsGroup.anchorLeft.targetTransform);
            Assert.AreEqual(1, row.rewardsGroup.anchorRight.fraction);
            panel.SetButtonsHidden(false);
            Assert.IsTrue(row.button.activeSelf);
            Assert.AreSame(row.button.transform, row.rewardsGroup.anchorRight.targetTransform);
            Assert.AreEqual(0, row.rewardsGroup.anchorLeft.fraction);
            Harness.GameClock.Step();
            panel.SetButtonsEnabled(false);
            Assert.AreEqual("Off", row.buttonSprites.normalSprite);
            Assert.AreEqual("Off", row.buttonSprites.pressedSprite);
            panel.SetButtonsEnabled(true);
            Assert.AreEqual("Up", row.buttonSprites.normalSprite);
            Assert.AreEqual("Down", row.buttonSprites.pressedSprite);
            ActiveMission heard = null;
            panel.onMissionTapped += m => heard = m;
            UIInputHooks.FindOrAdd(panel.rows[2].button).onSignal2(panel.rows[2].button);
            Assert.AreSame(panel.missions[2], heard, "a row's tap reaches the panel's listeners");
        }

        void Record(MissionsProgress.MissionsDataForAnimation data, Action<Action> replace, Action next)
        {
            if (data == null)
            {
                calls.Add("end " + (replace == null) + " " + (next == null));
                return;
            }
            calls.Add("completed " + data.rewardAmount);
            data.hideRewards();
            replace(next);
        }

        [Test]
        public void AnEmptyOrInactiveSequenceEndsWithThreeNulls()
        {
            Three();
            panel.AnimateCompleted(new List<ActiveMission>(), Record);
            CollectionAssert.AreEqual(new[] { "end True True" }, calls);
            calls.Clear();
            panel.AnimateCompleted(null, Record);
            panel.AnimateCompleted(new List<ActiveMission>(), null);
            CollectionAssert.IsEmpty(calls, "a missing list or callback does nothing");
            panel.gameObject.SetActive(false);
            List<ActiveMission> pending = new List<ActiveMission> { Mission("new", 0, 2, 1) };
            panel.AnimateCompleted(pending, Record);
            CollectionAssert.AreEqual(new[] { "end True True" }, calls);
            CollectionAssert.IsEmpty(pending, "the replacements are dropped");
        }

        [Test]
        public void ASlotOutsideTheRowsAnimatesTheNearestRow()
        {
            Three();
            MissionRow last = panel.rows[2];
            panel.AnimateCompleted(new List<ActiveMission> { Mission("Far {0}", 0, 2, 9) }, Record);
            Harness.GameClock.RunFor(1.0f);
            CollectionAssert.AreEqual(new[] { "completed 33", "end True True" }, calls);
            Assert.AreNotSame(last, panel.rows[2], "slot 9 replaced the third row");
            Assert.AreEqual("Far 2", panel.rows[2].descriptionLabel.text);
        }

        // The spare, never shown before, is shown as it slides in beside the outgoing row; it stays in the list
        // with its rewards and no stamp, the stamped row parked below. A second finish at that slot brings the
        // parked row back unstamped.
        [Test]
        public void TheSlidingSpareIsShownAndStaysInTheList()
        {
            Three();
            MissionRow stamped = panel.rows[0];
            MissionRow spare = panel.spareRow;
            Assert.IsFalse(spare.gameObject.activeSelf, "the spare waits as it was saved");
            panel.AnimateCompleted(new List<ActiveMission> { Mission("Fresh {0}", 0, 5, 1, 44) }, Record);
            Harness.GameClock.RunFor(0.35f);
            Assert.AreSame(stamped, panel.rows[0], "still sliding");
            Assert.IsTrue(spare.gameObject.activeInHierarchy, "the replacement is shown while it slides in");
            float x = spare.transform.localPosition.x;
            Assert.That(x, Is.GreaterThan(0f).And.LessThan(400f), "on its way in");
            Assert.AreEqual(x - 400, stamped.transform.localPosition.x, 1e-3f, "the stamped row slides out beside it");
            Assert.AreEqual(0, spare.transform.localPosition.y, "at the row's height");
            Harness.GameClock.RunFor(0.6f);
            CollectionAssert.AreEqual(new[] { "completed 11", "end True True" }, calls);
            Assert.AreSame(spare, panel.rows[0]);
            Assert.IsTrue(spare.gameObject.activeInHierarchy, "the replacement stays shown in the list");
            Assert.AreEqual(Vector3.zero, spare.transform.localPosition);
            Assert.AreEqual("Fresh 5", spare.descriptionLabel.text);
            Assert.AreEqual("44", spare.rewardAmountLabel.text);
            Assert.IsTrue(spare.rewardIcon.enabled, "its rewards shown");
            Assert.AreEqual(1, spare.rewardAmountLabel.alpha);
            Assert.IsFalse(spare.completedStamp.activeSelf, "not stamped");
            Assert.AreEqual(new Vector3(0, -400, 0), stamped.transform.localPosition, "the stamped row parked below");

            calls.Clear();
            panel.AnimateCompleted(new List<ActiveMission> { Mission("Again {0}", 0, 3, 1) }, Record);
            Harness.GameClock.RunFor(1.0f);
            Assert.AreSame(stamped, panel.rows[0], "the parked row came back");
            Assert.IsTrue(stamped.gameObject.activeInHierarchy);
            Assert.AreEqual(Vector3.zero, stamped.transform.localPosition);
            Assert.IsFalse(stamped.completedStamp.activeSelf, "its old stamp gone");
            Assert.IsTrue(stamped.rewardIcon.enabled, "its faded rewards shown again");
            Assert.AreEqual(1, stamped.rewardAmountIcon.alpha);
            Assert.AreEqual("Again 3", stamped.descriptionLabel.text);
        }

        [Test]
        public void EachReplacementStampsFadesAndSlidesTheSpareRowIn()
        {
            List<ActiveMission> shown = Three();
            MissionRow first = panel.rows[1];
            MissionRow spare = panel.spareRow;
            ActiveMission next1 = Mission("Next {0}", 0, 6, 2);
            ActiveMission next2 = Mission("Then {0}", 0, 8, 2);
            panel.AnimateCompleted(new List<ActiveMission> { next1, next2 }, Record);
            Assert.IsTrue(first.completedStamp.activeSelf, "stamped");
            Assert.AreEqual(1.5f, first.completedStamp.transform.localScale.x, 1e-4f);
            Harness.GameClock.RunFor(0.25f);
            CollectionAssert.AreEqual(new[] { "completed 22" }, calls);
            Assert.AreEqual(Vector3.one, first.completedStamp.transform.localScale);
            Assert.IsFalse(first.rewardIcon.enabled, "the reward fades from its row");
            Assert.AreSame(first, panel.rows[1], "still sliding");
            Harness.GameClock.RunFor(0.6f);
            Assert.AreSame(spare, panel.rows[1], "the spare took the row's place");
            Assert.AreEqual(new Vector3(0, -100, 0), spare.transform.localPosition);
            Assert.AreEqual("Next 6", spare.descriptionLabel.text);
            Assert.AreSame(first, panel.spareRow);
            Assert.AreEqual(new Vector3(0, -400, 0), first.transform.localPosition, "parked");
            Harness.GameClock.RunFor(1.5f);
            CollectionAssert.AreEqual(new[] { "completed 22", "completed 22", "end True True" }, calls,
                "the same slot twice, the amount read from the shown list, then the end");
            Assert.AreSame(first, panel.rows[1], "the slot was replaced again");
            Assert.AreEqual("Then 8", first.descriptionLabel.text);
            Assert.AreEqual(0, spare.rewardAmountLabel.alpha, "the fade ends at exactly 0");
            Assert.AreEqual(0, spare.rewardAmountIcon.alpha);
            Assert.AreSame(shown, panel.missions, "the list given stays");
        }
    }
}
