/*
 * Builds animation clips from known curves and checks the runtime blob that results. One helper
 * supplies curves of all three storage kinds with bindings that match them. The tests evaluate the
 * blob against the source curves, write and read the clip, add a binding too many, and try the
 * wrap modes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/SampleClips/SampleClips.h"

using namespace kintra;
using namespace kintra::animation;

namespace
{
    // Seven curves, whose values come out in this order: streamed at 0 to 2, dense at 3 to 5, the
    // constant at 6. The bindings must claim exactly seven as well.
    SampleClips::ClipCurves ThreeKinds()
    {
        SampleClips::ClipCurves curves;
        AnimationCurve ease;
        Keyframe a(0.0f, 0.0f), b(1.0f, 2.0f), c(2.0f, 1.0f);
        a.inSlope = a.outSlope = 0.0f;
        b.inSlope = b.outSlope = 1.5f;
        c.inSlope = c.outSlope = -1.0f;
        ease.AddKey(a);
        ease.AddKey(b);
        ease.AddKey(c);
        AnimationCurve late;  // starts after the others: holds its first value before
        Keyframe d(0.5f, 4.0f), e(1.5f, 6.0f);
        d.inSlope = d.outSlope = e.inSlope = e.outSlope = 2.0f;
        late.AddKey(d);
        late.AddKey(e);
        curves.streamed = {ease, late, ease};
        curves.dense.sampleRate = 10.0f;
        curves.dense.curveCount = 3;
        // Frames 0 to 20 at 10 a second cover 0 to 2 seconds, the same span as the streamed keys.
        // Frame f holds f, -f and 0.5, so the first dense curve is simply time * 10.
        for (int f = 0; f < 21; ++f)
            curves.dense.samples.insert(curves.dense.samples.end(), {float(f), -float(f), 0.5f});
        curves.constants = {7.0f};
        GenericBinding position;
        position.classID = 4;
        position.attribute = 1;
        position.path = 11;
        GenericBinding weight;
        weight.classID = 114;
        weight.attribute = 22;
        // The position claims 3 curves and each of the four weights 1, which makes 7.
        curves.bindings = {position, weight, weight, weight, weight};
        return curves;
    }
}

TEST(SampleClipsTest, TheBlobSamplesLikeItsCurves)
{
    NerraTest::EnsureObjectModel();
    auto clip = NerraTest::MakeObject<AnimationClip>();
    const SampleClips::ClipCurves curves = ThreeKinds();
    // Stops the test on failure, because the checks below read the blob through its pointer.
    ASSERT_TRUE(SampleClips::BuildClipBlob(*clip, curves));
    ClipMuscleConstant* blob = clip->GetRuntimeClip();
    ASSERT_NE(blob, nullptr);
    EXPECT_TRUE(IsClipMuscleConstantIntact(*blob));
    EXPECT_EQ(clip->GetAnimationType(), 2);
    EXPECT_FLOAT_EQ(blob->m_StartTime, 0.0f);
    // Both the last streamed key and the last dense frame, 20 / 10, lie at 2 seconds.
    EXPECT_FLOAT_EQ(blob->m_StopTime, 2.0f);
    EXPECT_FLOAT_EQ(clip->GetLength(), 2.0f);
    ASSERT_EQ(ClipCurveCount(*blob->m_Clip), 7u);

    memory::KintraAllocator heap(kMemTempAlloc);
    ClipMemory* memory = CreateClipMemory(blob->m_Clip.Get(), 7, heap);
    ClipOutput* output = CreateClipOutput(7, heap);
    // One ClipMemory serves all the times, so the final step from 2.0 back to 0.25 also checks
    // that evaluation can go backwards after reaching the end.
    for (float t : {0.0f, 0.3f, 0.5f, 0.99f, 1.0f, 1.7f, 2.0f, 0.25f})
    {
        const ClipInput input{t};
        EvaluateClip(blob->m_Clip.Get(), &input, memory, output);
        EXPECT_NEAR(output->m_Values[0], curves.streamed[0].Evaluate(t), 1e-4f) << t;
        // The second curve has its first key at 0.5 with the value 4, which the blob has to hold
        // for earlier times.
        EXPECT_NEAR(output->m_Values[1], t < 0.5f ? 4.0f : curves.streamed[1].Evaluate(t), 1e-4f) << t;
        // Times between frames are interpolated: 0.25 falls midway between frames 2 and 3 and
        // gives 2.5.
        EXPECT_NEAR(output->m_Values[3], t * 10.0f, 1e-3f) << t;
        EXPECT_NEAR(output->m_Values[4], -t * 10.0f, 1e-3f) << t;
        EXPECT_FLOAT_EQ(output->m_Values[6], 7.0f);
    }
    DestroyClipOutput(output, heap);
    DestroyClipMemory(memory, heap);
    // The values at the stop time: the first curve's last key is 1, and the first dense curve ends
    // on frame 20.
    EXPECT_FLOAT_EQ(blob->m_ValueArrayDelta[0].m_Stop, 1.0f);
    EXPECT_FLOAT_EQ(blob->m_ValueArrayDelta[3].m_Stop, 20.0f);

    // It survives a write and read unchanged.
    dynamic_array<uint8_t> first(kMemTempAlloc), second(kMemTempAlloc);
    WriteObjectToBuffer(*clip, first);
    auto read = NerraTest::MakeObject<AnimationClip>();
    // Created before the read, so that it catches errors logged while reading.
    NerraTest::LogCapture log;
    ReadObjectFromBuffer(*read, first);
    EXPECT_EQ(log.Count(LogType_Error), 0u);
    ASSERT_NE(read->GetRuntimeClip(), nullptr);
    EXPECT_EQ(read->GetBindingConstant().genericBindings.size(), 5u);
    WriteObjectToBuffer(*read, second);
    // Given both ends of both buffers, the comparison also fails when their lengths differ.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin(), second.end()));
    // The stored size fits the blob in one block when it is read.
    EXPECT_EQ(read->GetBlobAllocator().GetHead()->next, nullptr);
}

TEST(SampleClipsTest, BindingsClaimingMoreCurvesThanThereAreAreRefused)
{
    NerraTest::EnsureObjectModel();
    auto clip = NerraTest::MakeObject<AnimationClip>();
    SampleClips::ClipCurves curves = ThreeKinds();
    GenericBinding rotation;
    rotation.classID = 4;
    rotation.attribute = 2;
    curves.bindings.push_back(rotation);  // 3 + 4 + 4 claimed, 7 present
    EXPECT_FALSE(SampleClips::BuildClipBlob(*clip, curves));
    // A refused build leaves the clip without a blob.
    EXPECT_EQ(clip->GetRuntimeClip(), nullptr);
}

// The blob's time loops exactly when the clip's wrap mode says loop (2); evaluation reads only the blob.
TEST(SampleClipsTest, TheBlobLoopsItsTimeWhenTheClipLoops)
{
    NerraTest::EnsureObjectModel();
    const struct
    {
        int wrapMode;
        bool loops;
    } cases[] = {{0, false}, {1, false}, {2, true}, {4, false}, {8, false}};
    for (const auto& entry : cases)
    {
        auto clip = NerraTest::MakeObject<AnimationClip>();
        // Must come before the build, which is where the wrap mode is turned into the blob's loop
        // flag.
        clip->SetWrapMode(entry.wrapMode);
        ASSERT_TRUE(SampleClips::BuildClipBlob(*clip, ThreeKinds()));
        ASSERT_NE(clip->GetRuntimeClip(), nullptr);
        EXPECT_EQ(clip->GetRuntimeClip()->m_LoopTime, entry.loops) << entry.wrapMode;
    }
}
