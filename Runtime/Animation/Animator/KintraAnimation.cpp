/*
 * Turns the skeleton pose of an Animator into the bone matrices that skinned meshes need. A mesh
 * first maps its bone path hashes to skeleton node indices; those indices then select nodes in
 * CalculateSkinMatrices or, through a job record, in SkinMatricesJob. Both end in PoseToMatrices,
 * which works on a pose that is already global. Create and Destroy manage the one installed
 * module, held in the engine's animation slot.
 */
#include "Runtime/Animation/Animator/KintraAnimation.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/Skeleton.h"
#include "Runtime/Geometry/Kernels/MatrixKernels.h"
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

using namespace kintra;

namespace
{
    // Writes one matrix per bone. Indices are stored signed but read as unsigned 16-bit, so the -1
    // of an unmatched bone becomes 65535, normally past the pose's end, and that bone gets the
    // identity. Every output entry is written either way.
    void PoseToMatrices(const SkeletonPose& pose, const int16_t* indices, int count, Matrix4x4f* out)
    {
        for (int i = 0; i < count; ++i)
        {
            const uint16_t node = uint16_t(indices[i]);
            if (node >= pose.m_Count)
            {
                out[i].SetIdentity();
                continue;
            }
            const xform& x = pose.m_X[node];
            // Normalized on a copy; the pose itself is not changed.
            const float4 q = normalize(x.q);
            out[i].SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(q.x, q.y, q.z, q.w),
                Vector3f(x.s.x, x.s.y, x.s.z));
        }
    }
}

void KintraAnimation::Create()
{
    // A second class initialisation keeps the installed module.
    if (dynamic_cast<KintraAnimation*>(GetIAnimation()) != nullptr)
        return;
    SetIAnimation(new KintraAnimation());
}

void KintraAnimation::Destroy()
{
    // Only the module Create made is deleted; another one installed in its place is its owner's.
    if (KintraAnimation* module = dynamic_cast<KintraAnimation*>(GetIAnimation()))
        delete module;
    SetIAnimation(nullptr);
}

SkeletonPose* KintraAnimation::GetSkeletonPose(Animator& animator) { return animator.GetSkeletonPose(); }

IAnimation::SkinMatricesJobFunction KintraAnimation::GetCalculateSkinMatricesJob() { return &SkinMatricesJob; }

// Fills outIndices with the node of each bone. It returns false without a message when the
// Animator has a transform hierarchy or no skeleton. The first unknown hash logs an error and
// stops: with the second of three bones unknown, the first entry is valid, the second is -1 and
// the third is untouched.
bool KintraAnimation::BonePathHashesToSkeletonIndices(Animator& animator, const uint32_t* bonePathHashes,
    int boneCount, int16_t* outIndices)
{
    if (animator.GetHasTransformHierarchy())
        return false;
    const AvatarConstant* constant = animator.GetAvatarConstant();
    const Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr)
        return false;
    for (int i = 0; i < boneCount; ++i)
    {
        const int32_t node = SkeletonFindNode(skeleton, bonePathHashes[i]);
        // The narrowing is undone by the unsigned read in PoseToMatrices: node 40000 is stored as
        // -25536 and read back as 40000.
        outIndices[i] = int16_t(node < 0 ? 0xFFFF : node);
        if (node < 0)
        {
            const Avatar* avatar = animator.GetAvatar();
            const std::string message = FormatString(
                "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is "
                "generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
                avatar != nullptr ? avatar->GetName() : "");
            ErrorStringObject(message, avatar != nullptr ? avatar->GetInstanceID() : 0);
            return false;
        }
    }
    return true;
}

// Gives the node matrices alone; bind poses and the space matrix are applied only by
// SkinMatricesJob. The evaluated pose is used when there is one, otherwise the avatar's default
// pose. On false, outMatrices has not been written.
bool KintraAnimation::CalculateSkinMatrices(Animator& animator, const int16_t* skeletonIndices, int boneCount,
    Matrix4x4f* outMatrices)
{
    if (const SkeletonPose* pose = animator.GetSkeletonPose())
    {
        PoseToMatrices(*pose, skeletonIndices, boneCount, outMatrices);
        return true;
    }
    const AvatarConstant* constant = animator.GetAvatarConstant();
    // An Animator that has not bound its avatar yet has no constant of its own, so the Avatar is
    // asked directly.
    if (constant == nullptr)
    {
        const Avatar* avatar = animator.GetAvatar();
        constant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    }
    const Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    const SkeletonPose* defaultPose = constant != nullptr ? constant->m_DefaultPose.Get() : nullptr;
    if (skeleton == nullptr || defaultPose == nullptr)
        return false;
    // The default pose placed at the Animator's transform.
    memory::KintraAllocator allocator(kMemTempAlloc);
    SkeletonPose* pose = CreateSkeletonPose(skeleton, allocator);
    if (pose == nullptr)
        return false;
    // Works on a copy because the root is overwritten next and the default pose belongs to the
    // avatar's constant.
    SkeletonPoseCopy(defaultPose, pose);
    Transform& transform = *animator.GetGameObject().GetTransformPtr();
    const Vector3f position = transform.GetPosition();
    const Quaternionf rotation = transform.GetRotation();
    const Vector3f scale = transform.GetLossyScale();
    // Node 0 is replaced, not combined: its own default transform is dropped in favour of the
    // Animator's world position, rotation and scale. This must precede the global pass, which
    // carries the root down to every child.
    if (pose->m_Count > 0)
        pose->m_X[0] = xform{float4(position.x, position.y, position.z, 0.0f),
            float4(rotation.x, rotation.y, rotation.z, rotation.w), float4(scale.x, scale.y, scale.z, 1.0f)};
    SkeletonPoseComputeGlobal(skeleton, pose, pose);
    PoseToMatrices(*pose, skeletonIndices, boneCount, outMatrices);
    DestroySkeletonPose(pose, allocator);
    return true;
}

// The node matrices are first written to the output and then multiplied there in place, so no
// second buffer is needed. Without bind poses the result is space x node matrix. A job with no
// pose or no bones leaves the output as it was.
intptr_t KintraAnimation::SkinMatricesJob(void* jobData)
{
    Nerra::SkinMatricesJob& job = *static_cast<Nerra::SkinMatricesJob*>(jobData);
    if (job.pose == nullptr || job.boneCount <= 0)
        return 0;
    PoseToMatrices(*job.pose, job.skeletonIndices, job.boneCount, job.output);
    if (job.bindPoses != nullptr)
    {
        Matrix4x4ChainProducts(job.space.GetPtr(), job.output[0].GetPtr(), job.bindPoses[0].GetPtr(),
            job.output[0].GetPtr(), size_t(job.boneCount));
    }
    else
    {
        for (int i = 0; i < job.boneCount; ++i)
            Matrix4x4Multiply(job.space.GetPtr(), job.output[i].GetPtr(), job.output[i].GetPtr());
    }
    return 0;
}
