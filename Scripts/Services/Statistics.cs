using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Threading;
using NerraEngine;
using Vintar.Common;
using Vintar.HTTP;
using Vintar.Plugins;

namespace Vintar.CommandCenter
{
    // Records a play session as one JSON record, writes it to a session file of the persistent data folder
    // whenever the application pauses or quits, and uploads the files to the statistics server from a pool
    // thread, deleting each one the server took. Inert until Init gives it an address.
    public static class Statistics
    {
        public const string SessionIdKey = "session";
        public const string DeviceKey = "device";
        public const string StartTimeKey = "started";
        public const string SaveTimeKey = "saved";
        public const string PropertiesKey = "properties";
        public const string EventsKey = "events";
        public const string IndexKey = "index";
        public const string TimeKey = "time";
        public const string NameKey = "name";
        public const string ParametersKey = "parameters";
        public const string FolderName = "Statistics";
        public const string SearchPattern = "*";
        public const string ContentType = "application/json";
        // A non-empty value: the server keeps the file for later; the pass goes on with the next.
        public const string KeepHeaderName = "X-Keep-File";
        public const string LogPrefix = "Statistics: ";
        public const string NoSessionText = "No statistics session";
        public const string NoFolderText = "The statistics folder is not set";
        public const string NoDataPathText = "No persistent data folder: statistics are not kept";
        public const string UploadRunningText = "A statistics upload is already running";
        public const string InsecureAddressText = "Statistics only go over https (or plain http to 127.0.0.1), not to ";
        public const string NoSaveTimeText = "The session has no save time; it goes on";
        public const string FileFailedText = "Statistics file ";
        public const string FileFailedJoin = ": ";
        public const int MaxKeptFiles = 25;
        public static readonly TimeSpan MaxFileAge = TimeSpan.FromDays(28);

        private static Dictionary<string, object> session;
        private static int eventCount;
        private static string lastFileName;
        private static byte[] lastFileBytes;
        private static bool subscribed;
        // Shared with the upload thread: changed only through Interlocked.
        private static int uploading;

        public static Uri ServerUri { get; set; }
        public static int SessionTimeout = 600;
        public static string Directory { get; set; }

        public static bool IsUploading
        {
            get { return Interlocked.CompareExchange(ref uploading, 0, 0) != 0; }
            set { Interlocked.Exchange(ref uploading, value ? 1 : 0); }
        }

        private struct SessionFileInfo
        {
            public string path;
            public string sessionId;
        }

        // An address that does not go over TLS (or to the loopback address) leaves the service inactive.
        public static void Init(Uri serverUri)
        {
            if (!ServiceAddresses.IsAccepted(serverUri))
            {
                LogError(InsecureAddressText + (serverUri == null ? "(none)" : serverUri.ToString()));
                return;
            }
            ServerUri = serverUri;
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
                LogError(NoDataPathText);
                Directory = null;
            }
            else
            {
                Directory = Path.Combine(data, FolderName);
            }
            StartSession();
        }

        public static void StartSession()
        {
            if (ServerUri == null)
                return;
            if (Directory != null && !System.IO.Directory.Exists(Directory))
                System.IO.Directory.CreateDirectory(Directory);
            PruneFiles();
            bool fresh = session == null;
            if (session != null)
            {
                DateTime saved;
                if (DictionaryReader.TryGet<DateTime>(session, SaveTimeKey, out saved, null))
                {
                    session.Remove(SaveTimeKey);
                    fresh = (DateTime.UtcNow - saved).TotalSeconds >= SessionTimeout;
                }
                else
                {
                    LogWarning(NoSaveTimeText);
                }
            }
            if (session == null)
                session = new Dictionary<string, object>();
            if (fresh)
            {
                session[SessionIdKey] = Guid.NewGuid().ToString();
                session[DeviceKey] = DeviceUtility.GetDeviceIdentifier();
                session[StartTimeKey] = TimeUtil.ToTimestampText(DateTime.UtcNow);
                eventCount = 0;
            }
            // The upload needs the record, so it starts once the record exists (also on the first start).
            StartUpload(null);
            if (!subscribed)
            {
                ApplicationEvents.Quitting += OnQuit;
                ApplicationEvents.Paused += SaveOnPause;
                ApplicationEvents.Resumed += StartSession;
                subscribed = true;
            }
        }

        private static void OnQuit()
        {
            ApplicationEvents.Quitting -= OnQuit;
            ApplicationEvents.Paused -= SaveOnPause;
            ApplicationEvents.Resumed -= StartSession;
            subscribed = false;
            SaveOnPause();
        }

        // A save that fails is logged: the hub's other handlers still run.
        private static void SaveOnPause()
        {
            try
            {
                SaveSession();
            }
            catch (Exception e)
            {
                LogError(e.Message);
            }
        }

        private static void Check(string name, object value)
        {
            if (string.IsNullOrEmpty(name) || !DictionaryReader.IsSupportedValue(value))
                throw new ArgumentException();
            if (session == null)
                throw new InvalidOperationException(NoSessionText);
        }

        public static void LogEvent(string name, object parameters)
        {
            Check(name, parameters);
            ++eventCount;
            Dictionary<string, object> record = new Dictionary<string, object>();
            record[IndexKey] = eventCount;
            record[TimeKey] = TimeUtil.ToTimestampText(DateTime.UtcNow);
            record[NameKey] = name;
            if (parameters != null)
                record[ParametersKey] = parameters;
            object events;
            List<object> list = session.TryGetValue(EventsKey, out events) ? events as List<object> : null;
            if (list == null)
            {
                list = new List<object>();
                session[EventsKey] = list;
            }
            list.Add(record);
        }

        public static void SetProperty(string name, object value)
        {
            Check(name, value);
            object properties;
            Dictionary<string, object> map = session.TryGetValue(PropertiesKey, out properties)
                ? properties as Dictionary<string, object> : null;
            if (map == null)
            {
                map = new Dictionary<string, object>();
                session[PropertiesKey] = map;
            }
            map[name] = value;
        }

        public static string SerializeSession()
        {
            if (session == null)
                throw new InvalidOperationException(NoSessionText);
            return JsonCodec.Serialize(session);
        }

        public static void SaveSession()
        {
            if (session == null)
                throw new InvalidOperationException(NoSessionText);
            if (Directory == null)
            {
                LogError(NoFolderText);
                return;
            }
            DateTime now = DateTime.UtcNow;
            session[SaveTimeKey] = TimeUtil.ToTimestampText(now);
            byte[] bytes = new UTF8Encoding(false).GetBytes(JsonCodec.Serialize(session));
            string name = TimeUtil.ToFileStamp(now);
            FileStore.Save(Path.Combine(Directory, name), bytes, null, 0, -1, 0, 0, null, 0, 0);
            lastFileBytes = bytes;
            lastFileName = name;
            session.Remove(EventsKey);
        }

        public static Coroutine StartUpload(Action onDone)
        {
            return CoroutineHost.Start(UploadWait(onDone));
        }

        // The upload wait: starts a pass unless one runs, then waits frame by frame until it has ended.
        private static IEnumerator UploadWait(Action onDone)
        {
            if (!IsUploading)
                Upload(0, 0);
            while (IsUploading)
                yield return null;
            GameUtils.InvokeIfSet(onDone);
        }

        public static void Upload(float timeout, float margin)
        {
            if (session == null)
                throw new InvalidOperationException(NoSessionText);
            if (Directory == null)
            {
                LogError(NoFolderText);
                return;
            }
            if (Interlocked.CompareExchange(ref uploading, 1, 0) != 0)
            {
                LogError(UploadRunningText);
                return;
            }
            DateTime start = DateTime.UtcNow;
            string name = lastFileName;
            byte[] bytes = lastFileBytes;
            Uri server = ServerUri;
            string[] files = System.IO.Directory.GetFiles(Directory, SearchPattern);
            Array.Sort(files, StringComparer.Ordinal);
            bool queued = false;
            try
            {
                // The pass's requests check the server against the roots, which only this thread may load.
                if (server != null && server.Scheme == HttpRequest.SecureScheme)
                    TrustedRoots.EnsureLoaded();
                queued = ThreadPool.QueueUserWorkItem(_ => UploadPass(files, name, bytes, server, start, timeout, margin));
            }
            catch (Exception e)
            {
                LogError(e.Message);
            }
            if (!queued)
            {
                IsUploading = false;
                return;
            }
            if (timeout <= 0)
                return;
            while (IsUploading)
            {
                Thread.Sleep(5);
                if (timeout - (DateTime.UtcNow - start).TotalSeconds <= 0)
                {
                    IsUploading = false;
                    return;
                }
            }
        }

        private static void UploadPass(string[] files, string lastName, byte[] lastBytes, Uri server, DateTime start,
                                       float timeout, float margin)
        {
            try
            {
                foreach (string file in files)
                {
                    DateTime stamp;
                    string fileName = Path.GetFileName(file);
                    if (!TimeUtil.TryParseFileStamp(fileName, out stamp))
                        continue;
                    if (timeout > 0 && timeout - (DateTime.UtcNow - start).TotalSeconds < margin)
                        break;
                    if (!IsUploading)
                        break;
                    byte[] body;
                    try
                    {
                        body = fileName == lastName && lastBytes != null ? lastBytes : FileStore.Load(file, null, null, false);
                    }
                    catch (Exception e)
                    {
                        // A file whose record cannot be read back is never sent: it goes.
                        LogError(FileFailedText + file + FileFailedJoin + e.Message);
                        File.Delete(file);
                        continue;
                    }
                    IRequest request;
                    try
                    {
                        request = CoroutineJobs.RunSync(RequestFactory.Post(server).SetBody(body, ContentType), true, false);
                    }
                    catch (Exception e)
                    {
                        // A send error keeps the file for a later pass.
                        LogError(FileFailedText + file + FileFailedJoin + e.Message);
                        break;
                    }
                    if (request.IsSuccess)
                    {
                        File.Delete(file);
                        continue;
                    }
                    IResponse response = request.Response;
                    if (response == null)
                        break;
                    if (response.Headers.Get(KeepHeaderName).Length > 0)
                        continue;
                    int status = response.StatusCode;
                    if ((status >= 400 && status <= 415 && status != 408 && status != 411) || status == 501 || status == 505)
                    {
                        File.Delete(file);
                        continue;
                    }
                    break;
                }
            }
            catch (Exception e)
            {
                LogError(e.Message);
            }
            finally
            {
                IsUploading = false;
            }
        }

        public static void PruneFiles()
        {
            if (Directory == null)
            {
                LogError(NoFolderText);
                return;
            }
            if (IsUploading)
            {
                LogError(UploadRunningText);
                return;
            }
            DateTime now = DateTime.UtcNow;
            string[] files = System.IO.Directory.GetFiles(Directory, SearchPattern);
            Array.Sort(files, StringComparer.Ordinal);
            string remembered = string.Empty;
            List<SessionFileInfo> kept = new List<SessionFileInfo>();
            foreach (string file in files)
            {
                DateTime stamp;
                if (!TimeUtil.TryParseFileStamp(Path.GetFileName(file), out stamp))
                    continue;
                try
                {
                    string id;
                    try
                    {
                        byte[] data = FileStore.Load(file, null, null, false);
                        id = DictionaryReader.GetOrDefault<string>(JsonCodec.Deserialize(Encoding.UTF8.GetString(data)),
                                                                  SessionIdKey, null, null);
                    }
                    catch (IOException)
                    {
                        // The record cannot be read back: the file goes.
                        File.Delete(file);
                        continue;
                    }
                    if (id == remembered)
                    {
                        File.Delete(file);
                    }
                    else if (now - stamp > MaxFileAge)
                    {
                        File.Delete(file);
                        remembered = id;
                    }
                    else
                    {
                        kept.Add(new SessionFileInfo { path = file, sessionId = id });
                    }
                }
                catch (Exception e)
                {
                    LogError(FileFailedText + file + FileFailedJoin + e.Message);
                }
            }
            while (kept.Count > MaxKeptFiles)
            {
                string id = kept[0].sessionId;
                foreach (SessionFileInfo info in kept)
                {
                    if (info.sessionId != id)
                        continue;
                    try
                    {
                        File.Delete(info.path);
                    }
                    catch (Exception e)
                    {
                        LogError(FileFailedText + info.path + FileFailedJoin + e.Message);
                    }
                }
                kept.RemoveAll(info => info.sessionId == id);
            }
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
