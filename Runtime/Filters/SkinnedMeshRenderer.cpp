/*
 * Deforms a mesh by its bones and blend shapes and draws the result. Renderers that are visible,
 * enabled and on an active game object sit in one shared list, which UpdateAllSkinnedMeshes walks
 * to turn each fitting renderer into a SkinJob, run the outstanding matrix jobs and submit the
 * skinning to the device. FillSkinJob is the common path for that pass, for SkinNow and for
 * BakeMesh; it decides between GPU and CPU and takes bone matrices from the bone transforms or
 * from the animator's skeleton. Render draws the skinned vertex buffer and skins on the spot when
 * that buffer is out of date. The flags m_MeshChanged and m_NeedsSkinning, set by messages and
 * mesh changes, carry what is stale from one step to the next.
 */
#include "Runtime/Filters/SkinnedMeshRenderer.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Geometry/Kernels/MatrixKernels.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(SkinnedMeshRenderer, "SkinnedMeshRenderer")

using namespace Nerra;

namespace
{
    const int kAnimatorReleasedSkeletonEvent = 3;
    // With 16 floats a matrix, 31 of them take 1984 bytes of stack.
    const int kMaxStackBones = 31;
    // Weights at the end of the list that are not above this are left out of the skin job, which
    // also decides whether a skinned mesh needs its blend shapes at all.
    const float kBlendWeightEpsilon = 0.0001f;
    const float kScaleTypeEpsilon = 0.00001f;
    const uint32_t kNormalBit = 1u << kVertexChannelNormal;
    const uint32_t kColorBit = 1u << kVertexChannelColor;
    // Position, normal and tangent: what a skinned stream may hold.
    const uint32_t kSkinStreamChannels = 0x23;
    const int kStreamStatic = 0;
    // Given to vertex stream 0 of a buffer that the CPU skins into. PrepareSkinBuffer reads the
    // mode back to tell such a buffer from one filled for GPU skinning.
    const int kStreamDynamic = 2;

    // Lives for the whole process: a renderer destroyed at exit unlinks from a live list.
    ListElement& SkinnedList()
    {
        static ListElement* head = new ListElement;
        return *head;
    }

    // Bone matrices for bounds: on the stack for up to 31 bones, else a temporary block; 16-byte aligned.
    class BoneMatrixScratch
    {
    public:
        // Neither block is filled here, so the matrices may be read only after a call such as
        // GetBoneWorldMatrices has returned true. A count of 31 stays on the stack; 32 allocates.
        explicit BoneMatrixScratch(int count)
        {
            if (count > kMaxStackBones)
            {
                m_Heap = static_cast<Matrix4x4f*>(
                    AllocateMemory(sizeof(Matrix4x4f) * size_t(count), kMemTempAlloc, 16));
                m_Matrices = m_Heap;
            }
            else
                m_Matrices = reinterpret_cast<Matrix4x4f*>(m_Stack);
        }
        ~BoneMatrixScratch()
        {
            if (m_Heap != nullptr)
                FreeMemory(m_Heap, kMemTempAlloc);
        }
        // A copy would point into the other object's m_Stack or free the same heap block twice.
        BoneMatrixScratch(const BoneMatrixScratch&) = delete;
        BoneMatrixScratch& operator=(const BoneMatrixScratch&) = delete;
        Matrix4x4f* Get() { return m_Matrices; }

    private:
        alignas(16) uint8_t m_Stack[sizeof(Matrix4x4f) * kMaxStackBones];
        Matrix4x4f* m_Heap = nullptr;
        Matrix4x4f* m_Matrices = nullptr;
    };

    Matrix4x4f RotationTranslation(const Vector3f& position, const Quaternionf& rotation)
    {
        Matrix4x4f m;
        m.SetTR(position, rotation);
        return m;
    }

    // A missing mesh counts as skinned, so UpdateTransformInfo gives it the plain rotation and
    // translation matrix.
    bool MeshHasSkin(Mesh* mesh) { return mesh == nullptr || !mesh->GetSkin().empty(); }

    // The frame pass's scratch, kept between frames so that a pass allocates nothing once grown.
    struct PassScratch
    {
        // Entry i of renderers and entry i of jobs belong together. The matrices array is shorter:
        // it keeps entries only for jobs whose bone matrices are still to be computed, so its
        // indices do not match the other two.
        dynamic_array<SkinnedMeshRenderer*> renderers{kMemDynamicArray};
        dynamic_array<SkinJob> jobs{kMemDynamicArray};
        dynamic_array<SkinMatricesJob> matrices{kMemDynamicArray};
    };

    PassScratch& GetPassScratch()
    {
        static PassScratch scratch;
        return scratch;
    }
}

// Both list nodes carry this renderer as their data, which is how the frame pass gets from a list
// node back to the renderer.
SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label)
    : Renderer(kRendererSkinnedMesh, label), m_Bones(kMemDynamicArray), m_SkeletonIndices(kMemDynamicArray),
      m_BlendShapeWeights(label), m_CPUSkinBuffer(kMemDynamicArray), m_MeshUserNode(this), m_SkinnedListNode(this)
{
}

// The device's objects can be deleted only while there is a device; the pointers are cleared
// either way. The animator binding must go too, as its event holds this renderer as user data and
// would otherwise call into a destroyed object.
SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_GPUSkinning != nullptr)
            device.DeleteGPUSkinningInfo(m_GPUSkinning);
        if (m_SkinBuffer != nullptr)
            device.DeleteVBO(m_SkinBuffer);
    }
    m_GPUSkinning = nullptr;
    m_SkinBuffer = nullptr;
    m_SkinnedListNode.RemoveFromList();
    m_MeshUserNode.RemoveFromList();
    ReleaseAnimatorSkeleton();
}

void SkinnedMeshRenderer::InitializeClass()
{
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    if (!HasMessageRegistry())
        return;
    RegisterMessageHandler(kClassID, Messages::kOnBecameVisible,
        &MemberMessageHandler<SkinnedMeshRenderer, &SkinnedMeshRenderer::BecameVisible>, 0);
    RegisterMessageHandler(kClassID, Messages::kOnBecameInvisible,
        &MemberMessageHandler<SkinnedMeshRenderer, &SkinnedMeshRenderer::BecameInvisible>, 0);
    RegisterMessageHandler(kClassID, Messages::kOnDidModifyMeshDelete,
        &MemberMessageHandler<SkinnedMeshRenderer, &SkinnedMeshRenderer::OnDidModifyMeshDelete>, 0);
    RegisterMessageHandler(kClassID, Messages::kOnDidModifyMesh,
        &MemberMessageHandler<SkinnedMeshRenderer, &SkinnedMeshRenderer::OnDidModifyMesh>, 0);
}

// Unlinks the renderers without destroying them. The head's next node is read afresh each time,
// because removing a node changes it.
void SkinnedMeshRenderer::CleanupClass()
{
    ListElement& head = SkinnedList();
    while (head.GetNext() != &head)
        head.GetNext()->RemoveFromList();
}

int SkinnedMeshRenderer::GetSkinnedListCount()
{
    int count = 0;
    ListElement& head = SkinnedList();
    for (ListElement* node = head.GetNext(); node != &head; node = node->GetNext())
        ++count;
    return count;
}

// A quality of 0 means that GetEffectiveQuality asks the quality settings.
void SkinnedMeshRenderer::Reset()
{
    Renderer::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB(Vector3f::zero(), Vector3f::zero());
}

// The mesh is refreshed before the weights are sized, since RefreshCachedMesh sets
// m_BlendShapeCount. The skinning info is created once and kept; without a device it stays null,
// which keeps FillSkinJob on the CPU path.
void SkinnedMeshRenderer::AwakeAfterLoad(int awakeMode)
{
    if (m_GPUSkinning == nullptr && IsGfxDevice())
        m_GPUSkinning = GetGfxDevice().CreateGPUSkinningInfo();
    Renderer::AwakeAfterLoad(awakeMode);
    RefreshCachedMesh();
    GameObject* gameObject = GetGameObjectPtr();
    UpdateSkinnedListMembership(gameObject != nullptr && gameObject->IsActive());
    m_TransformDirty = true;
    BoundsChanged();
    if (m_BlendShapeWeights.size() != m_BlendShapeCount)
        m_BlendShapeWeights.resize_initialized(m_BlendShapeCount, 0.0f);
}

// Leaving the list takes the renderer out of the frame pass, and releasing the skeleton ends the
// animator's callbacks. The binding is made again when bone matrices are next asked for.
void SkinnedMeshRenderer::Deactivate(DeactivateReason reason)
{
    Renderer::Deactivate(reason);
    m_SkinnedListNode.RemoveFromList();
    ReleaseAnimatorSkeleton();
}

int SkinnedMeshRenderer::GetMeshInstanceID() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetInstanceID() : 0;
}

int SkinnedMeshRenderer::GetMeshID() const
{
    return m_CachedMesh != nullptr ? int(m_CachedMesh->GetInternalMeshID()) : 0;
}

// ---- Mesh, bones and the animator binding

uint32_t SkinnedMeshRenderer::RootBoneNameHashOf(Nerra::GameObject& gameObject)
{
    SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(gameObject.GetComponentExact(kClassID));
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    return mesh != nullptr ? mesh->GetRootBoneNameHash() : 0;
}

// Resolves the reference instead of returning m_CachedMesh, so the answer does not depend on
// RefreshCachedMesh having run.
Mesh* SkinnedMeshRenderer::GetMesh()
{
    return m_Mesh;
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh != nullptr ? mesh->GetInstanceID() : 0);
    RefreshCachedMesh();
}

// Brings the raw m_CachedMesh pointer in line with the m_Mesh reference. Even when the mesh is the
// same, the skeleton indices are dropped, because they were looked up from the mesh's bone name
// hashes and those may differ now; the next use binds again.
void SkinnedMeshRenderer::RefreshCachedMesh()
{
    Mesh* mesh = m_Mesh;
    if (mesh != m_CachedMesh)
    {
        m_MeshChanged = true;
        m_CachedMesh = mesh;
        BoundsChanged();
        m_TransformDirty = true;
        // The one node can be in one user list at a time, so it leaves the old mesh's list before
        // it joins the new one.
        m_MeshUserNode.RemoveFromList();
        if (mesh == nullptr)
        {
            m_BlendShapeCount = 0;
            ReleaseAnimatorSkeleton();
            return;
        }
        mesh->AddObjectUser(m_MeshUserNode);
    }
    m_BlendShapeCount = mesh != nullptr ? uint32_t(mesh->GetShapes().channels.size()) : 0;
    ReleaseAnimatorSkeleton();
}

// The copy is complete before the swap, so a caller may pass this renderer's own array. Explicit
// bones take precedence over the animator's skeleton in GetBoneWorldMatrices, hence a non-empty
// array ends the binding.
void SkinnedMeshRenderer::SetBones(const dynamic_array<PPtr<Transform>>& bones)
{
    dynamic_array<PPtr<Transform>> copy(kMemDynamicArray);
    copy.assign(bones.begin(), bones.end());
    m_Bones.swap(copy);
    if (!m_Bones.empty())
        ReleaseAnimatorSkeleton();
}

// Finds the animator on this game object or its parents and has it translate the mesh's bone name
// hashes into skeleton indices, one per bind pose. Returns true only with a non-empty index array.
bool SkinnedMeshRenderer::BindAnimatorSkeleton()
{
    ReleaseAnimatorSkeleton();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return false;
    const dynamic_array<uint32_t>& hashes = mesh->GetBoneNameHashes();
    // Indices are later paired with bind poses by position, so both arrays must have the same
    // length.
    if (mesh->GetBindPoses().size() != hashes.size())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return false;
    }
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    Component* animator = GetComponentInSelfOrParentsExact(*gameObject, ClassID::Animator);
    IAnimation* animation = GetIAnimation();
    if (animator == nullptr || animation == nullptr)
        return false;
    m_BoundAnimator = animator;
    m_SkeletonIndices.resize_initialized(hashes.size(), 0);
    if (!animation->BonePathHashesToSkeletonIndices(BoundAnimator(), hashes.data(), int(hashes.size()),
                                                     m_SkeletonIndices.data()))
        m_SkeletonIndices.clear();
    // The event is added even when the lookup failed. m_BoundAnimator is set in that case as well,
    // so the next ReleaseAnimatorSkeleton removes it and no second registration piles up.
    animator->AddEvent(&SkinnedMeshRenderer::OnAnimatorEvent, this);
    return !m_SkeletonIndices.empty();
}

// A non-null m_BoundAnimator stands for a registered event, and the indices are filled only while
// it is set. Calling this without a binding does nothing, so callers need not check first. The
// swap gives up the array's storage along with its contents.
void SkinnedMeshRenderer::ReleaseAnimatorSkeleton()
{
    if (m_BoundAnimator == nullptr)
        return;
    m_BoundAnimator->RemoveEvent(&SkinnedMeshRenderer::OnAnimatorEvent, this);
    dynamic_array<int16_t> none(kMemDynamicArray);
    m_SkeletonIndices.swap(none);
    m_BoundAnimator = nullptr;
}

// The indices hold only for the skeleton they were looked up in, so they cannot outlive it. Other
// event types leave the binding alone.
void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object*, int eventType)
{
    // The animator released its skeleton, or is going away.
    if (eventType == kAnimatorReleasedSkeletonEvent || eventType == kWillDestroyEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->ReleaseAnimatorSkeleton();
}

// A root bone that is unset or no longer resolves falls back to the renderer's own transform, so
// the result can be dereferenced. BakeMesh uses this fallback on purpose by clearing m_RootBone.
Transform* SkinnedMeshRenderer::GetSkinRoot() const
{
    if (Transform* root = m_RootBone)
        return root;
    return &GetTransformForRendering();
}

// Fills out with the world matrix of each bone. With no bone transforms but with bind poses, the
// animator's skeleton supplies them; otherwise m_Bones does. On false the contents of out must not
// be used.
bool SkinnedMeshRenderer::GetBoneWorldMatrices(Matrix4x4f* out, int count)
{
    Mesh* mesh = m_CachedMesh;
    if (m_Bones.empty() && mesh != nullptr && !mesh->GetBindPoses().empty())
    {
        if (m_SkeletonIndices.empty())
            BindAnimatorSkeleton();
        IAnimation* animation = GetIAnimation();
        // The animation module gets the raw index array and count, so an array shorter than count
        // would be read past its end.
        if (m_SkeletonIndices.empty() || m_BoundAnimator == nullptr || animation == nullptr ||
            int(m_SkeletonIndices.size()) < count)
            return false;
        return animation->CalculateSkinMatrices(BoundAnimator(), m_SkeletonIndices.data(), count, out);
    }
    if (count < 0 || m_Bones.size() < size_t(count))
        return false;
    // A missing bone gets the identity and does not fail the call, unless all are missing. With
    // bones A, null and B the result is A's matrix, the identity and B's matrix, and true. A count
    // of 0 resolves nothing and gives false.
    bool anyResolved = false;
    for (int i = 0; i < count; ++i)
    {
        if (Transform* bone = m_Bones[size_t(i)])
        {
            bone->GetLocalToWorldMatrix(out[i]);
            anyResolved = true;
        }
        else
            out[i].SetIdentity();
    }
    return anyResolved;
}

bool SkinnedMeshRenderer::GetBoneMatricesInSpace(const Matrix4x4f& space, Matrix4x4f* out, int count)
{
    if (!GetBoneWorldMatrices(out, count))
        return false;
    for (int i = 0; i < count; ++i)
        out[i] = space * out[i];
    return true;
}

// Multiplies, for each bone, space by the bone's world matrix by its bind pose. Read from the
// right, a vertex goes from the mesh into the bone's space, out to the world and then into the
// space asked for. The world matrices are overwritten in place.
bool SkinnedMeshRenderer::ComputeSkinMatrices(const Matrix4x4f& space, Matrix4x4f* out, int count)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetBindPoses().size() < size_t(count) || !GetBoneWorldMatrices(out, count))
        return false;
    // With a count of 0 the data pointer of an empty array would be dereferenced.
    if (count > 0)
        Matrix4x4ChainProducts(space.GetPtr(), out->GetPtr(), mesh->GetBindPoses().data()->GetPtr(), out->GetPtr(),
                               size_t(count));
    return true;
}

// Joins the boxes of the single bones, each moved by its matrix, so no vertex has to be skinned.
// The box comes out in whatever space the matrices lead to. Fails when a vertex refers to a bone
// beyond count or when the mesh has too few boxes.
bool SkinnedMeshRenderer::ComputeBoneBounds(const Matrix4x4f* matrices, int count, MinMaxAABB& out)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetMaxBoneIndex() >= count)
        return false;
    const dynamic_array<MinMaxAABB>& boxes = mesh->GetCachedBonesBounds();
    if (boxes.size() < size_t(count))
        return false;
    out = MinMaxAABB();
    for (int i = 0; i < count; ++i)
    {
        const MinMaxAABB& box = boxes[size_t(i)];
        // An invalid box has no usable centre or extent and would spoil the union.
        if (!box.IsValid())
            continue;
        // From corners to centre and half size: a box from (0,0,0) to (2,4,6) has the centre
        // (1,2,3) and the extent (1,2,3).
        const AABB moved = TransformAABB(AABB((box.min + box.max) * 0.5f, (box.max - box.min) * 0.5f), matrices[i]);
        MinMaxAABB::Combine(out, out, MinMaxAABB(moved.GetMin(), moved.GetMax()));
    }
    return true;
}

// Sets m_AABB relative to the skin root's position and rotation, leaving out the root's scale. On
// failure m_AABB and m_DirtyAABB are left as they are, so a later update tries again.
bool SkinnedMeshRenderer::ComputeRootSpaceBounds()
{
    const int count = m_CachedMesh != nullptr ? int(m_CachedMesh->GetBindPoses().size()) : 0;
    BoneMatrixScratch scratch(count);
    Matrix4x4f space;
    GetSkinRoot()->GetWorldToLocalMatrixNoScale(space);
    MinMaxAABB box;
    if (!GetBoneMatricesInSpace(space, scratch.Get(), count) || !ComputeBoneBounds(scratch.Get(), count, box))
        return false;
    m_AABB = AABB((box.min + box.max) * 0.5f, (box.max - box.min) * 0.5f);
    m_DirtyAABB = false;
    return true;
}

// ---- Visibility and registration

void SkinnedMeshRenderer::UpdateSkinnedListMembership(bool gameObjectActive)
{
    // Must be called again whenever one of these three conditions may have changed. Comparing with
    // the node's present state makes repeated calls harmless: a listed node is not inserted twice.
    const bool belongs = m_Visible && GetEnabled() && gameObjectActive;
    if (belongs == m_SkinnedListNode.IsInList())
        return;
    if (belongs)
        m_SkinnedListNode.InsertBefore(SkinnedList());
    else
        m_SkinnedListNode.RemoveFromList();
}

// While off the list the renderer was not skinned by the frame pass, so its vertices may show an
// old pose. m_NeedsSkinning makes Render skin them if the pass does not get there first.
void SkinnedMeshRenderer::BecameVisible(MessageData&)
{
    m_Visible = true;
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        m_TransformDirty = true;
    GameObject* gameObject = GetGameObjectPtr();
    UpdateSkinnedListMembership(gameObject != nullptr && gameObject->IsActive());
    m_NeedsSkinning = true;
}

void SkinnedMeshRenderer::BecameInvisible(MessageData&)
{
    m_Visible = false;
    GameObject* gameObject = GetGameObjectPtr();
    UpdateSkinnedListMembership(gameObject != nullptr && gameObject->IsActive());
}

// The raw pointer would dangle once the mesh is gone. A blend shape count of 0 makes the weight
// methods treat each index as out of range.
void SkinnedMeshRenderer::OnDidModifyMeshDelete(MessageData&)
{
    m_CachedMesh = nullptr;
    m_BlendShapeCount = 0;
}

// Has the vertex buffer, and with GPU skinning the source data too, filled from the mesh again at
// the next skinning.
void SkinnedMeshRenderer::OnDidModifyMesh(MessageData&)
{
    m_MeshChanged = true;
}

void SkinnedMeshRenderer::UpdateSceneRegistration()
{
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    // The bounds of such a renderer depend on bones or on a root other than its own transform, so
    // they have to be refreshed although its own transform may not move.
    if (GetEnabled() && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        SetInUpdateList(true);
        m_TransformDirty = true;
        BoundsChanged();
    }
    UpdateSkinnedListMembership(active);
    Renderer::UpdateSceneRegistration();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    GameObject* gameObject = GetGameObjectPtr();
    SetInUpdateList(gameObject != nullptr && gameObject->IsActive());
    BoundsChanged();
}

// ---- Bounds and the transform information

int SkinnedMeshRenderer::GetEffectiveQuality() const
{
    // The renderer's own setting wins over the quality settings; 0 means it has none.
    if (m_Quality != 0)
        return m_Quality;
    // Without quality settings the full four bones.
    QualitySettings* settings = GetQualitySettings();
    return settings != nullptr && settings->GetQualitySettingsCount() > 0 ? settings->GetCurrent().blendWeights : 4;
}

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform& root = *GetSkinRoot();
    Mesh* mesh = m_CachedMesh;
    TransformInfo& info = m_TransformInfo;
    Vector3f position;
    Quaternionf rotation;
    const int scaleType = root.GetPositionRotationAndType(position, rotation);
    Matrix4x4f rootMatrix;
    root.GetLocalToWorldMatrix(rootMatrix);
    const bool skinned = MeshHasSkin(mesh);
    // Skinned vertices are put into the root's space without scale, as GetSkinSpace does, and any
    // scale is already in the bone matrices. Using the full root matrix here would apply the scale
    // a second time. Only the sign of the scale is kept in the type.
    if (skinned || scaleType == NoScale)
    {
        info.worldMatrix = RotationTranslation(position, rotation);
        info.transformType = scaleType & NegativeScale;
        info.invScale = 1.0f;
    }
    else
    {
        // A mesh without skin keeps its own size in the buffer, so the root's scale has to come
        // from the world matrix. A uniform scale of 2 gives an invScale of 0.5.
        info.worldMatrix = rootMatrix;
        float uniformScale = 1.0f;
        info.transformType = ComputeTransformScaleType(rootMatrix, uniformScale, kScaleTypeEpsilon);
        info.invScale = 1.0f / uniformScale;
    }
    // A weighted sum of several bone matrices is in general not a rigid transform, so the flag is
    // set even where the root has no scale. One bone per vertex does not need it.
    if (GetEffectiveQuality() != 1)
        info.transformType |= NonUniformScale;

    // Here the box is taken from the current bone positions at each update, in world space first,
    // and m_AABB is not touched. If the matrices or boxes cannot be had, the stored box below is
    // used.
    if (m_UpdateWhenOffscreen && skinned)
    {
        const int count = mesh != nullptr ? int(mesh->GetBindPoses().size()) : 0;
        BoneMatrixScratch scratch(count);
        MinMaxAABB box;
        if (GetBoneWorldMatrices(scratch.Get(), count) && ComputeBoneBounds(scratch.Get(), count, box))
        {
            info.worldAABB = AABB((box.min + box.max) * 0.5f, (box.max - box.min) * 0.5f);
            info.localAABB = InverseTransformAABB(info.worldAABB, position, rotation);
            return;
        }
    }
    // A box set through SetLocalBounds has cleared the flag and is kept. If no box can be
    // computed, an empty one at the root stands in while the flag stays set, so the next update
    // tries again.
    if (m_DirtyAABB)
    {
        if (mesh != nullptr && mesh->GetSkin().empty())
        {
            m_AABB = mesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
        else if (!ComputeRootSpaceBounds())
            m_AABB = AABB(Vector3f::zero(), Vector3f::zero());
    }
    if (scaleType == NoScale)
    {
        info.localAABB = m_AABB;
        info.worldAABB = TransformAABB(m_AABB, position, rotation);
    }
    else
    {
        info.worldAABB = TransformAABB(m_AABB, rootMatrix);
        Matrix4x4f inverse;
        RotationTranslation(position, rotation).InvertAffine(inverse);
        // The inverse cancels position and rotation and leaves the scale. For a root at (5,0,0)
        // scaled by 2 and a box of half size 1 around the origin, the world box is centred on
        // (5,0,0) with half size 2, and the local box is centred on the origin with half size 2.
        info.localAABB = TransformAABB(m_AABB, inverse * rootMatrix);
    }
}

// Recomputes on demand, so the caller gets current bounds without waiting for a frame update. The
// box from the bones is found in m_TransformInfo only; m_AABB holds the stored one.
AABB SkinnedMeshRenderer::GetLocalBounds()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

// Clearing the flag is what makes the box last: UpdateTransformInfo would otherwise replace it.
void SkinnedMeshRenderer::SetLocalBounds(const AABB& bounds)
{
    m_AABB = bounds;
    m_DirtyAABB = false;
}

// ---- Blend-shape weights

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const
{
    // The array and the mesh's count can differ after the mesh has changed, so the smaller of the
    // two limits the index. Outside it the weight reads as 0.
    const size_t count = std::min(m_BlendShapeWeights.size(), size_t(m_BlendShapeCount));
    return index >= 0 && size_t(index) < count ? m_BlendShapeWeights[size_t(index)] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float value)
{
    if (index >= 0 && uint32_t(index) < m_BlendShapeCount)
    {
        // The array can still be shorter than the mesh's count. It grows to the full count at
        // once, with the new weights at 0.
        if (size_t(index) >= m_BlendShapeWeights.size())
            m_BlendShapeWeights.resize_initialized(m_BlendShapeCount, 0.0f);
        m_BlendShapeWeights[size_t(index)] = value;
        return;
    }
    ErrorString(FormatString("Array index (%d) is out of bounds (size=%d)", index, int(m_BlendShapeWeights.size())));
}

// ---- Drawing

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelBindings& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    if (mesh->GetSkin().empty() && m_BlendShapeCount == 0)
    {
        ErrorStringObject("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.",
                          GetInstanceID());
        return;
    }
    // Normally the frame pass has skinned already and this is passed over. It catches a renderer
    // that has just become visible, a changed mesh, a missing buffer and one whose contents the
    // device has lost.
    if (m_NeedsSkinning || m_MeshChanged || m_SkinBuffer == nullptr || m_SkinBuffer->IsVertexBufferLost())
    {
        uint32_t mask = channels.GetSourceMask();
        if (m_SkinnedCloth != nullptr)
            mask |= kNormalBit;
        // Nothing is drawn when skinning fails, rather than an old pose.
        if (!SkinNow(mask))
            return;
    }
    if (m_SkinBuffer == nullptr || mesh->GetSubMeshCount() == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_CustomProperties != nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
    const SubMesh& subMesh = mesh->GetSubMeshClamped(subsetIndex);
    m_SkinBuffer->DrawVBO(channels, int(subMesh.firstByte), int(subMesh.indexCount), subMesh.topology,
                          int(subMesh.firstVertex), int(subMesh.vertexCount));
}

// ---- Baking

void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    Mesh* source = m_CachedMesh;
    if (source == nullptr)
        return;
    // With the root bone cleared, GetSkinRoot answers the renderer's own transform, so the baked
    // vertices are relative to that. The reference must be put back on each path after this point.
    const PPtr<Transform> savedRoot = m_RootBone;
    m_RootBone = PPtr<Transform>();
    SkinJob job = MakeEmptySkinJob();
    // Without kSkinAllowGPU the job stays on the CPU, and with no matrices job the bone matrices
    // are ready on return, as ExecuteSkinJob needs them at once.
    if (FillSkinJob(source->GetAvailableChannels(), kSkinBaking, job, nullptr))
    {
        // Earlier work may still be using the target's vertices, which are about to be resized and
        // overwritten.
        target.WaitOnRenderFence();
        target.SetBoneWeights(nullptr, 0);
        // m_LastChannelMask was set by FillSkinJob just now, so this cannot move ahead of it.
        // Using the source's layouts lets the streams after the first be copied as whole blocks.
        target.ResizeVertices(uint32_t(job.vertexCount), m_LastChannelMask, source->GetStreamsLayout(),
                              source->GetChannelsLayout());
        VertexData& out = target.GetVertexData();
        const VertexData& in = source->GetVertexData();
        if (out.GetDataPtr() != nullptr && in.GetDataPtr() != nullptr && job.vertexCount > 0)
        {
            // FillSkinJob leaves the destination open for a bake. The output stride is the
            // target's own, which need not equal the source's.
            job.destination = out.GetDataPtr() + out.GetStream(0).offset;
            job.outputStride = out.GetStream(0).stride;
            ExecuteSkinJob(job);
            // Every other stream as the source has it.
            for (int s = 1; s < kMaxVertexStreams; ++s)
            {
                const StreamInfo& from = in.GetStream(s);
                const StreamInfo& to = out.GetStream(s);
                // A block copy works only where both sides have the same stride; an empty source
                // stream has nothing to copy.
                if (from.channelMask == 0 || from.stride != to.stride)
                    continue;
                std::memcpy(out.GetDataPtr() + to.offset, in.GetDataPtr() + from.offset,
                            size_t(from.stride) * size_t(job.vertexCount));
            }
        }
        // The job's buffers belong to this method after FillSkinJob returned true, so they are
        // released whether or not the job ran.
        ReleaseSkinJobBuffers(&job);
        target.GetIndexBuffer().assign(source->GetIndexBuffer().begin(), source->GetIndexBuffer().end());
        target.GetSubMeshes().assign(source->GetSubMeshes().begin(), source->GetSubMeshes().end());
        target.SetVertexColorsSwizzled(source->AreVertexColorsSwizzled());
        target.SetChannelsDirty(target.GetAvailableChannels(), true);

        const int count = int(source->GetBindPoses().size());
        BoneMatrixScratch scratch(count);
        Matrix4x4f space;
        // Done while the root bone is still cleared, so that the box is in the same space as the
        // baked vertices.
        GetSkinRoot()->GetWorldToLocalMatrixNoScale(space);
        MinMaxAABB box;
        if (GetBoneMatricesInSpace(space, scratch.Get(), count) && ComputeBoneBounds(scratch.Get(), count, box))
            target.SetLocalAABB(AABB((box.min + box.max) * 0.5f, (box.max - box.min) * 0.5f));
    }
    m_RootBone = savedRoot;
}

// ---- The skinning pipeline

Matrix4x4f SkinnedMeshRenderer::GetSkinSpace(int options) const
{
    // The position space moves the root to the origin but keeps the world's axes; the other also
    // undoes the root's rotation. With a root at (5,0,0), the world point (6,0,0) becomes (1,0,0)
    // in the first, and in the second that offset is additionally turned back by the root's
    // rotation.
    Transform& root = *GetSkinRoot();
    Matrix4x4f space;
    if (options & kSkinRootPositionSpace)
        space.SetTranslate(-root.GetPosition());
    else
        root.GetWorldToLocalMatrixNoScale(space);
    return space;
}

// On true the job owns buffers that the caller must submit or release; on false nothing is left to
// release. If matricesJob is given and comes back with a pose, the job's bone matrices are not
// written yet and that matrices job has to run before the skinning.
bool SkinnedMeshRenderer::FillSkinJob(uint32_t channelMask, int options, SkinJob& job, SkinMatricesJob* matricesJob)
{
    m_NeedsSkinning = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return false;

    // Only the tail is cut, because a weight's position names its shape: weights 0.5, 0, 0.3, 0, 0
    // leave a count of 3 with the middle zero in place. The negated comparison also drops a
    // trailing NaN.
    int weights = int(std::min(m_BlendShapeWeights.size(), size_t(m_BlendShapeCount)));
    while (weights > 0 && !(m_BlendShapeWeights[size_t(weights - 1)] > kBlendWeightEpsilon))
        --weights;

    const int boneCount = int(mesh->GetBindPoses().size());
    bool skin, blend;
    if (boneCount < 1)
    {
        skin = false;
        blend = m_BlendShapeCount != 0;
    }
    else
    {
        // A negative index would read before the matrices: refused as an index past them is.
        if (mesh->GetMaxBoneIndex() >= boneCount || mesh->GetMinBoneIndex() < 0)
        {
            ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
            return false;
        }
        skin = !mesh->GetSkin().empty();
        // A skinned mesh needs the blend path only for a live weight. An unskinned one takes it
        // even with all weights at 0, as PrepareSkinBuffer refuses a mesh with neither skin nor
        // blend.
        blend = skin ? weights > 0 : m_BlendShapeCount != 0;
    }
    const PlayerSettings* player = GetPlayerSettings();
    // GPU skinning handles bones only, so a cloth, which needs the vertices on the CPU, or one
    // live blend shape moves the mesh to the CPU.
    const bool gpu = m_SkinnedCloth == nullptr && m_GPUSkinning != nullptr && player != nullptr &&
                     player->gpuSkinning && (options & kSkinAllowGPU) != 0 && skin && !blend;

    // Has to precede the next step, so that the added colours are part of the mask the buffer is
    // filled with.
    if ((channelMask & kColorBit) != 0 && !mesh->GetVertexData().HasChannel(kVertexChannelColor))
        mesh->EnsureColorChannel(channelMask);
    m_LastChannelMask = mesh->GetAvailableChannels();

    // Comes before the job's buffers are allocated, so a refusal has nothing to release.
    if (!PrepareSkinBuffer(skin, blend, gpu, options))
        return false;

    // The counts are set before AllocateSkinJobBuffers, which takes its sizes from the job.
    job.boneCount = skin ? boneCount : 0;
    job.blendShapeCount = blend ? weights : 0;
    job.vertexCount = int(mesh->GetVertexCount());
    job.useGPU = gpu;
    AllocateSkinJobBuffers(job);

    if (skin)
    {
        const int quality = GetEffectiveQuality();
        job.bonesPerVertex = quality;
        job.influences = mesh->GetSkinInfluence(quality);
        const Matrix4x4f space = GetSkinSpace(options);
        bool computed = false;
        if (matricesJob != nullptr && m_Bones.empty() && !mesh->GetBindPoses().empty())
        {
            // Without indices into the skeleton there is no source of bone matrices, so the
            // renderer is left out.
            if (m_SkeletonIndices.empty() && !BindAnimatorSkeleton())
            {
                ReleaseSkinJobBuffers(&job);
                return false;
            }
            IAnimation* animation = GetIAnimation();
            SkeletonPose* pose = animation != nullptr ? animation->GetSkeletonPose(BoundAnimator()) : nullptr;
            if (pose != nullptr)
            {
                // The pointers lead into this renderer, the mesh and the job's own block. None of
                // these may be rebound, resized or released until the matrices job has run.
                // Without a pose the matrices are computed right below instead.
                matricesJob->pose = pose;
                matricesJob->skeletonIndices = m_SkeletonIndices.data();
                matricesJob->space = space;
                matricesJob->boneCount = boneCount;
                matricesJob->bindPoses = mesh->GetBindPoses().data();
                matricesJob->output = job.boneMatrices;
                computed = true;
            }
        }
        if (!computed && !ComputeSkinMatrices(space, job.boneMatrices, boneCount))
        {
            ReleaseSkinJobBuffers(&job);
            return false;
        }
    }
    else
    {
        job.boneMatrices = nullptr;
        job.influences = nullptr;
    }
    if (blend && job.blendShapeCount > 0)
    {
        // The weights are copied into the job, so later changes to the renderer's weights do not
        // reach it; the shapes themselves are still read from the mesh.
        std::copy(m_BlendShapeWeights.begin(), m_BlendShapeWeights.begin() + job.blendShapeCount,
                  job.blendShapeWeights);
        job.blendShapes = &mesh->GetShapes();
    }

    const VertexData& vertices = mesh->GetVertexData();
    const StreamInfo& stream = vertices.GetStream(0);
    job.source = vertices.GetDataPtr() != nullptr ? vertices.GetDataPtr() + stream.offset : nullptr;
    job.inputStride = job.outputStride = stream.stride;
    if ((stream.channelMask & ~kSkinStreamChannels) != 0)
        ErrorString(FormatString("Skinned mesh stream should contain only positions, normals and tangents. "
                                 "channelMask was %x", stream.channelMask));
    // The layout checks below concern the CPU deformation alone.
    if (gpu)
        return true;
    const ChannelInfo& position = vertices.GetChannel(kVertexChannelPosition);
    const ChannelInfo& normal = vertices.GetChannel(kVertexChannelNormal);
    const ChannelInfo& tangent = vertices.GetChannel(kVertexChannelTangent);
    // The deformation reads and writes 32-bit floats of stream 0, positions first: a half or compact
    // layout (or a damaged file's) would be read wrongly and written past the stride.
    auto floatsInStream0 = [&](const ChannelInfo& channel, int components) {
        // The channel must also end within one vertex: a tangent at offset 24 needs 24 + 4 * 4 =
        // 40 bytes, which a stride of 40 allows and one of 36 does not.
        return channel.stream == 0 && channel.format == kVertexChannelFormatFloat && channel.dimension >= components &&
               int(channel.offset) + 4 * components <= int(stream.stride);
    };
    if (position.offset != 0 || !floatsInStream0(position, 3) || (normal.dimension != 0 && !floatsInStream0(normal, 3)) ||
        (tangent.dimension != 0 && !floatsInStream0(tangent, 4)))
    {
        ErrorStringObject("Skinned mesh positions, normals and tangents must be 32-bit floats in the first stream to be "
                          "skinned on the CPU; the mesh is not skinned.",
                          mesh->GetInstanceID());
        ReleaseSkinJobBuffers(&job);
        return false;
    }
    job.hasNormals = normal.dimension != 0;
    job.normalOffset = normal.offset;
    job.hasTangents = tangent.dimension != 0;
    job.tangentOffset = tangent.offset;
    // With a stride of 40, 1000 vertices take 40000 bytes. Without this option the destination
    // stays unset here: SubmitSkinJob passes m_SkinBuffer, and a bake sets its own.
    if (options & kSkinToCPUBuffer)
    {
        m_CPUSkinBuffer.resize_uninitialized(size_t(job.outputStride) * size_t(job.vertexCount));
        job.destination = m_CPUSkinBuffer.data();
    }
    return true;
}

// Makes sure m_SkinBuffer exists, suits the chosen path and holds the mesh's current data. A bake
// writes into its target, so no buffer is created or filled for it, and it can go on without a
// device.
bool SkinnedMeshRenderer::PrepareSkinBuffer(bool skin, bool blend, bool gpu, int options)
{
    if (!skin && !blend)
        return false;
    Mesh& mesh = *m_CachedMesh;
    const bool baking = (options & kSkinBaking) != 0;
    bool created = false;
    if (!IsGfxDevice())
        return baking;
    GfxDevice& device = GetGfxDevice();
    if (blend)
    {
        if (m_SkinBuffer == nullptr && !baking)
        {
            m_SkinBuffer = device.CreateVBO();
            if (m_SkinBuffer == nullptr)
                return false;
            m_SkinBuffer->SetVertexStreamMode(0, kStreamDynamic);
            m_SkinBuffer->SetIndicesDynamic(false);
            created = true;
        }
    }
    else
    {
        if (m_SkinBuffer != nullptr)
        {
            const bool dynamic = m_SkinBuffer->GetVertexStreamMode(0) == kStreamDynamic;
            // Equal values mean the wrong kind: a dynamic stream for GPU skinning, or a
            // non-dynamic one for the CPU. Clearing the destination in the skinning info makes
            // PrepareGPUSkinning set it up again for the new buffer.
            if (dynamic == gpu)
            {
                device.DeleteVBO(m_SkinBuffer);
                m_SkinBuffer = nullptr;
                if (m_GPUSkinning != nullptr)
                    m_GPUSkinning->SetDestVBO(nullptr);
            }
        }
        if (m_SkinBuffer == nullptr && !baking)
        {
            m_SkinBuffer = device.CreateVBO();
            if (m_SkinBuffer == nullptr)
                return false;
            created = true;
            if (gpu)
            {
                mesh.CopyToVBO(m_LastChannelMask, *m_SkinBuffer);
                return true;
            }
            m_SkinBuffer->SetVertexStreamMode(0, kStreamDynamic);
            m_SkinBuffer->SetIndicesDynamic(false);
        }
    }
    if (baking || m_SkinBuffer == nullptr)
        return true;
    if (gpu)
    {
        // m_MeshChanged stays set here, because PrepareGPUSkinning still needs it to send the
        // source vertices again and clears it afterwards.
        if (created || m_MeshChanged)
            mesh.CopyToVBO(m_LastChannelMask, *m_SkinBuffer);
    }
    else if (created || m_MeshChanged || m_SkinBuffer->IsVertexBufferLost())
    {
        // Supplies the indices and the streams that skinning does not touch; stream 0 is then
        // overwritten by the skinned vertices. On the CPU path nothing later reads m_MeshChanged,
        // so it is cleared at once.
        mesh.CopyToVBO(m_LastChannelMask, *m_SkinBuffer);
        m_MeshChanged = false;
    }
    return true;
}

// Adds to FillSkinJob what the GPU path needs; a CPU job passes through unchanged. The caller has
// the same duty to submit or release the job.
bool SkinnedMeshRenderer::PrepareGPUSkinning(uint32_t channelMask, int options, SkinJob& job,
                                             SkinMatricesJob* matricesJob)
{
    if (!FillSkinJob(channelMask, options, job, matricesJob))
        return false;
    if (!job.useGPU)
        return true;
    Mesh& mesh = *m_CachedMesh;
    // Source vertices and influences stay on the device between frames, so they are sent only for
    // a new destination or a changed mesh. In other frames just the bone matrices go over.
    if (m_GPUSkinning->GetDestVBO() == nullptr || m_MeshChanged)
    {
        VertexBufferData layout;
        mesh.GetVertexBufferData(layout, m_LastChannelMask);
        m_GPUSkinning->SetVertexCount(int(mesh.GetVertexCount()));
        m_GPUSkinning->SetChannelMap(layout.streams[0].channelMask);
        m_GPUSkinning->SetStride(job.outputStride);
        m_GPUSkinning->SetDestVBO(m_SkinBuffer);
        m_GPUSkinning->SetBonesPerVertex(job.bonesPerVertex);
        GetGfxDevice().UpdateSkinSourceData(m_GPUSkinning, job.source,
            static_cast<const BoneInfluence*>(mesh.GetSkinInfluence(job.bonesPerVertex)), m_MeshChanged);
    }
    job.gpuSkinning = m_GPUSkinning;
    m_MeshChanged = false;
    return true;
}

bool SkinnedMeshRenderer::SubmitSkinJob(SkinJob& job, bool isLastGPUJob, GPUFence fence, int options)
{
    GfxDevice& device = GetGfxDevice();
    if (job.useGPU)
    {
        device.UpdateSkinBonePoses(job.gpuSkinning, job.boneCount, job.boneMatrices);
        // The matrices have been handed over by now, so the job's block is not needed for the GPU
        // call that follows.
        ReleaseSkinJobBuffers(&job);
        device.SkinOnGPU(job.gpuSkinning, isLastGPUJob);
        device.GetFrameStats().AddSkinnedOnGPU(job.vertexCount);
        return true;
    }
    // The CPU job reads the mesh's vertices after this method may have returned. The fence lets
    // code that rewrites the mesh wait for it.
    if (m_CachedMesh != nullptr)
        m_CachedMesh->SetRenderFence(fence);
    // The device's copy takes over the job's block (or frees it).
    return device.SkinMesh(job, (options & kSkinToCPUBuffer) ? nullptr : m_SkinBuffer);
}

// Skins this one renderer outside the frame pass. Options of 0 keep the work on the CPU and aim it
// at m_SkinBuffer, and with no matrices job the bone matrices are computed before the submit.
// EndSkinning and EndOfSkinning run even if the preparation failed, to close what BeginSkinning
// opened.
bool SkinnedMeshRenderer::SkinNow(uint32_t channelMask)
{
    GfxDevice& device = GetGfxDevice();
    const GPUFence fence = device.NextFence();
    device.BeginSkinning(1);
    SkinJob job = MakeEmptySkinJob();
    const bool prepared = PrepareGPUSkinning(channelMask, 0, job, nullptr);
    if (prepared)
        SubmitSkinJob(job, false, fence, 0);
    device.EndSkinning();
    device.EndOfSkinning();
    return prepared;
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(bool renderersPass, dynamic_array<SkinnedMeshRenderer*>* out)
{
    const bool playing = IsWorldPlaying();
    const int options = renderersPass ? kSkinAllowGPU : (playing ? kSkinToCPUBuffer | kSkinRootPositionSpace
                                                                 : kSkinToCPUBuffer);
    PassScratch& scratch = GetPassScratch();
    ListElement& head = SkinnedList();
    size_t listed = 0;
    for (ListElement* node = head.GetNext(); node != &head; node = node->GetNext())
        ++listed;
    scratch.renderers.clear();
    scratch.jobs.clear();
    scratch.matrices.clear();
    scratch.renderers.reserve(listed);
    scratch.jobs.reserve(listed);
    scratch.matrices.reserve(listed);

    int matricesJobs = 0;
    int lastGPUJob = -1;
    for (ListElement* node = head.GetNext(); node != &head; node = node->GetNext())
    {
        SkinnedMeshRenderer& renderer = *static_cast<ListNode<SkinnedMeshRenderer>*>(node)->GetData();
        const bool clothPlaying = renderer.m_SkinnedCloth != nullptr && playing;
        // Splits the list between the two passes: the renderers' pass skips cloths in a playing
        // world, and the cloth pass skips everything else. A cloth in a world that is not playing
        // is thus skinned like an ordinary renderer.
        if (clothPlaying == renderersPass)
            continue;
        SkinJob& job = scratch.jobs.emplace_back(MakeEmptySkinJob());
        SkinMatricesJob& matrices = scratch.matrices.emplace_back();
        // Zeroed so that a null pose afterwards reliably means the bone matrices are already
        // computed.
        std::memset(&matrices, 0, sizeof(matrices));
        if (!renderer.PrepareGPUSkinning(renderer.m_LastChannelMask, options, job, &matrices))
        {
            scratch.jobs.pop_back();
            scratch.matrices.pop_back();
            continue;
        }
        scratch.renderers.push_back(&renderer);
        // Keeps the matrices array free of idle entries, as the loop that starts the jobs runs
        // through all of it.
        if (matrices.pose != nullptr)
            ++matricesJobs;
        else
            scratch.matrices.pop_back();
        // The job was just appended, so its index is the size less one. For jobs on GPU, CPU, GPU
        // and CPU the result is 2; without a GPU job it stays -1, which no index matches.
        if (job.useGPU)
            lastGPUJob = int(scratch.jobs.size()) - 1;
    }

    if (matricesJobs > 0)
    {
        JobScheduler* scheduler = GetJobScheduler();
        IAnimation* animation = GetIAnimation();
        IAnimation::SkinMatricesJobFunction function = animation ? animation->GetCalculateSkinMatricesJob() : nullptr;
        // Without a scheduler the jobs run here: the matrices must be written before the skinning.
        if (function != nullptr)
        {
            const JobGroupID group = scheduler != nullptr ? scheduler->CreateGroup(matricesJobs) : -1;
            // A job the scheduler does not accept runs right here, so each entry is computed
            // either way.
            for (SkinMatricesJob& matrices : scratch.matrices)
                if (group < 0 || !scheduler->AddJob(group, function, &matrices))
                    function(&matrices);
            // SubmitSkinJob reads the bone matrices, so all jobs of the group must be finished
            // first.
            if (group >= 0)
                scheduler->WaitGroup(group);
        }
    }

    if (!scratch.renderers.empty())
    {
        GfxDevice& device = GetGfxDevice();
        const GPUFence fence = device.NextFence();
        device.BeginSkinning(int(scratch.renderers.size()));
        for (size_t i = 0; i < scratch.renderers.size(); ++i)
            scratch.renderers[i]->SubmitSkinJob(scratch.jobs[i], int(i) == lastGPUJob, fence, options);
        device.EndSkinning();
        device.EndOfSkinning();
        // Comes after EndOfSkinning because the cloth reads the vertices that the submitted jobs
        // write. By now the jobs' blocks are gone; UploadToCloth uses just the offsets, the stride
        // and the flags.
        if (!renderersPass)
            for (size_t i = 0; i < scratch.renderers.size(); ++i)
                scratch.renderers[i]->UploadToCloth(scratch.jobs[i]);
        if (out != nullptr)
            out->assign(scratch.renderers.begin(), scratch.renderers.end());
    }
    else if (out != nullptr)
        out->clear();
}

void SkinnedMeshRenderer::UploadToCloth(const SkinJob& job)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || m_SkinnedCloth == nullptr || m_CPUSkinBuffer.empty())
        return;
    uint8_t* vertices = m_CPUSkinBuffer.data();
    // The channels are interleaved, so all three pointers share one stride: with a stride of 40
    // and normals at offset 12, the normal of vertex 2 starts at byte 92. A channel the mesh lacks
    // is passed as null.
    physics->UpdateSkinnedCloth(*m_SkinnedCloth, vertices, job.hasNormals ? vertices + job.normalOffset : nullptr,
                                job.hasTangents ? vertices + job.tangentOffset : nullptr, job.outputStride);
}

void SkinnedMeshRenderer::CopyCPUSkinToBuffers(const dynamic_array<SkinnedMeshRenderer*>& renderers)
{
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        if (renderer == nullptr || renderer->m_CPUSkinBuffer.empty() || renderer->m_SkinBuffer == nullptr)
            continue;
        VertexStreamData stream;
        if (!renderer->m_SkinBuffer->MapVertexStream(stream, 0))
            continue;
        // The mapped stream may be smaller than the CPU copy: 40000 bytes into 900 vertices of 40
        // bytes copies 36000. The lower limit of 0 keeps a negative vertex count from turning into
        // a huge unsigned size.
        const size_t bytes = std::min(renderer->m_CPUSkinBuffer.size(),
                                      size_t(stream.stride) * size_t(std::max(stream.vertexCount, 0)));
        std::memcpy(stream.buffer, renderer->m_CPUSkinBuffer.data(), bytes);
        renderer->m_SkinBuffer->UnmapVertexStream(0);
    }
}
