#pragma once
// The renderer of one sprite with a tint. The sprite's texture reaches the shader through the renderer's
// property block, so every sprite renderer can share the built-in sprite material; the sprite's vertices
// are baked each draw into the device's dynamic buffer, one at a time or many per batch.

#include "Runtime/Math/Color.h"
#include "Runtime/Renderers/Renderer.h"

#include <cstdint>

class Sprite;

namespace Nerra
{
    struct BatchItem;
}

class SpriteRenderer : public Renderer
{
public:
    static constexpr int kClassID = ClassID::SpriteRenderer;
    // A batch run never holds more indices than this.
    static constexpr int kMaxBatchIndices = 2048;

    explicit SpriteRenderer(MemoryLabel label);
    ~SpriteRenderer() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    // One material slot holding the default sprite material (none while it is not loaded).
    void ResetToContextDefaults() override;
    // The transform's matrix with the non-uniform type bits forced and no scale taken out; world bounds
    // are the local box's corners moved by it.
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    // Draws the sprite at the world matrix already given to the device; the subset is ignored.
    void Render(int subsetIndex, const Nerra::ChannelBindings& channels) override;

    // Binding, default material callback, bounds source; their clean-up.
    static void InitializeClass();
    static void CleanupClass();
    // Keeps the built-in "Sprites-Default.mat"; run once the graphics are up.
    static void LoadDefaultSpriteMaterial();
    static Nerra::Material* GetDefaultSpriteMaterial();

    // Runs of queued sprite items of one pass, each run of at most kMaxBatchIndices indices (a larger
    // sprite alone) drawn as one dynamic batch with the first renderer's property block.
    static void RenderMultiple(const Nerra::BatchItem* items, int count, const Nerra::ChannelBindings& channels);
    void RenderBatch(const Nerra::BatchItem* items, int count, const Nerra::ChannelBindings& channels) const override
    {
        RenderMultiple(items, count, channels);
    }

    // Nothing when it is the sprite already set; else stores it, marks the bounds and updates the
    // texture properties.
    void SetSprite(PPtr<Sprite> sprite);
    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }

    // "_MainTex" and "_MainTex_TexelSize" of the sprite's texture into the property block, then the
    // block's hash; nothing without a sprite.
    void UpdateSpriteProperties();
    // Index and vertex counts of the sprite; 0 and 0 without one or without a whole index.
    void GetGeometryCounts(int& indexCount, int& vertexCount) const;
    // The sprite's packed vertices and indices; both null without a sprite or indices.
    void GetGeometry(const uint8_t*& vertices, const uint16_t*& indices) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    static void RenderBatch(const Nerra::BatchItem* items, int count, int indexTotal, int vertexTotal,
                            const Nerra::ChannelBindings& channels);

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
};

template<class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
}

namespace Nerra
{
    // Position, colour and UV, plus the normal and the tangent when the pass asks for them (a tangent
    // only with a normal: the sprite kernels write none alone).
    uint32_t GetSpriteVertexChannels(const ChannelBindings& channels);
    // The tint as bytes: to linear first in linear colour space, each channel clamped to 0..1 (NaN to 0),
    // times 255 plus 0.5, truncated.
    ColorRGBA32 ConvertColorToActiveColorSpace(const ColorRGBAf& color);
}
