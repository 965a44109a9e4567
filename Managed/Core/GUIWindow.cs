using System;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Windows: movable, clipped areas whose contents a script function draws. The engine keeps them between
    // events, orders and focuses them, and calls each function back through CallWindowDelegate; the rectangle
    // a declaration returns is the one to pass next time, or a drag is undone.
    public partial class GUI
    {
        public delegate void WindowHandler(int id);

        public static Rect Window(int id, Rect clientRect, WindowHandler func, string text)
        {
            GUISkin current = skin;
            return DoWindow(id, clientRect, func, GUIContent.Borrow(text), current.window, current, true);
        }
        public static Rect Window(int id, Rect clientRect, WindowHandler func, Texture image)
        {
            GUISkin current = skin;
            return DoWindow(id, clientRect, func, GUIContent.Borrow(image), current.window, current, true);
        }
        public static Rect Window(int id, Rect clientRect, WindowHandler func, GUIContent content)
        {
            GUISkin current = skin;
            return DoWindow(id, clientRect, func, content, current.window, current, true);
        }
        public static Rect Window(int id, Rect clientRect, WindowHandler func, string text, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, GUIContent.Borrow(text), style, skin, true);
        }
        public static Rect Window(int id, Rect clientRect, WindowHandler func, Texture image, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, GUIContent.Borrow(image), style, skin, true);
        }
        public static Rect Window(int id, Rect clientRect, WindowHandler func, GUIContent title, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, title, style, skin, true);
        }

        public static Rect ModalWindow(int id, Rect clientRect, WindowHandler func, string text)
        {
            GUISkin current = skin;
            return DoModalWindow(id, clientRect, func, GUIContent.Borrow(text), current.window, current);
        }
        public static Rect ModalWindow(int id, Rect clientRect, WindowHandler func, Texture image)
        {
            GUISkin current = skin;
            return DoModalWindow(id, clientRect, func, GUIContent.Borrow(image), current.window, current);
        }
        public static Rect ModalWindow(int id, Rect clientRect, WindowHandler func, GUIContent content)
        {
            GUISkin current = skin;
            return DoModalWindow(id, clientRect, func, content, current.window, current);
        }
        public static Rect ModalWindow(int id, Rect clientRect, WindowHandler func, string text, GUIStyle style)
        {
            return DoModalWindow(id, clientRect, func, GUIContent.Borrow(text), style, skin);
        }
        public static Rect ModalWindow(int id, Rect clientRect, WindowHandler func, Texture image, GUIStyle style)
        {
            return DoModalWindow(id, clientRect, func, GUIContent.Borrow(image), style, skin);
        }
        public static Rect ModalWindow(int id, Rect clientRect, WindowHandler func, GUIContent content, GUIStyle style)
        {
            return DoModalWindow(id, clientRect, func, content, style, skin);
        }

        internal static Rect DoWindow(int id, Rect clientRect, WindowHandler func, GUIContent title, GUIStyle style,
            GUISkin skin, bool forceRectOnLayout)
        {
            return INTERNAL_CALL_DoWindow(id, ref clientRect, func, title, style, skin, forceRectOnLayout);
        }

        internal static Rect DoModalWindow(int id, Rect clientRect, WindowHandler func, GUIContent content,
            GUIStyle style, GUISkin skin)
        {
            return INTERNAL_CALL_DoModalWindow(id, ref clientRect, func, content, style, skin);
        }

        // Inside a window function: dragging within the area (in the window's own coordinates) moves the window.
        public static void DragWindow(Rect position)
        {
            INTERNAL_CALL_DragWindow(ref position);
        }

        // The whole window is a drag handle.
        public static void DragWindow()
        {
            DragWindow(new Rect(0, 0, 10000, 10000));
        }

        // Called by the engine whenever a window's function must run: the window's own layout (fixed to its size
        // when forced) and skin around the function, the caller's skin afterwards.
        internal static void CallWindowDelegate(Delegate func, int id, GUISkin skin, int forceRect, float width,
            float height, GUIStyle style)
        {
            GUILayoutUtility.SelectCache(id, true);
            GUISkin previous = GUI.skin;
            bool layout = Event.current.type == EventType.Layout;
            if (layout)
            {
                if (forceRect != 0)
                    GUILayoutUtility.BeginWindowLayout(id, style, new[] { GUILayout.Width(width), GUILayout.Height(height) });
                else
                    GUILayoutUtility.BeginWindowLayout(id, style, null);
            }
            GUI.skin = skin;
            ((WindowHandler)func)(id);
            if (layout)
                GUILayoutUtility.LayoutScreen();
            GUI.skin = previous;
        }

        // Windows declared between the two take the current event before the rest of the handler; the caller's
        // layout and GUI matrix stay as they were.
        internal static void BeginWindows(int skinMode, int editorWindowInstanceID)
        {
            GUILayoutUtility.LayoutCache current = GUILayoutUtility.current;
            GUILayoutItemGroup topLevel = current.topLevel, areas = current.areas;
            var groupStack = current.groupStack;
            Matrix4x4 saved = matrix;
            Internal_BeginWindows();
            matrix = saved;
            current.topLevel = topLevel;
            current.groupStack = groupStack;
            current.areas = areas;
        }

        internal static void EndWindows()
        {
            GUILayoutUtility.LayoutCache current = GUILayoutUtility.current;
            GUILayoutItemGroup topLevel = current.topLevel, areas = current.areas;
            var groupStack = current.groupStack;
            Internal_EndWindows();
            current.topLevel = topLevel;
            current.groupStack = groupStack;
            current.areas = areas;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BringWindowToFront(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BringWindowToBack(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FocusWindow(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnfocusWindow();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowHandler func,
            GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect INTERNAL_CALL_DoModalWindow(int id, ref Rect clientRect, WindowHandler func,
            GUIContent content, GUIStyle style, GUISkin skin);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DragWindow(ref Rect position);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_BeginWindows();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_EndWindows();
    }
}
