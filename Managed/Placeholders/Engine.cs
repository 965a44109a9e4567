using System;

namespace NerraEngine
{
    public sealed class Event
    {
        private static void Internal_MakeMasterEventCurrent()
        {
        }
    }

    public class GUIUtility
    {
        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
        }

        internal static void EndGUI(int layoutType)
        {
        }

        // Whether the exception ends a GUI pass on purpose.
        internal static bool EndGUIFromException(Exception exception)
        {
            return exception is ExitGUIException;
        }
    }

    public sealed class ExitGUIException : Exception
    {
    }

    public class GUI
    {
        internal static void CallWindowDelegate(Delegate func, int id, GUIStyle skin, int forceRect, float width,
            float height, GUIStyle style)
        {
        }
    }

    public sealed class TextGenerator { }
}
