using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins;

namespace Vintar.HTTP
{
    // Creates the requests to the game's own server: each carries the fixed header and the client information
    // headers gathered once by Initialize; the access token goes only over the secure scheme.
    public static class ServerRequests
    {
        public const string FixedHeaderName = "X-Api-Kind";
        public const string FixedHeaderValue = "fight";
        public const string ClientName = "X-Client";
        public const string BundleVersionName = "X-Client-Version";
        public const string StoreName = "X-Client-Store";
        public const string DeviceModelName = "X-Device-Model";
        public const string PlatformName = "X-Client-Platform";
        public const string OperatingSystemName = "X-Device-System";
        public const string LanguageName = "X-Client-Language";
        public const string CountryName = "X-Client-Country";
        public const string UtcOffsetName = "X-Client-Utc-Offset";
        public const string DefaultVersion = "0.0";
        public const string DefaultLanguage = "en";
        public const string DefaultCountry = "US";
        public const string AndroidTag = "android";
        public const string IosTag = "ios";
        public const string WindowsPhoneTag = "windows-phone-8";
        public const string DesktopTag = "desktop-game";
        public const string FallbackTag = "other-device";
        public const string OffsetFormat = "{0}:{1:00}";
        public const string LogPrefix = "ServerRequests: ";
        public const string InvalidClientInformationText = "The client information is incomplete or out of range";
        public const string NotInitializedText = "The client information headers are not initialised";
        public const string InsecureTokenText = "The access token is only sent over the secure scheme, not to ";

        public static Dictionary<string, string> CommonHeaders { get; private set; }

        public static string PlatformTag
        {
            get { return TagOf(Application.platform); }
        }

        public static string StoreTag
        {
            get { return PlatformTag; }
        }

        public static string TagOf(int platform)
        {
            switch (platform)
            {
                case 11:
                    return AndroidTag;
                case 8:
                    return IosTag;
                case 21:
                    return WindowsPhoneTag;
                case 0:
                case 1:
                case 2:
                case 7:
                    return DesktopTag;
                default:
                    return FallbackTag;
            }
        }

        public static void GetLanguageAndCountry(out string language, out string country)
        {
            SplitLocale(DeviceUtility.GetLocale(), out language, out country);
        }

        public static void SplitLocale(string locale, out string language, out string country)
        {
            string[] parts = (locale ?? string.Empty).Split('-');
            language = parts[0].Length > 0 ? parts[0].ToLowerInvariant() : DefaultLanguage;
            country = parts.Length > 1 && parts[1].Length > 0 ? parts[1].ToUpperInvariant() : DefaultCountry;
        }

        public static void Initialize(string client)
        {
            string language, country;
            GetLanguageAndCountry(out language, out country);
            float offset = (float)TimeUtil.UtcOffset(DateTime.Now).TotalHours;
            string version = DeviceUtility.GetBundleVersion();
            Dictionary<string, string> headers = Build(client, string.IsNullOrEmpty(version) ? DefaultVersion : version,
                StoreTag, SystemInfo.deviceModel, PlatformTag, SystemInfo.operatingSystem, language, country, offset);
            if (headers == null)
            {
                LogError(InvalidClientInformationText);
                return;
            }
            CommonHeaders = headers;
        }

        // The nine headers in their order, or null when a text is empty or the offset lies outside -12..14 hours.
        public static Dictionary<string, string> Build(string client, string version, string store, string model,
                                                       string platform, string os, string language, string country,
                                                       float offset)
        {
            foreach (string text in new[] { client, version, store, model, platform, os, language, country })
            {
                if (string.IsNullOrEmpty(text))
                    return null;
            }
            if (!(offset >= -12 && offset <= 14))
                return null;
            Dictionary<string, string> headers = new Dictionary<string, string>();
            headers.Add(ClientName, client);
            headers.Add(BundleVersionName, version);
            headers.Add(StoreName, store);
            headers.Add(DeviceModelName, model);
            headers.Add(PlatformName, platform);
            headers.Add(OperatingSystemName, os);
            headers.Add(LanguageName, language);
            headers.Add(CountryName, country);
            headers.Add(UtcOffsetName, OffsetText(offset));
            return headers;
        }

        // Hours truncated towards zero with their sign, minutes rounded half to even: -0.5 gives "0:30".
        public static string OffsetText(float offset)
        {
            int hours = (int)Math.Truncate(offset);
            int minutes = (int)Math.Round(Math.Abs(offset - hours) * 60, MidpointRounding.ToEven);
            return string.Format(CultureInfo.InvariantCulture, OffsetFormat, hours, minutes);
        }

        public static HttpRequest CreateGet(Uri uri)
        {
            return Create(RequestFactory.GetMethod, uri);
        }

        public static HttpRequest CreatePost(Uri uri)
        {
            return Create(RequestFactory.PostMethod, uri);
        }

        public static HttpRequest CreatePut(Uri uri)
        {
            return Create(RequestFactory.PutMethod, uri);
        }

        public static HttpRequest CreateDelete(Uri uri)
        {
            return Create(RequestFactory.DeleteMethod, uri);
        }

        public static HttpRequest Create(string method, Uri uri)
        {
            HttpRequest request = RequestFactory.Create(method, uri);
            request.Headers.Set(FixedHeaderName, FixedHeaderValue);
            Dictionary<string, string> common = CommonHeaders;
            if (common == null)
            {
                LogError(NotInitializedText);
                return request;
            }
            foreach (KeyValuePair<string, string> header in common)
                request.Headers.Add(header.Key, header.Value);
            return request;
        }

        public static IRequest AddAuthToken(IRequest request, string token)
        {
            if (string.IsNullOrEmpty(token))
                return request;
            if (request.Uri.Scheme == HttpRequest.SecureScheme)
                request.Headers.Set(HttpRequest.AuthTokenName, token);
            else
                LogError(InsecureTokenText + request.Uri.Scheme);
            return request;
        }

        public static void LogError(string text)
        {
            Debug.LogError(LogPrefix + text);
        }

        public static void LogInfo(string text)
        {
            Debug.Log(LogPrefix + text);
        }
    }
}
