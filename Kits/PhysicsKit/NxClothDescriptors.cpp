// The checks of the cloth-mesh and cloth descriptors.
#include "Kits/PhysicsKit/NxPhysics.h"

#include <cstring>

bool NxClothMeshDesc::isValid() const
{
    if (numVertices < 3 || numTriangles == 0 || points == nullptr || triangles == nullptr)
        return false;
    if (vertexMasses != nullptr || vertexFlags != nullptr)
        return false;
    const bool small = (flags & NX_MF_16_BIT_INDICES) != 0;
    const NxU32 indexBytes = small ? 2 : 4;
    if (pointStrideBytes < 3 * sizeof(NxReal) || triangleStrideBytes < 3 * indexBytes)
        return false;
    if (small && numVertices > 0x10000)
        return false;
    const unsigned char* pointBytes = static_cast<const unsigned char*>(points);
    for (NxU32 v = 0; v < numVertices; ++v)
    {
        NxVec3 point;
        std::memcpy(&point, pointBytes + size_t(v) * pointStrideBytes, sizeof point);
        if (!point.isFinite())
            return false;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(triangles);
    for (NxU32 t = 0; t < numTriangles; ++t)
        for (NxU32 corner = 0; corner < 3; ++corner)
        {
            const unsigned char* at = bytes + size_t(t) * triangleStrideBytes + corner * indexBytes;
            NxU32 index = 0;
            if (small)
            {
                NxU16 v;
                std::memcpy(&v, at, 2);
                index = v;
            }
            else
                std::memcpy(&index, at, 4);
            if (index >= numVertices)
                return false;
        }
    return true;
}

namespace
{
    bool InRange(NxReal v, NxReal lo, NxReal hi) { return std::isfinite(v) && v >= lo && v <= hi; }
}

bool NxClothDesc::isValid() const
{
    if (clothMesh == nullptr || !globalPose.isFinite() || !externalAcceleration.isFinite() ||
        !windAcceleration.isFinite())
        return false;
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
    if (!std::isfinite(hardStretchLimitationFactor) || (hardStretchLimitationFactor != 0 && hardStretchLimitationFactor < 1))
        return false;
    if (solverIterations < 1 || !std::isfinite(wakeUpCounter) || wakeUpCounter < 0)
        return false;
    if (meshData.maxVertices > 0 && meshData.verticesPosBegin != nullptr && meshData.verticesPosByteStride < 12)
        return false;
    return true;
}
