/*
 * Builds small clips in memory and checks what sampling them returns and which damaged ones
 * IsClipIntact rejects. Streamed sampling keeps its place in a ClipMemory, so those tests make
 * one, sample at a chosen sequence of times and compare both the values and the byte offset
 * reached. Dense and constant parts are tested through the same evaluation calls, which number the
 * curves of all three parts in one run. The expected numbers follow from the two sample builders
 * at the top or from keys written in the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Animation/kintra/Clip.h"
#include "Runtime/Animation/kintra/ClipMuscle.h"
#include "Tests/Runtime/Animation/kintra/ClipTestSupport.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"

using namespace kintra;
using namespace kintra::animation;

namespace
{
    // Dense: 10 frames at 30 per second of two curves, frame f holding (f, 10 f).
    std::vector<float> TenFrames()
    {
        std::vector<float> samples;
        for (int f = 0; f < 10; ++f)
        {
            // The curves of one frame lie side by side: frame 3 is samples 6 and 7, holding 3 and
            // 30.
            samples.push_back(float(f));
            samples.push_back(10.0f * float(f));
        }
        return samples;
    }

    // Streamed: two curves; curve 0 is t (0 .. 1) then 2 from 1 on; curve 1 is 5, then 7 from 0.5.
    std::vector<KintraTest::StreamedBlock> TwoCurveBlocks()
    {
        // A key's four coefficients run from the cube down to the constant, so {0, 0, 1, 0} is t
        // and {0, 0, 0, 5} is a flat 5. The last block has no keys and lies at infinity, where no
        // finite sample time reaches it.
        return {
            {0.0f, {{0, {0, 0, 1, 0}}, {1, {0, 0, 0, 5}}}},
            {0.5f, {{1, {0, 0, 0, 7}}}},
            {1.0f, {{0, {0, 0, 0, 2}}}},
            {std::numeric_limits<float>::infinity(), {}},
        };
    }

    // Clips come from the chained allocator and are not freed one by one. Clip memory and outputs
    // come from the counting heap, so its live block count tells whether the destroy calls gave
    // everything back.
    struct ClipFixture : public ::testing::Test
    {
        memory::ChainedAllocator allocator{4096};
        KintraTest::CountingAllocator heap;
    };
}

// The frame position p is time * 30 here. Past the last frame the value holds, but just before the
// start the line through frames 0 and 1 is continued, so -0.01 s gives -0.3 and not 0.
TEST_F(ClipFixture, DenseFramesClampAtTheEndAndExtrapolateBeforeTheStart)
{
    Clip* clip = KintraTest::BuildClip(allocator, {}, 0, 2, 10, 30.0f, 0.0f, TenFrames(), {});
    ASSERT_TRUE(IsClipIntact(*clip));
    struct Case
    {
        float time;
        float curve0;
        float curve1;
    };
    const Case cases[] = {
        {1.0f, 9.0f, 90.0f},          // p = 30: both frames clamp to 9
        {-0.01f, -0.3f, -3.0f},       // p = -0.3: frames 0 and 1, fraction -0.3
        {0.05f, 1.5f, 15.0f},         // between frames 1 and 2
        {0.3f, 9.0f, 90.0f},          // frame 9 exactly
        {-1.0f, -0.0f, -0.0f},        // p = -30: frames clamp to 0 and 0 (lower bound first)
    };
    for (const Case& c : cases)
    {
        float out[2];
        SampleDenseClip(clip->m_DenseClip, c.time, out);
        EXPECT_NEAR(out[0], c.curve0, 1e-4f) << c.time;
        EXPECT_NEAR(out[1], c.curve1, 1e-3f) << c.time;
        // Sampling one curve has its own function, which must agree with the full row at each of
        // these times, the clamped and extrapolated ones included.
        EXPECT_FLOAT_EQ(SampleDenseClipCurve(clip->m_DenseClip, 1, c.time), out[1]) << c.time;
    }
}

TEST_F(ClipFixture, StreamedSeekRestartsOnlyForAnEarlierTime)
{
    const std::vector<uint32_t> words = KintraTest::StreamWords(TwoCurveBlocks());
    Clip* clip = KintraTest::BuildClip(allocator, words, 2, 0, 0, 0, 0, {}, {});
    ASSERT_TRUE(IsClipIntact(*clip));
    ClipMemory* memory = CreateClipMemory(clip, 2, heap);
    StreamedClipMemory& streamed = memory->m_StreamedClipMemory;
    // A start time of minus infinity makes the first sample a forward move, whatever finite time
    // it asks for.
    EXPECT_EQ(streamed.m_Time, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(streamed.m_ReadByteOffset, 0u);

    float out[2];
    // A block at exactly the sampled time counts as reached, so curve 1 is already 7, while curve
    // 0 still follows its first key and gives 0.5.
    SampleStreamedClip(clip->m_StreamedClip, streamed, 0.5f, out);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 7.0f);
    // The blocks at 0 and 0.5 read: 8 + 40 and 8 + 20 bytes.
    EXPECT_EQ(streamed.m_ReadByteOffset, 76u);

    // The same time again changes nothing, even a cache spoiled in between.
    streamed.m_Caches[1].m_Coeff[3] = 99.0f;
    SampleStreamedClip(clip->m_StreamedClip, streamed, 0.5f, out);
    EXPECT_FLOAT_EQ(out[1], 99.0f);
    EXPECT_EQ(streamed.m_ReadByteOffset, 76u);

    // Back in time: from the first block again.
    SampleStreamedClip(clip->m_StreamedClip, streamed, 0.25f, out);
    // Only block 0 is reached at 0.25, which takes the offset back to 8 + 2 * 20 = 48 bytes and
    // curve 1 back to 5. The reread also replaces the spoiled 99.
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 5.0f);
    EXPECT_EQ(streamed.m_ReadByteOffset, 48u);

    // Forward: only the blocks passed.
    SampleStreamedClip(clip->m_StreamedClip, streamed, 1.5f, out);
    // Blocks 0.5 and 1.0 add 28 bytes each: 48 + 28 + 28 = 104. The 8-byte closing block stays
    // unread.
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    EXPECT_FLOAT_EQ(out[1], 7.0f);
    EXPECT_EQ(streamed.m_ReadByteOffset, 104u);
    EXPECT_FLOAT_EQ(streamed.m_Time, 1.5f);

    DestroyClipMemory(memory, heap);
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST_F(ClipFixture, TheLaterKeyOfACurveInOneBlockWins)
{
    const std::vector<uint32_t> words = KintraTest::StreamWords({
        {0.0f, {{0, {0, 0, 0, 1}}, {0, {0, 0, 2, 3}}}},
        {10.0f, {}},
    });
    Clip* clip = KintraTest::BuildClip(allocator, words, 1, 0, 0, 0, 0, {}, {});
    ClipMemory* memory = CreateClipMemory(clip, 1, heap);
    const ClipInput input{0.5f};
    // The second key gives 2 * 0.5 + 3 = 4; the first alone would give 1.
    EXPECT_FLOAT_EQ(EvaluateClipCurve(clip, &input, memory, 0), 4.0f);
    DestroyClipMemory(memory, heap);
}

TEST_F(ClipFixture, EvaluateClipNumbersStreamedThenDenseThenConstant)
{
    // 3 streamed (a cubic in each), 2 dense, 4 constant: 9 curves.
    const std::vector<uint32_t> words = KintraTest::StreamWords({
        {0.0f, {{0, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {2, {0, 0, 0, -1}}}},
        {100.0f, {}},
    });
    Clip* clip = KintraTest::BuildClip(allocator, words, 3, 2, 10, 30.0f, 0.0f, TenFrames(), {11, 12, 13, 14});
    ASSERT_TRUE(IsClipIntact(*clip));
    ASSERT_EQ(ClipCurveCount(*clip), 9u);
    ClipMemory* memory = CreateClipMemory(clip, 9, heap);
    EXPECT_EQ(memory->m_ConstantCurveCount, 4u);
    ClipOutput* output = CreateClipOutput(9, heap);
    // 2/30 s at 30 frames per second is frame 2 exactly, so the dense curves at indices 3 and 4
    // give 2 and 20.
    const ClipInput input{2.0f / 30.0f};
    EvaluateClip(clip, &input, memory, output);
    const float x = input.m_Time;
    const float expected[9] = {x * x * x, x * x, -1.0f, 2.0f, 20.0f, 11, 12, 13, 14};
    for (uint32_t i = 0; i < 9; ++i)
    {
        EXPECT_NEAR(output->m_Values[i], expected[i], 1e-4f) << i;
        // The single-curve call shares the clip memory with the full evaluation at the same time,
        // so it must find the cached streamed keys still valid.
        EXPECT_NEAR(EvaluateClipCurve(clip, &input, memory, i), expected[i], 1e-4f) << i;
    }
    // The first constant index: streamed + dense counts.
    EXPECT_FLOAT_EQ(EvaluateClipCurve(clip, &input, memory, 5), 11.0f);
    DestroyClipOutput(output, heap);
    DestroyClipMemory(memory, heap);
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST_F(ClipFixture, WithoutStreamedCurvesTheDensePartStartsTheOutput)
{
    Clip* clip = KintraTest::BuildClip(allocator, {}, 0, 2, 10, 30.0f, 0.0f, TenFrames(), {7});
    ClipMemory* memory = CreateClipMemory(clip, 3, heap);
    // With no streamed curves there are no key caches to hold.
    EXPECT_EQ(memory->m_StreamedClipMemory.m_Caches, nullptr);
    ClipOutput* output = CreateClipOutput(3, heap);
    const ClipInput input{0.1f};
    EvaluateClip(clip, &input, memory, output);
    // 0.1 s is frame 3, giving 3 and 30 at indices 0 and 1; the constant follows at index 2.
    EXPECT_NEAR(output->m_Values[0], 3.0f, 1e-4f);
    EXPECT_NEAR(output->m_Values[1], 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(output->m_Values[2], 7.0f);
    DestroyClipOutput(output, heap);
    DestroyClipMemory(memory, heap);
}

TEST_F(ClipFixture, ForwardPlaybackReadsEachBlockOnce)
{
    // 120 blocks, one every 1/60 s, each keying its curve of 5 (block b keys curve b % 5).
    std::vector<KintraTest::StreamedBlock> blocks;
    for (int b = 0; b < 120; ++b)
        blocks.push_back({float(b) / 60.0f, {{uint32_t(b % 5), {0, 0, 0, float(b)}}}});
    // Lies far beyond the two seconds played, so it is not read and adds nothing to the offsets
    // compared below.
    blocks.push_back({1000.0f, {}});
    const std::vector<uint32_t> words = KintraTest::StreamWords(blocks);
    Clip* clip = KintraTest::BuildClip(allocator, words, 5, 0, 0, 0, 0, {}, {});
    ASSERT_TRUE(IsClipIntact(*clip));
    ClipMemory* memory = CreateClipMemory(clip, 5, heap);
    StreamedClipMemory& streamed = memory->m_StreamedClipMemory;
    float out[5];
    uint32_t previousOffset = 0;
    for (int frame = 0; frame < 120; ++frame)
    {
        // The block times were computed with the same expression, so frame n lands on block n's
        // time bit for bit and reaches exactly that block.
        SampleStreamedClip(clip->m_StreamedClip, streamed, float(frame) / 60.0f, out);
        // Exactly one more block of 8 + 20 bytes each frame: nothing reread.
        EXPECT_EQ(streamed.m_ReadByteOffset, previousOffset + 28u) << frame;
        previousOffset = streamed.m_ReadByteOffset;
        // Frame 7 has just read the key of curve 7 % 5 = 2, so out[2] is 7. Just the curve keyed
        // last is compared, because in the first four frames some curves have had no key yet.
        EXPECT_FLOAT_EQ(out[frame % 5], float(frame));
    }
    DestroyClipMemory(memory, heap);
}

// Each damaged stream differs from a good one of 28 words in one respect, so a rejection points at
// a single rule of the check.
TEST_F(ClipFixture, DamagedClipsAreNotIntact)
{
    const std::vector<uint32_t> good = KintraTest::StreamWords(TwoCurveBlocks());
    std::vector<uint32_t> cutShort(good.begin(), good.begin() + 11);  // the last word of block 0 missing
    std::vector<uint32_t> badCurve = good;
    // Word 2 follows the time and the key count, so it is the curve index of the first key; valid
    // indices are 0 and 1.
    badCurve[2] = 2;  // curve index 2 of 2
    std::vector<uint32_t> hugeCount = good;
    // Word 1 is the key count of block 0, which now claims over four billion keys.
    hugeCount[1] = 0xFFFFFFFFu;
    std::vector<uint32_t> halfHeader(good.begin(), good.begin() + 1);
    struct Case
    {
        const char* name;
        std::vector<uint32_t> words;
        uint32_t denseCurves;
        int32_t frames;
        size_t samples;
        bool intact;
    };
    // The dense part needs frames * curves samples: 3 * 2 = 6, so 5 samples fail and 6 pass. A
    // negative frame count fails even with no dense curves.
    const Case cases[] = {
        {"good", good, 0, 0, 0, true},
        {"block cut short", cutShort, 0, 0, 0, false},
        {"curve index outside", badCurve, 0, 0, 0, false},
        {"key count beyond the data", hugeCount, 0, 0, 0, false},
        {"half a header", halfHeader, 0, 0, 0, false},
        {"dense frames times curves", good, 2, 3, 5, false},
        {"dense curves without frames", good, 2, 0, 0, false},
        {"negative frames", good, 0, -1, 0, false},
        {"dense good", good, 2, 3, 6, true},
    };
    for (const Case& c : cases)
    {
        Clip* clip = KintraTest::BuildClip(allocator, c.words, 2, c.denseCurves, c.frames, 30.0f, 0.0f,
            std::vector<float>(c.samples, 1.0f), {});
        EXPECT_EQ(IsClipIntact(*clip), c.intact) << c.name;
    }
}

// One constant is filled in step by step, so each check differs from the one before by a single
// change.
TEST_F(ClipFixture, MuscleTablesMustAddressTheClipsCurves)
{
    Clip* clip = KintraTest::BuildClip(allocator, {}, 0, 0, 0, 0, 0, {}, {1, 2, 3});
    ClipMuscleConstant* constant = AllocateRecord<ClipMuscleConstant>(allocator, 16);
    EXPECT_TRUE(IsClipMuscleConstantIntact(*constant));  // no clip, no curves
    constant->m_Clip = clip;
    EXPECT_FALSE(IsClipMuscleConstantIntact(*constant));  // no start and stop of the 3 curves
    // The table needs one entry for each of the clip's 3 curves, and its count is set together
    // with the array.
    constant->m_ValueArrayDelta = AllocateArray<ValueDelta>(allocator, 3);
    constant->m_ValueArrayDeltaCount = 3;
    EXPECT_TRUE(IsClipMuscleConstantIntact(*constant));
    // Three curves have indices 0 to 2, so 3 is one past the end, and -2 is rejected on the
    // negative side.
    for (int32_t index : {-2, 3})
    {
        constant->m_IndexArray[7] = index;
        EXPECT_FALSE(IsClipMuscleConstantIntact(*constant)) << index;
    }
    constant->m_IndexArray[7] = 2;
    EXPECT_TRUE(IsClipMuscleConstantIntact(*constant));
}
