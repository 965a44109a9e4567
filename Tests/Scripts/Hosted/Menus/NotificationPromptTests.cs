using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Nerra.Tests.Scripts.Hosted.Harness;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The tutor's notification question over an owner with a side panel made in code (one tween and anchor a
    // side, a bare tutor under each tween) and the game's own choice bubble; the answers tapped through the
    // buttons' input hooks.
    [TestFixture]
    [Category("OwnHost")]
    public class NotificationPromptTests : GameMenusFixture
    {
        const int DesktopPlatform = 1;

        GameIsolation isolation;
        GameObject owner;
        EmptyBehaviour host;
        Camera eye;
        bool shownFlag;
        int done;

        [SetUp]
        public void AnOwner()
        {
            Time.timeScale = 1;
            isolation = GameIsolation.Begin();
            // No registration service on the desktop: the accepted answer only stores the flag.
            TestAds.SetPlatform(DesktopPlatform);
            GameSave.SetBool(UserManager.NotificationsSlot, false);
            owner = new GameObject("PromptOwner");
            host = owner.AddComponent<EmptyBehaviour>();
            GameObject panel = Child(owner, NotificationPrompt.SidePanelName);
            SenseiPresenter presenter = panel.AddComponent<SenseiPresenter>();
            presenter.anchorA = Child(panel, "AnchorA");
            presenter.anchorB = Child(panel, "AnchorB");
            presenter.tweenA = Tween(Child(panel, "TweenA"));
            presenter.tweenB = Tween(Child(panel, "TweenB"));
            eye = Child(owner, "Eye").AddComponent<Camera>();
            eye.enabled = false;
            shownFlag = false;
            done = 0;
        }

        [TearDown]
        public void DropOwner()
        {
            ChoiceSpeechBubble bubble = Bubble;
            if (bubble != null)
                bubble.transform.parent = null;
            NerraEngine.Object.DestroyImmediate(owner);
            TestAds.SetPlatform(8);
            isolation.Dispose();
        }

        static GameObject Child(GameObject parent, string name)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent.transform;
            return go;
        }

        // A tutor with a model and the bone of its anchor 5, and no clips.
        static UITweenBase Tween(GameObject go)
        {
            GameObject holder = Child(go, SenseiPresenter.SenseiObjectName);
            holder.AddComponent<Animation>();
            GameObject model = Child(holder, "Model");
            GameObject bone = Child(model, "Bone");
            Sensei tutor = holder.AddComponent<Sensei>();
            tutor.model = model.transform;
            tutor.anchors[5] = Child(bone, "Anchor5").transform;
            UITweenPosition tween = go.AddComponent<UITweenPosition>();
            tween.from = new Vector3(-500, 0, 0);
            tween.to = Vector3.zero;
            tween.duration = 0.2f;
            tween.enabled = false;
            return tween;
        }

        SenseiPresenter Run()
        {
            return NotificationPrompt.Run(host, eye, 1, ref shownFlag, () => ++done);
        }

        ChoiceSpeechBubble Bubble
        {
            get
            {
                SenseiPresenter panel = GameUtils.FindInChild<SenseiPresenter>(NotificationPrompt.SidePanelName, owner);
                return panel != null ? panel.popup as ChoiceSpeechBubble : null;
            }
        }

        static void Tap(GameObject button)
        {
            UIInputHooks.FindOrAdd(button).onSignal2(button);
        }

        // Asked, the question waits for its answer: the second button (or the tap catcher) declines and the
        // first accepts; each runs onDone once and closes the bubble, and only the first stores the flag.
        [TestCase(true)]
        [TestCase(false)]
        public void TheAnswersRunOnDoneOnceAndOnlyYesStoresTheFlag(bool accept)
        {
            SenseiPresenter panel = Run();
            Assert.IsTrue(shownFlag);
            Assert.IsNull(Bubble, "the bubble comes once the tutor has arrived");
            Clock.RunFor(0.5f);
            ChoiceSpeechBubble bubble = Bubble;
            Assert.IsNotNull(bubble);
            Assert.AreSame(panel.anchorA.transform, bubble.transform.parent);
            Assert.AreEqual(LocalizedText.Get(TextId.GameSelectionQuestion), bubble.textLabel.text);
            Assert.AreEqual(LocalizedText.Get(TextId.GameSelectionAnswerFirst), bubble.firstButtonLabel.text.Trim());
            Assert.AreEqual(LocalizedText.Get(TextId.GameSelectionAnswerSecond), bubble.secondButtonLabel.text.Trim());
            Clock.RunFor(1.0f);
            Assert.AreEqual(0, done, "no answer, no onDone");
            Tap(accept ? bubble.firstButton : bubble.secondButton);
            Clock.RunFor(0.5f);
            Assert.AreEqual(1, done);
            Assert.IsFalse(bubble.gameObject.activeSelf);
            Assert.AreEqual(accept, UserManager.NotificationsEnabled);
        }

        // Not asked (asked before in the run, notifications on, or platform 11): the tutor comes with nothing
        // to say and onDone runs 0.3 s later, once.
        [TestCase(true, false, 8)]
        [TestCase(false, true, 8)]
        [TestCase(false, false, NotificationPrompt.NoPromptPlatform)]
        public void WithoutTheQuestionOnDoneFollowsAfterAPause(bool askedBefore, bool enabled, int platform)
        {
            shownFlag = askedBefore;
            GameSave.SetBool(UserManager.NotificationsSlot, enabled);
            TestAds.SetPlatform(platform);
            SenseiPresenter panel = Run();
            Assert.IsTrue(panel.gameObject.activeSelf, "the tutor comes anyway");
            Clock.RunFor(0.2f);
            Assert.AreEqual(0, done, "not at once");
            Clock.RunFor(0.2f);
            Assert.AreEqual(1, done);
            Clock.RunFor(1.0f);
            Assert.AreEqual(1, done);
            Assert.IsNull(Bubble);
            Assert.AreEqual(askedBefore, shownFlag, "the flag is set only when asking");
        }

        // Declined, the question does not come back in the run.
        [Test]
        public void ADeclinedQuestionIsNotAskedAgainInTheRun()
        {
            Run();
            Clock.RunFor(0.5f);
            Tap(Bubble.tapCatcher.gameObject);
            Clock.RunFor(0.1f);
            Assert.AreEqual(1, done, "the tap catcher declines");
            Assert.IsFalse(UserManager.NotificationsEnabled);
            Run();
            Clock.RunFor(0.5f);
            Assert.IsNull(Bubble);
            Assert.AreEqual(2, done);
        }
    }
}
