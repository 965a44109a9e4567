#pragma once
// The renderer of a mesh, and the batch routine that draws a run of them queued for one pass.

#include "Runtime/Filters/Renderer.h"

class Mesh;

namespace Nerra
{
    struct BatchItem;
}

class MeshRenderer : public Renderer
{
public:
    MeshRenderer() : Renderer(kMeshRenderer) {}

    void SetSharedMesh(Mesh* mesh) { m_Mesh = mesh; }
    Mesh* GetSharedMesh() const { return m_Mesh; }
    // Marks the mesh as the combined mesh of a static batch: renderers of one combined mesh are drawn
    // as one static batch, in the space of the first one.
    void SetStaticBatched(bool staticBatched) { m_StaticBatched = staticBatched; }
    // Equal non-zero keys share a static batch; 0 for a renderer that is not statically batched.
    uintptr_t GetStaticBatchKey() const { return m_StaticBatched ? reinterpret_cast<uintptr_t>(m_Mesh) : 0; }

    void Render(int subsetIndex, const Nerra::ChannelBindings& channels) override;

private:
    Mesh* m_Mesh = nullptr;
    bool m_StaticBatched = false;
};

namespace Nerra
{
    // Draws count queued mesh items of one pass: runs of one static batch key, transform type, topology
    // and buffer as one static batch; runs of small meshes (below 65536 vertices and at most 32000
    // indices together, never line strips) as one dynamic batch; everything else item by item.
    void MeshBatchRoutine(const BatchItem* items, int count, const ChannelBindings& channels);

    // Whether a mesh of vertexCount vertices of the mask is small enough to move on the CPU.
    bool CanDynamicBatch(const Mesh& mesh, uint32_t channelMask, int vertexCount);
}
