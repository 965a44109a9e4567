#pragma once
// The renderer component: owns the material slots and subset indices, keeps itself registered in the
// culling scene while it is enabled, renderable and its game object active, tracks when its bounds must
// be recomputed and answers the visibility callbacks. Concrete renderers supply the draw and the local
// bounds.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class Renderer;
class Transform;
struct MessageData;

// What a renderer asks of the LOD group that owns it.
class RendererLODGroup
{
public:
    // The renderer is going away.
    virtual void RemoveRenderer(Renderer& renderer) = 0;
    // The group's index and a mask with bit i set for every level i that lists the renderer.
    virtual void GetLODGroupIndexAndMask(const Renderer& renderer, int& index, uint32_t& mask) const = 0;

protected:
    ~RendererLODGroup() = default;
};

class Renderer : public Nerra::Component, public BaseRenderer
{
public:
    static constexpr int kClassID = ClassID::Renderer;

    Renderer(uint8_t type, MemoryLabel label);
    ~Renderer() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void ResetToContextDefaults() override { SetMaterialCount(1); }
    void SupportedMessagesChanged(uint32_t mask) override;
    void Deactivate(Nerra::DeactivateReason reason) override;

    // Message handlers, the identity transform and its clean-up.
    static void InitializeClass();
    static void CleanupClass();

    // Visibility callbacks of the culling scene: flag, event 0, "OnBecameVisible" / flag,
    // "OnBecameInvisible", event 1.
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetLayer() const override;
    void UpdateTransformInfo() override;
    // Computes the local bounds into the transform information; nothing by default.
    virtual void UpdateLocalAABB() {}
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    PPtr<Nerra::Material> GetMaterial(int index) const override { return m_Materials[size_t(index)]; }
    int GetOwnerInstanceID() const override { return GetGameObjectInstanceID(); }
    int GetSubsetIndex(int index) const override
    {
        return m_SubsetIndices.empty() ? index : int(m_SubsetIndices[size_t(index)]);
    }
    virtual void SetSubsetIndex(int index, int value);
    virtual void UpdateSceneRegistration();

    // The game object's Transform; for a statically batched renderer its batch root, else the identity.
    Transform& GetTransformForRendering() const;
    static Transform* GetIdentityTransform();

    void SetMaterialCount(int count);
    void SetMaterial(PPtr<Nerra::Material> material, int index) { m_Materials[size_t(index)] = material; }
    // The renderer's own instance of the slot's material (of the default material for an empty slot or
    // an index past the count), stored in the slot when it is new; the flag lets edit mode instance
    // without the warning.
    Nerra::Material* GetInstancedMaterial(int index, bool allowInEditMode);
    const dynamic_array<PPtr<Nerra::Material>>& GetMaterialArray() const { return m_Materials; }
    const dynamic_array<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void SyncSubsetIndices();
    void ClearSubsetIndices();
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool IsRenderable() const { return m_IsRenderable; }
    void SetRenderable(bool renderable);
    bool ShouldBeInScene() const;
    void RemoveFromScene();
    // Stores the node's bounds, flags, layer and LOD entry when registered.
    void UpdateSceneRecord();
    void SetInUpdateList(bool inList);
    bool IsInUpdateList() const { return m_UpdateListNode.IsInList(); }
    int GetSceneHandle() const { return m_SceneHandle; }
    // The culling scene calls it when it moves the renderer's node.
    void SetSceneHandle(int handle) { m_SceneHandle = handle; }
    bool IsVisible() const { return m_IsVisibleInScene; }
    // The LOD group that owns the renderer, or null.
    RendererLODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(RendererLODGroup* group) { m_LODGroup = group; }

    // Marks the local bounds dirty and queues the node for a bounds refresh once.
    void BoundsChanged();
    void OnTransformChanged(MessageData& data);
    void OnLayersChanged(MessageData& data);

    // The block this renderer owns, made on first use.
    MaterialPropertyBlock& GetOrCreateCustomProperties();

    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    uint32_t GetSortingLayerID() const { return m_SortingLayerID; }
    int16_t GetSortingLayerIndex() const { return m_SortingLayerIndex; }

    bool GetUseLightProbes() const { return m_UseLightProbes; }
    void SetUseLightProbes(bool value) { m_UseLightProbes = value; }
    Vector3f GetLightProbeAnchorPosition(const Vector3f& defaultPosition) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Nerra::Component::Transfer(transfer);
        transfer.Transfer(m_Enabled, "m_Enabled", 1);
        transfer.Transfer(m_CastShadows, "m_CastShadows");
        transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
        transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kLightmapMetaFlags);
        transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kLightmapMetaFlags | kVectorNodeFlag);
        transfer.Transfer(m_Materials, "m_Materials");
        transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
        transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
        transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
        transfer.Align();
        transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
        transfer.Align();
        transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
        transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
            m_SortingLayerIndex = int16_t(TagManager::GetSortingLayerIndexFromID(m_SortingLayerID));
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    static constexpr uint32_t kLightmapMetaFlags = 0x800001;
    static constexpr uint32_t kVectorNodeFlag = 0x200000;

    void UpdateSortingKey();

    int m_SceneHandle = -1;
    ListNode<Renderer> m_UpdateListNode;
    dynamic_array<PPtr<Nerra::Material>> m_Materials;
    dynamic_array<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    RendererLODGroup* m_LODGroup = nullptr;
    MaterialPropertyBlock* m_OwnedCustomProperties = nullptr;
    bool m_Enabled = true;
    bool m_IsRenderable = true;
    bool m_UseLightProbes = false;
    PPtr<Transform> m_LightProbeAnchor;
    int32_t m_LastLightProbeTetIndex = -1;
    uint32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayerIndex = 0;
};

// Registers in the culling scene every renderer on the update list; the list is detached first so
// renderers that re-link themselves during the walk are visited again next time.
void UpdateRenderersInUpdateList();

// The player loop step before culling and rendering: waits for the render jobs, then updates the list.
void PrepareRenderersForRender();
// The jobs a render waits for before the renderers are brought up to date (the particle systems' update
// jobs). The particle system class installs it at its initialisation and clears it (null) at clean-up.
void SetRenderJobsSync(void (*syncJobs)());

// Where a game object without a renderable renderer finds local bounds: its mesh filter's mesh, then its
// sprite renderer's sprite. A source answers false when the game object has no such component or it
// resolves to nothing; the classes owning those components set their source at class initialisation.
typedef bool (*LocalBoundsSource)(Nerra::GameObject& gameObject, AABB& local);
enum LocalBoundsSourceKind
{
    kMeshFilterBoundsSource,
    kSpriteBoundsSource,
    kLocalBoundsSourceCount
};
void SetLocalBoundsSource(LocalBoundsSourceKind kind, LocalBoundsSource source);

// World bounds of a game object's renderer (renderable and active, enabled or not), else the bounds of
// the first local bounds source that answers, moved by the Transform; false and the zero box otherwise.
bool CalculateWorldBounds(Nerra::GameObject& gameObject, AABB& result);
// The same in the game object's local space; the mesh filter's bounds are taken as they are and sprites
// are not asked.
bool GetGameObjectLocalBounds(Nerra::GameObject& gameObject, AABB& result);
