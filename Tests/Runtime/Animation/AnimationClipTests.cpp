/*
 * Checks an AnimationClip as stored data: its cached range, whom it notifies, and how it is
 * written, read, described as a type tree and remapped. Most tests fill a clip with FillClip for
 * the legacy curves and GiveBlob for the runtime blob, pass it through a buffer and inspect the
 * copy. Damaged input is made by overwriting single words of a good buffer. The dispatch and
 * callback hooks append to the global lists s_Told and s_Refreshed, which the fixture clears
 * before a test and whose hooks it removes afterwards. Golden texts and byte patterns pin the
 * field order, so a change of the format shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleTransfer.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Animation/kintra/ClipTestSupport.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"

using namespace kintra::animation;

namespace
{
    // A cached range of (+inf, -inf) means "not computed yet": any real key time narrows the start
    // and widens the stop.
    const float kInf = std::numeric_limits<float>::infinity();

    std::vector<Object*> s_Told;
    // Keeps the receivers in the order they are told, since the order itself is tested.
    bool RecordingDispatch(Object& receiver, const MessageIdentifier& message, MessageData&)
    {
        if (&message != &Messages::kOnDidModifyMotion)
            return false;
        s_Told.push_back(&receiver);
        return true;
    }

    std::vector<AnimationClip*> s_Refreshed;
    // Stores the pointer even when it is null, because a null clip is how the destruction of a
    // clip is announced.
    void RecordingCallback(AnimationClip* clip, ListElement&)
    {
        s_Refreshed.push_back(clip);
    }

    // Copies into a standard vector so buffers can be compared, searched and resized with standard
    // tools.
    std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& buffer)
    {
        return std::vector<uint8_t>(buffer.begin(), buffer.end());
    }

    // Makes a record whose keys share the identity rotation and one slope; the records differ just
    // in path, key times and key count.
    QuaternionCurve RotationCurve(const char* path, std::initializer_list<float> times)
    {
        QuaternionCurve record;
        record.path = path;
        for (float t : times)
        {
            KeyframeTpl<Quaternionf> key;
            key.time = t;
            key.value = Quaternionf(0, 0, 0, 1);
            key.inSlope = key.outSlope = Quaternionf(0.5f, 0, 0, 0);
            record.curve.AddKey(key);
        }
        return record;
    }

    // A blob with 3 streamed, 2 dense and 1 constant curve, human value 0 on curve 4.
    void GiveBlob(AnimationClip& clip)
    {
        // The blob and its arrays come from the clip's own allocator, so dropping the blob with
        // cleanup can release them together.
        kintra::memory::ChainedAllocator& allocator = clip.GetBlobAllocator();
        ClipMuscleConstant* blob = kintra::AllocateRecord<ClipMuscleConstant>(allocator, 16);
        // Each block is its time, its key count and five words per key: the curve index and four
        // coefficients. The three blocks take 2 + 3*5 = 17, 2 + 5 = 7 and 2 words, 26 in all, a
        // number that DamagedFilesLoadWithoutBlob searches for.
        const std::vector<uint32_t> words = KintraTest::StreamWords({
            {0.0f, {{0, {0, 0, 1, 0}}, {1, {0, 0, 0, 2}}, {2, {0, 1, 0, 0}}}},
            {0.75f, {{1, {0, 0, 0, 3}}}},
            {2.0f, {}},
        });
        // The sample array holds 3 frames of 2 dense curves, hence six values. Curves are numbered
        // streamed first (0 to 2), then dense (3 and 4), then constant (5).
        blob->m_Clip = KintraTest::BuildClip(allocator, words, 3, 2, 3, 10.0f, 0.25f, {1, 2, 3, 4, 5, 6}, {9});
        blob->m_Clip->m_Binding = kintra::AllocateRecord<kintra::ValueArrayConstant>(allocator, 4);
        // One start and stop pair for each of the six curves.
        blob->m_ValueArrayDelta = kintra::AllocateArray<ValueDelta>(allocator, 6);
        blob->m_ValueArrayDeltaCount = 6;
        blob->m_ValueArrayDelta[5] = ValueDelta{9, 9};
        // The other entries keep -1, meaning no curve. Changing this 4 would also break the byte
        // pattern the damage test looks for.
        blob->m_IndexArray[0] = 4;
        // The start is not zero, which separates the blob's length of 1.25 - 0.25 = 1 from its
        // stop time.
        blob->m_StartTime = 0.25f;
        blob->m_StopTime = 1.25f;
        blob->m_LoopTime = true;
        blob->m_DeltaPose.m_DoFArray[51] = 0.5f;
        // The size accompanies the blob; a clip written without a size reads back with no runtime
        // clip.
        clip.SetRuntimeClip(blob, 4096);
        // Its script stays unset, so the remap test expects a reference of 0 for this binding and
        // 5 for the next.
        GenericBinding position;
        position.path = 77;
        position.attribute = 1;
        position.classID = 4;
        GenericBinding floatValue;
        floatValue.path = 78;
        floatValue.attribute = 1234;
        floatValue.classID = 114;
        floatValue.script = PPtr<Object>(5);
        clip.GetBindingConstant().genericBindings.push_back(position);
        clip.GetBindingConstant().genericBindings.push_back(floatValue);
        clip.GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>(6));
    }

    // Every curve kind, two events.
    void FillClip(AnimationClip& clip)
    {
        // Fills the lists directly, bypassing SetCurve and AddEvent, so no notification is sent
        // and a cached range isn't reset.
        clip.SetName("Walk");
        clip.GetRotationCurves().push_back(RotationCurve("Hips", {0.0f, 0.5f, 1.2f}));
        Vector3Curve position;
        position.path = "Hips/Spine";
        position.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(1, 2, 3)));
        position.curve.AddKey(KeyframeTpl<Vector3f>(1.5f, Vector3f(4, 5, 6)));
        clip.GetPositionCurves().push_back(position);
        // The same record is pushed again under another path, so the scale curve has the same keys
        // as the position curve.
        position.path = "Hips";
        clip.GetScaleCurves().push_back(position);
        FloatCurve value;
        value.path = "Hips";
        value.attribute = "m_Weight";
        value.classID = 114;
        value.script.instanceID = 3;
        value.curve.AddKey(Keyframe(0.5f, 1.0f));
        value.curve.AddKey(Keyframe(2.0f, 0.0f));
        clip.GetFloatCurves().push_back(value);
        PPtrCurve reference;
        reference.path = "Hips";
        reference.attribute = "m_Sprite";
        reference.classID = 212;
        reference.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>(4)});
        clip.GetPPtrCurves().push_back(reference);
        AnimationEvent step;
        step.time = 0.25f;
        step.functionName = "Step";
        step.data = "left";
        step.floatParameter = 1.5f;
        step.intParameter = 7;
        clip.GetEvents().push_back(step);
        // The record is reused, so "End" also carries the data "left" and both parameters of
        // "Step".
        step.time = 3.0f;
        step.functionName = "End";
        clip.GetEvents().push_back(step);
        clip.SetSampleRate(30.0f);
        clip.SetWrapMode(2);
        clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    }

    // Installs the recording dispatch for each test. The modify callback is installed just by the
    // test that needs it, but TearDown clears it in any case.
    class AnimationClipTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            s_Told.clear();
            s_Refreshed.clear();
            SetObjectMessageDispatch(&RecordingDispatch);
        }
        void TearDown() override
        {
            SetObjectMessageDispatch(nullptr);
            AnimationClip::SetDidModifyClipCallback(nullptr);
        }
    };
}

TEST_F(AnimationClipTest, DefaultsAndTheRangeOfAnEmptyClip)
{
    auto clip = NerraTest::MakeObject<AnimationClip>();
    EXPECT_EQ(clip->GetClassID(), 74);
    EXPECT_EQ(clip->GetSampleRate(), 60.0f);
    EXPECT_EQ(clip->GetAnimationType(), 1);
    EXPECT_TRUE(clip->GetUseHighQualityCurve());
    EXPECT_FALSE(clip->IsAnimatorMotion());
    EXPECT_EQ(clip->GetBlobAllocator().GetBlockSize(), 4096u);
    // A new clip starts with (0, 0), which counts as a computed range; AwakeAfterLoad marks it as
    // not computed.
    EXPECT_EQ(clip->GetCachedRange(), std::make_pair(0.0f, 0.0f));
    clip->AwakeAfterLoad(4);
    EXPECT_EQ(clip->GetCachedRange(), std::make_pair(kInf, -kInf));
    // With no curve, frame or event to widen it, the range falls back to one second and the length
    // follows as 1.
    EXPECT_EQ(clip->GetRange(), std::make_pair(0.0f, 1.0f));
    EXPECT_EQ(clip->GetLength(), 1.0f);
    // Frame rate and wrap mode leave the cached range and tell nobody.
    clip->GetFloatCurves().push_back(FloatCurve());
    // The key at 5 is pushed in directly, so the cached (0, 1) stays. Were either setter to drop
    // the cache, the next GetRange would include time 5.
    clip->GetFloatCurves()[0].curve.AddKey(Keyframe(5.0f, 1.0f));
    clip->SetSampleRate(10.0f);
    clip->SetWrapMode(4);
    EXPECT_EQ(clip->GetRange(), std::make_pair(0.0f, 1.0f));
    EXPECT_TRUE(s_Told.empty());
}

TEST_F(AnimationClipTest, RangesWidenOverCurvesPPtrFramesAndEvents)
{
    auto clip = NerraTest::MakeObject<AnimationClip>();
    FloatCurve value;
    value.curve.AddKey(Keyframe(0.5f, 0.0f));
    value.curve.AddKey(Keyframe(2.0f, 1.0f));
    clip->GetFloatCurves().push_back(value);
    AnimationEvent event;
    event.time = 3.0f;
    clip->GetEvents().push_back(event);
    // The lists were edited directly, so the cache has to be reset by hand before GetRange can see
    // the new keys.
    clip->ClipWasModified(false);
    // The start comes from the first curve key at 0.5, the stop from the event at 3, which lies
    // after the last key at 2.
    EXPECT_EQ(clip->GetRange(), std::make_pair(0.5f, 3.0f));
    EXPECT_EQ(clip->GetLength(), 3.0f);  // the stop, not stop minus start

    auto pptr = NerraTest::MakeObject<AnimationClip>();
    PPtrCurve frames;
    frames.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>()});
    frames.curve.push_back(PPtrKeyframe{1.0f, PPtr<Object>()});
    pptr->GetPPtrCurves().push_back(frames);
    pptr->GetPPtrCurves().push_back(PPtrCurve());  // without keys: no effect
    pptr->SetSampleRate(30.0f);
    pptr->ClipWasModified(false);
    EXPECT_FLOAT_EQ(pptr->GetRange().first, 0.0f);
    // The last reference frame is held for one more frame, so the end is its time plus 1/30,
    // unlike a float curve, which ends on its last key.
    EXPECT_FLOAT_EQ(pptr->GetRange().second, 1.0f + 1.0f / 30.0f);

    auto animator = NerraTest::MakeObject<AnimationClip>();
    GiveBlob(*animator);
    animator->SetAnimationType(2);
    animator->AwakeAfterLoad(0);
    EXPECT_TRUE(animator->IsAnimatorMotion());
    EXPECT_FLOAT_EQ(animator->GetLength(), 1.0f);
    // For an animator clip the range comes from the blob: it starts at 0 and lasts 1.25 - 0.25 =
    // 1, so the blob's own start time isn't part of it.
    EXPECT_EQ(animator->GetRange(), std::make_pair(0.0f, 1.0f));
}

TEST_F(AnimationClipTest, ModificationTellsUsersLastFirstAndDropsTheBlobOnlyWithCleanup)
{
    AnimationClip::SetDidModifyClipCallback(&RecordingCallback);
    auto clip = NerraTest::MakeObject<AnimationClip>();
    auto first = NerraTest::MakeObject<AnimationClip>();
    auto second = NerraTest::MakeObject<AnimationClip>();
    // The lists are declared after the clip and the objects they are bound to. Their order of
    // adding decides the order of telling checked below.
    UserList firstList(first.get(), kMemDynamicArray), secondList(second.get(), kMemDynamicArray);
    clip->AddUser(firstList);
    clip->AddUser(secondList);
    GiveBlob(*clip);
    ASSERT_NE(clip->GetRuntimeClip(), nullptr);

    // Without cleanup the blob stays, but users are told, the callback runs and the cached range
    // is marked as not computed.
    clip->ClipWasModified(false);
    EXPECT_NE(clip->GetRuntimeClip(), nullptr);
    EXPECT_EQ(s_Told, (std::vector<Object*>{second.get(), first.get()}));
    EXPECT_EQ(s_Refreshed, std::vector<AnimationClip*>{clip.get()});
    EXPECT_EQ(clip->GetCachedRange(), std::make_pair(kInf, -kInf));

    s_Told.clear();
    // With cleanup the blob, both binding lists and the allocator's blocks go together, since the
    // blob lives in that memory. Users are told just as before.
    clip->ClipWasModified(true);
    EXPECT_EQ(clip->GetRuntimeClip(), nullptr);
    EXPECT_TRUE(clip->GetBindingConstant().genericBindings.empty());
    EXPECT_TRUE(clip->GetBindingConstant().pptrCurveMapping.empty());
    EXPECT_EQ(clip->GetBlobAllocator().GetHead(), nullptr);
    EXPECT_EQ(s_Told, (std::vector<Object*>{second.get(), first.get()}));

    // Destruction: the callback with null first, then the users once more.
    s_Told.clear();
    s_Refreshed.clear();
    // Ownership is taken from the smart pointer first, otherwise the clip would be deleted a
    // second time at the end of the test.
    AnimationClip* raw = clip.release();
    DeleteObject(raw);
    EXPECT_EQ(s_Refreshed, std::vector<AnimationClip*>{nullptr});
    EXPECT_EQ(s_Told.size(), 2u);
    // The clip removed itself from its users' lists, so they can be destroyed after it without
    // pointing at a dead clip.
    EXPECT_EQ(firstList.size(), 0u);
}

TEST_F(AnimationClipTest, AnUnknownTypeBecomesALegacyClipWithoutBlob)
{
    auto clip = NerraTest::MakeObject<AnimationClip>();
    FillClip(*clip);
    GiveBlob(*clip);
    // Type 7 survives writing and reading untouched. It is CheckConsistency that replaces it with
    // 1 and drops the blob, which a legacy clip doesn't use.
    clip->SetAnimationType(7);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*clip, bytes);
    auto read = NerraTest::MakeObject<AnimationClip>();
    ReadObjectFromBuffer(*read, bytes);
    EXPECT_NE(read->GetRuntimeClip(), nullptr);
    read->CheckConsistency();
    EXPECT_EQ(read->GetAnimationType(), 1);
    EXPECT_EQ(read->GetRuntimeClip(), nullptr);
    // Falling back to a legacy clip costs the blob but not the legacy curves.
    EXPECT_EQ(read->GetFloatCurves().size(), 1u);
}

TEST_F(AnimationClipTest, WriteReadWriteGivesTheSameBytes)
{
    // The blob case also switches the clip to type 2; the other case keeps type 1 and writes the
    // default blob.
    for (bool withBlob : {true, false})
    {
        SCOPED_TRACE(withBlob ? "blob" : "default blob");
        auto clip = NerraTest::MakeObject<AnimationClip>();
        FillClip(*clip);
        if (withBlob)
        {
            GiveBlob(*clip);
            clip->SetAnimationType(2);
        }
        dynamic_array<uint8_t> first(kMemTempAlloc), second(kMemTempAlloc);
        WriteObjectToBuffer(*clip, first);
        auto read = NerraTest::MakeObject<AnimationClip>();
        NerraTest::LogCapture log;
        ReadObjectFromBuffer(*read, first);
        EXPECT_EQ(log.Count(LogType_Error), 0u);
        WriteObjectToBuffer(*read, second);
        // Comparing the two outputs covers fields that the single checks below don't name: a value
        // lost in reading would change the second output.
        EXPECT_EQ(Bytes(first), Bytes(second));

        EXPECT_STREQ(read->GetName(), "Walk");
        ASSERT_EQ(read->GetRotationCurves().size(), 1u);
        EXPECT_EQ(read->GetRotationCurves()[0].path, "Hips");
        // Compared exactly, because uncompressed key times are stored as plain floats and need no
        // tolerance.
        EXPECT_EQ(read->GetRotationCurves()[0].curve.GetKey(2).time, 1.2f);
        EXPECT_EQ(read->GetPositionCurves()[0].curve.GetKey(1).value.z, 6.0f);
        EXPECT_EQ(read->GetFloatCurves()[0].script.instanceID, 3);
        EXPECT_EQ(read->GetPPtrCurves()[0].curve[0].value.GetInstanceID(), 4);
        ASSERT_EQ(read->GetEvents().size(), 2u);
        EXPECT_EQ(read->GetEvents()[0].data, "left");
        EXPECT_EQ(read->GetEvents()[1].functionName, "End");
        EXPECT_EQ(read->GetSampleRate(), 30.0f);
        EXPECT_EQ(read->GetWrapMode(), 2);
        EXPECT_EQ(read->GetBounds().m_Extent.y, 5.0f);
        if (withBlob)
        {
            ClipMuscleConstant* blob = read->GetRuntimeClip();
            ASSERT_NE(blob, nullptr);
            EXPECT_EQ(blob->m_IndexArray[0], 4);
            // Entry 0 was set by GiveBlob; its neighbour must come back as -1, not 0, since 0
            // would refer to curve 0.
            EXPECT_EQ(blob->m_IndexArray[1], -1);
            EXPECT_TRUE(blob->m_LoopTime);
            EXPECT_EQ(blob->m_DeltaPose.m_DoFArray[51], 0.5f);
            // Three streamed, two dense and one constant curve.
            EXPECT_EQ(ClipCurveCount(*blob->m_Clip), 6u);
            EXPECT_EQ(read->GetBindingConstant().genericBindings[1].script.GetInstanceID(), 5);
            // The read blob samples like the original.
            KintraTest::CountingAllocator heap;
            // The working memory is sized for the six curves and must go back to the same
            // allocator.
            ClipMemory* memory = CreateClipMemory(blob->m_Clip.Get(), 6, heap);
            const ClipInput input{1.0f};
            // At time 1 the block that starts at 0.75 is in force and gives curve 1 the constant
            // value 3. Curve 5 is the constant curve with value 9.
            EXPECT_FLOAT_EQ(EvaluateClipCurve(blob->m_Clip.Get(), &input, memory, 1), 3.0f);
            EXPECT_FLOAT_EQ(EvaluateClipCurve(blob->m_Clip.Get(), &input, memory, 5), 9.0f);
            DestroyClipMemory(memory, heap);
        }
        else
        {
            // The default blob: no size, so no runtime clip; its tree went out and came back.
            EXPECT_EQ(read->GetRuntimeClip(), nullptr);
        }
    }
}

TEST_F(AnimationClipTest, TheDefaultBlobIsWrittenInFull)
{
    auto clip = NerraTest::MakeObject<AnimationClip>();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*clip, bytes);
    const std::vector<uint8_t> all = Bytes(bytes);
    // 134 entries of -1 after their count.
    std::vector<uint8_t> indexArray(4 + 134 * 4, 0xFF);
    const int32_t count = 134;
    std::memcpy(indexArray.data(), &count, 4);
    EXPECT_NE(std::search(all.begin(), all.end(), indexArray.begin(), indexArray.end()), all.end());
    // Stop time 1.0 follows start time 0; of the ten flags only m_KeepOriginalPositionY is set.
    const uint8_t flags[12] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    // The four extra bytes skip the count of the empty delta array, which lies between the index
    // array and the flags.
    const auto afterDeltas = std::search(all.begin(), all.end(), indexArray.begin(), indexArray.end()) +
        long(indexArray.size()) + 4;
    // Twelve bytes are compared for ten flags: the last two are the padding that brings the stream
    // back to a multiple of four.
    EXPECT_TRUE(std::equal(flags, flags + 12, afterDeltas));
    const float times[2] = {0.0f, 1.0f};
    const uint8_t* timeBytes = reinterpret_cast<const uint8_t*>(times);
    EXPECT_NE(std::search(all.begin(), all.end(), timeBytes, timeBytes + 8), all.end());
}

TEST_F(AnimationClipTest, TheTypeTreeFollowsTheFieldTable)
{
    auto clip = NerraTest::MakeObject<AnimationClip>();
    TypeTree tree;
    GenerateTypeTree(*clip, tree);
    const std::string text = TypeTreeToString(tree);
    const char* const fields[] = {"m_Name", "m_AnimationType", "m_Compressed", "m_UseHighQualityCurve",
        "m_RotationCurves", "m_CompressedRotationCurves", "m_PositionCurves", "m_ScaleCurves", "m_FloatCurves",
        "m_PPtrCurves", "m_SampleRate", "m_WrapMode", "m_Bounds", "m_MuscleClipSize", "m_MuscleClip",
        "m_ClipBindingConstant", "m_Events"};
    // The search resumes where the last field was found, which checks the order and not just the
    // presence. The leading space keeps "m_RotationCurves" from matching inside
    // "m_CompressedRotationCurves".
    size_t position = 0;
    for (const char* field : fields)
    {
        const size_t found = text.find(std::string(" ") + field, position);
        ASSERT_NE(found, std::string::npos) << field;
        position = found;
    }
    std::vector<std::string> topLevel;
    for (const TypeTree& child : tree.children)
        topLevel.push_back(std::string(child.fieldName.c_str()));
    // The count catches an added top-level field, which the ordered search above would pass over.
    EXPECT_EQ(topLevel.size(), 17u);
    for (const TypeTree& child : tree.children)
    {
        // The flags are tested by mask, so other bits on the same field don't matter here.
        const std::string name(child.fieldName.c_str());
        if (name == "m_Compressed" || name == "m_UseHighQualityCurve")
        {
            EXPECT_EQ(child.metaFlags & 0x10u, 0x10u) << name;
        }
        if (name == "m_RotationCurves" || name == "m_Events" || name == "m_PPtrCurves")
        {
            EXPECT_EQ(child.metaFlags & 0x1u, 0x1u) << name;
        }
        if (name == "m_Bounds")
        {
            ASSERT_EQ(child.children.size(), 2u);
            EXPECT_EQ(child.children.front().metaFlags & 0x200000u, 0x200000u);
        }
        if (name == "m_MuscleClip")
        {
            EXPECT_STREQ(child.typeName.c_str(), "ClipMuscleConstant");
        }
    }
    // Type and field name are searched as a pair, so a field that keeps its name but changes its
    // type fails too.
    for (const char* nested : {"OffsetPtr m_Clip", "staticvector m_IndexArray", "StreamedClip m_StreamedClip",
             "ValueArrayConstant data", "staticvector m_GoalArray", "GenericBinding data", "UInt16 classID",
             "Quaternionf value", "PPtr<MonoScript> script", "PackedBitVector m_Slopes", "PackedBitVector m_Times", "PackedBitVector m_Values", "vector m_ValueArrayDelta"})
        EXPECT_NE(text.find(nested), std::string::npos) << nested;
}

TEST_F(AnimationClipTest, CompressedRotationsAreQuantisedAndNegativeTimesLoggedOnce)
{
    auto clip = NerraTest::MakeObject<AnimationClip>();
    clip->SetName("Early");
    clip->SetCompressed(true);
    // Four cases: ordinary times, a time that isn't a whole hundredth, a curve that starts before
    // 0 and continues after it, and a lone negative key.
    clip->GetRotationCurves().push_back(RotationCurve("A", {0.0f, 0.5f, 1.2f}));
    clip->GetRotationCurves().push_back(RotationCurve("B", {0.129f}));
    clip->GetRotationCurves().push_back(RotationCurve("C", {-0.25f, 0.75f}));
    clip->GetRotationCurves().push_back(RotationCurve("D", {-0.5f}));

    std::vector<CompressedAnimationCurve> compressed;
    NerraTest::LogCapture log;
    clip->CompressRotationCurves(compressed);
    ASSERT_EQ(compressed.size(), 4u);
    // Times are stored as steps from the key before, in hundredths of a second: 0, 0.5 and 1.2
    // become 0, 50 and 70. The largest step, 70, needs 7 bits, as 64 <= 70 < 128.
    EXPECT_EQ(compressed[0].GetTimes().GetBitSize(), 7);
    std::vector<uint32_t> times(3);
    compressed[0].GetTimes().UnpackInts(times.data());
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 50, 70}));
    // Two of the curves have negative times, but the message appears once for the clip.
    EXPECT_EQ(log.Count(LogType_Log), 1u);
    EXPECT_TRUE(log.Has(LogType_Log, "Animation Clip Early contains negative time keys. This may cause your animation "
        "to look wrong, as negative time keys are not supported in compressed animation clips!"));

    // Writing a compressed clip runs the compression again, so the log is emptied to count the
    // message of the write alone.
    log.Clear();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*clip, bytes);
    EXPECT_EQ(log.Count(LogType_Log), 1u);  // once per write
    auto read = NerraTest::MakeObject<AnimationClip>();
    ReadObjectFromBuffer(*read, bytes);
    EXPECT_TRUE(read->GetCompressed());
    ASSERT_EQ(read->GetRotationCurves().size(), 4u);
    const auto& a = read->GetRotationCurves()[0].curve;
    ASSERT_EQ(a.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(a.GetKey(1).time, 0.5f);
    EXPECT_FLOAT_EQ(a.GetKey(2).time, 1.2f);
    // 0.129 is cut to 12 hundredths, not rounded to 13.
    EXPECT_FLOAT_EQ(read->GetRotationCurves()[1].curve.GetKey(0).time, 0.12f);
    EXPECT_EQ(read->GetRotationCurves()[2].curve.GetKey(0).time, 0.0f);
    // The first time of -0.25 becomes 0, while the step of 1.0 to the next key is kept. The key
    // once at 0.75 therefore reads back at 1.0.
    EXPECT_FLOAT_EQ(read->GetRotationCurves()[2].curve.GetKey(1).time, 1.0f);
    EXPECT_EQ(read->GetRotationCurves()[3].path, "D");

    // The plain form skips what the compressed vector holds.
    read->SetCompressed(false);
    dynamic_array<uint8_t> plain(kMemTempAlloc);
    WriteObjectToBuffer(*read, plain);
    auto again = NerraTest::MakeObject<AnimationClip>();
    ReadObjectFromBuffer(*again, plain);
    EXPECT_EQ(again->GetRotationCurves().size(), 4u);
}

TEST_F(AnimationClipTest, DamagedFilesLoadWithoutBlob)
{
    auto clip = NerraTest::MakeObject<AnimationClip>();
    FillClip(*clip);
    GiveBlob(*clip);
    clip->SetAnimationType(2);
    dynamic_array<uint8_t> good(kMemTempAlloc);
    WriteObjectToBuffer(*clip, good);
    std::vector<uint8_t> bytes = Bytes(good);

    // The streamed data: its count (26 words) before the first block's time 0 and key count 3.
    const uint32_t pattern[3] = {26, 0, 3};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(pattern);
    const size_t streamAt = size_t(std::search(bytes.begin(), bytes.end(), p, p + 12) - bytes.begin());
    // A search that finds nothing returns the end, so this stops the test before a write past the
    // buffer.
    ASSERT_LT(streamAt, bytes.size());
    // The index array: count 134, then 4 (curve 4 carries human value 0).
    const int32_t indexPattern[2] = {134, 4};
    const uint8_t* q = reinterpret_cast<const uint8_t*>(indexPattern);
    const size_t indexAt = size_t(std::search(bytes.begin(), bytes.end(), q, q + 8) - bytes.begin());
    ASSERT_LT(indexAt, bytes.size());

    // A case either overwrites one 32-bit word at offset or, when cutTo isn't 0, shortens the
    // buffer to that many bytes.
    struct Case
    {
        const char* name;
        size_t offset;
        uint32_t value;
        size_t cutTo;
    };
    // Each value is just past its limit where a limit applies: index 6 with six curves numbered 0
    // to 5, streamed curve 3 with curves 0 to 2, and 4 keys in a block that holds 3. The cut
    // leaves 30 - 4 = 26 bytes of the 104 the stream announces.
    const Case cases[] = {
        {"a count beyond the data", streamAt, 0x7FFFFFFFu, 0},
        {"an index outside the curves", indexAt + 4, 6, 0},
        {"a key's curve outside the streamed curves", streamAt + 12, 3, 0},
        {"a key count beyond its block", streamAt + 8, 4, 0},
        {"a block cut short", 0, 0, streamAt + 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from the good bytes each time, so damage doesn't add up from case to case.
        std::vector<uint8_t> damaged = bytes;
        if (c.cutTo != 0)
            damaged.resize(c.cutTo);
        else
            std::memcpy(&damaged[c.offset], &c.value, 4);
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        buffer.assign(damaged.begin(), damaged.end());
        auto read = NerraTest::MakeObject<AnimationClip>();
        NerraTest::LogCapture log;
        ReadObjectFromBuffer(*read, buffer);
        EXPECT_EQ(read->GetRuntimeClip(), nullptr);
        EXPECT_GE(log.Count(LogType_Error), 1u);
        // The float curves precede the blob in the field order, so they have been read by the time
        // the damage is met, even in the shortened file.
        EXPECT_EQ(read->GetFloatCurves().size(), 1u);  // legacy curves stay
    }
}

TEST_F(AnimationClipTest, TheClassAcceptsItsOlderFieldNames)
{
    // Registered by the class initialisation the engine runs.
    const SerializationRenames& renames = GetSerializationRenames();
    const std::pair<const char*, const char*> names[] = {
        {"m_Compressed", "m_UseCompression"}, {"m_AnimationClipSettings", "m_MuscleClipInfo"}};
    for (const auto& [now, before] : names)
    {
        auto found = renames.fieldNames.find({"AnimationClip", now});
        ASSERT_NE(found, renames.fieldNames.end()) << now;
        EXPECT_EQ(found->second.count(before), 1u) << before;
    }
    // Creates the object by its class ID alone, which works only if the class is registered. It
    // isn't held by a smart pointer, so it is deleted by hand below.
    Object* made = Object::Produce(74, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassID(), 74);
    EXPECT_NE(dynamic_cast<Motion*>(made), nullptr);
    DeleteObject(made);
}
namespace
{
    // Type and field names below a node, two spaces per level.
    void DescribeNames(const TypeTree& node, int depth, std::string& out)
    {
        // Writes each child before its own children. The node passed in isn't listed, so the text
        // starts with the fields of the blob and not the blob itself.
        for (const TypeTree& child : node.children)
        {
            out += std::string(size_t(depth) * 2, ' ') + child.typeName.c_str() + " " + child.fieldName.c_str() + "\n";
            DescribeNames(child, depth + 1, out);
        }
    }
}

TEST_F(AnimationClipTest, TheBlobsTypeTreeMatchesItsGoldenForm)
{
    auto clip = NerraTest::MakeObject<AnimationClip>();
    TypeTree tree;
    GenerateTypeTree(*clip, tree);
    // Points into the tree, so it is valid as long as the tree lives and isn't changed.
    const TypeTree* blob = nullptr;
    for (const TypeTree& child : tree.children)
    {
        if (std::string(child.fieldName.c_str()) == "m_MuscleClip")
            blob = &child;
    }
    ASSERT_NE(blob, nullptr);
    // The version is checked on its own, because the text compared below holds just type and field
    // names.
    EXPECT_EQ(blob->version, 2);
    std::string actual;
    DescribeNames(*blob, 0, actual);

    // The helpers below take the depth of the node they write and put its members one level
    // deeper; pad turns a depth into two spaces per level, the same as DescribeNames.
    auto pad = [](int depth) { return std::string(size_t(depth) * 2, ' '); };
    auto float4 = [&](int d, const char* name) {
        return pad(d) + "float4 " + name + "\n" + pad(d + 1) + "float x\n" + pad(d + 1) + "float y\n" + pad(d + 1) +
            "float z\n" + pad(d + 1) + "float w\n";
    };
    auto xform = [&](int d, const char* name) {
        return pad(d) + "xform " + name + "\n" + float4(d + 1, "t") + float4(d + 1, "q") + float4(d + 1, "s");
    };
    // An array shows up as three nested nodes: the container, "Array" and its "size". The element
    // is placed beside the size at d + 2, and the caller has to indent that text itself.
    auto array = [&](int d, const char* kind, const char* name, const std::string& element) {
        return pad(d) + kind + " " + name + "\n" + pad(d + 1) + "Array Array\n" + pad(d + 2) + "int size\n" + element;
    };
    auto floats = [&](int d, const char* name) { return array(d, "staticvector", name, pad(d + 2) + "float data\n"); };
    auto hand = [&](int d, const char* name) {
        return pad(d) + "HandPose " + name + "\n" + xform(d + 1, "m_GrabX") + floats(d + 1, "m_DoFArray") + pad(d + 1) +
            "float m_Override\n" + pad(d + 1) + "float m_CloseOpen\n" + pad(d + 1) + "float m_InOut\n" + pad(d + 1) +
            "float m_Grab\n";
    };
    // The parts are joined in the order the fields are written, so moving a field in the transfer
    // function breaks the comparison just as a rename does.
    std::string expected = "HumanPose m_DeltaPose\n" + xform(1, "m_RootX") + float4(1, "m_LookAtPosition") +
        float4(1, "m_LookAtWeight") +
        array(1, "staticvector", "m_GoalArray",
            pad(3) + "HumanGoal data\n" + xform(4, "m_X") + pad(4) + "float m_WeightT\n" + pad(4) + "float m_WeightR\n") +
        hand(1, "m_LeftHandPose") + hand(1, "m_RightHandPose") + floats(1, "m_DoFArray");
    for (const char* name : {"m_StartX", "m_LeftFootStartX", "m_RightFootStartX", "m_MotionStartX", "m_MotionStopX"})
        expected += xform(0, name);
    expected += float4(0, "m_AverageSpeed");
    // The clip's nodes are indented by hand. Both offset pointers contribute a level with the
    // record they point to, named "data", so the clip's own members start two levels down.
    expected += "OffsetPtr m_Clip\n  Clip data\n    StreamedClip m_StreamedClip\n" +
        array(3, "vector", "data", pad(5) + "unsigned int data\n") + pad(3) + "unsigned int curveCount\n" +
        "    DenseClip m_DenseClip\n      int m_FrameCount\n      unsigned int m_CurveCount\n      float m_SampleRate\n"
        "      float m_BeginTime\n" + array(3, "vector", "m_SampleArray", pad(5) + "float data\n") +
        "    ConstantClip m_ConstantClip\n" + array(3, "vector", "data", pad(5) + "float data\n") +
        "    OffsetPtr m_Binding\n      ValueArrayConstant data\n" +
        array(4, "vector", "m_ValueArray",
            pad(6) + "ValueConstant data\n" + pad(7) + "unsigned int m_ID\n" + pad(7) + "unsigned int m_TypeID\n" + pad(7) +
            "unsigned int m_Type\n" + pad(7) + "unsigned int m_Index\n");
    for (const char* name : {"m_StartTime", "m_StopTime", "m_OrientationOffsetY", "m_Level", "m_CycleOffset",
             "m_AverageAngularSpeed"})
        expected += std::string("float ") + name + "\n";
    expected += array(0, "staticvector", "m_IndexArray", pad(2) + "int data\n");
    expected += array(0, "vector", "m_ValueArrayDelta",
        pad(2) + "ValueDelta data\n" + pad(3) + "float m_Start\n" + pad(3) + "float m_Stop\n");
    for (const char* name : {"m_Mirror", "m_LoopTime", "m_LoopBlend", "m_LoopBlendOrientation", "m_LoopBlendPositionY",
             "m_LoopBlendPositionXZ", "m_KeepOriginalOrientation", "m_KeepOriginalPositionY", "m_KeepOriginalPositionXZ",
             "m_HeightFromFeet"})
        expected += std::string("bool ") + name + "\n";
    EXPECT_EQ(actual, expected);
    // The stream is aligned after the last flag.
    EXPECT_NE(blob->children.back().metaFlags & 0x4000u, 0u);
}

namespace
{
    // Records each reference with its meta flags and moves it by 1000.
    class ShiftingFunctor : public GenerateIDFunctor
    {
    public:
        int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            // Unset references arrive here as ID 0 and are recorded too, which is why zeros appear
            // in the expected list.
            seen.push_back({instanceID, metaFlags});
            return instanceID + 1000;
        }
        std::vector<std::pair<int32_t, uint32_t>> seen;
    };
}

TEST_F(AnimationClipTest, RemappingVisitsScriptsKeysBindingsMappingsAndEventObjects)
{
    auto clip = NerraTest::MakeObject<AnimationClip>();
    FillClip(*clip);
    GiveBlob(*clip);
    // The second event gets an object while the first stays unset, so the two give different IDs
    // at the end of the list.
    clip->GetEvents()[1].objectReferenceParameter = PPtr<Object>(8);
    ShiftingFunctor functor;
    PPtrRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    clip->VirtualTransferRemap(transfer);
    // Float curve script, PPtr curve key and script, binding scripts, the mapping, the two events.
    const std::vector<int32_t> expected = {3, 4, 0, 0, 5, 6, 0, 8};
    std::vector<int32_t> seen;
    for (const auto& [id, flags] : functor.seen)
        seen.push_back(id);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(functor.seen[0].second & 1u, 1u);   // under the curves' meta flag
    EXPECT_EQ(functor.seen[4].second & 1u, 0u);   // bindings carry none
    EXPECT_EQ(functor.seen[7].second & 1u, 1u);   // events do
    // Each set reference has moved by exactly 1000, so none was skipped or mapped twice.
    EXPECT_EQ(clip->GetFloatCurves()[0].script.instanceID, 1003);
    EXPECT_EQ(clip->GetPPtrCurves()[0].curve[0].value.GetInstanceID(), 1004);
    EXPECT_EQ(clip->GetBindingConstant().genericBindings[1].script.GetInstanceID(), 1005);
    EXPECT_EQ(clip->GetBindingConstant().pptrCurveMapping[0].GetInstanceID(), 1006);
    EXPECT_EQ(clip->GetEvents()[1].objectReferenceParameter.GetInstanceID(), 1008);
}

TEST_F(AnimationClipTest, BlobReadsKeepTheirRecordsAndNeverOverfillFixedArrays)
{
    kintra::memory::ChainedAllocator allocator(4096);
    ClipMuscleConstant* blob = kintra::AllocateRecord<ClipMuscleConstant>(allocator, 16);
    // These are the last valid elements, goal 3 of 4 and hand value 19 of 20, so a read that stops
    // one short would lose them.
    blob->m_DeltaPose.m_GoalArray[3].m_WeightT = 0.75f;
    blob->m_DeltaPose.m_LeftHandPose.m_DoFArray[19] = 0.5f;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteToBufferWith(bytes, 0, [&](BinaryWriteTransfer& transfer) {
        // The transfer takes its allocator from userData, because the records behind offset
        // pointers have to be created during it.
        transfer.userData = &allocator;
        TransferClipMuscleConstant(*blob, transfer);
    }));
    // The writes gave the blob its default clip and binding records.
    Clip* clip = blob->m_Clip.Get();
    ASSERT_NE(clip, nullptr);
    kintra::ValueArrayConstant* binding = clip->m_Binding.Get();
    ASSERT_NE(binding, nullptr);

    // Reads into a record the caller supplies, so the same code can fill both an already populated
    // blob and a new one.
    auto readInto = [&](ClipMuscleConstant& target, const dynamic_array<uint8_t>& data) {
        return ReadFromBufferWith(data, 0, [&](BinaryReadTransfer& transfer) {
            transfer.userData = &allocator;
            TransferClipMuscleConstant(target, transfer);
        });
    };
    EXPECT_TRUE(readInto(*blob, bytes));
    // Reading into a blob that already has its records fills them in place; the pointers taken
    // before the read still hold.
    EXPECT_EQ(blob->m_Clip.Get(), clip);
    EXPECT_EQ(clip->m_Binding.Get(), binding);
    EXPECT_EQ(blob->m_DeltaPose.m_GoalArray[3].m_WeightT, 0.75f);
    EXPECT_EQ(blob->m_DeltaPose.m_LeftHandPose.m_DoFArray[19], 0.5f);

    // Fixed arrays: the root (48) and look-at (32) bytes, then the goal count; after four goals of 56
    // bytes and the hand's 48-byte grab transform, the hand's count.
    struct Case
    {
        const char* name;
        size_t offset;
        int32_t count;
    };
    // The goal count lies at 48 + 32 = 80. The hand's count follows 4 bytes of goal count, 4 * 56
    // = 224 bytes of goals and the 48-byte transform, at 356. Counts 5 and 21 are one more than
    // the arrays hold, and the last case is the largest positive value.
    const Case cases[] = {{"goals", 80, 5}, {"hand values", 80 + 4 + 4 * 56 + 48, 21}, {"huge", 80, 0x7FFFFFFF}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint8_t> damaged(bytes);
        std::memcpy(&damaged[c.offset], &c.count, 4);
        ClipMuscleConstant* fresh = kintra::AllocateRecord<ClipMuscleConstant>(allocator, 16);
        NerraTest::LogCapture log;
        // The result isn't checked, since this test is about what the read does to the record and
        // not about whether it reports failure.
        readInto(*fresh, damaged);
        // The reads stayed in the records (ASan would see an overflow); the goals before the cut kept.
        EXPECT_EQ(fresh->m_DeltaPose.m_GoalArray[0].m_X.s.x, 1.0f);
    }
}

TEST_F(AnimationClipTest, DamagedRotationsReadAsNoRotation)
{
    kintra::memory::ChainedAllocator allocator(4096);
    ClipMuscleConstant* blob = kintra::AllocateRecord<ClipMuscleConstant>(allocator, 16);
    // Two rotations that can't be normalised, one of zero length and one containing NaN, and below
    // them a unit one, as 0.36 + 0.64 = 1.
    blob->m_StartX.q = kintra::float4(0.0f);
    blob->m_DeltaPose.m_RootX.q = kintra::float4(std::nanf(""), 0.0f, 0.0f, 1.0f);
    blob->m_LeftFootStartX.q = kintra::float4(0.0f, 0.6f, 0.0f, 0.8f);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteToBufferWith(bytes, 0, [&](BinaryWriteTransfer& transfer) {
        transfer.userData = &allocator;
        TransferClipMuscleConstant(*blob, transfer);
    }));
    // The damage is written out as it stands, and the repair is looked for in a second record, so
    // it must happen on reading.
    ClipMuscleConstant* read = kintra::AllocateRecord<ClipMuscleConstant>(allocator, 16);
    ASSERT_TRUE(ReadFromBufferWith(bytes, 0, [&](BinaryReadTransfer& transfer) {
        transfer.userData = &allocator;
        TransferClipMuscleConstant(*read, transfer);
    }));
    // Both come back as the identity (0, 0, 0, 1), so later code can rotate by them without
    // spreading NaN or dividing by zero.
    for (const kintra::float4& q : {read->m_StartX.q, read->m_DeltaPose.m_RootX.q})
    {
        EXPECT_EQ(q.x, 0.0f);
        EXPECT_EQ(q.y, 0.0f);
        EXPECT_EQ(q.z, 0.0f);
        EXPECT_EQ(q.w, 1.0f);
    }
    // A sound rotation is kept as stored.
    EXPECT_EQ(read->m_LeftFootStartX.q.y, 0.6f);
    // Exact comparison: a valid rotation must not be normalised again, as that could change its
    // last bits.
    EXPECT_EQ(read->m_LeftFootStartX.q.w, 0.8f);
}
