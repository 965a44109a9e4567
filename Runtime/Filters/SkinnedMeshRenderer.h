#pragma once
// The renderer of a mesh whose vertices follow bones (transforms it holds, or the skeleton of the nearest
// animator above it) or blend-shape weights. It draws a vertex buffer of its own (the skin buffer) that the
// frame's skinning pass writes, on the worker jobs or on the GPU; a renderer that missed the pass skins at
// its first draw. Only visible, enabled, active renderers take part in the pass.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Utilities/LinkedList.h"

class Animator;
class Mesh;
class SkinnedCloth;
struct MessageData;

namespace Nerra
{
    class GPUSkinningInfo;
    class VBO;
}

class SkinnedMeshRenderer : public Renderer
{
public:
    static constexpr int kClassID = ClassID::SkinnedMeshRenderer;

    // Skin options of the preparation.
    enum
    {
        kSkinBaking = 1,          // no skin buffer is made or refreshed
        kSkinToCPUBuffer = 2,     // deform into the CPU buffer instead of the skin buffer
        kSkinRootPositionSpace = 4,   // space = translation by minus the root position
        kSkinAllowGPU = 8,
    };

    explicit SkinnedMeshRenderer(MemoryLabel label);
    ~SkinnedMeshRenderer() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void Deactivate(Nerra::DeactivateReason reason) override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    void Render(int subsetIndex, const Nerra::ChannelBindings& channels) override;
    int GetMeshID() const override;
    int GetMeshInstanceID() const override;

    static void InitializeClass();
    static void CleanupClass();
    // The root-bone name hash of the mesh of the game object's skinned renderer, 0 when none.
    static uint32_t RootBoneNameHashOf(Nerra::GameObject& gameObject);

    // ---- Operations scripts reach
    Mesh* GetMesh();
    void SetMesh(Mesh* mesh);
    const dynamic_array<PPtr<Transform>>& GetBones() const { return m_Bones; }
    // A copy; a non-empty array drops the animator binding.
    void SetBones(const dynamic_array<PPtr<Transform>>& bones);
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    AABB GetLocalBounds();
    void SetLocalBounds(const AABB& bounds);
    // The target becomes the mesh as skinned now, in the renderer's own space, without bone weights.
    void BakeMesh(Mesh& target);
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float value);

    // ---- Bones and bounds
    // The root bone when it resolves, else the transform the renderer draws with.
    Transform* GetSkinRoot() const;
    bool GetBoneWorldMatrices(Matrix4x4f* out, int count);
    bool GetBoneMatricesInSpace(const Matrix4x4f& space, Matrix4x4f* out, int count);
    // space x bone world matrix x bind pose of each bone.
    bool ComputeSkinMatrices(const Matrix4x4f& space, Matrix4x4f* out, int count);
    bool ComputeBoneBounds(const Matrix4x4f* matrices, int count, MinMaxAABB& out);
    // m_AABB from the bones in the root's space; false (m_AABB left) when they give none.
    bool ComputeRootSpaceBounds();
    void RefreshCachedMesh();
    void UpdateSkinnedListMembership(bool gameObjectActive);
    bool BindAnimatorSkeleton();
    void ReleaseAnimatorSkeleton();

    // ---- The skinning pipeline
    // The frame pass (renderersPass, no output) or the skinned-cloth pass (the renderers skinned into out).
    static void UpdateAllSkinnedMeshes(bool renderersPass, dynamic_array<SkinnedMeshRenderer*>* out);
    bool FillSkinJob(uint32_t channelMask, int options, Nerra::SkinJob& job, Nerra::SkinMatricesJob* matricesJob);
    bool PrepareSkinBuffer(bool skin, bool blend, bool gpu, int options);
    bool PrepareGPUSkinning(uint32_t channelMask, int options, Nerra::SkinJob& job,
                            Nerra::SkinMatricesJob* matricesJob);
    bool SubmitSkinJob(Nerra::SkinJob& job, bool isLastGPUJob, Nerra::GPUFence fence, int options);
    bool SkinNow(uint32_t channelMask);
    void UploadToCloth(const Nerra::SkinJob& job);
    static void CopyCPUSkinToBuffers(const dynamic_array<SkinnedMeshRenderer*>& renderers);

    // ---- State
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    bool IsVisibleForSkinning() const { return m_Visible; }
    bool IsInSkinnedList() const { return m_SkinnedListNode.IsInList(); }
    bool NeedsSkinning() const { return m_NeedsSkinning; }
    bool IsMeshChanged() const { return m_MeshChanged; }
    bool IsAABBDirty() const { return m_DirtyAABB; }
    const AABB& GetStoredAABB() const { return m_AABB; }
    uint32_t GetLastChannelMask() const { return m_LastChannelMask; }
    Nerra::VBO* GetSkinBuffer() const { return m_SkinBuffer; }
    Nerra::GPUSkinningInfo* GetGPUSkinningInfo() const { return m_GPUSkinning; }
    const dynamic_array<uint8_t>& GetCPUSkinBuffer() const { return m_CPUSkinBuffer; }
    const dynamic_array<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    uint32_t GetBlendShapeCount() const { return m_BlendShapeCount; }
    const dynamic_array<int16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    Object* GetBoundAnimator() const { return m_BoundAnimator; }
    SkinnedCloth* GetSkinnedCloth() const { return m_SkinnedCloth; }
    // The physics module attaches its cloth here.
    void SetSkinnedCloth(SkinnedCloth* cloth) { m_SkinnedCloth = cloth; }
    // Renderers in the frame pass, in list order.
    static int GetSkinnedListCount();

    void BecameVisible(MessageData& data);
    void BecameInvisible(MessageData& data);
    void OnDidModifyMeshDelete(MessageData& data);
    void OnDidModifyMesh(MessageData& data);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Renderer::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_Quality, "m_Quality", kSkinFieldMetaFlags);
        transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kSkinFieldMetaFlags);
        transfer.Align();
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(m_Bones, "m_Bones", 1);
        transfer.Align();
        transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
        transfer.Transfer(m_RootBone, "m_RootBone");
        transfer.Transfer(m_AABB, "m_AABB");
        transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
        transfer.Align();
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    static constexpr uint32_t kSkinFieldMetaFlags = 0x800;

    // Bones per vertex: m_Quality, or the current quality level's blend-weight count when 0.
    int GetEffectiveQuality() const;
    // The space the skin job's matrices map into.
    Matrix4x4f GetSkinSpace(int options) const;
    Animator& BoundAnimator() const { return *reinterpret_cast<Animator*>(m_BoundAnimator); }
    static void OnAnimatorEvent(void* userData, Object* sender, int eventType);

    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    dynamic_array<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    dynamic_array<int16_t> m_SkeletonIndices;
    Object* m_BoundAnimator = nullptr;   // the Animator component (class 95)
    uint32_t m_BlendShapeCount = 0;
    dynamic_array<float> m_BlendShapeWeights;
    AABB m_AABB = AABB(Vector3f::zero(), Vector3f::zero());
    int m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_DirtyAABB = true;
    bool m_Visible = false;
    Nerra::VBO* m_SkinBuffer = nullptr;
    dynamic_array<uint8_t> m_CPUSkinBuffer;
    uint32_t m_LastChannelMask = 0;
    bool m_MeshChanged = false;
    bool m_NeedsSkinning = false;
    SkinnedCloth* m_SkinnedCloth = nullptr;
    Nerra::GPUSkinningInfo* m_GPUSkinning = nullptr;
    ListNode<Object> m_MeshUserNode;
    ListNode<SkinnedMeshRenderer> m_SkinnedListNode;
};
