using NerraEngine;

namespace Nerra.Bench
{
    // A label's text of 2,000 characters with colour tags, bold runs and wrapping, laid out by the text
    // engine into lists grown beforehand, against appending as many constant quads to the same lists.
    public static class UITextProbe
    {
        public const int TextLength = 2000;

        static UIFontAsset s_Font;
        static string s_Text;
        static readonly BetterList<Vector3> s_Verts = new BetterList<Vector3>();
        static readonly BetterList<Vector2> s_Uvs = new BetterList<Vector2>();
        static readonly BetterList<Color32> s_Cols = new BetterList<Color32>();
        static int s_Quads;

        // Once per process; false when the font could not be made.
        public static bool Build()
        {
            if (s_Font != null)
                return true;
            s_Font = new GameObject("bench font").AddComponent<UIFontAsset>();
            BitmapFontData data = s_Font.glyphSet;
            data.texWidth = 256;
            data.texHeight = 256;
            for (int code = ' '; code <= 'z'; ++code)
            {
                BMGlyph glyph = data.FindGlyph(code, true);
                int column = (code - ' ') % 16;
                int row = (code - ' ') / 16;
                glyph.x = column * 16;
                glyph.y = row * 16;
                glyph.width = 9;
                glyph.height = 12;
                glyph.drawOffsetX = 1;
                glyph.drawOffsetY = 2;
                glyph.penAdvance = 8 + code % 4;
            }
            data.FindGlyph('v').SetKerningAfter('a', -1);

            System.Text.StringBuilder text = new System.Text.StringBuilder();
            string[] pieces = { "[ff8000]Warm[-] words ", "[b]bold run[/b] ", "plain text of avarice, ", "[00C0FF80]cool[-] " };
            for (int i = 0; text.Length < TextLength; ++i)
                text.Append(pieces[i % pieces.Length]);
            text.Length = TextLength;
            s_Text = text.ToString();

            Apply();
            LayOut();
            s_Quads = s_Verts.size / 4;
            Constant();
            return s_Quads > 0;
        }

        static void Apply()
        {
            UITextLayout.fontAsset = s_Font;
            UITextLayout.engineFont = null;
            UITextLayout.textSize = 16;
            UITextLayout.markupEnabled = true;
            UITextLayout.fitWidth = 400;
            UITextLayout.boxWidth = 400;
            UITextLayout.lineAlignment = UITextAlignment.Left;
            UITextLayout.ApplySettings();
        }

        static void Clear()
        {
            s_Verts.Clear();
            s_Uvs.Clear();
            s_Cols.Clear();
        }

        // The vertices written.
        public static int LayOut()
        {
            Clear();
            UITextLayout.BuildGeometry(s_Text, s_Verts, s_Uvs, s_Cols);
            return s_Verts.size;
        }

        public static int Constant()
        {
            Clear();
            Color32 white = new Color32(255, 255, 255, 255);
            for (int q = 0; q < s_Quads; ++q)
            {
                float x = q & 63;
                s_Verts.Add(new Vector3(x, 0));
                s_Verts.Add(new Vector3(x, 12));
                s_Verts.Add(new Vector3(x + 9, 12));
                s_Verts.Add(new Vector3(x + 9, 0));
                s_Uvs.Add(new Vector2(0, 0));
                s_Uvs.Add(new Vector2(0, 1));
                s_Uvs.Add(new Vector2(1, 1));
                s_Uvs.Add(new Vector2(1, 0));
                s_Cols.Add(white);
                s_Cols.Add(white);
                s_Cols.Add(white);
                s_Cols.Add(white);
            }
            return s_Verts.size;
        }
    }
}
