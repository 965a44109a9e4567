using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests.Host
{
    // Sprites drawn through the dynamic batcher, sprites made as a file makes them, and the default sprite
    // material the player found at start-up.
    public static class TestSprites
    {
        public const int SpriteBinding = 23;

        // The renderers queued through the batcher, each with its first slot's material, over a cleared
        // 16x16 target with identity matrices: its pixels, RGBA, bottom row first.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] DrawBatched(Renderer[] renderers);

        // A quad sprite over the texture (+-0.75 at 8 pixels a unit, UVs derived), rect (1, 2, 3, 4),
        // textureRect (5, 6, 7, 8), textureRectOffset (9, 10), with the settings word given.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Sprite MakeSprite(Texture2D texture, uint settingsRaw);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Material DefaultSpriteMaterial();

        // A sprite over the texture whose packer trimmed its margins: full rectangle, used rectangle and the
        // used rectangle's offset in the full one, all in pixels.
        public static Sprite MakeTrimmedSprite(Texture2D texture, Rect rect, Rect textureRect, Vector2 offset)
        {
            return INTERNAL_MakeTrimmedSprite(texture, ref rect, ref textureRect, ref offset);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Sprite INTERNAL_MakeTrimmedSprite(Texture2D texture, ref Rect rect, ref Rect textureRect,
            ref Vector2 offset);

        // The sprite the renderer draws.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Sprite RendererSprite(SpriteRenderer renderer);
    }
}
