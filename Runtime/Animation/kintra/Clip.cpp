/*
 * Samples a clip's float curves at a given time, either all into one array or a single one by
 * index, and manages the memory this needs. EvaluateClip and EvaluateClipCurve divide the curve
 * numbering among the streamed, dense and constant samplers. Only the streamed part keeps state
 * between calls: a seek loads keys into the caches of StreamedClipMemory, and the samplers
 * evaluate the cached cubics. That memory must be created for the same clip before sampling. The
 * checks at the end compare counts and indices with the arrays, because the samplers index without
 * testing.
 */
#include "Runtime/Animation/kintra/Clip.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace kintra
{
namespace animation
{
    namespace
    {
        // Goes through char and memcpy because the stream is stored as uint32_t; reading it
        // through a float pointer would break the aliasing rules.
        float BlockTime(const uint32_t* words, uint32_t byteOffset)
        {
            float time;
            std::memcpy(&time, reinterpret_cast<const char*>(words) + byteOffset, sizeof(time));
            return time;
        }

        // The offset is in bytes and must be a multiple of 4, which 8-byte headers and 20-byte
        // keys preserve.
        uint32_t BlockWord(const uint32_t* words, uint32_t byteOffset)
        {
            return words[byteOffset / 4];
        }
    }

    ClipMemory* CreateClipMemory(const Clip* clip, uint32_t totalCurveCount, memory::Allocator& allocator)
    {
        ClipMemory* memory = AllocateRecord<ClipMemory>(allocator, 4);
        if (memory == nullptr)
            return nullptr;
        // The constant part gets what the total leaves over: 10 curves with 4 streamed and 3 dense
        // give 3. A total below the two parts gives 0 instead of wrapping to a huge unsigned
        // count.
        const uint32_t partCount = clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount;
        memory->m_ConstantCurveCount = totalCurveCount > partCount ? totalCurveCount - partCount : 0;
        CreateStreamedClipMemory(clip, memory->m_StreamedClipMemory, allocator);
        // Without its key caches the streamed part cannot be read.
        if (memory->m_StreamedClipMemory.m_CacheCount != clip->m_StreamedClip.curveCount)
        {
            DestroyClipMemory(memory, allocator);
            return nullptr;
        }
        return memory;
    }

    void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
    {
        if (memory == nullptr)
            return;
        // The caches go first, since their pointer lives in the record freed next.
        DestroyStreamedClipMemory(memory->m_StreamedClipMemory, allocator);
        allocator.Deallocate(memory);
    }

    void CreateStreamedClipMemory(const Clip* clip, StreamedClipMemory& memory, memory::Allocator& allocator)
    {
        const uint32_t count = clip->m_StreamedClip.curveCount;
        memory.m_Caches = AllocateArray<StreamedCurveKey>(allocator, count, 4);
        // The count records what was really allocated, so a failed allocation shows as 0 and
        // CreateClipMemory detects it by comparing with the clip's curve count.
        memory.m_CacheCount = memory.m_Caches != nullptr ? count : 0;
        // Any finite time is later than this, so the first seek neither returns early nor counts
        // as a rewind.
        memory.m_Time = -std::numeric_limits<float>::infinity();
        memory.m_ReadByteOffset = 0;
    }

    void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& allocator)
    {
        allocator.Deallocate(memory.m_Caches);
        memory.m_Caches = nullptr;
        memory.m_CacheCount = 0;
    }

    ClipOutput* CreateClipOutput(uint32_t curveCount, memory::Allocator& allocator)
    {
        ClipOutput* output = AllocateRecord<ClipOutput>(allocator, 4);
        if (output == nullptr)
            return nullptr;
        output->m_Values = AllocateArray<float>(allocator, curveCount, 4);
        // A null array is a failure only when values were asked for; an output for 0 curves is
        // valid without one.
        if (curveCount != 0 && output->m_Values == nullptr)
        {
            DestroyClipOutput(output, allocator);
            return nullptr;
        }
        return output;
    }

    void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
    {
        if (output == nullptr)
            return;
        allocator.Deallocate(output->m_Values);
        allocator.Deallocate(output);
    }

    // Brings the caches to the given time by replaying key blocks, which must be in ascending time
    // because the loop stops at the first later one. With blocks at 0, 1 and 2, a seek to 1.5
    // reads two blocks and leaves the offset at the third; a following seek to 0.5 restarts at
    // byte 0 and reads only the first. Small forward steps are therefore cheap, while a step back
    // costs a replay from the start.
    void SeekStreamedClip(const StreamedClip& clip, StreamedClipMemory& memory, float time)
    {
        if (time == memory.m_Time)
            return;
        uint32_t offset = memory.m_ReadByteOffset;
        if (time < memory.m_Time)
            offset = 0;
        const uint32_t* words = clip.data.Get();
        const uint64_t end = uint64_t(clip.dataSize) * 4;
        // A block header needs 8 bytes; its keys were checked to fit when the blob was loaded.
        while (uint64_t(offset) + kStreamedBlockHeaderBytes <= end)
        {
            const float blockTime = BlockTime(words, offset);
            // Negated so that a NaN on either side ends the reading instead of consuming blocks.
            if (!(blockTime <= time))
                break;
            const uint32_t keyCount = BlockWord(words, offset + 4);
            uint32_t keyOffset = offset + kStreamedBlockHeaderBytes;
            for (uint32_t k = 0; k < keyCount; ++k, keyOffset += kStreamedKeyBytes)
            {
                const uint32_t curve = BlockWord(words, keyOffset);
                // A later block replaces the curve's earlier key, so after a forward read the
                // cache holds the newest key reached. The index is used as it stands; IsClipIntact
                // is what tests it against the curve count.
                StreamedCurveKey& cache = memory.m_Caches[curve];
                cache.m_Time = blockTime;
                std::memcpy(cache.m_Coeff, reinterpret_cast<const char*>(words) + keyOffset + 4, sizeof(cache.m_Coeff));
            }
            offset = keyOffset;
        }
        memory.m_Time = time;
        memory.m_ReadByteOffset = offset;
    }

    void SampleStreamedClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* output)
    {
        SeekStreamedClip(clip, memory, time);
        const StreamedCurveKey* caches = memory.m_Caches;
        const uint32_t count = clip.curveCount;
        uint32_t i = 0;
        // Curves are evaluated in groups of four by transposing their keys into vectors, and the
        // loop below takes the rest: 6 curves make one group and two single steps. Both must use
        // the same formula, or a curve's value would depend on its index.
        for (; i + 4 <= count; i += 4)
        {
            const StreamedCurveKey* k = caches + i;
            // Each curve has its own key time, so the four offsets generally differ.
            const float4 x(time - k[0].m_Time, time - k[1].m_Time, time - k[2].m_Time, time - k[3].m_Time);
            const float4 c0(k[0].m_Coeff[0], k[1].m_Coeff[0], k[2].m_Coeff[0], k[3].m_Coeff[0]);
            const float4 c1(k[0].m_Coeff[1], k[1].m_Coeff[1], k[2].m_Coeff[1], k[3].m_Coeff[1]);
            const float4 c2(k[0].m_Coeff[2], k[1].m_Coeff[2], k[2].m_Coeff[2], k[3].m_Coeff[2]);
            const float4 c3(k[0].m_Coeff[3], k[1].m_Coeff[3], k[2].m_Coeff[3], k[3].m_Coeff[3]);
            const float4 v = ((c0 * x + c1) * x + c2) * x + c3;
            output[i] = v.x;
            output[i + 1] = v.y;
            output[i + 2] = v.z;
            output[i + 3] = v.w;
        }
        for (; i < count; ++i)
        {
            const StreamedCurveKey& k = caches[i];
            const float x = time - k.m_Time;
            output[i] = ((k.m_Coeff[0] * x + k.m_Coeff[1]) * x + k.m_Coeff[2]) * x + k.m_Coeff[3];
        }
    }

    // Seeks the whole stream even for one curve, so it moves the caches and read position that
    // SampleStreamedClip shares. Alternating between distant times on one memory causes repeated
    // rewinds.
    float SampleStreamedClipCurve(const StreamedClip& clip, StreamedClipMemory& memory, uint32_t curveIndex, float time)
    {
        SeekStreamedClip(clip, memory, time);
        const StreamedCurveKey& k = memory.m_Caches[curveIndex];
        const float x = time - k.m_Time;
        return ((k.m_Coeff[0] * x + k.m_Coeff[1]) * x + k.m_Coeff[2]) * x + k.m_Coeff[3];
    }

    // At 30 frames per second from time 0 with 10 frames, time 0.25 is position 7.5: frames 7 and
    // 8, fraction 0.5. Time 0.4 is position 12, where both frames clamp to 9 and the last one is
    // held. Extrapolation happens only between positions -1 and 0; from -1 downwards both frames
    // are 0.
    void PrepareDenseClipFrames(const DenseClip& clip, float time, const float*& frameA, const float*& frameB,
        float& fraction)
    {
        const float position = (time - clip.m_BeginTime) * clip.m_SampleRate;
        // The split of modf, inline: the fraction keeps the sign of the position, 0 at infinity.
        const float whole = std::trunc(position);
        // Infinity minus infinity would be NaN and spoil the values, hence the explicit 0.
        fraction = std::isinf(position) ? 0.0f : position - whole;
        const int32_t last = clip.m_FrameCount - 1;
        auto clampFrame = [last](float frame) {
            // The range is tested in float before the cast, because converting an out-of-range
            // float to an integer is undefined.
            int32_t index = frame < 0.0f ? 0 : (frame > float(last) ? last : int32_t(frame));
            // float(last) can round up for very large frame counts, so the limit is applied again
            // in integers. With no frames, last is -1, and the pointer lines below turn that into
            // 0.
            return index > last ? last : index;
        };
        // NaN positions land on frame 0.
        const int32_t a = std::isnan(whole) ? 0 : clampFrame(whole);
        const int32_t b = std::isnan(whole) ? 0 : clampFrame(whole + 1.0f);
        frameA = clip.m_SampleArray.Get() + size_t(a < 0 ? 0 : a) * clip.m_CurveCount;
        frameB = clip.m_SampleArray.Get() + size_t(b < 0 ? 0 : b) * clip.m_CurveCount;
    }

    void SampleDenseClip(const DenseClip& clip, float time, float* output)
    {
        const float* a;
        const float* b;
        float f;
        PrepareDenseClipFrames(clip, time, a, b, f);
        // The output never overlaps the clip's samples.
        const float* __restrict frameA = a;
        const float* __restrict frameB = b;
        float* __restrict values = output;
        const uint32_t count = clip.m_CurveCount;
        // When both frames were clamped to the same one the difference is 0, so finite samples are
        // held whatever the fraction is.
        for (uint32_t c = 0; c < count; ++c)
            values[c] = frameA[c] + f * (frameB[c] - frameA[c]);
    }

    float SampleDenseClipCurve(const DenseClip& clip, uint32_t curveIndex, float time)
    {
        const float* a;
        const float* b;
        float f;
        PrepareDenseClipFrames(clip, time, a, b, f);
        return a[curveIndex] + f * (b[curveIndex] - a[curveIndex]);
    }

    void SampleConstantClip(const ConstantClip& clip, uint32_t count, float* output)
    {
        // An empty clip may have no data pointer, and memcpy must not be given null even for 0
        // bytes.
        if (count != 0)
            std::memcpy(output, clip.data.Get(), size_t(count) * sizeof(float));
    }

    float SampleConstantClipCurve(const ConstantClip& clip, uint32_t curveIndex)
    {
        return clip.data[curveIndex];
    }

    // The write pointer advances past each part: 4 streamed, 3 dense and 3 constant curves land at
    // 0, 4 and 7. The output needs room for all of them, and the constant count comes from the
    // memory rather than from the clip.
    void EvaluateClip(const Clip* clip, const ClipInput* input, ClipMemory* memory, ClipOutput* output)
    {
        float* values = output->m_Values;
        if (clip->m_StreamedClip.curveCount > 0)
        {
            SampleStreamedClip(clip->m_StreamedClip, memory->m_StreamedClipMemory, input->m_Time, values);
            values += clip->m_StreamedClip.curveCount;
        }
        if (clip->m_DenseClip.m_CurveCount > 0)
        {
            SampleDenseClip(clip->m_DenseClip, input->m_Time, values);
            values += clip->m_DenseClip.m_CurveCount;
        }
        if (memory->m_ConstantCurveCount > 0)
            SampleConstantClip(clip->m_ConstantClip, memory->m_ConstantCurveCount, values);
    }

    // Peels the parts off the index: with 4 streamed and 3 dense curves, index 8 becomes 4, is not
    // below 3, and reads constant 1.
    float EvaluateClipCurve(const Clip* clip, const ClipInput* input, ClipMemory* memory, uint32_t curveIndex)
    {
        if (curveIndex < clip->m_StreamedClip.curveCount)
            return SampleStreamedClipCurve(clip->m_StreamedClip, memory->m_StreamedClipMemory, curveIndex, input->m_Time);
        curveIndex -= clip->m_StreamedClip.curveCount;
        if (curveIndex < clip->m_DenseClip.m_CurveCount)
            return SampleDenseClipCurve(clip->m_DenseClip, curveIndex, input->m_Time);
        return SampleConstantClipCurve(clip->m_ConstantClip, curveIndex - clip->m_DenseClip.m_CurveCount);
    }

    bool IsClipIntact(const Clip& clip)
    {
        const DenseClip& dense = clip.m_DenseClip;
        if (dense.m_FrameCount < 0)
            return false;
        // The product is formed in 64 bits so that large counts cannot wrap to a matching size.
        if (uint64_t(dense.m_FrameCount) * dense.m_CurveCount != dense.m_SampleArraySize)
            return false;
        if (dense.m_CurveCount != 0 && dense.m_FrameCount == 0)
            return false;
        const StreamedClip& streamed = clip.m_StreamedClip;
        const uint32_t* words = streamed.data.Get();
        const uint64_t size = streamed.dataSize;
        uint64_t word = 0;
        while (word < size)
        {
            // Both header words must exist before the key count is read from the second.
            if (word + 2 > size)
                return false;
            const uint64_t keyCount = words[word + 1];
            const uint64_t end = word + 2 + keyCount * (kStreamedKeyBytes / 4);
            if (end > size)
                return false;
            for (uint64_t k = 0; k < keyCount; ++k)
            {
                if (words[word + 2 + k * (kStreamedKeyBytes / 4)] >= streamed.curveCount)
                    return false;
            }
            // Each block is at least two words long, so the walk ends even with empty blocks.
            word = end;
        }
        return true;
    }
}
}

#include "Runtime/Animation/kintra/ClipMuscle.h"

namespace kintra
{
namespace animation
{
    // Indices may be -1 or any curve number, so 10 curves allow -1 to 9. Without a clip the curve
    // count is 0: only -1 passes, and the delta count must be 0 too.
    bool IsClipMuscleConstantIntact(const ClipMuscleConstant& constant)
    {
        const Clip* clip = constant.m_Clip.Get();
        const uint64_t curveCount = clip == nullptr
            ? 0
            : uint64_t(clip->m_StreamedClip.curveCount) + clip->m_DenseClip.m_CurveCount + clip->m_ConstantClip.dataSize;
        if (clip != nullptr && !IsClipIntact(*clip))
            return false;
        for (int32_t index : constant.m_IndexArray)
        {
            if (index < -1 || (index >= 0 && uint64_t(index) >= curveCount))
                return false;
        }
        return constant.m_ValueArrayDeltaCount == curveCount;
    }
}
}
