using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI.Drawing
{
    public partial class UIPanelDrawingTests
    {
        [Test]
        public void AnOpenedDropDownDrawsItsSlicedBackgroundBelowTheButtonAndTheHighlightBehindTheFirstLabel()
        {
            // An 8 x 8 frame with 2-pixel red borders round a white centre, and a green highlight beside it.
            atlas.SetMaterial(FlatMaterial(16, 8, (x, y) =>
                x >= 8 ? Color.green : x < 2 || x >= 6 || y < 2 || y >= 6 ? Color.red : Color.white));
            atlas.GetSpriteList().Add(new UISpriteData
            {
                name = "frame", x = 0, y = 0, width = 8, height = 8, borderLeft = 2, borderRight = 2, borderTop = 2,
                borderBottom = 2,
            });
            atlas.GetSpriteList().Add(new UISpriteData { name = "light", x = 8, y = 0, width = 8, height = 8 });

            // Glyphs 8 x 8 of full coverage, advancing 14 pixels, at a default size of 8.
            GameObject fontObject = Make("list font");
            UISpriteAtlas fontAtlas = fontObject.AddComponent<UISpriteAtlas>();
            fontAtlas.SetMaterial(FlatMaterial(16, 8, (x, y) => x < 8 ? Color.white : new Color(0, 0, 0, 0)));
            UIFontAsset font = fontObject.AddComponent<UIFontAsset>();
            font.atlas = fontAtlas;
            font.glyphSet.texWidth = 16;
            font.glyphSet.texHeight = 8;
            font.glyphSet.charSize = 8;
            foreach (char c in "ab")
            {
                BMGlyph glyph = font.glyphSet.FindGlyph(c, true);
                glyph.width = 8;
                glyph.height = 8;
                glyph.penAdvance = 14;
            }

            // The button spans x -20..0 and y 15..25 of the panel, in the upper half of the view.
            UISpriteWidget button = Sprite("frame", panel.transform, -10, 20, 20, 10);
            UIDropDownList list = button.gameObject.AddComponent<UIDropDownList>();
            list.atlas = atlas;
            list.bitmapFont = font;
            list.fontSize = 8;
            list.backgroundSprite = "frame";
            list.highlightSprite = "light";
            list.textColor = Color.black;
            list.items.Add("a");
            list.items.Add("b");
            list.openOn = UIDropDownList.OpenOn.Manual;
            list.isAnimated = false;
            Frames(1, Step);
            list.Show();
            Assert.IsTrue(list.isOpen);

            // Labels 8 high, 4 apart, after a 2-pixel border and 4 of spacing: the background's top-left at
            // (-20, 17), 14 + 2 x 6 = 26 wide and 2 + 4 + 8 + 4 + 8 + 4 + 2 = 32 high, so x -20..6, y -15..17.
            // The highlight: at the first label (-14, 11), 14 x 8.
            byte[][] seen = Frames(3, Step, 32 - 19, 32 + 0, 32 - 17, 32 - 11, 32 + 5, 32 + 0, 32 + 8, 32 + 0,
                32 - 10, 32 - 14, 32 - 10, 32 - 17, 32 - 3, 32 + 7, 32 - 3, 32 + 2, 32 - 16, 32 + 16);
            IsColour(255, 0, 0, seen[0], "the left border");
            IsColour(255, 255, 255, seen[1], "the centre beside the labels");
            IsColour(255, 0, 0, seen[2], "the right border");
            IsColour(0, 0, 255, seen[3], "right of the background");
            IsColour(255, 0, 0, seen[4], "the bottom border");
            IsColour(0, 0, 255, seen[5], "below the background");
            IsColour(0, 200, 0, seen[6], "the highlight right of the first label's glyph, tinted by the highlight colour");
            IsColour(255, 255, 255, seen[7], "below the highlight");
            IsColour(255, 0, 0, seen[8], "the top border, below the button's bottom edge");
        }
    }
}
