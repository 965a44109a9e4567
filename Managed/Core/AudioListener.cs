using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Hears the scene's sound; the volume scales every source that uses the listener volume.
    public sealed class AudioListener : Behaviour
    {
        public static extern float volume
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
