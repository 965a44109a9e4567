using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    public enum EventType
    {
        MouseDown = 0,
        MouseUp = 1,
        MouseMove = 2,
        MouseDrag = 3,
        KeyDown = 4,
        KeyUp = 5,
        ScrollWheel = 6,
        Repaint = 7,
        Layout = 8,
        DragUpdated = 9,
        DragPerform = 10,
        Ignore = 11,
        Used = 12,
        ValidateCommand = 13,
        ExecuteCommand = 14,
    }

    [Flags]
    public enum EventModifiers
    {
        None = 0,
        Shift = 1,
        Control = 2,
        Alt = 4,
        Command = 8,
        Numeric = 16,
        CapsLock = 32,
        FunctionKey = 64,
    }

    // The script side of one GUI or input event: a wrapper over a native event record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        internal IntPtr m_Ptr;
        // Records made by Init and InitCopy belong to the wrapper; an InitPtr wrapper frees nothing.
        private bool m_OwnsRecord;

        private static Event s_Current;
        private static Event s_MasterEvent;

        public Event()
        {
            Init();
            m_OwnsRecord = true;
        }

        public Event(Event other)
        {
            if (other == null)
                throw new ArgumentException("Event to copy from is null.");
            InitCopy(other);
            m_OwnsRecord = true;
        }

        internal Event(IntPtr ptr)
        {
            InitPtr(ptr);
        }

        ~Event()
        {
            if (m_OwnsRecord)
                Cleanup();
        }

        public static Event current
        {
            get { return s_Current; }
            set
            {
                s_Current = value ?? s_MasterEvent;
                Internal_SetNativeEvent(s_Current != null ? s_Current.m_Ptr : IntPtr.Zero);
            }
        }

        private static void Internal_MakeMasterEventCurrent()
        {
            if (s_MasterEvent == null)
                s_MasterEvent = new Event();
            s_Current = s_MasterEvent;
            Internal_SetNativeEvent(s_MasterEvent.m_Ptr);
        }

        public extern EventType rawType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern EventType type
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int button
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern EventModifiers modifiers
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern float pressure
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int clickCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern char character
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern string commandName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern KeyCode keyCode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public bool shift { get { return Has(EventModifiers.Shift); } set { Flag(EventModifiers.Shift, value); } }
        public bool control { get { return Has(EventModifiers.Control); } set { Flag(EventModifiers.Control, value); } }
        public bool alt { get { return Has(EventModifiers.Alt); } set { Flag(EventModifiers.Alt, value); } }
        public bool command { get { return Has(EventModifiers.Command); } set { Flag(EventModifiers.Command, value); } }
        public bool numeric { get { return Has(EventModifiers.Numeric); } set { Flag(EventModifiers.Numeric, value); } }
        public bool capsLock { get { return Has(EventModifiers.CapsLock); } set { Flag(EventModifiers.CapsLock, value); } }
        public bool functionKey { get { return Has(EventModifiers.FunctionKey); } }

        bool Has(EventModifiers flag)
        {
            return (modifiers & flag) != 0;
        }

        void Flag(EventModifiers flag, bool on)
        {
            modifiers = on ? modifiers | flag : modifiers & ~flag;
        }

        public Ray mouseRay
        {
            get { return new Ray(Vector3.up, Vector3.up); }
            set { }
        }

        public bool isKey
        {
            get { EventType t = type; return t == EventType.KeyDown || t == EventType.KeyUp; }
        }

        public bool isMouse
        {
            get
            {
                EventType t = type;
                return t == EventType.MouseDown || t == EventType.MouseUp || t == EventType.MouseMove
                    || t == EventType.MouseDrag;
            }
        }

        private static Dictionary<string, int> s_KeyNameTable;

        // Names in case order: rows 14 and 15, 24 and 27, 25 and 26 share a key.
        private static readonly string[] s_KeyNames = {
            "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]", "[.]", "[/]", "[-]", "[+]", "[=]",
            "[equals]", "[enter]", "up", "down", "left", "right", "insert", "home", "end", "page down", "page up",
            "pgup", "pgdown", "backspace", "delete", "tab", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10",
            "f11", "f12", "f13", "f14", "f15", "esc", "return", "space",
        };

        // A key-down event from a description: modifier prefixes ("&" alt, "^" control, "%" command,
        // "#" shift), then a key name, one character or a KeyCode name.
        public static Event FromKeyDescription(string key)
        {
            Event e = new Event();
            e.type = EventType.KeyDown;
            if (key == null || key == string.Empty)
                return e;
            int index = 0;
            for (; index < key.Length; ++index)
            {
                EventModifiers flag;
                switch (key[index])
                {
                    case '&': flag = EventModifiers.Alt; break;
                    case '^': flag = EventModifiers.Control; break;
                    case '%': flag = EventModifiers.Command; break;
                    case '#': flag = EventModifiers.Shift; break;
                    default: flag = EventModifiers.None; break;
                }
                if (flag == EventModifiers.None)
                    break;
                e.modifiers |= flag;
            }
            string name = key.Substring(index).ToLowerInvariant();
            if (s_KeyNameTable == null)
            {
                s_KeyNameTable = new Dictionary<string, int>(49);
                for (int i = 0; i < s_KeyNames.Length; ++i)
                    s_KeyNameTable[s_KeyNames[i]] = i;
            }
            int row;
            if (s_KeyNameTable.TryGetValue(name, out row))
            {
                ApplyKeyRow(e, row);
                return e;
            }
            if (name.Length == 1)
            {
                e.character = char.ToLowerInvariant(name[0]);
                e.keyCode = (KeyCode)name[0];
                if (e.modifiers != EventModifiers.None)
                    e.character = '\0';
                return e;
            }
            try
            {
                e.keyCode = (KeyCode)Enum.Parse(typeof(KeyCode), name, true);
            }
            catch (ArgumentException)
            {
                Debug.LogError(string.Format("Unable to find key name that matches '{0}'", name));
            }
            return e;
        }

        static void ApplyKeyRow(Event e, int row)
        {
            const string keypadCharacters = "0123456789./-+==";
            if (row <= 15)
            {
                e.character = keypadCharacters[row];
                e.keyCode = row <= 9 ? KeyCode.Keypad0 + row
                    : row == 10 ? KeyCode.KeypadPeriod : row == 11 ? KeyCode.KeypadDivide
                    : row == 12 ? KeyCode.KeypadMinus : row == 13 ? KeyCode.KeypadPlus : KeyCode.KeypadEquals;
                return;
            }
            if (row >= 31 && row <= 45)
            {
                e.keyCode = KeyCode.F1 + (row - 31);
                e.modifiers |= EventModifiers.FunctionKey;
                return;
            }
            switch (row)
            {
                case 16: e.character = '\n'; e.keyCode = KeyCode.KeypadEnter; return;
                case 28: e.keyCode = KeyCode.Backspace; break;
                case 29: e.keyCode = KeyCode.Delete; break;
                case 30: e.keyCode = KeyCode.Tab; return;
                case 46: e.keyCode = KeyCode.Escape; return;
                case 47: e.character = '\n'; e.keyCode = KeyCode.Return; return;
                case 48: e.keyCode = KeyCode.Space; e.character = ' '; return;
                case 17: e.keyCode = KeyCode.UpArrow; break;
                case 18: e.keyCode = KeyCode.DownArrow; break;
                case 19: e.keyCode = KeyCode.LeftArrow; break;
                case 20: e.keyCode = KeyCode.RightArrow; break;
                case 21: e.keyCode = KeyCode.Insert; break;
                case 22: e.keyCode = KeyCode.Home; break;
                case 23: e.keyCode = KeyCode.End; break;
                case 24: case 27: e.keyCode = KeyCode.PageDown; break;
                default: e.keyCode = KeyCode.PageUp; break;
            }
            e.modifiers |= EventModifiers.FunctionKey;
        }

        public override bool Equals(object obj)
        {
            if (obj == null)
                return false;
            if (ReferenceEquals(this, obj))
                return true;
            if (obj.GetType() != GetType())
                return false;
            Event other = (Event)obj;
            if (type != other.type || modifiers != other.modifiers)
                return false;
            if (isKey)
                return keyCode == other.keyCode && modifiers == other.modifiers;
            if (isMouse)
                return mousePosition == other.mousePosition;
            return false;
        }

        public override int GetHashCode()
        {
            int h = 1;
            if (isKey)
                h = (ushort)keyCode;
            if (isMouse)
                h = mousePosition.GetHashCode();
            return (h * 37) | (int)modifiers;
        }

        public override string ToString()
        {
            if (isKey)
            {
                if (character == '\0')
                    return string.Format("Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}", type, modifiers, keyCode);
                return "Event:" + type + "   Character:" + (int)character + "   Modifiers:" + modifiers + "   KeyCode:"
                    + keyCode;
            }
            if (isMouse)
                return string.Format("Event: {0}   Position: {1} Modifiers: {2}", type, mousePosition, modifiers);
            if (type == EventType.ValidateCommand || type == EventType.ExecuteCommand)
                return string.Format("Event: {0}  \"{1}\"", type, commandName);
            return "" + type;
        }

        public Vector2 mousePosition
        {
            get { Vector2 value; Internal_GetMousePosition(out value); return value; }
            set { INTERNAL_CALL_Internal_SetMousePosition(this, ref value); }
        }

        public Vector2 delta
        {
            get { Vector2 value; Internal_GetMouseDelta(out value); return value; }
            set { INTERNAL_CALL_Internal_SetMouseDelta(this, ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetTypeForControl(int controlID);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Use();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool PopEvent(Event outEvent);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitCopy(Event other);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitPtr(IntPtr ptr);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_SetMousePosition(Event self, ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_GetMousePosition(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_SetMouseDelta(Event self, ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_GetMouseDelta(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetNativeEvent(IntPtr ptr);
    }

    // Ends the rest of a GUI handler; the pass that catches it stops silently.
    public sealed class AbortGUIException : Exception
    {
    }

}
