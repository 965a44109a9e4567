namespace NerraUtilitiesWP8
{
    // Receives one text from the other phone platform's utilities.
    public delegate void TextCallback(string text);

    // The other phone platform's utilities; on this platform every operation does nothing.
    public static class PlatformUtilities
    {
        public static void Send(string target, string message)
        {
        }

        public static void Send(string target, string message, string argument)
        {
        }

        public static void Request(string target, string message, TextCallback callback)
        {
        }

        public static string GetText()
        {
            return "";
        }
    }
}
