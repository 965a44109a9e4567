using System.Collections.Generic;
using NerraEngine;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // A bitmap font of known metrics on a 128 x 64 texture, size 16, with an atlas that holds the sprite of
    // its one symbol ":-)" (advance 15). Glyphs: 'a' advance 10, 'b' 12 (kerned -2 after 'a'), 'c' 11, the
    // space 5, the hair space 3, the zero-width space 1, '_' and '-' for lines, 'r' in the red channel only,
    // and U+3042 advance 10.
    sealed class TestBitmapFont
    {
        public const char Wide = (char)0x3042;

        public readonly UIFontAsset font;
        public readonly UISpriteAtlas atlas;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        public TestBitmapFont()
        {
            GameObject atlasObject = new GameObject("test atlas");
            made.Add(atlasObject);
            atlas = atlasObject.AddComponent<UISpriteAtlas>();
            Texture2D texture = new Texture2D(64, 64, TextureFormat.RGBA32, false);
            made.Add(texture);
            Material material = new Material(Shader.Find("Diffuse"));
            made.Add(material);
            material.mainTexture = texture;
            atlas.SetMaterial(material);
            atlas.GetSpriteList().Add(new UISpriteData
            {
                name = "smile", x = 8, y = 8, width = 12, height = 12, paddingLeft = 1, paddingRight = 2, paddingTop = 3,
            });

            GameObject fontObject = new GameObject("test font");
            made.Add(fontObject);
            font = fontObject.AddComponent<UIFontAsset>();
            font.atlas = atlas;
            BitmapFontData data = font.glyphSet;
            data.texWidth = 128;
            data.texHeight = 64;
            data.charSize = 16;
            Glyph(data, 'a', 0, 0, 8, 10, 1, 2, 10);
            Glyph(data, 'b', 10, 0, 10, 12, 0, 1, 12).SetKerningAfter('a', -2);
            Glyph(data, 'c', 22, 0, 9, 10, 1, 2, 11);
            Glyph(data, ' ', 0, 0, 0, 0, 0, 0, 5);
            Glyph(data, 0x200A, 0, 0, 0, 0, 0, 0, 3);
            Glyph(data, 0x200B, 0, 0, 0, 0, 0, 0, 1);
            Glyph(data, '_', 40, 20, 10, 2, 0, 14, 10);
            Glyph(data, '-', 52, 20, 6, 2, 0, 8, 6);
            Glyph(data, 'r', 60, 0, 8, 10, 1, 2, 10).textureChannel = 4;
            Glyph(data, Wide, 70, 0, 10, 10, 0, 2, 10);
            font.symbols.Add(new BitmapFontSymbol { characters = ":-)", symbolSprite = "smile" });
        }

        static BMGlyph Glyph(BitmapFontData data, int code, int x, int y, int width, int height, int offsetX,
            int offsetY, int advance)
        {
            BMGlyph glyph = data.FindGlyph(code, true);
            glyph.x = x;
            glyph.y = y;
            glyph.width = width;
            glyph.height = height;
            glyph.drawOffsetX = offsetX;
            glyph.drawOffsetY = offsetY;
            glyph.penAdvance = advance;
            return glyph;
        }

        public void Destroy()
        {
            foreach (NerraEngine.Object o in made)
            {
                if (o)
                    NerraEngine.Object.DestroyImmediate(o);
            }
            made.Clear();
        }
    }

    // The text engine's settings as a label leaves them by default, with the test font.
    static class TextSettings
    {
        public static void Reset(UIFontAsset font)
        {
            UITextLayout.fontAsset = font;
            UITextLayout.engineFont = null;
            UITextLayout.textSize = 16;
            UITextLayout.sizeScale = 1;
            UITextLayout.densityFactor = 1;
            UITextLayout.engineFontStyle = 0;
            UITextLayout.lineAlignment = UITextAlignment.Left;
            UITextLayout.baseColor = Color.white;
            UITextLayout.boxWidth = 1000000;
            UITextLayout.boxHeight = 1000000;
            UITextLayout.fitWidth = 1000000;
            UITextLayout.fitHeight = 1000000;
            UITextLayout.lineLimit = 0;
            UITextLayout.useGradient = false;
            UITextLayout.bottomTint = Color.white;
            UITextLayout.topTint = Color.white;
            UITextLayout.markupEnabled = false;
            UITextLayout.letterSpacing = 0;
            UITextLayout.lineSpacing = 0;
            UITextLayout.premultiplyMarkupColors = false;
            UITextLayout.symbolMode = UISymbolMode.Off;
            UITextLayout.baselineOffset = 0;
            UITextLayout.ApplySettings();
        }
    }
}
