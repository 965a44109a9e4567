using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // Where a style puts the content's image against its text.
    public enum ImagePosition
    {
        ImageLeft = 0,
        ImageAbove = 1,
        ImageOnly = 2,
        TextOnly = 3,
    }

    // The look of one state of a style: its text colour (and background). Owned when made by the parameterless
    // constructor; otherwise it lies inside its source style, which it keeps alive.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyleState
    {
        internal IntPtr m_Ptr;
        readonly GUIStyle m_SourceStyle;

        public GUIStyleState()
        {
            Init();
        }

        internal GUIStyleState(GUIStyle sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
        }

        ~GUIStyleState()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        public Color textColor
        {
            set { INTERNAL_set_textColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_textColor(ref Color value);
    }

    // Offsets of a rectangle's four edges, owned or inside a style as GUIStyleState is.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        internal IntPtr m_Ptr;
        readonly GUIStyle m_SourceStyle;

        public RectOffset()
        {
            Init();
        }

        internal RectOffset(GUIStyle sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
        }

        ~RectOffset()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        public extern int left
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int right
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int top
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int bottom
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int horizontal { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int vertical { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The rectangle grown by the offsets, and shrunk by them.
        public Rect Add(Rect rect)
        {
            Rect result;
            INTERNAL_CALL_Add(this, ref rect, out result);
            return result;
        }

        public Rect Remove(Rect rect)
        {
            Rect result;
            INTERNAL_CALL_Remove(this, ref rect, out result);
            return result;
        }

        public override string ToString()
        {
            return string.Format("RectOffset (l:{0} r:{1} t:{2} b:{3})", left, right, top, bottom);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Add(RectOffset self, ref Rect rect, out Rect result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Remove(RectOffset self, ref Rect rect, out Rect result);
    }

    // How an immediate-mode control looks: a native style that does the measuring and drawing.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        // The native style; the engine reads it as this object's first field.
        internal IntPtr m_Ptr;
        [NonSerialized] GUIStyleState m_Normal;
        [NonSerialized] GUIStyleState m_Hover;
        [NonSerialized] GUIStyleState m_Active;
        [NonSerialized] GUIStyleState m_Focused;
        [NonSerialized] GUIStyleState m_OnNormal;
        [NonSerialized] GUIStyleState m_OnHover;
        [NonSerialized] GUIStyleState m_OnActive;
        [NonSerialized] GUIStyleState m_OnFocused;
        [NonSerialized] RectOffset m_Border;
        [NonSerialized] RectOffset m_Padding;
        [NonSerialized] RectOffset m_Margin;
        [NonSerialized] RectOffset m_Overflow;

        static GUIStyle s_None;
        public static bool showKeyboardFocus = true;

        public GUIStyle()
        {
            Init();
            RegisterObjectForAssetGarbageCollection();
        }

        ~GUIStyle()
        {
            Cleanup();
        }

        // The shared empty style.
        public static GUIStyle none
        {
            get
            {
                if (s_None == null)
                    s_None = new GUIStyle();
                return s_None;
            }
        }

        public GUIStyleState normal
        {
            get
            {
                if (m_Normal == null)
                    m_Normal = new GUIStyleState(this, GetStyleStatePtr(0));
                return m_Normal;
            }
        }

        public RectOffset margin
        {
            get
            {
                if (m_Margin == null)
                    m_Margin = new RectOffset(this, GetRectOffsetPtr(1));
                return m_Margin;
            }
        }

        public RectOffset padding
        {
            get
            {
                if (m_Padding == null)
                    m_Padding = new RectOffset(this, GetRectOffsetPtr(2));
                return m_Padding;
            }
        }

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern ImagePosition imagePosition { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool wordWrap { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float fixedWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float fixedHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool stretchWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool stretchHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public Vector2 contentOffset
        {
            get { Vector2 value; INTERNAL_get_contentOffset(out value); return value; }
            set { INTERNAL_set_contentOffset(ref value); }
        }

        internal Vector2 Internal_clipOffset
        {
            set { INTERNAL_set_Internal_clipOffset(ref value); }
        }

        // One text line's height in whole pixels (halves to even).
        public float lineHeight
        {
            get { return Mathf.Round(Internal_GetLineHeight(m_Ptr)); }
        }

        public bool heightDependsOnWidth
        {
            get { return fixedHeight == 0 && wordWrap && imagePosition != ImagePosition.ImageOnly; }
        }

        public Vector2 CalcSize(GUIContent content)
        {
            Vector2 size;
            Internal_CalcSize(m_Ptr, content, out size);
            return size;
        }

        public float CalcHeight(GUIContent content, float width)
        {
            return Internal_CalcHeight(m_Ptr, content, width);
        }

        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(m_Ptr, content, out minWidth, out maxWidth);
        }

        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            Vector2 result;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Ptr, ref position, content, cursorStringIndex, out result);
            return result;
        }

        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return INTERNAL_CALL_Internal_GetCursorStringIndex(m_Ptr, ref position, content, ref cursorPixelPosition);
        }

        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, GUIContent.none, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.target = m_Ptr;
            arguments.position = position;
            arguments.isHover = isHover ? 1 : 0;
            arguments.isActive = isActive ? 1 : 0;
            arguments.on = on ? 1 : 0;
            arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
            Internal_Draw(content, ref arguments);
        }

        public void Draw(Rect position, GUIContent content, int controlID)
        {
            Draw(position, content, controlID, false);
        }

        public void Draw(Rect position, GUIContent content, int controlID, bool on)
        {
            if (content == null)
            {
                Debug.LogError("Style.Draw may not be called with GUIContent that is null.");
                return;
            }
            INTERNAL_CALL_Internal_Draw2(m_Ptr, ref position, content, controlID, on);
        }

        // The cursor's colour in its blink: the skin's cursor colour during the first half of every period counted
        // from the last input, transparent in the second; always shown without blinking.
        static Color CursorColor(GUISettings settings)
        {
            double speed = settings.cursorFlashSpeed;
            if (speed == 0)
                return settings.cursorColor;
            double phase = ((Time.realtimeSinceStartup - (double)Internal_GetCursorFlashOffset()) % speed) / speed;
            return phase < 0.5 ? settings.cursorColor : new Color(0, 0, 0, 0);
        }

        static GUISettings CurrentSettings()
        {
            GUISkin skin = GUISkin.current;
            return skin != null && skin.settings != null ? skin.settings : s_DefaultSettings;
        }

        static readonly GUISettings s_DefaultSettings = new GUISettings();

        public void DrawCursor(Rect position, GUIContent content, int controlID, int characterIndex)
        {
            Event current = Event.current;
            if (current == null || current.type != EventType.Repaint)
                return;
            Color cursorColor = CursorColor(CurrentSettings());
            INTERNAL_CALL_Internal_DrawCursor(m_Ptr, ref position, content, characterIndex, ref cursorColor);
        }

        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
            int lastSelectedCharacter)
        {
            DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
        }

        internal void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
            int lastSelectedCharacter, bool drawSelectionAsComposition)
        {
            GUISettings settings = CurrentSettings();
            Event current = Event.current;
            Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
            arguments.target = m_Ptr;
            arguments.position = position;
            arguments.firstPos = firstSelectedCharacter;
            arguments.lastPos = lastSelectedCharacter;
            arguments.cursorColor = CursorColor(settings);
            arguments.selectionColor = settings.selectionColor;
            arguments.isHover = current != null && position.Contains(current.mousePosition) ? 1 : 0;
            arguments.isActive = controlID == GUIUtility.hotControl ? 1 : 0;
            arguments.on = 0;
            arguments.hasKeyboardFocus = controlID == GUIUtility.keyboardControl && showKeyboardFocus ? 1 : 0;
            arguments.drawSelectionAsComposition = drawSelectionAsComposition ? 1 : 0;
            Internal_DrawWithTextSelection(content, ref arguments);
        }

        public override string ToString()
        {
            return string.Format("GUIStyle '{0}'", name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RegisterObjectForAssetGarbageCollection();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern IntPtr GetStyleStatePtr(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern IntPtr GetRectOffsetPtr(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_contentOffset(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_contentOffset(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_Internal_clipOffset(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_GetLineHeight(IntPtr target);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Draw(GUIContent content, ref Internal_DrawArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_Draw2(IntPtr target, ref Rect position, GUIContent content,
            int controlID, bool on);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern float Internal_GetCursorFlashOffset();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr target, ref Rect position, GUIContent content,
            int pos, ref Color cursorColor);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_DrawWithTextSelection(GUIContent content,
            ref Internal_DrawWithTextSelectionArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDefaultFont(Font font);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position,
            GUIContent content, int cursorStringIndex, out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position,
            GUIContent content, ref Vector2 cursorPixelPosition);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CalcSize(IntPtr target, GUIContent content, out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_CalcHeight(IntPtr target, GUIContent content, float width);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CalcMinMaxWidth(IntPtr target, GUIContent content, out float minWidth,
            out float maxWidth);
    }
}
