using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // Says which mesh a game object shows; its renderer draws that mesh.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class MeshFilter : Component
    {
        // The filter's own copy of its mesh, made on first use (a new empty mesh when it has none).
        public extern Mesh mesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
