using System;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // What a control shows: a text, an image and a tooltip. The shared temporary contents are valid only until
    // the next control call; ReleaseShared empties them at the end of each pass.
    [StructLayout(LayoutKind.Sequential)]
    public class GUIContent
    {
        private string m_Text = string.Empty;
        private Texture m_Image;
        private string m_Tooltip = string.Empty;

        public static readonly GUIContent none = new GUIContent("");
        private static readonly GUIContent tempText = new GUIContent();
        private static readonly GUIContent tempImage = new GUIContent();
        private static readonly GUIContent tempTextImage = new GUIContent();

        public GUIContent() { }
        public GUIContent(string text) { m_Text = text; }
        public GUIContent(Texture image) { m_Image = image; }
        public GUIContent(string text, string tooltip) { m_Text = text; m_Tooltip = tooltip; }
        public GUIContent(GUIContent src)
        {
            m_Text = src.m_Text;
            m_Image = src.m_Image;
            m_Tooltip = src.m_Tooltip;
        }

        public string text { get { return m_Text; } set { m_Text = value; } }
        public Texture image { get { return m_Image; } set { m_Image = value; } }
        public string tooltip { get { return m_Tooltip; } set { m_Tooltip = value; } }

        // A control-id hint: 0 without text.
        internal int hintHash
        {
            get { return string.IsNullOrEmpty(m_Text) ? 0 : unchecked(m_Text.GetHashCode() * 37); }
        }

        internal static GUIContent Borrow(string text)
        {
            tempText.m_Text = text;
            return tempText;
        }

        internal static GUIContent Borrow(Texture image)
        {
            tempImage.m_Image = image;
            return tempImage;
        }

        internal static GUIContent Borrow(string text, Texture image)
        {
            tempTextImage.m_Text = text;
            tempTextImage.m_Image = image;
            return tempTextImage;
        }

        internal static GUIContent[] FromTexts(string[] texts)
        {
            GUIContent[] contents = new GUIContent[texts.Length];
            for (int i = 0; i < texts.Length; ++i)
                contents[i] = new GUIContent(texts[i]);
            return contents;
        }

        internal static GUIContent[] FromImages(Texture[] images)
        {
            GUIContent[] contents = new GUIContent[images.Length];
            for (int i = 0; i < images.Length; ++i)
                contents[i] = new GUIContent(images[i]);
            return contents;
        }

        // The shared contents keep nothing alive between passes.
        internal static void ReleaseShared()
        {
            tempText.m_Text = null;
            tempImage.m_Image = null;
            tempTextImage.m_Text = null;
            tempTextImage.m_Image = null;
        }
    }
}
