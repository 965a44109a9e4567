using System.Collections.Generic;
using NerraEngine;

namespace Vintar.Diagnostics
{
    // Captures the engine log's main-thread messages while enabled and shows them in a draggable GUI window,
    // coloured by log type; the back-quote key shows and hides the window. The list has no limit: it shrinks
    // only through the clear button.
    public class Console : MonoBehaviour
    {
        public struct Log
        {
            public string message;
            // Kept, never drawn.
            public string stackTrace;
            public LogType type;
        }

        const int WindowId = 123456;
        const string WindowTitle = "Console";
        const string TogglePrefix = "Console: ";
        const string ShownText = "shown";
        const string HiddenText = "hidden";

        static readonly Dictionary<LogType, Color> logTypeColors;

        // Captured messages in arrival order.
        public readonly List<Log> logs = new List<Log>();
        readonly GUIContent closeLabel = new GUIContent("Close", "Hide the console.");
        readonly GUIContent clearLabel = new GUIContent("Clear", "Clear the messages.");
        readonly GUIContent collapseLabel = new GUIContent("Collapse", "Hide a message that repeats the one before.");
        public KeyCode toggleKey = (KeyCode)96;
        Vector2 scrollPosition;
        bool show;
        bool collapse;
        // From the screen when the component is made; afterwards it follows only the user's dragging.
        Rect windowRect = new Rect(20, 20, Screen.width - 40, Screen.height - 40);
        readonly Rect titleBarRect = new Rect(0, 0, 10000, 20);
        GUI.WindowHandler windowFunction;

        static Console()
        {
            logTypeColors = new Dictionary<LogType, Color>();
            logTypeColors.Add(LogType.Assert, Color.white);
            logTypeColors.Add(LogType.Error, Color.red);
            logTypeColors.Add(LogType.Exception, Color.red);
            logTypeColors.Add(LogType.Log, Color.white);
            logTypeColors.Add(LogType.Warning, new Color(1, 0.921568632f, 0.0156862754f, 1));
        }

        // Replaces any callback registered before; the engine calls it for main-thread messages only.
        void OnEnable()
        {
            Application.SetLogCallback(HandleLog);
        }

        // Ends the capture, also when other code registered its own callback meanwhile.
        void OnDisable()
        {
            Application.SetLogCallback(null);
        }

        void Update()
        {
            if (Input.GetKeyDown(toggleKey))
            {
                show = !show;
                Debug.Log(TogglePrefix + (show ? ShownText : HiddenText));
            }
        }

        void OnGUI()
        {
            if (!show)
                return;
            if (windowFunction == null)
                windowFunction = ConsoleWindow;
            windowRect = GUILayout.Window(WindowId, windowRect, windowFunction, WindowTitle);
        }

        public void HandleLog(string message, string stackTrace, LogType type)
        {
            Log entry;
            entry.message = message;
            entry.stackTrace = stackTrace;
            entry.type = type;
            logs.Add(entry);
        }

        void ConsoleWindow(int windowId)
        {
            DrawContents(true);
            GUI.DragWindow(titleBarRect);
        }

        void DrawContents(bool withCloseButton)
        {
            scrollPosition = GUILayout.BeginScrollView(scrollPosition);
            for (int i = 0; i < logs.Count; ++i)
            {
                Log entry = logs[i];
                // Only a run of one message next to itself collapses.
                if (collapse && i > 0 && string.Equals(entry.message, logs[i - 1].message, System.StringComparison.Ordinal))
                    continue;
                GUI.contentColor = ColorOf(entry.type);
                GUILayout.Label(entry.message);
            }
            GUILayout.EndScrollView();
            GUI.contentColor = Color.white;
            GUILayout.BeginHorizontal();
            if (GUILayout.Button(clearLabel))
                logs.Clear();
            if (withCloseButton && GUILayout.Button(closeLabel))
                show = false;
            collapse = GUILayout.Toggle(collapse, collapseLabel, GUILayout.StretchWidth(false));
            GUILayout.EndHorizontal();
        }

        // A type outside the five draws white.
        static Color ColorOf(LogType type)
        {
            Color colour;
            return logTypeColors.TryGetValue(type, out colour) ? colour : Color.white;
        }
    }
}
