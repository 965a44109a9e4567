using System;
using System.Collections.Generic;
using System.IO;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameContent;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // Notes the frame each selection notification arrived in.
    public class SelectFrameNoter : MonoBehaviour
    {
        public int selectedIn = -1;

        public void NotifySelect(bool selected)
        {
            if (selected)
                selectedIn = Time.frameCount;
        }
    }

    // Text fields on the input camera's scene, focused by the input camera, typed into through the shell's
    // keyboard or the engine's typed characters, and given keys through the GUI pass.
    [TestFixture, Category("OwnHost")]
    public class UITextInputTests : UICameraSceneFixture
    {
        const int KeyDown = 4;
        const int ShiftBit = 1;
        const int ControlBit = 2;
        const int UsedEvent = 12;

        TestBitmapFont test;

        [SetUp]
        public void MakeFont()
        {
            test = new TestBitmapFont();
        }

        [TearDown]
        public void DropFont()
        {
            // The deselection of the base's tear-down closes the keyboard; the field must still be there.
            UICamera.SetSelection(null, UIInputScheme.Touch);
            EndFrame();
            TouchScreenKeyboard.hideInput = false;
            UITextInput.selection = null;
            test.Destroy();
        }

        // A single-line field over pixels centred on (x, y), its label on the same object; started.
        UITextInput Field(string name, float x, float y, bool hidden)
        {
            // A panel of the test's own, so that the label makes no UI root that would move it.
            Transform panel = Make("panel", null).AddComponent<UIPanel>().transform;
            GameObject go = Box(name, x, y, 200, 40, 0);
            go.transform.parent = panel;
            go.AddComponent<SelectFrameNoter>();
            UITextWidget label = go.AddComponent<UITextWidget>();
            label.SetFontAsset(test.font);
            label.SetSize(200, 40);
            label.maxLineCount = 1;
            UITextInput field = go.AddComponent<UITextInput>();
            field.label = label;
            field.hideInput = hidden;
            EndFrame();
            return field;
        }

        static string KeyboardText()
        {
            string view = TestShell.KeyboardView();
            return view == null ? null : view.Split(new[] { '|' }, 6)[5];
        }

        // Selected through the input camera, then the frames until the keyboard shows and the field read it.
        void Focus(UITextInput field)
        {
            UICamera.SetSelection(field.gameObject, UIInputScheme.Touch);
            EndFrame();
            Assert.IsTrue(field.isSelected, "selected at the end of the frame");
            EndFrame();
            TestShell.RunLoopOnce();
            Assert.IsNotNull(TestShell.KeyboardView(), "the keyboard opened");
            EndFrame();
        }

        static int Press(KeyCode key, int modifiers = 0)
        {
            return TestHost.GUIKeyEvent(KeyDown, (int)key, modifiers);
        }

        static void Type(string text)
        {
            TestShell.KeyboardType(text);
            EndFrame();
        }

        [Test]
        public void TypedTextIsValidatedCharacterByCharacter()
        {
            object[][] cases =
            {
                new object[] { UITextInput.ValidationMode.Integer, "-12-3", "-123" },
                new object[] { UITextInput.ValidationMode.Integer, "1-2", "12" },
                new object[] { UITextInput.ValidationMode.Float, "-1.2.3-", "-1.23" },
                new object[] { UITextInput.ValidationMode.Alphanumeric, "a_B-3", "aB3" },
                new object[] { UITextInput.ValidationMode.Username, "AbC_1", "abc1" },
                new object[] { UITextInput.ValidationMode.Name, "john o'Neil", "John O'Neil" },
                new object[] { UITextInput.ValidationMode.Name, "john o'neil", "John O'neil" },
                new object[] { UITextInput.ValidationMode.Name, "ann  lee", "Ann Lee" },
                new object[] { UITextInput.ValidationMode.Name, "ann 'lee", "Ann Lee" },
                new object[] { UITextInput.ValidationMode.Name, "o''hara", "O'hara" },
                new object[] { (UITextInput.ValidationMode)6, "abc1", "" },
            };
            UITextInput field = Field("F", 320, 200, false);
            Focus(field);
            foreach (object[] c in cases)
            {
                field.validation = (int)c[0];
                field.SetValue("");
                Assert.AreEqual("", KeyboardText(), "the keyboard follows the value");
                Type((string)c[1]);
                string what = c[0] + " " + c[1];
                Assert.AreEqual((string)c[2], field.value, what);
                Assert.AreEqual((string)c[2], KeyboardText(), what + ": the keyboard shows the validated text");
            }

            // A validator of the field's own replaces the built-in one.
            field.validation = (int)UITextInput.ValidationMode.Integer;
            field.onValidate = (text, position, ch) => ch == 'c' ? (char)0 : char.ToUpperInvariant(ch);
            field.SetValue("");
            Type("abc1");
            Assert.AreEqual("AB1", field.value);
        }

        [Test]
        public void EditsWorkAtTheSelectionThroughHiddenInput()
        {
            UITextInput field = Field("F", 320, 200, true);
            field.SetValue("abcab");
            Focus(field);
            Assert.AreEqual(UITextInput.HiddenInputMarker, KeyboardText(), "hidden input shows the marker");
            Assert.AreEqual(0, field.selectionStart, "the whole value selected");
            Assert.AreEqual(5, field.selectionEnd);

            // With a limit of 5 and the caret before the last two of five, typing is refused.
            field.characterLimit = 5;
            Press(KeyCode.End);
            Press(KeyCode.LeftArrow);
            Press(KeyCode.LeftArrow);
            Assert.AreEqual(3, field.selectionEnd);
            Type("z");
            Assert.AreEqual("abcab", field.value, "refused at the limit");
            Assert.AreEqual(UITextInput.HiddenInputMarker, KeyboardText(), "the marker is put back");
            field.characterLimit = 6;
            Type("zz");
            Assert.AreEqual("abczab", field.value, "the text after the caret is never cut; the limit stops the rest");
            Assert.AreEqual(4, field.selectionEnd, "the caret after the insertion");
            field.characterLimit = 0;

            // Backspace at 0 and delete at the end do nothing; delete elsewhere takes the next character.
            Press(KeyCode.PageUp);
            Assert.AreEqual(UsedEvent, Press(KeyCode.Backspace));
            Assert.AreEqual("abczab", field.value, "backspace at 0");
            Press(KeyCode.PageDown);
            Press(KeyCode.Delete);
            Assert.AreEqual("abczab", field.value, "delete at the end");
            Press(KeyCode.Home);
            Press(KeyCode.Delete);
            Assert.AreEqual("bczab", field.value, "delete at 0");

            // Deleting the keyboard's marker is a backspace at the caret.
            Press(KeyCode.End);
            TestShell.KeyboardDeleteBackward();
            Assert.AreEqual("", KeyboardText());
            EndFrame();
            Assert.AreEqual("bcza", field.value);
            Assert.AreEqual(UITextInput.HiddenInputMarker, KeyboardText());

            // Cut and paste through the system clipboard.
            Press(KeyCode.Home);
            Press(KeyCode.RightArrow, ShiftBit);
            Press(KeyCode.RightArrow, ShiftBit);
            Assert.AreEqual(0, field.selectionStart);
            Assert.AreEqual(2, field.selectionEnd);
            Assert.AreEqual(UsedEvent, Press(KeyCode.X, ControlBit));
            Assert.AreEqual("za", field.value);
            Assert.AreEqual("bc", UITools.clipboardText);
            Press(KeyCode.End);
            Press(KeyCode.V, ControlBit);
            Assert.AreEqual("zabc", field.value);
            Assert.AreEqual(4, field.selectionEnd);
            Press(KeyCode.A, ControlBit);
            Press(KeyCode.C, ControlBit);
            Assert.AreEqual("zabc", UITools.clipboardText, "all selected and copied");
            Assert.AreEqual(KeyDown, Press(KeyCode.X), "a letter without control is not consumed");
            Assert.AreEqual("zabc", field.value);
        }

        [Test]
        public void ReturnSubmitsASingleLineOnceAndBreaksAMultiLineLabel()
        {
            UITextInput field = Field("F", 320, 200, true);
            field.SetValue("ab");
            List<string> heard = new List<string>();
            int changes = 0;
            UIEventCallback.Add(field.onChange, () => ++changes);
            UIEventCallback.Add(field.onSubmit, () =>
            {
                heard.Add(UICamera.currentScheme + " " + UICamera.currentKey + " " + (UITextInput.current == field));
                // A change raised while the submit list runs runs no change callbacks.
                field.SetValue(field.value + "c");
            });
            Focus(field);
            changes = 0;
            Assert.AreEqual(UsedEvent, Press(KeyCode.Return));
            CollectionAssert.AreEqual(new[] { "Controller Return True" }, heard);
            Assert.AreEqual(KeyCode.None, UICamera.currentKey, "no key after the submit");
            Assert.AreEqual("abc", field.value);
            Assert.AreEqual(0, changes, "no callbacks nest inside the submit");
            Assert.IsNull(UITextInput.current);

            field.label.maxLineCount = 0;
            field.label.SetOverflowMode(UITextWidget.OverflowMode.ResizeHeight);
            Press(KeyCode.End);
            Press(KeyCode.KeypadEnter);
            Assert.AreEqual("abc\n", field.value, "a multi-line label takes the line break");
            Assert.AreEqual(1, heard.Count, "and submits nothing");
            Assert.AreEqual(1, changes);
        }

        // One frame with the finger's whole tap; the point in pixels from the bottom left.
        static void QuickTap(float x, float y, double clock)
        {
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Began, x / 2, (Height - y) / 2, clock, 1);
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, x / 2, (Height - y) / 2, clock + 0.01, 1);
            EndFrame();
            TestHost.ShellTouchFrame();
        }

        // The frame the keyboard first shows in, the frames run one at a time.
        static int FrameKeyboardShows(Action firstFrames)
        {
            firstFrames();
            for (int i = 0; i < 4; ++i)
            {
                TestShell.RunLoopOnce();
                if (TestShell.KeyboardView() != null)
                    return Time.frameCount;
                EndFrame();
            }
            return -1;
        }

        [Test]
        public void ATapFocusesTheFieldAndTheKeyboardOpensOnTheNextFrame()
        {
            UITextInput field = Field("F", 320, 200, false);
            field.SetValue("ab");
            SelectFrameNoter noter = field.GetComponent<SelectFrameNoter>();
            int shown = FrameKeyboardShows(() => Tap(320, 200));
            Assert.IsTrue(field.isSelected, "a two-frame tap focuses: " + Heard());
            Assert.AreNotEqual(-1, noter.selectedIn);
            Assert.AreEqual(noter.selectedIn + 1, shown, "the keyboard opens the frame after focus");
            Assert.AreEqual("0|0|0|1|0|ab", TestShell.KeyboardView(), "single line, not secure, no autocorrection");
            Assert.IsTrue(UICamera.textInputFocused);

            UICamera.SetSelection(null, UIInputScheme.Touch);
            EndFrame();
            TestShell.RunLoopOnce();
            Assert.IsFalse(field.isSelected);
            Assert.IsNull(TestShell.KeyboardView(), "deselection closes the keyboard");
            Assert.AreEqual("ab", field.label.text);

            noter.selectedIn = -1;
            field.inputType = (int)UITextInput.InputType.AutoCorrect;
            shown = FrameKeyboardShows(() => QuickTap(320, 200, 300));
            Assert.IsTrue(field.isSelected, "a tap within one frame focuses");
            Assert.AreEqual(noter.selectedIn + 1, shown);
            Assert.AreEqual("0|0|0|0|0|ab", TestShell.KeyboardView(), "with autocorrection");

            // Typed on the keyboard, then its Done: the field submits and loses focus.
            int submits = 0;
            UIEventCallback.Add(field.onSubmit, () => ++submits);
            EndFrame();
            Type("c");
            Assert.AreEqual("abc", field.value);
            Assert.IsTrue(TestShell.KeyboardTap(0));
            EndFrame();
            EndFrame();
            Assert.AreEqual(1, submits);
            Assert.IsFalse(field.isSelected, "done ends the focus");
            Assert.IsNull(UICamera.selectedObject);
        }

        [Test]
        public void PressesAndDragsPlaceTheCaretUnderTheTouch()
        {
            UITextInput field = Field("F", 320, 200, true);
            field.SetValue("aaaa");
            Focus(field);
            // The centred "aaaa" has its caret stops at pixels 300, 310, 320, 330 and 340.
            Touch(0, TouchPhase.Began, 321, 200);
            Assert.AreEqual(2, field.selectionEnd, "the press puts the caret at the nearest stop");
            Assert.AreEqual(2, field.selectionStart);
            // Past the touch's drag threshold; beyond the text the nearest stop is its end.
            Touch(0, TouchPhase.Moved, 350, 200);
            Touch(0, TouchPhase.Moved, 380, 200);
            Touch(0, TouchPhase.Ended, 380, 200);
            Assert.AreEqual(2, field.selectionStart, "a drag moves only the end");
            Assert.AreEqual(4, field.selectionEnd, Heard());
            Assert.IsTrue(field.isSelected);

            // With a shift key held a press extends the selection.
            Key(KeyCode.LeftShift, true);
            Touch(0, TouchPhase.Began, 302, 200);
            Key(KeyCode.LeftShift, false);
            Touch(0, TouchPhase.Ended, 302, 200);
            Assert.AreEqual(2, field.selectionStart);
            Assert.AreEqual(0, field.selectionEnd);
        }

        [Test]
        public void StartMovesTheTabTargetIntoAKeyNavigatorAndInitTakesTheLabelsLooks()
        {
            GameObject next = Make("next", null);
            UITextInput plain = Make("plain", null).AddComponent<UITextInput>();
            plain.tabTarget = next;
            plain.value = "a\\nb";
            UITextWidget label = Make("label", Make("panel", null).AddComponent<UIPanel>().transform)
                .AddComponent<UITextWidget>();
            label.SetFontAsset(test.font);
            label.SetText("Name?");
            label.color = Color.yellow;
            label.alignment = UITextAlignment.Justified;
            label.SetPivot(UIPivot.TopRight);
            UITextInput field = label.gameObject.AddComponent<UITextInput>();
            field.label = label;
            TestHost.BeginLogCapture();
            EndFrame();
            string[] log = TestHost.EndLogCapture();

            Assert.AreSame(next, plain.GetComponent<UIKeyNavigator>().onDown);
            Assert.IsNull(plain.tabTarget);
            Assert.AreEqual("a\nb", plain.value, "the escaped line feed replaced at start");
            Assert.AreEqual("Name?", field.defaultText);
            Assert.AreEqual(Color.yellow, field.defaultColor);
            Assert.AreEqual((int)UIPivot.TopRight, field.labelPivot);
            Assert.AreEqual(UITextAlignment.Left, label.alignment, "a justified label is set to the left");
            Assert.IsFalse(label.encodingEnabled);
            Assert.AreEqual(1, Array.FindAll(log, line => line.Contains("justified")).Length, string.Join("\n", log));
        }

        [Test]
        public void APasswordShowsMasksAndOpensASecureKeyboard()
        {
            UITextInput field = Field("P", 320, 200, true);
            field.inputType = (int)UITextInput.InputType.Password;
            field.keyboardType = (int)KeyboardType.NumberPad;
            field.SetValue("abc");
            Assert.AreEqual("xxx", field.label.text, "the test font has no asterisk: the fallback mask");
            test.font.glyphSet.FindGlyph('*', true).penAdvance = 6;
            field.SetValue("abcd");
            Assert.AreEqual("****", field.label.text, "one asterisk per character");
            field.SetValue("abc");
            Focus(field);
            Assert.AreEqual("0|1|0|1|0|abc", TestShell.KeyboardView(),
                "single line, secure, the default type, no autocorrection, though hidden input was asked");
            Assert.AreEqual("***", field.label.text);
            Assert.AreEqual(3, field.cursorPosition, "the indices count characters of the value");
        }

        [Test]
        public void TheCaretBlinksOnRealTimeWhileTheGameIsPaused()
        {
            Assert.AreEqual(0, Time.timeScale, "the fixture pauses the game");
            UITextInput field = Field("F", 320, 200, true);
            field.SetValue("ab");
            Focus(field);
            UITextureWidget caret = field.GetCaret();
            Assert.IsNotNull(caret, "hidden input draws its own caret");
            Assert.AreEqual(UITextInput.CaretName, caret.name);
            Assert.AreSame(field.label.transform, caret.transform.parent);
            Assert.IsTrue(caret.geometry.hasGeometry, "written by the label's overlay");
            Assert.IsNotNull(field.blankTexture);
            Assert.AreEqual(2, field.blankTexture.width);

            // Frames of 0.04 s: 0.5 s has passed after the 13th frame.
            List<int> flips = new List<int>();
            bool was = caret.enabled;
            for (int frame = 1; frame <= 60; ++frame)
            {
                TestHost.DrivenFrameLoop(1, 0.04f);
                if (caret.enabled != was)
                {
                    flips.Add(frame);
                    was = caret.enabled;
                }
            }
            Assert.GreaterOrEqual(flips.Count, 4, "the caret blinks: " + string.Join(",", flips.ConvertAll(f => f.ToString()).ToArray()));
            for (int i = 1; i < flips.Count; ++i)
                Assert.AreEqual(13, flips[i] - flips[i - 1], "every 0.5 s of real time");

            // Disabling the field hides the caret and frees the texture.
            field.enabled = false;
            Assert.IsFalse(caret.enabled);
            Assert.IsNull(field.blankTexture);

            // Deselected while disabled, the field still closes its keyboard for the next one.
            UICamera.SetSelection(null, UIInputScheme.Touch);
            EndFrame();
            TestShell.RunLoopOnce();
            Assert.IsNull(TestShell.KeyboardView());
            UITextInput next = Field("G", 320, 100, false);
            QuickTap(320, 100, 700);
            Assert.IsTrue(next.isSelected);
            Assert.AreEqual("", next.value, "nothing of the closed keyboard's text");
        }

        [Test]
        public void TypedCharactersReachAFieldWithoutAKeyboard()
        {
            // On the frame focus arrives no keyboard is open yet: the engine's typed characters go in.
            UITextInput field = Field("F", 320, 200, false);
            TestInput.SetInputString("a\u0008b\uF701c");
            QuickTap(320, 200, 500);
            Assert.IsTrue(field.isSelected);
            Assert.AreEqual("abc", field.value, "control characters and the function-key codes are skipped");
            TestInput.SetInputString("");
        }

        [Test]
        public void SavedValuesOutliveTheProcessAndPasswordsAreNeverSaved()
        {
            string dataHome = Path.Combine(Path.GetTempPath(), "nerra-text-input-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(dataHome);
            try
            {
                ChildRun first = ChildRun.Start("save", dataHome, typeof(UITextInputChild));
                Assert.AreEqual("True", first.Notes["saved"], first.Output);
                Assert.AreEqual("False", first.Notes["secretSaved"], first.Output);
                Assert.AreEqual("1", first.Notes["warnings"], "one warning for the password field");

                ChildRun second = ChildRun.Start("load", dataHome, typeof(UITextInputChild));
                Assert.AreEqual("Ann", second.Notes["value"], "restored at start");
                Assert.AreEqual("", second.Notes["secret"], "the password field loads nothing");
                Assert.AreEqual("False", second.Notes["secretKey"], "and leaves no key");
                Assert.AreEqual("False", second.Notes["keyAfterEmpty"], "an empty value deletes the key");

                ChildRun third = ChildRun.Start("fallback", dataHome, typeof(UITextInputChild));
                Assert.AreEqual("a\nb", third.Notes["value"], "without a key: the initial value, unescaped");
            }
            finally
            {
                Directory.Delete(dataHome, true);
            }
        }
    }

    // Run only in a host started by the test above: does nothing in a plain run.
    [TestFixture]
    public class UITextInputChild
    {
        static string result;

        static void Note(string name, object value)
        {
            GameContentChild.WriteLine(result, "note", name, Convert.ToString(value));
        }

        static UITextInput Field(string savedAs, string value, bool password)
        {
            GameObject go = new GameObject("field " + savedAs);
            UITextInput field = go.AddComponent<UITextInput>();
            field.savedAs = savedAs;
            field.value = value;
            if (password)
                field.inputType = (int)UITextInput.InputType.Password;
            return field;
        }

        [Test]
        public void Run()
        {
            string caseName = Environment.GetEnvironmentVariable(ChildRun.CaseVariable);
            result = Environment.GetEnvironmentVariable(ChildRun.ResultVariable);
            if (string.IsNullOrEmpty(result) || (caseName != "save" && caseName != "load" && caseName != "fallback"))
                return;
            string home = Environment.GetEnvironmentVariable("NERRA_SCRIPT_HOST_DATA_HOME");
            TestHost.UsePlayerPrefsFile(Path.Combine(home, "TextInputPrefs"));
            TestHost.BeginLogCapture();
            UITextInput name = Field("Nick", "a\\nb", false);
            UITextInput secret = Field("Secret", "", true);
            TestHost.DrivenFrameLoop(1, 0.02f);
            if (caseName == "save")
            {
                name.SetValue("Ann");
                secret.SetValue("hunter2");
                secret.Submit();
                secret.SaveValue();
                PlayerPrefs.Save();
                Note("saved", PlayerPrefs.HasKey("Nick"));
                Note("secretSaved", PlayerPrefs.HasKey("Secret"));
            }
            else if (caseName == "load")
            {
                Note("value", name.value);
                Note("secret", secret.value);
                Note("secretKey", PlayerPrefs.HasKey("Secret"));
                name.SetValue("");
                name.Submit();
                PlayerPrefs.Save();
                Note("keyAfterEmpty", PlayerPrefs.HasKey("Nick"));
            }
            else
            {
                Note("value", name.value);
            }
            int warnings = 0;
            foreach (string line in TestHost.EndLogCapture())
            {
                if (line.Contains(UITextInput.PasswordNotSavedText))
                    ++warnings;
            }
            Note("warnings", warnings);
            TestHost.UsePlayerPrefsFile("");
        }
    }
}
