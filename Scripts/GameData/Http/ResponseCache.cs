using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using Vintar.Common;
using Vintar.Plugins;

namespace Vintar.HTTP
{
    [Flags]
    public enum CacheCleanFlags
    {
        All = 1,
        Expired = 2,
        OlderThan = 4
    }

    // One run's view of a cached response: its files and whether it must be revalidated.
    public class CacheEntry
    {
        public HttpResponse Response;
        public string BodyPath;
        public string MetaPath;
        public bool Stale = true;
    }

    // The response cache: per retrieval URI a body file named by the SHA-1 of the URI and a metadata file
    // beside it, in a folder of the device's cache path.
    public static partial class CoroutineJobs
    {
        public const string CacheFolderName = "HttpCache";
        public const string MetaSuffix = ".meta";
        // Files being written: never taken for an entry, replaced over the real names once complete.
        public const string TemporarySuffix = ".tmp";
        public const string ExpiresName = "Expires";
        public const string ETagName = "ETag";
        public const string LastModifiedName = "Last-Modified";
        public const string IfNoneMatchName = "If-None-Match";
        public const string IfModifiedSinceName = "If-Modified-Since";
        public const string NoCachePathText = "The device has no cache folder";
        public const string CacheEntryFailedText = "Cannot use the cache entry: ";
        public const string CacheReadFailedText = "Cannot read the cached response: ";
        public const string NoResponseText = "No response; the cached copy is used";
        public const string CleanFailedText = "Cannot clean the cache: ";

        // The headers a 304 answer carries, in the order they are merged.
        public static readonly string[] RevalidationHeaderNames =
            { "Date", ETagName, "Content-Location", ExpiresName, "Cache-Control", "Vary" };

        private static string cacheFolder;

        public static string CacheFolder
        {
            get
            {
                if (cacheFolder == null)
                {
                    string device = DeviceUtility.GetCachePath();
                    if (string.IsNullOrEmpty(device))
                        throw new IOException(NoCachePathText);
                    string folder = Path.Combine(device, CacheFolderName);
                    if (!Directory.Exists(folder))
                        Directory.CreateDirectory(folder);
                    cacheFolder = folder;
                }
                return cacheFolder;
            }
            set { cacheFolder = value; }
        }

        // SHA-1 of the URI's text form, 40 upper-case hexadecimal digits.
        public static string CacheKey(Uri uri)
        {
            return TextUtil.ToHex(Digest.Sha1Text(uri.ToString(), new UTF8Encoding(false)), false);
        }

        public static CacheEntry LoadCacheEntry(IRequest request)
        {
            if (string.Compare(request.Method, RequestFactory.GetMethod, true, CultureInfo.InvariantCulture) != 0)
                return null;
            try
            {
                CacheEntry entry = new CacheEntry();
                string folder = CacheFolder;
                if (!Directory.Exists(folder))
                    Directory.CreateDirectory(folder);
                entry.BodyPath = Path.Combine(folder, CacheKey(request.Uri));
                entry.MetaPath = entry.BodyPath + MetaSuffix;
                if (File.Exists(entry.BodyPath))
                {
                    try
                    {
                        HttpResponse cached = RequestFactory.CreateResponse();
                        cached.LoadMeta(entry.MetaPath);
                        entry.Response = cached;
                        DateTime expires = cached.Headers.GetDate(ExpiresName, DateTime.MinValue, false);
                        if (DateTime.UtcNow < expires)
                            entry.Stale = false;
                        if (entry.Stale)
                        {
                            string tag = cached.Headers.Get(ETagName);
                            if (tag.Length > 0)
                                request.Headers.Set(IfNoneMatchName, tag);
                            string modified = cached.Headers.Get(LastModifiedName);
                            if (modified.Length > 0)
                                request.Headers.Set(IfModifiedSinceName, modified);
                        }
                    }
                    catch (Exception e)
                    {
                        LogError(CacheReadFailedText + e.Message);
                        entry.Response = null;
                        entry.Stale = true;
                    }
                }
                return entry;
            }
            catch (Exception e)
            {
                LogError(CacheEntryFailedText + e.Message);
                return null;
            }
        }

        public static void UpdateCache(IRequest request, CacheEntry entry, bool keepStale)
        {
            HttpResponse response = request.Response as HttpResponse;
            if (response == null)
            {
                if (keepStale)
                    LogWarning(NoResponseText);
                else
                    entry.Response = null;
                return;
            }
            DateTime expires = response.Headers.GetDate(ExpiresName, DateTime.MinValue, false);
            bool cacheable = expires > DateTime.UtcNow || response.Headers.Get(ETagName).Length > 0 ||
                             response.Headers.Get(LastModifiedName).Length > 0;
            if (response.StatusCode == 200)
            {
                entry.Response = null;
                if (cacheable)
                    SaveEntry(response, entry, true);
            }
            else if (response.StatusCode == 304)
            {
                if (entry.Response != null)
                {
                    MergeRevalidatedHeaders(entry.Response.Headers, response.Headers);
                    SaveEntry(entry.Response, entry, false);
                }
            }
            else if (!keepStale)
            {
                entry.Response = null;
            }
        }

        // Both new files are written completely under temporary names before either real file is replaced, so
        // a process ended during the writes leaves the old entry whole.
        private static void SaveEntry(HttpResponse response, CacheEntry entry, bool withBody)
        {
            string bodyTemporary = entry.BodyPath + TemporarySuffix;
            string metaTemporary = entry.MetaPath + TemporarySuffix;
            if (withBody)
                response.SaveBody(bodyTemporary);
            response.SaveMeta(metaTemporary);
            if (withBody)
                Replace(bodyTemporary, entry.BodyPath);
            Replace(metaTemporary, entry.MetaPath);
        }

        // The class library's move does not overwrite.
        private static void Replace(string from, string to)
        {
            if (File.Exists(to))
                File.Delete(to);
            File.Move(from, to);
        }

        public static void MergeRevalidatedHeaders(HttpHeaders cached, HttpHeaders fresh)
        {
            foreach (string name in RevalidationHeaderNames)
            {
                if (!fresh.Contains(name))
                    continue;
                cached.Remove(name);
                foreach (string value in new List<string>(fresh.GetAll(name)))
                    cached.Add(name, value);
            }
        }

        public static void CleanCache(CacheCleanFlags flags, float maxAgeSeconds)
        {
            try
            {
                string folder = CacheFolder;
                if (!Directory.Exists(folder))
                    return;
                if ((flags & CacheCleanFlags.All) != 0)
                {
                    foreach (string file in Directory.GetFiles(folder))
                        File.Delete(file);
                    return;
                }
                HttpResponse meta = RequestFactory.CreateResponse();
                DateTime now = DateTime.UtcNow;
                foreach (string file in Directory.GetFiles(folder))
                {
                    if (!file.EndsWith(MetaSuffix, StringComparison.Ordinal))
                        continue;
                    try
                    {
                        meta.Headers.Clear();
                        meta.LoadMeta(file);
                        bool marked = (flags & CacheCleanFlags.OlderThan) != 0 &&
                                      (now - meta.StoredAt).TotalSeconds > maxAgeSeconds;
                        if (!marked && (flags & CacheCleanFlags.Expired) != 0)
                            marked = meta.Headers.GetDate(ExpiresName, DateTime.MaxValue, false) <= now;
                        if (!marked)
                            continue;
                        File.Delete(file);
                        string body = file.Substring(0, file.Length - MetaSuffix.Length);
                        if (body.Length > 0)
                            File.Delete(body);
                    }
                    catch (Exception e)
                    {
                        LogError(CleanFailedText + e.Message);
                    }
                }
            }
            catch (Exception e)
            {
                LogError(CleanFailedText + e.Message);
            }
        }
    }
}
