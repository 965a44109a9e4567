using System.Globalization;

// Fills the one placeholder "{0}" of a display text. Nothing else in the text is read as a format, so
// texts from the server or the content with stray braces show as they are.
public static class PlaceholderText
{
    public const string Placeholder = "{0}";

    public static string Fill(string text, int value)
    {
        if (text == null)
            return string.Empty;
        return text.Replace(Placeholder, value.ToString(CultureInfo.InvariantCulture));
    }
}
