using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // What draws a game object: its materials, one per submesh, its bounds, visibility and sorting order.
    [StructLayout(LayoutKind.Sequential)]
    public class Renderer : Component
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The renderer's own copy of its first material, made on first use; setting it sets the first slot.
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The first slot's material as it is shared with other renderers; null without slots.
        public extern Material sharedMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // One slot per element; a null array raises.
        public extern Material[] sharedMaterials
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The renderer's own copies of all its slots' materials.
        public extern Material[] materials
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The world-space box of what the renderer draws.
        public Bounds bounds
        {
            get
            {
                Bounds value;
                get_bounds(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void get_bounds(out Bounds value);

        // Whether a camera saw it in the last frame.
        public extern bool isVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Kept as a signed 16-bit value.
        public extern int sortingOrder
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
