using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // The level's scene-wide look.
    public sealed class RenderSettings : Object
    {
        // Switches the level's fog on or off.
        public static extern bool fog
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
