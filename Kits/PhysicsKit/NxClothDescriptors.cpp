// The checks of the cloth-mesh and cloth descriptors.
#include "Kits/PhysicsKit/NxPhysics.h"
#include "Kits/PhysicsKit/NxStridedReads.h"

#include <cstring>

// Cheap checks on counts, pointers and strides come first, because the closing scans read the
// caller's arrays using those values.
bool NxClothMeshDesc::isValid() const
{
    if (numVertices < 3 || numTriangles == 0 || points == nullptr || triangles == nullptr)
        return false;
    if (vertexMasses != nullptr || vertexFlags != nullptr)
        return false;
    const bool small = (flags & NX_MF_16_BIT_INDICES) != 0;
    const NxU32 indexBytes = small ? 2 : 4;
    // A stride may exceed its packed size, so interleaved data passes; the least triangle stride
    // is 6 bytes with 16-bit indices and 12 with 32-bit ones.
    if (pointStrideBytes < 3 * sizeof(NxReal) || triangleStrideBytes < 3 * indexBytes)
        return false;
    // Exactly 65536 vertices still pass, since the highest index is then 65535, the largest a
    // 16-bit value holds.
    if (small && numVertices > 0x10000)
        return false;
    return nxread::PointsAreFinite(points, numVertices, pointStrideBytes) &&
           nxread::IndicesInRange(triangles, triangleStrideBytes, small, numTriangles, numVertices);
}

namespace
{
    // Both bounds are inclusive, so a coefficient of exactly 0 or 1 passes.
    bool InRange(NxReal v, NxReal lo, NxReal hi) { return std::isfinite(v) && v >= lo && v <= hi; }
}

bool NxClothDesc::isValid() const
{
    if (clothMesh == nullptr || !globalPose.isFinite() || !externalAcceleration.isFinite() ||
        !windAcceleration.isFinite())
        return false;
    // The finite test is needed beside the comparison: NaN < 0 is false, so a NaN would otherwise
    // pass.
    if (!std::isfinite(thickness) || thickness < 0 || !std::isfinite(selfCollisionThickness) ||
        selfCollisionThickness < 0)
        return false;
    if (!std::isfinite(density) || density < 0)
        return false;
    if (!InRange(bendingStiffness, 0, 1) || !InRange(stretchingStiffness, 0, 1) || !InRange(dampingCoefficient, 0, 1) ||
        !InRange(friction, 0, 1) || !InRange(attachmentResponseCoefficient, 0, 1))
        return false;
    if (!std::isfinite(pressure) || pressure < 0 || !std::isfinite(collisionResponseCoefficient) ||
        collisionResponseCoefficient < 0)
        return false;
    if (!std::isfinite(tearFactor) || tearFactor < 1 || !std::isfinite(attachmentTearFactor) || attachmentTearFactor < 1)
        return false;
    // Zero is accepted as a special case outside the range: 0 and 1 pass, 0.5 is refused.
    if (!std::isfinite(hardStretchLimitationFactor) || (hardStretchLimitationFactor != 0 && hardStretchLimitationFactor < 1))
        return false;
    if (solverIterations < 1 || !std::isfinite(wakeUpCounter) || wakeUpCounter < 0)
        return false;
    // The stride matters only when positions have a buffer and room; 12 bytes hold three floats.
    if (meshData.maxVertices > 0 && meshData.verticesPosBegin != nullptr && meshData.verticesPosByteStride < 12)
        return false;
    return true;
}
