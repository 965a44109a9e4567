using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Textures copied or processed into render textures as full-screen quads, and the render target.
    public sealed partial class Graphics
    {
        // A copy with the built-in copy shader; a null destination is the screen.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Blit(Texture source, RenderTexture dest);

        // Every pass of the material.
        public static void Blit(Texture source, RenderTexture dest, Material mat)
        {
            Blit(source, dest, mat, -1);
        }

        // One pass of the material, -1 for every pass.
        public static void Blit(Texture source, RenderTexture dest, Material mat, int pass)
        {
            Internal_BlitMaterial(source, dest, mat, pass, true);
        }

        // Every pass, with one texture coordinate set per offset (in texels of the source).
        public static void BlitMultiTap(Texture source, RenderTexture dest, Material mat, params Vector2[] offsets)
        {
            Internal_BlitMultiTap(source, dest, mat, offsets);
        }

        // Null selects the screen.
        public static void SetRenderTarget(RenderTexture rt)
        {
            Internal_SetRT(rt, 0, -1);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_BlitMaterial(Texture source, RenderTexture dest, Material mat, int pass,
                                                         bool setRenderTarget);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_BlitMultiTap(Texture source, RenderTexture dest, Material mat,
                                                         Vector2[] offsets);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetRT(RenderTexture rt, int mipLevel, int face);
    }
}
