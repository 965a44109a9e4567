using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI.Drawing
{
    public partial class UIPanelDrawingTests
    {
        [Test]
        public void AFocusedClampedFieldShowsTheTailOfALongValueRightAlignedWithTheCaretAtItsEnd()
        {
            // Glyphs 8 high advancing 10 pixels: 'a' 8 wide, 'b' 4 wide, at a default size of 8.
            GameObject fontObject = Make("field font");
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
                glyph.width = c == 'a' ? 8 : 4;
                glyph.height = 8;
                glyph.penAdvance = 10;
            }

            // A single line 46 wide and 10 high over units -23..23, its pivot on the left.
            GameObject go = Make("field");
            go.transform.parent = panel.transform;
            go.transform.localPosition = new Vector3(-23, 0, 0);
            UITextWidget label = go.AddComponent<UITextWidget>();
            label.SetFontAsset(font);
            label.SetFontSize(8);
            label.SetPivot(UIPivot.Left);
            go.transform.localPosition = new Vector3(-23, 0, 0);
            label.SetSize(46, 10);
            label.maxLineCount = 1;
            label.SetOverflowMode(UITextWidget.OverflowMode.Clamp);
            UITextInput field = go.AddComponent<UITextInput>();
            field.label = label;
            field.hideInput = true;
            field.activeTextColor = Color.green;
            field.caretColor = Color.red;
            try
            {
                Frames(1, Step);
                field.SetValue("aaaabbbb");
                UICamera.SetSelection(go, UIInputScheme.Touch);
                Frames(2, Step);
                Assert.IsTrue(field.isSelected);
                TestHost.GUIKeyEvent(4, (int)KeyCode.End, 0);
                Assert.AreEqual(8, field.selectionStart, "the caret at the end, nothing selected");

                // The last four fit: 46 - 4 x 10 leaves 6. Right-aligned in the same rectangle the 'b's span
                // units -17..-13, -7..-3, 3..7 and 13..17; the caret quad lies one unit either side of the
                // end of the line, 23: units 22..24.
                Assert.AreEqual(4, UITextInput.drawStart);
                Assert.AreEqual("bbbb", label.text);
                byte[][] seen = Frames(3, Step, 32 - 16, 32, 32 - 20, 32, 32 + 14, 32, 32 + 19, 32, 32 + 21, 32,
                    32 + 22, 32, 32 + 23, 32, 32 + 25, 32);
                IsColour(0, 255, 0, seen[0], "the first 'b' shown");
                IsColour(0, 0, 255, seen[1], "the rectangle's left, where the head would start");
                IsColour(0, 255, 0, seen[2], "the last 'b'");
                IsColour(0, 0, 255, seen[3], "right of the last 'b', where an 'a' would reach");
                IsColour(0, 0, 255, seen[4], "left of the caret");
                IsColour(255, 0, 0, seen[5], "the caret's left half");
                IsColour(255, 0, 0, seen[6], "the caret's right half");
                IsColour(0, 0, 255, seen[7], "right of the caret");

                // The caret moved before the shown part shows the text from the caret on, left-aligned: 'a's
                // from unit -23 (units -23..-15, -13..-5, ...), the caret at -23 (units -24..-22).
                TestHost.GUIKeyEvent(4, (int)KeyCode.Home, 0);
                Assert.AreEqual(0, UITextInput.drawStart);
                seen = Frames(3, Step, 32 - 20, 32, 32 - 14, 32, 32 - 16, 32);
                IsColour(0, 255, 0, seen[0], "the first 'a' from the left edge");
                IsColour(0, 0, 255, seen[1], "the gap after it");
                IsColour(0, 255, 0, seen[2], "inside the first 'a'");
                seen = Frames(1, Step, 32 - 24, 32);
                IsColour(255, 0, 0, seen[0], "the caret at the left edge");
            }
            finally
            {
                UICamera.SetSelection(null, UIInputScheme.Touch);
                Frames(1, Step);
                TouchScreenKeyboard.hideInput = false;
                UITextInput.selection = null;
            }
        }
    }
}
