using System.Runtime.CompilerServices;

namespace Nerra.Tests.Host
{
    // The gizmo lines scripts draw and the debugger breaks they ask for, which the player leaves out.
    public static class TestGizmos
    {
        // Lines are kept from here until EndRecording only.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BeginRecording();

        // Six numbers per line: from x, y, z, then to x, y, z, in drawing order.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float[] EndRecording();

        // Breaks asked for since the host started.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int BreakCount();
    }
}
