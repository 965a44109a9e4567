#pragma once
// Draws the simulated mesh of the interactive cloth on its game object from one dynamic vertex buffer,
// refilled when the cloth has fresh results or a pass needs channels the buffer lacks. The cloth's
// vertices are in world space, so the renderer draws with the identity world matrix; its bounds follow
// the simulated positions, and it can pause the cloth's simulation while it is out of view.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Renderers/Renderer.h"

#include <cstdint>

namespace Nerra
{
    class Cloth;
    class VBO;
}

class ClothRenderer : public Renderer
{
public:
    static constexpr int kClassID = ClassID::ClothRenderer;

    explicit ClothRenderer(MemoryLabel label);
    ~ClothRenderer() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateTransformInfo() override;
    // Every material draws the whole cloth: the subset is ignored.
    void Render(int subsetIndex, const Nerra::ChannelBindings& channels) override;

    // Takes the cloth's fresh results (they are then used) and recomputes the bounds.
    void UpdateClothVertices();
    void UpdateAABB();
    // Refills the buffer with the requested channels that the cloth can supply.
    void UpdateVBO(uint32_t requestedChannels);

    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
    void SetPauseWhenNotVisible(bool value) { m_PauseWhenNotVisible = value; }
    bool GetPausedWhileInvisible() const { return m_PausedWhileInvisible; }
    uint32_t GetChannelsInVBO() const { return m_ChannelsInVBO; }
    uint32_t GetUnavailableChannels() const { return m_UnavailableChannels; }
    const AABB& GetAABB() const { return m_AABB; }
    Nerra::VBO* GetVBO() const { return m_VBO; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Renderer::Transfer(transfer);
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    // The game object's interactive cloth (class 160 or derived), or null.
    Nerra::Cloth* FindCloth() const;
    void WriteVertices(const Nerra::Cloth& cloth, uint32_t channels, uint8_t* out) const;
    void DeleteVBO();

    Nerra::VBO* m_VBO = nullptr;
    uint32_t m_ChannelsInVBO = 0;
    uint32_t m_UnavailableChannels = 0;
    AABB m_AABB = AABB(Vector3f::zero(), Vector3f::zero());
    bool m_PauseWhenNotVisible = true;
    bool m_PausedWhileInvisible = false;
    bool m_AABBDirty = true;
};
