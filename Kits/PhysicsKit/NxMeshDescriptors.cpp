// The checks of the mesh, height-field and mesh-shape descriptors.
#include "Kits/PhysicsKit/NxPhysics.h"
#include "Kits/PhysicsKit/NxStridedReads.h"

#include <cstring>

using nxread::PointsAreFinite;

// The convex and triangle checks settle counts, pointers and strides first, since the nxread
// helpers are then handed those same values to read the caller's arrays. The shape checks test
// their own mesh pointer or scales, then defer to NxShapeDesc::isValid.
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
    // One triangle's three indices must fit in the stride: 6 bytes with 16-bit indices, 12 with
    // 32-bit ones.
    if (pointStrideBytes < 3 * sizeof(NxReal) || triangleStrideBytes < 3 * indexBytes)
        return false;
    if (heightFieldVerticalAxis != NX_NOT_HEIGHTFIELD || !std::isfinite(convexEdgeThreshold))
        return false;
    if (!nxread::IndicesInRange(triangles, triangleStrideBytes, indexBytes == 2, numTriangles, numVertices))
        return false;
    return PointsAreFinite(points, numVertices, pointStrideBytes);
}

bool NxHeightFieldDesc::isValid() const
{
    // A cell needs a sample at each corner, so 2 x 2 is the smallest grid. The sample words
    // themselves are not read here.
    return nbRows >= 2 && nbColumns >= 2 && format == NX_HF_S16_TM && sampleStride >= 4 && samples != nullptr &&
           std::isfinite(verticalExtent) && std::isfinite(thickness) && std::isfinite(convexEdgeThreshold);
}

bool NxConvexShapeDesc::isValid() const { return meshData != nullptr && NxShapeDesc::isValid(); }

bool NxTriangleMeshShapeDesc::isValid() const { return meshData != nullptr && NxShapeDesc::isValid(); }

bool NxHeightFieldShapeDesc::isValid() const
{
    // Negative scales pass; a zero would flatten the heights or collapse the rows or columns onto
    // one line.
    for (NxReal scale : { heightScale, rowScale, columnScale })
        if (!std::isfinite(scale) || scale == 0)
            return false;
    return heightField != nullptr && NxShapeDesc::isValid();
}
