using System;

namespace NerraEngine
{
    // Text fields, text areas and password fields. A touch opens the on-screen keyboard; each repaint copies the
    // keyboard's text back until it reports done. The field's state lives in a TextEditor kept for its control id.
    public partial class GUI
    {
        public static string TextField(Rect position, string text)
        {
            return DoTextField(position, text, false, -1, SkinStyle(s => s.textField));
        }

        public static string TextField(Rect position, string text, int maxLength)
        {
            return DoTextField(position, text, false, maxLength, SkinStyle(s => s.textField));
        }

        public static string TextField(Rect position, string text, GUIStyle style)
        {
            return DoTextField(position, text, false, -1, style);
        }

        // Unlike the other forms, multi-line.
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style)
        {
            return DoTextField(position, text, true, maxLength, style);
        }

        public static string TextArea(Rect position, string text)
        {
            return DoTextField(position, text, true, -1, SkinStyle(s => s.textArea));
        }

        public static string TextArea(Rect position, string text, int maxLength)
        {
            return DoTextField(position, text, true, maxLength, SkinStyle(s => s.textArea));
        }

        public static string TextArea(Rect position, string text, GUIStyle style)
        {
            return DoTextField(position, text, true, -1, style);
        }

        // Unlike the other forms, single-line.
        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style)
        {
            return DoTextField(position, text, false, maxLength, style);
        }

        // A content's text and image, single-line.
        public static string TextArea(Rect position, GUIContent content, int maxLength, GUIStyle style)
        {
            GUIContent shared = content != null ? GUIContent.Borrow(content.text, content.image)
                : GUIContent.Borrow(string.Empty, null);
            int id = GUIUtility.GetControlID(FocusType.Keyboard, position);
            TextFieldCore(position, id, shared, false, maxLength, style, null, '\0');
            return shared.text;
        }

        static string DoTextField(Rect position, string text, bool multiline, int maxLength, GUIStyle style)
        {
            GUIContent content = GUIContent.Borrow(text);
            int id = GUIUtility.GetControlID(FocusType.Keyboard, position);
            TextFieldCore(position, id, content, multiline, maxLength, style, null, '\0');
            return content.text;
        }

        public static string PasswordField(Rect position, string password, char maskChar)
        {
            return PasswordField(position, password, maskChar, -1, SkinStyle(s => s.textField));
        }

        public static string PasswordField(Rect position, string password, char maskChar, int maxLength)
        {
            return PasswordField(position, password, maskChar, maxLength, SkinStyle(s => s.textField));
        }

        public static string PasswordField(Rect position, string password, char maskChar, GUIStyle style)
        {
            return PasswordField(position, password, maskChar, -1, style);
        }

        // Shows only mask characters and returns the real password; changed only when the keyboard is done.
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength,
            GUIStyle style)
        {
            GUIContent content = GUIContent.Borrow(MaskedText(password, maskChar));
            bool previous = changed;
            changed = false;
            int id = GUIUtility.GetControlID(FocusType.Keyboard);
            TextFieldCore(position, id, content, false, maxLength, style, password ?? string.Empty, maskChar);
            if (changed)
                password = content.text;
            changed = changed || previous;
            return password;
        }

        // The mask characters drawn and hit for a password (repaint and mouse down), the password otherwise.
        internal static string MaskedText(string password, char maskChar)
        {
            if (password == null)
                return string.Empty;
            Event current = Event.current;
            EventType type = current != null ? current.type : EventType.Ignore;
            if (type == EventType.Repaint || type == EventType.MouseDown)
                return string.Empty.PadRight(password.Length, maskChar);
            return password;
        }

        // The field of one control. A secure text is what the keyboard edits in place of the shown content; an
        // editor given one refuses to copy or cut, so the password never reaches the copy buffer.
        internal static void TextFieldCore(Rect position, int id, GUIContent content, bool multiline, int maxLength,
            GUIStyle style, string secureText, char maskChar)
        {
            if (content.text == null)
                content.text = string.Empty;
            if (maxLength >= 0 && content.text.Length > maxLength)
                content.text = content.text.Substring(0, maxLength);
            GUIUtility.CheckOnGUI();
            TextEditor editor = (TextEditor)GUIUtility.GetStateObject(typeof(TextEditor), id);
            editor.textContent.text = content.text;
            editor.SaveState();
            editor.rect = position;
            editor.textStyle = style;
            editor.isMultiline = multiline;
            editor.controlId = id;
            editor.isPassword = secureText != null;
            editor.ClampIndices();
            Event current = Event.current;
            if (GUIUtility.keyboardControl == id && current.type != EventType.Layout)
                editor.RefreshScrollIfDirty();

            switch (current.type)
            {
                case EventType.MouseDown:
                    if (!position.Contains(current.mousePosition))
                        break;
                    GUIUtility.hotControl = id;
                    if (keyboardTextFieldId != -1 && keyboardTextFieldId != id)
                    {
                        TextEditor previous =
                            (TextEditor)GUIUtility.GetStateObject(typeof(TextEditor), keyboardTextFieldId);
                        previous.keyboard = null;
                    }
                    keyboardTextFieldId = id;
                    if (GUIUtility.keyboardControl != id)
                        GUIUtility.keyboardControl = id;
                    editor.keyboard = TouchScreenKeyboard.Open(secureText ?? content.text, KeyboardType.Default, true,
                        multiline, secureText != null, false, string.Empty);
                    current.Use();
                    break;
                case EventType.Repaint:
                    if (editor.keyboard != null)
                    {
                        content.text = editor.keyboard.text ?? string.Empty;
                        if (maxLength >= 0 && content.text.Length > maxLength)
                            content.text = content.text.Substring(0, maxLength);
                        if (editor.keyboard.done)
                        {
                            editor.keyboard = null;
                            changed = true;
                        }
                    }
                    string real = content.text;
                    if (secureText != null)
                        content.text = MaskedText(real, maskChar);
                    style.Draw(position, content, id, false);
                    content.text = real;
                    break;
            }
        }
    }
}
