using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // The colour space the engine renders in.
    public enum ColorSpace
    {
        Gamma = 0,
        Linear = 1,
    }

    public sealed class QualitySettings : Object
    {
        // Selects a defined level (clamped) and remembers it; expensive changes (anti-aliasing) only when asked.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetQualityLevel(int index, bool applyExpensiveChanges);

        public static extern ColorSpace activeColorSpace { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
