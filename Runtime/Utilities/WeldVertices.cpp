#include "Runtime/Utilities/WeldVertices.h"

#include <cstring>

namespace
{
    uint32_t FloatBits(float f)
    {
        // -0 hashes as +0, since the two compare equal.
        f += 0.0f;
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        return bits;
    }

    uint32_t HashPosition(const Vector3f& p)
    {
        uint32_t h = (FloatBits(p.x) + 11u * FloatBits(p.y) - 17u * FloatBits(p.z)) & 0x7fffffffu;
        return h ^ (h >> 12) ^ (h >> 22);
    }

    const size_t kMaxWeldVertices = 65536;
}

bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    const size_t n = vertices.size();
    if (n > kMaxWeldVertices)
        return false;

    size_t size = 1;
    while (size < n)
        size *= 2;
    dynamic_array<int32_t> table(size + n, -1, kMemTempAlloc);
    int32_t* heads = table.data();
    int32_t* next = heads + size;
    remap.resize_uninitialized(n);

    Vector3f* positions = vertices.data();
    int32_t kept = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f p = positions[i];
        const uint32_t bucket = HashPosition(p) & uint32_t(size - 1);
        int32_t k = heads[bucket];
        while (k != -1)
        {
            const Vector3f& q = positions[k];
            if (q.x == p.x && q.y == p.y && q.z == p.z)
                break;
            k = next[k];
        }
        if (k == -1)
        {
            k = kept++;
            positions[k] = p;
            next[k] = heads[bucket];
            heads[bucket] = k;
        }
        remap[i] = uint16_t(k);
    }

    if (size_t(kept) == n)
        return false;

    vertices.resize_uninitialized(size_t(kept));
    for (uint16_t& index : indices)
    {
        if (index < n)
            index = remap[index];
    }
    return true;
}
