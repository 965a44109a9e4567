using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // A label of a shipped screen, with the font the data gives it, drawn over the blue scene at the middle of
    // the 64 x 64 view: its text shows glyph pixels of the label's colour inside the label's box and nothing
    // of the text outside it. Pixels are counted, not matched to glyph shapes, so hinting does not matter.
    [TestFixture]
    public class ShippedLabelDrawingTests : WhiteSpriteScene
    {
        GameObject screen;

        [TearDown]
        public void DropScreen()
        {
            if (screen != null)
                NerraEngine.Object.DestroyImmediate(screen);
        }

        [TestCase("HomeScreen",
            "ChallengeButtonParent/ChallengeButton/ChallengeSlide/" + "ChallengeTap/ChallengeBadge/ChallengeBadgeText",
            "38")]
        [TestCase(GameFlow.ScreenC, "Panel/TabA/BadgeA/BadgeALabel", "47")]
        public void TheLabelDrawsItsTextInItsColourInsideItsBoxOnly(string screenName, string labelPath, string text)
        {
            screen = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab(screenName, 1));
            screen.SetActive(false);
            Transform found = screen.transform.Find(labelPath);
            Assert.IsNotNull(found, labelPath);
            UITextWidget label = found.GetComponent<UITextWidget>();
            UIFontAsset shipped = PrefabLoader.LoadPrefab("UI/LabelFont", 0).GetComponent<UIFontAsset>();
            Assert.AreSame(shipped, label.bitmapFont, "the shipped label font");
            Assert.AreEqual("DejaVu Sans", label.resolvedEngineFont.fontNames[0]);
            label.transform.parent = panel;
            label.gameObject.layer = Layer;
            label.transform.localPosition = Vector3.zero;
            label.pivot = UIPivot.Center;
            label.SetText(text);
            label.gameObject.SetActive(true);

            // The box in pixels: the unit square (x, y) is pixel (x + 32, y + 32); glyph edges may blend one
            // pixel past it.
            int left = 32 - label.width / 2, bottom = 32 - label.height / 2;
            int right = left + label.width, top = bottom + label.height;
            Assert.IsTrue(left > 2 && bottom > 2 && right < 62 && top < 62, "the box lies inside the view");
            int[] points = new int[64 * 64 * 2];
            for (int y = 0, n = 0; y < 64; ++y)
            {
                for (int x = 0; x < 64; ++x, n += 2)
                {
                    points[n] = x;
                    points[n + 1] = y;
                }
            }
            byte[][] seen = Frames(3, 0.02f, points);

            Color32 ink = label.color;
            int inked = 0, stray = 0;
            string firstStray = null;
            for (int y = 0; y < 64; ++y)
            {
                for (int x = 0; x < 64; ++x)
                {
                    byte[] p = seen[y * 64 + x];
                    bool inside = x >= left - 1 && x < right + 1 && y >= bottom - 1 && y < top + 1;
                    bool backdrop = p[0] <= 3 && p[1] <= 3 && p[2] >= 252;
                    if (inside && System.Math.Abs(p[0] - ink.r) <= 8 && System.Math.Abs(p[1] - ink.g) <= 8 &&
                        System.Math.Abs(p[2] - ink.b) <= 8)
                        ++inked;
                    if (!inside && !backdrop)
                    {
                        ++stray;
                        if (firstStray == null)
                            firstStray = "(" + x + ", " + y + "): " + p[0] + "/" + p[1] + "/" + p[2];
                    }
                }
            }
            // Two digits at the shipped size cover well over a dozen pixels in full.
            Assert.Greater(inked, 12, "pixels of the label's colour inside its box");
            Assert.AreEqual(0, stray, "pixels other than the backdrop outside the box, the first at " + firstStray);
        }
    }
}
