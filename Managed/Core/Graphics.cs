using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Meshes queued for the coming camera renders of the frame.
    public sealed partial class Graphics
    {
        // Drawn by every camera this frame, casting and receiving shadows, submesh 0.
        public static void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int layer)
        {
            DrawMesh(mesh, matrix, material, layer, null, 0, null);
        }

        // Drawn by that camera only (every camera for null) this frame.
        public static void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int layer, Camera camera,
                                    int submeshIndex, MaterialPropertyBlock properties)
        {
            Internal_DrawMeshMatrixArguments arguments = new Internal_DrawMeshMatrixArguments();
            arguments.layer = layer;
            arguments.submeshIndex = submeshIndex;
            arguments.matrix = matrix;
            arguments.castShadows = 1;
            arguments.receiveShadows = 1;
            Internal_DrawMeshMatrix(ref arguments, properties, material, mesh, camera);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_DrawMeshMatrix(ref Internal_DrawMeshMatrixArguments arguments,
                                                           MaterialPropertyBlock properties, Material material,
                                                           Mesh mesh, Camera camera);
    }
}
