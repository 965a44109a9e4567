using System;

namespace NerraEngine
{
    // Controls that take their rectangles from the automatic layout, groups, free areas and the hints scripts
    // pass to them. Every call must come in the same order in each event of a pass.
    public class GUILayout
    {
        public static void Label(string text, params GUILayoutHint[] options)
        {
            GUIContent content = GUIContent.Borrow(text);
            GUIStyle style = GUI.skin.label;
            GUI.Label(GUILayoutUtility.ReserveRect(content, style, options), content, style);
        }

        public static bool Button(string text, params GUILayoutHint[] options)
        {
            return Button(GUIContent.Borrow(text), options);
        }

        public static bool Button(GUIContent content, params GUILayoutHint[] options)
        {
            GUIStyle style = GUI.skin.button;
            return GUI.Button(GUILayoutUtility.ReserveRect(content, style, options), content, style);
        }

        // A single-line touch text field in a reserved rectangle. While it has the keyboard, the rectangle is
        // measured with the input method's pending composition after the text; the edited text is returned.
        public static string TextField(string text, int maxLength, params GUILayoutHint[] options)
        {
            int id = GUIUtility.GetControlID(FocusType.Keyboard);
            GUIContent content = GUIContent.Borrow(text);
            bool focused = GUIUtility.keyboardControl == id;
            if (focused)
                content.text = (text ?? string.Empty) + (Input.compositionString ?? string.Empty);
            GUIStyle style = GUI.skin.textField;
            Rect rect = GUILayoutUtility.ReserveRect(content, style, options);
            if (focused)
                content.text = text ?? string.Empty;
            GUI.TextFieldCore(rect, id, content, false, maxLength, style, null, '\0');
            return content.text;
        }

        public static bool Toggle(bool value, GUIContent content, params GUILayoutHint[] options)
        {
            GUIStyle style = GUI.skin.toggle;
            return GUI.Toggle(GUILayoutUtility.ReserveRect(content, style, options), value, content, style);
        }

        // A row of its own; with the empty style and content it draws no box behind it.
        public static void BeginHorizontal(params GUILayoutHint[] options)
        {
            GUILayoutItemGroup group = GUILayoutUtility.OpenGroup(GUIStyle.none, options, typeof(GUILayoutItemGroup));
            group.isVertical = false;
        }

        public static void EndHorizontal()
        {
            GUILayoutUtility.CloseGroup();
        }

        // A group of its own at a fixed screen rectangle, its children placed from its origin.
        public static void BeginArea(Rect screenRect)
        {
            GUIUtility.CheckOnGUI();
            GUILayoutItemGroup group = GUILayoutUtility.OpenArea(GUIStyle.none, typeof(GUILayoutItemGroup));
            if (Event.current.type == EventType.Layout)
            {
                group.originAtZero = true;
                group.minWidth = group.maxWidth = screenRect.width;
                group.minHeight = group.maxHeight = screenRect.height;
                group.rect = Rect.FromEdges(screenRect.x, screenRect.y, group.rect.xMax, group.rect.yMax);
            }
            GUI.BeginGroup(group.rect, GUIContent.none, GUIStyle.none);
        }

        // In a used event the area's group stays open until the next layout event clears the stack.
        public static void EndArea()
        {
            GUIUtility.CheckOnGUI();
            if (Event.current.type != EventType.Used)
                GUILayoutUtility.CloseGroup();
            GUI.EndGroup();
        }

        // A scroll view that takes the space the layout gives it; its view is the size of what it holds.
        public static Vector2 BeginScrollView(Vector2 scrollPosition, params GUILayoutHint[] options)
        {
            GUIUtility.CheckOnGUI();
            GUISkin skin = GUI.skin;
            GUIStyle horizontalScrollbar = skin.horizontalScrollbar, verticalScrollbar = skin.verticalScrollbar;
            GUIStyle background = skin.scrollView;
            GUIScrollItemGroup group =
                (GUIScrollItemGroup)GUILayoutUtility.OpenGroup(background, null, typeof(GUIScrollItemGroup));
            if (Event.current.type == EventType.Layout)
            {
                group.originAtZero = true;
                group.isVertical = true;
                group.stretchWidth = 1;
                group.stretchHeight = 1;
                group.horizontalScrollbarStyle = horizontalScrollbar;
                group.verticalScrollbarStyle = verticalScrollbar;
                group.showHorizontalScrollbar = false;
                group.showVerticalScrollbar = false;
                group.ApplyHints(options);
            }
            return GUI.BeginScrollView(group.rect, scrollPosition, new Rect(0, 0, group.clientWidth, group.clientHeight),
                false, false, horizontalScrollbar, verticalScrollbar, background);
        }

        public static void EndScrollView()
        {
            GUILayoutUtility.CloseGroup();
            GUI.EndScrollView(true);
        }

        // A window whose contents are laid out automatically inside it.
        public static Rect Window(int id, Rect screenRect, GUI.WindowHandler func, string text,
            params GUILayoutHint[] options)
        {
            GUIContent content = GUIContent.Borrow(text);
            GUIStyle style = GUI.skin.window;
            GUIUtility.CheckOnGUI();
            GUILayoutWindowState state = new GUILayoutWindowState(func, options, style, screenRect);
            return GUI.Window(id, screenRect, state.DoWindow, content, style);
        }

        // What one layout window's function needs: the window's top-level group is set up in the layout event and
        // rewound in the others before the script's function runs.
        sealed class GUILayoutWindowState
        {
            readonly GUI.WindowHandler windowFunction;
            readonly GUILayoutHint[] hints;
            readonly GUIStyle style;
            readonly Rect screenRect;

            internal GUILayoutWindowState(GUI.WindowHandler windowFunction, GUILayoutHint[] hints, GUIStyle style,
                Rect screenRect)
            {
                this.windowFunction = windowFunction;
                this.hints = hints;
                this.style = style;
                this.screenRect = screenRect;
            }

            internal void DoWindow(int windowID)
            {
                GUILayoutItemGroup top = GUILayoutUtility.current.topLevel;
                if (Event.current.type == EventType.Layout)
                {
                    top.originAtZero = true;
                    top.rect = screenRect;
                    if (hints != null)
                        top.ApplyHints(hints);
                    top.isWindow = true;
                    top.windowID = windowID;
                    top.style = style;
                }
                else
                {
                    top.ResetCursor();
                }
                windowFunction(windowID);
            }
        }

        public static GUILayoutHint Width(float width)
        {
            return new GUILayoutHint(GUILayoutHintKind.FixedWidth, width);
        }

        public static GUILayoutHint Height(float height)
        {
            return new GUILayoutHint(GUILayoutHintKind.FixedHeight, height);
        }

        public static GUILayoutHint MinHeight(float minHeight)
        {
            return new GUILayoutHint(GUILayoutHintKind.MinHeight, minHeight);
        }

        public static GUILayoutHint StretchWidth(bool expand)
        {
            return new GUILayoutHint(GUILayoutHintKind.StretchWidth, expand ? 1 : 0);
        }
    }
}
