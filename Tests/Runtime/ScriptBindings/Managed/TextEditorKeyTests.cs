using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Op = NerraEngine.TextEditor.TextEditOp;

namespace Nerra.Tests.ScriptBindings
{
    // The editor's keyboard operations, the key map of this player's platform family and a long random run.
    [TestFixture]
    public class TextEditorKeyTests : TextEditorFixture
    {
        static IDictionary KeyMap()
        {
            new TextEditor().BuildKeyMap();
            return (IDictionary)typeof(TextEditor).GetField("keyMap", BindingFlags.NonPublic | BindingFlags.Static)
                .GetValue(null);
        }

        [Test]
        public void OperationsMoveAndExtendAsTheirTableSays()
        {
            // "ab cd\nef gh\nij": a0 b1 _2 c3 d4 \n5 e6 f7 _8 g9 h10 \n11 i12 j13, length 14.
            const string text = "ab cd\nef gh\nij";
            object[,] cases = {
                // operation, cursor, anchor -> cursor, anchor
                { Op.CursorLeft, 0, 0, 0, 0 },
                { Op.CursorLeft, 4, 4, 3, 3 },
                { Op.CursorLeft, 7, 3, 3, 3 },
                { Op.CursorRight, 14, 14, 14, 14 },
                { Op.CursorRight, 4, 4, 5, 5 },
                { Op.CursorRight, 7, 3, 7, 7 },
                { Op.CursorLineStart, 9, 10, 6, 6 },
                { Op.CursorLineStart, 3, 4, 0, 0 },
                { Op.CursorLineEnd, 7, 6, 11, 11 },
                { Op.CursorLineEnd, 13, 12, 14, 14 },
                { Op.CursorTextStart, 7, 9, 0, 0 },
                { Op.CursorTextEnd, 7, 9, 14, 14 },
                { Op.CursorVisualLineStart, 9, 7, 6, 6 },
                { Op.CursorVisualLineEnd, 7, 6, 11, 11 },
                { Op.CursorWordStartBack, 10, 4, 3, 3 },
                { Op.CursorWordEndForward, 6, 1, 8, 8 },
                { Op.CursorParagraphForward, 1, 7, 11, 11 },
                { Op.CursorParagraphForward, 14, 2, 14, 2 },
                { Op.CursorParagraphBackward, 9, 9, 6, 6 },
                { Op.CursorParagraphBackward, 1, 9, 0, 0 },
                { Op.CursorRunStartForward, 0, 0, 3, 3 },
                { Op.CursorRunStartForward, 1, 4, 4, 4 },
                { Op.CursorRunStartBack, 5, 5, 3, 3 },
                { Op.CursorRunStartBack, 1, 4, 1, 1 },
                { Op.ExtendLeft, 0, 3, 0, 3 },
                { Op.ExtendLeft, 4, 1, 3, 1 },
                { Op.ExtendRight, 14, 3, 14, 3 },
                { Op.ExtendRight, 4, 1, 5, 1 },
                { Op.ExtendTextStart, 7, 9, 0, 9 },
                { Op.ExtendTextEnd, 7, 9, 14, 9 },
                { Op.GrowToVisualLineStart, 7, 9, 6, 9 },
                { Op.GrowToVisualLineStart, 9, 7, 6, 9 },
                { Op.GrowToVisualLineEnd, 9, 7, 11, 7 },
                { Op.GrowToVisualLineEnd, 7, 9, 11, 7 },
                { Op.ExtendVisualLineStart, 9, 2, 6, 2 },
                { Op.ExtendVisualLineEnd, 7, 2, 11, 2 },
                { Op.ExtendWordStartBack, 10, 2, 9, 2 },
                { Op.ExtendWordStartBack, 11, 10, 10, 10 },
                { Op.ExtendWordStartBack, 10, 10, 9, 10 },
                { Op.ExtendWordEndForward, 1, 12, 2, 12 },
                { Op.ExtendWordEndForward, 3, 4, 4, 4 },
                { Op.ExtendRunStartBack, 5, 5, 3, 5 },
                { Op.ExtendRunStartForward, 0, 0, 3, 0 },
                { Op.ExtendParagraphBackward, 10, 1, 6, 1 },
                { Op.ExtendParagraphBackward, 10, 8, 8, 8 },
                { Op.ExtendParagraphBackward, 1, 9, 0, 0 },
                { Op.ExtendParagraphForward, 1, 13, 5, 13 },
                { Op.ExtendParagraphForward, 1, 3, 3, 3 },
                { Op.ExtendParagraphForward, 14, 3, 14, 3 },
                { Op.SelectEverything, 4, 4, 0, 14 },
                { Op.ClearSelection, 4, 9, 4, 4 },
            };
            InGUI(() =>
            {
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    string what = "case " + i + " (" + cases[i, 0] + ")";
                    TextEditor editor = Editor(text, (int)cases[i, 1], (int)cases[i, 2]);
                    Assert.IsFalse(editor.Perform((Op)cases[i, 0]), what);
                    AssertSelection(editor, (int)cases[i, 3], (int)cases[i, 4], what);
                    Assert.AreEqual(text, editor.textContent.text, what);
                }
            });
        }

        [Test]
        public void UpAndDownCollapseTheSelectionToItsLaterAndEarlierEnd()
        {
            // Two equal lines: a move up or down keeps the column.
            const string text = "abcdefgh\nabcdefgh";
            InGUI(() =>
            {
                TextEditor editor = Editor(text, 11, 15);
                editor.Perform(Op.CursorUp);
                AssertSelection(editor, 6, 6, "up from 15");
                editor = Editor(text, 15, 11);
                editor.Perform(Op.CursorUp);
                AssertSelection(editor, 6, 6, "up from 15, cursor first");
                editor = Editor(text, 2, 6);
                editor.Perform(Op.CursorDown);
                AssertSelection(editor, 11, 11, "down from 2");
                editor = Editor(text, 6, 2);
                editor.Perform(Op.CursorDown);
                AssertSelection(editor, 11, 11, "down from 2, anchor first");
                // The extending forms move only the cursor.
                editor = Editor(text, 13, 1);
                editor.Perform(Op.ExtendUp);
                AssertSelection(editor, 4, 1, "extend up");
                editor.Perform(Op.ExtendDown);
                AssertSelection(editor, 13, 1, "extend down");
            });
        }

        [Test]
        public void AnExtendRightAfterSelectingAWordGrowsFromItsStart()
        {
            InGUI(() =>
            {
                TextEditor editor = Editor("abc def", 5, 5);
                editor.SelectWordAtCursor();
                AssertSelection(editor, 7, 4, "word");
                editor.Perform(Op.ExtendLeft);
                AssertSelection(editor, 3, 7, "swapped, then left");
                Assert.IsFalse(editor.wordJustSelected);
                editor.Perform(Op.ExtendLeft);
                AssertSelection(editor, 2, 7, "no second swap");

                editor = Editor("abc def", 1, 1);
                editor.SelectWordAtCursor();
                AssertSelection(editor, 3, 0, "first word");
                editor.cursorIndex = 0;
                editor.anchorIndex = 3;
                editor.Perform(Op.ExtendRight);
                AssertSelection(editor, 4, 0, "swapped, then right");
            });
        }

        [Test]
        public void EditingOperationsAnswerWhetherTheTextChanged()
        {
            InGUI(() =>
            {
                object[,] cases = {
                    // operation, text, cursor, anchor, copy buffer -> result, text, buffer
                    { Op.DeleteForward, "abc", 0, 0, "", true, "bc", "" },
                    { Op.DeleteForward, "abc", 3, 3, "", false, "abc", "" },
                    { Op.DeleteBackward, "abc", 0, 0, "", false, "abc", "" },
                    { Op.DeleteWordBackward, "ab cd", 5, 5, "", true, "ab ", "" },
                    { Op.DeleteWordForward, "ab cd", 5, 5, "", false, "ab cd", "" },
                    { Op.DeleteToLineStart, "ab\ncd", 5, 5, "", true, "ab\n", "" },
                    { Op.CutSelection, "abcd", 1, 3, "", true, "ad", "bc" },
                    { Op.CutSelection, "abcd", 1, 1, "x", false, "abcd", "x" },
                    { Op.CopySelection, "abcd", 1, 3, "", false, "abcd", "bc" },
                    { Op.PasteClipboard, "abcd", 1, 3, "XY", true, "aXYd", "XY" },
                    { Op.PasteClipboard, "abcd", 1, 3, "", false, "abcd", "" },
                };
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    string what = "case " + i + " (" + cases[i, 0] + ")";
                    TextEditor editor = Editor((string)cases[i, 1], (int)cases[i, 2], (int)cases[i, 3]);
                    GUIUtility.systemCopyBuffer = (string)cases[i, 4];
                    Assert.AreEqual(cases[i, 5], editor.Perform((Op)cases[i, 0]), what);
                    Assert.AreEqual(cases[i, 6], editor.textContent.text, what);
                    Assert.AreEqual(cases[i, 7], GUIUtility.systemCopyBuffer, what);
                }
            });
        }

        [Test]
        public void PageMovementsAndUnknownOperationsAreLoggedOnceAndChangeNothing()
        {
            Op[] refused = { Op.CursorPageUp, Op.CursorPageDown, Op.ExtendPageUp, Op.ExtendPageDown, (Op)46, (Op)(-1) };
            InGUI(() =>
            {
                foreach (Op operation in refused)
                {
                    TextEditor editor = Editor("ab\ncd", 4, 1);
                    editor.dropIndex = 2;
                    TestHost.BeginLogCapture();
                    Assert.IsFalse(editor.Perform(operation));
                    string[] logged = TestHost.EndLogCapture();
                    Assert.AreEqual(1, logged.Length, operation.ToString());
                    StringAssert.EndsWith(operation.ToString(), logged[0]);
                    AssertSelection(editor, 4, 1, operation.ToString());
                    Assert.AreEqual(2, editor.dropIndex);
                    Assert.AreEqual("ab\ncd", editor.textContent.text);
                }
            });
        }

        // This player reports platform 8: the common bindings and family B, each description's operation.
        static readonly object[,] Bindings = {
            { "left", Op.CursorLeft }, { "right", Op.CursorRight }, { "up", Op.CursorUp }, { "down", Op.CursorDown },
            { "#left", Op.ExtendLeft }, { "#right", Op.ExtendRight }, { "#up", Op.ExtendUp }, { "#down", Op.ExtendDown },
            { "delete", Op.DeleteForward }, { "backspace", Op.DeleteBackward }, { "#backspace", Op.DeleteBackward },
            { "home", Op.CursorVisualLineStart }, { "end", Op.CursorVisualLineEnd },
            { "^left", Op.CursorWordStartBack }, { "^right", Op.CursorWordEndForward },
            { "%up", Op.CursorParagraphBackward }, { "%down", Op.CursorParagraphForward },
            { "%left", Op.CursorRunStartBack }, { "%right", Op.CursorRunStartForward },
            { "^up", Op.CursorParagraphBackward }, { "^down", Op.CursorParagraphForward },
            { "#%left", Op.ExtendRunStartBack }, { "#%right", Op.ExtendRunStartForward },
            { "#&up", Op.ExtendParagraphBackward }, { "#&down", Op.ExtendParagraphForward },
            { "#home", Op.ExtendVisualLineStart }, { "#end", Op.ExtendVisualLineEnd },
            { "^delete", Op.DeleteWordForward }, { "^backspace", Op.DeleteWordBackward },
            { "%backspace", Op.DeleteToLineStart }, { "^a", Op.SelectEverything },
            { "^x", Op.CutSelection }, { "^c", Op.CopySelection }, { "^v", Op.PasteClipboard },
            { "#delete", Op.CutSelection }, { "^insert", Op.CopySelection }, { "#insert", Op.PasteClipboard },
        };

        // The descriptions only the other family binds.
        static readonly string[] OtherFamily = {
            "&left", "&right", "&up", "&down", "#&left", "#&right", "#^up", "#^down", "#^left", "#^right", "#%up",
            "#%down", "%a", "%x", "%c", "%v", "^d", "^h", "^b", "^f", "^e", "&delete", "&backspace",
        };

        [Test]
        public void ThisPlayersKeyMapIsTheCommonBindingsAndFamilyB()
        {
            Assert.AreEqual(8, Application.platform);
            IDictionary map = KeyMap();
            Assert.AreEqual(Bindings.GetLength(0), map.Count);
            for (int i = 0; i < Bindings.GetLength(0); ++i)
            {
                Event key = Event.FromKeyDescription((string)Bindings[i, 0]);
                Assert.IsTrue(map.Contains(key), (string)Bindings[i, 0]);
                Assert.AreEqual(Bindings[i, 1], map[key], (string)Bindings[i, 0]);
            }
            foreach (string description in OtherFamily)
                Assert.IsFalse(map.Contains(Event.FromKeyDescription(description)), description);
            // Built once: a second build keeps the same map.
            new TextEditor().BuildKeyMap();
            Assert.AreSame(map, KeyMap());
        }

        [Test]
        public void TheSixtyDescriptionsAreDistinctAndParseWithoutErrors()
        {
            string[] bareNames = { "left", "right", "up", "down", "delete", "backspace", "home", "end" };
            int[] bareCodes = { 276, 275, 273, 274, 127, 8, 278, 279 };
            HashSet<string> all = new HashSet<string>();
            for (int i = 0; i < Bindings.GetLength(0); ++i)
                all.Add((string)Bindings[i, 0]);
            foreach (string description in OtherFamily)
                Assert.IsTrue(all.Add(description), description);
            Assert.AreEqual(60, all.Count);
            HashSet<Event> events = new HashSet<Event>();
            TestHost.BeginLogCapture();
            foreach (string description in all)
            {
                Event key = Event.FromKeyDescription(description);
                Assert.AreNotEqual(KeyCode.None, key.keyCode, description);
                Assert.IsTrue(events.Add(key), description + " is the same key as another");
            }
            CollectionAssert.IsEmpty(TestHost.EndLogCapture());
            for (int i = 0; i < bareNames.Length; ++i)
            {
                Event key = Event.FromKeyDescription(bareNames[i]);
                Assert.AreEqual(bareCodes[i], (int)key.keyCode, bareNames[i]);
                Assert.AreEqual(EventModifiers.FunctionKey, key.modifiers, bareNames[i]);
            }
            // The eight are rows of the key-name table; no other description is.
            string[] table = (string[])typeof(Event).GetField("s_KeyNames", BindingFlags.NonPublic | BindingFlags.Static)
                .GetValue(null);
            foreach (string description in all)
                Assert.AreEqual(Array.IndexOf(bareNames, description) >= 0, Array.IndexOf(table, description) >= 0,
                    description);
        }

        [Test]
        public void HandleKeyPerformsTheBoundOperationWhateverTheCapsLock()
        {
            InGUI(() =>
            {
                TextEditor editor = Editor("abc def", 4, 4);
                Event key = Event.FromKeyDescription("left");
                key.modifiers |= EventModifiers.CapsLock;
                Assert.IsTrue(editor.HandleKey(key));
                AssertSelection(editor, 3, 3, "caps lock left");
                Assert.AreEqual(EventModifiers.CapsLock | EventModifiers.FunctionKey, key.modifiers);

                // A bound copy answers true though the operation reports no change.
                editor = Editor("abc def", 0, 3);
                Assert.IsFalse(editor.Perform(Op.CopySelection));
                GUIUtility.systemCopyBuffer = "";
                Assert.IsTrue(editor.HandleKey(Event.FromKeyDescription("^c")));
                Assert.AreEqual("abc", GUIUtility.systemCopyBuffer);

                // An unbound key changes nothing.
                Event unbound = Event.FromKeyDescription("^q");
                unbound.modifiers |= EventModifiers.CapsLock;
                Assert.IsFalse(editor.HandleKey(unbound));
                AssertSelection(editor, 0, 3, "unbound");
                Assert.AreEqual(EventModifiers.Control | EventModifiers.CapsLock, unbound.modifiers);

                // Family B: runs, words, select all, and cut, copy and paste on two keys each.
                object[,] cases = {
                    // description, text, cursor, anchor, buffer -> text, cursor, anchor, buffer
                    { "%left", "ab  cd", 6, 6, "", "ab  cd", 4, 4, "" },
                    { "%right", "ab  cd", 0, 0, "", "ab  cd", 4, 4, "" },
                    { "^left", "ab.cd ef", 5, 5, "", "ab.cd ef", 3, 3, "" },
                    { "^right", "ab.cd ef", 0, 0, "", "ab.cd ef", 2, 2, "" },
                    { "^a", "abcd", 2, 2, "", "abcd", 0, 4, "" },
                    { "^x", "abcd", 1, 3, "", "ad", 1, 1, "bc" },
                    { "#delete", "abcd", 1, 3, "", "ad", 1, 1, "bc" },
                    { "^c", "abcd", 1, 3, "", "abcd", 1, 3, "bc" },
                    { "^insert", "abcd", 1, 3, "", "abcd", 1, 3, "bc" },
                    { "^v", "abcd", 1, 3, "XY", "aXYd", 3, 3, "XY" },
                    { "#insert", "abcd", 1, 3, "XY", "aXYd", 3, 3, "XY" },
                    { "^backspace", "ab cd", 5, 5, "", "ab ", 3, 3, "" },
                    { "%backspace", "ab\ncd", 5, 5, "", "ab\n", 3, 3, "" },
                };
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    string what = (string)cases[i, 0];
                    editor = Editor((string)cases[i, 1], (int)cases[i, 2], (int)cases[i, 3]);
                    GUIUtility.systemCopyBuffer = (string)cases[i, 4];
                    Assert.IsTrue(editor.HandleKey(Event.FromKeyDescription(what)), what);
                    Assert.AreEqual(cases[i, 5], editor.textContent.text, what);
                    AssertSelection(editor, (int)cases[i, 6], (int)cases[i, 7], what);
                    Assert.AreEqual(cases[i, 8], GUIUtility.systemCopyBuffer, what);
                }
            });
        }

        [Test]
        public void ARandomRunOfOperationsKeepsTheIndicesInTheTextAndRaisesNothing()
        {
            const string alphabet = "ab'Z9 \t\n\r.,-\u00a0\u00e9\u2028";
            string[] keys = new string[Bindings.GetLength(0) + OtherFamily.Length + 3];
            for (int i = 0; i < Bindings.GetLength(0); ++i)
                keys[i] = (string)Bindings[i, 0];
            OtherFamily.CopyTo(keys, Bindings.GetLength(0));
            keys[keys.Length - 3] = "#^%&left";
            keys[keys.Length - 2] = "page up";
            keys[keys.Length - 1] = "x";
            System.Random random = new System.Random(191);
            InGUI(() =>
            {
                TestHost.BeginLogCapture();
                try
                {
                    TextEditor editor = null;
                    for (int step = 0; step < 10000; ++step)
                    {
                        if (step % 200 == 0)
                        {
                            char[] text = new char[random.Next(0, 40)];
                            for (int i = 0; i < text.Length; ++i)
                                text[i] = alphabet[random.Next(alphabet.Length)];
                            editor = Editor(new string(text), 0, 0);
                            editor.isMultiline = random.Next(2) == 0;
                            editor.rect = new Rect(10, 20, random.Next(20, 200), random.Next(10, 100));
                            editor.SaveState();
                        }
                        int len = editor.textContent.text.Length;
                        Vector2 point = new Vector2(random.Next(-20, 240), random.Next(-20, 140));
                        int what = random.Next(20);
                        string done;
                        switch (what)
                        {
                            case 0: editor.HandleKey(Event.FromKeyDescription(keys[random.Next(keys.Length)])); done = "key"; break;
                            case 1: editor.PlaceCursorAt(point); done = "place"; break;
                            case 2: editor.DragSelectTo(point); done = "drag"; break;
                            case 3: editor.SetWordDrag(random.Next(2) == 0); done = "word drag"; break;
                            case 4: editor.SetSnapMode((TextEditor.ClickSnapMode)random.Next(2)); done = "snap"; break;
                            case 5: editor.SelectWordAtCursor(); done = "word"; break;
                            case 6: editor.SelectParagraphAtCursor(); done = "paragraph"; break;
                            case 7: editor.PlaceDropCursorAt(point); done = "drop"; break;
                            case 8: editor.MoveSelectionToDrop(); done = "move to drop"; break;
                            case 9: editor.InsertChar(alphabet[random.Next(alphabet.Length)]); done = "insert"; break;
                            case 10: editor.RestoreState(); done = "restore"; break;
                            case 11: editor.IsInsideSelection(point); done = "inside"; break;
                            case 12: editor.ClampIndices(); done = "clamp"; break;
                            default:
                                Op operation = (Op)random.Next(-1, 47);
                                editor.Perform(operation);
                                done = operation.ToString();
                                break;
                        }
                        len = editor.textContent.text.Length;
                        string state = "step " + step + " after " + done + " on \"" + editor.textContent.text + "\"";
                        Assert.That(editor.cursorIndex, Is.InRange(0, len), state);
                        Assert.That(editor.anchorIndex, Is.InRange(0, len), state);
                        Assert.That(editor.scroll.y, Is.GreaterThanOrEqualTo(0f), state);
                        Assert.AreEqual(editor.textContent.text.Substring(Math.Min(editor.cursorIndex, editor.anchorIndex),
                            Math.Abs(editor.cursorIndex - editor.anchorIndex)), editor.SelectedString, state);
                    }
                }
                finally
                {
                    TestHost.EndLogCapture();
                }
            });
        }
    }
}
