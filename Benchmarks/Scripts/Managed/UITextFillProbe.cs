using NerraEngine;

namespace Nerra.Bench
{
    // A label of 200 characters of a bitmap font: its fill with a ring outline (the text printed once and
    // its vertices copied 16 times) against printing the same text 17 times into the same lists; and the
    // shrink loop of a long text from size 40 (every second size) against the same loop stepping by 1.
    public static class UITextFillProbe
    {
        static UITextWidget s_Ring;
        static UITextWidget s_Shrink;
        static string s_Text;
        static string s_Long;
        static readonly BetterList<Vector3> s_Positions = new BetterList<Vector3>();
        static readonly BetterList<Vector2> s_TexCoords = new BetterList<Vector2>();
        static readonly BetterList<Color32> s_Colors = new BetterList<Color32>();

        static UIFontAsset MakeFont()
        {
            UIFontAsset font = new GameObject("bench font").AddComponent<UIFontAsset>();
            BitmapFontData data = font.glyphSet;
            data.texWidth = 256;
            data.texHeight = 256;
            data.charSize = 40;
            for (int c = 'a'; c <= 'z'; ++c)
            {
                BMGlyph g = data.FindGlyph(c, true);
                g.x = (c - 'a') * 9;
                g.width = 8;
                g.height = 10;
                g.penAdvance = 9;
            }
            BMGlyph space = data.FindGlyph(' ', true);
            space.penAdvance = 4;
            return font;
        }

        static UITextWidget MakeLabel(UIFontAsset font, string text, int width, int height)
        {
            UITextWidget label = new GameObject("bench label").AddComponent<UITextWidget>();
            label.pivot = UIPivot.TopLeft;
            label.SetSize(width, height);
            label.SetFontAsset(font);
            label.SetText(text);
            return label;
        }

        public static bool Build()
        {
            if (s_Ring != null)
                return true;
            UIFontAsset font = MakeFont();
            System.Text.StringBuilder b = new System.Text.StringBuilder();
            while (b.Length < 200)
                b.Append("lorem ipsum dolor sit amet ");
            s_Text = b.ToString(0, 200);
            s_Ring = MakeLabel(font, s_Text, 4000, 400);
            s_Ring.overflowMode = UITextWidget.OverflowMode.Clamp;
            s_Ring.effectStyle = UITextWidget.EffectStyle.RingOutline;
            s_Ring.effectDistance = new Vector2(1, 1);
            while (b.Length < 2000)
                b.Append("lorem ipsum dolor sit amet ");
            s_Long = b.ToString();
            // One line that never fits: every size down to 2 is tried.
            s_Shrink = MakeLabel(font, s_Long, 200, 20);
            s_Shrink.overflowMode = UITextWidget.OverflowMode.Clamp;
            s_Shrink.maxLineCount = 1;
            // At the font's own size the print scale is the size tried over 40, as in the baseline.
            s_Shrink.SetFontSize(40);
            s_Shrink.overflowMode = UITextWidget.OverflowMode.Shrink;
            return RingFills() == 17 * PrintCount();
        }

        static int PrintCount()
        {
            Clear();
            s_Ring.UpdatePrinterSettings();
            UITextLayout.BuildGeometry(s_Text, s_Positions, s_TexCoords, s_Colors);
            return s_Positions.size;
        }

        static void Clear()
        {
            s_Positions.Clear();
            s_TexCoords.Clear();
            s_Colors.Clear();
        }

        static int RingFills()
        {
            Clear();
            s_Ring.WriteGeometry(s_Positions, s_TexCoords, s_Colors);
            return s_Positions.size;
        }

        public static int RingFill(int count)
        {
            int n = 0;
            for (int i = 0; i < count; ++i)
                n += RingFills();
            return n;
        }

        public static int PrintSeventeenTimes(int count)
        {
            int n = 0;
            for (int i = 0; i < count; ++i)
            {
                Clear();
                s_Ring.UpdatePrinterSettings();
                for (int k = 0; k < 17; ++k)
                    UITextLayout.BuildGeometry(s_Text, s_Positions, s_TexCoords, s_Colors);
                n += s_Positions.size;
            }
            return n;
        }

        public static int ShrinkByTwo(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; ++i)
            {
                s_Shrink.ProcessText();
                sum += s_Shrink.GetProcessedText().Length;
            }
            return sum;
        }

        // The same wraps as the shrink loop, every size from 40 down to 2.
        public static int ShrinkByOne(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; ++i)
            {
                s_Shrink.UpdatePrinterSettings();
                string wrapped = null;
                for (int ps = 40; ps > 1; --ps)
                {
                    UITextLayout.sizeScale = ps / 40f;
                    UITextLayout.ApplySettings(false);
                    if (UITextLayout.WrapToLines(s_Long, out wrapped, true))
                        break;
                }
                sum += wrapped.Length;
            }
            return sum;
        }
    }
}
