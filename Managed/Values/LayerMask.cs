using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // One bit per layer: bit n set includes layer n.
    public struct LayerMask
    {
        private int m_Mask;

        public int value
        {
            get { return m_Mask; }
        }

        public static implicit operator int(LayerMask mask)
        {
            return mask.m_Mask;
        }

        public static implicit operator LayerMask(int bits)
        {
            LayerMask mask;
            mask.m_Mask = bits;
            return mask;
        }

        // The layer registered under the name, -1 when none is.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NameToLayer(string layerName);
    }
}
