/*
 * Collects consecutive draws that share a bindings object and renderer kind, so that they can be
 * handed over as one batch. Add closes the current run when either changes, then queues the item
 * or draws it on the spot; Flush submits the run and resets the state. The last run is submitted
 * only by an explicit Flush, as the destructor draws nothing.
 */
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Renderers/BaseRenderer.h"

namespace Nerra
{
    namespace
    {
        const size_t kReservedItems = 128;
        const int kParticleModeDrawnAlone = 4;

        bool IsBatchableKind(const BaseRenderer& renderer)
        {
            switch (renderer.GetRendererType())
            {
            case kRendererMesh:
            case kRendererSprite: return true;
            case kRendererParticleSystem: return renderer.GetRenderMode() != kParticleModeDrawnAlone;
            default: return false;
            }
        }
    }

    DynamicBatchRenderer::DynamicBatchRenderer() { m_Items.reserve(kReservedItems); }

    DynamicBatchRenderer::~DynamicBatchRenderer() = default;

    void DrawBatchItem(const BatchItem& item, const ChannelBindings& channels)
    {
        GetGfxDevice().SetWorldMatrixAndType(item.matrix.GetPtr(), item.transformType);
        SetDrawSourceOf(*item.renderer, item.subsetIndex);
        item.renderer->Render(item.subsetIndex, channels);
    }

    void DynamicBatchRenderer::Add(BaseRenderer& renderer, int subsetIndex, const ChannelBindings& channels,
                                   const Matrix4x4f& matrix, int transformType)
    {
        const uint8_t kind = renderer.GetRendererType();
        // Bindings are compared by address, not content. Flush leaves the pointer null, so the
        // first Add after it always enters here and flushes an empty queue harmlessly. Adding two
        // meshes and then a sprite submits the meshes as a pair before the sprite starts its own
        // run.
        if (&channels != m_Channels || kind != m_Kind)
        {
            Flush();
            m_Channels = &channels;
            m_Kind = kind;
        }
        const BatchItem item = {matrix, &renderer, subsetIndex, transformType};
        const GfxDevice& device = GetGfxDevice();
        const bool positions = (channels.GetTargetMask() & (1u << 1)) != 0;
        if (!device.AnyPositionTexGen() && !device.AnyNormalTexGen() && positions && IsBatchableKind(renderer))
            m_Items.push_back(item);
        else
            DrawBatchItem(item, channels);
    }

    void DynamicBatchRenderer::Flush()
    {
        const int count = int(m_Items.size());
        // A non-empty queue implies that Add has set m_Channels, so the dereferences below are
        // valid; an empty queue skips both branches.
        if (count == 1)
            DrawBatchItem(m_Items[0], *m_Channels);
        else if (count > 1)
        {
            // A batch is named after its first renderer.
            SetDrawSourceOf(*m_Items[0].renderer, m_Items[0].subsetIndex);
            m_Items[0].renderer->RenderBatch(m_Items.data(), count, *m_Channels);
        }
        m_Items.clear();
        m_Channels = nullptr;
        m_Kind = 0;
    }

    void DrawBatchItems(const BatchItem* items, int count, const ChannelBindings& channels)
    {
        for (int i = 0; i < count; ++i)
            DrawBatchItem(items[i], channels);
    }
}
