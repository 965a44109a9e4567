using System.Runtime.InteropServices;

namespace NerraEngine
{
    // What a coroutine yields to wait. The engine knows them by class; it reads a wait's seconds as the
    // object's first field, as passed (zero and negative times included).
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WaitForSeconds : YieldInstruction
    {
        internal float seconds;

        public WaitForSeconds(float seconds)
        {
            this.seconds = seconds;
        }
    }

    public sealed class WaitForFixedUpdate : YieldInstruction { }

    public sealed class WaitForEndOfFrame : YieldInstruction
    {
        public WaitForEndOfFrame() { }
    }
}
