using System;

namespace NerraEngine
{
    // The clock the managed API reads: local date and time.
    public static class DateTimeSource
    {
        public static DateTime now
        {
            get { return DateTime.Now; }
        }
    }
}
