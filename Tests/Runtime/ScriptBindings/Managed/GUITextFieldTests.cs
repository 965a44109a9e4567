using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Text fields over real player-loop frames: touches through the shell reach them as mouse downs, the shell's
    // keyboard opens, is typed into and reports done, and each repaint takes its text.
    [TestFixture]
    public class GUITextFieldTests
    {
        // Touch points (view points) and the fields under them (GUI pixels, twice the points).
        static readonly Rect FieldA = new Rect(20, 20, 200, 40), FieldB = new Rect(20, 100, 200, 40);
        const float AX = 30, AY = 20, BX = 30, BY = 60;

        GameObject holder;
        double touchTime = 10;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [SetUp]
        public void MakeProbe()
        {
            holder = new GameObject("text field probe");
            holder.AddComponent<GUIProbe>();
            GUIUtility.keyboardControl = 0;
            GUIUtility.hotControl = 0;
            GUIUtility.systemCopyBuffer = "";
            TestHost.DrivenFrameLoop(1, 0.02f);
        }

        [TearDown]
        public void Drop()
        {
            GUIProbe.onGUI = null;
            if (TestShell.KeyboardView() != null)
                TestShell.KeyboardTap(0);
            NerraEngine.Object.DestroyImmediate(holder);
            foreach (NerraEngine.Object thing in made)
                if (thing != null)
                    NerraEngine.Object.DestroyImmediate(thing);
            made.Clear();
            GUIUtility.keyboardControl = 0;
            GUIUtility.hotControl = 0;
            GUIUtility.systemCopyBuffer = "";
            // The last touched field's id lasts for the run: the other fixtures see the start value.
            Hidden.Set(typeof(GUI), "keyboardTextFieldId", -1);
            TestHost.ShellTouchFrame();
            TestHost.ShellTouchFrame();
        }

        static void Frame()
        {
            TestHost.DrivenFrameLoop(1, 0.02f);
        }

        // A tap: the finger down for one frame, up the next; the keyboard's views appear on the run loop.
        void Tap(float x, float y)
        {
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Began, x, y, touchTime, 1);
            Frame();
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, x, y, touchTime + 0.05, 1);
            touchTime += 1;
            Frame();
            TestShell.RunLoopOnce();
        }

        static int KeyboardTextFieldId()
        {
            return (int)Hidden.Get(typeof(GUI), null, "keyboardTextFieldId");
        }

        static TextEditor EditorOf(int id)
        {
            return (TextEditor)GUIUtility.QueryStateObject(typeof(TextEditor), id);
        }

        [Test]
        public void ATouchedFieldFollowsTheKeyboardUntilItIsDone()
        {
            string value = "Ryu";
            List<string> repaints = new List<string>();
            GUIProbe.onGUI = probe =>
            {
                value = GUI.TextField(FieldA, value, 8);
                if (Event.current.type == EventType.Repaint)
                    repaints.Add(value + (GUI.changed ? " changed" : ""));
            };
            Frame();
            Assert.IsNull(TestShell.KeyboardView(), "no keyboard before a touch");
            Tap(AX, AY);
            Assert.AreEqual("0|0|0|0|0|Ryu", TestShell.KeyboardView(), "one line, not secure, default, corrected");
            int id = KeyboardTextFieldId();
            Assert.AreEqual(id, GUIUtility.keyboardControl);
            Assert.IsNotNull(EditorOf(id).keyboard);

            TestShell.KeyboardType(" Hayabusa");
            repaints.Clear();
            Frame();
            Frame();
            CollectionAssert.AreEqual(new[] { "Ryu Haya", "Ryu Haya" }, repaints, "cut to 8, not changed yet");

            Assert.IsTrue(TestShell.KeyboardTap(0));
            TestShell.KeyboardType("ignored");
            repaints.Clear();
            Frame();
            Frame();
            CollectionAssert.AreEqual(new[] { "Ryu Haya changed", "Ryu Haya" }, repaints, "changed in one repaint");
            Assert.IsNull(EditorOf(id).keyboard);
        }

        [Test]
        public void ATextLongerThanTheLimitComesBackCutInEveryEvent()
        {
            List<string> seen = new List<string>();
            GUIProbe.onGUI = probe => seen.Add((int)Event.current.type + " " + GUI.TextField(FieldA, "abcdefghijk", 4));
            Frame();
            CollectionAssert.AreEqual(new[] { "8 abcd", "7 abcd" }, seen);
            Assert.IsNull(TestShell.KeyboardView());
        }

        [Test]
        public void TouchingAnotherFieldTakesTheKeyboardFromTheFirst()
        {
            string a = "first", b = "second";
            GUIProbe.onGUI = probe =>
            {
                a = GUI.TextField(FieldA, a);
                b = GUI.TextField(FieldB, b);
            };
            Tap(AX, AY);
            int idA = KeyboardTextFieldId();
            TestShell.KeyboardType(" A");
            Frame();
            Assert.AreEqual("first A", a);

            Tap(BX, BY);
            int idB = KeyboardTextFieldId();
            Assert.AreNotEqual(idA, idB);
            Assert.AreEqual(idB, GUIUtility.keyboardControl);
            Assert.IsNull(EditorOf(idA).keyboard, "A let go of its keyboard");
            Assert.IsNotNull(EditorOf(idB).keyboard);
            Assert.AreEqual("0|0|0|0|0|second", TestShell.KeyboardView());
            TestShell.KeyboardType(" B");
            Frame();
            Assert.AreEqual("second B", b);
            Assert.AreEqual("first A", a, "A no longer follows the keyboard");
        }

        [Test]
        public void EachFormOpensTheKeyboardOfItsOwnKind()
        {
            GUIStyle style = null;
            GUIContent image = new GUIContent("content");
            var forms = new[]
            {
                new { name = "TextField (text)", view = "0|0", call = (Func<string>)(() => GUI.TextField(FieldA, "t")) },
                new { name = "TextField (maxLength)", view = "0|0", call = (Func<string>)(() => GUI.TextField(FieldA, "t", 5)) },
                new { name = "TextField (style)", view = "0|0", call = (Func<string>)(() => GUI.TextField(FieldA, "t", style)) },
                new { name = "TextField (maxLength, style)", view = "1|0", call = (Func<string>)(() => GUI.TextField(FieldA, "t", 5, style)) },
                new { name = "TextArea (text)", view = "1|0", call = (Func<string>)(() => GUI.TextArea(FieldA, "t")) },
                new { name = "TextArea (maxLength)", view = "1|0", call = (Func<string>)(() => GUI.TextArea(FieldA, "t", 5)) },
                new { name = "TextArea (style)", view = "1|0", call = (Func<string>)(() => GUI.TextArea(FieldA, "t", style)) },
                new { name = "TextArea (maxLength, style)", view = "0|0", call = (Func<string>)(() => GUI.TextArea(FieldA, "t", 5, style)) },
                new { name = "TextArea (content)", view = "0|0", call = (Func<string>)(() => GUI.TextArea(FieldA, image, 5, style)) },
                new { name = "PasswordField", view = "0|1", call = (Func<string>)(() => GUI.PasswordField(FieldA, "t", '*')) },
            };
            foreach (var form in forms)
            {
                string result = null;
                var call = form.call;
                GUIProbe.onGUI = probe =>
                {
                    style = GUI.skin.textField;
                    result = call();
                };
                Tap(AX, AY);
                string view = TestShell.KeyboardView();
                Assert.IsNotNull(view, form.name);
                StringAssert.StartsWith(form.view + "|0|0|0|", view, form.name);
                StringAssert.EndsWith(form.name == "TextArea (content)" ? "|conte" : "|t", view, form.name);
                Assert.AreEqual(form.name == "TextArea (content)" ? "conte" : "t", result, form.name);
                Assert.IsTrue(TestShell.KeyboardTap(0), form.name);
                Frame();
            }
        }

        [Test]
        public void AMaskedEmptyPasswordIsEmptyInEveryEvent()
        {
            List<string> seen = new List<string>();
            GUIProbe.onGUI = probe =>
            {
                string empty = (string)Hidden.Call(typeof(GUI), null, "MaskedText", "", '*');
                string masked = (string)Hidden.Call(typeof(GUI), null, "MaskedText", "abc", '*');
                seen.Add((int)Event.current.type + " [" + empty + "] " + masked);
            };
            foreach (int type in new[] { 0, 1, 3, 4, 7 })
                TestHost.GUIEvent(type, 5, 5, 0);
            CollectionAssert.AreEqual(new[] { "8 [] abc", "0 [] ***", "8 [] abc", "1 [] abc", "8 [] abc", "3 [] abc",
                "8 [] abc", "4 [] abc", "8 [] abc", "7 [] ***" }, seen);
        }

        [Test]
        public void APasswordFieldReturnsThePasswordAndTheKeyboardsTextWhenDone()
        {
            string password = "ab";
            List<string> repaints = new List<string>();
            GUIProbe.onGUI = probe =>
            {
                password = GUI.PasswordField(FieldA, password, '*');
                if (Event.current.type == EventType.Repaint)
                    repaints.Add(password + (GUI.changed ? " changed" : ""));
            };
            Tap(AX, AY);
            Assert.AreEqual("0|1|0|0|0|ab", TestShell.KeyboardView(), "a secure keyboard with the real password");
            TestShell.KeyboardType("cd");
            repaints.Clear();
            Frame();
            CollectionAssert.AreEqual(new[] { "ab" }, repaints, "the password until the keyboard is done");

            // Its editor refuses the copy buffer.
            TextEditor editor = EditorOf(KeyboardTextFieldId());
            Assert.IsTrue(editor.isPassword);
            GUIUtility.systemCopyBuffer = "kept";
            editor.SelectEverything();
            editor.CopySelection();
            Assert.IsFalse(editor.CutSelection());
            Assert.AreEqual("kept", GUIUtility.systemCopyBuffer);

            Assert.IsTrue(TestShell.KeyboardTap(0));
            repaints.Clear();
            Frame();
            Frame();
            CollectionAssert.AreEqual(new[] { "abcd changed", "abcd" }, repaints);
        }
    
        // The field draws only the mask, also while the keyboard holds the real text: each '*' glyph where the
        // password's characters would stand and none of the password's own glyphs; the call answers the password.
        [Test]
        public void APasswordFieldDrawsOnlyTheMask()
        {
            GUIStyle plain = new GUIStyle();
            TestGUIStyle.SetLayout(plain, 0, false, 0, 0);
            plain.normal.textColor = Color.white;
            string answered = null;
            Action field = () => answered = GUI.PasswordField(FieldA, "ab", '*', plain);
            foreach (bool typed in new[] { false, true })
            {
                if (typed)
                {
                    GUIProbe.onGUI = probe => field();
                    Tap(AX, AY);
                    TestShell.KeyboardType("cd");
                }
                Color32[] pixels = GUIReadback.Repaint(made, 0, 0, null, field);
                string what = typed ? "typed" : "untouched";
                Assert.AreEqual("ab", answered, what);
                string mask = typed ? "****" : "**", real = typed ? "abcd" : "ab";
                Color32[] maskGlyphs = GUIReadback.Glyphs(mask, 20, 20), realGlyphs = GUIReadback.Glyphs(real, 20, 20);
                Assert.AreEqual(0, GUIReadback.Differing(maskGlyphs, pixels), what + ": the mask glyphs");
                // Where the password's glyphs would cover and the mask's do not, the field stays dark.
                int checkedPixels = 0, lit = 0;
                for (int i = 0; i < pixels.Length; ++i)
                    if (realGlyphs[i].r > 128 && maskGlyphs[i].r == 0)
                    {
                        ++checkedPixels;
                        if (pixels[i].r > 8)
                            ++lit;
                    }
                Assert.Greater(checkedPixels, 20, what);
                Assert.AreEqual(0, lit, what + ": no glyph of the password is drawn");
            }
        }
    }
}
