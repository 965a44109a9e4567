using System;
using System.Collections.Generic;
using System.Reflection;
using System.Text;
using NerraEngine;

namespace Nerra.Tests
{
    // What a script reads of this frame's touches.
    public static class TouchProbe
    {
        // Touch shows scripts only four of its fields; the others are read as native code writes them.
        static object Hidden(Touch touch, string name)
        {
            return typeof(Touch).GetField(name, BindingFlags.Instance | BindingFlags.NonPublic).GetValue(touch);
        }

        public static string Describe()
        {
            StringBuilder text = new StringBuilder();
            text.Append(Input.touchCount);
            foreach (Touch touch in Input.touches)
            {
                Vector2 raw = (Vector2)Hidden(touch, "m_RawPosition");
                Vector2 delta = (Vector2)Hidden(touch, "m_PositionDelta");
                text.AppendFormat(";{0} {1} {2},{3} {4},{5} {6},{7} {8} {9}", touch.touchId, (int)touch.phase,
                    touch.position.x, touch.position.y, raw.x, raw.y, delta.x, delta.y,
                    ((float)Hidden(touch, "m_TimeDelta")).ToString("R"), touch.tapCount);
            }
            return text.ToString();
        }

        public static string Read(int index)
        {
            try
            {
                return Input.GetTouch(index).touchId.ToString();
            }
            catch (NerraException e)
            {
                return e.Message;
            }
        }
    }

    // A script that opens the on-screen keyboard and reads it back.
    public static class KeyboardProbe
    {
        private static TouchScreenKeyboard s_Keyboard;
        private static List<TouchScreenKeyboard> s_Opened = new List<TouchScreenKeyboard>();

        public static string Open(string text)
        {
            s_Keyboard = TouchScreenKeyboard.Open(text, KeyboardType.Default, true, false, false, false,
                "Fighter name");
            s_Opened.Add(s_Keyboard);
            return State();
        }

        // Releases the native records now instead of in the finalisers, which the process may never run.
        public static string Release()
        {
            MethodInfo destroy = typeof(TouchScreenKeyboard).GetMethod("Destroy",
                BindingFlags.NonPublic | BindingFlags.Instance);
            foreach (TouchScreenKeyboard keyboard in s_Opened)
                destroy.Invoke(keyboard, null);
            s_Opened.Clear();
            return State();
        }

        public static string State()
        {
            return string.Format("{0}|{1}|{2}|{3}|{4}", s_Keyboard.text, s_Keyboard.active, s_Keyboard.done,
                s_Keyboard.wasCanceled, TouchScreenKeyboard.visible);
        }
    }
}
