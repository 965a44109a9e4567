using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The hub's dimmer drawn: a white 64 x 64 backdrop at depth 0, the hub's full-size dimmer (a white sprite the
    // hub tints black) at depth 5 and a 20 x 20 white page at depth 10 in the middle of the panels, which open by
    // scale over 0.1 s at frames of 0.01 s. Black at alpha a over white draws 255 (1 - a).
    [TestFixture]
    public class MenuHubDrawingTests : WhiteSpriteScene
    {
        [Test]
        public void TheDimmerDarkensTheMenuTo40PercentAsThePanelsOpenAndGoesWithThem()
        {
            White("backdrop", panel, 0, 0, 64, 64).depth = 0;
            GameObject root = Make("hub", panel);
            root.SetActive(false);
            MenuHubPanel hub = root.AddComponent<MenuHubPanel>();
            UISpriteWidget dimmer = White("dimmer", root.transform, 0, 0, 64, 64);
            dimmer.depth = 5;
            hub.dimmer = dimmer.gameObject;
            GameObject panels = Make("panels", root.transform);
            White("page", panels.transform, 0, 0, 20, 20).depth = 10;
            ScaleTweener tween = panels.AddComponent<ScaleTweener>();
            tween.fromScale = 0;
            tween.toScale = 1;
            tween.duration = 0.1f;
            hub.mainTween = tween;
            root.SetActive(true);
            hub.Initialize();
            hub.Show();
            byte[][] seen = Frames(2, 0.01f, 5, 5, 32, 32);
            IsColour(255, 255, 255, seen[0], "closed: no dimmer");
            IsColour(255, 255, 255, seen[1], "closed: the backdrop, no page");

            hub.OnPanelButton();
            seen = Frames(4, 0.01f, 5, 5);
            float alpha = hub.dimmerWidget.color.a;
            Assert.That(alpha, Is.GreaterThan(0.05f).And.LessThan(0.55f), "on the way");
            int grey = (int)(255 * (1 - alpha) + 0.5f);
            IsColour(grey, grey, grey, seen[0], "dimmed by the tween's value so far");

            seen = Frames(10, 0.01f, 5, 5, 32, 32);
            Assert.AreEqual(Tweener.InternalState.AtEnd, tween.GetState());
            IsColour(102, 102, 102, seen[0], "open: 60 % black");
            IsColour(255, 255, 255, seen[1], "the page over the dimmer");

            hub.OnDimmerClicked();
            seen = Frames(14, 0.01f, 5, 5, 32, 32);
            Assert.AreEqual(Tweener.InternalState.AtStart, tween.GetState());
            Assert.IsFalse(dimmer.gameObject.activeSelf);
            IsColour(255, 255, 255, seen[0], "closed again");
            IsColour(255, 255, 255, seen[1], "the page gone");
        }
    }
}
