using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI.Drawing
{
    // Engine-sprite widgets drawn by a UI camera into a 128 x 128 render texture, one unit one pixel (pixel
    // (px, py) shows the unit square from (px - 64, py - 64)), over black. The 64 x 64 point-sampled texture is
    // white but for two pictures: the trimmed sprite's 25 x 12 pixels at (8, 16), red in their left 12
    // columns and green in the other 13, and a blue 40 x 20 sprite at (0, 40).
    [TestFixture]
    public class UIEngineSpriteDrawingTests : RenderTextureScene
    {
        UIPanel panel;
        Texture2D texture;

        static readonly Color32 Red = new Color32(255, 0, 0, 255);
        static readonly Color32 Green = new Color32(0, 255, 0, 255);
        static readonly Color32 Blue = new Color32(0, 0, 255, 255);
        static readonly Color32 Cleared = new Color32(0, 0, 0, 255);

        [SetUp]
        public void MakeSprites()
        {
            texture = new Texture2D(64, 64, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            for (int y = 0; y < 64; ++y)
            {
                for (int x = 0; x < 64; ++x)
                {
                    Color c = Color.white;
                    if (x >= 8 && x < 33 && y >= 16 && y < 28)
                        c = x < 20 ? Color.red : Color.green;
                    else if (x < 40 && y >= 40 && y < 60)
                        c = Color.blue;
                    texture.SetPixel(x, y, c);
                }
            }
            texture.Apply();
            made.Add(texture);
            panel = Make("panel").AddComponent<UIPanel>();
        }

        UIEngineSpriteWidget Widget(Sprite sprite, float x, float y, int width, int height, UIPivot pivot)
        {
            GameObject go = Make("engine sprite");
            go.transform.parent = panel.transform;
            UIEngineSpriteWidget w = go.AddComponent<UIEngineSpriteWidget>();
            w.pivot = pivot;
            go.transform.localPosition = new Vector3(x, y, 0);
            w.SetSize(width, height);
            w.sprite = sprite;
            return w;
        }

        Sprite MakeSprite(Rect rect, Rect used, Vector2 offset)
        {
            Sprite s = TestSprites.MakeTrimmedSprite(texture, rect, used, offset);
            made.Add(s);
            return s;
        }

        [Test]
        public void ATrimmedSpriteDrawsItsPixelsWhereItsTrimsPutThemAndMirroringSwapsTheTrims()
        {
            // 33 x 20 in full, trims 3 left, 5 bottom, 5 right, 3 top. Fitted to 34 x 20, a texel is 34 / 33
            // wide and the odd width adds one to the right trim: drawn over x 3.09..27.82, y 5..17, red to
            // x 14.96. Plain at (-40, -40): pixels from (24, 24).
            Sprite trimmed = MakeSprite(new Rect(0, 0, 33, 20), new Rect(8, 16, 25, 12), new Vector2(3, 5));
            UIEngineSpriteWidget plain = Widget(trimmed, -40, -40, 10, 10, UIPivot.BottomLeft);
            plain.FitToPixels();
            Assert.AreEqual(34, plain.width);
            Assert.AreEqual(20, plain.height);
            // Mirrored at (10, -40), from pixel (74, 24): the trims swap, x 6.18..30.91, green to x 19.04.
            UIEngineSpriteWidget mirrored = Widget(trimmed, 10, -40, 34, 20, UIPivot.BottomLeft);
            mirrored.mirror = UIImageWidget.Mirror.MirrorX;

            byte[][] seen = Frames(3,
                25, 34, 29, 34, 36, 34, 41, 34, 50, 34, 53, 34, 34, 27, 34, 30, 34, 40, 34, 42,
                78, 34, 82, 34, 98, 34, 104, 34, 106, 34);
            IsColour(Cleared, seen[0], "left trim");
            IsColour(Red, seen[1], "first texels");
            IsColour(Red, seen[2], "red part");
            IsColour(Green, seen[3], "green part");
            IsColour(Green, seen[4], "last texels");
            IsColour(Cleared, seen[5], "right trim, one more for the odd width");
            IsColour(Cleared, seen[6], "bottom trim");
            IsColour(Red, seen[7], "above the bottom trim");
            IsColour(Red, seen[8], "below the top trim");
            IsColour(Cleared, seen[9], "top trim");
            IsColour(Cleared, seen[10], "mirrored: the right trim on the left");
            IsColour(Green, seen[11], "mirrored: green first");
            IsColour(Red, seen[12], "mirrored: red last");
            IsColour(Red, seen[13], "mirrored: up to the left trim");
            IsColour(Cleared, seen[14], "mirrored: the left trim on the right");
        }

        [Test]
        public void AFixedAspectLeavesTheTopAndBottomQuartersEmpty()
        {
            // 40 x 20 in a 100 x 100 widget centred on the origin (pixels 14..114): drawn over y 39..89.
            UIEngineSpriteWidget w = Widget(MakeSprite(new Rect(0, 0, 40, 20), new Rect(0, 40, 40, 20), Vector2.zero),
                0, 0, 100, 100, UIPivot.Center);
            w.fixedAspect = true;
            byte[][] seen = Frames(3, 64, 30, 64, 37, 64, 40, 64, 88, 64, 91, 64, 100, 15, 64, 113, 64);
            IsColour(Cleared, seen[0], "bottom quarter");
            IsColour(Cleared, seen[1], "just below");
            IsColour(Blue, seen[2], "bottom row");
            IsColour(Blue, seen[3], "top row");
            IsColour(Cleared, seen[4], "just above");
            IsColour(Cleared, seen[5], "top quarter");
            IsColour(Blue, seen[6], "the full width: left");
            IsColour(Blue, seen[7], "the full width: right");
        }
    }
}
