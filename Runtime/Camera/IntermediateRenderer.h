#pragma once
// Renderers made per draw call, without a game object: a mesh with its own matrix, material and layer,
// queued for the coming camera renders of the frame (one camera's, or every camera's through the culling
// scene). They come from a pool made at start-up and live until their list is cleared.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"

class Camera;

class IntermediateRenderer : public BaseRenderer, public IntermediateMeshUser
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    // Material, layer (32 and above become 0), shadows and the fixed transform; marks it visible.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Nerra::Material> material, int layer,
        bool castShadows, bool receiveShadows);

    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Nerra::Material> GetMaterial(int) const override { return m_Material; }
    // 1 << layer; 0 for a layer of 32 or more.
    uint32_t GetLayerMask() const { return m_Layer < 32 ? (1u << m_Layer) : 0u; }

    // Copies the block's values and names into the renderer's own block and hashes them.
    void SetPropertyBlock(const MaterialPropertyBlock& block);

protected:
    PPtr<Nerra::Material> m_Material;
    int m_Layer = 0;
    MaterialPropertyBlock m_OwnedProperties;
};

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    MeshIntermediateRenderer() = default;
    ~MeshIntermediateRenderer() override;

    // Memory from the "MeshIntermediateRenderer" pool.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    // Links into the mesh's users and clamps the submesh (negative or past the last becomes 0).
    void SetMesh(Mesh* mesh, int subMeshIndex);
    Mesh* GetMesh() const { return m_Mesh; }
    int GetMeshInstanceID() const override { return m_Mesh != nullptr ? m_Mesh->GetInstanceID() : 0; }
    int GetSubMeshIndex() const { return m_SubMeshIndex; }

    // Nothing once the mesh is gone.
    void Render(int subsetIndex, const Nerra::ChannelBindings& channels) override;
    void OnMeshDeleted() override;

private:
    Mesh* m_Mesh = nullptr;
    int m_SubMeshIndex = 0;
};

// Queues the mesh for the camera's coming render, or for every camera with a null camera; the node keeps
// the layer as given. A null mesh gives zero bounds and draws nothing.
IntermediateRenderer* DrawMeshIntermediate(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Nerra::Material> material,
    int layer, bool castShadows, bool receiveShadows, int subMeshIndex, Camera* camera);

// The pools "MeshIntermediateRenderer" and "SpriteIntermediateRenderer".
void CreateIntermediateRendererPools();
void DestroyIntermediateRendererPools();
