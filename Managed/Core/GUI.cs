using System;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // How a texture fills a rectangle.
    public enum ScaleMode
    {
        StretchToFill = 0,
        ScaleAndCrop = 1,
        ScaleToFit = 2,
    }

    public partial class GUI
    {
        // Shared by the controls, in this order.
        static float s_ScrollStepSize = 10f;
        static int s_ScrollControlId;
        static int s_HotTextField = -1;
        static GUISkin s_Skin;
        static Rect s_ToolTipRect;
        static readonly int s_BoxHash = "Box".GetHashCode();
        static readonly int s_RepeatButtonHash = "repeatButton".GetHashCode();
        static readonly int s_ToggleHash = "Toggle".GetHashCode();
        static readonly int s_ButtonGridHash = "ButtonGrid".GetHashCode();
        static readonly int s_SliderHash = "Slider".GetHashCode();
        static readonly int s_BeginGroupHash = "BeginGroup".GetHashCode();
        static readonly int s_ScrollviewHash = "scrollView".GetHashCode();
        static ViewStateStack s_ScrollViewStates = new ViewStateStack();
        static DateTime s_NextScrollStepTime = DateTimeSource.now;
        static int s_ScrollTroughSide;

        public GUI()
        {
        }

        internal static float arrowStep { get { return s_ScrollStepSize; } set { s_ScrollStepSize = value; } }
        internal static int heldScrollbarId { get { return s_ScrollControlId; } set { s_ScrollControlId = value; } }
        internal static int keyboardTextFieldId { get { return s_HotTextField; } set { s_HotTextField = value; } }
        internal static Rect storedRect { get { return s_ToolTipRect; } set { s_ToolTipRect = value; } }
        internal static int boxHint { get { return s_BoxHash; } }
        internal static int repeatButtonHint { get { return s_RepeatButtonHash; } }
        internal static int toggleHint { get { return s_ToggleHash; } }
        internal static int buttonGridHint { get { return s_ButtonGridHash; } }
        internal static int sliderHint { get { return s_SliderHash; } }
        internal static int groupHint { get { return s_BeginGroupHash; } }
        internal static int scrollViewHint { get { return s_ScrollviewHash; } }
        internal static ViewStateStack openScrollViews { get { return s_ScrollViewStates; } }
        internal static DateTime nextPagingTime { get { return s_NextScrollStepTime; } set { s_NextScrollStepTime = value; } }
        internal static int pagingSide { get { return s_ScrollTroughSide; } set { s_ScrollTroughSide = value; } }

        // The current skin; a null or destroyed one is replaced by the default skin, made current on every set.
        public static GUISkin skin
        {
            get
            {
                GUIUtility.CheckOnGUI();
                return s_Skin;
            }
            set
            {
                GUIUtility.CheckOnGUI();
                if (!value)
                    value = GUIUtility.GetDefaultSkin();
                s_Skin = value;
                if (value)
                    value.MakeCurrent();
            }
        }

        public static string mouseTooltip
        {
            get { return Internal_GetMouseTooltip(); }
        }

        public static Matrix4x4 matrix
        {
            get { return GUIClip.GetMatrix(); }
            set { GUIClip.SetMatrix(value); }
        }

        // The style of a skin slot, the error style without a skin.
        static GUIStyle SkinStyle(Func<GUISkin, GUIStyle> slot)
        {
            GUISkin current = s_Skin;
            return current ? slot(current) ?? GUIStyle.none : GUIStyle.none;
        }

        public static void Label(Rect position, string text) { Label(position, GUIContent.Borrow(text), SkinStyle(s => s.label)); }
        public static void Label(Rect position, Texture image) { Label(position, GUIContent.Borrow(image), SkinStyle(s => s.label)); }
        public static void Label(Rect position, GUIContent content) { Label(position, content, SkinStyle(s => s.label)); }
        public static void Label(Rect position, string text, GUIStyle style) { Label(position, GUIContent.Borrow(text), style); }
        public static void Label(Rect position, Texture image, GUIStyle style) { Label(position, GUIContent.Borrow(image), style); }
        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            DoLabel(position, content, style.m_Ptr);
        }

        public static bool Button(Rect position, string text) { return Button(position, GUIContent.Borrow(text), SkinStyle(s => s.button)); }
        public static bool Button(Rect position, Texture image) { return Button(position, GUIContent.Borrow(image), SkinStyle(s => s.button)); }
        public static bool Button(Rect position, GUIContent content) { return Button(position, content, SkinStyle(s => s.button)); }
        public static bool Button(Rect position, string text, GUIStyle style) { return Button(position, GUIContent.Borrow(text), style); }
        public static bool Button(Rect position, Texture image, GUIStyle style) { return Button(position, GUIContent.Borrow(image), style); }
        public static bool Button(Rect position, GUIContent content, GUIStyle style)
        {
            return DoButton(position, content, style.m_Ptr);
        }

        public static bool Toggle(Rect position, bool value, string text) { return Toggle(position, value, GUIContent.Borrow(text), SkinStyle(s => s.toggle)); }
        public static bool Toggle(Rect position, bool value, Texture image) { return Toggle(position, value, GUIContent.Borrow(image), SkinStyle(s => s.toggle)); }
        public static bool Toggle(Rect position, bool value, GUIContent content) { return Toggle(position, value, content, SkinStyle(s => s.toggle)); }
        public static bool Toggle(Rect position, bool value, string text, GUIStyle style) { return Toggle(position, value, GUIContent.Borrow(text), style); }
        public static bool Toggle(Rect position, bool value, Texture image, GUIStyle style) { return Toggle(position, value, GUIContent.Borrow(image), style); }
        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            return Toggle(position, GUIUtility.GetControlID(s_ToggleHash, FocusType.Native, position), value, content, style);
        }
        public static bool Toggle(Rect position, int id, bool value, GUIContent content, GUIStyle style)
        {
            return DoToggle(position, id, value, content, style.m_Ptr);
        }

        public static void Box(Rect position, string text) { Box(position, GUIContent.Borrow(text), SkinStyle(s => s.box)); }
        public static void Box(Rect position, Texture image) { Box(position, GUIContent.Borrow(image), SkinStyle(s => s.box)); }
        public static void Box(Rect position, GUIContent content) { Box(position, content, SkinStyle(s => s.box)); }
        public static void Box(Rect position, string text, GUIStyle style) { Box(position, GUIContent.Borrow(text), style); }
        public static void Box(Rect position, Texture image, GUIStyle style) { Box(position, GUIContent.Borrow(image), style); }
        public static void Box(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_BoxHash, (int)FocusType.Passive);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        public static bool RepeatButton(Rect position, string text) { return DoRepeatButton(position, GUIContent.Borrow(text), SkinStyle(s => s.button), FocusType.Native); }
        public static bool RepeatButton(Rect position, Texture image) { return DoRepeatButton(position, GUIContent.Borrow(image), SkinStyle(s => s.button), FocusType.Native); }
        public static bool RepeatButton(Rect position, GUIContent content) { return DoRepeatButton(position, content, SkinStyle(s => s.button), FocusType.Native); }
        public static bool RepeatButton(Rect position, string text, GUIStyle style) { return DoRepeatButton(position, GUIContent.Borrow(text), style, FocusType.Native); }
        public static bool RepeatButton(Rect position, Texture image, GUIStyle style) { return DoRepeatButton(position, GUIContent.Borrow(image), style, FocusType.Native); }
        public static bool RepeatButton(Rect position, GUIContent content, GUIStyle style) { return DoRepeatButton(position, content, style, FocusType.Native); }

        // True on every repaint while held under the pointer, and on the releasing mouse-up inside.
        static bool DoRepeatButton(Rect position, GUIContent content, GUIStyle style, FocusType focusType)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_RepeatButtonHash, focusType, position);
            Event current = Event.current;
            switch ((EventType)current.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(current.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        current.Use();
                    }
                    return false;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl != id)
                        return false;
                    GUIUtility.hotControl = 0;
                    current.Use();
                    return position.Contains(current.mousePosition);
                case EventType.Repaint:
                    style.Draw(position, content, id);
                    return id == GUIUtility.hotControl && position.Contains(current.mousePosition);
                default:
                    return false;
            }
        }

        public static void DrawTexture(Rect position, Texture image) { DrawTexture(position, image, ScaleMode.StretchToFill, true, 0); }
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode) { DrawTexture(position, image, scaleMode, true, 0); }
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend) { DrawTexture(position, image, scaleMode, alphaBlend, 0); }
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend, float imageAspect)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            if (image == null)
            {
                Debug.LogWarning("null texture passed to GUI.DrawTexture");
                return;
            }
            if (imageAspect == 0)
                imageAspect = (float)image.width / image.height;
            InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
            arguments.texture = image;
            arguments.color = (Color32)color;
            arguments.mat = alphaBlend ? blendMaterial : blitMaterial;
            Rect screenRect, sourceRect;
            if (!CalculateScaledTextureRects(position, scaleMode, imageAspect, out screenRect, out sourceRect))
                return;
            arguments.screenRect = screenRect;
            arguments.sourceRect = sourceRect;
            Graphics.DrawTexture(ref arguments);
        }

        // The screen and source rectangles of a scale mode; false for an unknown mode.
        internal static bool CalculateScaledTextureRects(Rect position, ScaleMode scaleMode, float imageAspect,
            out Rect outScreenRect, out Rect outSourceRect)
        {
            float destAspect = position.width / position.height;
            outScreenRect = new Rect();
            outSourceRect = new Rect();
            switch (scaleMode)
            {
                case ScaleMode.StretchToFill:
                    outScreenRect = position;
                    outSourceRect = new Rect(0, 0, 1, 1);
                    return true;
                case ScaleMode.ScaleAndCrop:
                    outScreenRect = position;
                    if (destAspect > imageAspect)
                    {
                        float s = imageAspect / destAspect;
                        outSourceRect = new Rect(0, (1 - s) * 0.5f, 1, s);
                    }
                    else
                    {
                        float s = destAspect / imageAspect;
                        outSourceRect = new Rect(0.5f - s * 0.5f, 0, s, 1);
                    }
                    return true;
                case ScaleMode.ScaleToFit:
                    outSourceRect = new Rect(0, 0, 1, 1);
                    if (destAspect > imageAspect)
                    {
                        float s = imageAspect / destAspect;
                        outScreenRect = new Rect(position.xMin + position.width * (1 - s) * 0.5f, position.yMin, s * position.width, position.height);
                    }
                    else
                    {
                        float s = destAspect / imageAspect;
                        outScreenRect = new Rect(position.xMin, position.yMin + position.height * (1 - s) * 0.5f, position.width, s * position.height);
                    }
                    return true;
            }
            return false;
        }

        public static bool ScaledTextureRects(Rect position, ScaleMode scaleMode, float imageAspect, out Rect screenRect,
            out Rect sourceRect)
        {
            Rect s, t;
            screenRect = new Rect();
            sourceRect = new Rect();
            if (!CalculateScaledTextureRects(position, scaleMode, imageAspect, out s, out t))
                return false;
            screenRect = s;
            sourceRect = t;
            return true;
        }

        public static void DrawTextureRegion(Rect position, Texture image, Rect texCoords) { DrawTextureRegion(position, image, texCoords, true); }
        public static void DrawTextureRegion(Rect position, Texture image, Rect texCoords, bool alphaBlend)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
            arguments.texture = image;
            arguments.color = (Color32)color;
            arguments.mat = alphaBlend ? blendMaterial : blitMaterial;
            arguments.screenRect = position;
            arguments.sourceRect = texCoords;
            Graphics.DrawTexture(ref arguments);
        }

        public static void BeginGroup(Rect position) { BeginGroup(position, GUIContent.none, GUIStyle.none); }
        public static void BeginGroup(Rect position, string text) { BeginGroup(position, GUIContent.Borrow(text), GUIStyle.none); }
        public static void BeginGroup(Rect position, Texture image) { BeginGroup(position, GUIContent.Borrow(image), GUIStyle.none); }
        public static void BeginGroup(Rect position, GUIContent content) { BeginGroup(position, content, GUIStyle.none); }
        public static void BeginGroup(Rect position, GUIStyle style) { BeginGroup(position, GUIContent.none, style); }
        public static void BeginGroup(Rect position, string text, GUIStyle style) { BeginGroup(position, GUIContent.Borrow(text), style); }
        public static void BeginGroup(Rect position, Texture image, GUIStyle style) { BeginGroup(position, GUIContent.Borrow(image), style); }
        public static void BeginGroup(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_BeginGroupHash, (int)FocusType.Passive);
            if (!ReferenceEquals(content, GUIContent.none) || !ReferenceEquals(style, GUIStyle.none))
            {
                if (Event.current.type == EventType.Repaint)
                    style.Draw(position, content, id);
                else if (position.Contains(Event.current.mousePosition))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
        }

        public static void EndGroup()
        {
            GUIClip.Pop();
        }

        public static Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }
        public static Color backgroundColor
        {
            get { Color value; INTERNAL_get_backgroundColor(out value); return value; }
            set { INTERNAL_set_backgroundColor(ref value); }
        }
        public static Color contentColor
        {
            get { Color value; INTERNAL_get_contentColor(out value); return value; }
            set { INTERNAL_set_contentColor(ref value); }
        }
        public static extern bool changed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        internal static extern bool usePageScrollbars { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static string tooltip
        {
            get { return Internal_GetTooltip() ?? ""; }
            set { Internal_SetTooltip(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_GetTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_GetMouseTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_SetTooltip(string value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalRepaintEditorWindow();

        internal static void DoLabel(Rect position, GUIContent content, IntPtr style)
        {
            INTERNAL_CALL_DoLabel(ref position, content, style);
        }
        internal static bool DoButton(Rect position, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoButton(ref position, content, style);
        }
        internal static bool DoToggle(Rect position, int id, bool value, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, style);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNextControlName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetNameOfFocusedControl();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FocusControl(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_color(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_backgroundColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_backgroundColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_contentColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_contentColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content,
            IntPtr style);

        // The material of GUI images and backgrounds, cut by the clip stack; the plain blit one.
        internal static extern Material blendMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        internal static extern Material blitMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InitializeGUIClipTexture();
    }

}
