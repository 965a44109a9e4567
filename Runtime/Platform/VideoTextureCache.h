#pragma once
// The platform's cache of GL textures over decoded video frames, used by the video and camera textures.
// The shell installs its calls; without them there is no cache: the answers are none, 0 and false.

#include <cstdint>

namespace Nerra
{
    struct VideoTextureCacheCalls
    {
        bool (*supported)() = nullptr;
        void* (*createCache)() = nullptr;
        void (*flushCache)(void* cache) = nullptr;
        void* (*createTexture)(void* cache, void* imageBuffer, uint32_t internalFormat, int width, int height,
                               uint32_t format, uint32_t type) = nullptr;
        uint32_t (*textureName)(void* cacheTexture) = nullptr;
        bool (*flipped)(void* cacheTexture) = nullptr;
        void (*releaseTexture)(void* cacheTexture) = nullptr;
    };
    // VideoTextureCacheCalls() removes them.
    void SetVideoTextureCacheCalls(const VideoTextureCacheCalls& calls);

    bool IsCVTextureCacheSupported();
    void* CreateVideoTextureCache();
    void FlushVideoTextureCache(void* cache);
    // A texture of the cache over a frame's image buffer, its GL name and its flip.
    void* CreateCVTextureFromImage(void* cache, void* imageBuffer, uint32_t internalFormat, int width, int height,
                                   uint32_t format, uint32_t type);
    uint32_t GetCVTextureName(void* cacheTexture);
    bool IsCVTextureFlipped(void* cacheTexture);
    void ReleaseCVTexture(void* cacheTexture);
}
