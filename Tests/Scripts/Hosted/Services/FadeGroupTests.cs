using System.Linq;
using NerraEngine;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Services
{
    // A group over three widgets, one of them on an inactive child; frames of 50 ms on the real clock with
    // the game paused.
    [TestFixture]
    public class FadeGroupTests : UIControlFixture
    {
        FadeGroup group;
        UIWidget[] widgets;

        [SetUp]
        public void MakeGroup()
        {
            GameObject root = Make("group", null);
            UIWidget own = root.AddComponent<UIWidget>();
            UIWidget child = Add<UIWidget>("child", root.transform);
            GameObject hidden = Make("hidden", root.transform);
            UIWidget inactive = Add<UIWidget>("inactive", hidden.transform);
            hidden.SetActive(false);
            widgets = new[] { own, child, inactive };
            group = root.AddComponent<FadeGroup>();
            TweenClock.Settle(Frame);
        }

        [Test]
        public void EveryWidgetGetsAStoppedTweenOfItsOwn()
        {
            Assert.AreEqual(3, group.tweens.Count);
            CollectionAssert.AreEquivalent(widgets, group.widgets);
            for (int i = 0; i < 3; ++i)
            {
                UIAlphaTween tween = group.tweens[i];
                Assert.AreSame(group.widgets[i].gameObject, tween.gameObject, "in the order of the widgets");
                Assert.IsFalse(tween.enabled);
                Assert.AreEqual(1, tween.from);
                Assert.AreEqual(0, tween.to);
                Assert.AreEqual(0.2f, tween.duration);
                Assert.AreEqual(1, tween.group);
                Assert.AreEqual(1, group.widgets[i].alpha, "nothing faded yet");
            }
        }

        [Test]
        public void FadeOutReportsOnceWhenTheFadeEnds()
        {
            int finished = 0;
            group.Finished = () => ++finished;
            group.FadeOut();
            Assert.IsTrue(group.tweens.All(t => t.enabled));
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(0, finished);
            Assert.Less(widgets[0].alpha, 1);
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.AreEqual(1, finished, "by 0.2 s");
            Assert.AreEqual(0, widgets[0].alpha);
            Assert.AreEqual(0, widgets[1].alpha);
            // An inactive object gets no frame updates: its tween moved only in the play's own update.
            Assert.AreEqual(0.75f, widgets[2].alpha, 1e-5f);
            Assert.IsTrue(group.tweens[group.widgets.IndexOf(widgets[2])].enabled);
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.AreEqual(1, finished, "once");
        }

        [Test]
        public void SetAlphaStopsTheFadeAndMakesTheValueTheNewStart()
        {
            int finished = 0;
            group.Finished = () => ++finished;
            group.FadeOut();
            TestHost.DrivenFrameLoop(1, Frame);
            group.SetAlpha(1);
            Assert.IsTrue(group.tweens.All(t => !t.enabled));
            TestHost.DrivenFrameLoop(6, Frame);
            foreach (UIWidget widget in widgets)
                Assert.AreEqual(1, widget.alpha, widget.name);
            Assert.AreEqual(0, finished);

            group.SetAlpha(0);
            Assert.IsTrue(group.tweens.All(t => t.from == 0), "the tweens start from it");
            Assert.AreEqual(0, widgets[2].alpha);
        }

        [Test]
        public void AGroupWithoutWidgetsFailsAtWakeAndThenDoesNothing()
        {
            TestHost.BeginLogCapture();
            FadeGroup empty = Make("empty", null).AddComponent<FadeGroup>();
            string[] logged = TestHost.EndLogCapture();
            Assert.IsTrue(logged.Any(l => l.Contains("ArgumentOutOfRange")), string.Join("\n", logged));
            Assert.AreEqual(0, empty.tweens.Count);
            empty.FadeOut();
            empty.SetAlpha(0);
        }
    }
}
