/*
 * Keeps each renderer's entry in the culling scene in step with its state. Setters and message
 * handlers only mark bounds dirty, patch an existing node or link the renderer into a process-wide
 * update list; adding to the scene waits until PrepareRenderersForRender walks that list, while
 * removal happens at once. A scene handle of -1 means unregistered, and most paths branch on it.
 * An empty subset table means the renderer follows its own Transform, a filled one that it is
 * drawn from its static batch root. The last functions work out bounds for a game object, with or
 * without a renderer.
 */
#include "Runtime/Renderers/Renderer.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Renderer, "Renderer")

namespace
{
    const int kEventBecameVisible = 0;
    const int kEventLeftScene = 1;
    const uint32_t kIdentityHideFlags = 13;
    const int kAwakeFromCode = 4;

    // Lives for the whole process: a renderer destroyed at exit unlinks from a live list.
    ListElement& UpdateList()
    {
        // Circular list with a bare head: it is empty when the head's next element is the head
        // itself, the test used by the clean-up and the walk.
        static ListElement* head = new ListElement;
        return *head;
    }

    Nerra::GameObject* g_IdentityObject = nullptr;
    // Kept beside the pointer so that a destroyed object can be detected by looking up its ID,
    // without touching the old pointer.
    int g_IdentityInstanceID = 0;
    void (*g_SyncRenderJobs)() = nullptr;
}

Renderer::Renderer(uint8_t type, MemoryLabel label)
    : Nerra::Component(label), BaseRenderer(type), m_UpdateListNode(this), m_Materials(label), m_SubsetIndices(label)
{
}

Renderer::~Renderer()
{
    // The group holds a reference to this renderer, so it is told first, while the object is still
    // whole.
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveRenderer(*this);
    m_LODGroup = nullptr;
    ThreadSharedObject::Release(m_OwnedCustomProperties);
    m_OwnedCustomProperties = nullptr;
    // May point at the owned block released just above, so it is cleared with it.
    m_CustomProperties = nullptr;
    // A renderer destroyed without being deactivated must not leave its node behind.
    if (m_SceneHandle != -1 && GetCullingScene() != nullptr)
        GetCullingScene()->RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    m_UpdateListNode.RemoveFromList();
}

void Renderer::InitializeClass()
{
    // Without a message registry there is nothing to register with; transform and layer changes
    // then do not reach the handlers through it.
    if (HasMessageRegistry())
    {
        RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
            &MemberMessageHandler<Renderer, &Renderer::OnTransformChanged>, MessageIdentifier::kIntParameter);
        RegisterMessageHandler(kClassID, Messages::kOnLayersChanged,
            &MemberMessageHandler<Renderer, &Renderer::OnLayersChanged>, 0);
    }
}

void Renderer::CleanupClass()
{
    // The identity transform lives as long as the process; clean-up only forgets it.
    g_IdentityObject = nullptr;
    ListElement& head = UpdateList();
    // Unlinks the nodes without deleting them, since each one is a member of its renderer. Every
    // removal moves the head's next element on, so the loop ends with an empty list.
    while (head.GetNext() != &head)
        head.GetNext()->RemoveFromList();
}

Transform* Renderer::GetIdentityTransform()
{
    // A single level load destroys every game object it does not keep, this one too: made again then.
    if (g_IdentityObject != nullptr && Object::FindLoadedObject(g_IdentityInstanceID) != g_IdentityObject)
        g_IdentityObject = nullptr;
    if (g_IdentityObject == nullptr)
    {
        // Built by hand in the order reset, add Transform, reset that, then awake both, so that
        // neither object awakes with unset fields.
        Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(
            Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        AddComponentUnchecked(*gameObject, ClassID::Transform, nullptr, nullptr);
        gameObject->GetTransformPtr()->Reset();
        gameObject->AwakeAfterLoad(kAwakeFromCode);
        gameObject->GetTransformPtr()->AwakeAfterLoad(kAwakeFromCode);
        gameObject->SetHideFlags(kIdentityHideFlags);
        g_IdentityObject = gameObject;
        g_IdentityInstanceID = gameObject->GetInstanceID();
    }
    return g_IdentityObject->GetTransformPtr();
}

void Renderer::AwakeAfterLoad(int awakeMode)
{
    Nerra::Component::AwakeAfterLoad(awakeMode);
    // Modes with bit 0 set skip this step. Mode 4, used for the identity object above, has the bit
    // clear and would run it.
    if ((awakeMode & 1) == 0)
        SetRenderable(m_IsRenderable);
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    // Looks only at the game object, not at the enabled flag. A disabled renderer may therefore be
    // listed, and UpdateSceneRegistration turns it away.
    SetInUpdateList(gameObject != nullptr && gameObject->IsActive());
    // Loading writes the order and the layer index straight into the fields, bypassing
    // SetSortingOrder, so the packed key is rebuilt here.
    UpdateSortingKey();
}

void Renderer::CheckConsistency()
{
    Nerra::Component::CheckConsistency();
    // The materials and the subset table are loaded as separate arrays and may differ in length;
    // GetSubsetIndex indexes the table by material slot.
    SyncSubsetIndices();
}

void Renderer::SupportedMessagesChanged(uint32_t mask)
{
    // An unregistered renderer needs nothing here, because UpdateSceneRecord reads the mask when
    // it registers.
    if (m_SceneHandle != -1)
        GetCullingScene()->GetNode(m_SceneHandle).needsWillRenderObject = Nerra::WantsWillRenderCallback(mask);
}

void Renderer::Deactivate(Nerra::DeactivateReason)
{
    RemoveFromScene();
    SetInUpdateList(false);
}

void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    // The event goes out before the message, so no member is used after scripts have run.
    InvokeEvent(kEventBecameVisible);
    MessageData data;
    SendMessage(Messages::kOnBecameVisible, data);
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    // Read before the message, because the object may no longer exist afterwards.
    const int instanceID = GetInstanceID();
    MessageData data;
    SendMessage(Messages::kOnBecameInvisible, data);
    // A script may have destroyed this renderer from the message.
    if (Object::FindLoadedObject(instanceID) != this)
        return;
    InvokeEvent(kEventLeftScene);
}

int Renderer::GetLayer() const
{
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
}

Transform& Renderer::GetTransformForRendering() const
{
    // A filled subset table marks a statically batched renderer, whose vertices are already in the
    // space of the batch root.
    if (m_SubsetIndices.empty())
    {
        // A renderer not on a game object (or one without a transform) draws untransformed.
        Nerra::GameObject* gameObject = GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
        return transform != nullptr ? *transform : *GetIdentityTransform();
    }
    if (Transform* root = m_StaticBatchRoot)
        return *root;
    return *GetIdentityTransform();
}

void Renderer::UpdateTransformInfo()
{
    Transform& transform = GetTransformForRendering();
    TransformInfo& info = m_TransformInfo;
    if (m_TransformDirty)
    {
        info.invScale = 1.0f;
        info.transformType = transform.GetLocalToWorldMatrixAndType(info.worldMatrix);
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // Must come before the branch below, which replaces worldMatrix with one that lacks the
    // non-uniform scale.
    info.worldAABB = TransformAABB(info.localAABB, info.worldMatrix);
    if (info.transformType != NoScale)
    {
        Matrix4x4f scale;
        float uniformScale = 1.0f;
        const int type = transform.GetLocalToWorldMatrixNoNonUniformScale(info.worldMatrix, scale, uniformScale);
        // A uniform scale of 2 gives 0.5 here.
        info.invScale = 1.0f / uniformScale;
        if (type & NonUniformScale)
        {
            // The local bounds describe the scaled geometry in the unscaled frame.
            UpdateLocalAABB();
            // The scale taken out of the matrix goes into the box instead. With a scale of (2, 1,
            // 1), a box with extents (1, 1, 1) becomes (2, 1, 1).
            info.localAABB = TransformAABB(info.localAABB, scale);
        }
    }
}

void Renderer::SetSubsetIndex(int index, int value)
{
    // The first override creates the whole table, starting from slot i drawing subset i. With
    // three materials, SetSubsetIndex(1, 5) on an empty table gives 0, 5, 2. An index out of range
    // writes no value, but the table stays and the renderer counts as batched from then on.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize_uninitialized(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (index >= 0 && size_t(index) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(index)] = uint32_t(value);
    BoundsChanged();
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || size_t(count) == m_Materials.size())
        return;
    m_Materials.resize_initialized(size_t(count));
    // Comes after the resize, because it takes the new length from the material array.
    SyncSubsetIndices();
    BoundsChanged();
}

Nerra::Material* Renderer::GetInstancedMaterial(int index, bool allowInEditMode)
{
    Nerra::Material* material = index >= 0 && index < GetMaterialCount() ? GetMaterial(index) : nullptr;
    Nerra::Material* instance = Nerra::GetInstantiatedMaterial(material, this, allowInEditMode);
    // Nothing to store when the slot already holds its own instance; a negative index has no slot
    // to store it in.
    if (instance == material || index < 0)
        return instance;
    // Grows the array if needed and never shrinks it: index 3 with two materials makes four slots,
    // leaving slot 2 empty.
    SetMaterialCount(std::max(GetMaterialCount(), index + 1));
    SetMaterial(PPtr<Nerra::Material>(instance), index);
    return instance;
}

void Renderer::SyncSubsetIndices()
{
    // An empty table stays empty, or a renderer that is not batched would turn into a batched one.
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize_uninitialized(m_Materials.size());
    // Runs only when the table grew: going from 2 to 4 slots appends 2 and 3, while shrinking just
    // drops the tail.
    for (size_t i = old; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = uint32_t(i);
    BoundsChanged();
}

void Renderer::ClearSubsetIndices()
{
    // From here on slots map to themselves and GetTransformForRendering goes back to the game
    // object's own Transform.
    m_SubsetIndices.clear();
    BoundsChanged();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passes the unchanged flag back in to have the scene membership worked out again.
    SetRenderable(m_IsRenderable);
}

bool Renderer::ShouldBeInScene() const
{
    if (!m_Enabled || !m_IsRenderable)
        return false;
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void Renderer::SetRenderable(bool renderable)
{
    m_IsRenderable = renderable;
    const bool should = ShouldBeInScene();
    if (should == (m_SceneHandle != -1))
        return;
    // Only queued here; the next walk of the update list does the registration.
    if (should)
        SetInUpdateList(true);
    else
    {
        RemoveFromScene();
        SetInUpdateList(false);
        InvokeEvent(kEventLeftScene);
    }
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    const bool wasVisible = m_IsVisibleInScene;
    if (CullingScene* scene = GetCullingScene())
        scene->RemoveRenderer(m_SceneHandle);
    // Cleared before the callback, so a script that disables the renderer from its message finds
    // it already out of the scene and does not remove it twice.
    m_SceneHandle = -1;
    if (wasVisible)
        RendererBecameInvisible();
}

void Renderer::UpdateSceneRegistration()
{
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    if (m_SceneHandle == -1)
    {
        m_SceneHandle = GetCullingScene()->AddRenderer(*this);
        // Refused while culling runs: back on the list, so the next walk registers it.
        if (m_SceneHandle == -1)
        {
            SetInUpdateList(true);
            return;
        }
    }
    UpdateSceneRecord();
}

void Renderer::UpdateSceneRecord()
{
    if (m_SceneHandle == -1)
        return;
    CullingScene& scene = *GetCullingScene();
    scene.GetBounds(m_SceneHandle) = GetWorldAABB();
    SceneNode& node = scene.GetNode(m_SceneHandle);
    // Bounds have just been stored, so a later BoundsChanged must be able to queue the handle
    // again.
    node.queuedForBoundsUpdate = false;
    node.needsWillRenderObject = Nerra::WantsWillRenderCallback(GetGameObject().GetMessageMask());
    node.layer = GetLayer();
    // Group 0 with mask 0 stands for a renderer without a LOD group.
    int group = 0;
    uint32_t mask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(*this, group, mask);
    node.lodGroup = group;
    node.lodMask = mask;
}

void Renderer::SetInUpdateList(bool inList)
{
    if (inList)
    {
        // Inserting before the head of a circular list appends at its end, so renderers are
        // visited in the order they were queued.
        if (!m_UpdateListNode.IsInList())
            m_UpdateListNode.InsertBefore(UpdateList());
    }
    else
        m_UpdateListNode.RemoveFromList();
}

void Renderer::BoundsChanged()
{
    m_BoundsDirty = true;
    // While unregistered the dirty flag is enough, since registering stores the world bounds
    // anyway.
    if (m_SceneHandle == -1)
        return;
    CullingScene& scene = *GetCullingScene();
    SceneNode& node = scene.GetNode(m_SceneHandle);
    if (!node.queuedForBoundsUpdate)
    {
        scene.AddDirtyHandle(m_SceneHandle);
        node.queuedForBoundsUpdate = true;
    }
}

void Renderer::OnTransformChanged(MessageData&)
{
    // The bounds are marked as well, because the world box depends on the matrix.
    m_TransformDirty = true;
    BoundsChanged();
}

void Renderer::OnLayersChanged(MessageData&)
{
    if (m_SceneHandle != -1)
        GetCullingScene()->GetNode(m_SceneHandle).layer = GetLayer();
}

MaterialPropertyBlock& Renderer::GetOrCreateCustomProperties()
{
    if (m_OwnedCustomProperties == nullptr)
        m_OwnedCustomProperties = new MaterialPropertyBlock();
    // Replaces whatever block was in use, even when the owned one already exists.
    m_CustomProperties = m_OwnedCustomProperties;
    return *m_OwnedCustomProperties;
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    UpdateSortingKey();
}

void Renderer::UpdateSortingKey()
{
    // Order in the upper 16 bits, layer index in the lower: order 2 and layer 3 give 0x00020003.
    // The uint16_t casts stop sign extension, without which a layer index of -1 would overwrite
    // the order bits.
    m_SortingKey = int32_t((uint32_t(uint16_t(m_SortingOrder)) << 16) | uint32_t(uint16_t(m_SortingLayerIndex)));
}

Vector3f Renderer::GetLightProbeAnchorPosition(const Vector3f& defaultPosition) const
{
    if (Transform* anchor = m_LightProbeAnchor)
        return anchor->GetPosition();
    return defaultPosition;
}

void UpdateRenderersInUpdateList()
{
    // Detach the whole list first: renderers that re-link during the walk wait for the next one.
    ListElement& head = UpdateList();
    if (head.GetNext() == &head)
        return;
    ListElement detached;
    // The local head joins the ring and the real head leaves it: head, A, B becomes detached, A,
    // B, and the real head is left empty for new entries.
    detached.InsertAfter(head);
    head.RemoveFromList();
    while (detached.GetNext() != &detached)
    {
        ListElement* element = detached.GetNext();
        // Unlinked before the call, so that a refused registration can link it into the live list
        // again.
        element->RemoveFromList();
        static_cast<ListNode<Renderer>*>(element)->GetData()->UpdateSceneRegistration();
    }
}

void SetRenderJobsSync(void (*syncJobs)())
{
    g_SyncRenderJobs = syncJobs;
}

void PrepareRenderersForRender()
{
    if (g_SyncRenderJobs != nullptr)
        g_SyncRenderJobs();
    // UpdateSceneRegistration uses the culling scene without checking it, so the walk is skipped
    // when there is none.
    if (GetCullingScene() == nullptr)
        return;
    UpdateRenderersInUpdateList();
}

namespace
{
    Renderer* FindRenderableRenderer(Nerra::GameObject& gameObject)
    {
        Renderer* renderer = static_cast<Renderer*>(gameObject.GetComponentDerived(ClassID::Renderer));
        // The enabled flag is not looked at, so a disabled renderer still supplies bounds.
        if (renderer == nullptr || !renderer->IsRenderable() || !gameObject.IsActive())
            return nullptr;
        return renderer;
    }

    LocalBoundsSource g_LocalBoundsSources[kLocalBoundsSourceCount] = {};

    bool AskLocalBoundsSource(LocalBoundsSourceKind kind, Nerra::GameObject& gameObject, AABB& local)
    {
        const LocalBoundsSource source = g_LocalBoundsSources[kind];
        return source != nullptr && source(gameObject, local);
    }
}

void SetLocalBoundsSource(LocalBoundsSourceKind kind, LocalBoundsSource source)
{
    g_LocalBoundsSources[kind] = source;
}

bool CalculateWorldBounds(Nerra::GameObject& gameObject, AABB& result)
{
    if (Renderer* renderer = FindRenderableRenderer(gameObject))
    {
        result = renderer->GetWorldAABB();
        return true;
    }
    AABB local;
    Transform* transform = gameObject.GetTransformPtr();
    // The sprite source is asked only when the mesh filter source gave no answer.
    if (transform != nullptr && (AskLocalBoundsSource(kMeshFilterBoundsSource, gameObject, local) ||
                                 AskLocalBoundsSource(kSpriteBoundsSource, gameObject, local)))
    {
        Matrix4x4f localToWorld;
        transform->GetLocalToWorldMatrix(localToWorld);
        result = TransformAABB(local, localToWorld);
        return true;
    }
    result = AABB(Vector3f::zero(), Vector3f::zero());
    return false;
}

bool GetGameObjectLocalBounds(Nerra::GameObject& gameObject, AABB& result)
{
    Transform* transform = gameObject.GetTransformPtr();
    Renderer* renderer = FindRenderableRenderer(gameObject);
    if (renderer != nullptr && transform != nullptr)
    {
        // The result is dropped; the call is made for its effect on the transform information read
        // below.
        renderer->GetWorldAABB();
        Matrix4x4f worldToLocal;
        transform->GetWorldToLocalMatrix(worldToLocal);
        // Goes from the renderer's frame to world and on to the game object's frame. The two
        // frames differ for a batched renderer, whose matrix comes from the batch root.
        const Matrix4x4f matrix = worldToLocal * renderer->GetTransformInfo().worldMatrix;
        result = TransformAABB(renderer->GetTransformInfo().localAABB, matrix);
        return true;
    }
    if (AskLocalBoundsSource(kMeshFilterBoundsSource, gameObject, result))
        return true;
    result = AABB(Vector3f::zero(), Vector3f::zero());
    return false;
}
