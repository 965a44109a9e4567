using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using NerraEngine;

namespace Nerra.Tests.Host
{
    // What only the test host offers: driven frames and engine objects made for a test.
    public static class TestHost
    {
        // Runs the player loop frames times, the frame clock advancing by deltaTime before each;
        // answers the engine's frame count afterwards.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int DrivenFrameLoop(int frames, float deltaTime);

        // One GUI event (type, mouse position, key code) through the GUI manager's OnGUI pass; answers
        // the event's type afterwards.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GUIEvent(int type, float x, float y, int keyCode);

        // A key event (type 4 down, 5 up) with modifier bits (1 shift, 2 control, 4 alt, 8 command) through
        // the same pass; answers the event's type afterwards.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GUIKeyEvent(int type, int keyCode, int modifiers);

        // Whether the GUI manager's last pass used the mouse (what the player loop reads after the events).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GUIMouseUsed();

        // How many refills the pool of the GUI's layer entries has taken, and the room of the list of
        // behaviours a pass collects.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GUILayerPoolRefills();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GUICollectedCapacity();

        // Writes a serialized file with one text asset; answers the asset's instance id (not loaded).
        // A relative path is taken below the host's own scratch folder.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int WriteTextAssetFile(string path, string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern TextAsset CreateTextAsset(string text);

        // A four-vertex quad written to a file at the mesh compression level and loaded from it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Mesh LoadWrittenMesh(string path, int compression);

        // A shader parsed from text, as a loaded one is.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Shader CreateShader(string text);

        // A shader made from a file of the source tree, found by Shader.Find under the given name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Shader NameShaderFromSource(string relativePath, string name);

        // The loaded engine objects of the class (by engine class name), typed by its managed class.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern NerraEngine.Object[] LoadedObjectsOfClass(string className);

        // The host's screens by native address: the main one (made on first use), and others plugged in
        // and out as a monitor is, which rebuilds the display list.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long MainScreen();

        // The engine colour and depth surfaces of the main display, as the display manager holds them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long[] MainDisplaySurfaces();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long ConnectScreen(int width, int height);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DisconnectScreen(long address);

        // One event of a finger, 0 to 15, through the shell's touch handling (view points, origin top left,
        // in a view of 320 x 480 points over a surface of 640 x 960 pixels), then the slots aged as
        // before a frame. Answers the fields of the first counted slot as floats, in record order.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float[] ShellTouchEvent(int finger, int phase, float x, float y, double timestamp,
            int tapCount);

        // The size of the window the cameras draw into (the host's own surface until changed, not the screen
        // size the shell reports); answers the size before.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector2 SetCameraWindowSize(int width, int height);

        // A frame of the shell without touch events: the slots aged; answers the touches counted.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ShellTouchFrame();

        // The hierarchy and the world pose, read and set natively beside the transform's own calls. A null
        // parent makes the child a root.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetParent(GameObject child, GameObject parent);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject ParentOf(GameObject gameObject);

        // Null outside 0 .. child count - 1.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject ChildOf(GameObject gameObject, int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector3 PositionOf(GameObject gameObject);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Quaternion RotationOf(GameObject gameObject);

        // Lines naming each disagreement between a managed record of NerraEngine.dll and its native
        // form (size, field count, field offsets and sizes); empty when all agree.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] RecordLayoutProblems();

        // The records that comparison covers, as "Namespace.Name" and "Namespace.Outer/Inner".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] ComparedRecordNames();

        // Whether the engine's start-up look-up found the class of that namespace and name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CommonClassFound(string namespaceName, string className);

        // A new active game object with a transform and one behaviour of the script class (of any loaded
        // assembly), attached as a component added at run time is.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject AddScriptObject(string name, Type scriptType);

        // The messages the engine logs between the two calls.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BeginLogCapture();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] EndLogCapture();

        // Points the preferences store at a file: the values in memory are dropped and the file is read on
        // the next use, so naming the same file again reloads the store.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UsePlayerPrefsFile(string path);

        // The engine's internal-call tables in registration order: names and native function addresses.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] InternalCallNames();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long[] InternalCallFunctions();

        // Play mode off and on again, as the editor switches it (the host starts in play mode).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetWorldPlaying(bool playing);

        // The engine object's hide flags, which scripts can only set; -1 for a missing object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int HideFlagsOf(NerraEngine.Object target);

        // The coroutines in the behaviour's list, running or waiting.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ActiveCoroutineCount(MonoBehaviour behaviour);

        // Whether the player loop will end the program after this frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool QuitRequested();

        // Takes a quit request back, so that a test of a quit button leaves the host running on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CancelQuit();

        // The native operation of an AsyncOperation: 1 done, 0 running, -1 none; and its reference count.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int AsyncOperationState(AsyncOperation operation);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int AsyncOperationReferences(AsyncOperation operation);

        // Opens a web archive kept in memory with the streamed level of the name (one root game object)
        // and its shared assets, as a downloaded level is opened; false when that failed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool OpenStreamedLevelArchive(string levelName, string rootName);

        // The screenshot step of a frame over a window of width x height, with a stand-in frame read-back;
        // waits for the file. Answers the read-backs it took: 0 when nothing was queued.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CaptureQueuedScreenshot(int width, int height);

        // The program URLs are handed to (the list of handed URLs is emptied), and that list.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UseURLOpener(string program);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] OpenedURLs();

        // The shell's pause, as the system's notifications set it; the player's pause state (0 running).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ShellPause(bool paused);
        // Whether the player loop sends mouse events (the build settings' flag); the value before.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool UseOnMouseEvents(bool uses);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PlayerPause();

        // Render settings of the host's own in the level's manager slot (fog off, the mode stored), their
        // removal, and the fog mode passes draw with.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UseRenderSettings(int fogMode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DropRenderSettings();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GlobalFogMode();

        // Logs the message from a new thread, attached to the script runtime or not; waits for it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LogFromThread(string message, bool attach);

        // Reports a warning from native code on this thread.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LogNativeWarning(string message);

        // The path of the running host executable.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string HostExecutable();

        // Queues the message for the game object of that name, as a native plug-in answers; the next
        // frame delivers it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void QueueSendMessage(string objectName, string methodName, string message);

    }

    // Input fed to the engine as the shell feeds it between frames; what the next frame's scripts read.
    public static class TestInput
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetKey(int code, bool down);

        // The value of the nth axis (from 0) that carries the name, until the next frame moves it;
        // false when there is no such axis.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetAxisValue(string name, int nth, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetMousePosition(float x, float y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetInputString(string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetCompositionString(string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector2 GetCompositionCursorPos();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetIMECompositionMode();

        // Every key up, every axis at rest, no text, the mouse at the origin.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset();
    }

    // Calls that show how values cross between managed and native code.
    public static class Probe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector3 ScaleVector3(ref Vector3 value, float factor);

        // Every field of the touch moved by offset (x up, y down).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Touch ShiftTouch(ref Touch touch, int offset);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SumRequired(int[] values);

        // Kinds: 0 the missing-object exception, then NullReference, Argument, IndexOutOfRange,
        // Security and NerraException with the text as the message.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RaiseHoldingObjects(int kind, string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Negate(bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string EchoString(string value);

        // Text that is not UTF-8, made into a managed string.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string InvalidUTF8();
    }

    // A handle object over a native record holding a number.
    [StructLayout(LayoutKind.Sequential)]
    public class ProbeHandle
    {
        internal IntPtr m_Ptr;

        public ProbeHandle(int value)
        {
            Create(value);
        }

        ~ProbeHandle()
        {
            Release();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Create(int value);

        public extern int value
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Release();

        // Made by native code, without the constructor.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ProbeHandle Make(int value);

        public IntPtr Address
        {
            get { return m_Ptr; }
        }
    }

    // Inherits the address field.
    public sealed class DerivedProbeHandle : ProbeHandle
    {
        public int extra = 7;

        public DerivedProbeHandle(int value) : base(value)
        {
        }
    }
}
