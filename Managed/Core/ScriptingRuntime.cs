using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Two services of the script runtime itself.
    internal static class ScriptingRuntime
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string GetRuntimeName();

        // Plain text to the standard output, flushed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void WriteToStandardOutput(string text);
    }
}
