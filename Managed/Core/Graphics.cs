using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Meshes queued for the coming camera renders of the frame, meshes and procedural batches drawn at once,
    // and random-write targets.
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

        // Every submesh, with the pass the last successful Material.SetPass applied.
        public static void DrawMeshNow(Mesh mesh, Matrix4x4 matrix)
        {
            DrawMeshNow(mesh, matrix, -1);
        }

        public static void DrawMeshNow(Mesh mesh, Matrix4x4 matrix, int materialIndex)
        {
            INTERNAL_CALL_Internal_DrawMeshNow2(mesh, ref matrix, materialIndex);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_DrawMeshNow2(Mesh mesh, ref Matrix4x4 matrix,
                                                                       int materialIndex);

        // Draws a texture in screen pixels (with the borders as a nine-slice); a null texture is logged.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DrawTexture(ref InternalDrawTextureArguments arguments);

        // The arguments sit in the buffer at the byte offset; logged where the device cannot draw so.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DrawProceduralIndirect(int topology, ComputeBuffer bufferWithArgs, int argsOffset);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearRandomWriteTargets();

        public static void SetRandomWriteTarget(int index, ComputeBuffer uav)
        {
            Internal_SetRandomWriteTargetBuffer(index, uav);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetRandomWriteTargetBuffer(int index, ComputeBuffer uav);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_DrawMeshMatrix(ref Internal_DrawMeshMatrixArguments arguments,
                                                           MaterialPropertyBlock properties, Material material,
                                                           Mesh mesh, Camera camera);
    }
}
