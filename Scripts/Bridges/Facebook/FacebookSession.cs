using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using NerraEngine;
using Vintar.Common;

namespace Vintar.Plugins.Facebook
{
    public enum FacebookLoginType
    {
        NONE,
        SYSTEM_ACCOUNT,
        NATIVE_APP,
        SAFARI,
        WEB_VIEW,
        TEST_USER,
    }

    public enum FacebookAudience
    {
        ONLY_ME = 1,
        FRIENDS = 2,
        EVERYONE = 3,
    }

    public enum FacebookHttpMethod
    {
        GET,
        POST,
        DELETE,
    }

    public enum FacebookErrorCategory
    {
        INVALID = 0,
        AUTHENTICATION_RETRY = 1,
        AUTHENTICATION_REOPEN_SESSION = 2,
        PERMISSION = 3,
        SERVER = 4,
        THROTTLING = 5,
        CANCELED = 6,
        OTHER = 7,
        BAD_REQUEST = 8,
    }

    public enum SessionAvailability
    {
        Unavailable = 0,
        NoSession = 1,
        CachedToken = 2,
        LogInNeeded = 3,
        Open = 4,
    }

    public delegate void DialogCallback(Dictionary<string, object> result, FacebookError error);
    public delegate void RequestCallback(Dictionary<string, object> result, FacebookError error, bool cancelled);

    // An error of the social network as a native answer carries it; absent members keep their defaults.
    public class FacebookError
    {
        public const string UserMessageKey = "useractionmessage";
        public const string MessageKey = "message";
        public const string DomainKey = "domain";
        public const string TypeKey = "type";
        public const string TraceKey = "trace";
        public const string CategoryKey = "category";
        public const string CodeKey = "errorcode";
        public const string SubcodeKey = "subcode";
        public const string HttpStatusKey = "httpstatus";
        public const string ShouldNotifyUserKey = "fbshouldnotifyuser";

        const string TextFormat = "FacebookError(userMessage = \"{0}\", message = \"{1}\", domain = \"{2}\", type = \"{3}\", " +
            "trace = \"{4}\", category = {5}, code = {6}, subcode = {7}, httpStatus = {8}, shouldNotifyUser = {9})";

        public string UserMessage;
        public string Message;
        public string Domain;
        public string Type;
        public string Trace;
        public FacebookErrorCategory Category = FacebookErrorCategory.INVALID;
        public long Code = -1;
        public long Subcode = -1;
        public long HttpStatus = -1;
        public bool ShouldNotifyUser;

        public FacebookError()
        {
        }

        public FacebookError(Dictionary<string, object> values)
        {
            if (values == null)
                return;
            UserMessage = Text(values, UserMessageKey);
            Message = Text(values, MessageKey);
            Domain = Text(values, DomainKey);
            Type = Text(values, TypeKey);
            Trace = Text(values, TraceKey);
            string category = Text(values, CategoryKey);
            if (category != null && Enum.IsDefined(typeof(FacebookErrorCategory), category))
                Category = (FacebookErrorCategory)Enum.Parse(typeof(FacebookErrorCategory), category);
            Code = Number(values, CodeKey);
            Subcode = Number(values, SubcodeKey);
            HttpStatus = Number(values, HttpStatusKey);
            object flag;
            if (values.TryGetValue(ShouldNotifyUserKey, out flag) && flag is bool)
                ShouldNotifyUser = (bool)flag;
        }

        static string Text(Dictionary<string, object> values, string key)
        {
            object value;
            return values.TryGetValue(key, out value) ? value as string : null;
        }

        static long Number(Dictionary<string, object> values, string key)
        {
            object value;
            return values.TryGetValue(key, out value) && value is long ? (long)value : -1;
        }

        public override string ToString()
        {
            return string.Format(System.Globalization.CultureInfo.InvariantCulture, TextFormat, UserMessage, Message,
                Domain, Type, Trace, Category, Code, Subcode, HttpStatus, ShouldNotifyUser);
        }
    }

    // The behaviour on a session's hidden object that the native answers reach.
    public class FacebookSessionReceiver : MonoBehaviour
    {
        public Action<string> StateChangedCallback;
        public Action<string> DialogCompleteCallback;
        public Action<string> RequestCompleteCallback;

        public bool HasFocus { get; private set; }

        void OnFacebookSessionStateChanged(string json)
        {
            if (StateChangedCallback != null)
                StateChangedCallback(json);
        }

        void OnFacebookSessionDialogComplete(string json)
        {
            if (DialogCompleteCallback != null)
                DialogCompleteCallback(json);
        }

        void OnFacebookSessionRequestComplete(string json)
        {
            if (RequestCompleteCallback != null)
                RequestCompleteCallback(json);
        }

        void OnApplicationFocus(bool focus)
        {
            HasFocus = focus;
        }
    }

    // The scripts' view of the one session with the social network. Main thread only.
    public partial class FacebookSession
    {
        public enum State
        {
            CREATED = 0,
            CREATED_TOKEN_LOADED = 1,
            OPENING = 2,
            OPENED = 3,
            OPENED_TOKEN_UPDATED = 4,
            CLOSED_LOGIN_FAILED = 5,
            CLOSED = 6,
        }

        public const string DefaultPermissions = "public_profile,user_friends";
        public const string DefaultUploadPath = "me/photos";
        // The user message of an error whose token the network no longer takes.
        public const string ReopenMessage = "The session has expired. Please log in again.";
        const string LogPrefix = "FacebookSession: ";
        const string NoAppIdText = "the application id must be set before a session is created";
        const string AppIdLockedText = "the application id cannot change while a session exists";
        const string PermissionsLockedText = "the permissions cannot change while a session exists";
        const string AudienceLockedText = "the default audience cannot change while a session exists";
        const string SessionExistsText = "an active session exists already";
        const string InitRefusedText = "the native session could not be created";
        const string OpenRefusedText = "the session could not be opened";
        const string ReadPermissionsRefusedText = "the read permissions request was refused";
        const string PublishPermissionsRefusedText = "the publish permissions request was refused";
        const string DialogRefusedText = "the dialog was refused: ";
        const string GraphRequestRefusedText = "the graph request was refused: ";
        const string UploadRefusedText = "the photo upload was refused: ";
        const string MessageErrorText = "cannot read a native answer: ";
        const string OpenTimeoutText = "opening the session timed out";
        const string CancelledKey = "didcancel";

        static FacebookSession activeSession;
        static string appId;
        static string permissions = DefaultPermissions;
        static FacebookAudience defaultAudience = FacebookAudience.FRIENDS;

        public static event Action<State, FacebookError> StateChanged;

        FacebookSessionReceiver receiver;
        object userData;
        int cookie;
        State state;
        State lastReportedState;

        public static FacebookSession ActiveSession
        {
            get { return activeSession; }
        }

        public static string AppId
        {
            get { return appId; }
            set
            {
                if (activeSession != null)
                    throw new InvalidOperationException(AppIdLockedText);
                appId = value;
            }
        }

        public static string Permissions
        {
            get { return permissions; }
            set
            {
                if (activeSession != null)
                    throw new InvalidOperationException(PermissionsLockedText);
                permissions = value;
            }
        }

        public static FacebookAudience DefaultAudience
        {
            get { return defaultAudience; }
            set
            {
                if (activeSession != null)
                    throw new InvalidOperationException(AudienceLockedText);
                defaultAudience = value;
            }
        }

        public static bool IsSupported
        {
            get { return _FacebookNerraPluginIsSupported(); }
        }

        public static bool IsOpen(State state)
        {
            return state == State.OPENED || state == State.OPENED_TOKEN_UPDATED;
        }

        public static bool IsClosed(State state)
        {
            return state == State.CLOSED_LOGIN_FAILED || state == State.CLOSED;
        }

        public static bool IsActiveSessionOpen
        {
            get { return activeSession != null && IsOpen(activeSession.SessionState); }
        }

        public static bool IsActiveSessionAlive
        {
            get { return activeSession != null && !IsClosed(activeSession.SessionState); }
        }

        public static bool IsLoggingAvailable
        {
            get { return true; }
        }

        public static string SdkVersion
        {
            get { return string.Empty; }
        }

        public static SessionAvailability PrepareActiveSession(bool create)
        {
            if (activeSession != null)
            {
                State current = activeSession.SessionState;
                if (current == State.CREATED_TOKEN_LOADED)
                    return SessionAvailability.CachedToken;
                if (current == State.CREATED)
                    return SessionAvailability.LogInNeeded;
                if (IsOpen(current))
                    return SessionAvailability.Open;
                if (current == State.OPENING)
                    return SessionAvailability.Unavailable;
            }
            if (!IsSupported)
                return SessionAvailability.Unavailable;
            if (!create)
                return SessionAvailability.NoSession;
            FacebookSession session = CreateActiveSession();
            if (session == null)
                return SessionAvailability.Unavailable;
            // The state the creation reported.
            if (session.state == State.CREATED)
                return SessionAvailability.LogInNeeded;
            if (session.state == State.CREATED_TOKEN_LOADED)
                return SessionAvailability.CachedToken;
            return SessionAvailability.Unavailable;
        }

        public static FacebookSession CreateActiveSession()
        {
            if (string.IsNullOrEmpty(appId))
                throw new InvalidOperationException(NoAppIdText);
            if (activeSession != null)
            {
                FacebookSession previous = activeSession;
                State current = previous.SessionState;
                if (IsClosed(current))
                {
                    if (current != previous.lastReportedState)
                    {
                        previous.lastReportedState = current;
                        RaiseStateChanged(current, null);
                    }
                    PluginUtil.RemoveHandlers(previous);
                    previous.DropReceiver();
                    activeSession = null;
                }
            }
            if (activeSession != null)
            {
                Debug.LogError(LogPrefix + SessionExistsText);
                return null;
            }
            FacebookSession session = new FacebookSession();
            session.receiver = PluginUtil.CreateReceiver<FacebookSessionReceiver>(null, true);
            session.cookie = PluginUtil.NextId();
            session.receiver.StateChangedCallback = session.HandleStateChanged;
            session.receiver.RequestCompleteCallback = session.HandleRequestComplete;
            session.receiver.DialogCompleteCallback = session.HandleDialogComplete;
            if (!_FacebookNerraPluginInit(permissions, defaultAudience.ToString(), session.receiver.gameObject.name,
                    session.cookie))
            {
                if (Application.isEditor)
                    Debug.LogWarning(LogPrefix + InitRefusedText);
                else
                    Debug.LogError(LogPrefix + InitRefusedText);
                session.DropReceiver();
                activeSession = null;
                return null;
            }
            activeSession = session;
            RaiseStateChanged(session.SessionState, null);
            return session;
        }

        public static void SetLoggingLevel(int level)
        {
            _FacebookNerraPluginSetLoggingLevel(level);
        }

        public static bool RequiresReopen(FacebookError error)
        {
            if (error == null)
                return false;
            return error.Category == FacebookErrorCategory.AUTHENTICATION_REOPEN_SESSION ||
                   error.Category == FacebookErrorCategory.PERMISSION || error.UserMessage == ReopenMessage;
        }

        // Calls back with true once the session is open, with false when it closes, cannot begin to open or
        // takes longer than seconds of focused time.
        public static Coroutine OpenWithTimeout(FacebookSession session, Action<bool> callback, float seconds)
        {
            return CoroutineHost.Start(session.OpenWithTimeoutRoutine(callback, seconds));
        }

        static void RaiseStateChanged(State value, FacebookError error)
        {
            Action<State, FacebookError> handlers = StateChanged;
            if (handlers != null)
                handlers(value, error);
        }

        FacebookSession()
        {
        }

        public object UserData
        {
            get { return userData; }
            set { userData = value; }
        }

        // Read from the native side each time; kept when the native side answers nothing. (Named apart from
        // the nested State type, which C# does not let a member share.)
        public State SessionState
        {
            get
            {
                string name = _FacebookNerraPluginGetState();
                if (name != null && Enum.IsDefined(typeof(State), name))
                    state = (State)Enum.Parse(typeof(State), name);
                return state;
            }
        }

        public bool OpenForRead()
        {
            if (_FacebookNerraPluginOpenForRead())
                return true;
            Debug.LogError(LogPrefix + OpenRefusedText);
            return false;
        }

        public void Close(bool clearToken)
        {
            _FacebookNerraPluginClose(clearToken);
        }

        public string AccessToken
        {
            get { return _FacebookNerraPluginGetAccessToken(); }
        }

        public string GrantedPermissions
        {
            get { return _FacebookNerraPluginGetPermissions(); }
        }

        public DateTime? ExpirationDate
        {
            get
            {
                long seconds = _FacebookNerraPluginGetExpirationDate();
                if (seconds == -1)
                    return null;
                return new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc).AddSeconds(seconds);
            }
        }

        public FacebookLoginType LoginType
        {
            get
            {
                string name = _FacebookNerraPluginGetLoginType();
                if (name != null && Enum.IsDefined(typeof(FacebookLoginType), name))
                    return (FacebookLoginType)Enum.Parse(typeof(FacebookLoginType), name);
                return FacebookLoginType.NONE;
            }
        }

        public string AppIdText
        {
            get { return string.Empty; }
        }

        public void Refresh()
        {
        }

        public bool RequestNewReadPermissions(string newPermissions)
        {
            if (_FacebookNerraPluginRequestNewReadPermissions(newPermissions))
                return true;
            Debug.LogError(LogPrefix + ReadPermissionsRefusedText);
            return false;
        }

        public bool RequestNewPublishPermissions(string newPermissions, FacebookAudience audience)
        {
            if (_FacebookNerraPluginRequestNewPublishPermissions(newPermissions, audience.ToString()))
                return true;
            Debug.LogError(LogPrefix + PublishPermissionsRefusedText);
            return false;
        }

        public bool ShowDialog(string dialog, Dictionary<string, object> parameters, DialogCallback callback)
        {
            string json = JsonCodec.Serialize(parameters ?? new Dictionary<string, object>());
            return Request(callback, id => _FacebookNerraPluginShowDialog(dialog, json, id), DialogRefusedText + dialog);
        }

        public bool GraphRequest(string path, Dictionary<string, object> parameters, FacebookHttpMethod method,
            RequestCallback callback)
        {
            string json = JsonCodec.Serialize(parameters ?? new Dictionary<string, object>());
            return Request(callback, id => _FacebookNerraPluginGraphRequest(path, json, method.ToString(), id),
                GraphRequestRefusedText + path);
        }

        public bool UploadPhoto(Texture2D image, string path, string caption, RequestCallback callback)
        {
            if (path == null)
                path = DefaultUploadPath;
            byte[] png = image != null ? image.EncodeToPNG() : null;
            if (png == null)
                png = new byte[0];
            return Request(callback, id =>
            {
                // Pinned only while the native side copies the bytes.
                GCHandle pinned = GCHandle.Alloc(png, GCHandleType.Pinned);
                try
                {
                    return _FacebookNerraPluginUploadPhotoRequestWithImageData(pinned.AddrOfPinnedObject(), png.Length,
                        path, caption, id);
                }
                finally
                {
                    pinned.Free();
                }
            }, UploadRefusedText + path);
        }

        public bool UploadPhotoFile(string file, string path, string caption, RequestCallback callback)
        {
            if (path == null)
                path = DefaultUploadPath;
            return Request(callback, id => _FacebookNerraPluginUploadPhotoRequestWithFile(file, path, caption, id),
                UploadRefusedText + path);
        }

        public void Test()
        {
            _FacebookNerraPluginTest();
        }

        bool Request(Delegate callback, Func<int, bool> call, string refusedText)
        {
            int id = PluginUtil.AddHandler(callback, this);
            if (call(id))
                return true;
            Debug.LogError(LogPrefix + refusedText);
            PluginUtil.TakeHandler(id);
            return false;
        }

        // Answers still on their way to it are dropped.
        void DropReceiver()
        {
            if (receiver != null)
            {
                receiver.StateChangedCallback = null;
                receiver.DialogCompleteCallback = null;
                receiver.RequestCompleteCallback = null;
                NerraEngine.Object.Destroy(receiver.gameObject);
            }
            receiver = null;
        }

        public void HandleStateChanged(string json)
        {
            if (StateChanged == null)
                return;
            try
            {
                Dictionary<string, object> message = JsonCodec.Deserialize(json) as Dictionary<string, object>;
                if (message == null || ReadCookie(message) != cookie)
                    return;
                object error;
                message.TryGetValue("error", out error);
                object name;
                message.TryGetValue("state", out name);
                ApplyStateChange(name as string, error as Dictionary<string, object>);
            }
            catch (Exception exception)
            {
                Debug.LogError(LogPrefix + MessageErrorText + exception.Message);
            }
        }

        public void ApplyStateChange(string stateName, Dictionary<string, object> errorObject)
        {
            State reported = (State)Enum.Parse(typeof(State), stateName);
            FacebookError error = errorObject != null ? new FacebookError(errorObject) : null;
            state = reported;
            lastReportedState = reported;
            RaiseStateChanged(reported, error);
        }

        public void HandleDialogComplete(string json)
        {
            Dictionary<string, object> message = ParseAnswer(json);
            DialogCallback callback = PluginUtil.TakeHandler(ReadCookie(message)) as DialogCallback;
            if (callback == null)
                return;
            callback(Member(message, "result") as Dictionary<string, object>, ErrorOf(message));
        }

        public void HandleRequestComplete(string json)
        {
            Dictionary<string, object> message = ParseAnswer(json);
            CompleteRequest(Member(message, "result"), Member(message, "error"), ReadCookie(message),
                Member(message, CancelledKey) is bool && (bool)Member(message, CancelledKey));
        }

        public void CompleteRequest(object result, object errorObject, int requestCookie)
        {
            CompleteRequest(result, errorObject, requestCookie, false);
        }

        void CompleteRequest(object result, object errorObject, int requestCookie, bool cancelled)
        {
            RequestCallback callback = PluginUtil.TakeHandler(requestCookie) as RequestCallback;
            if (callback == null)
                return;
            Dictionary<string, object> errorValues = errorObject as Dictionary<string, object>;
            callback(result as Dictionary<string, object>, errorValues != null ? new FacebookError(errorValues) : null,
                cancelled);
        }

        static Dictionary<string, object> ParseAnswer(string json)
        {
            try
            {
                return JsonCodec.Deserialize(json) as Dictionary<string, object>;
            }
            catch (Exception exception)
            {
                Debug.LogError(LogPrefix + MessageErrorText + exception.Message);
                return null;
            }
        }

        static object Member(Dictionary<string, object> message, string key)
        {
            object value;
            return message != null && message.TryGetValue(key, out value) ? value : null;
        }

        static FacebookError ErrorOf(Dictionary<string, object> message)
        {
            Dictionary<string, object> values = Member(message, "error") as Dictionary<string, object>;
            return values != null ? new FacebookError(values) : null;
        }

        // 0 when absent or not a number of the int range.
        static int ReadCookie(Dictionary<string, object> message)
        {
            object value = Member(message, "cookie");
            if (value is long && (long)value >= int.MinValue && (long)value <= int.MaxValue)
                return (int)(long)value;
            return 0;
        }

        [DllImport("__Internal")] static extern bool _FacebookNerraPluginIsSupported();
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginInit(string permissions, string defaultAudience,
            string gameObjectName, int cookie);
        [DllImport("__Internal")] static extern void _FacebookNerraPluginSetLoggingLevel(int level);
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginOpenForRead();
        [DllImport("__Internal")] static extern void _FacebookNerraPluginClose(bool clearToken);
        [DllImport("__Internal")] static extern string _FacebookNerraPluginGetState();
        [DllImport("__Internal")] static extern string _FacebookNerraPluginGetAccessToken();
        [DllImport("__Internal")] static extern long _FacebookNerraPluginGetExpirationDate();
        [DllImport("__Internal")] static extern string _FacebookNerraPluginGetLoginType();
        [DllImport("__Internal")] static extern string _FacebookNerraPluginGetPermissions();
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginRequestNewReadPermissions(string permissions);
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginRequestNewPublishPermissions(string permissions,
            string audience);
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginShowDialog(string dialog, string parameters,
            int cookie);
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginGraphRequest(string path, string parameters,
            string method, int cookie);
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginUploadPhotoRequestWithImageData(IntPtr bytes,
            int length, string path, string caption, int cookie);
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginUploadPhotoRequestWithFile(string file,
            string path, string caption, int cookie);
        [DllImport("__Internal")] static extern void _FacebookNerraPluginTest();
    }

    // A graph value, JSON text or a map, read by key; the text is parsed on first use.
    public class GraphObjectView
    {
        public const string IdKey = "id";
        public const string NumberKey = "number";
        public const string NameKey = "name";

        object value;

        public GraphObjectView(object value)
        {
            this.value = value;
        }

        public Dictionary<string, object> Map
        {
            get
            {
                string text = value as string;
                if (text != null)
                    value = JsonCodec.Deserialize(text);
                return value as Dictionary<string, object>;
            }
        }

        public object GetValue(string key)
        {
            Dictionary<string, object> map = Map;
            object found;
            return map != null && map.TryGetValue(key, out found) ? found : null;
        }

        public string Id
        {
            get { return GetValue(IdKey) as string; }
        }

        public long Number
        {
            get
            {
                object found = GetValue(NumberKey);
                return found is long ? (long)found : 0;
            }
        }

        public string Name
        {
            get { return GetValue(NameKey) as string; }
        }
    }

    // A user list that is always empty.
    public class EmptyUserList : IEnumerable<object>
    {
        public const string DescriptionText = "no users";

        Action changed;

        public event Action Changed
        {
            add { changed += value; }
            remove { changed -= value; }
        }

        public IEnumerator<object> GetEnumerator()
        {
            yield break;
        }

        IEnumerator IEnumerable.GetEnumerator()
        {
            return GetEnumerator();
        }

        public int Count
        {
            get { return 0; }
        }

        public object this[int index]
        {
            get { throw new ArgumentOutOfRangeException("index"); }
        }

        public string Id
        {
            get { return string.Empty; }
        }

        public string Title
        {
            get { return string.Empty; }
        }

        public string Description
        {
            get { return DescriptionText; }
        }

        public bool IsLoading
        {
            get { return false; }
        }

        public bool Contains(object user)
        {
            return false;
        }

        public bool ContainsId(string id)
        {
            return false;
        }

        public bool IsFriend(string id)
        {
            return false;
        }

        public void Load()
        {
        }

        public void Clear()
        {
        }
    }

    // The companion of the empty list.
    public class EmptyUserListSource
    {
        public EmptyUserListSource()
        {
        }

        public static EmptyUserList Find(string id)
        {
            return null;
        }
    }
}
