using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests.Host
{
    // Blend shapes added to a mesh, a skinned renderer made visible, and the property paths of the
    // animation bindings.
    public static class TestSkinning
    {
        public const int BlendShapeBinding = 20;

        // Appends a one-frame channel moving each vertex by its delta at the full weight; the channel index.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int AddBlendShape(Mesh mesh, string name, float fullWeight, Vector3[] deltas);

        // As culling does when a camera sees the renderer: the next frame's pass skins it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void MakeVisible(SkinnedMeshRenderer renderer);

        // A skin buffer and no skinning pending.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsSkinned(SkinnedMeshRenderer renderer);

        // What the binding of the target's class and custom type names; null without such a binding.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string PropertyPathToAttribute(NerraEngine.Object target, int customType, string path);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string AttributeToPropertyPath(NerraEngine.Object target, int customType,
                                                            int customIndex);
    }
}
