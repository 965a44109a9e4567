using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using NerraEngine;
using Vintar.HTTP;
using Vintar.Plugins;

namespace Vintar.Common
{
    // Settings downloaded as one JSON object from the settings server, kept as a checked record in the
    // persistent data folder and refreshed once the server's expiry time has passed. An unchanged download is
    // recognised by its SHA-1. Main thread only.
    public static class RemoteSettings
    {
        public const string FolderName = "RemoteSettings";
        public const string FileName = "settings.dat";
        public const string NextRefreshKey = "RemoteSettingsNextRefresh";
        public const string DigestKey = "RemoteSettingsDigest";
        public const string DefaultNextRefreshText = "0";
        public const string ExpiresName = "Expires";
        public const string LogPrefix = "RemoteSettings: ";
        public const string NoDataPathText = "No persistent data folder: the settings are not cached";
        public const string NoCachePathText = "The settings cache has no path";
        public const string NoAddressText = "No settings address is set";
        public const string InsecureAddressText = "Settings are only taken over https (or plain http from 127.0.0.1), not from ";
        public const string CacheLoadFailedText = "Cannot load the cached settings: ";
        public const string DownloadFailedText = "Cannot download the settings from ";
        public const string DownloadFailedJoin = ": ";
        public const string EmptyDownloadText = "The settings download is empty";
        public const string NotAnObjectText = "The downloaded settings are not a JSON object";

        private static Uri address;
        private static TypedDictionary settings;
        private static byte[] digest;
        private static long nextRefresh;

        public static string CachePath { get; set; }
        public static bool IsLoaded { get; set; }
        public static bool IsDownloading { get; set; }
        public static bool IsUpdated { get; set; }

        public static event Action Changed;

        // Settings change what the game does: they are taken only from an authenticated server (or the loopback
        // address in tests).
        public static bool IsAcceptedAddress(Uri uri)
        {
            return ServiceAddresses.IsAccepted(uri);
        }

        public static void Init(Uri serverAddress)
        {
            IsLoaded = false;
            IsUpdated = false;
            IsDownloading = false;
            address = null;
            CachePath = null;
            if (!IsAcceptedAddress(serverAddress))
            {
                LogError(InsecureAddressText + (serverAddress == null ? "(none)" : serverAddress.ToString()));
                return;
            }
            address = serverAddress;
            string data = null;
            try
            {
                data = DeviceUtility.GetUserDataPath();
            }
            catch (InvalidOperationException)
            {
            }
            if (string.IsNullOrEmpty(data))
            {
                // Without a folder the settings still download; they are only not kept.
                LogError(NoDataPathText);
            }
            else
            {
                string folder = Path.Combine(data, FolderName);
                if (!Directory.Exists(folder))
                    Directory.CreateDirectory(folder);
                CachePath = Path.Combine(folder, FileName);
                LoadCache();
            }
            Refresh();
        }

        private static void LoadCache()
        {
            IsLoaded = false;
            settings = null;
            digest = null;
            nextRefresh = 0;
            if (CachePath == null)
                throw new InvalidOperationException(NoCachePathText);
            try
            {
                byte[] bytes = FileStore.Load(CachePath, null, null, false);
                byte[] computed = Digest.Sha1(bytes);
                object parsed = JsonCodec.Deserialize(Encoding.UTF8.GetString(bytes));
                if (parsed != null && !(parsed is IDictionary<string, object>))
                    throw new InvalidCastException(NotAnObjectText);
                Install(new TypedDictionary(parsed));
                digest = computed;
                string stored = PlayerPrefs.GetString(DigestKey, string.Empty);
                if (stored.Length > 0 && FileStore.ArraysEqual(TextUtil.FromHex(stored), computed))
                    nextRefresh = long.Parse(PlayerPrefs.GetString(NextRefreshKey, DefaultNextRefreshText),
                                             NumberStyles.Integer, CultureInfo.InvariantCulture);
                IsLoaded = true;
            }
            catch (FormatException)
            {
                // A damaged preference entry: the settings stand, the next refresh downloads at once.
                nextRefresh = 0;
                IsLoaded = true;
            }
            catch (OverflowException)
            {
                nextRefresh = 0;
                IsLoaded = true;
            }
            catch (FileNotFoundException)
            {
                // No cache yet.
            }
            catch (Exception e)
            {
                LogError(CacheLoadFailedText + e.Message);
            }
        }

        public static Coroutine Refresh()
        {
            if (address == null)
                return null;
            if (TimeUtil.ToUnixSeconds(DateTime.UtcNow) < nextRefresh)
                return null;
            return Download();
        }

        public static Coroutine Download()
        {
            if (address == null)
                throw new InvalidOperationException(NoAddressText);
            IsDownloading = true;
            HttpRequest request = RequestFactory.Get(address);
            return CoroutineJobs.Run(request, (finished, served) => OnDownloaded(finished), true, false);
        }

        private static void OnDownloaded(IRequest request)
        {
            try
            {
                if (!request.IsSuccess)
                {
                    LogError(DownloadFailedText + request.Uri + DownloadFailedJoin + request.ErrorText);
                    return;
                }
                byte[] body = request.Response.Body;
                if (body == null || body.Length == 0)
                {
                    LogError(EmptyDownloadText);
                    return;
                }
                byte[] downloaded = Digest.Sha1(body);
                if (digest != null && FileStore.ArraysEqual(downloaded, digest))
                    return;
                object parsed;
                try
                {
                    parsed = JsonCodec.Deserialize(Encoding.UTF8.GetString(body));
                }
                catch (FormatException)
                {
                    parsed = null;
                }
                if (!(parsed is IDictionary<string, object>))
                {
                    LogError(NotAnObjectText);
                    return;
                }
                digest = downloaded;
                if (CachePath != null)
                    FileStore.Save(CachePath, body, null, 0, -1, 0, 0, null, 0, 0);
                nextRefresh = TimeUtil.Rfc1123ToUnixSeconds(request.Response.Headers.Get(ExpiresName, null));
                if (nextRefresh != 0)
                {
                    PlayerPrefs.SetString(NextRefreshKey, nextRefresh.ToString(CultureInfo.InvariantCulture));
                    PlayerPrefs.SetString(DigestKey, TextUtil.ToHex(digest, false));
                    PlayerPrefs.Save();
                }
                else if (PlayerPrefs.HasKey(NextRefreshKey))
                {
                    PlayerPrefs.DeleteKey(NextRefreshKey);
                    PlayerPrefs.DeleteKey(DigestKey);
                    PlayerPrefs.Save();
                }
                Install(new TypedDictionary(parsed));
                IsUpdated = true;
                Action changed = Changed;
                if (changed != null)
                    changed();
            }
            finally
            {
                IsDownloading = false;
            }
        }

        // Each load replaces the settings the common library reads.
        private static void Install(TypedDictionary loaded)
        {
            settings = loaded;
            SettingsHolder.settings = loaded;
        }

        public static T Get<T>(string key, T defaultValue)
        {
            TypedDictionary current = settings;
            if (current == null || current.dictionary == null)
                return defaultValue;
            return current.GetOrDefault<T>(key, defaultValue, CultureInfo.InvariantCulture);
        }

        public static bool Has(string key)
        {
            TypedDictionary current = settings;
            return current != null && current.dictionary != null && current.Contains(key);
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
