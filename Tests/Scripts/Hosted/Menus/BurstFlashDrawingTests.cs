using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI.Drawing;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The burst over a 1 x 1 white sprite: a UI camera over the lower-left 64 x 64 pixels of the host's window,
    // one unit one pixel, the origin at pixel (32, 32), over blue; frames of 0.01 s, so that the shrink takes
    // five frames. A colour c at alpha 0.8 over blue draws (0.8 c.r, 0.8 c.g, 0.8 c.b + 51).
    [TestFixture]
    public class BurstFlashDrawingTests : WhiteSpriteScene
    {
        [Test]
        public void TheFirstBurstDrawsTheScenesTintAndASecondRestartsLargeInTheLaterTint()
        {
            GameObject root = Make("burst", panel);
            BurstFlash burst = root.AddComponent<BurstFlash>();
            burst.widgets = new UIWidget[] { White("flash", root.transform, 0, 0, 1, 1) };
            burst.tint = new Color(1, 0, 0, 1);
            burst.Initialize();
            Frames(2, 0.01f, 0, 0);
            burst.Show();
            byte[][] seen = Frames(1, 0.01f, 32, 32, 57, 32);
            IsColour(204, 0, 51, seen[0], "the scene's tint");
            IsColour(204, 0, 51, seen[1], "large: 168 units across after a fifth of the shrink");
            seen = Frames(5, 0.01f, 32, 32, 57, 32);
            Assert.AreEqual(40.0f, root.transform.localScale.x);
            IsColour(204, 0, 51, seen[0], "shrunk");
            IsColour(0, 0, 255, seen[1], "40 units across");

            burst.Show();
            seen = Frames(1, 0.01f, 32, 32, 57, 32);
            IsColour(204, 160, 131, seen[0], "(255, 200, 100)");
            IsColour(204, 160, 131, seen[1], "restarted large");
            seen = Frames(30, 0.01f, 32, 32, 57, 32);
            IsColour(0, 0, 255, seen[0], "faded out and hidden");
            Assert.IsFalse(root.activeSelf);
        }
    }
}
