using System.Collections.Generic;
using System.Reflection;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // A result panel whose tweener slides in over 0.1 s, with the scene rig's shared pop-in at 0.1 s per group
    // (flat curves) and the slide on a child of the panel; the finish sound is the "ButtonClickA" clip. Frames of 0.05 s; the best total is restored.
    [TestFixture]
    public class MinigameResultPanelTests
    {
        const string StatKey = LocalStats.KeyPrefix + "19";
        TouchScene scene;
        MinigameResultPanel panel;
        PopInItem savedPopIn;
        bool hadBest;
        int savedBest;

        [TestFixtureSetUp]
        public void StartCapture()
        {
            Assert.IsTrue(TestAudio.StartCapture(64));
        }

        [SetUp]
        public void APanel()
        {
            scene = TouchScene.BeginDrawing();
            hadBest = PlayerPrefs.HasKey(StatKey);
            savedBest = LocalStats.Get(MinigameResultPanel.BestTotalStat);
            GameObject rig = CharacterIconListTests.MakeRig(scene.Made);
            GameObject item = Child(rig, "shared pop-in");
            // Read without making one: the getter makes the shared item when there is none.
            savedPopIn = (PopInItem)typeof(SceneRig).GetField("popIn", BindingFlags.NonPublic | BindingFlags.Instance)
                .GetValue(SceneRig.Instance);
            PopInItem popIn = item.AddComponent<PopInItem>();
            popIn.settings.duration = 0.1f;
            SceneRig.Instance.PopIn = popIn;

            GameObject root = Child(rig, "result");
            root.SetActive(false);
            panel = root.AddComponent<MinigameResultPanel>();
            // On a child of its own: a forward run's end cycles the tweener's object, which would stop the
            // panel's coroutines were it the panel's.
            panel.tweener = Child(root, "slide").AddComponent<Tweener>();
            panel.tweener.duration = 0.1f;
            panel.scoreCaption = Label(root, "score caption");
            panel.scoreLabel = Label(root, "score");
            panel.powerCaption = Label(root, "power caption");
            panel.powerLabel = Label(root, "power");
            panel.totalCaption = Label(root, "total caption");
            panel.totalLabel = Label(root, "total");
            panel.extraLabel = Label(root, "extra");
            panel.finishSound = SoundsManager.GetClip(UISounds.ButtonSound);
            Assert.IsNotNull(panel.finishSound);
            panel.Initialize();
            scene.Ready();
            scene.ListenFromHere();
        }

        [TearDown]
        public void DropPanel()
        {
            SceneRig.Instance.PopIn = savedPopIn;
            if (hadBest)
                LocalStats.Set(MinigameResultPanel.BestTotalStat, savedBest);
            else
                PlayerPrefs.DeleteKey(StatKey);
            scene.Dispose();
        }

        static GameObject Child(GameObject parent, string name)
        {
            GameObject go = new GameObject(name);
            go.layer = CharacterIconListTests.Layer;
            go.transform.parent = parent.transform;
            go.transform.localPosition = Vector3.zero;
            go.transform.localScale = Vector3.one;
            return go;
        }

        static UITextWidget Label(GameObject parent, string name)
        {
            return Child(parent, name).AddComponent<UITextWidget>();
        }

        [Test]
        public void TheCaptionsAreTheLocalisedTexts()
        {
            Assert.AreEqual(LocalizedText.Get((TextId)242), panel.scoreCaption.text);
            Assert.AreEqual(LocalizedText.Get((TextId)260), panel.powerCaption.text);
            Assert.AreEqual(LocalizedText.Get((TextId)245), panel.totalCaption.text);
            Assert.IsNotEmpty(panel.scoreCaption.text);
        }

        [Test]
        public void TheNumbersPopInAfterTheSlideThenTheSoundAndTheLastPopInAndOnlyThenTheCallback()
        {
            int done = 0;
            panel.extraLabel.SetText("left over");
            panel.Show(12, 30, () => ++done);
            Assert.IsTrue(panel.gameObject.activeSelf);
            Assert.AreEqual("12", panel.scoreLabel.text);
            Assert.AreEqual("30", panel.powerLabel.text);
            Assert.AreEqual("42", panel.totalLabel.text);
            Assert.AreEqual("", panel.extraLabel.text);
            Assert.IsFalse(panel.powerLabel.enabled);
            Assert.IsFalse(panel.totalLabel.enabled);
            Assert.IsFalse(panel.extraLabel.enabled);

            Clock.RunUntil(() => panel.tweener.GetState() == Tweener.InternalState.AtEnd, 10, "the slide's end");
            Assert.IsTrue(SceneRig.Instance.PopInSettings.running, "the pop-in follows the slide");
            Clock.RunUntil(() => panel.totalLabel.enabled, 20, "the third group");
            Assert.IsFalse(panel.extraLabel.enabled);
            CollectionAssert.DoesNotContain(scene.Started(), "ButtonClickA");
            Clock.RunUntil(() => panel.extraLabel.enabled, 20, "the last pop-in");
            CollectionAssert.Contains(scene.Started(), "ButtonClickA", "the sound comes before the last pop-in");
            Assert.AreEqual(0, done, "not before the last pop-in ends");
            Clock.RunUntil(() => done > 0, 20, "the callback");
            Clock.RunFor(0.5f);
            Assert.AreEqual(1, done);
            Assert.IsFalse(SceneRig.Instance.PopInSettings.running);
        }

        static readonly object[] Bests =
        {
            new object[] { 0, 42 },
            new object[] { 41, 42 },
            new object[] { 42, 42 },
            new object[] { 50, 50 },
        };

        [TestCaseSource("Bests")]
        public void TheBestTotalIsKeptOnlyWhenStrictlyBeaten(int stored, int kept)
        {
            if (stored == 0)
                PlayerPrefs.DeleteKey(StatKey);
            else
                LocalStats.Set(MinigameResultPanel.BestTotalStat, stored);
            Assert.AreEqual(stored, LocalStats.Get(MinigameResultPanel.BestTotalStat), "missing reads 0");
            panel.Show(12, 30, null);
            Assert.AreEqual(kept, LocalStats.Get(MinigameResultPanel.BestTotalStat));
        }

        [Test]
        public void HidingSnapsTheSlideBackSoTheNextShowStartsFromItsStart()
        {
            panel.Show(1, 2, null);
            Clock.Step();
            Assert.AreEqual(Tweener.InternalState.PlayingForward, panel.tweener.GetState());
            panel.Hide();
            Assert.IsFalse(panel.gameObject.activeSelf);
            Assert.AreEqual(Tweener.InternalState.AtStart, panel.tweener.GetState());
            Assert.AreEqual(0.0f, panel.tweener.progress);
            panel.Show(1, 2, null);
            Assert.AreEqual(Tweener.InternalState.PlayingForward, panel.tweener.GetState());
            Assert.AreEqual(0.0f, panel.tweener.progress, "from the start");
        }
    }
}
