/*
 * Lays out blob data through a stack of allocations, each with a start in the output and a cursor
 * relative to it. Values are stored at the top allocation's cursor, while a pointer is stored as
 * the distance from its own position to data appended at the blob's end. Once that data is
 * complete, ReduceCopy can drop it and aim the pointer at an identical earlier run.
 */
#include "Runtime/Serialize/ConstantBlobWriter.h"

namespace
{
    // Alignment must be a power of two for the mask to work: 13 with alignment 8 gives 20 & ~7 =
    // 16.
    size_t RoundUp(size_t value, size_t alignment)
    {
        return (value + alignment - 1) & ~(alignment - 1);
    }
}

ConstantBlobWriter::ConstantBlobWriter(dynamic_array<uint8_t>& output, uint32_t flags, int target)
    : TransferBase(flags), m_Output(&output), m_Target(target)
{
    m_WideOffsets = target == 19 || target == 22 || target == 24 || target == 25;
    m_Swap = ((flags >> 9) & 1) != 0;
}

void ConstantBlobWriter::Allocate(size_t size, const void* source, size_t alignment)
{
    const size_t start = RoundUp(m_Output->size(), alignment);
    m_Allocations.push_back({uint32_t(start), 0, source, uint32_t(size)});
    m_Output->resize_initialized(start + size, 0);
    m_AllocationPending = false;
}

// Aligns the position in the blob, not the cursor alone: start 4 and cursor 5 with alignment 8
// give 16 - 4 = 12.
void ConstantBlobWriter::AlignCursor(size_t alignment)
{
    AllocationRecord& top = m_Allocations.back();
    top.cursor = uint32_t(RoundUp(top.start + top.cursor, alignment) - top.start);
}

void ConstantBlobWriter::StoreAt(size_t position, const void* value, size_t size)
{
    // A type that under-reports its size grows the blob rather than writing past it.
    if (position + size > m_Output->size())
        m_Output->resize_initialized(position + size, 0);
    std::memcpy(m_Output->data() + position, value, size);
}

void ConstantBlobWriter::Store(const void* value, size_t size)
{
    AllocationRecord& top = m_Allocations.back();
    StoreAt(top.start + top.cursor, value, size);
    top.cursor += uint32_t(size);
}

void ConstantBlobWriter::PutOffset(size_t position, uint32_t low, uint32_t high)
{
    if (m_WideOffsets)
    {
        uint32_t words[2] = {low, high};
        if (m_Swap)
        {
            // The words trade places as well as their bytes, so the pair reads as one 64-bit value
            // in the opposite byte order.
            words[0] = SwapBytes(high);
            words[1] = SwapBytes(low);
        }
        StoreAt(position, words, 8);
    }
    else
    {
        const uint32_t word = m_Swap ? SwapBytes(low) : low;
        StoreAt(position, &word, 4);
    }
}

void ConstantBlobWriter::WriteOffsetPointer(bool hasData, OffsetPtrInfo* info, size_t alignment)
{
    // Left set, this makes the next Transfer open its own allocation; calling Allocate first
    // clears it.
    m_AllocationPending = hasData;
    const size_t blobSize = m_Output->size();
    const size_t dataPosition = RoundUp(blobSize, alignment);
    AllocationRecord& top = m_Allocations.back();
    const size_t pointerPosition = top.start + top.cursor;
    const int64_t offset = hasData ? int64_t(dataPosition) - int64_t(pointerPosition) : 0;
    PutOffset(pointerPosition, uint32_t(offset), 0);
    if (info != nullptr)
    {
        if (hasData)
            *info = {uint32_t(pointerPosition), uint32_t(dataPosition), uint32_t(blobSize)};
        else
            *info = {kNullPointerInfo, kNullPointerInfo, kNullPointerInfo};
    }
    top.cursor += uint32_t(GetOffsetPointerSize());
    // The extra word of a pointer without a target stays zero.
    if (top.start + top.cursor > m_Output->size())
        m_Output->resize_initialized(top.start + top.cursor, 0);
}

void ConstantBlobWriter::ReduceCopy(const OffsetPtrInfo& info, size_t step)
{
    if (!m_ReduceCopy || info.dataPosition == kNullPointerInfo)
        return;
    // The run reaches the blob's end, so it includes nested data, and the allocation must be
    // finished before this call.
    const size_t n = m_Output->size() - info.dataPosition;
    const uint8_t* blob = m_Output->data();
    for (size_t p = 0; p < info.dataPosition; p += step)
    {
        if (std::memcmp(blob + p, blob + info.dataPosition, n) == 0)
        {
            // A pointer at 40 reusing data at 16 stores -24.
            const int64_t offset = int64_t(p) - int64_t(info.pointerPosition);
            // A backward offset keeps its sign in the high word of a wide offset.
            PutOffset(info.pointerPosition, uint32_t(offset), offset < 0 ? 0xFFFFFFFFu : 0);
            m_Output->resize_initialized(info.blobSizeBefore);
            return;
        }
    }
}
