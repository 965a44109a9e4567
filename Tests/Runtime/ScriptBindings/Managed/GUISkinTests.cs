using System;
using System.Collections.Generic;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Skins: the name table with its fixed and custom names in any case, the fresh styles of empty slots, the
    // error style, the font and the current skin, the settings, the cursor's blink, and the built-in skin slots.
    [TestFixture]
    public class GUISkinTests
    {
        const BindingFlags Any = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.Instance;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [TearDown]
        public void Drop()
        {
            typeof(GUISkin).GetField("current", Any).SetValue(null, null);
            typeof(GUISkin).GetField("m_SkinChanged", Any).SetValue(null, null);
            Invoke(typeof(GUIStyle), "SetDefaultFont", new object[] { null });
            foreach (NerraEngine.Object thing in made)
                if (thing != null)
                    NerraEngine.Object.DestroyImmediate(thing);
            made.Clear();
        }

        static object Invoke(object target, string name, params object[] arguments)
        {
            Type type = target as Type ?? target.GetType();
            try
            {
                return type.GetMethod(name, Any).Invoke(target is Type ? null : target, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        GUISkin NewSkin()
        {
            GUISkin skin = new GUISkin();
            made.Add(skin);
            return skin;
        }

        static GUIStyle Named(string name)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            return style;
        }

        static readonly string[] FixedNames =
        {
            "box", "button", "toggle", "label", "textfield", "textarea", "window", "horizontalslider",
            "horizontalsliderthumb", "verticalslider", "verticalsliderthumb", "horizontalscrollbar",
            "horizontalscrollbarthumb", "horizontalscrollbarleftbutton", "horizontalscrollbarrightbutton",
            "verticalscrollbar", "verticalscrollbarthumb", "verticalscrollbarupbutton", "verticalscrollbardownbutton",
            "scrollview",
        };

        [Test]
        public void TheTableHoldsTheFixedAndCustomNamesInAnyCase()
        {
            GUISkin skin = NewSkin();
            Assert.IsNotNull(skin.settings);
            Assert.AreEqual(1, skin.customStyles.Length, "one null custom entry");
            Assert.IsNull(skin.customStyles[0]);
            GUIStyle first = Named("First Custom"), second = Named("second");
            skin.customStyles = new[] { first, null, second };
            Assert.AreSame(first, skin.GetStyle("first custom"));
            Assert.AreSame(first, skin.GetStyle("FIRST CUSTOM"));
            Assert.AreSame(second, skin.GetStyle("Second"));
            // Every slot was empty: each got a fresh style named with its fixed name, distinct ignoring case.
            var seen = new HashSet<GUIStyle>();
            foreach (string name in FixedNames)
            {
                GUIStyle style = skin.FindStyle(name.ToUpperInvariant());
                Assert.IsNotNull(style, name);
                Assert.AreEqual(name, style.name);
                Assert.IsTrue(seen.Add(style), name + " is its own style");
            }
            Assert.AreSame(skin.button, skin.GetStyle("Button"));
            Assert.AreSame(skin.horizontalScrollbar, skin.GetStyle(skin.horizontalScrollbar.name));
            Assert.AreSame(skin.horizontalScrollbarThumb, skin.GetStyle(skin.horizontalScrollbar.name + "thumb"));
            Assert.AreSame(skin.verticalScrollbarDownButton, skin.GetStyle(skin.verticalScrollbar.name + "downbutton"));
            int counted = 0;
            foreach (GUIStyle style in skin)
                ++counted;
            Assert.AreEqual(22, counted);

            // A custom style under a fixed name replaces that entry.
            GUIStyle custom = Named("Label");
            skin.customStyles = new[] { custom };
            Assert.AreSame(custom, skin.GetStyle("label"));
        }

        [Test]
        public void AnUnknownNameWarnsAndGivesTheRedErrorStyle()
        {
            GUISkin skin = NewSkin();
            skin.name = "probe skin";
            TestHost.BeginLogCapture();
            GUIStyle style = skin.GetStyle("no such style");
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(1, logged.Length);
            StringAssert.Contains("no such style", logged[0]);
            StringAssert.Contains("probe skin", logged[0]);
            Assert.AreSame(typeof(GUISkin).GetProperty("errorStyle", Any).GetValue(null, null), style);
            Assert.IsTrue(style.stretchHeight);
            Color red;
            TestGUIStyle.StateTextColor((IntPtr)Invoke(style, "GetStyleStatePtr", 0), out red);
            Assert.AreEqual(Color.red, red);
            Assert.IsNull(skin.FindStyle("no such style"));

            // A destroyed skin: an error and null.
            NerraEngine.Object.DestroyImmediate(skin);
            TestHost.BeginLogCapture();
            Assert.IsNull(skin.FindStyle("button"));
            logged = TestHost.EndLogCapture();
            Assert.AreEqual(1, logged.Length);
        }

        [Test]
        public void TheFontReachesTheDefaultOnlyOnTheCurrentSkinAndMakeCurrentCallsBack()
        {
            GUISkin current = NewSkin(), other = NewSkin();
            Font font = new Font();
            made.Add(font);
            int called = 0;
            FieldInfo callback = typeof(GUISkin).GetField("m_SkinChanged", Any);
            callback.SetValue(null, Delegate.CreateDelegate(callback.FieldType, new Counter(() => ++called), "Call"));
            Invoke(current, "MakeCurrent");
            Assert.AreEqual(1, called);
            Assert.AreEqual(TestText.BuiltinFont(), TestGUIStyle.DefaultFont(), "no font: the built-in one");
            other.font = font;
            Assert.AreEqual(TestText.BuiltinFont(), TestGUIStyle.DefaultFont(), "not the current skin");
            current.font = font;
            Assert.AreEqual(font, TestGUIStyle.DefaultFont(), "the current skin");
            Assert.AreEqual(1, called);
        }

        class Counter
        {
            readonly Action action;
            public Counter(Action action) { this.action = action; }
            public void Call() { action(); }
        }

        [Test]
        public void SettingsDefaultsAndTheFlashSpeed()
        {
            GUISettings settings = NewSkin().settings;
            Assert.AreEqual(Color.white, settings.cursorColor);
            Assert.AreEqual(new Color(0.5f, 0.5f, 1, 1), settings.selectionColor);
            Assert.AreEqual(2, settings.cursorFlashSpeed, "negative: the platform's");
            FieldInfo speed = typeof(GUISettings).GetField("m_CursorFlashSpeed", Any);
            speed.SetValue(settings, 0f);
            Assert.AreEqual(0, settings.cursorFlashSpeed);
            speed.SetValue(settings, 1.5f);
            Assert.AreEqual(1.5f, settings.cursorFlashSpeed);
        }

        [Test]
        public void TheCursorShowsForTheFirstHalfOfEachPeriodFromTheLastInput()
        {
            GUISettings settings = NewSkin().settings;
            FieldInfo speed = typeof(GUISettings).GetField("m_CursorFlashSpeed", Any);
            speed.SetValue(settings, 1f);
            MethodInfo colour = typeof(GUIStyle).GetMethod("CursorColor", Any);
            TestHost.DrivenFrameLoop(1, 0.15f);
            TestGUIStyle.RecordInputNow();
            // 0, 0.15, ... 1.35 s after the input: shown below half a period, hidden above, shown again after one.
            var shown = new List<bool>();
            for (int i = 0; i < 10; ++i)
            {
                shown.Add(((Color)colour.Invoke(null, new object[] { settings })).a > 0);
                TestHost.DrivenFrameLoop(1, 0.15f);
            }
            CollectionAssert.AreEqual(new[] { true, true, true, true, false, false, false, true, true, true }, shown);
            speed.SetValue(settings, 0f);
            for (int i = 0; i < 6; ++i)
            {
                Assert.AreEqual(Color.white, (Color)colour.Invoke(null, new object[] { settings }));
                TestHost.DrivenFrameLoop(1, 0.1f);
            }
        }

        [Test]
        public void BuiltinSkinSlots()
        {
            GUISkin builtin = (GUISkin)Invoke(typeof(GUIUtility), "GetDefaultSkin");
            Assert.AreSame(builtin, Invoke(typeof(GUIUtility), "GetBuiltinSkin", 0));
            foreach (int index in new[] { 1, 2, 3, -1 })
                Assert.IsNull(Invoke(typeof(GUIUtility), "GetBuiltinSkin", index), "slot " + index);
            Assert.IsNotNull(builtin, "the built-in skin loads");
            Assert.IsNotNull(builtin.button.normal);
            Assert.AreEqual("button", builtin.button.name, "its enable hook built the table");
            Assert.AreSame(builtin.textField, builtin.GetStyle("TextField"));

        }
    }
}
