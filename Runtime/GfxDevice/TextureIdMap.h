#pragma once
// The process-wide map from texture ids to GL texture names.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

namespace Nerra
{
    namespace TextureIdMap
    {
        // Gives the map its empty and deleted keys; done once per process (the first device does it).
        void Initialize();
        // The GL name of an id, 0 when it has none.
        uint32_t QueryNativeTexture(TextureID id);
        // Inserts the mapping or overwrites the id's name.
        void UpdateTexture(TextureID id, uint32_t glName);
        void RemoveTexture(TextureID id);
        size_t Size();
    }

    // A fresh texture id from the process-wide counter (atomic; the first id is 11).
    TextureID CreateNewTextureID();
}
