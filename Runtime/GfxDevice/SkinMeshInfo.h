#pragma once
// CPU skinning of one mesh: the skin description a skinned renderer fills each frame, the job body that
// skins it into a mapped vertex stream and the release of its temporary storage.

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

namespace Nerra
{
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

    struct SkinMeshInfo
    {
        // Source vertices: position, then the normal and the tangent when the mask has them, at the start
        // of each record of inStride bytes; the destination has the same channels at outStride.
        const void* inVertices = nullptr;
        void* outVertices = nullptr;
        int inStride = 0;
        int outStride = 0;
        int vertexCount = 0;
        uint32_t channelMask = 0;        // bit 1 normal, bit 5 tangent; the position is always there
        int bonesPerVertex = 4;          // 1: int indices; 2: BoneInfluence2; 4: BoneInfluence
        const void* compactSkin = nullptr;
        int boneCount = 0;
        const Matrix4x4f* cachedPose = nullptr;
        // The temporary storage this description owns (AllocateSkinPoses), freed by ReleaseSkinMeshInfo.
        void* allocatedBuffer = nullptr;
    };

    // Gives the description boneCount pose matrices of its own to fill; answers them.
    Matrix4x4f* AllocateSkinPoses(SkinMeshInfo& info, int boneCount);
    // Frees the description's temporary storage; null is allowed.
    void ReleaseSkinMeshInfo(SkinMeshInfo* info);
    // Skins the described mesh into info.outVertices. Bone indices outside the pose are read as bone 0;
    // a description without a source, a destination or poses skins nothing.
    void DeformSkinnedMesh(SkinMeshInfo& info);
}
