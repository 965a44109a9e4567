#pragma once
// A terrain made solid: one height-field shape from the heightmap of its terrain data, shared through the
// kit's height field, and while the world plays one static capsule actor per tree whose prefab has a capsule
// collider. It reaches the heightmap's physics side through the terrain manager.

#include <vector>

#include "Runtime/Physics/Collider.h"
#include "Runtime/Terrain/Heightmap.h"

class TerrainData;

class TerrainCollider : public Collider
{
public:
    static constexpr int kClassID = ClassID::TerrainCollider;

    explicit TerrainCollider(MemoryLabel label);
    ~TerrainCollider() override;

    int GetClassID() const override { return kClassID; }

    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    bool SupportsMaterial() const override { return false; }
    void Create(const Rigidbody* ignore) override;
    // The transform's scale is not used.
    bool ScaleChanged() override { return false; }
    void DetachFromRigidbody() override;
    void TransformChanged(uint32_t mask) override;
    // The shape at the transform's world position, unrotated.
    void UpdateStaticPose() override;
    void CreateTreeColliders();

    const PPtr<TerrainData>& GetTerrainData() const { return m_TerrainData; }
    void SetTerrainData(const PPtr<TerrainData>& data) { m_TerrainData = data; }
    bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
    void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }
    const std::vector<NxShape*>& GetTreeShapes() const { return m_TreeShapes; }
    bool IsLinkedToHeightmap() const { return m_HeightmapNode.IsLinked(); }

    void OnTerrainChanged(MessageData& data);

private:
    PPtr<TerrainData> m_TerrainData;
    bool m_CreateTreeColliders;
    HeightmapListenerNode m_HeightmapNode;
    std::vector<NxShape*> m_TreeShapes;
};

template<class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
}
