/*
 * Passes video texture requests through a table of function pointers that the setter replaces as a
 * whole. Each function tests its own entry before calling it, so a partly filled table works.
 */
#include "Runtime/Platform/VideoTextureCache.h"

namespace Nerra
{
    namespace
    {
        VideoTextureCacheCalls g_Cache;
    }

    void SetVideoTextureCacheCalls(const VideoTextureCacheCalls& calls) { g_Cache = calls; }

    bool IsCVTextureCacheSupported() { return g_Cache.supported && g_Cache.supported(); }
    void* CreateVideoTextureCache() { return g_Cache.createCache ? g_Cache.createCache() : nullptr; }

    void FlushVideoTextureCache(void* cache)
    {
        if (g_Cache.flushCache)
            g_Cache.flushCache(cache);
    }

    void* CreateCVTextureFromImage(void* cache, void* imageBuffer, uint32_t internalFormat, int width, int height,
                                   uint32_t format, uint32_t type)
    {
        // Callers have to expect null here whenever no creation call is installed.
        if (!g_Cache.createTexture)
            return nullptr;
        return g_Cache.createTexture(cache, imageBuffer, internalFormat, width, height, format, type);
    }

    // GL never generates the texture name 0, so it can stand for no texture.
    uint32_t GetCVTextureName(void* cacheTexture) { return g_Cache.textureName ? g_Cache.textureName(cacheTexture) : 0; }
    bool IsCVTextureFlipped(void* cacheTexture) { return g_Cache.flipped && g_Cache.flipped(cacheTexture); }

    void ReleaseCVTexture(void* cacheTexture)
    {
        if (g_Cache.releaseTexture)
            g_Cache.releaseTexture(cacheTexture);
    }
}
