#include "Runtime/Terrain/PatchIndexStrips.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"

namespace
{
    struct PatchIndexCacheSlot
    {
        int32_t count;
        uint16_t* strip;
    };

    PatchIndexCacheSlot* s_Slots = nullptr;

    const RuntimeInitCleanupRegistration s_CacheRegistration =
        AddRuntimeInitCleanupCallback({0}, &CreatePatchIndexCache, &DestroyPatchIndexCache, 0);

    constexpr uint32_t V(int x, int z) { return uint32_t(kPatchVerticesPerSide * x + z); }

    bool Stitched(int mask, int side) { return (mask & (1 << side)) == 0; }

    struct TriangleWriter
    {
        uint32_t* out;
        int count = 0;
        void Add(uint32_t a, uint32_t b, uint32_t c)
        {
            out[count++] = a;
            out[count++] = b;
            out[count++] = c;
        }
    };

    void AddFans(TriangleWriter& w, int side)
    {
        for (int k = 1; k <= 6; ++k)
        {
            const int a = 2 * k, b = 2 * k + 1, c = 2 * k + 2;
            switch (side)
            {
            case 0:
                w.Add(V(1, a), V(0, a), V(1, b));
                w.Add(V(0, a), V(0, c), V(1, b));
                w.Add(V(0, c), V(1, c), V(1, b));
                break;
            case 1:
                w.Add(V(15, a), V(15, b), V(16, a));
                w.Add(V(16, a), V(15, b), V(16, c));
                w.Add(V(16, c), V(15, b), V(15, c));
                break;
            case 2:
                w.Add(V(a, 16), V(b, 15), V(a, 15));
                w.Add(V(b, 15), V(a, 16), V(c, 16));
                w.Add(V(c, 16), V(c, 15), V(b, 15));
                break;
            default:
                w.Add(V(a, 0), V(a, 1), V(b, 1));
                w.Add(V(b, 1), V(c, 0), V(a, 0));
                w.Add(V(c, 0), V(b, 1), V(c, 1));
                break;
            }
        }
    }

    // Corner c joins sides kCornerSides[c][0] and [1].
    constexpr int kCornerSides[4][2] = { { 0, 2 }, { 1, 2 }, { 0, 3 }, { 1, 3 } };

    void AddCorner(TriangleWriter& w, int corner, bool firstStitched, bool secondStitched)
    {
        if (firstStitched && secondStitched)
        {
            switch (corner)
            {
            case 0:
                w.Add(V(0, 14), V(1, 15), V(1, 14));
                w.Add(V(1, 15), V(2, 16), V(2, 15));
                w.Add(V(0, 16), V(1, 15), V(0, 14));
                w.Add(V(2, 16), V(1, 15), V(0, 16));
                break;
            case 1:
                w.Add(V(15, 15), V(16, 14), V(15, 14));
                w.Add(V(14, 16), V(15, 15), V(14, 15));
                w.Add(V(15, 15), V(16, 16), V(16, 14));
                w.Add(V(15, 15), V(14, 16), V(16, 16));
                break;
            case 2:
                w.Add(V(1, 1), V(0, 2), V(1, 2));
                w.Add(V(2, 0), V(1, 1), V(2, 1));
                w.Add(V(1, 1), V(0, 0), V(0, 2));
                w.Add(V(1, 1), V(2, 0), V(0, 0));
                break;
            default:
                w.Add(V(16, 2), V(15, 1), V(15, 2));
                w.Add(V(15, 1), V(14, 0), V(14, 1));
                w.Add(V(16, 0), V(15, 1), V(16, 2));
                w.Add(V(14, 0), V(15, 1), V(16, 0));
                break;
            }
        }
        else if (secondStitched)
        {
            // First side full, second stitched.
            switch (corner)
            {
            case 0:
                w.Add(V(0, 16), V(1, 15), V(0, 15));
                w.Add(V(1, 15), V(2, 16), V(2, 15));
                w.Add(V(2, 16), V(1, 15), V(0, 16));
                break;
            case 1:
                w.Add(V(15, 15), V(16, 16), V(16, 15));
                w.Add(V(14, 16), V(15, 15), V(14, 15));
                w.Add(V(15, 15), V(14, 16), V(16, 16));
                break;
            case 2:
                w.Add(V(1, 1), V(0, 0), V(0, 1));
                w.Add(V(2, 0), V(1, 1), V(2, 1));
                w.Add(V(1, 1), V(2, 0), V(0, 0));
                break;
            default:
                w.Add(V(16, 0), V(15, 1), V(16, 1));
                w.Add(V(15, 1), V(14, 0), V(14, 1));
                w.Add(V(14, 0), V(15, 1), V(16, 0));
                break;
            }
        }
        else
        {
            // First side stitched, second full.
            switch (corner)
            {
            case 0:
                w.Add(V(1, 15), V(1, 14), V(0, 14));
                w.Add(V(0, 16), V(1, 15), V(0, 14));
                w.Add(V(1, 15), V(0, 16), V(1, 16));
                break;
            case 1:
                w.Add(V(15, 14), V(15, 15), V(16, 14));
                w.Add(V(15, 15), V(16, 16), V(16, 14));
                w.Add(V(16, 16), V(15, 15), V(15, 16));
                break;
            case 2:
                w.Add(V(1, 2), V(1, 1), V(0, 2));
                w.Add(V(1, 1), V(0, 0), V(0, 2));
                w.Add(V(0, 0), V(1, 1), V(1, 0));
                break;
            default:
                w.Add(V(15, 1), V(15, 2), V(16, 2));
                w.Add(V(16, 0), V(15, 1), V(16, 2));
                w.Add(V(15, 1), V(16, 0), V(15, 0));
                break;
            }
        }
    }
}

uint32_t* BuildPatchTriangles(int mask, int& outCount)
{
    TriangleWriter w;
    w.out = static_cast<uint32_t*>(
        AllocateMemory(kMaxPatchTriangleIndices * sizeof(uint32_t), kMemTerrain, 16, __FILE__, __LINE__));
    for (int side = 0; side < 4; ++side)
    {
        if (Stitched(mask, side))
            AddFans(w, side);
    }
    for (int corner = 0; corner < 4; ++corner)
    {
        const bool first = Stitched(mask, kCornerSides[corner][0]);
        const bool second = Stitched(mask, kCornerSides[corner][1]);
        if (first || second)
            AddCorner(w, corner, first, second);
    }
    const int x0 = Stitched(mask, 0) ? 1 : 0, x1 = Stitched(mask, 1) ? 15 : 16;
    const int z0 = Stitched(mask, 3) ? 1 : 0, z1 = Stitched(mask, 2) ? 15 : 16;
    for (int z = z0; z < z1; ++z)
    {
        for (int x = x0; x < x1; ++x)
        {
            w.Add(V(x, z), V(x, z + 1), V(x + 1, z + 1));
            w.Add(V(x, z), V(x + 1, z + 1), V(x + 1, z));
        }
    }
    outCount = w.count;
    return w.out;
}

const uint16_t* GetPatchStrip(int mask, int& outCount)
{
    outCount = 0;
    if (s_Slots == nullptr)
        return nullptr;
    PatchIndexCacheSlot& slot = s_Slots[mask & 15];
    if (slot.strip == nullptr)
    {
        int triangleCount = 0;
        uint32_t* triangles = BuildPatchTriangles(mask & 15, triangleCount);
        dynamic_array<uint32_t> strip(kMemTerrain);
        const bool one = Stripify(triangles, size_t(triangleCount), strip);
        FreeMemory(triangles, kMemTerrain);
        // An empty strip is stored as a one-element array so that it is built only once.
        const size_t count = one ? strip.size() : 0;
        slot.strip = static_cast<uint16_t*>(
            AllocateMemory((count != 0 ? count : 1) * sizeof(uint16_t), kMemTerrain, 16, __FILE__, __LINE__));
        for (size_t i = 0; i < count; ++i)
            slot.strip[i] = uint16_t(strip[i]);
        slot.count = int32_t(count);
    }
    outCount = slot.count;
    return slot.count != 0 ? slot.strip : nullptr;
}

void CreatePatchIndexCache()
{
    if (s_Slots != nullptr)
        return;
    s_Slots = static_cast<PatchIndexCacheSlot*>(
        AllocateMemory(kPatchEdgeMaskCount * sizeof(PatchIndexCacheSlot), kMemTerrain, 16, __FILE__, __LINE__));
    std::memset(s_Slots, 0, kPatchEdgeMaskCount * sizeof(PatchIndexCacheSlot));
}

void DestroyPatchIndexCache()
{
    if (s_Slots == nullptr)
        return;
    for (int i = 0; i < kPatchEdgeMaskCount; ++i)
    {
        if (s_Slots[i].strip != nullptr)
            FreeMemory(s_Slots[i].strip, kMemTerrain);
    }
    FreeMemory(s_Slots, kMemTerrain);
    s_Slots = nullptr;
}
