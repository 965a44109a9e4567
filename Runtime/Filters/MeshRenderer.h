#pragma once
// The renderer of the mesh its game object's MeshFilter hands it, one submesh per material slot. Keeps a
// scaled copy of the mesh for non-uniformly scaled transforms, takes part in static batching through its
// subset indices and draws runs of queued items as one static or dynamic batch.

#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;
struct MessageData;

namespace Nerra
{
    struct BatchItem;
}

class MeshRenderer : public Renderer
{
public:
    static constexpr int kClassID = ClassID::MeshRenderer;

    explicit MeshRenderer(MemoryLabel label);
    ~MeshRenderer() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void Deactivate(Nerra::DeactivateReason reason) override;
    void UpdateLocalAABB() override;
    void SetSubsetIndex(int index, int value) override;
    void Render(int subsetIndex, const Nerra::ChannelBindings& channels) override;
    // With subset indices: the combined mesh's instance id; else 0.
    int GetStaticBatchKey() const override;
    int GetMeshID() const override;
    int GetMeshInstanceID() const override;

    static void InitializeClass();
    static void CleanupClass() {}

    void SetSharedMesh(PPtr<Mesh> mesh);
    void SetSharedMesh(Mesh* mesh);
    PPtr<Mesh> GetSharedMeshPPtr() const { return m_Mesh; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // Resolves the mesh reference again and joins that mesh's users.
    void UpdateCachedMesh();
    // The mesh to draw: the scaled copy under non-uniform scale, else the cached mesh; null without one.
    Mesh* GetMeshForRendering();
    Mesh* GetScaledMesh() const { return m_ScaledMesh; }
    void DestroyScaledMesh();

    // Draws count queued mesh items of one pass: runs of one static batch key, transform type, topology
    // and buffer as one static batch; runs of small meshes as one dynamic batch; the rest item by item.
    static void RenderMultiple(const Nerra::BatchItem* items, int count, const Nerra::ChannelBindings& channels);
    void RenderBatch(const Nerra::BatchItem* items, int count, const Nerra::ChannelBindings& channels) const override
    {
        RenderMultiple(items, count, channels);
    }

    void OnTransformChanged(MessageData& data);
    void OnDidModifyMeshBounds(MessageData& data);
    void OnDidModifyMeshDelete(MessageData& data);
    void OnDidModifyMesh(MessageData& data);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Renderer::Transfer(transfer); }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    ListNode<Object> m_MeshUserNode;
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_Mesh;
    Mesh* m_ScaledMesh = nullptr;
    Matrix4x4f m_ScaledMeshMatrix;
    bool m_ScaledMeshDirty = true;
    bool m_MeshWasModified = false;
};

namespace Nerra
{
    // Whether a mesh of vertexCount vertices of the mask is small enough to move on the CPU.
    bool CanDynamicBatch(const Mesh& mesh, uint32_t channelMask, int vertexCount);
}
