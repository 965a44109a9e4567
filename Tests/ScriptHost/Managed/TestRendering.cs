using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests.Host
{
    // A renderer drawn once as the render loop draws it, the renderer animation bindings as the cache
    // hands them out, a property block the host holds too, sorting layers, and cameras' rect writes.
    public static class TestRendering
    {
        public const int SlotBinding = 21;
        public const int PropertyBinding = 22;
        public const int NoBinding = -2;
        public const int NotMatched = -3;

        // Every slot's first pass over a cleared 16x16 target with identity matrices; the centre pixel, RGBA.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] DrawRenderer(Renderer renderer);

        // How often scripts have set the camera's rect since the host started.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CameraRectWrites(Camera camera);

        // The binding the cache has for the renderer's class and the custom type: matched and bound. The
        // value class (or NotMatched, NoBinding); the bound custom index through customIndex.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int BindCurve(Renderer renderer, int customType, string attribute, bool reference,
                                           out int customIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetBoundFloat(Renderer renderer, int customType, int customIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetBoundFloat(Renderer renderer, int customType, int customIndex, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetBoundReference(Renderer renderer, int customType, int customIndex,
                                                    NerraEngine.Object value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern NerraEngine.Object GetBoundReference(Renderer renderer, int customType, int customIndex);

        // The number of entries of the renderer's own property block; -1 without one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CustomPropertyCount(Renderer renderer);

        // A managed block over a native one holding the float "_Held", referenced by the host as well.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern MaterialPropertyBlock MakeHeldBlock(float value);

        // The held block's value and its reference count (0 and 0 when the host holds none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float HeldBlockValue(out int references);

        // The host lets go of the held block; answers how many held blocks were freed so far.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ReleaseHeldBlock();

        // The renderer as a file naming the sorting layer `index` places after "Default" loads it; false
        // when it could not be done.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetSortingLayer(Renderer renderer, int index);

        // The sorting key the render loop sorts by: order in the high 16 bits, layer in the low 16.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SortingKey(Renderer renderer);

        // The instance id stored in a slot (0 for none), -1 past the slots.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int MaterialSlotID(Renderer renderer, int slot);

        // A float property of the material by its property id (Shader.PropertyToID); 0 when unset.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float MaterialFloat(Material material, int nameID);

        // Whether the renderer's bounds wait to be recomputed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsBoundsDirty(Renderer renderer);

        // The back buffer's pixel at (x, y), RGBA.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] ReadPixel(int x, int y);

        // The device viewport's x, y, width or height (index 0 to 3).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ViewportComponent(int index);

        // The particle system's playback speed, which scripts can only set.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float PlaybackSpeed(ParticleSystem system);
    }
}
