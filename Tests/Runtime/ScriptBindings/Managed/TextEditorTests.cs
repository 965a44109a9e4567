using System;
using System.Collections.Generic;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Runs editor checks inside a repaint pass of the GUI manager, where the built-in skin's text-area style
    // measures and hit-tests (padding 3, line height 19 with the built-in font).
    public class TextEditorFixture
    {
        protected const int EditorId = 4242;
        protected static readonly Rect Field = new Rect(10, 20, 200, 100);
        GameObject holder;
        protected GUIStyle area;
        protected readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [SetUp]
        public void MakeProbe()
        {
            holder = new GameObject("text editor probe");
            holder.AddComponent<GUIProbe>();
            GUIUtility.keyboardControl = 0;
            GUIUtility.hotControl = 0;
            GUIUtility.systemCopyBuffer = "";
        }

        [TearDown]
        public void Drop()
        {
            GUIProbe.onGUI = null;
            GUIUtility.keyboardControl = 0;
            GUIUtility.systemCopyBuffer = "";
            TestInput.Reset();
            NerraEngine.Object.DestroyImmediate(holder);
            foreach (NerraEngine.Object thing in made)
                if (thing != null)
                    NerraEngine.Object.DestroyImmediate(thing);
            made.Clear();
        }

        // The action in one repaint pass; what it raises is raised here.
        protected void InGUI(Action action)
        {
            Exception failure = null;
            bool ran = false;
            GUIProbe.onGUI = probe =>
            {
                if (Event.current.type != EventType.Repaint || ran)
                    return;
                ran = true;
                area = GUI.skin.textArea;
                try
                {
                    action();
                }
                catch (Exception e)
                {
                    failure = e;
                }
            };
            TestHost.GUIEvent(7, 0, 0, 0);
            GUIProbe.onGUI = null;
            Assert.IsTrue(ran, "no repaint pass ran");
            if (failure != null)
                throw failure;
        }

        // A multi-line editor of the text-area style on the field, not focused (its id is not the keyboard's).
        protected TextEditor Editor(string text, int cursor, int anchor)
        {
            TextEditor editor = new TextEditor();
            editor.textContent = new GUIContent(text);
            editor.textStyle = area;
            editor.rect = Field;
            editor.controlId = EditorId;
            editor.isMultiline = true;
            editor.cursorIndex = cursor;
            editor.anchorIndex = anchor;
            return editor;
        }

        // The point of a character index on the field, as a click there gives it.
        protected Vector2 PointOf(TextEditor editor, int index)
        {
            return editor.textStyle.GetCursorPixelPosition(editor.rect, editor.textContent, index);
        }

        protected static void AssertSelection(TextEditor editor, int cursor, int anchor, string what)
        {
            Assert.AreEqual(cursor, editor.cursorIndex, what + ": cursor");
            Assert.AreEqual(anchor, editor.anchorIndex, what + ": anchor");
        }
    }

    // The editor's state, editing, selection and display.
    [TestFixture]
    public class TextEditorTests : TextEditorFixture
    {
        [Test]
        public void ANewEditorStartsEmptyWithoutADropCursorOnTheSharedEmptyStyle()
        {
            TextEditor editor = new TextEditor();
            Assert.AreEqual("", editor.textContent.text);
            Assert.AreSame(GUIStyle.none, editor.textStyle);
            Assert.AreEqual(-1, editor.dropIndex);
            Assert.IsNull(editor.keyboard);
            Assert.AreEqual(Vector2.zero, editor.scroll);
            Assert.IsFalse(editor.focused);
            // Fields in the order of the editor's record.
            string[] order = { "keyboard", "textContent", "textStyle", "savedText", "cursorIndex", "anchorIndex",
                "controlId", "rect", "isMultiline", "isPassword", "focused", "scroll", "scrollDirty", "cursorPixel",
                "anchorPixel", "wordDrag", "dragOrigin", "snapMode", "wordJustSelected", "dropIndex", "savedCursor",
                "savedAnchor" };
            List<string> fields = new List<string>();
            foreach (FieldInfo field in typeof(TextEditor).GetFields(BindingFlags.Public | BindingFlags.Instance))
                fields.Add(field.Name);
            CollectionAssert.AreEqual(order, fields);
            Assert.AreEqual(typeof(byte), Enum.GetUnderlyingType(typeof(TextEditor.ClickSnapMode)));
        }

        // The UI toolkit's use, outside any GUI pass: a fresh editor reads and writes the copy buffer.
        [Test]
        public void AFreshEditorCopiesAndPastesOutsideAGUIPass()
        {
            GUIUtility.systemCopyBuffer = "from the buffer";
            TextEditor reader = new TextEditor();
            Assert.IsTrue(reader.PasteClipboard());
            Assert.AreEqual("from the buffer", reader.textContent.text);

            TextEditor writer = new TextEditor();
            writer.textContent = new GUIContent("to the buffer");
            writer.GainFocus();
            writer.CopySelection();
            Assert.AreEqual("to the buffer", GUIUtility.systemCopyBuffer);
        }

        [Test]
        public void CharactersFallIntoSpaceWordAndSymbolClasses()
        {
            object[,] cases = {
                { ' ', 3 }, { '\t', 3 }, { '\n', 3 }, { '\r', 3 }, { '\u0085', 3 }, { '\u00a0', 3 }, { '\u2028', 3 },
                { 'a', 0 }, { 'Z', 0 }, { '\u00e9', 0 }, { '\u01c5', 0 }, { '\u02b0', 0 }, { '\u05d0', 0 }, { '7', 0 },
                { '\u0663', 0 }, { '\'', 0 }, { '.', 1 }, { '-', 1 }, { '_', 1 }, { '\u2019', 1 }, { '\u00bd', 1 },
            };
            MethodInfo classOf = typeof(TextEditor).GetMethod("ClassOf", BindingFlags.NonPublic | BindingFlags.Static);
            for (int i = 0; i < cases.GetLength(0); ++i)
                Assert.AreEqual(cases[i, 1], classOf.Invoke(null, new[] { cases[i, 0] }),
                    "U+" + ((int)(char)cases[i, 0]).ToString("X4"));
        }

        [Test]
        public void FocusSelectsAllOnOneLineAndFollowsTheKeyboardControl()
        {
            InGUI(() =>
            {
                TextEditor single = Editor("hello", 2, 2);
                single.isMultiline = false;
                single.dropIndex = 1;
                single.GainFocus();
                AssertSelection(single, 0, 5, "single line");
                Assert.AreEqual(-1, single.dropIndex);
                Assert.IsTrue(single.focused);

                TextEditor multi = Editor("hello", 2, 4);
                multi.GainFocus();
                AssertSelection(multi, 0, 0, "multi-line");

                multi.scroll = new Vector2(4, 9);
                multi.LoseFocus();
                Assert.IsFalse(multi.focused);
                Assert.AreEqual(Vector2.zero, multi.scroll);

                // ClampIndices: focus lost when another control has the keyboard, gained when this one does.
                multi.focused = true;
                multi.scroll = new Vector2(4, 9);
                multi.ClampIndices();
                Assert.IsFalse(multi.focused);
                Assert.AreEqual(Vector2.zero, multi.scroll);
                GUIUtility.keyboardControl = EditorId;
                single.focused = false;
                single.cursorIndex = single.anchorIndex = 3;
                single.ClampIndices();
                Assert.IsTrue(single.focused);
                AssertSelection(single, 0, 5, "gained");
                GUIUtility.keyboardControl = 0;
            });
        }

        [Test]
        public void ClampIndicesKeepsIndicesInTheTextAndLowersTheDropCursorOnlyFromAbove()
        {
            InGUI(() =>
            {
                int[,] cases = {
                    // cursor, anchor, drop -> cursor, anchor, drop
                    { -3, 9, -1, 0, 4, -1 },
                    { 2, 1, 9, 2, 1, 4 },
                    { 4, 4, 3, 4, 4, 3 },
                    { 7, -1, 4, 4, 0, 4 },
                };
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    TextEditor editor = Editor("abcd", cases[i, 0], cases[i, 1]);
                    editor.dropIndex = cases[i, 2];
                    editor.ClampIndices();
                    AssertSelection(editor, cases[i, 3], cases[i, 4], "case " + i);
                    Assert.AreEqual(cases[i, 5], editor.dropIndex, "case " + i + ": drop");
                }
            });
        }

        [Test]
        public void TheSelectionIsTheRangeBetweenTheIndicesWhicheverComesFirst()
        {
            InGUI(() =>
            {
                TextEditor editor = Editor("abcdef", 4, 1);
                Assert.IsTrue(editor.HasSelection);
                Assert.AreEqual("bcd", editor.SelectedString);
                editor.cursorIndex = 1;
                editor.anchorIndex = 4;
                Assert.AreEqual("bcd", editor.SelectedString);
                editor.anchorIndex = 1;
                Assert.IsFalse(editor.HasSelection);
                Assert.AreEqual("", editor.SelectedString);
                // Indices beyond a text shortened from outside are lowered first.
                editor.cursorIndex = 2;
                editor.anchorIndex = 40;
                Assert.AreEqual("cdef", editor.SelectedString);
                Assert.AreEqual(6, editor.anchorIndex);
                editor.textContent.text = "ab";
                Assert.IsTrue(editor.EraseSelection() == false);
                AssertSelection(editor, 2, 2, "lowered to the end");
            });
        }

        delegate bool Deletion(TextEditor editor);

        [Test]
        public void DeletionsRemoveWhatTheyNameAndRefuseAtTheEnds()
        {
            Dictionary<string, Deletion> deletions = new Dictionary<string, Deletion> {
                { "forward", e => e.DeleteForward() }, { "backward", e => e.DeleteBackward() },
                { "word forward", e => e.DeleteWordForward() }, { "word backward", e => e.DeleteWordBackward() },
                { "to line start", e => e.DeleteToLineStart() },
            };
            object[,] cases = {
                // deletion, text, cursor, anchor -> result, text, cursor, anchor
                { "backward", "abc", 0, 0, false, "abc", 0, 0 },
                { "forward", "abc", 3, 3, false, "abc", 3, 3 },
                { "word forward", "ab cd", 5, 5, false, "ab cd", 5, 5 },
                { "word backward", "ab cd", 0, 0, false, "ab cd", 0, 0 },
                { "to line start", "ab\ncd", 3, 3, false, "ab\ncd", 3, 3 },
                { "to line start", "abcd", 0, 0, false, "abcd", 0, 0 },
                { "forward", "abc", 0, 0, true, "bc", 0, 0 },
                { "backward", "abc", 3, 3, true, "ab", 2, 2 },
                { "backward", "abc", 1, 3, true, "a", 1, 1 },
                { "word forward", "ab  cd", 0, 0, true, "cd", 0, 0 },
                { "word forward", "ab.cd", 0, 0, true, ".cd", 0, 0 },
                { "word forward", "a\tb", 1, 1, true, "ab", 1, 1 },
                { "word backward", "ab  cd", 6, 6, true, "ab  ", 4, 4 },
                { "word backward", "ab  cd", 4, 4, true, "cd", 0, 0 },
                { "word backward", "ab.", 3, 3, true, "ab", 2, 2 },
                { "to line start", "ab\ncd", 5, 5, true, "ab\n", 3, 3 },
                { "to line start", "x\nab\ncd", 4, 4, true, "x\n\ncd", 2, 2 },
                { "to line start", "abcd", 3, 3, true, "d", 0, 0 },
                { "to line start", "abcd", 1, 3, true, "ad", 1, 1 },
            };
            InGUI(() =>
            {
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    string what = "case " + i + " (" + cases[i, 0] + ")";
                    TextEditor editor = Editor((string)cases[i, 1], (int)cases[i, 2], (int)cases[i, 3]);
                    Assert.AreEqual(cases[i, 4], deletions[(string)cases[i, 0]](editor), what);
                    Assert.AreEqual(cases[i, 5], editor.textContent.text, what);
                    AssertSelection(editor, (int)cases[i, 6], (int)cases[i, 7], what);
                }
            });
        }

        [Test]
        public void ReplacingTheSelectionPutsTheCursorAfterTheNewTextAndMarksTheScroll()
        {
            InGUI(() =>
            {
                TextEditor editor = Editor("hello world", 11, 6);
                editor.dropIndex = 3;
                editor.ReplaceSelectionWith("there");
                Assert.AreEqual("hello there", editor.textContent.text);
                AssertSelection(editor, 11, 11, "replaced");
                Assert.AreEqual(-1, editor.dropIndex);
                Assert.IsTrue(editor.scrollDirty);
                editor.scrollDirty = false;
                editor.cursorIndex = editor.anchorIndex = 5;
                editor.InsertChar(',');
                Assert.AreEqual("hello, there", editor.textContent.text);
                AssertSelection(editor, 6, 6, "inserted");
                Assert.IsTrue(editor.scrollDirty);
            });
        }

        [Test]
        public void TheSelectionMovesToTheDropCursor()
        {
            object[,] cases = {
                // text, cursor, anchor, drop -> text, cursor
                { "abcdef", 1, 3, 5, "adebcf", 5 },
                { "abcdef", 5, 3, 1, "adebcf", 1 },
                { "abcdef", 0, 2, 6, "cdefab", 6 },
                { "abcdef", 2, 2, 4, "abcdef", 4 },
            };
            InGUI(() =>
            {
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    TextEditor editor = Editor((string)cases[i, 0], (int)cases[i, 1], (int)cases[i, 2]);
                    editor.dropIndex = (int)cases[i, 3];
                    editor.MoveSelectionToDrop();
                    Assert.AreEqual(cases[i, 4], editor.textContent.text, "case " + i);
                    AssertSelection(editor, (int)cases[i, 5], (int)cases[i, 5], "case " + i);
                    Assert.AreEqual(-1, editor.dropIndex);
                }
                TextEditor none = Editor("abc", 0, 2);
                none.MoveSelectionToDrop();
                Assert.AreEqual("abc", none.textContent.text);
                AssertSelection(none, 0, 2, "no drop cursor");
                // A drop cursor beyond a text shortened from outside lands at the end.
                TextEditor stale = Editor("abc", 0, 1);
                stale.dropIndex = 9;
                stale.MoveSelectionToDrop();
                Assert.AreEqual("bca", stale.textContent.text);
            });
        }

        [Test]
        public void CopyCutAndPasteGoThroughTheCopyBufferButNeverForAPassword()
        {
            InGUI(() =>
            {
                TextEditor editor = Editor("secret word", 0, 6);
                editor.CopySelection();
                Assert.AreEqual("secret", GUIUtility.systemCopyBuffer);
                Assert.IsTrue(editor.CanPasteClipboard());
                editor.cursorIndex = 7;
                editor.anchorIndex = 11;
                Assert.IsTrue(editor.CutSelection());
                Assert.AreEqual("word", GUIUtility.systemCopyBuffer);
                Assert.AreEqual("secret ", editor.textContent.text);
                GUIUtility.systemCopyBuffer = "sauce";
                Assert.IsTrue(editor.PasteClipboard());
                Assert.AreEqual("secret sauce", editor.textContent.text);
                AssertSelection(editor, 12, 12, "pasted");

                TextEditor password = Editor("hunter2", 0, 7);
                password.isPassword = true;
                GUIUtility.systemCopyBuffer = "kept";
                password.CopySelection();
                Assert.AreEqual("kept", GUIUtility.systemCopyBuffer);
                Assert.IsFalse(password.CutSelection());
                Assert.AreEqual("kept", GUIUtility.systemCopyBuffer);
                Assert.AreEqual("hunter2", password.textContent.text);
                AssertSelection(password, 0, 7, "password");

                GUIUtility.systemCopyBuffer = "";
                Assert.IsFalse(editor.CanPasteClipboard());
                Assert.IsFalse(editor.PasteClipboard());
                Assert.AreEqual("secret sauce", editor.textContent.text);
                // Nothing selected: the buffer stays.
                GUIUtility.systemCopyBuffer = "kept";
                editor.CopySelection();
                Assert.AreEqual("kept", GUIUtility.systemCopyBuffer);
            });
        }

        [Test]
        public void RestoreStateReturnsToTheSavedTextAndIndices()
        {
            InGUI(() =>
            {
                TextEditor editor = Editor("abc", 1, 2);
                editor.RestoreState();
                Assert.AreEqual("abc", editor.textContent.text, "nothing saved yet");
                editor.SaveState();
                Assert.AreEqual("abc", editor.savedText);
                editor.ReplaceSelectionWith("xyz");
                editor.RestoreState();
                Assert.AreEqual("abc", editor.textContent.text);
                AssertSelection(editor, 1, 2, "restored");
            });
        }

        [Test]
        public void MousePlacementHitsCharactersAndShiftMovesOnlyTheAnchor()
        {
            InGUI(() =>
            {
                TextEditor editor = Editor("abcdefgh", 2, 2);
                editor.PlaceCursorAt(PointOf(editor, 6));
                AssertSelection(editor, 6, 6, "plain click");
                Event.current.shift = true;
                editor.PlaceCursorAt(PointOf(editor, 3));
                Event.current.shift = false;
                AssertSelection(editor, 6, 3, "shift click");

                editor.cursorIndex = 2;
                editor.anchorIndex = 5;
                Assert.IsFalse(editor.IsInsideSelection(PointOf(editor, 2)));
                Assert.IsFalse(editor.IsInsideSelection(PointOf(editor, 5)));
                Assert.IsTrue(editor.IsInsideSelection(PointOf(editor, 3)));
                Assert.IsTrue(editor.IsInsideSelection(PointOf(editor, 4)));
                Assert.IsFalse(editor.IsInsideSelection(PointOf(editor, 6)));

                editor.PlaceDropCursorAt(PointOf(editor, 7));
                Assert.AreEqual(7, editor.dropIndex);
                AssertSelection(editor, 2, 5, "drop cursor");

                // The scroll is added to the point: scrolled by one character, the click lands one further.
                editor.cursorIndex = editor.anchorIndex = 0;
                Vector2 at = PointOf(editor, 0);
                editor.scroll = new Vector2(PointOf(editor, 1).x - at.x, 0);
                Assert.AreEqual(1, area.GetCursorStringIndex(Field, editor.textContent, at + editor.scroll));
                editor.DragSelectTo(at);
                Assert.AreEqual(1, editor.cursorIndex);
            });
        }

        [Test]
        public void WordBoundariesSkipRunsOfTheirClass()
        {
            InGUI(() =>
            {
                TextEditor editor = Editor("", 0, 0);
                object[,] cases = {
                    // function, text, p -> result
                    { "previous", "ab  cd", 6, 4 },
                    { "previous", "ab  cd", 4, 0 },
                    { "previous", "ab.", 3, 2 },
                    { "previous", "ab", 0, 0 },
                    { "previous", "a\n\nb", 3, 2 },
                    { "next", "a\tb", 1, 2 },
                    { "next", "a\nb", 1, 2 },
                    { "next", "a \t\n b", 1, 5 },
                    { "next", "abc def", 0, 4 },
                    { "next", "ab.cd", 0, 2 },
                    { "next", "ab", 2, 2 },
                    { "next", "a\rb", 1, 1 },
                    { "word start", "abc def", 0, 0 },
                    { "word start", "abc def", 6, 4 },
                    { "word start", "abc  def", 5, 0 },
                    { "word start", "don't", 5, 0 },
                    { "word end", "abc def", 7, 7 },
                    { "word end", "abc def", 0, 3 },
                    { "word end", "abc  def", 3, 8 },
                    { "word end", "don't stop", 0, 5 },
                    { "run end +", "don't", 0, 5 },
                    { "run end +", "ab..cd", 2, 4 },
                    { "run end +", "ab", 2, 2 },
                    { "run end -", "ab..cd", 3, 2 },
                    { "run end -", "abcd", 2, 0 },
                    { "run end -", "ab", -1, -1 },
                };
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    editor.textContent.text = (string)cases[i, 1];
                    int p = (int)cases[i, 2], result;
                    switch ((string)cases[i, 0])
                    {
                        case "previous": result = editor.PreviousRunStart(p); break;
                        case "next": result = editor.NextRunStart(p); break;
                        case "word start": result = editor.WordStartBefore(p); break;
                        case "word end": result = editor.WordEndAfter(p); break;
                        case "run end +": result = editor.ClassRunEnd(p, 1); break;
                        default: result = editor.ClassRunEnd(p, -1); break;
                    }
                    Assert.AreEqual(cases[i, 3], result, "case " + i + ": " + cases[i, 0] + " of \"" + cases[i, 1] + "\"");
                }
            });
        }

        [Test]
        public void SelectingAWordTakesTheRunUnderTheCursor()
        {
            object[,] cases = {
                // text, cursor -> cursor, anchor
                { "say don't go", 6, 9, 4 },
                { "ab..cd", 3, 4, 2 },
                { "abc def", 7, 7, 4 },
                { "abc   def", 4, 6, 3 },
            };
            InGUI(() =>
            {
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    TextEditor editor = Editor((string)cases[i, 0], (int)cases[i, 1], 0);
                    editor.dropIndex = 2;
                    editor.SelectWordAtCursor();
                    AssertSelection(editor, (int)cases[i, 2], (int)cases[i, 3], "case " + i);
                    Assert.IsTrue(editor.wordJustSelected);
                    Assert.AreEqual(-1, editor.dropIndex);
                }
                // An empty text: the anchor joins the cursor and nothing else happens.
                TextEditor empty = Editor("", 0, 3);
                empty.scroll = new Vector2(7, 7);
                empty.SelectWordAtCursor();
                AssertSelection(empty, 0, 0, "empty");
                Assert.IsFalse(empty.wordJustSelected);
                Assert.AreEqual(new Vector2(7, 7), empty.scroll);

                TextEditor paragraph = Editor("ab\ncd\nef", 4, 4);
                paragraph.SelectParagraphAtCursor();
                AssertSelection(paragraph, 6, 3, "middle paragraph");
                paragraph = Editor("ab\ncd", 4, 1);
                paragraph.SelectParagraphAtCursor();
                AssertSelection(paragraph, 5, 0, "last paragraph");
            });
        }

        [Test]
        public void DraggingSelectsByCharactersWordsAndParagraphs()
        {
            // text "ab cd\nef gh\nij": a0 b1 _2 c3 d4 \n5 e6 f7 _8 g9 h10 \n11 i12 j13, length 14
            const string text = "ab cd\nef gh\nij";
            object[,] cases = {
                // word drag, snap, origin, cursor, anchor, to -> cursor, anchor
                { false, 0, 0, 4, 1, 7, 7, 1 },
                { true, 0, 8, 8, 8, 1, 0, 9 },
                { true, 0, 7, 7, 7, 10, 11, 6 },
                { true, 0, 7, 7, 7, 14, 14, 6 },
                // A word drag from the text's start: the anchor stays at 0.
                { true, 0, 0, 0, 0, 4, 5, 0 },
                { true, 1, 12, 12, 6, 7, 6, 11 },
                { true, 1, 6, 6, 0, 13, 14, 0 },
                { true, 1, 6, 6, 0, 9, 12, 0 },
                // Searches that would start outside the text: the paragraph at i = 1, an origin below 2 and
                // an origin at the end.
                { true, 1, 12, 12, 6, 1, 0, 11 },
                { true, 1, 1, 1, 1, 7, 12, 0 },
                { true, 1, 14, 14, 12, 1, 0, 14 },
                { true, 1, 14, 14, 12, 7, 6, 14 },
                { true, 1, 0, 0, 0, 0, 6, 0 },
            };
            InGUI(() =>
            {
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    TextEditor editor = Editor(text, (int)cases[i, 3], (int)cases[i, 4]);
                    editor.cursorIndex = (int)cases[i, 2];
                    editor.SetWordDrag((bool)cases[i, 0]);
                    Assert.AreEqual((int)cases[i, 2], editor.dragOrigin);
                    editor.cursorIndex = (int)cases[i, 3];
                    editor.SetSnapMode((TextEditor.ClickSnapMode)(int)cases[i, 1]);
                    editor.DragSelectTo(PointOf(editor, (int)cases[i, 5]));
                    AssertSelection(editor, (int)cases[i, 6], (int)cases[i, 7], "case " + i);
                }
            });
        }

        [Test]
        public void TheScrollKeepsTheCursorInViewAndNeverGoesNegative()
        {
            // The text-field style (one line, not wrapped) scrolls sideways, the text-area style (wrapped) up and
            // down. Both pad 3 on each side; line height 19; "abcdefgh" is 81 wide with its padding, two lines
            // 44 high; the cursor after "abcdefgh" lies at x 78.
            object[,] cases = {
                // text, width, height, cursor, scroll before -> scroll after
                { "abc", 200f, 100f, 3, 50f, 0f, 0f, 0f },
                { "abcdefgh", 50f, 100f, 8, 0f, 0f, 34f, 0f },
                { "abcdefgh", 50f, 100f, 0, 34f, 0f, 0f, 0f },
                { "abcdefgh", 50f, 100f, 4, 34f, 0f, 34f, 0f },
                { "abcdefgh", 81f, 100f, 8, 20f, 0f, 20f, 0f },
                { "abcdefgh\nabcdefgh", 200f, 30f, 17, 0f, 0f, 0f, 14f },
                { "abcdefgh\nabcdefgh", 200f, 30f, 0, 0f, 14f, 0f, 0f },
                { "abcdefgh\nabcdefgh", 200f, 48f, 17, 0f, 5f, 0f, 0f },
                { "abcdefgh\nabcdefgh", 200f, 100f, 17, 0f, -6f, 0f, 0f },
            };
            InGUI(() =>
            {
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    TextEditor editor = Editor((string)cases[i, 0], (int)cases[i, 3], (int)cases[i, 3]);
                    if (((string)cases[i, 0]).IndexOf('\n') < 0)
                        editor.textStyle = GUI.skin.textField;
                    editor.rect = new Rect(30, 40, (float)cases[i, 1], (float)cases[i, 2]);
                    editor.scroll = new Vector2((float)cases[i, 4], (float)cases[i, 5]);
                    editor.RefreshScroll();
                    Assert.AreEqual(new Vector2((float)cases[i, 6], (float)cases[i, 7]), editor.scroll, "case " + i);
                    Assert.AreEqual(editor.textStyle.GetCursorPixelPosition(new Rect(0, 0, editor.rect.width, editor.rect.height),
                        editor.textContent, editor.cursorIndex), editor.cursorPixel, "case " + i);
                }
                TextEditor dirty = Editor("abcdefgh", 8, 8);
                dirty.textStyle = GUI.skin.textField;
                dirty.rect = new Rect(30, 40, 50, 100);
                dirty.RefreshScrollIfDirty();
                Assert.AreEqual(Vector2.zero, dirty.scroll, "not dirty");
                dirty.scrollDirty = true;
                dirty.RefreshScrollIfDirty();
                Assert.AreEqual(new Vector2(34, 0), dirty.scroll);
                Assert.IsFalse(dirty.scrollDirty);

                dirty.cursorIndex = 3;
                dirty.anchorIndex = 5;
                dirty.RefreshCaretPixels();
                Assert.AreEqual(dirty.textStyle.GetCursorPixelPosition(dirty.rect, dirty.textContent, 3), dirty.cursorPixel);
                Assert.AreEqual(dirty.textStyle.GetCursorPixelPosition(dirty.rect, dirty.textContent, 5), dirty.anchorPixel);
            });
        }

        [Test]
        public void VisualLinesRunFromTheLeftEdgeToFarRight()
        {
            InGUI(() =>
            {
                TextEditor editor = Editor("abcdefgh\nabcdefgh", 0, 0);
                int[,] cases = { { 0, 0, 8 }, { 5, 0, 8 }, { 8, 0, 8 }, { 9, 9, 17 }, { 13, 9, 17 }, { 17, 9, 17 } };
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    Assert.AreEqual(cases[i, 1], editor.VisualLineStart(cases[i, 0]), "start of " + cases[i, 0]);
                    Assert.AreEqual(cases[i, 2], editor.VisualLineEnd(cases[i, 0]), "end of " + cases[i, 0]);
                }
            });
        }

        [Test]
        public void DrawTextPutsBackTheTextAndTheStyleOffsetsWithAndWithoutAComposition()
        {
            InGUI(() =>
            {
                // A style of the test's own: the offsets it changes are nobody else's.
                GUIStyle style = new GUIStyle();
                TestGUIStyle.SetOffset(style, 2, 3, 3, 3, 3);
                foreach (string composition in new[] { "", "XY" })
                {
                    TestInput.SetCompositionString(composition);
                    TextEditor editor = Editor("kept", 2, 2);
                    editor.textStyle = style;
                    editor.scroll = new Vector2(7, 5);
                    Vector2 offset = new Vector2(1, 2);
                    style.contentOffset = offset;
                    Vector2 before = style.GetCursorPixelPosition(Field, editor.textContent, 1);
                    editor.DrawText("abcdefgh");
                    Assert.AreEqual("kept", editor.textContent.text, composition);
                    Assert.AreEqual(offset, style.contentOffset, composition);
                    // The clip offset moves every pixel position: back at zero, they are as before.
                    Assert.AreEqual(before, style.GetCursorPixelPosition(Field, editor.textContent, 1), composition);
                    // The composition's cursor lies after it, below the line, less the scroll.
                    string shown = composition.Length == 0 ? "abcdefgh" : "abXYcdefgh";
                    style.contentOffset = offset;
                    Vector2 pixel = style.GetCursorPixelPosition(new Rect(0, 0, Field.width, Field.height),
                        new GUIContent(shown), 2 + composition.Length);
                    Assert.AreEqual(pixel, editor.cursorPixel, composition);
                    Vector2 expected = pixel + new Vector2(Field.x, Field.y + style.lineHeight) - editor.scroll;
                    Assert.AreEqual(expected, TestInput.GetCompositionCursorPos(), composition);
                }
                TestInput.SetCompositionString("");
            });
        }

        // Drawn with a plain white style at (10, 10): the text moves left by the scroll, and a composition
        // stands between the cursor and the rest of the text.
        [Test]
        public void DrawTextShowsTheScrolledTextAndTheCompositionInPlace()
        {
            GUIStyle plain = new GUIStyle();
            TestGUIStyle.SetLayout(plain, 0, false, 0, 0);
            plain.normal.textColor = Color.white;
            TextEditor editor = new TextEditor();
            editor.textStyle = plain;
            editor.rect = new Rect(10, 10, 180, 40);
            editor.controlId = EditorId;
            editor.cursorIndex = editor.anchorIndex = 2;

            editor.scroll = new Vector2(6, 0);
            Color32[] pixels = GUIReadback.Repaint(made, 0, 0, null, () => editor.DrawText("abcdefgh"));
            Assert.AreEqual(0, GUIReadback.Differing(GUIReadback.Glyphs("abcdefgh", 4, 10), pixels), "scrolled by 6");
            Assert.Greater(GUIReadback.Differing(GUIReadback.Glyphs("abcdefgh", 10, 10), pixels), 20, "not in place");

            // The composition's glyphs and its mark lie between the pen positions of its ends; beside them the
            // text is the spliced one.
            editor.scroll = Vector2.zero;
            TestInput.SetCompositionString("XY");
            pixels = GUIReadback.Repaint(made, 0, 0, null, () => editor.DrawText("abcdefgh"));
            TestInput.SetCompositionString("");
            Color32[] spliced = GUIReadback.Glyphs("abXYcdefgh", 10, 10);
            float from = plain.GetCursorPixelPosition(editor.rect, new GUIContent("abXYcdefgh"), 2).x;
            float to = plain.GetCursorPixelPosition(editor.rect, new GUIContent("abXYcdefgh"), 4).x;
            int outside = 0, wrong = 0;
            for (int i = 0; i < pixels.Length; ++i)
            {
                int x = i % GUIReadback.Width;
                if (x >= from - 1 && x <= to + 1)
                    continue;
                ++outside;
                Color32 e = spliced[i], a = pixels[i];
                if (Math.Abs(e.r - a.r) > 2 || Math.Abs(e.g - a.g) > 2 || Math.Abs(e.b - a.b) > 2)
                    ++wrong;
            }
            Assert.Greater(outside, 1000);
            Assert.AreEqual(0, wrong, "the text around the composition");
            Assert.AreEqual("", editor.textContent.text, "the caller's text is back");
        }
    }
}
