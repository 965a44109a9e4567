namespace NerraEngine
{
    // The one formatting function of the engine API: the base library's composite formatting.
    public static class TextFormat
    {
        public static string Format(string format, params object[] args)
        {
            return string.Format(format, args);
        }
    }
}
