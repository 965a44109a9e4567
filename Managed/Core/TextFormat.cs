using System.Globalization;

namespace NerraEngine
{
    // The one formatting function of the engine API: composite formatting, the same text in every locale.
    public static class TextFormat
    {
        public static string Format(string format, params object[] args)
        {
            return string.Format(CultureInfo.InvariantCulture, format, args);
        }
    }
}
