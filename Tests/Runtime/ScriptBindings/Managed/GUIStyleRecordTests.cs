using System;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // The style, state and offset handle objects: defaults, slots, the cached wrappers and their ownership,
    // the rectangle arithmetic, the line height, and the refusals of stale, forged and out-of-range input.
    [TestFixture]
    public class GUIStyleRecordTests
    {
        const BindingFlags Any = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.Instance;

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

        static IntPtr StatePtr(GUIStyle style, int index)
        {
            return (IntPtr)Invoke(style, "GetStyleStatePtr", index);
        }

        static IntPtr Pointer(object handle)
        {
            return (IntPtr)handle.GetType().GetField("m_Ptr", Any).GetValue(handle);
        }

        [Test]
        public void ANewStyleReadsItsDefaults()
        {
            GUIStyle style = new GUIStyle();
            Assert.IsFalse(style.wordWrap);
            Assert.IsTrue(style.stretchWidth);
            Assert.IsFalse(style.stretchHeight);
            Assert.AreEqual(0, style.fixedWidth);
            Assert.AreEqual(0, style.fixedHeight);
            Assert.AreEqual("", style.name);
            Assert.AreEqual(ImagePosition.ImageLeft, style.imagePosition);
            Assert.AreEqual(Vector2.zero, style.contentOffset);
            for (int i = 0; i < 8; ++i)
            {
                Color color;
                TestGUIStyle.StateTextColor(StatePtr(style, i), out color);
                Assert.AreEqual(new Color(0, 0, 0, 1), color, "state " + i);
            }
            style.name = "named";
            style.stretchHeight = true;
            style.contentOffset = new Vector2(2, 3);
            Assert.AreEqual("named", style.name);
            Assert.IsTrue(style.stretchHeight);
            Assert.AreEqual(new Vector2(2, 3), style.contentOffset);
            Assert.AreEqual("GUIStyle 'named'", style.ToString());
            Assert.IsTrue(GUIStyle.showKeyboardFocus);
        }

        [Test]
        public void StateSlotsLieInTheStyleAndAWrapperOverOneSetsItsColour()
        {
            GUIStyle style = new GUIStyle();
            // Slot 3 is the focused state: three state records past the normal one (a reference and four floats).
            long normal = StatePtr(style, 0).ToInt64();
            Assert.AreEqual(normal + 3 * 20, StatePtr(style, 3).ToInt64());
            ConstructorInfo over = typeof(GUIStyleState).GetConstructor(Any, null, new[] { typeof(GUIStyle), typeof(IntPtr) }, null);
            GUIStyleState focused = (GUIStyleState)over.Invoke(new object[] { style, StatePtr(style, 3) });
            GUIStyleState owned = new GUIStyleState();
            Color colour = new Color(0.25f, 0.5f, 0.75f, 1);
            focused.textColor = colour;
            owned.textColor = colour;
            Color a, b, untouched;
            TestGUIStyle.StateTextColor(StatePtr(style, 3), out a);
            TestGUIStyle.StateTextColor(Pointer(owned), out b);
            TestGUIStyle.StateTextColor(StatePtr(style, 2), out untouched);
            Assert.AreEqual(colour, a);
            Assert.AreEqual(colour, b);
            Assert.AreEqual(new Color(0, 0, 0, 1), untouched);
            // The normal wrapper writes slot 0.
            style.normal.textColor = Color.red;
            TestGUIStyle.StateTextColor(StatePtr(style, 0), out a);
            Assert.AreEqual(Color.red, a);
        }

        [Test]
        public void RectOffsetSidesAndArithmetic()
        {
            var cases = new[]
            {
                new { l = 3, r = 4, t = 1, b = 2, rect = new Rect(10, 10, 100, 50), added = new Rect(7, 9, 107, 53), removed = new Rect(13, 11, 93, 47) },
                new { l = 10, r = 20, t = 5, b = 0, rect = new Rect(100, 100, 50, 50), added = new Rect(90, 95, 80, 55), removed = new Rect(110, 105, 20, 45) },
            };
            foreach (var c in cases)
            {
                RectOffset offset = new RectOffset();
                offset.left = c.l;
                offset.right = c.r;
                offset.top = c.t;
                offset.bottom = c.b;
                Assert.AreEqual(c.l + c.r, offset.horizontal);
                Assert.AreEqual(c.t + c.b, offset.vertical);
                Assert.AreEqual(c.added, offset.Add(c.rect));
                Assert.AreEqual(c.removed, offset.Remove(c.rect));
            }
            RectOffset shown = new RectOffset();
            shown.left = 1;
            shown.right = 2;
            shown.top = 3;
            shown.bottom = 4;
            Assert.AreEqual("RectOffset (l:1 r:2 t:3 b:4)", shown.ToString());
        }

        [Test]
        public void TheSharedAndCachedWrappersAreTheSameObjects()
        {
            Assert.AreSame(GUIStyle.none, GUIStyle.none);
            GUIStyle style = new GUIStyle();
            Assert.AreSame(style.normal, style.normal);
            Assert.AreSame(style.margin, style.margin);
            Assert.AreSame(style.padding, style.padding);
            Assert.AreNotSame(style.margin, style.padding);
            // Margin and padding are offset slots 1 and 2.
            style.padding.left = 6;
            style.margin.left = 9;
            Assert.AreEqual(6, style.padding.left);
            Assert.AreEqual(9, style.margin.left);
            Assert.AreEqual(Pointer(style.margin), (IntPtr)Invoke(style, "GetRectOffsetPtr", 1));
            Assert.AreEqual(Pointer(style.padding), (IntPtr)Invoke(style, "GetRectOffsetPtr", 2));
        }

        static RectOffset MarginOfAForgottenStyle()
        {
            GUIStyle style = new GUIStyle();
            style.margin.top = 17;
            return style.margin;
        }

        [Test]
        public void AMarginWrapperKeepsItsStyleAlive()
        {
            RectOffset margin = MarginOfAForgottenStyle();
            for (int i = 0; i < 3; ++i)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
            Assert.AreEqual(17, margin.top);
            margin.top = 18;
            Assert.AreEqual(18, margin.top);
        }

        [Test]
        public void TheLineHeightRoundsHalvesToEven()
        {
            GUIStyle style = new GUIStyle();
            Font font = new Font();
            foreach (float spacing in new[] { 14.5f, 15.5f })
            {
                TestGUIStyle.SetFontLineSpacing(font, spacing, 16);
                TestGUIStyle.SetFont(style, font, 0);
                Assert.AreEqual(spacing == 14.5f ? 14 : 16, style.lineHeight, "spacing " + spacing);
            }
            NerraEngine.Object.DestroyImmediate(font);
        }

        [Test]
        public void HeightDependsOnWidthOnlyForWrappingTextWithoutAFixedHeight()
        {
            var cases = new[]
            {
                new { wrap = true, fixedHeight = 0f, position = 0, depends = true },
                new { wrap = false, fixedHeight = 0f, position = 0, depends = false },
                new { wrap = true, fixedHeight = 20f, position = 0, depends = false },
                new { wrap = true, fixedHeight = 0f, position = 2, depends = false },
            };
            foreach (var c in cases)
            {
                GUIStyle style = new GUIStyle();
                TestGUIStyle.SetLayout(style, 0, c.wrap, 0, c.position);
                TestGUIStyle.SetFixedSize(style, 0, c.fixedHeight);
                Assert.AreEqual(c.depends, style.heightDependsOnWidth, c.ToString());
            }
        }

        [Test]
        public void SetDefaultFontWithNullSelectsTheBuiltinFont()
        {
            // A style without its own font measures with the default one.
            GUIStyle style = new GUIStyle();
            float builtinLine = style.lineHeight;
            Font font = new Font();
            TestGUIStyle.SetFontLineSpacing(font, 40, 16);
            GUIStyle.SetDefaultFont(font);
            Assert.AreEqual(font, TestGUIStyle.DefaultFont());
            Assert.AreEqual(40, style.lineHeight);
            GUIStyle.SetDefaultFont(null);
            Assert.AreEqual(TestText.BuiltinFont(), TestGUIStyle.DefaultFont());
            Assert.AreEqual("Arial", TestGUIStyle.DefaultFont().name, "the built-in resource \"Arial.ttf\"");
            Assert.AreEqual(builtinLine, style.lineHeight);
            Assert.AreNotEqual(40, builtinLine);
            NerraEngine.Object.DestroyImmediate(font);
        }

        [Test]
        public void StaleForgedAndOutOfRangeInputIsRefused()
        {
            GUIStyle style = new GUIStyle();
            Assert.Throws<IndexOutOfRangeException>(() => Invoke(style, "GetStyleStatePtr", 8));
            Assert.Throws<IndexOutOfRangeException>(() => Invoke(style, "GetStyleStatePtr", -1));
            Assert.Throws<IndexOutOfRangeException>(() => Invoke(style, "GetRectOffsetPtr", 4));

            // A forged style address in the argument record.
            object arguments = Activator.CreateInstance(typeof(GUIStyle).Assembly.GetType("NerraEngine.Internal_DrawArguments"));
            arguments.GetType().GetField("target", Any).SetValue(arguments, new IntPtr(0x1000));
            NullReferenceException forged = Assert.Throws<NullReferenceException>(
                () => Invoke(typeof(GUIStyle), "Internal_Draw", GUIContent.none, arguments));
            Assert.AreEqual("GetRef", forged.Message);
            NullReferenceException measured = Assert.Throws<NullReferenceException>(
                () => Invoke(typeof(GUIStyle), "Internal_CalcHeight", new IntPtr(0x1000), GUIContent.none, 10f));
            Assert.AreEqual("GetRef", measured.Message);

            // A null content for a control's draw is logged and nothing is drawn.
            TestHost.BeginLogCapture();
            style.Draw(new Rect(0, 0, 10, 10), null, 5);
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(1, logged.Length);
            StringAssert.Contains("GUIContent that is null", logged[0]);

            // A cleaned style: its accessors and its drawing refuse; a second cleanup does nothing.
            Invoke(style, "Cleanup");
            Assert.AreEqual(IntPtr.Zero, Pointer(style));
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => { string n = style.name; }).Message);
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => style.CalcSize(GUIContent.none)).Message);
            Invoke(style, "Cleanup");
            RectOffset offset = new RectOffset();
            Invoke(offset, "Cleanup");
            Invoke(offset, "Cleanup");
            Assert.Throws<NullReferenceException>(() => { int l = offset.left; });
        }
    }
}
