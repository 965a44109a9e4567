using System;

namespace Nerra.Bench
{
    // Loops of the home screen's tilt name test over a model's five state names (the clip's among them, made
    // at run time so that no reference is shared); each answers the matches, so that no call is dropped.
    public static class TextEqualsProbe
    {
        private static readonly string[] Names =
        {
            "idle", new string("idle_lean".ToCharArray()), "victory_first", "guard",
            "idle_leap",
        };

        public static int Ours(int count)
        {
            int matches = 0;
            for (int i = 0; i < count; ++i)
            {
                foreach (string name in Names)
                {
                    if (HomeScreen.TextEquals(name, HomeScreen.TiltClipName))
                        ++matches;
                }
            }
            return matches;
        }

        // The baseline: the framework's ordinal comparison.
        public static int Ordinal(int count)
        {
            int matches = 0;
            for (int i = 0; i < count; ++i)
            {
                foreach (string name in Names)
                {
                    if (string.Equals(name, HomeScreen.TiltClipName, StringComparison.Ordinal))
                        ++matches;
                }
            }
            return matches;
        }
    }
}
