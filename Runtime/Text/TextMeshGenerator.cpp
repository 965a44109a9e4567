#include "Runtime/Text/TextMeshGenerator.h"

#include "Runtime/Allocator/dynamic_array.h"

namespace
{
    // The generated texts; no generator is made yet, so the cache stays empty.
    dynamic_array<TextMeshGenerator*>& Cache()
    {
        static dynamic_array<TextMeshGenerator*>* cache = new dynamic_array<TextMeshGenerator*>(kMemFont);
        return *cache;
    }
    uint64_t s_FlushCount = 0;
}

void TextMeshGenerator::Flush()
{
    dynamic_array<TextMeshGenerator*>& cache = Cache();
    for (TextMeshGenerator* generator : cache)
        delete generator;
    cache.clear();
    ++s_FlushCount;
}

uint64_t TextMeshGenerator::GetFlushCount() { return s_FlushCount; }

