using System;
using System.Collections.Generic;
using System.Globalization;
using System.Threading;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.Scripts.Services
{
    // Every text form must read the same whatever the device's language and zone: each fixture runs under a
    // culture and a zone of its own, the zone with a daylight-saving change at a known instant.
    [TestFixture("de-DE", "Europe/Berlin", 2014, 3, 30, 1, 1, 2)]
    [TestFixture("ja-JP", "America/New_York", 2014, 3, 9, 7, -5, -4)]
    [TestFixture("tr-TR", "Australia/Sydney", 2014, 4, 5, 16, 11, 10)]
    public class TimeUtilTests
    {
        static readonly DateTime Rfc1123Example = new DateTime(1994, 11, 6, 8, 49, 37, DateTimeKind.Utc);
        const string Rfc1123ExampleText = "Sun, 06 Nov 1994 08:49:37 GMT";
        const long Rfc1123ExampleSeconds = 784111777;

        readonly string culture;
        readonly string zone;
        readonly DateTime change;
        readonly TimeSpan before;
        readonly TimeSpan after;
        CultureInfo savedCulture;
        string savedZone;

        public TimeUtilTests(string culture, string zone, int year, int month, int day, int utcHour, int hoursBefore,
            int hoursAfter)
        {
            this.culture = culture;
            this.zone = zone;
            change = new DateTime(year, month, day, utcHour, 0, 0, DateTimeKind.Utc);
            before = TimeSpan.FromHours(hoursBefore);
            after = TimeSpan.FromHours(hoursAfter);
        }

        [SetUp]
        public void UseTheCultureAndZone()
        {
            savedCulture = Thread.CurrentThread.CurrentCulture;
            savedZone = Environment.GetEnvironmentVariable("TZ");
            Thread.CurrentThread.CurrentCulture = new CultureInfo(culture);
            Environment.SetEnvironmentVariable("TZ", zone);
            TimeZoneInfo.ClearCachedData();
            Assert.AreEqual(before, TimeZoneInfo.Local.GetUtcOffset(change.AddHours(-1)), "the test's zone is in use");
        }

        [TearDown]
        public void RestoreTheCultureAndZone()
        {
            Thread.CurrentThread.CurrentCulture = savedCulture;
            Environment.SetEnvironmentVariable("TZ", savedZone);
            TimeZoneInfo.ClearCachedData();
        }

        [Test]
        public void Rfc1123TextIsTheSameInEveryLanguageAndReadsBack()
        {
            Assert.AreEqual(Rfc1123ExampleText, TimeUtil.ToRfc1123Text(Rfc1123Example));
            Assert.AreEqual(Rfc1123ExampleText, TimeUtil.ToRfc1123Text(Rfc1123Example.ToLocalTime()));
            DateTime parsed;
            Assert.IsTrue(TimeUtil.TryParseRfc1123(Rfc1123ExampleText, out parsed));
            Assert.AreEqual(Rfc1123Example, parsed);
            Assert.AreEqual(DateTimeKind.Utc, parsed.Kind);
            Assert.AreEqual(Rfc1123ExampleSeconds, TimeUtil.Rfc1123ToUnixSeconds(Rfc1123ExampleText));
        }

        [TestCase(null)]
        [TestCase("")]
        [TestCase("1994-11-06T08:49:37Z")]
        [TestCase("Sunday, 06-Nov-94 08:49:37 GMT")]
        [TestCase("Sun, 06 Nov 1994 08:49:37 GMT ")]
        [TestCase("So, 06 Nov 1994 08:49:37 GMT")]
        public void OtherTextsAreNoHttpDate(string text)
        {
            Assert.AreEqual(0, TimeUtil.Rfc1123ToUnixSeconds(text));
            DateTime parsed;
            Assert.IsFalse(TimeUtil.TryParseRfc1123(text, out parsed));
        }

        [TestCase(0L, 0L)]
        [TestCase(19000000L, 1L)]
        [TestCase(-19000000L, -1L)]
        [TestCase(9999999L, 0L)]
        [TestCase(-9999999L, 0L)]
        [TestCase(7840000000000001L, 784000000L)]
        public void UnixSecondsCutTheFractionTowardZero(long ticksFromEpoch, long seconds)
        {
            Assert.AreEqual(seconds, TimeUtil.ToUnixSeconds(TimeUtil.Epoch.AddTicks(ticksFromEpoch)));
        }

        [TestCase(0L)]
        [TestCase(1L)]
        [TestCase(-1L)]
        [TestCase(784111777L)]
        [TestCase(253402300799L)]
        [TestCase(-62135596800L)]
        public void UnixSecondsRoundTrip(long seconds)
        {
            DateTime time = TimeUtil.FromUnixSeconds(seconds);
            Assert.AreEqual(DateTimeKind.Utc, time.Kind);
            Assert.AreEqual(seconds, TimeUtil.ToUnixSeconds(time));
        }

        [Test]
        public void TheEpochIsZeroInUtc()
        {
            Assert.AreEqual(new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc), TimeUtil.FromUnixSeconds(0));
            Assert.AreEqual(DateTimeKind.Utc, TimeUtil.FromUnixSeconds(0).Kind);
            Assert.AreEqual(0, TimeUtil.ToUnixSeconds(TimeUtil.Epoch));
        }

        [Test]
        public void ALocalTimeAndTheSameInstantInUtcGiveTheSameSecondsAndTexts()
        {
            DateTime utc = new DateTime(2014, 7, 1, 12, 30, 15, 250, DateTimeKind.Utc);
            DateTime local = utc.ToLocalTime();
            DateTime unspecified = DateTime.SpecifyKind(local, DateTimeKind.Unspecified);
            Assert.AreNotEqual(utc.Hour, local.Hour, "the zone is not UTC");
            foreach (DateTime time in new[] { local, unspecified })
            {
                Assert.AreEqual(TimeUtil.ToUnixSeconds(utc), TimeUtil.ToUnixSeconds(time));
                Assert.AreEqual(TimeUtil.ToFileStamp(utc), TimeUtil.ToFileStamp(time));
                Assert.AreEqual(TimeUtil.ToTimestampText(utc), TimeUtil.ToTimestampText(time));
                Assert.AreEqual(TimeUtil.ToRfc1123Text(utc), TimeUtil.ToRfc1123Text(time));
            }
            Assert.AreEqual("2014-07-01T12:30:15.250Z", TimeUtil.ToTimestampText(local));
        }

        [Test]
        public void FileStampsRoundTripToTheMillisecondAndSortAsText()
        {
            DateTime[] times =
            {
                new DateTime(2014, 3, 1, 10, 0, 0, 5, DateTimeKind.Utc),
                new DateTime(2014, 3, 1, 10, 0, 0, 40, DateTimeKind.Utc),
                new DateTime(2013, 12, 31, 23, 59, 59, 999, DateTimeKind.Utc),
                new DateTime(2014, 11, 2, 1, 2, 3, 0, DateTimeKind.Utc),
                new DateTime(2014, 2, 28, 22, 0, 0, 0, DateTimeKind.Utc),
                new DateTime(2009, 9, 9, 9, 9, 9, 9, DateTimeKind.Utc).ToLocalTime(),
            };
            List<string> stamps = new List<string>();
            foreach (DateTime time in times)
            {
                string stamp = TimeUtil.ToFileStamp(time.AddTicks(3456));
                DateTime parsed;
                Assert.IsTrue(TimeUtil.TryParseFileStamp(stamp, out parsed), stamp);
                Assert.AreEqual(time.ToUniversalTime(), parsed, stamp);
                Assert.AreEqual(DateTimeKind.Utc, parsed.Kind);
                Assert.AreEqual(-1, stamp.IndexOfAny(System.IO.Path.GetInvalidFileNameChars()), stamp);
                Assert.AreEqual(-1, stamp.IndexOfAny(new[] { ':', '\\', ' ' }), stamp);
                stamps.Add(stamp);
            }
            List<string> byText = new List<string>(stamps);
            byText.Sort(string.CompareOrdinal);
            List<DateTime> byTime = new List<DateTime>();
            foreach (DateTime time in times)
                byTime.Add(time.ToUniversalTime());
            byTime.Sort();
            for (int i = 0; i < byTime.Count; ++i)
                Assert.AreEqual(TimeUtil.ToFileStamp(byTime[i]), byText[i]);
            Assert.AreNotEqual(stamps[0], stamps[1], "two saves in one second");
        }

        [Test]
        public void OnlyAnExactStampParses()
        {
            string stamp = TimeUtil.ToFileStamp(new DateTime(2014, 3, 1, 10, 0, 0, 5, DateTimeKind.Utc));
            string[] others = { stamp + "0", stamp + "x", "x" + stamp, " " + stamp, stamp + " ", stamp.Substring(1),
                stamp.Substring(0, stamp.Length - 1), "", "2014-03-01 10:00:00", stamp.Replace('-', '_') };
            foreach (string other in others)
            {
                DateTime parsed = DateTime.Now;
                Assert.IsFalse(TimeUtil.TryParseFileStamp(other, out parsed), other);
                Assert.AreEqual(DateTime.MinValue, parsed);
            }
            DateTime none = DateTime.Now;
            Assert.IsFalse(TimeUtil.TryParseFileStamp(null, out none));
            Assert.AreEqual(DateTime.MinValue, none);
        }

        [Test]
        public void UtcOffsetFollowsTheZonesDaylightSavingChange()
        {
            Assert.AreEqual(before, TimeUtil.UtcOffset(change.AddMinutes(-1)));
            Assert.AreEqual(after, TimeUtil.UtcOffset(change.AddMinutes(1)));
            Assert.AreEqual(after, TimeUtil.UtcOffset(change.AddMinutes(1).ToLocalTime()));
            Assert.AreEqual(before, TimeUtil.UtcOffset(change.AddDays(-10).ToLocalTime()));
        }
    }
}
