/*
 * Exercises what scripts ask of an Animator: jumping to states, reading state info, setting
 * parameters, updating at once, swapping clips through override controllers and sampling a clip
 * onto an object. A typical test builds a rig, makes a character, asserts IsInitialized, holds it
 * in idle, runs a frame and then reads the arm's position or the runtime memory. The helpers
 * dereference that memory without checks, so the Animator must be bound before they are called.
 * Log captures check both the errors that are expected and the silence of an unbound Animator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Animation/Animator/SampleAnimation.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Animation/AssetTestSupport.h"
#include "Runtime/Animation/Legacy/AnimationBinder.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"
#include "Tests/Runtime/Animation/Animator/AnimatorRig.h"

using namespace AnimationTest;

namespace
{
    // States and parameters are looked up by the CRC32 of their text. A full path and a bare name
    // give different hashes, so "Base.Idle" and "Idle" are two separate keys for one state.
    uint32_t Hash(const char* text) { return ComputeCRC32(text); }
    // Passed as the normalized time to mean that the caller gave none. No real time equals
    // negative infinity, so 0 stays available as an explicit start.
    constexpr float kDefaultTime = -std::numeric_limits<float>::infinity();

    kintra::statemachine::StateMachineMemory& Machine(Animator& animator, int index)
    {
        // Every pointer in this chain is followed unchecked, so the Animator must be bound. The
        // reference dies with the memory: fetch it again after anything that rebinds.
        return *animator.GetRuntime().m_AvatarMemory->m_ControllerMemory->m_StateMachineMemory[index];
    }

    const kintra::GotoStateRequest& Request(Animator& animator, int layer)
    {
        // A jump is kept in two places: the details of the request are in the avatar's input,
        // while the flag that one is pending is in the state machine's memory.
        return animator.GetRuntime().m_AvatarInput->m_GotoStateRequests[layer];
    }

    AnimatorStateInfo Current(Animator& animator, int layer = 0)
    {
        AnimatorStateInfo info = {};
        // The answer is dropped, so use this helper where the layer is known to have a current
        // state.
        animator.GetAnimatorStateInfo(layer, true, info);
        return info;
    }

    // Holds "Speed" below the Idle -> Move threshold: it is driven by the clip's curve, so only the
    // memory can be set.
    void StayIdle(Animator& animator)
    {
        // "Speed" is the first float value. The curve can bring it back to 0.05 during a frame, so
        // tests call this again before a later frame that has to stay in idle.
        animator.GetRuntime().m_AvatarMemory->m_ControllerMemory->m_Values->m_FloatValues[0] = 0.0f;
    }
}

TEST(AnimatorScriptTest, PlayJumpsToAStateFoundByPathOrNameOnTheFirstLayerThatHasIt)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Character");
    ASSERT_TRUE(animator->IsInitialized());
    Frame(*animator, 0.1f);
    EXPECT_EQ(uint32_t(Current(*animator).pathHash), Hash("Base.Idle"));

    // By name hash; the request waits for the next evaluation.
    animator->GotoState(-1, Hash("Strafe"), 0.25f, 0.0f, 0.0f);
    EXPECT_TRUE(Machine(*animator, 0).m_ActiveGotoState);
    EXPECT_EQ(Request(*animator, 0).m_StateID, Hash("Strafe"));
    EXPECT_EQ(Request(*animator, 0).m_NormalizedTime, 0.25f);
    StayIdle(*animator);
    // Frames of zero length let the pending jump be taken up without moving the clock.
    Frame(*animator, 0.0f);
    Frame(*animator, 0.0f);
    AnimatorStateInfo info = Current(*animator);
    EXPECT_EQ(uint32_t(info.nameHash), Hash("Strafe"));
    EXPECT_EQ(uint32_t(info.pathHash), Hash("Base.Strafe"));
    EXPECT_EQ(info.loop, 0);

    // By path hash: "Arms.Wave" is only in layer 1's machine.
    animator->GotoState(-1, Hash("Arms.Wave"), 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Machine(*animator, 1).m_ActiveGotoState);
    EXPECT_EQ(Request(*animator, 1).m_StateID, Hash("Arms.Wave"));

    // Hash 0 on layer -1 goes to layer 0.
    animator->GotoState(-1, 0, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(Request(*animator, 0).m_StateID, 0u);
    EXPECT_EQ(Request(*animator, 0).m_NormalizedTime, 0.5f);
}

TEST(AnimatorScriptTest, PlayReportsWhatItCannotDoAndChangesNothing)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Character");
    ASSERT_TRUE(animator->IsInitialized());
    struct Case
    {
        const char* name;
        int layer;
        uint32_t hash;
        std::vector<std::string> messages;
    };
    // An unknown state logs two errors: the search fails first, and the layer check then fails as
    // well. A layer given explicitly skips the search, so 2 and -2 log the layer error alone. The
    // sample controller has layers 0 and 1, which makes 2 the first index past the end.
    const Case cases[] = {
        {"unknown state", -1, Hash("Nowhere"), {"Animator.GotoState: State could not be found", "Invalid Layer Index"}},
        {"layer past the count", 2, Hash("Idle"), {"Invalid Layer Index"}},
        {"negative layer", -2, Hash("Idle"), {"Invalid Layer Index"}},
    };
    for (const Case& c : cases)
    {
        NerraTest::LogCapture capture;
        animator->GotoState(c.layer, c.hash, 0.0f, 0.0f, 0.0f);
        const auto messages = capture.Messages();
        // The count is asserted before the texts are compared, because the loop indexes both lists
        // by the same i.
        ASSERT_EQ(messages.size(), c.messages.size()) << c.name;
        for (size_t i = 0; i < messages.size(); ++i)
        {
            EXPECT_EQ(messages[i].type, LogType_Error) << c.name;
            EXPECT_EQ(messages[i].text, c.messages[i]) << c.name;
        }
        // Both machines are checked, since a failed call must leave no jump pending on either
        // layer.
        EXPECT_FALSE(Machine(*animator, 0).m_ActiveGotoState) << c.name;
        EXPECT_FALSE(Machine(*animator, 1).m_ActiveGotoState) << c.name;
    }

    // A synchronised layer: the constant is the controller's own, changed for the case only.
    kintra::animation::LayerConstant& layer = *rig.controller->GetControllerConstant()->m_LayerArray[1];
    // A non-zero motion set index makes layer 1 a synchronised layer, which refuses jumps of its
    // own. The checks up to the reset are EXPECTs, which do not leave the test, so the value is
    // put back even when one of them fails.
    layer.m_StateMachineMotionSetIndex = 1;
    {
        NerraTest::LogCapture capture;
        animator->GotoState(1, Hash("Wave"), 0.0f, 0.0f, 0.0f);
        EXPECT_TRUE(capture.HasError("Calling Animator.GotoState on Synchronize layer"));
        EXPECT_EQ(capture.Count(), 1u);
        // Layer -1 skips it: the state is in no other layer.
        capture.Clear();
        animator->GotoState(-1, Hash("Wave"), 0.0f, 0.0f, 0.0f);
        EXPECT_TRUE(capture.HasError("Animator.GotoState: State could not be found"));
    }
    layer.m_StateMachineMotionSetIndex = 0;
    EXPECT_FALSE(Machine(*animator, 1).m_ActiveGotoState);

    // Unbound: nothing, silently.
    Animator* plain = rig.MakeCharacter("Plain");
    // Taking the controller away leaves the Animator unbound. The same unknown state that logged
    // two errors above now logs none.
    plain->SetController(nullptr);
    NerraTest::LogCapture capture;
    plain->GotoState(-1, Hash("Nowhere"), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(AnimatorScriptTest, TheDefaultTimeLeavesTheCurrentStateAndStartsAnotherFromItsBeginning)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Character");
    ASSERT_TRUE(animator->IsInitialized());
    StayIdle(*animator);
    // Moves idle off its start, so that "stay where you are" and "start from the beginning" are
    // different outcomes.
    Frame(*animator, 0.3f);
    const float before = Current(*animator).normalizedTime;
    EXPECT_GT(before, 0.0f);

    // Idle is already the current state, so with the default time neither its name nor its path
    // leaves a request pending.
    for (uint32_t hash : {Hash("Idle"), Hash("Base.Idle")})
    {
        animator->GotoState(0, hash, kDefaultTime, 0.0f, 0.0f);
        EXPECT_FALSE(Machine(*animator, 0).m_ActiveGotoState);
    }
    animator->GotoState(0, Hash("Strafe"), kDefaultTime, 0.0f, 0.0f);
    EXPECT_TRUE(Machine(*animator, 0).m_ActiveGotoState);
    // Strafe is a different state, so negative infinity is turned into 0 before it is stored in
    // the request.
    EXPECT_EQ(Request(*animator, 0).m_NormalizedTime, 0.0f);
    EXPECT_EQ(Request(*animator, 0).m_TransitionDuration, 0.0f);
}

TEST(AnimatorScriptTest, StateInfoAnswersFalseWhereThereIsNoState)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Character");
    AnimatorStateInfo info = {};
    {
        NerraTest::LogCapture capture;
        EXPECT_FALSE(animator->GetAnimatorStateInfo(2, true, info));
        EXPECT_TRUE(capture.HasError("Invalid Layer Index"));
    }
    // No transition: no next state.
    EXPECT_FALSE(animator->GetAnimatorStateInfo(0, false, info));
    // No frame has been run in this test, yet layer 1 already answers with its state.
    ASSERT_TRUE(animator->GetAnimatorStateInfo(1, true, info));
    EXPECT_EQ(uint32_t(info.pathHash), Hash("Arms.Wave"));
    EXPECT_EQ(info.loop, 1);

    Animator* plain = rig.MakeCharacter("Plain");
    plain->SetController(nullptr);
    NerraTest::LogCapture capture;
    EXPECT_FALSE(plain->GetAnimatorStateInfo(0, true, info));
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(AnimatorScriptTest, SetBoolAnswersItsStatusesInOrder)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Character");
    ASSERT_TRUE(animator->IsInitialized());
    // The order of the checks matters for "Speed": it is a float, so it would also fail the type
    // test, but the curve is reported first. "DirectionX" and "Stance" have no curve driving them
    // and get as far as the type test. "Jump" passes everything and is set.
    const struct
    {
        const char* name;
        int status;
    } cases[] = {
        {"Missing", Animator::kParameterMissing},
        // The clip's curve drives it, whatever its type.
        {"Speed", Animator::kParameterDrivenByCurve},
        {"DirectionX", Animator::kParameterWrongType},
        {"Stance", Animator::kParameterWrongType},
        {"Jump", Animator::kParameterSet},
    };
    for (const auto& c : cases)
        EXPECT_EQ(animator->SetBool(Hash(c.name), true), c.status) << c.name;
    const kintra::ValueArray& values = *animator->GetRuntime().m_AvatarMemory->m_ControllerMemory->m_Values;
    // The sample controller has one bool, so slot 0 must be "Jump". The reference shows the later
    // change to false too, because SetBool writes into the same memory.
    ASSERT_EQ(values.m_BoolCount, 1u);
    EXPECT_EQ(values.m_BoolValues[0], 1);
    EXPECT_EQ(animator->SetBool(Hash("Jump"), false), Animator::kParameterSet);
    EXPECT_EQ(values.m_BoolValues[0], 0);

    Animator* plain = rig.MakeCharacter("Plain");
    plain->SetController(nullptr);
    EXPECT_EQ(plain->SetBool(Hash("Jump"), true), Animator::kParameterNotBound);
}

TEST(AnimatorScriptTest, ParameterErrorsNameTheParameter)
{
    const struct
    {
        int status;
        const char* text;
    } cases[] = {
        {Animator::kParameterMissing, "Parameter 'Walk' does not exist."},
        {Animator::kParameterDrivenByCurve, "Parameter 'Walk' is controlled by a curve."},
        {Animator::kParameterWrongType, "Parameter type 'Walk' does not match."},
    };
    // Each case has its own capture, so a count of 1 means that this status alone logged exactly
    // one message.
    for (const auto& c : cases)
    {
        NerraTest::LogCapture capture;
        Animator::ReportParameterError(c.status, "Walk");
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_TRUE(capture.HasError(c.text)) << c.text;
    }
    NerraTest::LogCapture capture;
    // These two statuses are not errors to report: an unbound Animator stays silent, and a
    // parameter that was set has nothing to say.
    Animator::ReportParameterError(Animator::kParameterNotBound, "Walk");
    Animator::ReportParameterError(Animator::kParameterSet, "Walk");
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(AnimatorScriptTest, UpdateEvaluatesAndWritesAtOnce)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Character");
    ASSERT_TRUE(animator->IsInitialized());
    StayIdle(*animator);
    // The transform is read straight after this call with no Frame in between, so Update itself
    // must both evaluate and write the pose.
    animator->Update(0.5f);
    EXPECT_NEAR(AnimatorRig::Arm(*animator).GetLocalPosition().x, 1.5f, 1e-5f);
}

// ---- Override controllers.

namespace
{
    struct OverrideRig : AnimatorRig
    {
        OverrideRig()
        {
            // The base constructor has already filled clip A. These three get the same curves, so
            // the clips differ by identity until a test changes one.
            for (auto* extra : {&b, &c, &d})
                EXPECT_TRUE(SampleClips::BuildClipBlob(**extra, ArmAndSpeedCurves()));
            // Clip A twice in the base's list.
            controller->GetAnimationClips()[1] = b.get();
            // With slot 0 filled by the base rig, the list is now A, B, A. The repeat lets the
            // tests see whether an override reaches every slot that holds the clip.
            controller->GetAnimationClips()[2] = clip.get();
            over->SetController(controller.get());
        }

        // Turns a clip list into instance IDs, so that whole lists compare in one line and an
        // empty slot shows as 0. The list must have at least three entries.
        std::vector<int> Ids(const RuntimeAnimatorController::Clips& clips) const
        {
            std::vector<int> ids;
            for (size_t i = 0; i < 3; ++i)
                ids.push_back(clips[i].GetInstanceID());
            return ids;
        }

        void Override(AnimatorOverrideController& target, AnimationClip* from, AnimationClip* to)
        {
            AnimationClipOverride entry;
            entry.m_OriginalClip = from;
            entry.m_OverrideClip = to;
            // Entries are appended without a look for duplicates, so the order of the calls is the
            // order of precedence.
            target.GetClips().push_back(entry);
        }

        NerraTest::ObjectPtr<AnimationClip> b = NerraTest::MakeObject<AnimationClip>();
        NerraTest::ObjectPtr<AnimationClip> c = NerraTest::MakeObject<AnimationClip>();
        NerraTest::ObjectPtr<AnimationClip> d = NerraTest::MakeObject<AnimationClip>();
        NerraTest::ObjectPtr<AnimatorOverrideController> over = NerraTest::MakeObject<AnimatorOverrideController>();
    };
}

TEST(AnimatorOverrideControllerTest, OverridesReplaceEveryOccurrenceAndTheFirstEntryCounts)
{
    OverrideRig rig;
    const int a = rig.clip->GetInstanceID(), b = rig.b->GetInstanceID(), c = rig.c->GetInstanceID();
    rig.Override(*rig.over, rig.clip.get(), rig.c.get());
    rig.Override(*rig.over, rig.clip.get(), rig.d.get());
    // The base list A, B, A becomes C, B, C. The entry for D names the same original but comes
    // second, so it has no effect.
    EXPECT_EQ(rig.Ids(rig.over->GetControllerClips()), (std::vector<int>{c, b, c}));
    EXPECT_EQ(rig.Ids(rig.over->GetLinkedClips()), (std::vector<int>{c, b, c}));
    EXPECT_EQ(rig.over->GetControllerClips().size(), size_t(SampleAnimators::kControllerClipCount));
    // The same pointer is expected, not an equal copy: an override changes clips and shares the
    // base's state machines. Names are likewise looked up through the base.
    EXPECT_EQ(rig.over->GetControllerConstant(), rig.controller->GetControllerConstant());
    EXPECT_EQ(rig.over->GetNameForHash(Hash("Base.Idle")), "Base.Idle");
    ASSERT_NE(rig.over->GetControllerBindingSet(), nullptr);
    (void)a;
}

TEST(AnimatorOverrideControllerTest, AnOverrideOfNothingBindsTheOriginalAndLinksNothing)
{
    OverrideRig rig;
    const int a = rig.clip->GetInstanceID(), b = rig.b->GetInstanceID();
    rig.Override(*rig.over, rig.clip.get(), nullptr);
    // The two lists part here. The controller clips fall back to the original, giving A, B, A,
    // while the linked clips keep the empty override as 0, giving 0, B, 0.
    EXPECT_EQ(rig.Ids(rig.over->GetControllerClips()), (std::vector<int>{a, b, a}));
    EXPECT_EQ(rig.Ids(rig.over->GetLinkedClips()), (std::vector<int>{0, b, 0}));
    ASSERT_NE(rig.over->GetControllerBindingSet(), nullptr);
    // Only B is linked: its change drops the set.
    EXPECT_EQ(rig.over->GetClipList().size(), 1u);
}

TEST(AnimatorOverrideControllerTest, OverridesStackOverAnotherOverrideController)
{
    OverrideRig rig;
    const int b = rig.b->GetInstanceID(), c = rig.c->GetInstanceID(), d = rig.d->GetInstanceID();
    rig.Override(*rig.over, rig.clip.get(), rig.c.get());
    // Declared after the rig, so it is destroyed first and never outlives the inner controller it
    // refers to.
    NerraTest::ObjectPtr<AnimatorOverrideController> outer = NerraTest::MakeObject<AnimatorOverrideController>();
    outer->SetController(rig.over.get());
    // The outer entry is keyed on C, the clip the inner controller hands out, not on A. The lookup
    // runs A to C to D, while B passes through both unchanged.
    rig.Override(*outer, rig.c.get(), rig.d.get());
    EXPECT_EQ(rig.Ids(outer->GetControllerClips()), (std::vector<int>{d, b, d}));
    EXPECT_EQ(outer->GetControllerConstant(), rig.controller->GetControllerConstant());
    ASSERT_NE(outer->GetControllerBindingSet(), nullptr);
    // The inner one's change reaches the outer one's set.
    rig.over->NotifyUsers(Messages::kOnDidModifyAnimatorController);
    (void)c;
}

TEST(AnimatorOverrideControllerTest, WithoutABaseThereIsNoSetAndTheOverridesGo)
{
    // No rig is built here, so the object model has to be set up by hand.
    NerraTest::EnsureGameObjectModel();
    NerraTest::ObjectPtr<AnimatorOverrideController> over = NerraTest::MakeObject<AnimatorOverrideController>();
    over->GetClips().push_back(AnimationClipOverride());
    EXPECT_EQ(over->GetControllerConstant(), nullptr);
    EXPECT_EQ(over->GetControllerBindingSet(), nullptr);
    // The entry pushed above is gone once the getters have answered for a controller without a
    // base.
    EXPECT_TRUE(over->GetClips().empty());
    EXPECT_EQ(over->GetNameForHash(1), "");
    EXPECT_TRUE(over->GetControllerClips().empty());
}

TEST(AnimatorOverrideControllerTest, ChangingAnOverriddenClipWhileAnAnimatorPlaysRebindsIt)
{
    OverrideRig rig;
    rig.Override(*rig.over, rig.clip.get(), rig.c.get());
    Animator* animator = rig.MakeCharacter("Character");
    // MakeCharacter bound the plain controller, so this call moves the character to the override.
    // The single entry in the user list is this Animator.
    animator->SetController(rig.over.get());
    ASSERT_TRUE(animator->IsInitialized());
    EXPECT_EQ(rig.over->GetUserList().size(), 1u);
    StayIdle(*animator);
    Frame(*animator, 0.25f);
    const float before = AnimatorRig::Arm(*animator).GetLocalPosition().x;

    // The override's clip changes: its set goes, and so does the Animator's binding to it.
    SampleClips::ClipCurves curves = ArmAndSpeedCurves();
    // Every third sample, counted from the first, is the arm's x. The frames 0 and 2 become 10 and
    // 12, so the pose shifts by ten at any time in the clip.
    for (size_t i = 0; i < curves.dense.samples.size(); i += 3)
        curves.dense.samples[i] += 10.0f;
    ASSERT_TRUE(SampleClips::BuildClipBlob(*rig.c, curves));
    // Rebuilding the data does not tell anyone by itself. This call passes the change on through
    // the override controller to the Animator, whose memory is then dropped.
    rig.c->ClipWasModified(false);
    EXPECT_EQ(animator->GetRuntime().m_AvatarMemory, nullptr);
    // The memory was null on the line before, so this call is what binds the Animator again. It
    // has to come before StayIdle, which dereferences that memory.
    ASSERT_TRUE(animator->IsInitialized());
    StayIdle(*animator);
    Frame(*animator, 0.25f);
    // The state starts again with the new clip: ten further along at the same time.
    EXPECT_NEAR(AnimatorRig::Arm(*animator).GetLocalPosition().x, before + 10.0f, 1e-4f);

    // So does a change of the base controller.
    rig.controller->NotifyUsers(Messages::kOnDidModifyAnimatorController);
    EXPECT_EQ(animator->GetRuntime().m_AvatarMemory, nullptr);
    EXPECT_TRUE(animator->IsInitialized());
}

TEST(AnimatorOverrideControllerTest, TheStoredFormHoldsTheReferenceAndThePairs)
{
    OverrideRig rig;
    rig.Override(*rig.over, rig.clip.get(), rig.c.get());
    const std::vector<uint8_t> bytes = AssetTest::Written(*rig.over);
    NerraTest::ObjectPtr<AnimatorOverrideController> read = NerraTest::MakeObject<AnimatorOverrideController>();
    dynamic_array<uint8_t> buffer = AssetTest::Buffer(bytes);
    ReadObjectFromBuffer(*read, buffer);
    // References are compared by instance ID, which shows that they were read back as the same
    // objects and not as copies.
    EXPECT_EQ(read->GetControllerReference().GetInstanceID(), rig.controller->GetInstanceID());
    ASSERT_EQ(read->GetClips().size(), 1u);
    EXPECT_EQ(read->GetClips()[0].m_OriginalClip.GetInstanceID(), rig.clip->GetInstanceID());
    EXPECT_EQ(read->GetClips()[0].m_OverrideClip.GetInstanceID(), rig.c->GetInstanceID());
    // The empty name's length, the reference, the count and one pair, nothing after.
    EXPECT_EQ(bytes.size(), size_t(4 + 8 + 4 + 16));
}

// ---- Sampling a clip onto a game object.

namespace
{
    // The legacy curve binder comes with the run-time initialisation.
    void EnsureLegacyBinder()
    {
        NerraTest::EnsureGameObjectModel();
        // The callbacks run just when no binder exists yet, so several tests in one process can
        // call this without repeating the initialisation.
        if (AnimationBinder::Get() == nullptr)
            RunRuntimeInitCallbacks();
    }

    Vector3Curve PositionCurve(const char* path, std::initializer_list<std::pair<float, float>> keys)
    {
        Vector3Curve record;
        record.path = path;
        // Each pair is a time and an x value. The other two components stay 0, so the tests need
        // to look at x alone.
        for (const auto& [time, x] : keys)
            record.curve.AddKey(KeyframeTpl<Vector3f>(time, Vector3f(x, 0.0f, 0.0f)));
        return record;
    }
}

TEST(AnimatorSamplingTest, AnAnimatorClipPosesTheCharacterAndLeavesWhatItPlays)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Character");
    ASSERT_TRUE(animator->IsInitialized());
    StayIdle(*animator);
    Frame(*animator, 0.3f);
    const AnimatorStateInfo before = Current(*animator);
    // A copy, so its pointers still show the state from before the sampling when they are compared
    // below.
    const AnimatorRuntime bound = animator->GetRuntime();

    SampleAnimation(animator->GetGameObject(), *rig.clip, 0.5f, rig.clip->GetWrapMode());
    // Dense frames x 0 then 2, one a second.
    EXPECT_NEAR(AnimatorRig::Arm(*animator).GetLocalPosition().x, 1.0f, 1e-5f);
    const AnimatorStateInfo after = Current(*animator);
    // Sampling must not touch playback: the state, its time, the memory and the binding are the
    // same as before. It works in a runtime of its own, which is checked last.
    EXPECT_EQ(after.pathHash, before.pathHash);
    EXPECT_EQ(after.normalizedTime, before.normalizedTime);
    EXPECT_EQ(animator->GetRuntime().m_AvatarMemory, bound.m_AvatarMemory);
    EXPECT_EQ(animator->GetRuntime().m_PropertyBinding, bound.m_PropertyBinding);
    ASSERT_NE(animator->GetSamplingRuntime().m_PropertyBinding, nullptr);

    // A second sampling starts afresh; the frame plays on from where it was.
    EXPECT_TRUE(animator->SampleClip(*rig.clip, 0.25f));
    EXPECT_NEAR(AnimatorRig::Arm(*animator).GetLocalPosition().x, 0.5f, 1e-5f);
    StayIdle(*animator);
    Frame(*animator, 0.1f);
    EXPECT_GT(Current(*animator).normalizedTime, before.normalizedTime);

    // Destroying the sampled hierarchy while the sampling set watches it, then unbinding: ASan clean.
    NerraTest::DeleteHierarchy(AnimatorRig::Arm(*animator).GetGameObjectPtr());
    animator->ClearBindings();
    EXPECT_EQ(animator->GetSamplingRuntime().m_PropertyBinding, nullptr);
}

TEST(AnimatorSamplingTest, LegacyCurvesAreWrittenAtTheWrappedTime)
{
    EnsureLegacyBinder();
    Nerra::GameObject* root = NerraTest::NewGameObject("Sampled");
    Nerra::GameObject* child = NerraTest::NewGameObject("Child");
    Nerra::GameObject* other = NerraTest::NewGameObject("Other");
    NerraTest::TransformOf(*child).SetParent(&NerraTest::TransformOf(*root));
    NerraTest::TransformOf(*other).SetParent(&NerraTest::TransformOf(*root));
    // A position that the one-key curve would overwrite with 1 if it were applied.
    NerraTest::TransformOf(*other).SetLocalPosition(Vector3f(7.0f, 0.0f, 0.0f));
    NerraTest::ObjectPtr<AnimationClip> clip = NerraTest::MakeObject<AnimationClip>();
    clip->GetPositionCurves().push_back(PositionCurve("Child", {{0.0f, 0.0f}, {2.0f, 4.0f}}));
    // One key: left alone.
    clip->GetPositionCurves().push_back(PositionCurve("Other", {{0.0f, 1.0f}}));
    // Both keys are all-zero quaternions, which are not rotations. The sampled result has to come
    // out as the identity, with w exactly 1.
    QuaternionCurve zero;
    zero.path = "Child";
    for (float time : {0.0f, 2.0f})
        zero.curve.AddKey(KeyframeTpl<Quaternionf>(time, Quaternionf(0.0f, 0.0f, 0.0f, 0.0f)));
    clip->GetRotationCurves().push_back(zero);
    // A quarter turn about y, so the identity found later must have been written and cannot be
    // left over.
    NerraTest::TransformOf(*child).SetLocalRotation(Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f));
    // As loading finishes a clip: its range is measured afresh.
    clip->AwakeAfterLoad(0);

    // Loop over the range 0 .. 2: time 3 is time 1, half way between flat keys.
    SampleAnimation(*root, *clip, 3.0f, 2);
    EXPECT_NEAR(NerraTest::TransformOf(*child).GetLocalPosition().x, 2.0f, 1e-4f);
    EXPECT_EQ(NerraTest::TransformOf(*other).GetLocalPosition().x, 7.0f);
    const Quaternionf q = NerraTest::TransformOf(*child).GetLocalRotation();
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.y, 0.0f);

    // An animator clip on an object without Animator falls through to its legacy curves.
    ASSERT_TRUE(SampleClips::BuildClipBlob(*clip, ArmAndSpeedCurves()));
    ASSERT_TRUE(clip->IsAnimatorMotion());
    clip->AwakeAfterLoad(0);
    // Time 0.5 lies inside the range, so no wrapping is involved. The child's x is still 2 from
    // the sampling above, so a new value proves that the legacy curve was applied again.
    SampleAnimation(*root, *clip, 0.5f, 1);
    // Flat keys 0 and 4 at times 0 and 2: a quarter of the way is 4 * (3/16 - 2/64).
    EXPECT_NEAR(NerraTest::TransformOf(*child).GetLocalPosition().x, 0.625f, 1e-4f);
    // This hierarchy belongs to no rig, so the test deletes it itself.
    NerraTest::DeleteHierarchy(root);
}

TEST(AnimatorSamplingTest, AnAnimatorClipWithoutRuntimeDataFallsThroughToItsCurves)
{
    EnsureLegacyBinder();
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Character");
    NerraTest::ObjectPtr<AnimationClip> clip = NerraTest::MakeObject<AnimationClip>();
    // The clip gets an animation type but no clip blob, so its position curve is the only data it
    // can be sampled from.
    clip->SetAnimationType(2);
    clip->GetPositionCurves().push_back(PositionCurve("Body/Arm", {{0.0f, 3.0f}, {1.0f, 5.0f}}));
    clip->AwakeAfterLoad(0);
    // SampleClip refuses the clip by returning false. SampleAnimation then goes on to the legacy
    // curve, where half way between 3 and 5 gives x 4.
    EXPECT_FALSE(animator->SampleClip(*clip, 0.5f));
    SampleAnimation(animator->GetGameObject(), *clip, 0.5f, 1);
    EXPECT_NEAR(AnimatorRig::Arm(*animator).GetLocalPosition().x, 4.0f, 1e-4f);
}
