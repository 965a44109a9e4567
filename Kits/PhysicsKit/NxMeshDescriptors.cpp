// The checks of the mesh, height-field and mesh-shape descriptors.
#include "Kits/PhysicsKit/NxPhysics.h"

#include <cstring>

namespace
{
    bool PointsAreFinite(const void* points, NxU32 count, NxU32 stride)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(points);
        for (NxU32 v = 0; v < count; ++v)
        {
            NxVec3 point;
            std::memcpy(&point, bytes + size_t(v) * stride, sizeof point);
            if (!point.isFinite())
                return false;
        }
        return true;
    }
}

bool NxConvexMeshDesc::isValid() const
{
    if (numVertices < 3 || points == nullptr || pointStrideBytes < 3 * sizeof(NxReal))
        return false;
    if ((flags & NX_CF_COMPUTE_CONVEX) != 0 && (numTriangles != 0 || triangles != nullptr))
        return false;
    return PointsAreFinite(points, numVertices, pointStrideBytes);
}

bool NxTriangleMeshDesc::isValid() const
{
    if (numVertices < 3 || numTriangles == 0 || points == nullptr || triangles == nullptr)
        return false;
    const NxU32 indexBytes = (flags & NX_MF_16_BIT_INDICES) != 0 ? 2 : 4;
    if (pointStrideBytes < 3 * sizeof(NxReal) || triangleStrideBytes < 3 * indexBytes)
        return false;
    if (heightFieldVerticalAxis != NX_NOT_HEIGHTFIELD || !std::isfinite(convexEdgeThreshold))
        return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(triangles);
    for (NxU32 t = 0; t < numTriangles; ++t)
        for (int k = 0; k < 3; ++k)
        {
            NxU32 index;
            if (indexBytes == 2)
            {
                NxU16 small;
                std::memcpy(&small, bytes + size_t(t) * triangleStrideBytes + size_t(k) * 2, 2);
                index = small;
            }
            else
                std::memcpy(&index, bytes + size_t(t) * triangleStrideBytes + size_t(k) * 4, 4);
            if (index >= numVertices)
                return false;
        }
    return PointsAreFinite(points, numVertices, pointStrideBytes);
}

bool NxHeightFieldDesc::isValid() const
{
    return nbRows >= 2 && nbColumns >= 2 && format == NX_HF_S16_TM && sampleStride >= 4 && samples != nullptr &&
           std::isfinite(verticalExtent) && std::isfinite(thickness) && std::isfinite(convexEdgeThreshold);
}

bool NxConvexShapeDesc::isValid() const { return meshData != nullptr && NxShapeDesc::isValid(); }

bool NxTriangleMeshShapeDesc::isValid() const { return meshData != nullptr && NxShapeDesc::isValid(); }

bool NxHeightFieldShapeDesc::isValid() const
{
    for (NxReal scale : { heightScale, rowScale, columnScale })
        if (!std::isfinite(scale) || scale == 0)
            return false;
    return heightField != nullptr && NxShapeDesc::isValid();
}
