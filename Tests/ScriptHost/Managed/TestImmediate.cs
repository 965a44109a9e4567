using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests.Host
{
    // The device's matrices and the script matrix stacks, the render settings' skybox, what the
    // compute-buffer calls handed the device, and the GUI windows kept between passes.
    public static class TestImmediate
    {
        public const int World = 0;
        public const int View = 1;
        public const int Projection = 2;

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetDeviceMatrix(int which, out Matrix4x4 matrix);

        public static Matrix4x4 DeviceMatrix(int which)
        {
            Matrix4x4 matrix;
            GetDeviceMatrix(which, out matrix);
            return matrix;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int MatrixStackDepth(int which);

        // The render settings' skybox material (null takes it away); answers the one before.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Material SetSkybox(Material material);

        // The device id of the buffer; -1 for null or a released one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ComputeBufferID(ComputeBuffer buffer);

        // The size of the last write to the device buffer; -1 when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long BytesWritten(int id);

        // The device buffer id set at the index; 0 for none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int RandomWriteTarget(int index);

        // The buffer id of the last indirect draw the device made (0 for none), forgotten afterwards.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TakeLastIndirectDraw();

        // Source id, destination id and byte offset of the last counter copy (zeros for none), forgotten
        // afterwards.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] TakeLastCountCopy();

        // Answers whether the device offered compute and indirect draws before.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetIndirectDrawSupported(bool supported);

        // The engine's compute-buffer records.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LiveComputeBufferCount();

        // The GUI windows kept between passes, front to back, then the modal window's id (-1 for none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] WindowIDs();

        // -1 when no window has focus.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int FocusedWindowID();
    }
}
