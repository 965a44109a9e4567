using System.Runtime.CompilerServices;

namespace NerraEngine
{
    public enum RenderTextureFormat
    {
        ARGB32 = 0,
        Depth = 1,
        ARGBHalf = 2,
        Shadowmap = 3,
        RGB565 = 4,
        ARGB4444 = 5,
        ARGB1555 = 6,
        Default = 7,
        ARGB2101010 = 8,
        DefaultHDR = 9,
        ARGBFloat = 11,
        RGFloat = 12,
        RGHalf = 13,
        RFloat = 14,
        RHalf = 15,
        R8 = 16,
        ARGBInt = 17,
        RGInt = 18,
        RInt = 19,
        BGRA32 = 20,
    }

    public enum RenderTextureReadWrite
    {
        Default = 0,
        Linear = 1,
        sRGB = 2,
    }

    public sealed class RenderTexture : Texture
    {
        public RenderTexture(int width, int height, int depth, RenderTextureFormat format)
        {
            Internal_CreateRenderTexture(this);
            this.width = width;
            this.height = height;
            this.depth = depth;
            this.format = format;
            // sRGB reads and writes only in linear colour space.
            Internal_SetSRGBReadWrite(this, QualitySettings.activeColorSpace == ColorSpace.Linear);
        }

        public RenderTexture(int width, int height, int depth)
            : this(width, height, depth, RenderTextureFormat.Default)
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateRenderTexture(RenderTexture rt);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern RenderTexture GetTemporary(int width, int height, int depthBuffer,
                                                        RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                                        int antiAliasing);

        public static RenderTexture GetTemporary(int width, int height, int depthBuffer, RenderTextureFormat format)
        {
            return GetTemporary(width, height, depthBuffer, format, RenderTextureReadWrite.Default, 1);
        }

        public static RenderTexture GetTemporary(int width, int height, int depthBuffer)
        {
            return GetTemporary(width, height, depthBuffer, RenderTextureFormat.Default);
        }

        public static RenderTexture GetTemporary(int width, int height)
        {
            return GetTemporary(width, height, 0, RenderTextureFormat.Default);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReleaseTemporary(RenderTexture temp);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetWidth(RenderTexture mono);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetWidth(RenderTexture mono, int width);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetHeight(RenderTexture mono);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetHeight(RenderTexture mono, int height);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetSRGBReadWrite(RenderTexture mono, bool sRGB);

        public override int width
        {
            get { return Internal_GetWidth(this); }
            set { Internal_SetWidth(this, value); }
        }

        public override int height
        {
            get { return Internal_GetHeight(this); }
            set { Internal_SetHeight(this, value); }
        }

        public extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool isPowerOfTwo
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern RenderTextureFormat format
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool generateMips
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int antiAliasing
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public void DiscardContents()
        {
            INTERNAL_CALL_DiscardContents(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DiscardContents(RenderTexture self);

        public void MarkRestoreExpected()
        {
            INTERNAL_CALL_MarkRestoreExpected(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_MarkRestoreExpected(RenderTexture self);

        public static extern RenderTexture active
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
