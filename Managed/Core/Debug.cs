using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Script messages to the engine log: level 0 log, 1 warning, 2 error.
    public sealed class Debug
    {
        private const string NullMessage = "Null";

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Log(int level, string msg, Object obj);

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
