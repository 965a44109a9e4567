using System;

namespace NerraEngine
{
    // Property values laid over a material for one renderer or one draw.
    public sealed class MaterialPropertyBlock
    {
        // The native block.
        internal IntPtr m_Ptr;
    }
}
