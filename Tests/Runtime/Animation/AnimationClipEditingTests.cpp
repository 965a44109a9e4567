/*
 * Edits an AnimationClip through SetCurve, AddEvent, ClearCurves and the range copies, then checks
 * the curve records, events, logged errors and notifications that result. The fixture installs a
 * global message dispatch and a global modify callback that bump the counters s_Told and
 * s_Refreshed. It also attaches one user to the clip, so one notified edit adds one to each
 * counter. SetUp zeroes the counters and TearDown removes both hooks, because they would otherwise
 * outlive the test. Several tests zero s_Told again midway to isolate the next call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipRange.h"
#include "Runtime/Animation/AnimationEventDelivery.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    int s_Told = 0;
    // Stands in for the engine's message delivery. It counts the modify message and reports it
    // handled; other messages are reported as not handled and leave the counter alone.
    bool CountingDispatch(Object&, const MessageIdentifier& message, MessageData&)
    {
        // Messages are told apart by the address of their global identifier, so a copy of the
        // identifier would not match.
        if (&message != &Messages::kOnDidModifyMotion)
            return false;
        ++s_Told;
        return true;
    }

    int s_Refreshed = 0;
    // Skips a null clip, which is what the callback receives while a clip is being destroyed, so
    // destruction never adds to the count.
    void CountingCallback(AnimationClip* clip, ListElement&)
    {
        if (clip != nullptr)
            ++s_Refreshed;
    }

    // Builds a curve from (time, value) pairs, added in the order given.
    AnimationCurve FloatKeys(std::initializer_list<std::pair<float, float>> keys)
    {
        AnimationCurve curve;
        for (const auto& key : keys)
            curve.AddKey(Keyframe(key.first, key.second));
        return curve;
    }

    // A curve that lives until the program ends, for calls that take a pointer.
    const AnimationCurve* Kept(AnimationCurve curve)
    {
        // A deque keeps its elements in place when it grows at the end, so pointers handed out
        // earlier stay valid. A vector could move them.
        static std::deque<AnimationCurve> kept;
        kept.push_back(std::move(curve));
        return &kept.back();
    }

    // Reduces a curve of any value type to its key times, so a range copy can be compared with a
    // plain list.
    template<class T>
    std::vector<float> Times(const AnimationCurveTpl<T>& curve)
    {
        std::vector<float> times;
        for (const auto& key : curve.GetKeys())
            times.push_back(key.time);
        return times;
    }

    // Sets just the time and function name; the other fields keep their defaults.
    AnimationEvent Event(float time, const char* name)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = name;
        return event;
    }

    // Holds a clip with one attached user. The user is itself an AnimationClip, serving merely as
    // an object that can receive messages.
    class AnimationClipEditingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            s_Told = 0;
            s_Refreshed = 0;
            SetObjectMessageDispatch(&CountingDispatch);
            AnimationClip::SetDidModifyClipCallback(&CountingCallback);
            clip = NerraTest::MakeObject<AnimationClip>();
            // The list is bound to the user object, and adding it to the clip makes that object a
            // receiver of the clip's modify message. Without it s_Told would stay at 0.
            UserList* list = new UserList(user.get(), kMemDynamicArray);
            users.reset(list);
            clip->AddUser(*list);
        }
        void TearDown() override
        {
            SetObjectMessageDispatch(nullptr);
            AnimationClip::SetDidModifyClipCallback(nullptr);
        }

        // Members are destroyed in reverse order: the clip first, then the list it refers to, then
        // the list's owner. Reordering these declarations would change which of them outlives the
        // others.
        NerraTest::ObjectPtr<AnimationClip> user = NerraTest::MakeObject<AnimationClip>();
        std::unique_ptr<UserList> users;
        NerraTest::ObjectPtr<AnimationClip> clip;
    };
}

TEST_F(AnimationClipEditingTest, TransformCurvesMergeIntoOneRecordPerPath)
{
    // The short and the m_ spelling of a property reach the same record, and components may arrive
    // in any order. Here y comes first and x is merged into the existing keys.
    clip->SetCurve("", 4, 0, "localPosition.y", Kept(FloatKeys({ { 0.0f, 1.0f }, { 1.0f, 2.0f } })));
    clip->SetCurve("", 4, 0, "m_LocalPosition.x", Kept(FloatKeys({ { 0.0f, 5.0f }, { 1.0f, 6.0f } })));
    ASSERT_EQ(clip->GetPositionCurves().size(), 1u);
    const AnimationCurveVector3& position = clip->GetPositionCurves()[0].curve;
    ASSERT_EQ(position.GetKeyCount(), 2);
    // At time 1, x is 6 from the second call, y is 2 from the first, and z was never set and reads
    // 0.
    EXPECT_EQ(position.GetKey(1).value, Vector3f(6.0f, 2.0f, 0.0f));
    // Two calls with one attached user give two messages, and the callback ran once per call.
    EXPECT_EQ(s_Told, 2);
    EXPECT_EQ(s_Refreshed, 2);

    // Rotation and scale go to their own record lists, even though both calls use the path "Arm".
    clip->SetCurve("Arm", 4, 0, "localRotation.w", Kept(FloatKeys({ { 0.0f, 1.0f } })));
    clip->SetCurve("Arm", 4, 0, "localScale.z", Kept(FloatKeys({ { 0.0f, 3.0f } })));
    ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
    EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKey(0).value.w, 1.0f);
    ASSERT_EQ(clip->GetScaleCurves().size(), 1u);
    EXPECT_EQ(clip->GetScaleCurves()[0].path, "Arm");
    EXPECT_TRUE(clip->GetFloatCurves().empty());
}

TEST_F(AnimationClipEditingTest, SetCurveErrors)
{
    // One refused call with its expected error and side effects. A null curve, chosen by withCurve
    // being false, asks for a removal.
    struct Case
    {
        const char* property;
        int classID;
        bool withCurve;
        const char* error;
        // An unknown component with a curve is reported but still notifies the user once. Refused
        // removals and a refused type notify nobody.
        int told;
        // The unknown rotation component leaves one rotation record behind, and that record has no
        // keys.
        size_t rotationRecords;
    } cases[] = {
        { "m_LocalRotation.q", 4, true, "Can't assign curve because m_LocalRotation.q is not a valid Transform property.",
            1, 1 },
        { "localPosition.w", 4, true, "Can't assign curve because localPosition.w is not a valid Transform property.", 1,
            0 },
        { "localScale.x", 4, false,
            "Can't remove individual scale animation curve localScale.x you must remove the entire animation curve with "
            "m_LocalScale.", 0, 0 },
        { "m_LocalRotation.x", 4, false,
            "Can't remove individual animation rotation curve m_LocalRotation.x you must remove the entire animation "
            "curve with m_LocalRotation.", 0, 0 },
        { "localPosition.z", 4, false,
            "Can't remove individual position animation curve localPosition.z you must remove the entire animation "
            "curve with m_LocalPosition.", 0, 0 },
        { "value", -1, true, "Can't assign curve because the type does not inherit from Component.", 0, 0 },
    };
    for (const Case& c : cases)
    {
        // Each case gets a new clip, so a record left by one case can't show up in the next one's
        // counts.
        auto edited = NerraTest::MakeObject<AnimationClip>();
        UserList list(user.get(), kMemDynamicArray);
        edited->AddUser(list);
        s_Told = 0;
        NerraTest::LogCapture log;
        const AnimationCurve curve = FloatKeys({ { 0.0f, 1.0f } });
        edited->SetCurve("", c.classID, 0, c.property, c.withCurve ? &curve : nullptr);
        EXPECT_TRUE(log.HasError(c.error)) << c.property;
        EXPECT_EQ(s_Told, c.told) << c.property;
        EXPECT_EQ(edited->GetRotationCurves().size(), c.rotationRecords) << c.property;
        // Guards the index below, since most cases expect no rotation record at all.
        if (c.rotationRecords != 0)
        {
            EXPECT_EQ(edited->GetRotationCurves()[0].curve.GetKeyCount(), 0) << c.property;
        }
        EXPECT_TRUE(edited->GetFloatCurves().empty()) << c.property;
    }

    // Only legacy clips.
    clip->SetAnimationType(2);
    NerraTest::LogCapture log;
    clip->SetCurve("", 4, 0, "localPosition.x", Kept(FloatKeys({ { 0.0f, 1.0f } })));
    EXPECT_TRUE(log.HasError("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips"));
    EXPECT_TRUE(clip->GetPositionCurves().empty());
    // The last table case left the counter at 0 and this clip has a user, so a notification from
    // the refused call would show here.
    EXPECT_EQ(s_Told, 0);
}

TEST_F(AnimationClipEditingTest, RemovalsAndFloatCurves)
{
    const AnimationCurve curve = FloatKeys({ { 0.0f, 1.0f }, { 2.0f, 0.0f } });
    // Two scale records with different paths, so that removing one proves the other is untouched.
    clip->SetCurve("", 4, 0, "localScale.x", &curve);
    clip->SetCurve("Other", 4, 0, "localScale.x", &curve);
    s_Told = 0;
    // A whole removal of a path without record changes nothing and tells nobody.
    clip->SetCurve("Missing", 4, 0, "localScale", nullptr);
    EXPECT_EQ(s_Told, 0);
    // Naming the property without a component removes the whole record. The root path "" matches
    // just its own record, not "Other".
    clip->SetCurve("", 4, 0, "localScale", nullptr);
    ASSERT_EQ(clip->GetScaleCurves().size(), 1u);
    EXPECT_EQ(clip->GetScaleCurves()[0].path, "Other");
    EXPECT_EQ(s_Told, 1);

    // Transform properties outside the table and other classes are float curves, told apart by script.
    clip->SetCurve("", 4, 0, "m_Enabled", &curve);
    // Same path, class and attribute, but scripts 7 and 8, so these become two records rather than
    // one overwriting the other.
    clip->SetCurve("", 114, 7, "speed", &curve);
    clip->SetCurve("", 114, 8, "speed", &curve);
    ASSERT_EQ(clip->GetFloatCurves().size(), 3u);
    EXPECT_EQ(clip->GetFloatCurves()[0].classID, 4);
    EXPECT_EQ(clip->GetFloatCurves()[0].attribute, "m_Enabled");
    EXPECT_EQ(clip->GetFloatCurves()[2].script.instanceID, 8);
    // Script 8 already has a record, so its curve is replaced, not merged: the two old keys at 0
    // and 2 give way to the single key at 1.
    clip->SetCurve("", 114, 8, "speed", Kept(FloatKeys({ { 1.0f, 3.0f } })));
    EXPECT_EQ(clip->GetFloatCurves()[2].curve.GetKeyCount(), 1);
    s_Told = 0;
    // No record has script 9, so this removal changes nothing and must stay silent.
    clip->SetCurve("", 114, 9, "speed", nullptr);
    EXPECT_EQ(s_Told, 0);
    clip->SetCurve("", 114, 7, "speed", nullptr);
    ASSERT_EQ(clip->GetFloatCurves().size(), 2u);
    // The records after the removed one move up and keep their order, so script 8 goes from index
    // 2 to index 1.
    EXPECT_EQ(clip->GetFloatCurves()[1].script.instanceID, 8);

    // Clearing keeps the events.
    clip->AddEvent(Event(0.5f, "Step"));
    s_Told = 0;
    clip->ClearCurves();
    EXPECT_TRUE(clip->GetFloatCurves().empty());
    EXPECT_TRUE(clip->GetScaleCurves().empty());
    EXPECT_EQ(clip->GetEvents().size(), 1u);
    // Clearing float and scale curves together counts as one modification, not one per list or
    // record.
    EXPECT_EQ(s_Told, 1);
}

TEST_F(AnimationClipEditingTest, EventsAreInsertedBeforeEventsOfTheSameTime)
{
    // Trace of the inserts: [first 1.0], then [half 0.5, first 1.0], then "second" at 1.0 goes in
    // front of "first". Events of equal time therefore end up in reverse order of adding.
    clip->AddEvent(Event(1.0f, "first"));
    clip->AddEvent(Event(0.5f, "half"));
    clip->AddEvent(Event(1.0f, "second"));
    ASSERT_EQ(clip->GetEvents().size(), 3u);
    EXPECT_EQ(clip->GetEvents()[0].functionName, "half");
    EXPECT_EQ(clip->GetEvents()[1].functionName, "second");
    EXPECT_EQ(clip->GetEvents()[2].functionName, "first");
    EXPECT_EQ(s_Told, 3);
}

TEST_F(AnimationClipEditingTest, QuaternionContinuityRefreshesOnlyTheStates)
{
    // q and -q describe the same rotation but have opposite signs, so interpolating between them
    // takes a detour. Dot(q, -q) is -1, and key 1 has to be flipped back to q.
    const Quaternionf q(0.0f, 0.6f, 0.0f, 0.8f);
    QuaternionCurve record;
    record.curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, q));
    record.curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, -q));
    record.curve.AddKey(KeyframeTpl<Quaternionf>(2.0f, q));
    clip->GetRotationCurves().push_back(record);
    // Asking for the range first lets any pending computation settle, so the comparison below
    // reflects just the continuity call.
    clip->GetRange();
    const auto cached = clip->GetCachedRange();
    clip->EnsureQuaternionContinuity();
    EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKey(1).value, q);
    // The callback runs but users get no message, and the cached range survives. A full
    // modification would have reset that range.
    EXPECT_EQ(s_Told, 0);
    EXPECT_EQ(s_Refreshed, 1);
    EXPECT_EQ(clip->GetCachedRange(), cached);
}

namespace
{
    std::vector<std::string> s_Delivered;
    void RecordingCall(AnimationEvent& event, AnimationState*, Nerra::Component&)
    {
        s_Delivered.push_back(event.functionName);
    }
}

TEST_F(AnimationClipEditingTest, AnInactiveGameObjectReceivesNothing)
{
    // The behaviour call is global, so the previous one is kept and put back before the test ends.
    AnimationEventBehaviourCall previous = GetAnimationEventBehaviourCall();
    SetAnimationEventBehaviourCall(&RecordingCall);
    Nerra::GameObject* active = NerraTest::NewGameObject("Active");
    Nerra::GameObject* inactive = NerraTest::NewGameObject("Inactive", false);
    AnimationEvent event = Event(0.0f, "Step");
    // The result tells whether the object was active, not whether anything received the event: it
    // is true here although nothing is delivered.
    EXPECT_TRUE(FireAnimationEvent(event, nullptr, NerraTest::TransformOf(*active)));
    EXPECT_FALSE(FireAnimationEvent(event, nullptr, NerraTest::TransformOf(*inactive)));
    // Neither has a script behaviour.
    EXPECT_TRUE(s_Delivered.empty());
    SetAnimationEventBehaviourCall(previous);
    NerraTest::DeleteHierarchy(active);
    NerraTest::DeleteHierarchy(inactive);
}

TEST(AnimationClipRange, CurveRanges)
{
    // The value at time t is (t, 2t, 0), so a key shows which source time it came from.
    AnimationCurveVector3 source;
    for (float t : { 0.0f, 1.0f, 2.0f, 3.0f })
        source.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(t, 2.0f * t, 0.0f)));
    // Kept keys are shifted so that start becomes 0. For 0.5 to 2.5, new keys are cut at both ends
    // and those at 1 and 2 kept, giving 0, 0.5, 1.5 and 2. For -1 to 1 no key is made at -1, so
    // the source keys 0 and 1 land at 1 and 2. Ranges that are too short or past the last key copy
    // nothing.
    struct Case { float start, stop; bool copied; std::vector<float> times; } cases[] = {
        { 0.5f, 2.5f, true, { 0.0f, 0.5f, 1.5f, 2.0f } },
        { 1.0f, 2.0f, true, { 0.0f, 1.0f } },
        { -1.0f, 1.0f, true, { 1.0f, 2.0f } },
        { 1.0f, 1.0005f, false, {} },
        { 4.0f, 5.0f, false, {} },
    };
    for (const Case& c : cases)
    {
        AnimationCurveVector3 copy;
        EXPECT_EQ(CopyCurveRange(source, copy, c.start, c.stop), c.copied) << c.start;
        EXPECT_EQ(Times(copy), c.times) << c.start;
    }
    AnimationCurveVector3 half;
    CopyCurveRange(source, half, 0.5f, 2.5f);
    // The first key is evaluated at the cut, so it is compared with a tolerance. The key from time
    // 1 is taken over unchanged and must match exactly.
    EXPECT_NEAR(half.GetKey(0).value.x, source.EvaluateClamp(0.5f).x, 1e-5f);
    EXPECT_EQ(half.GetKey(1).value, source.GetKey(1).value);

    // The requested range is a full second, but the curve itself spans 0.0005 s, and that is
    // enough to refuse the copy.
    AnimationCurve tiny = FloatKeys({ { 0.0f, 0.0f }, { 0.0005f, 1.0f } });
    AnimationCurve out;
    EXPECT_FALSE(CopyCurveRange(tiny, out, 0.0f, 1.0f));
}

TEST_F(AnimationClipEditingTest, ClipRangesKeepHashesAndEventsAndCloseTheLoop)
{
    // The rate sets the distance of the loop key from the end: one frame, here 1/30 s.
    clip->SetSampleRate(30.0f);
    Vector3Curve position;
    position.path = "Root";
    position.m_BindingHash = 1234;
    for (float t : { 0.0f, 1.0f, 2.0f })
        position.curve.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(t, 0.0f, 0.0f)));
    // A looping source curve must come out as clamp forever, checked below; the extra key closes
    // the loop instead.
    position.curve.SetPostInfinity(kWrapModeLoop);
    clip->GetPositionCurves().push_back(position);
    FloatCurve tiny;
    tiny.curve = FloatKeys({ { 0.0f, 0.0f }, { 0.0005f, 1.0f } });
    clip->GetFloatCurves().push_back(tiny);
    FloatCurve enabled;
    enabled.path = "Root";
    enabled.attribute = "m_Enabled";
    enabled.classID = 114;
    enabled.script.instanceID = 5;
    enabled.curve = FloatKeys({ { 0.0f, 1.0f }, { 2.0f, 0.0f } });
    clip->GetFloatCurves().push_back(enabled);
    QuaternionCurve rotation;
    const Quaternionf q(0.0f, 0.6f, 0.0f, 0.8f);
    rotation.curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, q));
    rotation.curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, q));
    // The sign flips between the keys at 1 and 2, so the copied stretch contains a discontinuity
    // that has to be repaired.
    rotation.curve.AddKey(KeyframeTpl<Quaternionf>(2.0f, -q));
    clip->GetRotationCurves().push_back(rotation);
    clip->AddEvent(Event(1.5f, "Step"));

    auto copy = NerraTest::MakeObject<AnimationClip>();
    // Events are handed over beforehand. The checks at the end show that the range copy leaves the
    // target's events in place and doesn't shift their times.
    copy->GetEvents() = clip->GetEvents();
    // The ends are passed as 2 and then 1, yet the copy still covers the second between them.
    CopyClipRange(*clip, *copy, 2.0f, 1.0f, true);
    ASSERT_EQ(copy->GetPositionCurves().size(), 1u);
    const Vector3Curve& copied = copy->GetPositionCurves()[0];
    EXPECT_EQ(copied.path, "Root");
    EXPECT_EQ(copied.m_BindingHash, 1234u);
    EXPECT_EQ(copied.curve.GetPostInfinity(), kWrapModeClampForever);
    ASSERT_EQ(copied.curve.GetKeyCount(), 3);
    // Keys lie at 0 and 1, and the loop key one frame later at 1 + 1/30, repeating the value of
    // key 0.
    EXPECT_FLOAT_EQ(copied.curve.GetKey(2).time, 1.0f + 1.0f / 30.0f);
    EXPECT_EQ(copied.curve.GetKey(2).value, copied.curve.GetKey(0).value);
    // The curve of 0.0005 s is dropped; the script's float curve keeps its fields.
    ASSERT_EQ(copy->GetFloatCurves().size(), 1u);
    EXPECT_EQ(copy->GetFloatCurves()[0].attribute, "m_Enabled");
    EXPECT_EQ(copy->GetFloatCurves()[0].classID, 114);
    EXPECT_EQ(copy->GetFloatCurves()[0].script.instanceID, 5);
    // The loop key of a rotation is made continuous with the key before it.
    ASSERT_EQ(copy->GetRotationCurves().size(), 1u);
    const AnimationCurveQuaternion& turned = copy->GetRotationCurves()[0].curve;
    ASSERT_EQ(turned.GetKeyCount(), 3);
    // A positive dot product means both keys have matching signs, so the step into the loop key
    // takes the short way.
    EXPECT_GT(Dot(turned.GetKey(1).value, turned.GetKey(2).value), 0.0f);
    ASSERT_EQ(copy->GetEvents().size(), 1u);
    EXPECT_EQ(copy->GetEvents()[0].time, 1.5f);
}
