using System.Collections.Generic;
using System.Text;
using NerraEngine;

// An editable label: the value with its validation, edits at a selection, the editing keys, change and
// submit callbacks and the value kept in the preferences; focus through the input camera's selection, the
// on-screen keyboard, and the scrolling line, password mask, caret and selection drawn over the label.
public class UITextInput : MonoBehaviour
{
    public enum InputType
    {
        Standard = 0,
        AutoCorrect = 1,
        Password = 2,
    }

    public enum ReturnKeyMode
    {
        Default = 0,
        Submit = 1,
        NewLine = 2,
    }

    // Any larger value rejects every character.
    public enum ValidationMode
    {
        None = 0,
        Integer = 1,
        Float = 2,
        Alphanumeric = 3,
        Username = 4,
        Name = 5,
    }

    // Answers the character to append (or a replacement), 0 to drop it.
    public delegate char Validator(string text, int position, char ch);

    // The input whose change or submit list is running.
    public static UITextInput current;

    // The focused input.
    public static UITextInput selection;

    // The first character shown when a single line scrolls.
    public static int drawStart;

    static string lastComposition = string.Empty;
    static TouchScreenKeyboard keyboard;
    static bool keyboardRequested;

    // What a saved or initial value holds for a line feed.
    const string EscapedLineFeed = "\\n";
    const string LineFeed = "\n";
    // What the keyboard holds while hidden input is on: typing appends after it, deleting empties it.
    public const string HiddenInputMarker = "|";
    public const string PasswordMask = "*";
    public const string PasswordMaskFallback = "x";
    public const string CaretName = "Input Caret";
    public const string HighlightName = "Input Highlight";
    public const float BlinkInterval = 0.5f;
    const string JustifiedLabelText = "A text field cannot show a justified label: its alignment is set to Left";
    public const string PasswordNotSavedText =
        "A password field keeps no value in the preferences: its savedAs key is ignored";

    public UITextWidget label;
    public string savedAs;
    public GameObject tabTarget;
    public List<UIEventCallback> onSubmit = new List<UIEventCallback>();
    public List<UIEventCallback> onChange = new List<UIEventCallback>();
    public Validator onValidate;
    public string value = string.Empty;
    public string defaultText = string.Empty;
    public UITextureWidget highlight;
    public UITextureWidget caret;
    public Texture2D blankTexture;
    public string cachedKeyboardText = string.Empty;
    public int inputType;
    public int returnKeyMode;
    public int keyboardType;
    public bool hideInput;
    public int validation;
    public int characterLimit;
    public Color activeTextColor = Color.white;
    public Color caretColor = new Color(1, 1, 1, 0.8f);
    public Color selectionColor = new Color(1, 0.8745098f, 0.5529412f, 0.5f);
    public Color defaultColor = Color.white;
    public bool needsInit = true;
    public int labelPivot;
    public bool loadSaved = true;
    public int selectionStart;
    public int selectionEnd;
    public float nextBlink;
    public float lastAlpha;
    public int selectFrame = -1;

    bool passwordWarned;

    public string GetValue()
    {
        if (needsInit)
            Init();
        return value;
    }

    public string GetDefaultText()
    {
        if (needsInit)
            Init();
        return defaultText;
    }

    public void SetDefaultText(string text)
    {
        if (needsInit)
            Init();
        defaultText = text;
        UpdateLabel();
    }

    public bool isSelected
    {
        get { return selection == this; }
        set
        {
            if (value)
                UICamera.selectedObject = gameObject;
            else if (isSelected)
                UICamera.selectedObject = null;
        }
    }

    public bool inputShouldBeHidden
    {
        get { return hideInput && label != null && label.maxLineCount == 1 && inputType != (int)InputType.Password; }
    }

    // With an on-screen keyboard showing its own line the whole value counts as selected.
    bool keyboardOwnsSelection
    {
        get { return keyboard != null && !inputShouldBeHidden; }
    }

    public int cursorPosition
    {
        get { return selectionEndIndex; }
        set { selectionEndIndex = value; }
    }

    public int selectionEndIndex
    {
        get
        {
            if (keyboardOwnsSelection)
                return Length(value);
            return isSelected ? selectionEnd : Length(value);
        }
        set
        {
            if (!isSelected || keyboardOwnsSelection)
                return;
            selectionEnd = value;
            UpdateLabel();
        }
    }

    public int selectionStartIndex
    {
        get
        {
            if (keyboardOwnsSelection)
                return 0;
            return isSelected ? selectionStart : Length(value);
        }
        set
        {
            if (!isSelected || keyboardOwnsSelection)
                return;
            selectionStart = value;
            UpdateLabel();
        }
    }

    public UITextureWidget GetCaret()
    {
        return caret;
    }

    public void RemoveFocus()
    {
        isSelected = false;
    }

    static int Length(string text)
    {
        return text != null ? text.Length : 0;
    }

    bool isPassword
    {
        get { return inputType == (int)InputType.Password; }
    }

    // The preferences key, or null when the value is not kept; a password field never keeps it.
    string preferenceKey
    {
        get
        {
            if (string.IsNullOrEmpty(savedAs))
                return null;
            if (isPassword)
            {
                if (!passwordWarned)
                {
                    passwordWarned = true;
                    Debug.LogWarning(PasswordNotSavedText, this);
                }
                return null;
            }
            return savedAs;
        }
    }

    public void SetValue(string text)
    {
        if (needsInit)
            Init();
        drawStart = 0;
        text = Validate(text);
        if (isSelected && keyboard != null && cachedKeyboardText != text)
        {
            keyboard.text = text;
            cachedKeyboardText = text;
        }
        if (text == value)
            return;
        value = text;
        loadSaved = false;
        if (isSelected)
            selectionStart = selectionEnd = text.Length;
        else
            SaveValue();
        UpdateLabel();
        ExecuteOnChange();
    }

    public string Validate(string text)
    {
        if (string.IsNullOrEmpty(text))
            return string.Empty;
        StringBuilder accepted = new StringBuilder(text.Length);
        for (int i = 0; i < text.Length; ++i)
        {
            char c = ValidateCharacter(accepted.ToString(), accepted.Length, text[i]);
            if (c != 0)
                accepted.Append(c);
        }
        if (characterLimit > 0 && accepted.Length > characterLimit)
            return accepted.ToString(0, characterLimit);
        return accepted.ToString();
    }

    char ValidateCharacter(string text, int position, char ch)
    {
        if (onValidate != null)
            return onValidate(text, position, ch);
        if (validation != (int)ValidationMode.None)
            return BuiltInValidate(text, position, ch);
        return ch;
    }

    // The built-in validators; the fixed texts that block a second minus, point or apostrophe are the
    // character itself.
    public char BuiltInValidate(string text, int position, char ch)
    {
        if (validation == (int)ValidationMode.None || !enabled)
            return ch;
        text = text ?? string.Empty;
        switch (validation)
        {
            case (int)ValidationMode.Integer:
                if (ch >= '0' && ch <= '9')
                    return ch;
                if (ch == '-' && position == 0 && !text.Contains("-"))
                    return ch;
                return (char)0;
            case (int)ValidationMode.Float:
                if (ch >= '0' && ch <= '9')
                    return ch;
                if (ch == '-' && position == 0 && !text.Contains("-"))
                    return ch;
                if (ch == '.' && !text.Contains("."))
                    return ch;
                return (char)0;
            case (int)ValidationMode.Alphanumeric:
                if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
                    return ch;
                return (char)0;
            case (int)ValidationMode.Username:
                if (ch >= 'A' && ch <= 'Z')
                    return (char)(ch + 32);
                if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
                    return ch;
                return (char)0;
            case (int)ValidationMode.Name:
                return ValidateName(text, position, ch);
            default:
                return (char)0;
        }
    }

    static char ValidateName(string text, int position, char ch)
    {
        int length = text.Length;
        char last = length > 0 ? text[Mathf.Clamp(position, 0, length - 1)] : ' ';
        char next = length > 0 ? text[Mathf.Clamp(position + 1, 0, length - 1)] : '\n';
        if (ch >= 'a' && ch <= 'z')
            return last == ' ' ? (char)(ch - 32) : ch;
        if (ch >= 'A' && ch <= 'Z')
            return last != ' ' && last != '\'' ? (char)(ch + 32) : ch;
        if (ch == '\'')
        {
            if (last != ' ' && last != '\'' && next != '\'' && !text.Contains("'"))
                return ch;
            return (char)0;
        }
        if (ch == ' ')
        {
            if (last != ' ' && last != '\'' && next != ' ' && next != '\'')
                return ch;
            return (char)0;
        }
        return (char)0;
    }

    public virtual void Cleanup()
    {
        if (highlight != null)
            highlight.enabled = false;
        if (caret != null)
            caret.enabled = false;
        if (blankTexture != null)
        {
            UITools.DestroySafely(blankTexture);
            blankTexture = null;
        }
    }

    public virtual void NotifyDrag(Vector2 delta)
    {
        if (label == null || !PointerScheme())
            return;
        selectionEndIndex = CharacterUnderPointer();
    }

    public virtual void NotifyPress(bool pressed)
    {
        if (!pressed || !isSelected || label == null || !PointerScheme())
            return;
        selectionEndIndex = CharacterUnderPointer();
        if (!Input.GetKey(KeyCode.LeftShift) && !Input.GetKey(KeyCode.RightShift))
            selectionStartIndex = selectionEnd;
    }

    static bool PointerScheme()
    {
        return UICamera.currentScheme == UIInputScheme.Mouse || UICamera.currentScheme == UIInputScheme.Touch;
    }

    int CharacterUnderPointer()
    {
        Vector3[] corners = label.worldCornerPoints;
        Plane plane = new Plane(corners[0], corners[1], corners[2]);
        Ray ray = UICamera.currentRay;
        float distance;
        if (!plane.Raycast(ray, out distance))
            return 0;
        return drawStart + label.GetCharacterIndexAtPosition(ray.GetPoint(distance), false);
    }

    public virtual void Insert(string text)
    {
        string left = LeftOfSelection();
        string right = RightOfSelection();
        StringBuilder built = new StringBuilder(left.Length + Length(text) + right.Length);
        built.Append(left);
        if (text != null)
        {
            for (int i = 0; i < text.Length; ++i)
            {
                char c = text[i];
                if (c == '\b')
                {
                    DoBackspace();
                    continue;
                }
                if (characterLimit > 0 && built.Length + right.Length >= characterLimit)
                    break;
                c = ValidateCharacter(built.ToString(), built.Length, c);
                if (c != 0)
                    built.Append(c);
            }
        }
        selectionStart = selectionEnd = built.Length;
        for (int i = 0; i < right.Length; ++i)
        {
            char c = ValidateCharacter(built.ToString(), built.Length, right[i]);
            if (c != 0)
                built.Append(c);
        }
        value = built.ToString();
        UpdateLabel();
        ExecuteOnChange();
    }

    string LeftOfSelection()
    {
        if (string.IsNullOrEmpty(value))
            return string.Empty;
        int index = Mathf.Min(selectionStart, selectionEnd);
        if (index < 0)
            return string.Empty;
        return value.Substring(0, Mathf.Min(index, value.Length));
    }

    string RightOfSelection()
    {
        if (string.IsNullOrEmpty(value))
            return string.Empty;
        int index = Mathf.Max(selectionStart, selectionEnd);
        if (index >= value.Length)
            return string.Empty;
        return value.Substring(Mathf.Max(index, 0));
    }

    string SelectedText()
    {
        if (string.IsNullOrEmpty(value) || selectionStart == selectionEnd)
            return string.Empty;
        int from = Mathf.Clamp(Mathf.Min(selectionStart, selectionEnd), 0, value.Length);
        int to = Mathf.Clamp(Mathf.Max(selectionStart, selectionEnd), 0, value.Length);
        return value.Substring(from, to - from);
    }

    void DoBackspace()
    {
        if (string.IsNullOrEmpty(value))
            return;
        if (selectionStart == selectionEnd)
        {
            if (selectionStart < 1)
                return;
            selectionEnd -= 1;
        }
        Insert(string.Empty);
    }

    public virtual bool ProcessEvent(Event ev)
    {
        if (label == null)
            return false;
        EventModifiers modifiers = ev.modifiers;
        bool ctrl = (modifiers & EventModifiers.Control) != 0 && (modifiers & EventModifiers.Alt) == 0;
        bool shift = (modifiers & EventModifiers.Shift) != 0;
        int length = Length(value);
        switch (ev.keyCode)
        {
            case KeyCode.Backspace:
                ev.Use();
                DoBackspace();
                return true;
            case KeyCode.Delete:
                ev.Use();
                if (!string.IsNullOrEmpty(value))
                {
                    if (selectionStart == selectionEnd)
                    {
                        if (selectionStart >= length)
                            return true;
                        selectionEnd += 1;
                    }
                    Insert(string.Empty);
                }
                return true;
            case KeyCode.LeftArrow:
                return MoveCaret(ev, shift, Mathf.Max(selectionEnd - 1, 0));
            case KeyCode.RightArrow:
                return MoveCaret(ev, shift, Mathf.Min(selectionEnd + 1, length));
            case KeyCode.PageUp:
                return MoveCaret(ev, shift, 0);
            case KeyCode.PageDown:
                return MoveCaret(ev, shift, length);
            case KeyCode.Home:
                return MoveCaret(ev, shift,
                    label.multiLine ? label.GetCharacterIndex(selectionEnd, KeyCode.Home) : 0);
            case KeyCode.End:
                return MoveCaret(ev, shift,
                    label.multiLine ? label.GetCharacterIndex(selectionEnd, KeyCode.End) : length);
            case KeyCode.UpArrow:
            {
                if (length == 0)
                    return MoveCaret(ev, shift, 0);
                int r = label.GetCharacterIndex(selectionEnd, KeyCode.UpArrow);
                return MoveCaret(ev, shift, r != 0 ? r + drawStart : 0);
            }
            case KeyCode.DownArrow:
            {
                if (length == 0)
                    return MoveCaret(ev, shift, 0);
                int r = label.GetCharacterIndex(selectionEnd, KeyCode.DownArrow);
                return MoveCaret(ev, shift, r != Length(label.GetProcessedText()) ? r + drawStart : length);
            }
            case KeyCode.A:
                if (ctrl)
                {
                    ev.Use();
                    selectionStart = 0;
                    selectionEnd = length;
                    UpdateLabel();
                }
                return true;
            case KeyCode.C:
                if (ctrl)
                {
                    ev.Use();
                    UITools.clipboardText = SelectedText();
                }
                return true;
            case KeyCode.V:
                if (ctrl)
                {
                    ev.Use();
                    Insert(UITools.clipboardText);
                }
                return true;
            case KeyCode.X:
                if (ctrl)
                {
                    ev.Use();
                    UITools.clipboardText = SelectedText();
                    Insert(string.Empty);
                }
                return true;
            case KeyCode.Return:
            case KeyCode.KeypadEnter:
                ev.Use();
                if (InsertsNewLine(ctrl))
                {
                    Insert(LineFeed);
                }
                else
                {
                    UICamera.currentScheme = UIInputScheme.Controller;
                    UICamera.currentKey = ev.keyCode;
                    Submit();
                    UICamera.currentKey = KeyCode.None;
                }
                return true;
        }
        return false;
    }

    bool InsertsNewLine(bool ctrl)
    {
        if (returnKeyMode == (int)ReturnKeyMode.NewLine)
            return true;
        return returnKeyMode == (int)ReturnKeyMode.Default && label.multiLine && !ctrl &&
               label.overflowMode != UITextWidget.OverflowMode.Clamp && validation == (int)ValidationMode.None;
    }

    bool MoveCaret(Event ev, bool shift, int end)
    {
        ev.Use();
        if (!string.IsNullOrEmpty(value))
        {
            selectionEnd = end;
            if (!shift)
                selectionStart = selectionEnd;
            UpdateLabel();
        }
        return true;
    }

    public void Submit()
    {
        if (!UITools.IsActive(this))
            return;
        value = GetValue();
        if (current == null)
        {
            current = this;
            try
            {
                UIEventCallback.Execute(onSubmit);
            }
            finally
            {
                current = null;
            }
        }
        SaveValue();
    }

    void ExecuteOnChange()
    {
        if (current != null || !UIEventCallback.AnyUsable(onChange))
            return;
        current = this;
        try
        {
            UIEventCallback.Execute(onChange);
        }
        finally
        {
            current = null;
        }
    }

    public void SaveValue()
    {
        string key = preferenceKey;
        if (key == null)
            return;
        if (string.IsNullOrEmpty(value))
            PlayerPrefs.DeleteKey(key);
        else
            PlayerPrefs.SetString(key, value);
    }

    public void LoadValue()
    {
        string key = preferenceKey;
        if (key == null)
            return;
        string fallback = Unescape(value);
        value = string.Empty;
        SetValue(PlayerPrefs.HasKey(key) ? PlayerPrefs.GetString(key) : fallback);
    }

    static string Unescape(string text)
    {
        return string.IsNullOrEmpty(text) ? text : text.Replace(EscapedLineFeed, LineFeed);
    }

    public virtual void Start()
    {
        if (tabTarget != null)
        {
            UIKeyNavigator navigator = GetComponent<UIKeyNavigator>();
            if (navigator == null)
            {
                navigator = gameObject.AddComponent<UIKeyNavigator>();
                navigator.onDown = tabTarget;
            }
            tabTarget = null;
        }
        if (loadSaved && preferenceKey != null)
            LoadValue();
        else
            SetValue(Unescape(value));
    }

    public void Init()
    {
        if (!needsInit || label == null)
            return;
        needsInit = false;
        defaultText = label.text;
        defaultColor = label.color;
        label.encodingEnabled = false;
        if (label.alignment == UITextAlignment.Justified)
        {
            label.alignment = UITextAlignment.Left;
            Debug.Log(JustifiedLabelText, this);
        }
        labelPivot = (int)label.pivot;
        UpdateLabel();
    }

    public virtual void NotifySelect(bool selected)
    {
        if (selected)
            OnSelectEvent();
        else
            OnDeselectEvent();
    }

    void OnSelectEvent()
    {
        selection = this;
        if (needsInit)
            Init();
        if (label != null && UITools.IsActive(this))
            selectFrame = Time.frameCount;
    }

    void OnDeselectEvent()
    {
        if (needsInit)
            Init();
        // The keyboard goes with the focus even when the field was disabled meanwhile: left open, the next
        // field focused would read its text as typed.
        if (keyboard != null && (isSelected || (label != null && UITools.IsActive(this))))
        {
            keyboardRequested = false;
            keyboard.active = false;
            keyboard = null;
        }
        if (label != null && UITools.IsActive(this))
        {
            if (string.IsNullOrEmpty(value))
            {
                label.text = defaultText;
                label.color = defaultColor;
            }
            else
            {
                label.text = value;
            }
            Input.imeCompositionMode = 0;
            label.pivot = (UIPivot)labelPivot;
        }
        selection = null;
        UpdateLabel();
    }

    public virtual void Update()
    {
        if (!isSelected)
            return;
        if (needsInit)
            Init();
        if (keyboardRequested)
        {
            if (keyboard != null && !keyboard.active)
                return;
            keyboardRequested = false;
        }
        if (selectFrame != -1 && selectFrame != Time.frameCount)
        {
            if (OpenKeyboard())
                return;
        }
        if (keyboard != null)
            ReadKeyboard();
        else
            ReadTypedCharacters();
        if (caret != null && nextBlink < UIRealTime.GetTime())
        {
            nextBlink = UIRealTime.GetTime() + BlinkInterval;
            caret.enabled = !caret.enabled;
        }
        if (isSelected && label != null && lastAlpha != label.cumulativeAlpha)
            UpdateLabel();
    }

    // The frame after focus arrived; true when this frame stops here.
    bool OpenKeyboard()
    {
        selectFrame = -1;
        selectionStart = 0;
        selectionEnd = Length(value);
        drawStart = 0;
        if (label != null)
            label.color = activeTextColor;
        KeyboardType type = (KeyboardType)keyboardType;
        string text;
        if (inputShouldBeHidden)
        {
            TouchScreenKeyboard.hideInput = true;
            text = HiddenInputMarker;
        }
        else
        {
            TouchScreenKeyboard.hideInput = false;
            if (isPassword)
                type = KeyboardType.Default;
            text = value;
            selectionStart = selectionEnd;
        }
        keyboardRequested = true;
        if (isPassword)
        {
            keyboard = TouchScreenKeyboard.Open(text, type, false, false, true);
        }
        else
        {
            bool multiLine = label != null && label.multiLine && !hideInput;
            keyboard = TouchScreenKeyboard.Open(text, type,
                !inputShouldBeHidden && inputType == (int)InputType.AutoCorrect, multiLine, false, false, defaultText);
        }
        UpdateLabel();
        return string.IsNullOrEmpty(Input.inputString);
    }

    void ReadKeyboard()
    {
        string t = keyboard.text;
        if (inputShouldBeHidden)
        {
            if (t != HiddenInputMarker)
            {
                if (!string.IsNullOrEmpty(t))
                    Insert(t.Substring(1));
                else
                    DoBackspace();
                keyboard.text = HiddenInputMarker;
            }
        }
        else if (t != cachedKeyboardText)
        {
            cachedKeyboardText = t;
            SetValue(t);
        }
        if (keyboard.done || !keyboard.active)
        {
            if (!keyboard.wasCanceled)
                Submit();
            keyboard = null;
            isSelected = false;
            cachedKeyboardText = string.Empty;
        }
    }

    void ReadTypedCharacters()
    {
        string composition = Input.compositionString ?? string.Empty;
        string typed = Input.inputString;
        if (composition.Length == 0 && !string.IsNullOrEmpty(typed))
        {
            for (int i = 0; i < typed.Length; ++i)
            {
                char c = typed[i];
                if (c < ' ' || (c >= '\uF700' && c <= '\uF703'))
                    continue;
                Insert(c.ToString());
            }
        }
        if (lastComposition != composition)
        {
            selectionEnd = composition.Length == 0 ? selectionStart : Length(value) + composition.Length;
            lastComposition = composition;
            UpdateLabel();
            ExecuteOnChange();
        }
    }

    public void OnGUI()
    {
        Event ev = Event.current;
        if (isSelected && ev != null && ev.rawType == EventType.KeyDown)
            ProcessEvent(ev);
    }

    public virtual void OnDisable()
    {
        Cleanup();
    }

    public void UpdateLabel()
    {
        if (label == null)
            return;
        if (needsInit)
            Init();
        bool focused = isSelected;
        string full = value ?? string.Empty;
        bool empty = full.Length == 0 && lastComposition.Length == 0;
        label.color = empty && !focused ? defaultColor : activeTextColor;
        string shown;
        if (empty)
        {
            shown = focused ? string.Empty : defaultText;
            label.pivot = (UIPivot)labelPivot;
        }
        else
        {
            shown = isPassword ? Masked(full.Length) : full;
            int p = focused ? Mathf.Clamp(cursorPosition, 0, shown.Length) : 0;
            shown = shown.Substring(0, p) + (focused ? lastComposition : string.Empty) + shown.Substring(p);
            if (focused && label.overflowMode == UITextWidget.OverflowMode.Clamp && label.maxLineCount == 1)
            {
                int o = label.CalculateOffsetToFit(shown);
                if (o == 0)
                {
                    drawStart = 0;
                    label.pivot = (UIPivot)labelPivot;
                }
                else if (p < drawStart)
                {
                    drawStart = p;
                    SetPivotColumn(0);
                }
                else if (o < drawStart)
                {
                    drawStart = o;
                    SetPivotColumn(0);
                }
                else
                {
                    int o2 = label.CalculateOffsetToFit(shown.Substring(0, p));
                    if (o2 > drawStart)
                    {
                        drawStart = o2;
                        SetPivotColumn(1);
                    }
                }
                if (drawStart != 0)
                    shown = shown.Substring(Mathf.Min(drawStart, shown.Length));
            }
            else
            {
                drawStart = 0;
                label.pivot = (UIPivot)labelPivot;
            }
        }
        label.SetText(shown);
        if (focused && (keyboard == null || inputShouldBeHidden))
            DrawCaretAndSelection();
        else
            Cleanup();
    }

    // One mask per character; a bitmap font without the asterisk shows the fallback.
    string Masked(int count)
    {
        string mask = PasswordMask;
        UIFontAsset font = label.bitmapFont;
        if (font != null && font.glyphSet != null && font.glyphSet.isUsable && font.glyphSet.FindGlyph(42) == null)
            mask = PasswordMaskFallback;
        StringBuilder masked = new StringBuilder(count * mask.Length);
        for (int i = 0; i < count; ++i)
            masked.Append(mask);
        return masked.ToString();
    }

    void SetPivotColumn(float x)
    {
        Vector2 offset = UIMath.PivotToOffset((UIPivot)labelPivot);
        offset.x = x;
        label.pivot = UIMath.OffsetToPivot(offset);
    }

    void DrawCaretAndSelection()
    {
        int s = selectionStart - drawStart;
        int e = selectionEnd - drawStart;
        if (blankTexture == null)
        {
            blankTexture = new Texture2D(2, 2, TextureFormat.ARGB32, false);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    blankTexture.SetPixel(x, y, Color.white);
            blankTexture.Apply();
        }
        if (s != e)
            highlight = PrepareOverlay(highlight, HighlightName);
        caret = PrepareOverlay(caret, CaretName);
        if (s != e)
        {
            label.PrintOverlay(s, e, caret.geometry, highlight.geometry, caretColor, selectionColor);
            highlight.enabled = highlight.geometry.hasGeometry;
        }
        else
        {
            label.PrintOverlay(s, e, caret.geometry, null, caretColor, selectionColor);
            if (highlight != null)
                highlight.enabled = false;
        }
        nextBlink = UIRealTime.GetTime() + BlinkInterval;
        lastAlpha = label.cumulativeAlpha;
    }

    UITextureWidget PrepareOverlay(UITextureWidget widget, string widgetName)
    {
        if (widget == null)
        {
            // A child of the label's object, drawn just above the label.
            GameObject go = UITools.AddChild(label.gameObject);
            go.name = widgetName;
            widget = go.AddComponent<UITextureWidget>();
            widget.depth = label.depth + 1;
            widget.mainTexture = blankTexture;
            widget.refillGeometry = false;
            widget.pivot = label.pivot;
            widget.AnchorTo(label.GetCachedTransform());
        }
        else
        {
            widget.pivot = label.pivot;
            widget.mainTexture = blankTexture;
            widget.changed = true;
            widget.enabled = true;
        }
        return widget;
    }
}
