#pragma once
// A clip's float curves in three parts (key-streamed cubic segments, frames at a fixed rate, constants)
// and their sampling at a time. Curves are numbered streamed first, then dense, then constant.

#include <cstdint>

#include "Runtime/Animation/kintra/Memory.h"
#include "Runtime/Animation/kintra/OffsetPtr.h"
#include "Runtime/Animation/kintra/ValueArray.h"

namespace kintra
{
namespace animation
{
    // Key blocks: block time (float), key count k, then k keys of a curve index and four cubic
    // coefficients; value(t) = ((c0 x + c1) x + c2) x + c3 with x = t - block time.
    struct StreamedClip
    {
        uint32_t dataSize = 0;
        OffsetPtr<uint32_t> data;
        uint32_t curveCount = 0;
    };

    struct DenseClip
    {
        int32_t m_FrameCount = 0;
        uint32_t m_CurveCount = 0;
        float m_SampleRate = 0.0f;
        float m_BeginTime = 0.0f;
        // Frame f, curve c at f * m_CurveCount + c.
        uint32_t m_SampleArraySize = 0;
        OffsetPtr<float> m_SampleArray;
    };

    struct ConstantClip
    {
        uint32_t dataSize = 0;
        OffsetPtr<float> data;
    };

    struct Clip
    {
        StreamedClip m_StreamedClip;
        DenseClip m_DenseClip;
        ConstantClip m_ConstantClip;
        OffsetPtr<ValueArrayConstant> m_Binding;
    };

    inline constexpr uint32_t kStreamedBlockHeaderBytes = 8;
    inline constexpr uint32_t kStreamedKeyBytes = 20;

    struct StreamedCurveKey
    {
        float m_Time;
        float m_Coeff[4];
    };

    struct StreamedClipMemory
    {
        StreamedCurveKey* m_Caches = nullptr;
        uint32_t m_CacheCount = 0;
        // Time of the last seek; -infinity before the first.
        float m_Time = 0.0f;
        // Byte offset in the key stream of the first block not yet read.
        uint32_t m_ReadByteOffset = 0;
    };

    struct ClipMemory
    {
        StreamedClipMemory m_StreamedClipMemory;
        uint32_t m_ConstantCurveCount = 0;
    };

    struct ClipInput
    {
        float m_Time = 0.0f;
    };

    struct ClipOutput
    {
        float* m_Values = nullptr;
    };

    inline uint32_t ClipCurveCount(const Clip& clip)
    {
        return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.dataSize;
    }

    ClipMemory* CreateClipMemory(const Clip* clip, uint32_t totalCurveCount, memory::Allocator& allocator);
    void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);
    // The caches start zeroed, at time -infinity with nothing read.
    void CreateStreamedClipMemory(const Clip* clip, StreamedClipMemory& memory, memory::Allocator& allocator);
    void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& allocator);
    ClipOutput* CreateClipOutput(uint32_t curveCount, memory::Allocator& allocator);
    void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);

    void EvaluateClip(const Clip* clip, const ClipInput* input, ClipMemory* memory, ClipOutput* output);
    float EvaluateClipCurve(const Clip* clip, const ClipInput* input, ClipMemory* memory, uint32_t curveIndex);

    // Reads on from the last position for a later time, from the start for an earlier one.
    void SeekStreamedClip(const StreamedClip& clip, StreamedClipMemory& memory, float time);
    void SampleStreamedClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* output);
    float SampleStreamedClipCurve(const StreamedClip& clip, StreamedClipMemory& memory, uint32_t curveIndex, float time);

    // Frames around the time, clamped to the frame range; the fraction keeps the sign of the position,
    // so times before frame 0 extrapolate from frames 0 and 1.
    void PrepareDenseClipFrames(const DenseClip& clip, float time, const float*& frameA, const float*& frameB,
        float& fraction);
    void SampleDenseClip(const DenseClip& clip, float time, float* output);
    float SampleDenseClipCurve(const DenseClip& clip, uint32_t curveIndex, float time);

    void SampleConstantClip(const ConstantClip& clip, uint32_t count, float* output);
    float SampleConstantClipCurve(const ConstantClip& clip, uint32_t curveIndex);

    // Whether the clip's arrays agree with its counts: dense samples are frames times curves (at least
    // one frame when there are curves), and every key block lies inside the stream with curve indices
    // below the streamed count. Blobs from files are checked once, then trusted by sampling.
    bool IsClipIntact(const Clip& clip);
}
}
