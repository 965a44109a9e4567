using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // The screen the player draws on.
    public sealed class Screen
    {
        public static extern int width { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern int height { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Pixels per inch; 0 when the device does not tell.
        public static extern float dpi { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // -1 keeps the screen awake; any other value lets it dim.
        public static extern int sleepTimeout { [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
