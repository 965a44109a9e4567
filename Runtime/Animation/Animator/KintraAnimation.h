#pragma once
// The animation module skinned meshes reach an Animator's skeleton through: bone mapping to skeleton
// nodes, the evaluated pose and skin matrices, at once or as a job.

#include "Runtime/BaseClasses/ModuleInterfaces.h"

class KintraAnimation : public IAnimation
{
public:
    SkeletonPose* GetSkeletonPose(Animator& animator) override;
    bool CalculateSkinMatrices(Animator& animator, const int16_t* skeletonIndices, int boneCount,
        Matrix4x4f* outMatrices) override;
    SkinMatricesJobFunction GetCalculateSkinMatricesJob() override;
    bool BonePathHashesToSkeletonIndices(Animator& animator, const uint32_t* bonePathHashes, int boneCount,
        int16_t* outIndices) override;
    ~KintraAnimation() override {}

    // Installs a new module as the engine's animation module; Destroy deletes it and installs null.
    static void Create();
    static void Destroy();

    // The job record is Nerra::SkinMatricesJob: space x node matrix x bind pose per bone.
    static intptr_t SkinMatricesJob(void* jobData);
};
