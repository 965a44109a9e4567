using System.Runtime.CompilerServices;

namespace Nerra.Tests.Host
{
    // What the device offers, the colour-space setting, the main surface and the idle timer, changed or read
    // as the shell and the device would.
    public static class TestGraphics
    {
        // Through the device's capability override; answers whether the format was supported before.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetRenderTextureFormatSupported(int format, bool supported);

        // Through the capability override; answers the value before.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetLinearColorSupported(bool supported);

        // The player settings' colour space (0 gamma, 1 linear); answers the one before.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SetColorSpaceSetting(int space);

        // The main surface made anew at this size, as the shell's view reports it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResizeMainSurface(int width, int height);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int QualityLevelCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CurrentQualityLevel();

        // Whether the render texture reads and writes in sRGB.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool RenderTextureSRGB(NerraEngine.RenderTexture texture);

        // The camera's rendering path: 0 vertex-lit, 1 forward, 2 deferred pre-pass, -1 the player settings'.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetRenderingPath(NerraEngine.Camera camera, int path);

        // Whether the player made the OpenGL ES 3.0 device (else the 2.0 one).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool DeviceIsGLES30();

        // Non-power-of-two render textures through the capability override; answers whether they were usable.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetNPOTRenderTexturesSupported(bool supported);

        // The shader capability level (SystemInfo.graphicsShaderLevel) through the capability override;
        // answers the level before.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SetShaderLevel(int level);

        // The screen's density as the platform gives it (true), or 0 as from a platform that does not know it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetScreenDpiKnown(bool known);

        // Compute shaders and 3D textures through the capability override; each answers the value before.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetComputeShadersSupported(bool supported);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Set3DTexturesSupported(bool supported);

        // Rendering into textures through the capability override; answers the value before.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetRenderToTextureSupported(bool supported);

        // The texel size the texture reports (a negative height: sampled upside down).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTexelSize(NerraEngine.Texture texture, float x, float y);

        // Render textures the temporary pool has lent out, and the ones it has made so far.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TemporariesTaken();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TemporariesCreated();

        // A texture's sampling settings: 0 the filter mode, 1 the anisotropic level, 2 the wrap mode.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TextureSetting(NerraEngine.Texture texture, int which);

        // The operating system's idle timer as the shell keeps it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IdleTimerEnabled();
    }
}
