using System;

namespace NerraEngine
{
    // The clock the managed API reads: local date and time. Tests put a driven clock in its place.
    public static class DateTimeSource
    {
        internal static Func<DateTime> clock;

        public static DateTime now
        {
            get
            {
                Func<DateTime> replaced = clock;
                return replaced != null ? replaced() : DateTime.Now;
            }
        }
    }
}
