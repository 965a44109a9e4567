#pragma once
// The renderer of a particle system: draws its game object's system together with every descendant
// system that has no renderer of its own, as view-space quads written straight into dynamic-buffer
// chunks, alone or with the consecutive particle renderers of one material pass in one chunk. Its box
// comes from the systems' bounds at the end of each particle frame.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/ParticleSystem/ParticleQuads.h"
#include "Runtime/Renderers/Renderer.h"

class Mesh;
struct MessageData;
class ParticleSystem;
struct ParticleBuffer;
struct ParticleRenderData;

namespace Nerra
{
    struct BatchItem;
}

class ParticleSystemRenderer : public Renderer
{
public:
    static constexpr int kClassID = ClassID::ParticleSystemRenderer;
    static constexpr int kMeshCount = 4;

    explicit ParticleSystemRenderer(MemoryLabel label);
    ~ParticleSystemRenderer() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    // Max size 0 unless above 0; normal direction clamped to [0, 1].
    void CheckConsistency() override;
    void Reset() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateLocalAABB() override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    void Render(int subsetIndex, const Nerra::ChannelBindings& channels) override;
    float GetSortingFudge() const override { return m_Settings.sortingFudge; }
    int GetRenderMode() const override { return m_Settings.renderMode; }

    static void InitializeClass();
    static void CleanupClass() {}

    void GetLocalAABB(AABB& out) const { out = m_LocalBounds; }
    // The local box through the transform's position and rotation, without its scale.
    void GetWorldAABB(AABB& out) const;
    using BaseRenderer::GetWorldAABB;
    // Stores the box and queues the renderer's scene registration.
    void SetLocalBounds(const AABB& box);

    const ParticleRendererSettings& GetSettings() const { return m_Settings; }
    ParticleRendererSettings& GetSettings() { return m_Settings; }
    void SetRenderMode(int mode) { m_Settings.renderMode = mode; }
    void SetSortMode(int mode) { m_Settings.sortMode = mode; }
    void SetMaxParticleSize(float size) { m_Settings.maxParticleSize = size; }
    PPtr<Mesh> GetMeshReference(int slot) const { return m_Meshes[slot]; }
    void SetMeshReference(int slot, PPtr<Mesh> mesh) { m_Meshes[slot] = mesh; }

    // The usable meshes of the four references (exactly one sub-mesh), packed from slot 0, each with a
    // triangle-list copy of its indices; the renderer joins each mesh's user list once.
    void UpdateCachedMeshes();
    // A cached mesh going away leaves its slot empty; its index copy stays.
    void OnMeshDeleted(MessageData& data);
    Mesh* GetCachedMesh(int slot) const { return m_CachedMeshes[slot]; }
    const dynamic_array<uint16_t>& GetCachedIndices(int slot) const { return m_MeshIndices[slot]; }

    // A run of queued particle renderers of one material pass: consecutive renderers share a chunk while
    // their particles fit in one; a larger one draws alone in its own chunks.
    static void RenderMultiple(const Nerra::BatchItem* items, int count, const Nerra::ChannelBindings& channels);
    void RenderBatch(const Nerra::BatchItem* items, int count, const Nerra::ChannelBindings& channels) const override
    {
        RenderMultiple(items, count, channels);
    }
    // total particles of system and its drawn descendants: into destination when given (quads only),
    // else in chunks of the renderer's own.
    static void DrawParticles(ParticleSystem& system, ParticleSystemRenderer& renderer,
        const Nerra::ChannelBindings& channels, ParticleVertex* destination, size_t total);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Renderer::Transfer(transfer);
        transfer.Transfer(m_Settings.renderMode, "m_RenderMode");
        transfer.Transfer(m_Settings.maxParticleSize, "m_MaxParticleSize");
        transfer.Transfer(m_Settings.cameraVelocityScale, "m_CameraVelocityScale");
        transfer.Transfer(m_Settings.velocityScale, "m_VelocityScale");
        transfer.Transfer(m_Settings.lengthScale, "m_LengthScale");
        transfer.Transfer(m_Settings.sortingFudge, "m_SortingFudge");
        transfer.Transfer(m_Settings.normalDirection, "m_NormalDirection");
        transfer.Transfer(m_Settings.sortMode, "m_SortMode");
        transfer.Transfer(m_Meshes[0], "m_Mesh");
        transfer.Transfer(m_Meshes[1], "m_Mesh1");
        transfer.Transfer(m_Meshes[2], "m_Mesh2");
        transfer.Transfer(m_Meshes[3], "m_Mesh3");
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    static void RenderBatch(const Nerra::BatchItem* items, int count, size_t particles,
        const Nerra::ChannelBindings& channels);

    ParticleRendererSettings m_Settings;
    Mesh* m_CachedMeshes[kMeshCount] = {};
    ListNode<Object> m_MeshUserNodes[kMeshCount];
    dynamic_array<uint16_t> m_MeshIndices[kMeshCount];
    PPtr<Mesh> m_Meshes[kMeshCount];
    AABB m_LocalBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
};

// The walks over a system and the descendants its renderer draws: a descendant with a particle renderer
// of its own is skipped with its subtree, a child without a system ends its branch.
size_t CountParticlesRecursive(ParticleSystem& system, bool isRoot = true);
void EnableAxisOfRotationRecursive(ParticleSystem& system, bool isRoot = true);
// Appends each system's particles to target at offset (in world space) with their colours, sizes and
// frames; offset ends past the last one.
void GatherParticlesRecursive(size_t& offset, ParticleBuffer& target, ParticleRenderData& renderData,
    ParticleSystem& system, bool isRoot, bool withAxis);
// The union of the systems' boxes in the space of the renderer at rootPosition and rootRotation: world-space
// systems' boxes are brought into it, local-space ones are taken as they are.
void AccumulateSystemBounds(ParticleSystem& system, MinMaxAABB& box, bool isRoot, const Vector3f& rootPosition,
    const Quaternionf& rootRotation);
// The end of a system's particle frame: its renderer, if any, takes the box of what it draws.
void UpdateParticleRendererBounds(ParticleSystem& system);
// The mesh particles of a draw: buffer's particles as copies of the renderer's cached meshes in batches of
// their own chunks, drawn at localToWorld with the view; a refused chunk ends the draw.
void DrawMeshParticles(const ParticleSystemRenderer& renderer, const ParticleBuffer& buffer,
    const ParticleRenderData& renderData, const Matrix4x4f& localToWorld, const Matrix4x4f& view,
    const Nerra::ChannelBindings& channels);

// Whether the system's game object has a particle renderer drawing meshes.
bool UsesMeshParticles(const ParticleSystem& system);
