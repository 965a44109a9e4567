using System;
using System.Globalization;

namespace Vintar.Common
{
    // Conversions between date-times, Unix seconds and three texts: the record time, the file stamp that
    // names session files and the HTTP date (RFC 1123). The texts are written and read in UTC with the
    // invariant culture, whatever the device's language or zone.
    public static class TimeUtil
    {
        // Record times, UTC to the millisecond.
        public const string TimestampFormat = "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fff'Z'";

        // File stamps: usable as a file name, most significant field first and fixed width, so that names
        // sort by time as plain text; milliseconds keep two saves in one second apart.
        public const string FileStampFormat = "yyyyMMdd'-'HHmmss'-'fff";

        // The invariant RFC 1123 pattern: "Sun, 06 Nov 1994 08:49:37 GMT".
        public const string Rfc1123Format = "r";

        private const DateTimeStyles UtcStyles = DateTimeStyles.AssumeUniversal | DateTimeStyles.AdjustToUniversal;

        public static readonly DateTime Epoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);

        // Whole seconds, the fraction cut toward zero (1.9 s after the epoch gives 1, 1.9 s before it -1).
        // A local or unspecified time is taken in the device's zone.
        public static long ToUnixSeconds(DateTime time)
        {
            return (long)(time.ToUniversalTime() - Epoch).TotalSeconds;
        }

        public static DateTime FromUnixSeconds(long seconds)
        {
            return Epoch.AddSeconds(seconds);
        }

        public static string ToTimestampText(DateTime time)
        {
            return time.ToUniversalTime().ToString(TimestampFormat, CultureInfo.InvariantCulture.DateTimeFormat);
        }

        public static string ToFileStamp(DateTime time)
        {
            return time.ToUniversalTime().ToString(FileStampFormat, CultureInfo.InvariantCulture);
        }

        // Only a text that follows the format exactly; otherwise false and the minimum date-time.
        public static bool TryParseFileStamp(string text, out DateTime time)
        {
            if (DateTime.TryParseExact(text, FileStampFormat, CultureInfo.InvariantCulture, UtcStyles, out time))
                return true;
            time = DateTime.MinValue;
            return false;
        }

        public static string ToRfc1123Text(DateTime time)
        {
            return time.ToUniversalTime().ToString(Rfc1123Format, CultureInfo.InvariantCulture);
        }

        public static bool TryParseRfc1123(string text, out DateTime time)
        {
            return DateTime.TryParseExact(text, Rfc1123Format, CultureInfo.InvariantCulture, UtcStyles, out time);
        }

        // 0 for null or a text that is no RFC 1123 date.
        public static long Rfc1123ToUnixSeconds(string text)
        {
            DateTime time;
            if (text == null || !TryParseRfc1123(text, out time))
                return 0;
            return ToUnixSeconds(time);
        }

        // The device zone's offset from UTC at that time, daylight saving included.
        public static TimeSpan UtcOffset(DateTime time)
        {
            return TimeZoneInfo.Local.GetUtcOffset(time);
        }
    }
}
