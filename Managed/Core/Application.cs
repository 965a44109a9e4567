using System;
using System.Collections;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Text;

namespace NerraEngine
{
    // The kinds of log message, as the engine numbers them.
    public enum LogType
    {
        Error = 0,
        Assert = 1,
        Warning = 2,
        Log = 3,
        Exception = 4,
    }

    // The running player: quitting, levels, folders, versions, platform facts, screenshots, the frame rate,
    // background behaviour, the log callback and user authorisation.
    public sealed class Application
    {
        // The handler the engine calls for every log message while one is defined.
        public delegate void LogCallback(string condition, string stackTrace, LogType type);

        private static LogCallback s_LogCallback;

        // Ends the program after this frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Quit();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CancelQuit();

        public static extern int loadedLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string loadedLevelName
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // By name with index -1, or by index with a null name; null when no such level exists.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern AsyncOperation LoadLevelAsync(string monoLevelName, int index, bool additive,
            bool mustCompleteNextFrame);

        // The level replaces the loaded ones by the start of the next frame.
        public static void LoadLevel(int index)
        {
            LoadLevelAsync(null, index, false, true);
        }

        public static void LoadLevel(string name)
        {
            LoadLevelAsync(name, -1, false, true);
        }

        public static AsyncOperation LoadLevelAsync(int index)
        {
            return LoadLevelAsync(null, index, false, false);
        }

        public static AsyncOperation LoadLevelAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, false, false);
        }

        public static AsyncOperation LoadLevelAdditiveAsync(int index)
        {
            return LoadLevelAsync(null, index, true, false);
        }

        public static AsyncOperation LoadLevelAdditiveAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, true, false);
        }

        // The level joins the loaded ones by the start of the next frame.
        public static void LoadLevelAdditive(int index)
        {
            LoadLevelAsync(null, index, true, true);
        }

        public static void LoadLevelAdditive(string name)
        {
            LoadLevelAsync(name, -1, true, true);
        }

        public static extern bool isLoadingLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern int levelCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float GetStreamProgressForLevelByName(string levelName);

        public static float GetStreamProgressForLevel(string levelName)
        {
            return GetStreamProgressForLevelByName(levelName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetStreamProgressForLevel(int levelIndex);

        public static extern int streamedBytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool CanStreamedLevelBeLoadedByName(string levelName);

        public static bool CanStreamedLevelBeLoaded(string levelName)
        {
            return CanStreamedLevelBeLoadedByName(levelName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CanStreamedLevelBeLoaded(int levelIndex);

        public static extern bool isPlaying
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern bool isEditor
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static bool isOutsideEditor
        {
            get { return !isEditor; }
        }

        public static extern bool isWebPlayer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // 8: the iPhone player.
        public static extern int platform
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The file goes to the documents folder; superSize renders that many times the screen size (0..16).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot(string filename, int superSize);

        public static void CaptureScreenshot(string filename)
        {
            CaptureScreenshot(filename, 0);
        }

        public static extern bool runInBackground
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object mono);

        public static extern string dataPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string streamingAssetsPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string persistentDataPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string temporaryCachePath
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string srcValue
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string absoluteURL
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static string absoluteUrl
        {
            get { return absoluteURL; }
        }

        // Calls a function of the page with the arguments as script literals.
        public static void ExternalCall(string functionName, params object[] args)
        {
            Internal_ExternalCall(BuildCallText(functionName, args));
        }

        // Runs a script text on the page; a missing final ';' is added.
        public static void ExternalScript(string script)
        {
            if (script.Length > 0 && script[script.Length - 1] != ';')
                script += ";";
            Internal_ExternalCall(script);
        }

        private const string NullLiteral = "null";
        private const string ListOpen = "[";
        private const string ListSeparator = ",";
        private const string ListClose = "]";

        // In order: the backslash first, so that the later escapes are not escaped again.
        private static readonly string[,] s_StringEscapes =
        {
            { "\\", "\\\\" },
            { "\"", "\\\"" },
            { "\n", "\\n" },
            { "\r", "\\r" },
        };

        // Sequences that end or break a literal of the page's script: NUL and the two line separators.
        private static readonly string[] s_RemovedFromStrings = { "\0", "\u2028", "\u2029" };

        private static string BuildCallText(string functionName, object[] args)
        {
            StringBuilder text = new StringBuilder(functionName);
            text.Append('(');
            AppendLiterals(text, args);
            text.Append(");");
            return text.ToString();
        }

        // The items as script literals, separated by the list separator. The count is read once, before the loop.
        private static void AppendLiterals(StringBuilder text, IList items)
        {
            int count = items.Count;
            for (int i = 0; i < count; ++i)
            {
                if (i != 0)
                    text.Append(ListSeparator);
                text.Append(ObjectToScriptLiteral(items[i]));
            }
        }

        private static string ObjectToScriptLiteral(object value)
        {
            if (value == null)
                return NullLiteral;
            string text = value as string;
            if (text != null)
            {
                for (int i = 0; i < s_StringEscapes.GetLength(0); ++i)
                    text = text.Replace(s_StringEscapes[i, 0], s_StringEscapes[i, 1]);
                foreach (string removed in s_RemovedFromStrings)
                    text = text.Replace(removed, "");
                return "\"" + text + "\"";
            }
            if (value is int || value is short || value is uint || value is ushort || value is byte)
                return ((IFormattable)value).ToString(null, CultureInfo.InvariantCulture);
            if (value is float)
                return ((float)value).ToString(CultureInfo.InvariantCulture.NumberFormat);
            if (value is double)
                return ((double)value).ToString(CultureInfo.InvariantCulture.NumberFormat);
            IList list = value as IList;
            if (list != null)
            {
                StringBuilder items = new StringBuilder(ListOpen);
                AppendLiterals(items, list);
                items.Append(ListClose);
                return items.ToString();
            }
            // Anything else, a character among them, as its text: a character in double quotes with the string
            // escapes, so '"' gives the escaped quote and '\\' and line ends stay escaped.
            return ObjectToScriptLiteral(value.ToString());
        }

        // Logged, never run: there is no page here.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_ExternalCall(string script);

        public static extern string nerraVersion
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetBuildNerraVersion();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetNumericNerraVersion(string version);

        public static extern bool webSecurityEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string webSecurityHostUrl
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Web and mail addresses only.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OpenURL(string url);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void CommitSuicide(int mode);

        public static extern int targetFrameRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern int systemLanguage
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetLogCallbackDefined(bool defined, bool threaded);

        // The handler is called on the main thread only; null removes it.
        public static void SetLogCallback(LogCallback handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, false);
        }

        // The handler is called on whichever thread logs, when the runtime knows that thread.
        public static void SetLogCallbackThreaded(LogCallback handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, true);
        }

        public static extern int backgroundLoadingPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // 0 not reachable, 1 through the carrier's network, 2 through a local network.
        public static extern int internetReachability
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Mode bits: 1 the camera, 2 the microphone.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation RequestUserAuthorization(int mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasUserAuthorization(int mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void ReplyToUserAuthorizationRequest(bool reply, bool remember);

        public static void ReplyToUserAuthorizationRequest(bool reply)
        {
            ReplyToUserAuthorizationRequest(reply, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int GetUserAuthorizationRequestMode_Internal();

        public static int GetUserAuthorizationRequestMode()
        {
            return GetUserAuthorizationRequestMode_Internal();
        }

        // Called by the engine for every log message while a callback is defined.
        private static void CallLogCallback(string logString, string stackTrace, LogType type)
        {
            LogCallback handler = s_LogCallback;
            if (handler != null)
                handler(logString, stackTrace, type);
        }
    }
}
