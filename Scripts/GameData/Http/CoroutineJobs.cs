using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using NerraEngine;
using Vintar.Common;

namespace Vintar.HTTP
{
    // Builds and runs the game's HTTP requests: chainable builders, a blocking runner and a runner that polls
    // the request once per frame on the coroutine host, both with the response cache.
    public static partial class CoroutineJobs
    {
        public const string JsonContentType = "application/json";
        public const string LogPrefix = "CoroutineJobs: ";
        public const string RunFailedText = "Request failed: ";
        public const string ExceptionJoin = " with the exception ";
        public const string ErrorJoin = " with ";
        // Characters kept as they are in a query's keys and values; the others go as percent-encoded UTF-8.
        public const string UnreservedMarks = "-_.!~*'()";

        public static float DefaultTimeout { get; set; }
        public static float DefaultSimulatedLatency { get; set; }
        public static SimulatedOutcome[] DefaultSimulatedOutcomes { get; set; }

        public static IRequest SetBody(this IRequest request, byte[] body, string contentType)
        {
            if (body == null)
                return request;
            request.Body = body;
            if (!string.IsNullOrEmpty(contentType))
                request.Headers.Set(HttpHeaders.ContentTypeName, contentType);
            return request;
        }

        public static IRequest SetText(this IRequest request, string text, string contentType, Encoding encoding)
        {
            return request.SetBody((encoding ?? Encoding.UTF8).GetBytes(text), contentType);
        }

        public static IRequest SetJson(this IRequest request, object value)
        {
            return request.SetBody(Encoding.UTF8.GetBytes(JsonCodec.Serialize(value)), JsonContentType);
        }

        public static IRequest SetHeaders(this IRequest request, IEnumerable<KeyValuePair<string, string>> headers)
        {
            if (headers == null)
                return request;
            foreach (KeyValuePair<string, string> header in headers)
                request.Headers.Set(header.Key, header.Value);
            return request;
        }

        public static IRequest SetHeader(this IRequest request, string name, string value)
        {
            request.Headers.Set(name, value);
            return request;
        }

        public static IRequest SetTimeout(this IRequest request, float seconds)
        {
            request.Timeout = seconds;
            return request;
        }

        public static IRequest SetBackoffMin(this IRequest request, float seconds)
        {
            request.BackoffMinSeconds = seconds;
            return request;
        }

        public static IRequest SetBackoffMax(this IRequest request, float seconds)
        {
            request.BackoffMaxSeconds = seconds;
            return request;
        }

        public static IRequest SetAcceptInvalidCertificates(this IRequest request, bool accept)
        {
            request.AcceptInvalidCertificates = accept;
            return request;
        }

        public static IRequest SetSkipDigestCheck(this IRequest request, bool skip)
        {
            request.SkipDigestCheck = skip;
            return request;
        }

        public static IRequest ApplySimulationDefaults(this IRequest request)
        {
            if (request.SimulatedLatencySeconds <= 0)
                request.SimulatedLatencySeconds = DefaultSimulatedLatency;
            if (request.SimulatedOutcomes == null)
                request.SimulatedOutcomes = DefaultSimulatedOutcomes;
            return request;
        }

        public static Uri AppendQuery(string url, IEnumerable<KeyValuePair<string, string>> pairs)
        {
            return AppendQuery(new Uri(url), pairs);
        }

        public static Uri AppendQuery(Uri uri, IEnumerable<KeyValuePair<string, string>> pairs)
        {
            if (pairs == null)
                return uri;
            StringBuilder query = null;
            foreach (KeyValuePair<string, string> pair in pairs)
            {
                if (query == null)
                {
                    query = new StringBuilder(256);
                    if (uri.Query.Length > 1)
                        query.Append(uri.Query.Substring(1)).Append('&');
                }
                else
                {
                    query.Append('&');
                }
                EscapeData(query, pair.Key);
                query.Append('=');
                EscapeData(query, pair.Value);
            }
            if (query == null)
                return uri;
            UriBuilder builder = new UriBuilder(uri);
            builder.Query = query.ToString();
            return builder.Uri;
        }

        private static void EscapeData(StringBuilder into, string text)
        {
            if (string.IsNullOrEmpty(text))
                return;
            foreach (byte b in Encoding.UTF8.GetBytes(text))
            {
                char c = (char)b;
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || UnreservedMarks.IndexOf(c) >= 0)
                    into.Append(c);
                else
                    into.Append('%').Append(b.ToString("X2", CultureInfo.InvariantCulture));
            }
        }

        public static HttpRequest Get(Uri uri, IEnumerable<KeyValuePair<string, string>> pairs)
        {
            return RequestFactory.Get(AppendQuery(uri, pairs));
        }

        public static HttpRequest Post(Uri uri, IEnumerable<KeyValuePair<string, string>> pairs)
        {
            return RequestFactory.Post(AppendQuery(uri, pairs));
        }

        public static HttpRequest Put(Uri uri, IEnumerable<KeyValuePair<string, string>> pairs)
        {
            return RequestFactory.Put(AppendQuery(uri, pairs));
        }

        public static HttpRequest Delete(Uri uri, IEnumerable<KeyValuePair<string, string>> pairs)
        {
            return RequestFactory.Delete(AppendQuery(uri, pairs));
        }

        public static IRequest RunSync(IRequest request, bool useCache, bool keepStale)
        {
            CacheEntry entry = useCache ? LoadCacheEntry(request) : null;
            if (entry == null || entry.Stale)
            {
                if (request.Timeout <= 0)
                    request.Timeout = DefaultTimeout;
                request.GetResponse();
                if (entry != null)
                    UpdateCache(request, entry, keepStale);
            }
            ServeCached(request, entry);
            LogFailure(request);
            return request;
        }

        // The handle ends with the callback; callers may wait on it.
        public static Coroutine Run(IRequest request, Action<IRequest, bool> onDone, bool useCache, bool keepStale)
        {
            return CoroutineHost.Start(RunRequest(request, onDone, useCache, keepStale));
        }

        // The coroutine of Run: the first time test is made in the frame of the send, on unscaled real time; the
        // callback of a sent request comes one frame later at the soonest.
        public static IEnumerator RunRequest(IRequest request, Action<IRequest, bool> onDone, bool useCache, bool keepStale)
        {
            CacheEntry entry = useCache ? LoadCacheEntry(request) : null;
            if (entry == null || entry.Stale)
            {
                if (request.Timeout <= 0)
                    request.Timeout = DefaultTimeout;
                float limit = request.Timeout;
                float start = Time.realtimeSinceStartup;
                request.Send();
                bool waited = false;
                while (!request.IsDone)
                {
                    if (limit > 0 && Time.realtimeSinceStartup - start > limit)
                    {
                        request.State = RequestState.TimedOut;
                        break;
                    }
                    waited = true;
                    yield return null;
                }
                // A sent request answers in a later frame, never inside the call that sent it, even when the
                // worker was done before the first test.
                if (!waited)
                    yield return null;
                if (entry != null)
                    UpdateCache(request, entry, keepStale);
            }
            bool fromCache = ServeCached(request, entry);
            LogFailure(request);
            GameUtils.InvokeIfSet(onDone, request, fromCache);
        }

        // The entry's cached response, with its body, becomes the request's result.
        private static bool ServeCached(IRequest request, CacheEntry entry)
        {
            if (entry == null || entry.Response == null)
                return false;
            entry.Response.LoadBody(entry.BodyPath);
            request.Response = entry.Response;
            request.State = RequestState.Done;
            return true;
        }

        private static void LogFailure(IRequest request)
        {
            if (request.IsSuccess)
                return;
            // The query can carry tokens: the address is logged without it.
            string uri = request.Uri != null ? request.Uri.GetLeftPart(UriPartial.Path) : string.Empty;
            if (request.Exception != null)
                LogError(RunFailedText + uri + ExceptionJoin + request.Exception.Message);
            else
                LogError(RunFailedText + uri + ErrorJoin + request.ErrorText);
        }

        public static void LogError(string text)
        {
            Debug.LogError(LogPrefix + text);
        }

        public static void LogWarning(string text)
        {
            Debug.LogWarning(LogPrefix + text);
        }

        public static void LogInfo(string text)
        {
            Debug.Log(LogPrefix + text);
        }
    }
}
