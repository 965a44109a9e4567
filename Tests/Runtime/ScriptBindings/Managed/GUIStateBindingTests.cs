using System;
using System.Collections.Generic;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Runs the test's action in its OnGUI.
    public class GUIProbe : MonoBehaviour
    {
        public static Action<GUIProbe> onGUI;

        void OnGUI()
        {
            if (onGUI != null)
                onGUI(this);
        }
    }

    static class Hidden
    {
        const BindingFlags Any = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.Instance;

        public static object Call(Type type, object target, string name, params object[] arguments)
        {
            try
            {
                return type.GetMethod(name, Any).Invoke(target, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        public static object Get(Type type, object target, string name)
        {
            PropertyInfo property = type.GetProperty(name, Any);
            if (property != null)
                return property.GetValue(target, null);
            return type.GetField(name, Any).GetValue(target);
        }

        public static void Set(Type type, string name, object value)
        {
            type.GetProperty(name, Any).SetValue(null, value, null);
        }

        public static Event FromPointer(IntPtr pointer)
        {
            ConstructorInfo constructor = typeof(Event).GetConstructor(BindingFlags.NonPublic | BindingFlags.Instance,
                null, new[] { typeof(IntPtr) }, null);
            try
            {
                return (Event)constructor.Invoke(new object[] { pointer });
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        public static IntPtr Pointer(Event e)
        {
            return (IntPtr)Get(typeof(Event), e, "m_Ptr");
        }

        public static void Cleanup(Event e)
        {
            Call(typeof(Event), e, "Cleanup");
        }
    }

    [TestFixture]
    public class EventRecordTests
    {
        [Test]
        public void ANewEventReadsIgnoreAndEmptyFields()
        {
            Event e = new Event();
            Assert.AreEqual(EventType.Ignore, e.rawType);
            Assert.AreEqual(EventType.Ignore, e.type);
            Assert.AreEqual(0, e.button);
            Assert.AreEqual(0, e.clickCount);
            Assert.AreEqual("", e.commandName);
            e.Use();
            Assert.AreEqual(EventType.Used, e.rawType);
            e.keyCode = (KeyCode)70000;
            Assert.AreEqual(4464, (int)e.keyCode);
            e.character = '\u20ac';
            Assert.AreEqual('\u20ac', e.character);
            e.mousePosition = new Vector2(3.5f, -2.0f);
            e.delta = new Vector2(-1.0f, 7.0f);
            Assert.AreEqual(3.5f, e.mousePosition.x);
            Assert.AreEqual(-2.0f, e.mousePosition.y);
            Assert.AreEqual(7.0f, e.delta.y);
            e.commandName = "Copy";
            Assert.AreEqual("Copy", e.commandName);
            e.commandName = null;
            Assert.AreEqual("", e.commandName);
        }

        [Test]
        public void ACopyIsIndependentAndOutlivesItsSource()
        {
            Event source = new Event();
            source.commandName = "Copy";
            source.button = 2;
            Event copy = new Event(source);
            source.button = 1;
            Assert.AreEqual(2, copy.button);
            Hidden.Cleanup(source);
            Assert.AreEqual("Copy", copy.commandName);
            // The address went with the record: a second release frees nothing, a read raises.
            Assert.AreEqual(IntPtr.Zero, Hidden.Pointer(source));
            Hidden.Cleanup(source);
            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => { EventType t = source.rawType; });
            Assert.AreEqual("GetRef", raised.Message);
            Assert.Throws<NullReferenceException>(() => new Event(source));
            Assert.Throws<ArgumentException>(() => new Event((Event)null));
        }

        [Test]
        public void OnlyLiveRecordsCanBeWrappedOrMadeCurrent()
        {
            NullReferenceException raised = Assert.Throws<NullReferenceException>(
                () => Hidden.FromPointer(new IntPtr(0x12345678)));
            Assert.AreEqual("GetRef", raised.Message);
            Assert.Throws<NullReferenceException>(() => Hidden.FromPointer(IntPtr.Zero));
            Assert.Throws<NullReferenceException>(
                () => Hidden.Call(typeof(Event), null, "Internal_SetNativeEvent", new IntPtr(0x12345678)));

            // A freed record is no longer live.
            Event gone = new Event();
            IntPtr stale = Hidden.Pointer(gone);
            Hidden.Cleanup(gone);
            Assert.Throws<NullReferenceException>(() => Hidden.FromPointer(stale));

            // A live one is wrapped, and the wrapper never frees it.
            Event owner = new Event();
            owner.button = 5;
            Event wrapper = Hidden.FromPointer(Hidden.Pointer(owner));
            Assert.AreEqual(5, wrapper.button);
            wrapper = null;
            GC.Collect();
            GC.WaitForPendingFinalizers();
            Assert.AreEqual(5, owner.button);
        }

        [Test]
        public void PopEventOnAnEmptyQueueKeepsTheFields()
        {
            Event e = new Event();
            while (Event.PopEvent(e))
            {
            }
            e.button = 3;
            e.type = EventType.KeyDown;
            Assert.IsFalse(Event.PopEvent(e));
            Assert.AreEqual(3, e.button);
            Assert.AreEqual(EventType.KeyDown, e.rawType);
        }
    }

    [TestFixture]
    public class EventScriptSideTests
    {
        struct KeyCase
        {
            public string description;
            public int modifiers;
            public char character;
            public int keyCode;
            public bool logs;

            public KeyCase(string description, int modifiers, char character, int keyCode, bool logs)
            {
                this.description = description;
                this.modifiers = modifiers;
                this.character = character;
                this.keyCode = keyCode;
                this.logs = logs;
            }
        }

        [Test]
        public void FromKeyDescriptionReadsPrefixesNamesAndCharacters()
        {
            KeyCase[] cases = {
                new KeyCase(null, 0, '\0', 0, false),
                new KeyCase("", 0, '\0', 0, false),
                new KeyCase("^#a", 3, '\0', 97, false),
                new KeyCase("a", 0, 'a', 97, false),
                new KeyCase("A", 0, 'a', 97, false),
                new KeyCase("$x", 0, '\0', 0, true),
                new KeyCase("^&", 6, '\0', 0, true),
                new KeyCase("return", 0, '\n', 13, false),
                new KeyCase("space", 0, ' ', 32, false),
                new KeyCase("%[enter]", 8, '\n', 271, false),
                new KeyCase("[3]", 0, '3', 259, false),
                new KeyCase("#UP", 65, '\0', 273, false),
                new KeyCase("pgdown", 64, '\0', 281, false),
                new KeyCase("f15", 64, '\0', 296, false),
                new KeyCase("tab", 0, '\0', 9, false),
                new KeyCase("&insert", 68, '\0', 277, false),
                new KeyCase("leftshift", 0, '\0', 304, false),
            };
            foreach (KeyCase c in cases)
            {
                Event e = null;
                string[] log = Logged.During(() => e = Event.FromKeyDescription(c.description));
                string name = c.description ?? "null";
                Assert.AreEqual(EventType.KeyDown, e.rawType, name);
                Assert.AreEqual(c.modifiers, (int)e.modifiers, name);
                Assert.AreEqual(c.character, e.character, name);
                Assert.AreEqual(c.keyCode, (int)e.keyCode, name);
                Assert.AreEqual(c.logs, log.Length > 0, name + ": " + string.Join("\n", log));
            }
        }

        [Test]
        public void FlagsEqualityHashAndText()
        {
            Event e = new Event();
            e.shift = true;
            e.numeric = true;
            Assert.AreEqual(EventModifiers.Shift | EventModifiers.Numeric, e.modifiers);
            e.numeric = false;
            Assert.IsTrue(e.shift);
            Assert.IsFalse(e.functionKey);
            Assert.IsNull(typeof(Event).GetProperty("functionKey").GetSetMethod(true));
            e.mouseRay = new Ray(Vector3.zero, Vector3.forward);
            Assert.AreEqual(Vector3.up, e.mouseRay.origin);
            Assert.AreEqual(Vector3.up, e.mouseRay.direction);

            Event layout = new Event();
            layout.type = EventType.Layout;
            Event otherLayout = new Event(layout);
            Assert.IsFalse(layout.Equals(otherLayout));
            Assert.IsTrue(layout.Equals(layout));
            Assert.IsFalse(layout.Equals(null));
            Assert.AreEqual(37, layout.GetHashCode());

            Event a = Event.FromKeyDescription("#a");
            Event b = Event.FromKeyDescription("#a");
            Assert.IsTrue(a.Equals(b));
            Assert.AreEqual((97 * 37) | 1, a.GetHashCode());
            Assert.IsFalse(a.Equals(Event.FromKeyDescription("#b")));
            Assert.IsTrue(a.isKey);
            Assert.IsFalse(a.isMouse);
            StringAssert.Contains("KeyDown", a.ToString());
            StringAssert.Contains("Shift", a.ToString());
            Event down = new Event();
            down.type = EventType.MouseDown;
            down.mousePosition = new Vector2(1, 2);
            Event same = new Event(down);
            Assert.IsTrue(down.Equals(same));
            Assert.IsTrue(down.isMouse);
            StringAssert.Contains("MouseDown", down.ToString());
            Event command = new Event();
            command.type = EventType.ExecuteCommand;
            command.commandName = "Paste";
            StringAssert.Contains("Paste", command.ToString());
            Assert.AreEqual("Layout", layout.ToString());
        }

        [Test]
        public void AbortEndsAPassDirectlyOrAsInnerException()
        {
            Func<Exception, bool> end = x => (bool)Hidden.Call(typeof(GUIUtility), null, "EndGUIFromException", x);
            Assert.IsTrue(end(new AbortGUIException()));
            Assert.IsTrue(end(new Exception("outer", new AbortGUIException())));
            Assert.IsFalse(end(new ArgumentException("other")));
            Assert.IsFalse(end(null));
            Assert.AreEqual(unchecked((int)0x80131500), new AbortGUIException().HResult);
        }
    }

    [TestFixture]
    public class GUIStateBindingTests
    {
        GameObject holder;
        readonly List<string> notes = new List<string>();

        [SetUp]
        public void Make()
        {
            holder = new GameObject("gui");
            holder.AddComponent<GUIProbe>();
            notes.Clear();
            GUIUtility.hotControl = 0;
            GUIUtility.keyboardControl = 0;
        }

        [TearDown]
        public void Drop()
        {
            GUIProbe.onGUI = null;
            NerraEngine.Object.DestroyImmediate(holder);
            GUIUtility.hotControl = 0;
        }

        static bool Button(Rect rect)
        {
            return (bool)Hidden.Call(typeof(GUI), null, "DoButton", rect, new GUIContent("b"), IntPtr.Zero);
        }

        [Test]
        public void TheStateIsResetForEachOnGUI()
        {
            GUIProbe.onGUI = probe =>
            {
                notes.Add(GUI.depth + " " + GUI.enabled + " " + GUI.changed + " " + GUI.color.r + " "
                    + Hidden.Call(typeof(GUIUtility), null, "Internal_GetGUIDepth") + " " + (int)Event.current.rawType);
                GUI.depth = 4;
                GUI.enabled = false;
                GUI.changed = true;
                GUI.color = new Color(0.25f, 0.5f, 0.75f, 1.0f);
                notes.Add(GUI.depth + " " + GUI.enabled + " " + GUI.changed + " " + GUI.color.g);
            };
            // A repaint: the layout pass, then the repaint itself.
            TestHost.GUIEvent(7, 0, 0, 0);
            CollectionAssert.AreEqual(new[] { "1 True False 1 1 8", "4 False True 0.5", "1 True False 1 1 7",
                "4 False True 0.5" }, notes);
            Assert.AreEqual(0, Hidden.Call(typeof(GUIUtility), null, "Internal_GetGUIDepth"));
            Assert.IsTrue((bool)Hidden.Get(typeof(GUI), null, "usePageScrollbars"));
        }

        [Test]
        public void ADisabledGUIFiltersTheTypeButNotTheRawType()
        {
            GUIProbe.onGUI = probe =>
            {
                if (Event.current.rawType == EventType.Layout)
                    return;
                GUI.enabled = false;
                notes.Add((int)Event.current.type + " " + (int)Event.current.rawType);
                GUI.enabled = true;
                notes.Add((int)Event.current.type + " " + Event.current.GetTypeForControl(1));
            };
            TestHost.GUIEvent(0, 5, 5, 0);
            CollectionAssert.AreEqual(new[] { "11 0", "0 0" }, notes);
        }

        [Test]
        public void ControlIDsAreStableAndTypeTwelveGivesMinusOne()
        {
            GUIProbe.onGUI = probe =>
            {
                notes.Add(GUIUtility.GetControlID(1, 1) + " " + GUIUtility.GetControlID(2, 1, new Rect(0, 0, 1, 1)));
            };
            // Each event's layout pass and the event's own pass.
            TestHost.GUIEvent(7, 0, 0, 0);
            TestHost.GUIEvent(12, 0, 0, 0);
            Assert.AreEqual(notes[0], notes[1]);
            Assert.AreEqual(notes[0], notes[2]);
            Assert.AreEqual("-1 -1", notes[3]);
            int permanent = GUIUtility.GetPermanentControlID();
            Assert.AreEqual(permanent + 1, GUIUtility.GetControlID(1, 1));
            Assert.AreEqual(permanent + 2, GUIUtility.GetPermanentControlID());
        }

        [Test]
        public void AButtonPressedInsideAndReleasedOutsideDoesNotClick()
        {
            Rect rect = new Rect(10, 10, 100, 20);
            GUIProbe.onGUI = probe =>
            {
                bool clicked = Button(rect);
                if (Event.current.rawType != EventType.Layout)
                    notes.Add(clicked + " " + GUI.changed + " " + GUIUtility.hotControl);
            };
            Assert.AreEqual(12, TestHost.GUIEvent(0, 20, 15, 0));
            Assert.AreEqual(12, TestHost.GUIEvent(1, 300, 15, 0));
            Assert.AreEqual(0, GUIUtility.hotControl);
            Assert.AreEqual(12, TestHost.GUIEvent(0, 20, 15, 0));
            Assert.AreEqual(12, TestHost.GUIEvent(1, 20, 15, 0));
            Assert.AreEqual("False False 0", notes[1]);
            Assert.AreEqual("True True 0", notes[3]);
            Assert.AreNotEqual("0", notes[0].Split(' ')[2]);
        }

        [Test]
        public void SpaceClicksTheFocusedButtonAndAToggleFlips()
        {
            Rect rect = new Rect(0, 0, 50, 50);
            int buttonID = 0;
            GUIProbe.onGUI = probe =>
            {
                buttonID = GUIUtility.GetControlID(2001146706, 0);
                // The button's id is the next one after the probe's own request; focused in the layout pass.
                if (Event.current.rawType == EventType.Layout)
                    GUIUtility.keyboardControl = buttonID + 1;
                bool clicked = Button(rect);
                if (Event.current.rawType != EventType.Layout)
                    notes.Add("button " + clicked);
            };
            Assert.AreEqual(12, TestHost.GUIEvent(4, 0, 0, 32));
            Assert.AreEqual(11, TestHost.GUIEvent(11, 0, 0, 32));
            CollectionAssert.AreEqual(new[] { "button True", "button False" }, notes);

            notes.Clear();
            int toggleID = GUIUtility.GetPermanentControlID();
            GUIProbe.onGUI = probe =>
            {
                bool value = (bool)Hidden.Call(typeof(GUI), null, "DoToggle", rect, toggleID, true,
                    new GUIContent("t"), IntPtr.Zero);
                if (Event.current.rawType != EventType.Layout)
                    notes.Add(value + " " + GUI.changed);
            };
            TestHost.GUIEvent(0, 5, 5, 0);
            TestHost.GUIEvent(1, 5, 5, 0);
            CollectionAssert.AreEqual(new[] { "True False", "False True" }, notes);
        }

        [Test]
        public void NamedControlsAndFocus()
        {
            // The names live with the keyboard state between passes: focused from the pass after the layout.
            GUIProbe.onGUI = probe =>
            {
                GUI.SetNextControlName("Field");
                int id = GUIUtility.GetControlID(9, 1);
                if (Event.current.rawType == EventType.Layout)
                    return;
                GUI.FocusControl("Field");
                notes.Add(id + " " + GUIUtility.keyboardControl + " " + GUI.GetNameOfFocusedControl());
                GUI.FocusControl("none");
                notes.Add(GUIUtility.keyboardControl + " [" + GUI.GetNameOfFocusedControl() + "]");
            };
            TestHost.GUIEvent(7, 0, 0, 0);
            Assert.AreEqual(2, notes.Count);
            string[] first = notes[0].Split(' ');
            Assert.AreEqual(first[0], first[1]);
            Assert.AreEqual("Field", first[2]);
            Assert.AreEqual("0 []", notes[1]);
            Assert.IsFalse(GUIUtility.hasModalWindow);
        }

        [Test]
        public void TooltipsAreNullWhenUnsetOrEmpty()
        {
            GUIProbe.onGUI = probe =>
            {
                if (Event.current.rawType == EventType.Layout)
                    return;
                notes.Add(Tips());
                SetTip("hint \u20ac");
                notes.Add(Tips());
                SetTip("");
                notes.Add(Tips());
                SetTip(null);
                notes.Add(GUI.tooltip.Length.ToString());
                Hidden.Call(typeof(GUI), null, "DoLabel", new Rect(0, 0, 10, 10), new GUIContent("l", "over"), IntPtr.Zero);
                notes.Add(Tips());
            };
            TestHost.GUIEvent(7, 5, 5, 0);
            TestHost.GUIEvent(0, 5, 5, 0);
            CollectionAssert.AreEqual(new[] { "null null", "hint \u20ac hint \u20ac", "null null", "0", "over over",
                "null null", "hint \u20ac hint \u20ac", "null null", "0", "null null" }, notes);
        }

        [Test]
        public void ANullContentWarnsAndActsAsEmpty()
        {
            GUIProbe.onGUI = probe =>
                Hidden.Call(typeof(GUI), null, "DoLabel", new Rect(0, 0, 10, 10), null, IntPtr.Zero);
            string[] log = Logged.During(() => TestHost.GUIEvent(7, 5, 5, 0));
            Assert.IsTrue(Array.Exists(log, line => line.Contains("GUIContent is null. Use GUIContent.none.")),
                string.Join("\n", log));
        }

        [Test]
        public void FlagsAndTheCopyBuffer()
        {
            GUIUtility.hotControl = 42;
            Assert.AreEqual(42, GUIUtility.hotControl);
            GUIUtility.hotControl = 0;
            Hidden.Set(typeof(GUIUtility), "mouseUsed", true);
            Assert.IsTrue((bool)Hidden.Get(typeof(GUIUtility), null, "mouseUsed"));
            Hidden.Set(typeof(GUIUtility), "mouseUsed", false);
            Hidden.Set(typeof(GUIUtility), "textFieldInput", true);
            Assert.IsTrue((bool)Hidden.Get(typeof(GUIUtility), null, "textFieldInput"));
            Hidden.Set(typeof(GUIUtility), "textFieldInput", false);
            Assert.IsFalse((bool)Hidden.Get(typeof(GUIUtility), null, "textFieldInput"));
            Hidden.Set(typeof(GUIUtility), "systemCopyBuffer", "copied \u00e9");
            Assert.AreEqual("copied \u00e9", Hidden.Get(typeof(GUIUtility), null, "systemCopyBuffer"));
            // Setting the keyboard control leaves window focus alone; the three empty calls do nothing.
            GUIUtility.keyboardControl = 7;
            Assert.AreEqual(7, GUIUtility.keyboardControl);
            Hidden.Call(typeof(GUIUtility), null, "UpdateUndoName");
            Hidden.Call(typeof(GUIUtility), null, "Internal_ExitGUI");
            Hidden.Call(typeof(GUI), null, "InternalRepaintEditorWindow");
            GUIUtility.keyboardControl = 0;
        }

        [Test]
        public void TheCurrentEventCanBeReplacedAndRestored()
        {
            TestHost.GUIEvent(8, 0, 0, 0);
            Event master = Event.current;
            Assert.IsNotNull(master);
            Event own = new Event();
            own.type = EventType.KeyDown;
            Event.current = own;
            GUI.enabled = false;
            Assert.AreEqual(EventType.Ignore, Event.current.type);
            GUI.enabled = true;
            // Freeing the current record puts the state back on its own; the next event makes the master current.
            Hidden.Cleanup(own);
            Event.current = null;
            Assert.AreSame(master, Event.current);
            Assert.AreEqual(7, TestHost.GUIEvent(7, 0, 0, 0));
            Assert.AreSame(master, Event.current);
        }

        static string Tips()
        {
            object tip = Hidden.Call(typeof(GUI), null, "Internal_GetTooltip");
            object mouse = Hidden.Call(typeof(GUI), null, "Internal_GetMouseTooltip");
            return (tip ?? "null") + " " + (mouse ?? "null");
        }

        static void SetTip(string text)
        {
            Hidden.Call(typeof(GUI), null, "Internal_SetTooltip", text);
        }
    }
}
