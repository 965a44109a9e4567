using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using NUnit.Framework;
using Vintar.HTTP;

namespace Nerra.Tests.Scripts.GameData
{
    [TestFixture]
    public class CoroutineJobsTests
    {
        static KeyValuePair<string, string> Pair(string key, string value)
        {
            return new KeyValuePair<string, string>(key, value);
        }

        static IEnumerable<TestCaseData> Queries()
        {
            yield return new TestCaseData("http://h:81/p?a=1#top", new[] { Pair("b c", "&") }, "http://h:81/p?a=1&b%20c=%26#top")
                .SetName("AppendsToAnExistingQuery");
            yield return new TestCaseData("http://h/p", new[] { Pair("key1", "value1"), Pair("key2", "value2") },
                                          "http://h/p?key1=value1&key2=value2").SetName("NoLeadingAmpersand");
            yield return new TestCaseData("http://h/p?", new[] { Pair("k", "v") }, "http://h/p?k=v").SetName("AnEmptyQuery");
            yield return new TestCaseData("https://h/p", new[] { Pair("m", "-_.!~*'()"), Pair("ü", "€/?=+") },
                                          "https://h/p?m=-_.!~*'()&%C3%BC=%E2%82%AC%2F%3F%3D%2B").SetName("KeptMarksAndUtf8Bytes");
            yield return new TestCaseData("http://h/p?a=1", new KeyValuePair<string, string>[0], "http://h/p?a=1").SetName("NoPairs");
            yield return new TestCaseData("http://h/p?a=1", null, "http://h/p?a=1").SetName("NullPairs");
            yield return new TestCaseData("http://h/p", new[] { Pair("k", null), Pair("", "v") }, "http://h/p?k=&=v").SetName("EmptyParts");
        }

        [TestCaseSource("Queries")]
        public void AppendQuery(string uri, KeyValuePair<string, string>[] pairs, string expected)
        {
            Assert.That(CoroutineJobs.AppendQuery(uri, pairs).AbsoluteUri, Is.EqualTo(expected));
        }

        [Test]
        public void BuildersChainOnTheSameRequest()
        {
            HttpRequest request = RequestFactory.Post(new Uri("http://h/p"));
            IRequest same = request.SetBody(null, "text/plain");
            Assert.That(same, Is.SameAs(request));
            Assert.That(request.Body, Is.Null);
            Assert.That(request.Headers.Contains(HttpHeaders.ContentTypeName), Is.False);

            request.SetJson(new Dictionary<string, object> { { "a", 1 } }).SetTimeout(3).SetBackoffMin(2).SetBackoffMax(9)
                   .SetSkipDigestCheck(true).SetHeader("X-One", "1")
                   .SetHeaders(new[] { Pair("X-Two", "2"), Pair("X-One", "again") });
            Assert.That(Encoding.UTF8.GetString(request.Body), Is.EqualTo("{\"a\":1}"));
            Assert.That(request.Headers.Get(HttpHeaders.ContentTypeName), Is.EqualTo("application/json"));
            Assert.That(CoroutineJobs.JsonContentType.Length, Is.EqualTo(16));
            Assert.That(request.Timeout, Is.EqualTo(3));
            Assert.That(request.BackoffMinSeconds, Is.EqualTo(2));
            Assert.That(request.BackoffMaxSeconds, Is.EqualTo(9));
            Assert.That(request.SkipDigestCheck, Is.True);
            Assert.That(request.Headers.GetAll("X-One").ToArray(), Is.EqualTo(new[] { "again" }));
            request.SetText("é", "text/plain", null);
            Assert.That(request.Body, Is.EqualTo(new byte[] { 0xC3, 0xA9 }));
            request.SetText("é", "", Encoding.GetEncoding("iso-8859-1"));
            Assert.That(request.Body, Is.EqualTo(new byte[] { 0xE9 }));
            Assert.That(request.Headers.Get(HttpHeaders.ContentTypeName), Is.EqualTo("text/plain"));

            request.SimulatedLatencySeconds = 0;
            CoroutineJobs.DefaultSimulatedLatency = 0.25f;
            try
            {
                request.ApplySimulationDefaults();
                Assert.That(request.SimulatedLatencySeconds, Is.EqualTo(0.25f));
            }
            finally
            {
                CoroutineJobs.DefaultSimulatedLatency = 0;
            }
        }

        [Test]
        public void TheFactoriesAppendTheQueryWithTheirMethod()
        {
            Uri uri = new Uri("http://h/p");
            var pairs = new[] { Pair("a", "b") };
            Assert.That(CoroutineJobs.Get(uri, pairs).Method + " " + CoroutineJobs.Get(uri, pairs).Uri, Is.EqualTo("GET http://h/p?a=b"));
            Assert.That(CoroutineJobs.Post(uri, pairs).Method, Is.EqualTo("POST"));
            Assert.That(CoroutineJobs.Put(uri, pairs).Method, Is.EqualTo("PUT"));
            Assert.That(CoroutineJobs.Delete(uri, null).Uri.AbsoluteUri, Is.EqualTo("http://h/p"));
        }

        [Test]
        public void CacheKeysAreTheUrisSha1InUpperCaseHex()
        {
            // SHA-1 of "http://h/p".
            string key = CoroutineJobs.CacheKey(new Uri("http://h/p"));
            Assert.That(key, Is.StringMatching("^[0-9A-F]{40}$"));
            Assert.That(key, Is.EqualTo(BitConverter.ToString(System.Security.Cryptography.SHA1.Create()
                .ComputeHash(Encoding.UTF8.GetBytes("http://h/p"))).Replace("-", "")));
            Assert.That(CoroutineJobs.CacheKey(new Uri("http://h/P")), Is.Not.EqualTo(key));
        }

        [Test]
        public void ARevalidationMergesTheSixNamesInOrder()
        {
            HttpHeaders cached = new HttpHeaders();
            cached.Add("ETag", "\"v1\"");
            cached.Add("Content-Type", "text/plain");
            cached.Add("Vary", "Accept");
            cached.Add("Expires", "old");
            HttpHeaders fresh = new HttpHeaders();
            fresh.Add("Vary", "Accept-Encoding");
            fresh.Add("Vary", "Cookie");
            fresh.Add("ETag", "\"v2\"");
            fresh.Add("Content-Type", "text/html");
            fresh.Add("Cache-Control", "max-age=5");
            CoroutineJobs.MergeRevalidatedHeaders(cached, fresh);
            Assert.That(cached.Get("ETag"), Is.EqualTo("\"v2\""));
            Assert.That(cached.GetAll("Vary").ToArray(), Is.EqualTo(new[] { "Accept-Encoding", "Cookie" }));
            Assert.That(cached.Get("Content-Type"), Is.EqualTo("text/plain"), "not a revalidation name");
            Assert.That(cached.Get("Expires"), Is.EqualTo("old"), "absent from the new headers");
            Assert.That(cached.Get("Cache-Control"), Is.EqualTo("max-age=5"));
        }
    }

    [TestFixture]
    public class ServerRequestsTests
    {
        [TestCase("en-US", "en", "US")]
        [TestCase("DE-at", "de", "AT")]
        [TestCase("fr", "fr", "US")]
        [TestCase("-GB", "en", "GB")]
        [TestCase("pt-", "pt", "US")]
        [TestCase("", "en", "US")]
        [TestCase(null, "en", "US")]
        public void LocalesSplitIntoLanguageAndCountry(string locale, string language, string country)
        {
            string l, c;
            ServerRequests.SplitLocale(locale, out l, out c);
            Assert.That(l + "|" + c, Is.EqualTo(language + "|" + country));
        }

        [TestCase(5.75f, "5:45")]
        [TestCase(-3.5f, "-3:30")]
        [TestCase(-0.5f, "0:30")]
        [TestCase(0f, "0:00")]
        [TestCase(14f, "14:00")]
        [TestCase(-12f, "-12:00")]
        [TestCase(1.0083333f, "1:00")]
        public void OffsetTexts(float offset, string text)
        {
            Assert.That(ServerRequests.OffsetText(offset), Is.EqualTo(text));
        }

        static Dictionary<string, string> Build(float offset, string model = "m", string client = "c")
        {
            return ServerRequests.Build(client, "1.0", "ios", model, "ios", "os", "en", "US", offset);
        }

        [Test]
        public void TheClientInformationIsCheckedAndKeptInOrder()
        {
            Dictionary<string, string> headers = Build(14f);
            Assert.That(headers.Keys.ToArray(), Is.EqualTo(new[] { ServerRequests.ClientName, ServerRequests.BundleVersionName,
                ServerRequests.StoreName, ServerRequests.DeviceModelName, ServerRequests.PlatformName,
                ServerRequests.OperatingSystemName, ServerRequests.LanguageName, ServerRequests.CountryName,
                ServerRequests.UtcOffsetName }));
            Assert.That(headers[ServerRequests.UtcOffsetName], Is.EqualTo("14:00"));
            Assert.That(Build(14.25f), Is.Null);
            Assert.That(Build(-12.01f), Is.Null);
            Assert.That(Build(float.NaN), Is.Null);
            Assert.That(Build(0, ""), Is.Null);
            Assert.That(Build(0, "m", null), Is.Null);
        }

        [TestCase(11, "android")]
        [TestCase(8, "ios")]
        [TestCase(21, "windows-phone-8")]
        [TestCase(0, "desktop-game")]
        [TestCase(1, "desktop-game")]
        [TestCase(2, "desktop-game")]
        [TestCase(7, "desktop-game")]
        [TestCase(3, "other-device")]
        [TestCase(-1, "other-device")]
        public void PlatformTags(int platform, string tag)
        {
            Assert.That(ServerRequests.TagOf(platform), Is.EqualTo(tag));
        }

        [Test]
        public void TheLiteralsHaveTheirLengths()
        {
            Assert.That(new[] { ServerRequests.AndroidTag.Length, ServerRequests.IosTag.Length, ServerRequests.WindowsPhoneTag.Length,
                ServerRequests.DesktopTag.Length, ServerRequests.FallbackTag.Length, ServerRequests.FixedHeaderName.Length,
                ServerRequests.FixedHeaderValue.Length, ServerRequests.DefaultVersion.Length }, Is.EqualTo(new[] { 7, 3, 15, 12, 12, 10, 5, 3 }));
        }
    }
}
