using System;
using System.Globalization;
using Vintar.Common;

namespace Vintar.Plugins
{
    // The answer of one native popup, kept in the depository under the popup's tag until the popup reports
    // the index of the button that closed it.
    public class NativePopupAnswer
    {
        public const string MalformedText = "the popup's answer is not \"tag;index\"";

        readonly Action<string> callback;
        readonly string firstButton;
        readonly string secondButton;
        readonly string cancelButton;

        public NativePopupAnswer(Action<string> callback, string firstButton, string secondButton, string cancelButton)
        {
            this.callback = callback;
            this.firstButton = firstButton;
            this.secondButton = secondButton;
            this.cancelButton = cancelButton;
        }

        // 1 is the first further button, 2 the second, any other index the cancel button.
        public void OnAnswer(int index)
        {
            if (index == 1)
                callback(firstButton);
            else if (index == 2)
                callback(secondButton);
            else
                callback(cancelButton);
        }

        // The popup's "tag;index" answer: the deposit under the tag is taken out and called once. A payload
        // that is not two integers is logged and changes nothing, so the deposit stays; a tag without deposit
        // (0, or already answered) does nothing.
        public static void Deliver(string payload, Action<string> logError)
        {
            string[] parts = (payload ?? string.Empty).Split(';');
            int tag, index;
            if (parts.Length != 2 || !ParseInt(parts[0], out tag) || !ParseInt(parts[1], out index))
            {
                logError(MalformedText);
                return;
            }
            NativePopupAnswer answer = Depository.Withdraw(tag) as NativePopupAnswer;
            if (answer != null)
                answer.OnAnswer(index);
        }

        static bool ParseInt(string text, out int value)
        {
            return int.TryParse(text, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out value);
        }
    }
}
