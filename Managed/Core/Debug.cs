using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Script messages to the engine log: level 0 log, 1 warning, 2 error.
    public sealed class Debug
    {
        private const string NullMessage = "Null";

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Log(int level, string msg, Object obj);

        // No effect in this player.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color,
                                                          float duration, bool depthTest);

        // No effect in this player.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Break();

        // A line for the frame it is drawn in, hidden by what is in front of it.
        public static void DrawLine(Vector3 start, Vector3 end, Color color)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, 0.0f, true);
        }

        // The development-build flag of the player's build settings.
        public static extern bool isDebugBuild
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static void Log(object message)
        {
            Internal_Log(0, message != null ? message.ToString() : NullMessage, null);
        }

        public static void Log(object message, Object context)
        {
            Internal_Log(0, message != null ? message.ToString() : NullMessage, context);
        }

        public static void LogError(object message)
        {
            Internal_Log(2, message != null ? message.ToString() : NullMessage, null);
        }

        public static void LogError(object message, Object context)
        {
            Internal_Log(2, message.ToString(), context);
        }

        public static void LogWarning(object message)
        {
            Internal_Log(1, message.ToString(), null);
        }

        public static void LogWarning(object message, Object context)
        {
            Internal_Log(1, message.ToString(), context);
        }
    }
}
