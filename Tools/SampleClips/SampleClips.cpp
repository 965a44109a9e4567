/*
 * Turns plain float curves into the runtime blob that an animator clip is evaluated from.
 * BuildClipBlob checks the counts, finds the time range, then takes the records from the clip's
 * allocator through a wrapper that measures them. Keyed curves become streamed blocks, sampled
 * ones dense frames, fixed values constants. The finished arrays are then evaluated at both ends
 * of the range to get the start and stop value of the curves, so they must be attached to the
 * record before that step. The clip receives the blob once nothing can fail any more.
 */
#include "Tools/SampleClips/SampleClips.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

using namespace kintra;
using namespace kintra::animation;

namespace
{
    // Forwards to the clip's allocator and adds up what it hands out, padding included.
    class MeasuringAllocator : public memory::Allocator
    {
    public:
        explicit MeasuringAllocator(memory::Allocator& target) : m_Target(target) {}
        void* Allocate(size_t size, size_t alignment) override
        {
            // Adds the whole alignment, not the padding really used, so the total is an upper
            // bound: 10 bytes aligned to 16 count as 26. A request the target refuses is counted
            // too.
            m_Bytes += size + alignment;
            return m_Target.Allocate(size, alignment);
        }
        // Does nothing, so the total never shrinks and no record can be given back through this
        // wrapper.
        void Deallocate(void*) override {}
        size_t Bytes() const { return m_Bytes; }

    private:
        memory::Allocator& m_Target;
        size_t m_Bytes = 0;
    };

    // The cubic of the Hermite segment from lhs to rhs, in powers of the time since lhs.
    void SegmentCoefficients(const Keyframe& lhs, const Keyframe& rhs, float c[4])
    {
        const float dt = rhs.time - lhs.time;
        // A slope that is not finite marks a step: the segment holds the left value until the next
        // key. The test on dt also keeps the divisions below away from zero when two keys share a
        // time.
        if (dt <= 0.0f || !std::isfinite(lhs.outSlope) || !std::isfinite(rhs.inSlope))
        {
            c[0] = c[1] = c[2] = 0.0f;
            c[3] = lhs.value;
            return;
        }
        // Slopes are scaled to a segment of length 1, solved there, and the powers of dt divided
        // out again. Keys (0, 0) and (2, 4) with flat slopes give a = -8 and b = 12, so c = {-1,
        // 3, 0, 0}; at t = 2 that is -8 + 12 = 4, the right key's value.
        const float m0 = lhs.outSlope * dt;
        const float m1 = rhs.inSlope * dt;
        const float dv = rhs.value - lhs.value;
        const float a = 2.0f * -dv + m0 + m1;
        const float b = 3.0f * dv - 2.0f * m0 - m1;
        c[0] = a / (dt * dt * dt);
        c[1] = b / (dt * dt);
        c[2] = m0 / dt;
        c[3] = lhs.value;
    }

    void PushWord(std::vector<uint32_t>& words, float value)
    {
        uint32_t word;
        // Copies the bits, since reading a float through a uint32_t pointer is undefined.
        std::memcpy(&word, &value, 4);
        words.push_back(word);
    }

    // Blocks at every key time; each curve starts at the earliest time and holds its last value after
    // its last key; the stream ends with a block at +infinity.
    std::vector<uint32_t> StreamKeys(const std::vector<AnimationCurve>& curves, float start)
    {
        // The map sorts the blocks by time and joins keys of different curves that share one. With
        // start 0, curve 0 keyed at 0 and 1 and curve 1 keyed at 0.5, the block at 0 holds both
        // curves (12 words), those at 0.5 and 1 one curve (7 words each), and the end marker adds
        // 2: 28 words.
        std::map<float, std::vector<std::pair<uint32_t, std::array<float, 4>>>> blocks;
        for (uint32_t i = 0; i < curves.size(); ++i)
        {
            const auto& keys = curves[i].GetKeys();
            if (keys.empty())
            {
                // A curve without keys still gets an entry, so that it has a defined value, 0,
                // from the start.
                blocks[start].push_back({i, {0, 0, 0, 0}});
                continue;
            }
            if (keys[0].time > start)
                blocks[start].push_back({i, {0, 0, 0, keys[0].value}});
            for (size_t k = 0; k < keys.size(); ++k)
            {
                // The last key keeps these zero powers, which makes its piece constant.
                std::array<float, 4> c{0, 0, 0, keys[k].value};
                if (k + 1 < keys.size())
                    SegmentCoefficients(keys[k], keys[k + 1], c.data());
                blocks[keys[k].time].push_back({i, c});
            }
        }
        std::vector<uint32_t> words;
        for (const auto& [time, keys] : blocks)
        {
            PushWord(words, time);
            words.push_back(uint32_t(keys.size()));
            for (const auto& [curve, c] : keys)
            {
                words.push_back(curve);
                for (float value : c)
                    PushWord(words, value);
            }
        }
        if (!curves.empty())
        {
            // Infinity sorts after every finite key time, so the marker ends the stream in time
            // order. Without streamed curves it is left out and the data stays empty.
            PushWord(words, std::numeric_limits<float>::infinity());
            words.push_back(0);
        }
        return words;
    }

    template<class T>
    bool CopyArray(memory::Allocator& allocator, const std::vector<T>& source, uint32_t& count, OffsetPtr<T>& target)
    {
        // The count is set even if the allocation then fails, so after false the record must not
        // be used. An empty source succeeds and leaves the target as it was.
        count = uint32_t(source.size());
        if (source.empty())
            return true;
        T* elements = AllocateArray<T>(allocator, count, 4);
        if (elements == nullptr)
            return false;
        std::memcpy(elements, source.data(), source.size() * sizeof(T));
        target = elements;
        return true;
    }
}

namespace SampleClips
{
    bool BuildClipBlob(AnimationClip& clip, const ClipCurves& curves)
    {
        clip.ClipWasModified(true);
        const DenseCurves& dense = curves.dense;
        // The division drops a remainder, which the size test below catches: 7 samples for 2
        // curves give 3 frames, and 3 * 2 is not 7. Samples without any curve are refused in the
        // same way.
        const uint32_t denseFrames = dense.curveCount == 0 ? 0 : uint32_t(dense.samples.size() / dense.curveCount);
        const uint32_t curveCount = uint32_t(curves.streamed.size()) + dense.curveCount + uint32_t(curves.constants.size());
        uint64_t bound = 0;
        for (const GenericBinding& binding : curves.bindings)
            bound += uint64_t(GenericBindingCurveCount(binding));
        if (bound > curveCount || dense.samples.size() != size_t(denseFrames) * dense.curveCount)
            return false;

        // The range starts inverted so that the first real one replaces both ends. If it is still
        // inverted afterwards, nothing supplied a time.
        float start = std::numeric_limits<float>::infinity();
        float stop = -std::numeric_limits<float>::infinity();
        for (const AnimationCurve& curve : curves.streamed)
        {
            const auto range = curve.GetRange();
            start = std::min(start, range.first);
            stop = std::max(stop, range.second);
        }
        if (denseFrames != 0)
        {
            start = std::min(start, dense.beginTime);
            // The last frame lies one step before the frame count: 31 frames at 30 a second from 0
            // end at 1.
            stop = std::max(stop, dense.beginTime + float(denseFrames - 1) / dense.sampleRate);
        }
        if (start > stop)
        {
            start = 0.0f;
            stop = 1.0f;
        }

        MeasuringAllocator allocator(clip.GetBlobAllocator());
        // Each allocation is tried only after the one before succeeded, so testing the last
        // pointer covers all three.
        ClipMuscleConstant* blob = AllocateRecord<ClipMuscleConstant>(allocator, 16);
        Clip* record = blob != nullptr ? AllocateRecord<Clip>(allocator, 4) : nullptr;
        ValueArrayConstant* binding = record != nullptr ? AllocateRecord<ValueArrayConstant>(allocator, 4) : nullptr;
        if (binding == nullptr)
        {
            clip.ClipWasModified(true);
            return false;
        }
        blob->m_Clip = record;
        record->m_Binding = binding;
        blob->m_StartTime = start;
        blob->m_StopTime = stop;
        // A clip that loops (wrap mode 2) loops its time: evaluation reads only the blob's flag.
        blob->m_LoopTime = clip.GetWrapMode() == 2;

        const std::vector<uint32_t> words = StreamKeys(curves.streamed, start);
        record->m_StreamedClip.curveCount = uint32_t(curves.streamed.size());
        record->m_DenseClip.m_FrameCount = int32_t(denseFrames);
        record->m_DenseClip.m_CurveCount = dense.curveCount;
        record->m_DenseClip.m_SampleRate = dense.sampleRate;
        record->m_DenseClip.m_BeginTime = dense.beginTime;

        // The start and stop value of every curve, sampled from the built blob itself.
        std::vector<ValueDelta> deltas(curveCount);
        bool built = CopyArray(allocator, words, record->m_StreamedClip.dataSize, record->m_StreamedClip.data) &&
            CopyArray(allocator, dense.samples, record->m_DenseClip.m_SampleArraySize, record->m_DenseClip.m_SampleArray) &&
            CopyArray(allocator, curves.constants, record->m_ConstantClip.dataSize, record->m_ConstantClip.data);
        if (built && curveCount != 0)
        {
            // Scratch memory for the evaluation comes from the temporary heap, not the measured
            // allocator, so it adds nothing to the blob's size.
            memory::KintraAllocator heap(kMemTempAlloc);
            ClipMemory* memory = CreateClipMemory(record, curveCount, heap);
            ClipOutput* output = CreateClipOutput(curveCount, heap);
            for (int end = 0; end < 2; ++end)
            {
                const ClipInput input{end == 0 ? start : stop};
                EvaluateClip(record, &input, memory, output);
                for (uint32_t i = 0; i < curveCount; ++i)
                    (end == 0 ? deltas[i].m_Start : deltas[i].m_Stop) = output->m_Values[i];
            }
            DestroyClipOutput(output, heap);
            DestroyClipMemory(memory, heap);
        }
        built = built && CopyArray(allocator, deltas, blob->m_ValueArrayDeltaCount, blob->m_ValueArrayDelta);
        if (!built)
        {
            clip.ClipWasModified(true);
            return false;
        }
        // The size is read after the last CopyArray, when the total is complete.
        clip.SetRuntimeClip(blob, uint32_t(allocator.Bytes()));
        clip.GetBindingConstant().genericBindings.assign(curves.bindings.begin(), curves.bindings.end());
        clip.SetAnimationType(2);
        return true;
    }
}
