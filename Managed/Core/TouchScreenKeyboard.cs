using System;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // The kind of on-screen keyboard; the native keyboard takes the value as it is.
    public enum KeyboardType
    {
        Default = 0,
        ASCIICapable = 1,
        NumbersAndPunctuation = 2,
        URL = 3,
        NumberPad = 4,
        PhonePad = 5,
        NamePhonePad = 6,
        EmailAddress = 7,
    }

    internal struct TouchScreenKeyboard_InternalConstructorHelperArguments
    {
        public int keyboardType;
        public int autocorrection;
        public int multiline;
        public int secure;
        public int alert;
    }

    // The system's on-screen keyboard, opened for one text.
    public sealed class TouchScreenKeyboard
    {
        internal IntPtr m_Ptr;

        public TouchScreenKeyboard(string text, KeyboardType keyboardType, bool autocorrection,
            bool multiline, bool secure, bool alert, string textPlaceholder)
        {
            TouchScreenKeyboard_InternalConstructorHelperArguments arguments;
            arguments.keyboardType = (int)keyboardType;
            arguments.autocorrection = autocorrection ? 1 : 0;
            arguments.multiline = multiline ? 1 : 0;
            arguments.secure = secure ? 1 : 0;
            arguments.alert = alert ? 1 : 0;
            TouchScreenKeyboard_InternalConstructorHelper(ref arguments, text, textPlaceholder);
        }

        ~TouchScreenKeyboard()
        {
            Destroy();
        }

        public static TouchScreenKeyboard Open(string text, KeyboardType keyboardType, bool autocorrection,
            bool multiline, bool secure, bool alert, string textPlaceholder)
        {
            return new TouchScreenKeyboard(text, keyboardType, autocorrection, multiline, secure, alert,
                textPlaceholder);
        }

        // Without an alert and without a placeholder text.
        public static TouchScreenKeyboard Open(string text, KeyboardType keyboardType, bool autocorrection,
            bool multiline, bool secure)
        {
            return Open(text, keyboardType, autocorrection, multiline, secure, false, "");
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void TouchScreenKeyboard_InternalConstructorHelper(
            ref TouchScreenKeyboard_InternalConstructorHelperArguments arguments, string text, string textPlaceholder);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();

        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern bool hideInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool done
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool wasCanceled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern bool visible
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
