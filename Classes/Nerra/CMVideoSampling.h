#pragma once
// Video frames into GL textures. Without a video texture cache two textures alternate, so the texture
// being filled is never the one handed out last.

#include <cstdint>

namespace Nerra
{
    struct CMVideoSampling
    {
        void* cvTextureCache;
        void* cvTextureCacheTexture;
        uint32_t glTex[2];
    };

    void CMVideoSamplingInit(CMVideoSampling* sampling);
    void CMVideoSamplingRelease(CMVideoSampling* sampling);
    // Uploads a frame of 32-bit BGRA pixels; answers the texture that now holds it.
    uint32_t CMVideoSamplingSampleFrame(CMVideoSampling* sampling, const void* bgraPixels, int width, int height);
    uint32_t CMVideoSamplingCurrentTexture(CMVideoSampling* sampling);
}
