/*
 * Turns a short list of curves, each tied to an animated value, into a complete muscle clip in
 * memory, and gives tests the means to compare, cache and free it. A test chains the builder's
 * calls, then Build lays the curves out in one fixed order: streamed, dense, constant. That order
 * is the contract between the parts: the curve numbers in the index array and the entries of the
 * delta array both follow it. Built clips belong to the caller and go back through
 * DestroyBuiltClip with the same allocator; a cache made for a clip is a separate allocation.
 */
#pragma once
// Muscle clips built in tests: each animated value gets a piecewise-linear streamed curve, a dense
// curve or a constant, laid out by the clip builder, with the index array pointing at its curve.
// Comparisons of lanes and transforms shared by the clip and motion tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "Runtime/Animation/kintra/ClipMuscle.h"
#include "Tests/Runtime/Animation/kintra/ClipTestSupport.h"

namespace KintraTest
{
    // Compares bits, not numbers: 0.0 and -0.0 differ here, while two NaNs with the same bits
    // match. Use it where a result must be reproduced exactly, and the tolerance forms below where
    // rounding is expected.
    inline bool SameBits(const kintra::float4& a, const kintra::float4& b)
    {
        return std::memcmp(&a, &b, sizeof(a)) == 0;
    }
    inline bool SameBits(const kintra::xform& a, const kintra::xform& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

    // All four lanes are checked, w included, so a stray value in an otherwise unused w lane fails
    // too. A failed lane does not end the test, and the others are still reported.
    inline void ExpectLanesNear(const kintra::float4& actual, const kintra::float4& expected, float tolerance,
        const char* what = "")
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
        EXPECT_NEAR(actual.w, expected.w, tolerance) << what;
    }

    // Rotations are compared lane by lane, so q and -q count as different although they describe
    // the same rotation.
    inline void ExpectXformNear(const kintra::xform& actual, const kintra::xform& expected, float tolerance,
        const char* what = "")
    {
        ExpectLanesNear(actual.t, expected.t, tolerance, what);
        ExpectLanesNear(actual.q, expected.q, tolerance, what);
        ExpectLanesNear(actual.s, expected.s, tolerance, what);
    }

    // Collects curves by kind and keeps them in the order they were added. Build only reads this
    // state, so one builder can make several independent clips.
    class MuscleClipBuilder
    {
    public:
        // A streamed curve through the keys (time, value), linear between them and constant after the last.
        MuscleClipBuilder& Linear(int value, std::vector<std::pair<float, float>> keys)
        {
            // The value is only a slot in the index array; the curve's own number comes from its
            // position in this list. Keys need increasing, distinct times, because Build takes
            // slopes between neighbours as given, and at least one key must be present.
            m_Streamed.push_back({value, std::move(keys)});
            return *this;
        }
        // A dense curve of one value per frame, frames at the builder's rate from its begin time.
        MuscleClipBuilder& Dense(int value, std::vector<float> frames)
        {
            // At least one frame is needed, since Build reads the first and last values for the
            // deltas.
            m_Dense.push_back({value, std::move(frames)});
            return *this;
        }
        MuscleClipBuilder& Constant(int value, float constant)
        {
            m_Constant.push_back({value, constant});
            return *this;
        }
        // One rate and begin time serve all dense curves of the clip. They are read in Build, so
        // the last call before it wins, wherever it stands in the chain.
        MuscleClipBuilder& DenseRate(float rate, float begin)
        {
            m_Rate = rate;
            m_Begin = begin;
            return *this;
        }

        // The clip with its curves streamed first, then dense, then constant; each curve's start and
        // stop values are its first and last value.
        kintra::animation::ClipMuscleConstant* Build(kintra::memory::Allocator& allocator) const
        {
            using namespace kintra;
            using namespace kintra::animation;
            std::vector<StreamedBlock> blocks;
            // Finds the block for a key time or appends one, so curves with a key at the same time
            // share a block. Times match by exact float equality. The reference is good only until
            // the next append, which may move the vector's storage; the caller below uses it at
            // once.
            auto blockAt = [&blocks](float time) -> StreamedBlock& {
                for (StreamedBlock& block : blocks)
                    if (block.time == time)
                        return block;
                blocks.push_back({time, {}});
                return blocks.back();
            };
            std::vector<ValueDelta> deltas;
            for (size_t c = 0; c < m_Streamed.size(); ++c)
            {
                const std::vector<std::pair<float, float>>& keys = m_Streamed[c].second;
                for (size_t k = 0; k < keys.size(); ++k)
                {
                    // The slope runs to the next key and is 0 on the last one, which holds the
                    // curve constant from there. Keys (0, 1) and (2, 5) give slopes 2 and 0. Two
                    // neighbouring keys at one time would divide by zero.
                    const float slope = k + 1 < keys.size()
                        ? (keys[k + 1].second - keys[k].second) / (keys[k + 1].first - keys[k].first)
                        : 0.0f;
                    // The two leading coefficients, for the cubic and square terms, stay 0, which
                    // leaves slope and value: a straight line from the key.
                    blockAt(keys[k].first).keys.push_back({uint32_t(c), {0.0f, 0.0f, slope, keys[k].second}});
                }
                deltas.push_back({keys.front().second, keys.back().second});
            }
            // Blocks were created curve by curve, so a later curve may have added an earlier time.
            // Times are unique by now, so the sort has no ties to settle.
            std::sort(blocks.begin(), blocks.end(),
                [](const StreamedBlock& a, const StreamedBlock& b) { return a.time < b.time; });
            // Added after the sort, a block without keys at infinity closes the stream, later than
            // any finite key time.
            blocks.push_back({std::numeric_limits<float>::infinity(), {}});

            // The longest dense curve sets the frame count for all of them.
            int32_t frames = 0;
            for (const auto& curve : m_Dense)
                frames = std::max(frames, int32_t(curve.second.size()));
            // Samples are stored frame by frame, one per dense curve in each frame: with two
            // curves, frame 3 of curve 1 is at 3 * 2 + 1 = 7. A curve shorter than the longest
            // reads 0 in its missing frames, but its stop delta is still its own last value.
            std::vector<float> samples(size_t(frames) * m_Dense.size(), 0.0f);
            for (size_t c = 0; c < m_Dense.size(); ++c)
            {
                const std::vector<float>& values = m_Dense[c].second;
                for (size_t f = 0; f < values.size(); ++f)
                    samples[f * m_Dense.size() + c] = values[f];
                deltas.push_back({values.front(), values.back()});
            }
            std::vector<float> constants;
            for (const auto& constant : m_Constant)
            {
                constants.push_back(constant.second);
                // A constant starts and stops at the same value, yet it needs its entry to keep
                // the deltas aligned with the curve numbers.
                deltas.push_back({constant.second, constant.second});
            }

            Clip* clip = BuildClip(allocator, StreamWords(blocks), uint32_t(m_Streamed.size()),
                uint32_t(m_Dense.size()), frames, m_Rate, m_Begin, samples, constants);
            ClipMuscleConstant* muscle = AllocateRecord<ClipMuscleConstant>(allocator);
            muscle->m_Clip = clip;
            // Numbers continue across the three kinds: with two streamed curves and one dense, the
            // first constant is curve 3. If a value was added twice, the later assignment wins, so
            // a constant overrides a dense curve and a dense curve a streamed one.
            int32_t curve = 0;
            for (const auto& c : m_Streamed)
                muscle->m_IndexArray[c.first] = curve++;
            for (const auto& c : m_Dense)
                muscle->m_IndexArray[c.first] = curve++;
            for (const auto& c : m_Constant)
                muscle->m_IndexArray[c.first] = curve++;
            muscle->m_ValueArrayDeltaCount = uint32_t(deltas.size());
            // The deltas are copied into allocator memory because the local vector dies with this
            // call.
            ValueDelta* stored = AllocateArray<ValueDelta>(allocator, uint32_t(deltas.size()));
            for (size_t i = 0; i < deltas.size(); ++i)
                stored[i] = deltas[i];
            muscle->m_ValueArrayDelta = stored;
            return muscle;
        }

    private:
        std::vector<std::pair<int, std::vector<std::pair<float, float>>>> m_Streamed;
        std::vector<std::pair<int, std::vector<float>>> m_Dense;
        std::vector<std::pair<int, float>> m_Constant;
        float m_Rate = 10.0f;
        float m_Begin = 0.0f;
    };

    // Frees what MuscleClipBuilder::Build made.
    inline void DestroyBuiltClip(kintra::animation::ClipMuscleConstant* clip, kintra::memory::Allocator& allocator)
    {
        // The curve pointer is read first and the muscle record freed last, since each record
        // holds the pointers to the blocks freed before it.
        kintra::animation::Clip* curves = clip->m_Clip.Get();
        allocator.Deallocate(curves->m_StreamedClip.data.Get());
        allocator.Deallocate(curves->m_DenseClip.m_SampleArray.Get());
        allocator.Deallocate(curves->m_ConstantClip.data.Get());
        allocator.Deallocate(curves);
        allocator.Deallocate(clip->m_ValueArrayDelta.Get());
        allocator.Deallocate(clip);
    }

    // The clip's own cache, as the runtime makes it.
    inline kintra::animation::ClipMemory* MakeClipCache(const kintra::animation::ClipMuscleConstant* clip,
        kintra::memory::Allocator& allocator)
    {
        const kintra::animation::Clip* curves = clip->m_Clip.Get();
        // The cache is sized for every curve in the clip, not just the streamed ones.
        // DestroyBuiltClip does not free it.
        return kintra::animation::CreateClipMemory(curves, kintra::animation::ClipCurveCount(*curves), allocator);
    }

    // Whether a streamed curve has been read through the cache since it was made.
    inline bool CacheUntouched(const kintra::animation::ClipMemory* cache)
    {
        // Both marks must still hold their starting state: a time before any key and a read
        // position at the start of the stream.
        return cache->m_StreamedClipMemory.m_Time == -std::numeric_limits<float>::infinity() &&
            cache->m_StreamedClipMemory.m_ReadByteOffset == 0;
    }
}
