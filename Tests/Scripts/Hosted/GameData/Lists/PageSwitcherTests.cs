using NerraEngine;
using Nerra.Tests.Scripts.Hosted.UI;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // The input scene's box A shows the first page, box B the second; taps go through the shell's touches.
    [TestFixture]
    public class PageSwitcherTests : UICameraSceneFixture
    {
        [Test]
        public void TapsOnTheButtonsSwitchThePagesAndNothingElseDoes()
        {
            GameObject first = Make("first page", null);
            GameObject second = Make("second page", null);
            PageSwitcher switcher = Make("switcher", null).AddComponent<PageSwitcher>();
            switcher.FirstPage = first;
            switcher.SecondPage = second;
            switcher.FirstPageButton = a;
            switcher.SecondPageButton = b;
            Frames(0.2f);
            Assert.IsTrue(first.activeSelf && second.activeSelf, "before a click the scene's activation stays");

            object[][] taps =
            {
                // tap x, first page shown, second page shown
                new object[] { 360f, false, true },
                new object[] { 360f, false, true },
                new object[] { 160f, true, false },
                new object[] { 160f, true, false },
            };
            foreach (object[] tap in taps)
            {
                Tap((float)tap[0], 480);
                Frames(0.5f);
                Assert.AreEqual((bool)tap[1], first.activeSelf, "first page after a tap at " + tap[0]);
                Assert.AreEqual((bool)tap[2], second.activeSelf, "second page after a tap at " + tap[0]);
            }
            switcher.OnButtonClick(switcher.gameObject);
            switcher.OnButtonClick(null);
            Assert.IsTrue(first.activeSelf);
            Assert.IsFalse(second.activeSelf);
        }
    }
}
