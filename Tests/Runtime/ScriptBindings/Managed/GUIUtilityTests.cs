using System;
using System.Collections.Generic;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // GUIUtility's pass entry points, state objects, conversions and pivots, and GUI's statics, skin, tooltip and
    // basic controls, in OnGUI passes of the GUI manager.
    [TestFixture]
    public class GUIUtilityTests
    {
        const BindingFlags Any = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.Instance;
        GameObject holder;

        [SetUp]
        public void MakeProbe()
        {
            holder = new GameObject("gui utility probe");
            holder.AddComponent<GUIProbe>();
            GUIUtility.hotControl = 0;
        }

        [TearDown]
        public void Drop()
        {
            GUIProbe.onGUI = null;
            GUIUtility.hotControl = 0;
            NerraEngine.Object.DestroyImmediate(holder);
        }

        static object Call(Type type, string name, params object[] arguments)
        {
            try
            {
                return type.GetMethod(name, Any).Invoke(null, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static object Get(Type type, string name)
        {
            return type.GetProperty(name, Any).GetValue(null, null);
        }

        // The handler runs in the given event at the mouse position; answers once per event type seen.
        static void Pass(int type, float x, float y, Action<EventType> handler)
        {
            GUIProbe.onGUI = probe => handler(Event.current.type);
            TestHost.GUIEvent(type, x, y, 0);
            GUIProbe.onGUI = null;
        }

        [Test]
        public void TheStaticDefaults()
        {
            Assert.AreEqual(10f, Get(typeof(GUI), "arrowStep"));
            Assert.AreEqual(0, Get(typeof(GUI), "heldScrollbarId"));
            Assert.AreEqual(-1, Get(typeof(GUI), "keyboardTextFieldId"));
            Assert.IsNotNull(Get(typeof(GUI), "openScrollViews"));
            var hints = new HashSet<int>();
            foreach (string hint in new[] { "boxHint", "repeatButtonHint", "toggleHint", "buttonGridHint", "sliderHint", "groupHint", "scrollViewHint" })
                Assert.IsTrue(hints.Add((int)Get(typeof(GUI), hint)), hint);
            Assert.AreEqual("", GUI.tooltip, "never null");
        }

        [Test]
        public void EndGUIRestoresTheOwnersCacheAndAbortsAreRecognisedOneLevelDeep()
        {
            Type layout = typeof(GUI).Assembly.GetType("NerraEngine.GUILayoutUtility");
            object owner = null, other = null, after = null;
            Pass(7, 0, 0, type =>
            {
                if (type != EventType.Repaint)
                    return;
                int id = holder.GetComponent<GUIProbe>().GetInstanceID();
                owner = Call(layout, "SelectCache", id, false);
                other = Call(layout, "SelectCache", id + 100000, false);
                Call(typeof(GUIUtility), "EndGUI", 1);
                after = layout.GetField("current", Any).GetValue(null);
            });
            Assert.IsNotNull(owner);
            Assert.AreNotSame(owner, other);
            // Selection copies the cache's groups into the one current cache.
            FieldInfo top = owner.GetType().GetField("topLevel", Any);
            Assert.AreSame(top.GetValue(owner), top.GetValue(after), "the owner's cache is current again");
            Assert.AreNotSame(top.GetValue(other), top.GetValue(after));

            var abort = new AbortGUIException();
            Assert.IsFalse((bool)Call(typeof(GUIUtility), "EndGUIFromException", new object[] { null }));
            Assert.IsTrue((bool)Call(typeof(GUIUtility), "EndGUIFromException", abort));
            Assert.IsTrue((bool)Call(typeof(GUIUtility), "EndGUIFromException", new Exception("once", abort)));
            Assert.IsFalse((bool)Call(typeof(GUIUtility), "EndGUIFromException", new Exception("twice", new Exception("once", abort))));
            Assert.IsFalse((bool)Call(typeof(GUIUtility), "EndGUIFromException", new Exception("other")));
            Assert.Throws<AbortGUIException>(() => GUIUtility.ExitGUI());
        }

        class BaseState { }
        class DerivedState : BaseState { }

        [Test]
        public void StateObjectsByExactTypeAndQueriesByDerivation()
        {
            object first = GUIUtility.GetStateObject(typeof(List<int>), 91001);
            Assert.AreSame(first, GUIUtility.GetStateObject(typeof(List<int>), 91001));
            object replaced = GUIUtility.GetStateObject(typeof(DerivedState), 91001);
            Assert.AreNotSame(first, replaced);
            Assert.IsInstanceOf<DerivedState>(replaced);
            Assert.AreSame(replaced, GUIUtility.QueryStateObject(typeof(BaseState), 91001), "a derived type matches");
            Assert.IsNull(GUIUtility.QueryStateObject(typeof(List<int>), 91001));
            Assert.Throws<KeyNotFoundException>(() => GUIUtility.QueryStateObject(typeof(BaseState), 91999));
        }

        [Test]
        public void PivotsAndConversions()
        {
            Vector3 turned = Vector3.zero, scaled = Vector3.zero;
            Rect screen = new Rect(), back = new Rect();
            Pass(7, 0, 0, type =>
            {
                if (type != EventType.Repaint)
                    return;
                GUIUtility.RotateAroundPivot(90, new Vector2(50, 50));
                GUIUtility.RotateAroundPivot(90, new Vector2(50, 50));
                turned = GUI.matrix.MultiplyPointAffine(new Vector3(60, 50, 0));
                GUI.matrix = Matrix4x4.identity;
                GUIUtility.ScaleAroundPivot(new Vector2(2, 3), new Vector2(10, 10));
                scaled = GUI.matrix.MultiplyPointAffine(new Vector3(11, 11, 0));
                GUI.matrix = Matrix4x4.identity;
                GUI.BeginGroup(new Rect(30, 40, 100, 100));
                screen = GUIUtility.GUIToScreenRect(new Rect(5, 6, 70, 80));
                back = GUIUtility.ScreenToGUIRect(new Rect(35, 46, 7, 8));
                GUI.EndGroup();
            });
            Assert.AreEqual(40, turned.x, 1e-3f, "half a turn about (50, 50)");
            Assert.AreEqual(50, turned.y, 1e-3f);
            Assert.AreEqual(12, scaled.x, 1e-3f);
            Assert.AreEqual(13, scaled.y, 1e-3f);
            Assert.AreEqual(new Rect(35, 46, 70, 80), screen, "the corner moves, the size stays");
            Assert.AreEqual(new Rect(5, 6, 7, 8), back);
        }

        [Test]
        public void ABoxDrawsOnlyInRepaintAndLeavesTheHotControl()
        {
            var calls = new Dictionary<EventType, int>();
            foreach (int type in new[] { 0, 7 })
                Pass(type, 20, 20, t =>
                {
                    int before = TestGUIStyle.DrawCalls();
                    GUI.Box(new Rect(10, 10, 50, 50), "box");
                    calls[t] = TestGUIStyle.DrawCalls() - before;
                });
            Assert.AreEqual(0, calls[EventType.MouseDown]);
            Assert.Greater(calls[EventType.Repaint], 0);
            Assert.AreEqual(0, GUIUtility.hotControl);
        }

        [Test]
        public void ARepeatButtonHoldsWhilePressedInsideAndReleasesOutside()
        {
            Rect rect = new Rect(10, 10, 50, 30);
            var results = new List<string>();
            Action<int, float> at = (type, x) => Pass(type, x, 20, t =>
            {
                if (t != EventType.Layout)
                    results.Add(t + " " + GUI.RepeatButton(rect, "hold") + " " + (GUIUtility.hotControl != 0));
            });
            at(0, 100);   // pressed outside: nothing
            at(0, 20);    // pressed inside: hot
            at(7, 20);    // held under the pointer
            at(7, 100);   // held, pointer away
            at(1, 100);   // released outside: false, released
            at(0, 20);
            at(1, 20);    // released inside: true once
            CollectionAssert.AreEqual(new[]
            {
                "MouseDown False False", "MouseDown False True", "Repaint True True", "Repaint False True",
                "MouseUp False False", "MouseDown False True", "MouseUp True False",
            }, results);
        }

        [Test]
        public void TextureRectanglesByScaleMode()
        {
            Rect screen, source;
            Assert.IsTrue(GUI.ScaledTextureRects(new Rect(0, 0, 200, 100), ScaleMode.ScaleToFit, 1, out screen, out source));
            Assert.AreEqual(new Rect(50, 0, 100, 100), screen);
            Assert.AreEqual(new Rect(0, 0, 1, 1), source);
            Assert.IsTrue(GUI.ScaledTextureRects(new Rect(0, 0, 200, 100), ScaleMode.ScaleAndCrop, 1, out screen, out source));
            Assert.AreEqual(new Rect(0, 0, 200, 100), screen);
            Assert.AreEqual(new Rect(0, 0.25f, 1, 0.5f), source);
            Assert.IsTrue(GUI.ScaledTextureRects(new Rect(5, 5, 200, 100), ScaleMode.StretchToFill, 1, out screen, out source));
            Assert.AreEqual(new Rect(5, 5, 200, 100), screen);
            Assert.IsFalse(GUI.ScaledTextureRects(new Rect(0, 0, 200, 100), (ScaleMode)7, 1, out screen, out source));

            // A null texture warns and draws nothing.
            string[] logged = null;
            Pass(7, 0, 0, t =>
            {
                if (t != EventType.Repaint)
                    return;
                TestHost.BeginLogCapture();
                GUI.DrawTexture(new Rect(0, 0, 10, 10), null);
                logged = TestHost.EndLogCapture();
            });
            Assert.AreEqual(1, logged.Length);
        }

        [Test]
        public void AnEmptyGroupDrawsNothingAndTheSkinDefaultsToTheBuiltinOne()
        {
            int drawn = -1;
            bool used = true;
            GUISkin skin = null, afterNull = null;
            Pass(2, 20, 20, t =>
            {
                GUIUtility.mouseUsed = false;
                GUI.BeginGroup(new Rect(10, 10, 50, 50));
                GUI.EndGroup();
                used = GUIUtility.mouseUsed;
            });
            Assert.IsFalse(used);
            Pass(7, 20, 20, t =>
            {
                if (t != EventType.Repaint)
                    return;
                int before = TestGUIStyle.DrawCalls();
                GUI.BeginGroup(new Rect(10, 10, 50, 50));
                GUI.EndGroup();
                drawn = TestGUIStyle.DrawCalls() - before;
                skin = GUI.skin;
                GUI.skin = null;
                afterNull = GUI.skin;
            });
            Assert.AreEqual(0, drawn);
            Assert.IsNotNull(skin, "each pass starts with the default skin");
            Assert.AreSame(Call(typeof(GUIUtility), "GetDefaultSkin"), afterNull);
            Assert.Throws<ArgumentException>(() => { GUISkin outside = GUI.skin; });
        }
    }
}
