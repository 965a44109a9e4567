using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // The type flags of a compute buffer.
    public enum ComputeBufferType
    {
        Default = 0,
        Raw = 1,
        Append = 2,
        Counter = 4,
        DrawIndirect = 256,
    }

    // A device buffer of count elements of stride bytes each. Release it with Release or Dispose; one that
    // is never released goes when the collector finalises it.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class ComputeBuffer : IDisposable
    {
        internal IntPtr m_Ptr;

        public ComputeBuffer(int count, int stride, ComputeBufferType type)
        {
            m_Ptr = IntPtr.Zero;
            InitBuffer(this, count, stride, type);
        }

        ~ComputeBuffer()
        {
            Dispose(false);
        }

        public void Dispose()
        {
            Dispose(true);
            GC.SuppressFinalize(this);
        }

        private void Dispose(bool disposing)
        {
            DestroyBuffer(this);
            m_Ptr = IntPtr.Zero;
        }

        public void Release()
        {
            Dispose();
        }

        // At most count × stride bytes, in whole elements; a null or empty array writes nothing.
        public void SetData(Array data)
        {
            InternalSetData(data, data == null ? 0 : Marshal.SizeOf(data.GetType().GetElementType()));
        }

        // Copies the hidden counter of an append or counter buffer into dst at the byte offset.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CopyCount(ComputeBuffer src, ComputeBuffer dst, int dstOffset);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void InitBuffer(ComputeBuffer buf, int count, int stride, ComputeBufferType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void DestroyBuffer(ComputeBuffer buf);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InternalSetData(Array data, int elemSize);
    }
}
