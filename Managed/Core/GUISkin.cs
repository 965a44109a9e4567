using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // The text cursor's colour and blink period, and the selection's colour, of one skin.
    [Serializable]
    public sealed class GUISettings
    {
        [SerializeField] private Color m_CursorColor = Color.white;
        [SerializeField] private float m_CursorFlashSpeed = -1.0f;
        [SerializeField] private Color m_SelectionColor = new Color(0.5f, 0.5f, 1.0f, 1.0f);

        public Color cursorColor
        {
            get { return m_CursorColor; }
        }

        // The blink period of the text cursor: the field when it is 0 or more, else the platform's.
        public float cursorFlashSpeed
        {
            get { return m_CursorFlashSpeed >= 0.0f ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed(); }
        }

        public Color selectionColor
        {
            get { return m_SelectionColor; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_GetCursorFlashSpeed();
    }

    // The font and styles every control uses by default, custom styles found by name, and the cursor settings.
    [Serializable]
    public sealed class GUISkin : ScriptableObject, IEnumerable
    {
        // The suffixes a scrollbar's thumb and button styles add to the scrollbar style's name.
        internal const string kThumbSuffix = "thumb";
        internal const string kLeftButtonSuffix = "leftbutton";
        internal const string kRightButtonSuffix = "rightbutton";
        internal const string kUpButtonSuffix = "upbutton";
        internal const string kDownButtonSuffix = "downbutton";

        [SerializeField] private Font m_Font;
        [SerializeField] private GUIStyle m_box;
        [SerializeField] private GUIStyle m_button;
        [SerializeField] private GUIStyle m_toggle;
        [SerializeField] private GUIStyle m_label;
        [SerializeField] private GUIStyle m_textField;
        [SerializeField] private GUIStyle m_textArea;
        [SerializeField] private GUIStyle m_window;
        [SerializeField] private GUIStyle m_horizontalSlider;
        [SerializeField] private GUIStyle m_horizontalSliderThumb;
        [SerializeField] private GUIStyle m_verticalSlider;
        [SerializeField] private GUIStyle m_verticalSliderThumb;
        [SerializeField] private GUIStyle m_horizontalScrollbar;
        [SerializeField] private GUIStyle m_horizontalScrollbarThumb;
        [SerializeField] private GUIStyle m_horizontalScrollbarLeftButton;
        [SerializeField] private GUIStyle m_horizontalScrollbarRightButton;
        [SerializeField] private GUIStyle m_verticalScrollbar;
        [SerializeField] private GUIStyle m_verticalScrollbarThumb;
        [SerializeField] private GUIStyle m_verticalScrollbarUpButton;
        [SerializeField] private GUIStyle m_verticalScrollbarDownButton;
        [SerializeField] private GUIStyle m_scrollView;
        [SerializeField] private GUIStyle[] m_CustomStyles;
        [SerializeField] private GUISettings m_Settings;

        private Dictionary<string, GUIStyle> styleTable;

        internal static GUISkin current;
        private static GUIStyle s_Error;

        internal delegate void SkinChangedCallback();
        internal static SkinChangedCallback m_SkinChanged;

        public GUISkin()
        {
            m_Settings = new GUISettings();
            m_CustomStyles = new GUIStyle[1];
        }

        private void OnEnable()
        {
            Apply();
        }

        public Font font
        {
            get { return m_Font; }
            set
            {
                m_Font = value;
                if (current == this)
                    GUIStyle.SetDefaultFont(m_Font);
                Apply();
            }
        }

        public GUIStyle box
        {
            get { return m_box; }
            set { m_box = value; Apply(); }
        }
        public GUIStyle button
        {
            get { return m_button; }
            set { m_button = value; Apply(); }
        }
        public GUIStyle toggle
        {
            get { return m_toggle; }
            set { m_toggle = value; Apply(); }
        }
        public GUIStyle label
        {
            get { return m_label; }
            set { m_label = value; Apply(); }
        }
        public GUIStyle textField
        {
            get { return m_textField; }
            set { m_textField = value; Apply(); }
        }
        public GUIStyle textArea
        {
            get { return m_textArea; }
            set { m_textArea = value; Apply(); }
        }
        public GUIStyle window
        {
            get { return m_window; }
            set { m_window = value; Apply(); }
        }
        public GUIStyle horizontalSlider
        {
            get { return m_horizontalSlider; }
            set { m_horizontalSlider = value; Apply(); }
        }
        public GUIStyle horizontalSliderThumb
        {
            get { return m_horizontalSliderThumb; }
            set { m_horizontalSliderThumb = value; Apply(); }
        }
        public GUIStyle verticalSlider
        {
            get { return m_verticalSlider; }
            set { m_verticalSlider = value; Apply(); }
        }
        public GUIStyle verticalSliderThumb
        {
            get { return m_verticalSliderThumb; }
            set { m_verticalSliderThumb = value; Apply(); }
        }
        public GUIStyle horizontalScrollbar
        {
            get { return m_horizontalScrollbar; }
            set { m_horizontalScrollbar = value; Apply(); }
        }
        public GUIStyle horizontalScrollbarThumb
        {
            get { return m_horizontalScrollbarThumb; }
            set { m_horizontalScrollbarThumb = value; Apply(); }
        }
        public GUIStyle horizontalScrollbarLeftButton
        {
            get { return m_horizontalScrollbarLeftButton; }
            set { m_horizontalScrollbarLeftButton = value; Apply(); }
        }
        public GUIStyle horizontalScrollbarRightButton
        {
            get { return m_horizontalScrollbarRightButton; }
            set { m_horizontalScrollbarRightButton = value; Apply(); }
        }
        public GUIStyle verticalScrollbar
        {
            get { return m_verticalScrollbar; }
            set { m_verticalScrollbar = value; Apply(); }
        }
        public GUIStyle verticalScrollbarThumb
        {
            get { return m_verticalScrollbarThumb; }
            set { m_verticalScrollbarThumb = value; Apply(); }
        }
        public GUIStyle verticalScrollbarUpButton
        {
            get { return m_verticalScrollbarUpButton; }
            set { m_verticalScrollbarUpButton = value; Apply(); }
        }
        public GUIStyle verticalScrollbarDownButton
        {
            get { return m_verticalScrollbarDownButton; }
            set { m_verticalScrollbarDownButton = value; Apply(); }
        }
        public GUIStyle scrollView
        {
            get { return m_scrollView; }
            set { m_scrollView = value; Apply(); }
        }

        public GUIStyle[] customStyles
        {
            get { return m_CustomStyles; }
            set { m_CustomStyles = value; Apply(); }
        }

        public GUISettings settings
        {
            get { return m_Settings; }
        }

        // The style of names that no skin has: red text that stretches in height.
        internal static GUIStyle errorStyle
        {
            get
            {
                if (s_Error == null)
                    s_Error = new GUIStyle();
                return s_Error;
            }
        }

        internal void Apply()
        {
            if (m_CustomStyles == null)
                Debug.Log("The skin's custom styles are missing: the skin is used without them.");
            BuildStyleCache();
        }

        private void Enter(GUIStyle style, string name)
        {
            styleTable[name] = style;
            style.name = name;
        }

        private void BuildStyleCache()
        {
            if (m_box == null)
                m_box = new GUIStyle();
            if (m_button == null)
                m_button = new GUIStyle();
            if (m_toggle == null)
                m_toggle = new GUIStyle();
            if (m_label == null)
                m_label = new GUIStyle();
            if (m_window == null)
                m_window = new GUIStyle();
            if (m_textField == null)
                m_textField = new GUIStyle();
            if (m_textArea == null)
                m_textArea = new GUIStyle();
            if (m_horizontalSlider == null)
                m_horizontalSlider = new GUIStyle();
            if (m_horizontalSliderThumb == null)
                m_horizontalSliderThumb = new GUIStyle();
            if (m_verticalSlider == null)
                m_verticalSlider = new GUIStyle();
            if (m_verticalSliderThumb == null)
                m_verticalSliderThumb = new GUIStyle();
            if (m_horizontalScrollbar == null)
                m_horizontalScrollbar = new GUIStyle();
            if (m_horizontalScrollbarThumb == null)
                m_horizontalScrollbarThumb = new GUIStyle();
            if (m_horizontalScrollbarLeftButton == null)
                m_horizontalScrollbarLeftButton = new GUIStyle();
            if (m_horizontalScrollbarRightButton == null)
                m_horizontalScrollbarRightButton = new GUIStyle();
            if (m_verticalScrollbar == null)
                m_verticalScrollbar = new GUIStyle();
            if (m_verticalScrollbarThumb == null)
                m_verticalScrollbarThumb = new GUIStyle();
            if (m_verticalScrollbarUpButton == null)
                m_verticalScrollbarUpButton = new GUIStyle();
            if (m_verticalScrollbarDownButton == null)
                m_verticalScrollbarDownButton = new GUIStyle();
            if (m_scrollView == null)
                m_scrollView = new GUIStyle();
            styleTable = new Dictionary<string, GUIStyle>(StringComparer.OrdinalIgnoreCase);
            Enter(m_box, "box");
            Enter(m_button, "button");
            Enter(m_toggle, "toggle");
            Enter(m_label, "label");
            Enter(m_window, "window");
            Enter(m_textField, "textfield");
            Enter(m_textArea, "textarea");
            Enter(m_horizontalSlider, "horizontalslider");
            Enter(m_horizontalSliderThumb, "horizontalsliderthumb");
            Enter(m_verticalSlider, "verticalslider");
            Enter(m_verticalSliderThumb, "verticalsliderthumb");
            Enter(m_horizontalScrollbar, "horizontalscrollbar");
            Enter(m_horizontalScrollbarThumb, "horizontalscrollbarthumb");
            Enter(m_horizontalScrollbarLeftButton, "horizontalscrollbarleftbutton");
            Enter(m_horizontalScrollbarRightButton, "horizontalscrollbarrightbutton");
            Enter(m_verticalScrollbar, "verticalscrollbar");
            Enter(m_verticalScrollbarThumb, "verticalscrollbarthumb");
            Enter(m_verticalScrollbarUpButton, "verticalscrollbarupbutton");
            Enter(m_verticalScrollbarDownButton, "verticalscrollbardownbutton");
            Enter(m_scrollView, "scrollview");
            if (m_CustomStyles != null)
                foreach (GUIStyle style in m_CustomStyles)
                    if (style != null)
                        styleTable[style.name] = style;
            errorStyle.stretchHeight = true;
            errorStyle.normal.textColor = Color.red;
        }

        // The style entered under the name, ignoring case; null when none is, or when the skin is gone.
        public GUIStyle FindStyle(string styleName)
        {
            if (this == null)
            {
                Debug.LogError("The GUI skin is missing: it was destroyed.");
                return null;
            }
            if (styleTable == null)
                BuildStyleCache();
            GUIStyle style;
            if (styleName != null && styleTable.TryGetValue(styleName, out style))
                return style;
            return null;
        }

        // The style entered under the name, or the error style with a warning.
        public GUIStyle GetStyle(string styleName)
        {
            GUIStyle style = FindStyle(styleName);
            if (style != null)
                return style;
            Debug.LogWarning("Unable to find style '" + styleName + "' in skin '" + name + "' " +
                (Event.current != null ? Event.current.type.ToString() : "without an event"));
            return errorStyle;
        }

        internal void MakeCurrent()
        {
            current = this;
            GUIStyle.SetDefaultFont(font);
            if (m_SkinChanged != null)
                m_SkinChanged();
        }

        public IEnumerator GetEnumerator()
        {
            if (styleTable == null)
                BuildStyleCache();
            return styleTable.Values.GetEnumerator();
        }
    }
}
