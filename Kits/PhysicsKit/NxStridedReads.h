#pragma once
// Reads of the points and triangle indices that descriptors hand the kit by pointer and byte stride.
// Internal to Kits/PhysicsKit.

#include <cstddef>
#include <cstring>

#include "Kits/PhysicsKit/NxPhysics.h"

namespace nxread
{
    inline NxVec3 PointAt(const void* points, NxU32 stride, NxU32 index)
    {
        NxVec3 p;
        std::memcpy(&p, static_cast<const unsigned char*>(points) + size_t(index) * stride, sizeof p);
        return p;
    }

    // Corner 0, 1 or 2 of the triangle, from 16-bit indices when small, else 32-bit ones.
    inline NxU32 IndexAt(const void* triangles, NxU32 stride, bool small, NxU32 triangle, int corner)
    {
        const unsigned char* at = static_cast<const unsigned char*>(triangles) + size_t(triangle) * stride;
        if (small)
        {
            NxU16 v;
            std::memcpy(&v, at + corner * 2, 2);
            return v;
        }
        NxU32 v;
        std::memcpy(&v, at + corner * 4, 4);
        return v;
    }

    inline bool PointsAreFinite(const void* points, NxU32 count, NxU32 stride)
    {
        for (NxU32 v = 0; v < count; ++v)
            if (!PointAt(points, stride, v).isFinite())
                return false;
        return true;
    }

    // Whether every corner of every triangle names one of the vertices.
    inline bool IndicesInRange(const void* triangles, NxU32 stride, bool small, NxU32 triangleCount, NxU32 vertexCount)
    {
        for (NxU32 t = 0; t < triangleCount; ++t)
            for (int corner = 0; corner < 3; ++corner)
                if (IndexAt(triangles, stride, small, t, corner) >= vertexCount)
                    return false;
        return true;
    }
}
