#pragma once
// The render loops' queue of consecutive renderers of one kind drawn with one pass: flushed to the
// kind's batch routine, or drawn at once when they cannot be batched.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class BaseRenderer;

namespace Nerra
{
    class ChannelBindings;

    struct BatchItem
    {
        Matrix4x4f matrix;
        BaseRenderer* renderer;
        int32_t subsetIndex;
        int32_t transformType;
    };

    class DynamicBatchRenderer
    {
    public:
        DynamicBatchRenderer();
        ~DynamicBatchRenderer();
        DynamicBatchRenderer(const DynamicBatchRenderer&) = delete;
        DynamicBatchRenderer& operator=(const DynamicBatchRenderer&) = delete;

        // The bindings object and the renderers must live until the next Flush (callers flush at the end
        // of each pass). Flushes first when the bindings object or the renderer kind changes. Queues the renderer when
        // the device may batch (no coordinate generation), positions are bound and the kind batches;
        // otherwise draws it now at its matrix.
        void Add(BaseRenderer& renderer, int subsetIndex, const ChannelBindings& channels, const Matrix4x4f& matrix,
                 int transformType);
        // One queued item is drawn alone, more go to the kind's batch routine; the queue is then empty.
        void Flush();

        size_t GetQueuedCount() const { return m_Items.size(); }

    private:
        // Each batcher lives for one pass: its queue is the thread's temporary memory.
        dynamic_array<BatchItem> m_Items{kMemTempAlloc};
        const ChannelBindings* m_Channels = nullptr;
        uint8_t m_Kind = 0;
    };

    // Sets the item's world matrix and transform type and has its renderer draw the subset.
    void DrawBatchItem(const BatchItem& item, const ChannelBindings& channels);
    void DrawBatchItems(const BatchItem* items, int count, const ChannelBindings& channels);
}
