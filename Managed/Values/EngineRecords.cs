// Native code reads and writes the fields of these records.
#pragma warning disable 169, 414, 649

using System;

namespace NerraEngine
{
    // The two fields every managed engine object begins with.
    internal struct ReferenceData
    {
        internal int instanceId;
        internal IntPtr cachedPtr;
    }

    // A colour or depth surface of a render texture or of a display.
    public struct RenderBuffer
    {
        internal int renderTextureInstanceId;
        internal IntPtr bufferPtr;
    }

    public struct Resolution
    {
        public int width;
        public int height;
        public int refreshRate;
    }

    // A cache of downloaded archives.
    public struct CacheIndex
    {
        public string name;
        public int bytesUsed;
        public int expires;
    }
}
