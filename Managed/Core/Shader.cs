using System.Runtime.CompilerServices;

namespace NerraEngine
{
    public sealed class Shader : Object
    {
        // The shader of that name in the player data (old built-in names too); null when there is none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Shader Find(string name);

        // False while the shader draws with the error shader.
        public extern bool isSupported
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The id under which the engine knows a shader property name; -1 for null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PropertyToID(string name);
    }
}
