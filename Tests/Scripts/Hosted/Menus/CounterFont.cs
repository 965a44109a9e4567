using System.Collections.Generic;
using NerraEngine;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // A bitmap font of size 16 over a white texture for the counters' numbers: the digit d is a solid block
    // 16 high and 2 + d wide ('0' 2, '1' 3, '2' 4, '5' 7) advancing 4 further; '+' is 5 wide advancing 9.
    // Numbers differ in their printed widths and in which columns they light.
    public sealed class CounterFont
    {
        public const int Size = 16;

        public readonly UIFontAsset font;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        public CounterFont()
        {
            Texture2D texture = new Texture2D(16, 16, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    texture.SetPixel(x, y, Color.white);
            texture.Apply();
            made.Add(texture);
            Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
            material.mainTexture = texture;
            made.Add(material);
            GameObject fontObject = new GameObject("counter font");
            made.Add(fontObject);
            UISpriteAtlas atlas = fontObject.AddComponent<UISpriteAtlas>();
            atlas.SetMaterial(material);
            font = fontObject.AddComponent<UIFontAsset>();
            font.atlas = atlas;
            BitmapFontData data = font.glyphSet;
            data.texWidth = 16;
            data.texHeight = 16;
            data.charSize = Size;
            for (int d = 0; d <= 9; ++d)
                Glyph(data, '0' + d, 2 + d, 6 + d);
            Glyph(data, '+', 5, 9);
        }

        public static int DigitWidth(int d)
        {
            return 2 + d;
        }

        public static int DigitAdvance(int d)
        {
            return 6 + d;
        }

        static void Glyph(BitmapFontData data, int code, int width, int advance)
        {
            BMGlyph glyph = data.FindGlyph(code, true);
            glyph.x = 0;
            glyph.y = 0;
            glyph.width = width;
            glyph.height = Size;
            glyph.drawOffsetX = 0;
            glyph.drawOffsetY = 0;
            glyph.penAdvance = advance;
        }

        public UITextWidget Label(GameObject go)
        {
            UITextWidget label = go.AddComponent<UITextWidget>();
            label.SetFontAsset(font);
            label.SetFontSize(Size);
            label.SetPivot(UIPivot.Left);
            label.SetSize(80, Size);
            return label;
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
}
