using System;
using System.Collections.Generic;

namespace NerraEngine
{
    // The editing state behind a text field: the text in a content, a cursor and an anchor as character
    // indices (the selection lies between them), a drop cursor, focus, the scroll that keeps the cursor in view
    // and the pixel positions of cursor and anchor. Every index counts 16-bit characters of the content's text.
    public class TextEditor
    {
        // The keyboard operations, by number.
        public enum TextEditOp
        {
            CursorLeft = 0,
            CursorRight = 1,
            CursorUp = 2,
            CursorDown = 3,
            CursorLineStart = 4,
            CursorLineEnd = 5,
            CursorTextStart = 6,
            CursorTextEnd = 7,
            CursorPageUp = 8,
            CursorPageDown = 9,
            CursorVisualLineStart = 10,
            CursorVisualLineEnd = 11,
            CursorWordStartBack = 12,
            CursorWordEndForward = 13,
            CursorParagraphForward = 14,
            CursorParagraphBackward = 15,
            CursorRunStartForward = 16,
            CursorRunStartBack = 17,
            ExtendLeft = 18,
            ExtendRight = 19,
            ExtendUp = 20,
            ExtendDown = 21,
            ExtendTextStart = 22,
            ExtendTextEnd = 23,
            ExtendPageUp = 24,
            ExtendPageDown = 25,
            GrowToVisualLineStart = 26,
            GrowToVisualLineEnd = 27,
            ExtendVisualLineStart = 28,
            ExtendVisualLineEnd = 29,
            ExtendWordStartBack = 30,
            ExtendWordEndForward = 31,
            ExtendRunStartBack = 32,
            ExtendRunStartForward = 33,
            ExtendParagraphBackward = 34,
            ExtendParagraphForward = 35,
            DeleteForward = 36,
            DeleteBackward = 37,
            DeleteWordBackward = 38,
            DeleteWordForward = 39,
            DeleteToLineStart = 40,
            CutSelection = 41,
            CopySelection = 42,
            PasteClipboard = 43,
            SelectEverything = 44,
            ClearSelection = 45,
        }

        // The unit of a word drag.
        public enum ClickSnapMode : byte
        {
            Words = 0,
            Paragraphs = 1,
        }

        public TouchScreenKeyboard keyboard;
        public GUIContent textContent = new GUIContent();
        public GUIStyle textStyle = GUIStyle.none;
        public string savedText;
        public int cursorIndex;
        public int anchorIndex;
        public int controlId;
        public Rect rect;
        public bool isMultiline;
        public bool isPassword;
        public bool focused;
        public Vector2 scroll = Vector2.zero;
        public bool scrollDirty;
        public Vector2 cursorPixel;
        public Vector2 anchorPixel;
        public bool wordDrag;
        public int dragOrigin;
        public ClickSnapMode snapMode;
        public bool wordJustSelected;
        public int dropIndex = -1;
        public int savedCursor;
        public int savedAnchor;

        static Dictionary<Event, TextEditOp> keyMap;

        const int kSpace = 3, kWord = 0, kSymbol = 1;
        const string kNotPerformed = "Text editor operation not performed: ";

        // The content's text; a content without one reads as empty.
        string text
        {
            get { return textContent.text ?? string.Empty; }
            set { textContent.text = value; }
        }

        static bool IsWordCharacter(char c)
        {
            return char.IsLetter(c) || char.IsDigit(c) || c == '\'';
        }

        // 3 white space, 0 word, 1 anything else.
        internal static int ClassOf(char c)
        {
            if (char.IsWhiteSpace(c))
                return kSpace;
            return IsWordCharacter(c) ? kWord : kSymbol;
        }

        // The last line feed at or before k, -1 when none; a start outside the text is taken at its nearest end.
        int LastLineFeedAtOrBefore(int k)
        {
            string t = text;
            if (k >= t.Length)
                k = t.Length - 1;
            for (; k >= 0; --k)
                if (t[k] == '\n')
                    return k;
            return -1;
        }

        // The first line feed at or after k, -1 when none.
        int FirstLineFeedAtOrAfter(int k)
        {
            string t = text;
            if (k < 0)
                k = 0;
            for (; k < t.Length; ++k)
                if (t[k] == '\n')
                    return k;
            return -1;
        }

        // The string index under a point of the field, the point taken in the scrolled text.
        int IndexAt(Vector2 point)
        {
            return textStyle.GetCursorStringIndex(rect, textContent, point + scroll);
        }

        // Focus and indices.

        public void ClearDropCursor()
        {
            dropIndex = -1;
        }

        public void GainFocus()
        {
            if (isMultiline)
            {
                cursorIndex = 0;
                anchorIndex = 0;
            }
            else
            {
                SelectEverything();
            }
            focused = true;
        }

        public void LoseFocus()
        {
            focused = false;
            scroll = Vector2.zero;
        }

        public void ClampIndices()
        {
            int keyboardControl = GUIUtility.keyboardControl;
            if (focused && controlId != keyboardControl)
                LoseFocus();
            if (!focused && controlId == keyboardControl)
                GainFocus();
            int len = text.Length;
            cursorIndex = Math.Max(0, Math.Min(cursorIndex, len));
            anchorIndex = Math.Max(0, Math.Min(anchorIndex, len));
            if (dropIndex > len)
                dropIndex = len;
        }

        void LowerIndicesToLength()
        {
            int len = text.Length;
            if (cursorIndex > len)
                cursorIndex = len;
            if (anchorIndex > len)
                anchorIndex = len;
        }

        public bool HasSelection
        {
            get { return cursorIndex != anchorIndex; }
        }

        public string SelectedString
        {
            get
            {
                LowerIndicesToLength();
                if (cursorIndex == anchorIndex)
                    return string.Empty;
                int from = Math.Min(cursorIndex, anchorIndex);
                return text.Substring(from, Math.Max(cursorIndex, anchorIndex) - from);
            }
        }

        // Editing.

        public bool EraseSelection()
        {
            LowerIndicesToLength();
            if (cursorIndex == anchorIndex)
                return false;
            int from = Math.Min(cursorIndex, anchorIndex);
            text = text.Remove(from, Math.Max(cursorIndex, anchorIndex) - from);
            cursorIndex = anchorIndex = from;
            ClearDropCursor();
            return true;
        }

        public void ReplaceSelectionWith(string replace)
        {
            if (replace == null)
                replace = string.Empty;
            EraseSelection();
            text = text.Insert(cursorIndex, replace);
            cursorIndex = anchorIndex = cursorIndex + replace.Length;
            ClearDropCursor();
            RefreshScroll();
            scrollDirty = true;
        }

        public void InsertChar(char c)
        {
            ReplaceSelectionWith(c.ToString());
        }

        public bool DeleteForward()
        {
            if (HasSelection)
                return EraseSelection();
            if (cursorIndex < text.Length)
            {
                text = text.Remove(cursorIndex, 1);
                return true;
            }
            return false;
        }

        public bool DeleteBackward()
        {
            if (HasSelection)
                return EraseSelection();
            if (cursorIndex > 0)
            {
                text = text.Remove(cursorIndex - 1, 1);
                anchorIndex = --cursorIndex;
                ClearDropCursor();
                return true;
            }
            return false;
        }

        public bool DeleteWordBackward()
        {
            if (HasSelection)
                return EraseSelection();
            int p = PreviousRunStart(cursorIndex);
            if (p == cursorIndex)
                return false;
            text = text.Remove(p, cursorIndex - p);
            cursorIndex = anchorIndex = p;
            return true;
        }

        public bool DeleteWordForward()
        {
            if (HasSelection)
                return EraseSelection();
            int p = NextRunStart(cursorIndex);
            if (cursorIndex >= text.Length)
                return false;
            text = text.Remove(cursorIndex, p - cursorIndex);
            return true;
        }

        public bool DeleteToLineStart()
        {
            if (HasSelection)
                return EraseSelection();
            int p = LastLineFeedAtOrBefore(cursorIndex - 1) + 1;
            if (p == cursorIndex)
                return false;
            text = text.Remove(p, cursorIndex - p);
            cursorIndex = anchorIndex = p;
            return true;
        }

        // Moves the selected text to the drop cursor. A drop cursor left beyond a text shortened since is taken
        // at the text's end.
        public void MoveSelectionToDrop()
        {
            if (dropIndex == -1)
                return;
            int p = Math.Min(dropIndex, text.Length);
            string moved = SelectedString;
            text = text.Insert(p, moved);
            if (p < cursorIndex)
            {
                cursorIndex += moved.Length;
                anchorIndex += moved.Length;
            }
            EraseSelection();
            cursorIndex = anchorIndex = p;
            ClearDropCursor();
            RefreshScroll();
        }

        // The copy buffer; never for a password.

        public void CopySelection()
        {
            if (!HasSelection || isPassword)
                return;
            int from = Math.Min(cursorIndex, anchorIndex);
            int to = Math.Min(Math.Max(cursorIndex, anchorIndex), text.Length);
            if (from >= to)
                return;
            GUIUtility.systemCopyBuffer = text.Substring(from, to - from);
        }

        public bool CutSelection()
        {
            if (isPassword)
                return false;
            CopySelection();
            return EraseSelection();
        }

        public bool PasteClipboard()
        {
            string pasted = GUIUtility.systemCopyBuffer;
            if (string.IsNullOrEmpty(pasted))
                return false;
            ReplaceSelectionWith(pasted);
            return true;
        }

        public bool CanPasteClipboard()
        {
            string buffer = GUIUtility.systemCopyBuffer;
            return buffer != null && buffer.Length != 0;
        }

        // One level of undo. Restoring before anything was saved changes nothing.

        public void SaveState()
        {
            savedText = text;
            savedCursor = cursorIndex;
            savedAnchor = anchorIndex;
        }

        public void RestoreState()
        {
            if (savedText == null)
                return;
            text = savedText;
            cursorIndex = savedCursor;
            anchorIndex = savedAnchor;
            RefreshScroll();
        }

        // The mouse.

        // Moves the anchor to the point, and the cursor with it unless shift is held.
        public void PlaceCursorAt(Vector2 point)
        {
            anchorIndex = IndexAt(point);
            Event current = Event.current;
            if (current == null || !current.shift)
                cursorIndex = anchorIndex;
            ClampIndices();
            RefreshScroll();
        }

        public void PlaceDropCursorAt(Vector2 point)
        {
            dropIndex = IndexAt(point);
            ClampIndices();
            RefreshScroll();
        }

        public bool IsInsideSelection(Vector2 point)
        {
            int i = IndexAt(point);
            return Math.Min(cursorIndex, anchorIndex) < i && i < Math.Max(cursorIndex, anchorIndex);
        }

        public void SetWordDrag(bool on)
        {
            wordDrag = on;
            dragOrigin = cursorIndex;
        }

        public void SetSnapMode(ClickSnapMode mode)
        {
            snapMode = mode;
        }

        // Extends the selection to the point by characters, or from the drag's origin by words or paragraphs.
        // A paragraph drag selects from the paragraph boundary before the nearer end to the one after the
        // farther end, also where its searches would start outside the text.
        public void DragSelectTo(Vector2 point)
        {
            int i = IndexAt(point);
            int len = text.Length;
            int origin = Math.Max(0, Math.Min(dragOrigin, len));
            if (!wordDrag)
            {
                cursorIndex = i;
            }
            else if (snapMode == ClickSnapMode.Words)
            {
                if (i < origin)
                {
                    cursorIndex = ClassRunEnd(i, -1);
                    anchorIndex = ClassRunEnd(origin, 1);
                }
                else
                {
                    if (i >= len)
                        i = len - 1;
                    cursorIndex = ClassRunEnd(i, 1);
                    anchorIndex = ClassRunEnd(origin - 1, -1);
                }
                // An origin at 0 or an empty text would leave an end at -1.
                cursorIndex = Math.Max(cursorIndex, 0);
                anchorIndex = Math.Max(anchorIndex, 0);
            }
            else if (i < origin)
            {
                cursorIndex = i > 0 ? LastLineFeedAtOrBefore(i - 2) + 1 : 0;
                int end = origin < len ? LastLineFeedAtOrBefore(origin) : -1;
                if (end < 0)
                {
                    end = FirstLineFeedAtOrAfter(origin);
                    if (end < 0)
                        end = len;
                }
                anchorIndex = end;
            }
            else
            {
                if (i < len)
                {
                    cursorIndex = FirstLineFeedAtOrAfter(i + 1) + 1;
                    if (cursorIndex <= 0)
                        cursorIndex = len;
                }
                else
                {
                    cursorIndex = len;
                }
                anchorIndex = LastLineFeedAtOrBefore(origin - 2) + 1;
            }
            RefreshScroll();
        }

        // Selects the run of like characters under the cursor, the cursor at its end.
        public void SelectWordAtCursor()
        {
            ClearDropCursor();
            anchorIndex = cursorIndex;
            int len = text.Length;
            if (len == 0)
                return;
            if (cursorIndex >= len)
                cursorIndex = len - 1;
            if (anchorIndex >= len)
                anchorIndex -= 1;
            if (cursorIndex < anchorIndex)
            {
                cursorIndex = ClassRunEnd(cursorIndex, -1);
                anchorIndex = ClassRunEnd(anchorIndex, 1);
            }
            else
            {
                cursorIndex = ClassRunEnd(cursorIndex, 1);
                anchorIndex = ClassRunEnd(anchorIndex, -1);
            }
            wordJustSelected = true;
            RefreshScroll();
        }

        public void SelectParagraphAtCursor()
        {
            ClearDropCursor();
            int len = text.Length;
            if (cursorIndex < len)
            {
                int lineFeed = FirstLineFeedAtOrAfter(cursorIndex);
                cursorIndex = lineFeed < 0 ? len : lineFeed + 1;
            }
            if (anchorIndex != 0)
                anchorIndex = LastLineFeedAtOrBefore(anchorIndex - 1) + 1;
            RefreshScroll();
        }

        public void SelectEverything()
        {
            cursorIndex = 0;
            anchorIndex = text.Length;
            ClearDropCursor();
        }

        public void ClearSelection()
        {
            anchorIndex = cursorIndex;
            ClearDropCursor();
        }

        // Scrolling and display.

        public void RefreshCaretPixels()
        {
            cursorPixel = textStyle.GetCursorPixelPosition(rect, textContent, cursorIndex);
            anchorPixel = textStyle.GetCursorPixelPosition(rect, textContent, anchorIndex);
        }

        // Keeps the cursor in view: the scroll follows the cursor within the padded field and never leaves the
        // text's height; a text narrower or lower than the field does not scroll that way.
        public void RefreshScroll()
        {
            GUIStyle style = textStyle;
            cursorPixel = style.GetCursorPixelPosition(new Rect(0, 0, rect.width, rect.height), textContent, cursorIndex);
            RectOffset padding = style.padding;
            int padLeft = padding.left, padTop = padding.top, padBottom = padding.bottom;
            Rect view = padding.Remove(rect);
            float contentWidth = style.CalcSize(textContent).x;
            float contentHeight = style.CalcHeight(textContent, rect.width);
            float scrollX = scroll.x, scrollY = scroll.y;
            double viewWidth = view.width, viewHeight = view.height;

            if (contentWidth < rect.width)
            {
                scrollX = 0;
            }
            else
            {
                if ((double)scrollX + viewWidth < (double)cursorPixel.x + 1)
                    scrollX = (float)(cursorPixel.x - viewWidth);
                if (cursorPixel.x < (double)scrollX + padLeft)
                    scrollX = (float)((double)cursorPixel.x - padLeft);
            }

            if (contentHeight < viewHeight)
            {
                scrollY = 0;
            }
            else
            {
                double h = style.lineHeight;
                if ((double)scrollY + viewHeight + padTop < cursorPixel.y + h)
                    scrollY = (float)(cursorPixel.y - viewHeight - padTop + h);
                if (cursorPixel.y < (double)scrollY + padTop)
                    scrollY = (float)((double)cursorPixel.y - padTop);
            }
            if (scrollY > 0 && (double)contentHeight - scrollY < viewHeight)
                scrollY = (float)(contentHeight - viewHeight - padTop - padBottom);
            if (scrollY < 0)
                scrollY = 0;
            scroll = new Vector2(scrollX, scrollY);
        }

        public void RefreshScrollIfDirty()
        {
            if (!scrollDirty)
                return;
            RefreshScroll();
            scrollDirty = false;
        }

        // Draws the field with its selection, a pending composition shown in place of the selection; the
        // caller's text and the style's offsets are put back afterwards.
        public void DrawText(string newText)
        {
            string kept = textContent.text;
            if (newText == null)
                newText = string.Empty;
            int c = cursorIndex;
            string composition = Input.compositionString ?? string.Empty;
            GUIStyle style = textStyle;
            Vector2 keptOffset = style.contentOffset;
            try
            {
                if (composition.Length != 0)
                {
                    int before = Math.Max(0, Math.Min(cursorIndex, newText.Length));
                    int after = Math.Max(0, Math.Min(anchorIndex, newText.Length));
                    textContent.text = newText.Substring(0, before) + composition + newText.Substring(after);
                    c = cursorIndex + composition.Length;
                }
                else
                {
                    textContent.text = newText;
                }
                cursorPixel = style.GetCursorPixelPosition(new Rect(0, 0, rect.width, rect.height), textContent, c);
                style.contentOffset = keptOffset - scroll;
                style.Internal_clipOffset = scroll;
                Input.compositionCursorPos = cursorPixel + new Vector2(rect.x, rect.y + style.lineHeight) - scroll;
                if (composition.Length == 0)
                    style.DrawWithTextSelection(rect, textContent, controlId, cursorIndex, anchorIndex);
                else
                    style.DrawWithTextSelection(rect, textContent, controlId, cursorIndex,
                        cursorIndex + composition.Length, true);
                if (dropIndex != -1)
                    style.DrawCursor(rect, textContent, controlId, dropIndex);
            }
            finally
            {
                style.contentOffset = keptOffset;
                style.Internal_clipOffset = Vector2.zero;
                textContent.text = kept;
            }
        }

        // Word and run boundaries.

        public int WordEndAfter(int p)
        {
            string t = text;
            while (p < t.Length && !IsWordCharacter(t[p]))
                ++p;
            while (p < t.Length && IsWordCharacter(t[p]))
                ++p;
            return p;
        }

        public int WordStartBefore(int p)
        {
            string t = text;
            --p;
            while (p > 0 && !IsWordCharacter(t[p]))
                --p;
            while (p >= 0 && IsWordCharacter(t[p]))
                --p;
            return p + 1;
        }

        // The start of the next run: past the run of one class, a tab or line feed alone, or a space with all
        // white space after it.
        public int NextRunStart(int p)
        {
            string t = text;
            int len = t.Length;
            if (p == len)
                return p;
            char c = t[p];
            int k = ClassOf(c);
            if (k != kSpace)
            {
                ++p;
                while (p < len && ClassOf(t[p]) == k)
                    ++p;
            }
            else if (c == '\t' || c == '\n')
            {
                return p + 1;
            }
            if (p == len)
                return p;
            if (t[p] == ' ')
                while (p < len && char.IsWhiteSpace(t[p]))
                    ++p;
            return p;
        }

        // The start of the run before p, spaces before p skipped.
        public int PreviousRunStart(int p)
        {
            string t = text;
            if (p == 0)
                return 0;
            --p;
            while (p > 0 && t[p] == ' ')
                --p;
            int k = ClassOf(t[p]);
            if (k != kSpace)
                while (p > 0 && ClassOf(t[p - 1]) == k)
                    --p;
            return p;
        }

        // The end of the run of like characters at p in the direction (+1 or -1).
        public int ClassRunEnd(int p, int direction)
        {
            string t = text;
            int len = t.Length;
            if (p >= len || p < 0)
                return p;
            int k = ClassOf(t[p]);
            for (;;)
            {
                p += direction;
                if (p < 0)
                    return 0;
                if (p >= len)
                    return len;
                if (ClassOf(t[p]) != k)
                    break;
            }
            return direction == 1 ? p : p + 1;
        }

        // The start and end of the displayed (wrapped) line of p.
        public int VisualLineStart(int p)
        {
            Vector2 at = textStyle.GetCursorPixelPosition(rect, textContent, p);
            at.x = 0;
            return textStyle.GetCursorStringIndex(rect, textContent, at);
        }

        public int VisualLineEnd(int p)
        {
            Vector2 at = textStyle.GetCursorPixelPosition(rect, textContent, p);
            at.x += 5000;
            return textStyle.GetCursorStringIndex(rect, textContent, at);
        }
            // Keyboard operations.

        // Carries out one operation; true when it changed the text (only the deletions, cut and paste can).
        // The page movements and values outside the table are logged and change nothing.
        public bool Perform(TextEditOp operation)
        {
            switch (operation)
            {
                case TextEditOp.CursorLeft: MoveLeft(); break;
                case TextEditOp.CursorRight: MoveRight(); break;
                case TextEditOp.CursorUp: MoveUp(); break;
                case TextEditOp.CursorDown: MoveDown(); break;
                case TextEditOp.CursorLineStart: MoveLineStart(); break;
                case TextEditOp.CursorLineEnd: MoveLineEnd(); break;
                case TextEditOp.CursorTextStart: cursorIndex = anchorIndex = 0; RefreshScroll(); break;
                case TextEditOp.CursorTextEnd: cursorIndex = anchorIndex = text.Length; RefreshScroll(); break;
                case TextEditOp.CursorVisualLineStart:
                    cursorIndex = anchorIndex = VisualLineStart(Math.Min(cursorIndex, anchorIndex));
                    RefreshScroll();
                    break;
                case TextEditOp.CursorVisualLineEnd:
                    cursorIndex = anchorIndex = VisualLineEnd(Math.Max(cursorIndex, anchorIndex));
                    RefreshScroll();
                    break;
                case TextEditOp.CursorWordStartBack: MoveWordStartBack(); break;
                case TextEditOp.CursorWordEndForward: MoveWordEndForward(); break;
                case TextEditOp.CursorParagraphForward: MoveParagraphForward(); break;
                case TextEditOp.CursorParagraphBackward: MoveParagraphBackward(); break;
                case TextEditOp.CursorRunStartForward:
                    ClearDropCursor();
                    if (HasSelection)
                    {
                        MoveRight();
                    }
                    else
                    {
                        cursorIndex = anchorIndex = NextRunStart(cursorIndex);
                        RefreshScroll();
                    }
                    break;
                case TextEditOp.CursorRunStartBack:
                    ClearDropCursor();
                    if (HasSelection)
                    {
                        MoveLeft();
                    }
                    else
                    {
                        cursorIndex = anchorIndex = PreviousRunStart(cursorIndex);
                        RefreshScroll();
                    }
                    break;
                case TextEditOp.ExtendLeft:
                    if (wordJustSelected && cursorIndex > anchorIndex)
                        SwapEnds();
                    wordJustSelected = false;
                    cursorIndex = Math.Max(cursorIndex - 1, 0);
                    RefreshScroll();
                    break;
                case TextEditOp.ExtendRight:
                    if (wordJustSelected && cursorIndex < anchorIndex)
                        SwapEnds();
                    wordJustSelected = false;
                    cursorIndex = Math.Min(cursorIndex + 1, text.Length);
                    RefreshScroll();
                    break;
                case TextEditOp.ExtendUp:
                    RefreshCaretPixels();
                    cursorPixel.y -= 1;
                    cursorIndex = textStyle.GetCursorStringIndex(rect, textContent, cursorPixel);
                    RefreshScroll();
                    break;
                case TextEditOp.ExtendDown:
                    RefreshCaretPixels();
                    cursorPixel.y += textStyle.lineHeight + 5;
                    cursorIndex = textStyle.GetCursorStringIndex(rect, textContent, cursorPixel);
                    RefreshScroll();
                    break;
                case TextEditOp.ExtendTextStart: cursorIndex = 0; RefreshScroll(); break;
                case TextEditOp.ExtendTextEnd: cursorIndex = text.Length; RefreshScroll(); break;
                case TextEditOp.GrowToVisualLineStart:
                    ClearDropCursor();
                    if (cursorIndex < anchorIndex)
                    {
                        cursorIndex = VisualLineStart(cursorIndex);
                    }
                    else
                    {
                        int oldAnchor = anchorIndex;
                        anchorIndex = cursorIndex;
                        cursorIndex = VisualLineStart(oldAnchor);
                    }
                    RefreshScroll();
                    break;
                case TextEditOp.GrowToVisualLineEnd:
                    ClearDropCursor();
                    if (cursorIndex > anchorIndex)
                    {
                        cursorIndex = VisualLineEnd(cursorIndex);
                    }
                    else
                    {
                        int oldAnchor = anchorIndex;
                        anchorIndex = cursorIndex;
                        cursorIndex = VisualLineEnd(oldAnchor);
                    }
                    RefreshScroll();
                    break;
                case TextEditOp.ExtendVisualLineStart:
                    ClearDropCursor();
                    cursorIndex = VisualLineStart(cursorIndex);
                    RefreshScroll();
                    break;
                case TextEditOp.ExtendVisualLineEnd:
                    ClearDropCursor();
                    cursorIndex = VisualLineEnd(cursorIndex);
                    RefreshScroll();
                    break;
                case TextEditOp.ExtendWordStartBack: ExtendWordStartBack(); break;
                case TextEditOp.ExtendWordEndForward: ExtendWordEndForward(); break;
                case TextEditOp.ExtendRunStartBack:
                    ClearDropCursor();
                    cursorIndex = PreviousRunStart(cursorIndex);
                    RefreshScroll();
                    break;
                case TextEditOp.ExtendRunStartForward:
                    ClearDropCursor();
                    cursorIndex = NextRunStart(cursorIndex);
                    RefreshScroll();
                    break;
                case TextEditOp.ExtendParagraphBackward: ExtendParagraphBackward(); break;
                case TextEditOp.ExtendParagraphForward: ExtendParagraphForward(); break;
                case TextEditOp.DeleteForward: return DeleteForward();
                case TextEditOp.DeleteBackward: return DeleteBackward();
                case TextEditOp.DeleteWordBackward: return DeleteWordBackward();
                case TextEditOp.DeleteWordForward: return DeleteWordForward();
                case TextEditOp.DeleteToLineStart: return DeleteToLineStart();
                case TextEditOp.CutSelection: return CutSelection();
                case TextEditOp.CopySelection: CopySelection(); break;
                case TextEditOp.PasteClipboard: return PasteClipboard();
                case TextEditOp.SelectEverything: SelectEverything(); break;
                case TextEditOp.ClearSelection: ClearSelection(); break;
                default:
                    Debug.Log(kNotPerformed + operation);
                    break;
            }
            return false;
        }

        void SwapEnds()
        {
            int cursor = cursorIndex;
            cursorIndex = anchorIndex;
            anchorIndex = cursor;
        }

        void MoveLeft()
        {
            if (HasSelection)
                cursorIndex = anchorIndex = Math.Min(cursorIndex, anchorIndex);
            else
                anchorIndex = cursorIndex = Math.Max(cursorIndex - 1, 0);
            ClearDropCursor();
            RefreshScroll();
        }

        void MoveRight()
        {
            ClearDropCursor();
            if (HasSelection)
            {
                cursorIndex = anchorIndex = Math.Max(cursorIndex, anchorIndex);
            }
            else
            {
                ++cursorIndex;
                ClampIndices();
                anchorIndex = cursorIndex;
            }
            RefreshScroll();
        }

        // Up and down collapse a selection to its later and earlier end, then move a line by pixels.
        void MoveUp()
        {
            cursorIndex = anchorIndex = Math.Max(cursorIndex, anchorIndex);
            RefreshCaretPixels();
            cursorPixel.y -= 1;
            cursorIndex = anchorIndex = textStyle.GetCursorStringIndex(rect, textContent, cursorPixel);
            if (cursorIndex <= 0)
                ClearDropCursor();
            RefreshScroll();
        }

        void MoveDown()
        {
            cursorIndex = anchorIndex = Math.Min(cursorIndex, anchorIndex);
            RefreshCaretPixels();
            cursorPixel.y += textStyle.lineHeight + 5;
            cursorIndex = anchorIndex = textStyle.GetCursorStringIndex(rect, textContent, cursorPixel);
            if (cursorIndex == text.Length)
                ClearDropCursor();
            RefreshScroll();
        }

        void MoveLineStart()
        {
            int lineFeed = LastLineFeedAtOrBefore(Math.Min(cursorIndex, anchorIndex) - 1);
            if (lineFeed >= 0)
            {
                cursorIndex = anchorIndex = lineFeed + 1;
            }
            else
            {
                cursorIndex = anchorIndex = 0;
                RefreshScroll();
            }
        }

        void MoveLineEnd()
        {
            int lineFeed = FirstLineFeedAtOrAfter(Math.Max(cursorIndex, anchorIndex));
            if (lineFeed >= 0)
            {
                cursorIndex = anchorIndex = lineFeed;
            }
            else
            {
                cursorIndex = anchorIndex = text.Length;
                RefreshScroll();
            }
        }

        void MoveWordStartBack()
        {
            cursorIndex = Math.Min(cursorIndex, anchorIndex);
            cursorIndex = anchorIndex = WordStartBefore(cursorIndex);
            RefreshScroll();
        }

        void MoveWordEndForward()
        {
            cursorIndex = Math.Max(cursorIndex, anchorIndex);
            cursorIndex = anchorIndex = WordEndAfter(cursorIndex);
            ClearDropCursor();
            RefreshScroll();
        }

        void MoveParagraphForward()
        {
            cursorIndex = Math.Max(cursorIndex, anchorIndex);
            int len = text.Length;
            if (cursorIndex < len)
            {
                int lineFeed = FirstLineFeedAtOrAfter(cursorIndex + 1);
                cursorIndex = anchorIndex = lineFeed < 0 ? len : lineFeed;
            }
            RefreshScroll();
        }

        void MoveParagraphBackward()
        {
            cursorIndex = Math.Min(cursorIndex, anchorIndex);
            if (cursorIndex > 1)
                cursorIndex = anchorIndex = LastLineFeedAtOrBefore(cursorIndex - 2) + 1;
            else
                cursorIndex = anchorIndex = 0;
            RefreshScroll();
        }

        // The word movements with the anchor kept; a cursor ahead of (behind) the anchor does not cross it.
        void ExtendWordStartBack()
        {
            ClearDropCursor();
            int anchor = anchorIndex;
            bool ahead = cursorIndex > anchor;
            anchorIndex = cursorIndex;
            MoveWordStartBack();
            anchorIndex = anchor;
            if (ahead)
                cursorIndex = Math.Max(cursorIndex, anchorIndex);
            else
                RefreshScroll();
        }

        void ExtendWordEndForward()
        {
            ClearDropCursor();
            int anchor = anchorIndex;
            bool behind = cursorIndex < anchor;
            anchorIndex = cursorIndex;
            MoveWordEndForward();
            anchorIndex = anchor;
            if (behind)
                cursorIndex = Math.Min(cursorIndex, anchorIndex);
            else
                RefreshScroll();
        }

        void ExtendParagraphBackward()
        {
            ClearDropCursor();
            bool ahead = cursorIndex > anchorIndex;
            if (cursorIndex > 1)
            {
                cursorIndex = LastLineFeedAtOrBefore(cursorIndex - 2) + 1;
                if (ahead && cursorIndex < anchorIndex)
                    cursorIndex = anchorIndex;
            }
            else
            {
                cursorIndex = anchorIndex = 0;
            }
            RefreshScroll();
        }

        void ExtendParagraphForward()
        {
            ClearDropCursor();
            bool behind = cursorIndex < anchorIndex;
            int len = text.Length;
            if (cursorIndex < len)
            {
                int lineFeed = FirstLineFeedAtOrAfter(cursorIndex + 1);
                cursorIndex = lineFeed < 0 ? len : lineFeed;
                if (behind && cursorIndex > anchorIndex)
                    cursorIndex = anchorIndex;
            }
            RefreshScroll();
        }

        // The key map, shared by all editors: built on first use for the platform's family of bindings.

        // A binding made before the map is built joins the built map.
        public void Bind(string description, TextEditOp operation)
        {
            BuildKeyMap();
            keyMap[Event.FromKeyDescription(description)] = operation;
        }

        // Family A is the desktop family (platform codes 0, 1, 3 and 4); every other platform, this player's
        // among them, takes family B.
        public void BuildKeyMap()
        {
            if (keyMap != null)
                return;
            keyMap = new Dictionary<Event, TextEditOp>();
            Bind("left", TextEditOp.CursorLeft);
            Bind("right", TextEditOp.CursorRight);
            Bind("up", TextEditOp.CursorUp);
            Bind("down", TextEditOp.CursorDown);
            Bind("#left", TextEditOp.ExtendLeft);
            Bind("#right", TextEditOp.ExtendRight);
            Bind("#up", TextEditOp.ExtendUp);
            Bind("#down", TextEditOp.ExtendDown);
            Bind("delete", TextEditOp.DeleteForward);
            Bind("backspace", TextEditOp.DeleteBackward);
            Bind("#backspace", TextEditOp.DeleteBackward);
            int platform = Application.platform;
            if (platform == 1 || platform == 3 || platform == 4 || platform == 0)
            {
                Bind("%left", TextEditOp.CursorVisualLineStart);
                Bind("%right", TextEditOp.CursorVisualLineEnd);
                Bind("&left", TextEditOp.CursorWordStartBack);
                Bind("&right", TextEditOp.CursorWordEndForward);
                Bind("&up", TextEditOp.CursorParagraphBackward);
                Bind("&down", TextEditOp.CursorParagraphForward);
                Bind("^left", TextEditOp.CursorVisualLineStart);
                Bind("^right", TextEditOp.CursorVisualLineEnd);
                Bind("%up", TextEditOp.CursorTextStart);
                Bind("%down", TextEditOp.CursorTextEnd);
                Bind("#home", TextEditOp.ExtendTextStart);
                Bind("#end", TextEditOp.ExtendTextEnd);
                Bind("#%left", TextEditOp.GrowToVisualLineStart);
                Bind("#%right", TextEditOp.GrowToVisualLineEnd);
                Bind("#&up", TextEditOp.ExtendParagraphBackward);
                Bind("#&down", TextEditOp.ExtendParagraphForward);
                Bind("#&left", TextEditOp.ExtendWordStartBack);
                Bind("#&right", TextEditOp.ExtendWordEndForward);
                Bind("#^up", TextEditOp.ExtendParagraphBackward);
                Bind("#^down", TextEditOp.ExtendParagraphForward);
                Bind("#^left", TextEditOp.GrowToVisualLineStart);
                Bind("#^right", TextEditOp.GrowToVisualLineEnd);
                Bind("#%up", TextEditOp.ExtendTextStart);
                Bind("#%down", TextEditOp.ExtendTextEnd);
                Bind("%a", TextEditOp.SelectEverything);
                Bind("%x", TextEditOp.CutSelection);
                Bind("%c", TextEditOp.CopySelection);
                Bind("%v", TextEditOp.PasteClipboard);
                Bind("^d", TextEditOp.DeleteForward);
                Bind("^h", TextEditOp.DeleteBackward);
                Bind("^b", TextEditOp.CursorLeft);
                Bind("^f", TextEditOp.CursorRight);
                Bind("^a", TextEditOp.CursorLineStart);
                Bind("^e", TextEditOp.CursorLineEnd);
                Bind("&delete", TextEditOp.DeleteWordForward);
                Bind("&backspace", TextEditOp.DeleteWordBackward);
                Bind("%backspace", TextEditOp.DeleteToLineStart);
            }
            else
            {
                Bind("home", TextEditOp.CursorVisualLineStart);
                Bind("end", TextEditOp.CursorVisualLineEnd);
                Bind("^left", TextEditOp.CursorWordStartBack);
                Bind("^right", TextEditOp.CursorWordEndForward);
                Bind("%up", TextEditOp.CursorParagraphBackward);
                Bind("%down", TextEditOp.CursorParagraphForward);
                Bind("%left", TextEditOp.CursorRunStartBack);
                Bind("%right", TextEditOp.CursorRunStartForward);
                Bind("^up", TextEditOp.CursorParagraphBackward);
                Bind("^down", TextEditOp.CursorParagraphForward);
                Bind("#%left", TextEditOp.ExtendRunStartBack);
                Bind("#%right", TextEditOp.ExtendRunStartForward);
                Bind("#&up", TextEditOp.ExtendParagraphBackward);
                Bind("#&down", TextEditOp.ExtendParagraphForward);
                Bind("#home", TextEditOp.ExtendVisualLineStart);
                Bind("#end", TextEditOp.ExtendVisualLineEnd);
                Bind("^delete", TextEditOp.DeleteWordForward);
                Bind("^backspace", TextEditOp.DeleteWordBackward);
                Bind("%backspace", TextEditOp.DeleteToLineStart);
                Bind("^a", TextEditOp.SelectEverything);
                Bind("^x", TextEditOp.CutSelection);
                Bind("^c", TextEditOp.CopySelection);
                Bind("^v", TextEditOp.PasteClipboard);
                Bind("#delete", TextEditOp.CutSelection);
                Bind("^insert", TextEditOp.CopySelection);
                Bind("#insert", TextEditOp.PasteClipboard);
            }
        }

        // Performs the operation bound to a key event, the caps-lock flag aside; true when one is bound,
        // whatever the operation did. The event's modifiers are left as they came.
        public bool HandleKey(Event e)
        {
            BuildKeyMap();
            EventModifiers kept = e.modifiers;
            e.modifiers &= ~EventModifiers.CapsLock;
            TextEditOp operation;
            if (keyMap.TryGetValue(e, out operation))
            {
                Perform(operation);
                e.modifiers = kept;
                RefreshScroll();
                return true;
            }
            e.modifiers = kept;
            return false;
        }
    }
}
