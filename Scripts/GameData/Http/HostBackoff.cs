using System;
using System.Collections.Generic;

namespace Vintar.HTTP
{
    // Per host name (exact, case-sensitive), until when no request may be sent to it. Shared by every request
    // thread: each operation holds the dictionary's lock for its whole duration. Entries are reset, never removed.
    public static class HostBackoff
    {
        public sealed class Entry
        {
            public DateTime RetryAt = DateTime.MinValue;
            public double DelaySeconds;
        }

        private static readonly Dictionary<string, Entry> Entries = new Dictionary<string, Entry>(StringComparer.Ordinal);

        // Doubles the delay, then raises it to the minimum, then lowers it to the maximum (so min > max gives max).
        public static void RegisterFailure(string host, double minSeconds, double maxSeconds)
        {
            lock (Entries)
            {
                Entry entry = Find(host);
                double delay = entry.DelaySeconds * 2;
                if (delay < minSeconds)
                    delay = minSeconds;
                if (delay > maxSeconds)
                    delay = maxSeconds;
                entry.DelaySeconds = delay;
                entry.RetryAt = Later(DateTime.UtcNow, delay);
            }
        }

        public static void BlockFor(string host, double seconds)
        {
            BlockUntil(host, Later(DateTime.UtcNow, seconds));
        }

        // now + seconds, held at the ends of the date-time range instead of raising past them.
        private static DateTime Later(DateTime now, double seconds)
        {
            if (seconds >= (DateTime.MaxValue - now).TotalSeconds)
                return DateTime.SpecifyKind(DateTime.MaxValue, DateTimeKind.Utc);
            if (seconds <= (DateTime.MinValue - now).TotalSeconds)
                return DateTime.MinValue;
            return now.AddSeconds(seconds);
        }

        // The stored delay is measured with the time as given, before its conversion to UTC; 0 when negative.
        public static void BlockUntil(string host, DateTime time)
        {
            lock (Entries)
            {
                Entry entry = Find(host);
                double delay = (time - DateTime.UtcNow).TotalSeconds;
                entry.RetryAt = time.ToUniversalTime();
                entry.DelaySeconds = delay < 0 ? 0 : delay;
            }
        }

        // A host never seen gets no entry.
        public static void Reset(string host)
        {
            lock (Entries)
            {
                Entry entry;
                if (Entries.TryGetValue(host, out entry))
                {
                    entry.DelaySeconds = 0;
                    entry.RetryAt = DateTime.MinValue;
                }
            }
        }

        public static double RemainingSeconds(string host)
        {
            lock (Entries)
            {
                Entry entry;
                DateTime now = DateTime.UtcNow;
                if (Entries.TryGetValue(host, out entry) && now < entry.RetryAt)
                    return (entry.RetryAt - now).TotalSeconds;
                return 0;
            }
        }

        // The current delay and whether the host has an entry; for callers that report on the registry.
        public static bool TryGetDelay(string host, out double delaySeconds)
        {
            lock (Entries)
            {
                Entry entry;
                bool found = Entries.TryGetValue(host, out entry);
                delaySeconds = found ? entry.DelaySeconds : 0;
                return found;
            }
        }

        private static Entry Find(string host)
        {
            Entry entry;
            if (!Entries.TryGetValue(host, out entry))
            {
                entry = new Entry();
                Entries.Add(host, entry);
            }
            return entry;
        }
    }
}
