using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Immediate-mode drawing on the current device, its matrices and the stacks that save them, and clears.
    public sealed class GL
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Vertex3(float x, float y, float z);

        // The coordinate of every texture unit.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void TexCoord2(float x, float y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void MultiTexCoord2(int unit, float x, float y);

        // Lines 1, triangles 4, triangle strip 5, quads 7; any other mode raises NerraException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Begin(int mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void End();

        // An orthographic projection over (0, 0)-(1, 1), near -1 and far 100, and the identity view.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LoadOrtho();

        public static void LoadProjectionMatrix(Matrix4x4 mat)
        {
            INTERNAL_CALL_LoadProjectionMatrix(ref mat);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_LoadProjectionMatrix(ref Matrix4x4 mat);

        // The identity view; the world matrix becomes identity too.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LoadIdentity();

        // Saves the view, world and projection matrices (15 levels deep).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PushMatrix();

        // Restores what the matching PushMatrix saved.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PopMatrix();

        // The projection as the device takes it.
        public static Matrix4x4 GetGPUProjectionMatrix(Matrix4x4 proj, bool renderIntoTexture)
        {
            Matrix4x4 result;
            INTERNAL_CALL_GetGPUProjectionMatrix(out result, ref proj, renderIntoTexture);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_GetGPUProjectionMatrix(out Matrix4x4 result, ref Matrix4x4 proj,
                                                                        bool renderIntoTexture);

        public static void Clear(bool clearDepth, bool clearColor, Color backgroundColor)
        {
            Clear(clearDepth, clearColor, backgroundColor, 1.0f);
        }

        // Clearing depth clears the stencil too, to 0.
        public static void Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth)
        {
            Internal_Clear(clearDepth, clearColor, backgroundColor, depth);
        }

        private static void Internal_Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth)
        {
            INTERNAL_CALL_Internal_Clear(clearDepth, clearColor, ref backgroundColor, depth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor,
                                                                ref Color backgroundColor, float depth);

        // The skybox of the render settings seen from the camera; nothing for a null camera.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearWithSkybox(bool clearDepth, Camera camera);
    }
}
