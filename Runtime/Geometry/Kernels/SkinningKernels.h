#pragma once
// Skinning kernels: packed vertex streams transformed by the weighted sum of one, two or four bone
// matrices (16 floats each, column-major, translation in the fourth column).
//
// Vertices are packed: position (3 floats, 12 bytes); position and normal (24 bytes); position, normal
// and tangent (x, y, z, w; 40 bytes). Influence records, one a vertex: 1 bone, a UInt32 bone index;
// 2 bones, weight0, weight1 (floats), index0, index1 (UInt32), 16 bytes; 4 bones, weight0..3 and
// index0..3, 32 bytes.
//
// Per vertex: blended = B[index] (1 bone) or the weighted sum of the bones' matrices, weights as stored;
// position' = blended * (x, y, z, 1); normal' = blended's 3x3 * normal; tangent' = (blended's 3x3 *
// tangent.xyz, tangent.w). Nothing is renormalised. Exactly (end - begin) / size vertices are read and
// written at destination in the same layout; an empty range writes nothing. destination may be the
// source. Bone indices are not checked.
//
// The scalar forms define the arithmetic. The SSE forms need the matrices 16-byte aligned, two-bone
// records 8-byte and four-bone records 16-byte aligned; the plain names are the SSE forms where there
// are any.

#include "Runtime/Geometry/Kernels/MatrixKernels.h"

typedef void (*SkinKernel)(const float* matrices, const void* sourceBegin, const void* sourceEnd,
                           const void* influences, void* destination);

void SkinPositions1(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormals1(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormalsTangents1(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositions2(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormals2(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormalsTangents2(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositions4(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormals4(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormalsTangents4(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);

void SkinPositions1Scalar(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormals1Scalar(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormalsTangents1Scalar(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositions2Scalar(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormals2Scalar(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormalsTangents2Scalar(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositions4Scalar(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormals4Scalar(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormalsTangents4Scalar(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);

#if NERRA_KERNELS_SSE
void SkinPositions1SSE(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormals1SSE(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormalsTangents1SSE(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositions2SSE(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormals2SSE(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormalsTangents2SSE(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositions4SSE(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormals4SSE(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
void SkinPositionsNormalsTangents4SSE(const float* matrices, const void* sourceBegin, const void* sourceEnd, const void* influences,
    void* destination);
#endif

// Packed vertex size of a channel set: 12, 24 or 40 bytes.
inline int SkinVertexSize(bool normals, bool tangents)
{
    return tangents ? 40 : normals ? 24 : 12;
}

// Influence record size for 1, 2 or 4 bones a vertex: 4, 16 or 32 bytes; 0 for other counts.
inline int SkinInfluenceSize(int bonesPerVertex)
{
    return bonesPerVertex == 1 ? 4 : bonesPerVertex == 2 ? 16 : bonesPerVertex == 4 ? 32 : 0;
}

// The plain kernel for 1, 2 or 4 bones and a channel set (tangents only with normals); null otherwise.
SkinKernel GetSkinKernel(int bonesPerVertex, bool normals, bool tangents);
