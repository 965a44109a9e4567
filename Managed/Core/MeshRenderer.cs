using System.Runtime.InteropServices;

namespace NerraEngine
{
    // Draws the mesh of the object's MeshFilter with the renderer's materials; its members are the Renderer's.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class MeshRenderer : Renderer
    {
    }
}
