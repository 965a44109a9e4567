using System.Runtime.CompilerServices;

namespace NerraEngine
{
    public sealed class Shader : Object
    {
        // The id under which the engine knows a shader property name; -1 for null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PropertyToID(string name);
    }
}
