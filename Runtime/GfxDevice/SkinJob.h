#pragma once
// CPU skinning of one mesh: the job record a skinned renderer fills each frame (copied by value into the
// device's queue), the deformation that runs it and the release of its temporary block.

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

struct BlendShapeData;
// The animation runtime's skeleton pose (node transforms, local or global).
namespace kintra
{
namespace skeleton
{
    struct SkeletonPose;
}
}
using SkeletonPose = kintra::skeleton::SkeletonPose;

namespace Nerra
{
    class GPUSkinningInfo;

    // Four weights then four bone indices; unused slots have weight 0.
    struct BoneInfluence
    {
        float weight[4];
        int boneIndex[4];
    };

    // The two-bone form: weights renormalised to add up to 1.
    struct BoneInfluence2
    {
        float weight[2];
        int boneIndex[2];
    };

    struct SkinJob
    {
        int bonesPerVertex;              // 1: int indices; 2: BoneInfluence2; 4: BoneInfluence; 0: no bones
        const void* influences;
        int boneCount;
        const void* source;              // stream 0 of the mesh: position, normal, tangent
        void* destination;
        int inputStride;
        int outputStride;
        int normalOffset;
        int tangentOffset;
        uint8_t hasNormals;
        uint8_t hasTangents;
        int vertexCount;
        void* buffers;                   // the bone matrices then the blend-shape weights (AllocateSkinJobBuffers)
        Matrix4x4f* boneMatrices;
        float* blendShapeWeights;
        int blendShapeCount;
        const BlendShapeData* blendShapes;
        uint8_t useGPU;
        GPUSkinningInfo* gpuSkinning;
    };

    // The bone matrices of one renderer driven by an animator, computed by the animation module's job:
    // space x node world matrix x bind pose for each bone, into output.
    struct SkinMatricesJob
    {
        SkeletonPose* pose;
        const int16_t* skeletonIndices;
        Matrix4x4f space;
        int boneCount;
        const Matrix4x4f* bindPoses;     // null when the mesh has none
        Matrix4x4f* output;
    };

    // A job with every field zero or null.
    SkinJob MakeEmptySkinJob();
    // Gives the job one "Skinning" block of 64 bytes per bone and 4 per blend-shape weight, 64-byte aligned,
    // and points boneMatrices and blendShapeWeights into it; none (both null) when that is 0 bytes.
    void AllocateSkinJobBuffers(SkinJob& job);
    // Frees the job's block and clears the pointers into it; null is allowed.
    void ReleaseSkinJobBuffers(SkinJob* job);
    // Deforms the job's vertices into its destination: the weighted blend-shape deltas added to a temporary
    // copy of the source (the mesh is never written), then each vertex by the weighted sum of its bones'
    // matrices; with neither, inputStride x vertexCount bytes copied. Bone indices outside the matrices are
    // read as bone 0; a job without a source or a destination writes nothing.
    void ExecuteSkinJob(SkinJob& job);
    // The blend-shape half of a job with blend shapes: the source vertices copied to output (inputStride x
    // vertexCount bytes) with the weighted deltas added. It reads the mesh's blend-shape records, so the
    // meshes install it (Runtime/Meshes/BlendShapeSkinning.h); without it a job's blend shapes are skipped.
    void SetBlendShapeSkinning(void (*apply)(const SkinJob& job, void* output));
    // The bone pass by the vector kernels: false (nothing written) for tangents without normals or a stream
    // other than the packed 12-, 24- or 40-byte skin vertices; true without writing anything for a
    // bones-per-vertex count other than 1, 2 and 4, or no vertices.
    bool SkinVertices(const SkinJob& job);
    // The bone pass by scalar loops over any strides and offsets: positions, then normals, then tangents
    // with normals only. Weights are used as stored.
    void SkinVerticesScalar(const SkinJob& job);
}
