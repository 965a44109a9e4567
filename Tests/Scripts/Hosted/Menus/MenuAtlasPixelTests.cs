using NerraEngine;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI.Drawing;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The shipped menu button's sprite from the menus' atlas, drawn by a UI camera into a 128 x 128 render texture,
    // one unit one pixel (pixel (px, py) shows the unit square from (px - 64, py - 64)), clearing to black. The
    // sprite "button_main" (Content/Sprites/Buttons.txt) is 64 x 64 texels: a 3-texel edge, corners of radius 10,
    // borders of 14. Sliced to 120 x 40 the edge stays 3 pixels wide on every side; stretched it would be more
    // than 5 wide at the sides and under 2 high at the top and bottom.
    [TestFixture]
    public class MenuAtlasPixelTests : RenderTextureScene
    {
        static readonly Color32 Fill = new Color32(230, 150, 40, 255);
        static readonly Color32 Edge = new Color32(250, 235, 200, 255);
        static readonly Color32 Cleared = new Color32(0, 0, 0, 255);

        [Test]
        public void TheShippedMenuButtonDrawsItsAtlasSpriteSlicedWithItsFillInsideAndItsEdgeAtTheRim()
        {
            GameObject copy = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("MenuButton", 10));
            made.Add(copy);
            UISpriteWidget button = copy.transform.Find("Slide/Button").GetComponent<UISpriteWidget>();
            Assert.AreSame(PrefabLoader.LoadPrefab("UI/MenuAtlas", 0).GetComponent<UISpriteAtlas>(), button.atlas,
                "the shipped atlas itself");
            Assert.AreEqual(UIImageWidget.DrawMode.Sliced, button.drawMode);

            // Bottom-left corner at (-60, -20): pixels 4..123 by 44..83.
            UIPanel panel = Make("panel").AddComponent<UIPanel>();
            button.transform.parent = panel.transform;
            button.gameObject.layer = Layer;
            button.pivot = UIPivot.BottomLeft;
            button.transform.localPosition = new Vector3(-60, -20, 0);
            button.transform.localScale = Vector3.one;
            button.SetSize(120, 40);

            byte[][] seen = Frames(3, 64, 64, 4, 64, 6, 64, 7, 64, 9, 64, 123, 64, 121, 64, 119, 64, 64, 44, 64, 46,
                64, 48, 64, 83, 64, 81, 64, 79, 4, 44, 123, 83, 2, 64, 64, 86);
            int k = 0;
            IsColour(Fill, seen[k++], "the middle");
            IsColour(Edge, seen[k++], "the left rim");
            IsColour(Edge, seen[k++], "the left edge's third pixel");
            IsColour(Fill, seen[k++], "the fourth pixel from the left: the edge keeps its 3 texels");
            IsColour(Fill, seen[k++], "the sixth pixel from the left, edge colour if stretched");
            IsColour(Edge, seen[k++], "the right rim");
            IsColour(Edge, seen[k++], "the right edge's third pixel");
            IsColour(Fill, seen[k++], "the fifth pixel from the right");
            IsColour(Edge, seen[k++], "the bottom rim");
            IsColour(Edge, seen[k++], "the bottom edge's third pixel, fill colour if stretched");
            IsColour(Fill, seen[k++], "the fifth pixel from the bottom");
            IsColour(Edge, seen[k++], "the top rim");
            IsColour(Edge, seen[k++], "the top edge's third pixel, fill colour if stretched");
            IsColour(Fill, seen[k++], "the fifth pixel from the top");
            IsColour(Cleared, seen[k++], "outside the rounded bottom-left corner");
            IsColour(Cleared, seen[k++], "outside the rounded top-right corner");
            IsColour(Cleared, seen[k++], "left of the button");
            IsColour(Cleared, seen[k++], "above the button");
        }
    }
}
