/*
 * Tests the Animation component through its public calls: playing, cross-fading, queueing,
 * stopping, changing the clip list, waking and serializing. The shared fixture supplies a
 * component with two clips of one second, and its states are built when a test first asks for
 * them. Calls such as Play and CrossFade change states at once, while starting queued entries and
 * deleting marked clones wait for the next update, which tests trigger with m_Fixture.Step. The
 * queue, the dirty mask and the update-list membership are read to see what a call left for that
 * update.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Animation/Legacy/LegacyAnimationTestSupport.h"

namespace
{
    using NerraTest::LegacyAnimationFixture;

    class AnimationComponentTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Walk = m_Fixture.Clip("walk", 1.0f);
            m_Run = m_Fixture.Clip("run", 1.0f);
            m_Fixture.UseClips({ m_Walk, m_Run });
        }
        Animation& A() { return m_Fixture.Component(); }
        // Dereferences the result unchecked, so the name must belong to a state. It looks the
        // state up anew on each call, which matters where AddClip has replaced one.
        AnimationState& State(const char* name) { return *A().GetState(name); }

        LegacyAnimationFixture m_Fixture;
        AnimationClip* m_Walk = nullptr;
        AnimationClip* m_Run = nullptr;
    };

    TEST_F(AnimationComponentTest, StatesAreBuiltOnDemandFromLegacyClipsAndJoinTheUpdateList)
    {
        AnimationClip* generic = m_Fixture.Clip("generic", 1.0f);
        generic->SetAnimationType(2);
        // The null entry and the non-legacy clip get no state and leave no gap: walk is at index
        // 0, run at 1, and index 2 is past the end and gives null.
        m_Fixture.UseClips({ m_Walk, nullptr, generic, m_Run });
        EXPECT_FALSE(A().IsInUpdateList());
        NerraTest::LogCapture log;
        // Asking for the count is what builds the states and puts the component on the update
        // list; just before, it was on none.
        EXPECT_EQ(2, A().GetStateCount());
        EXPECT_TRUE(log.Has(LogType_Warning,
            "The AnimationClip 'generic' used by the Animation component 'Root' must be marked as Legacy."));
        EXPECT_EQ("walk", A().GetStateAtIndex(0)->GetName());
        EXPECT_EQ(nullptr, A().GetStateAtIndex(2));
        EXPECT_TRUE(A().IsInUpdateList());
    }

    TEST_F(AnimationComponentTest, ComponentWithoutClipsNeverEntersAnUpdateList)
    {
        m_Fixture.UseClips({});
        // Even an explicit request does not list a component that has no states to update.
        A().AddToManager();
        EXPECT_EQ(0, A().GetStateCount());
        EXPECT_FALSE(A().IsInUpdateList());
    }

    TEST_F(AnimationComponentTest, PlayOfAnUnknownNameLogsTheNameTwiceAndStillAnswersTrue)
    {
        NerraTest::LogCapture log;
        // The result does not tell whether anything was found; a caller sees the failure in the
        // log or through IsPlaying.
        EXPECT_TRUE(A().Play("jump", 0));
        EXPECT_TRUE(log.HasError("The animation state jump could not be played because it couldn't be found!\n"
                                 "Please attach an animation clip with the name 'jump' or call this function only "
                                 "for existing animations."));
        EXPECT_FALSE(A().IsPlaying());
    }

    TEST_F(AnimationComponentTest, StateOfAnotherComponentIsNotAttached)
    {
        LegacyAnimationFixture other;
        other.UseClips({ other.Clip("walk", 1.0f) });
        AnimationState& foreign = *other.Component().GetState("walk");
        NerraTest::LogCapture log;
        // Gives the failing cross-fade below a running state to stop.
        A().Play("run", 0);
        A().CrossFade(foreign, 0.0f, 0, true);
        EXPECT_TRUE(log.HasError("The animation state walk could not be played because it is not attached to the "
                                 "animation component!\nYou have to provide an animation state that is attached to "
                                 "the same animation component."));
        // The loop ran before the message: the layer's states were stopped.
        EXPECT_FALSE(State("run").GetEnabled());
        EXPECT_FALSE(foreign.GetEnabled());
        // Queueing a foreign state makes no clone and answers null.
        EXPECT_EQ(nullptr, A().QueueCrossFade(foreign, 0.0f, 0, 0));
    }

    TEST_F(AnimationComponentTest, CrossFadeFadesAboveAThousandthAndSwitchesAtOrBelowIt)
    {
        struct Case
        {
            float fade;
            bool fading;
        };
        // The limit itself belongs to the immediate side: 0.001 switches and 0.0011 fades. A
        // state's own SetWeightTarget differs here, since it still fades for the float 0.001.
        for (const Case& c : { Case{ 0.0f, false }, Case{ 0.001f, false }, Case{ 0.0011f, true }, Case{ 0.5f, true } })
        {
            A().Play("walk", 0);
            // Full weight gives the old state something to fade from.
            State("walk").SetWeightImmediate(1.0f, false);
            A().CrossFade("run", c.fade, 0);
            AnimationState& run = State("run");
            AnimationState& walk = State("walk");
            EXPECT_TRUE(run.GetEnabled()) << c.fade;
            EXPECT_EQ(c.fading, run.IsFading()) << c.fade;
            // The length is kept as the new state's fade-out length in both cases, also when the
            // switch itself was immediate.
            EXPECT_FLOAT_EQ(c.fade, run.GetFadeOutLength());
            if (c.fading)
            {
                EXPECT_TRUE(walk.GetEnabled()) << c.fade;
                EXPECT_FLOAT_EQ(0.0f, walk.GetFadeTarget());
                // The flag lets the old state disable itself when its weight arrives at 0, since
                // nobody stops it later.
                EXPECT_NE(0, walk.GetFlags() & AnimationState::kStopWhenFaded);
            }
            else
            {
                EXPECT_FLOAT_EQ(1.0f, run.GetWeight()) << c.fade;
                EXPECT_FALSE(walk.GetEnabled()) << c.fade;
                EXPECT_FLOAT_EQ(0.0f, walk.GetWeight());
            }
            // Ends both states so that the next case does not start in the middle of this one's
            // fade.
            A().Stop();
        }
    }

    TEST_F(AnimationComponentTest, PlayStopsOnlyTheTargetsLayerUnlessStopAllIsGiven)
    {
        // On layer 1, walk is out of reach of a Play of run on layer 0, and kStopAll is needed to
        // stop it.
        State("walk").SetLayer(1);
        A().Play("walk", 0);
        A().Play("run", 0);
        EXPECT_TRUE(State("walk").GetEnabled());
        A().Play("run", Animation::kStopAll);
        EXPECT_FALSE(State("walk").GetEnabled());
    }

    TEST_F(AnimationComponentTest, BlendTouchesOnlyItsState)
    {
        A().Play("walk", 0);
        // The arguments are the target weight and the fade length. Unlike CrossFade, Blend leaves
        // the other states of the layer running at their weights.
        A().Blend("run", 0.5f, 0.25f);
        EXPECT_TRUE(State("walk").GetEnabled());
        EXPECT_FLOAT_EQ(1.0f, State("walk").GetWeight());
        EXPECT_TRUE(State("run").GetEnabled());
        EXPECT_FLOAT_EQ(0.5f, State("run").GetFadeTarget());
        EXPECT_FLOAT_EQ(0.25f, State("run").GetFadeOutLength());
    }

    TEST_F(AnimationComponentTest, QueuedClonesShareTheirParentsCurvesAndWaitOrPlayNow)
    {
        A().Play("walk", 0);
        // kCompleteOthers makes the clone wait: it exists and has a queue entry, but stays
        // disabled while walk plays.
        AnimationState* waiting = A().QueueCrossFade("run", 0.3f, Animation::kCompleteOthers, 0);
        ASSERT_NE(nullptr, waiting);
        EXPECT_EQ("run - Queued Clone", waiting->GetName());
        EXPECT_EQ("run", waiting->GetParentName());
        EXPECT_TRUE(waiting->IsClone());
        EXPECT_NE(0, waiting->GetFlags() & AnimationState::kQueuedClone);
        // The clone points at its parent's table, so it needs no curve bindings of its own.
        EXPECT_EQ(State("run").GetCurves(), waiting->GetCurves());
        EXPECT_FALSE(waiting->GetEnabled());
        ASSERT_EQ(1u, A().GetQueue().size());
        EXPECT_FLOAT_EQ(0.3f, A().GetQueue()[0].fadeLength);
        // A new state has joined the list, so the order of the states has to be worked out again.
        EXPECT_NE(0, A().GetDirtyMask() & Animation::kResortDirtyMask);
        // Clones are found by their own names only.
        EXPECT_EQ(waiting, A().GetState("run - Queued Clone"));
        EXPECT_EQ(&State("run"), A().GetState("run"));

        // Play now: a cross-fade of length 0 at once, which clears the waiting entry of the layer.
        AnimationState* now = A().QueueCrossFade("walk", 0.0f, Animation::kPlayNow, 0);
        ASSERT_NE(nullptr, now);
        EXPECT_TRUE(now->GetEnabled());
        EXPECT_FLOAT_EQ(1.0f, now->GetWeight());
        EXPECT_TRUE(A().GetQueue().empty());
        // A waiting clone whose entry is thrown out would never start, so it is marked for
        // destruction.
        EXPECT_EQ(AnimationState::kQueuedClone | AnimationState::kToBeDestroyed,
            waiting->GetFlags() & (AnimationState::kQueuedClone | AnimationState::kToBeDestroyed));
        const int before = A().GetStateCount();
        // Marked clones are deleted in the update, not when they are marked. The count falls by
        // one, and waiting must not be used from here on.
        m_Fixture.Step(0.1);
        EXPECT_EQ(before - 1, A().GetStateCount());
    }

    TEST_F(AnimationComponentTest, PlayModeOneQueuesAndStartsAtTheNextUpdateWhenNothingElsePlays)
    {
        // True means that the request was queued. Nothing plays before the next update.
        EXPECT_TRUE(A().Play("walk", Animation::kPlayQueued));
        EXPECT_FALSE(A().IsPlaying());
        EXPECT_FALSE(A().IsPlaying("walk"));
        m_Fixture.Step(0.1);
        // It is the clone that plays. IsPlaying finds it by its parent's name, while the state
        // called walk stays disabled.
        EXPECT_TRUE(A().IsPlaying("walk"));
        EXPECT_FALSE(State("walk").GetEnabled());
    }

    TEST_F(AnimationComponentTest, StopByNameReachesClonesAndTheirQueueEntries)
    {
        A().Play("run", 0);
        AnimationState* playing = A().QueueCrossFade("walk", 0.0f, Animation::kPlayNow, 0);
        AnimationState* waiting = A().QueueCrossFade("walk", 0.3f, Animation::kCompleteOthers, 0);
        ASSERT_TRUE(playing && waiting);
        // The parent is disabled, so this answer comes from the playing clone.
        EXPECT_TRUE(A().IsPlaying("walk"));
        EXPECT_FALSE(State("walk").GetEnabled());
        const int count = A().GetStateCount();
        A().Stop("walk");
        EXPECT_FALSE(playing->GetEnabled());
        EXPECT_TRUE(playing->IsToBeDestroyed());
        EXPECT_FALSE(waiting->GetEnabled());
        // Stopping marks a queued clone if it was enabled. The waiting one loses its queue entry
        // but is not marked, unlike a clone thrown out by a play-now request.
        EXPECT_FALSE(waiting->IsToBeDestroyed());
        EXPECT_TRUE(A().GetQueue().empty());
        EXPECT_FALSE(A().IsPlaying("walk"));
        m_Fixture.Step(0.1);
        // The playing clone went; the waiting one stays, disabled.
        EXPECT_EQ(count - 1, A().GetStateCount());
        // Both clones had this name; with the playing one deleted, the lookup finds the waiting
        // one.
        EXPECT_EQ(waiting, A().GetState("walk - Queued Clone"));
    }

    TEST_F(AnimationComponentTest, RewindAndWrapModeReachEveryState)
    {
        A().Play("walk", 0);
        State("walk").SetTime(0.5);
        State("run").SetTime(0.25);
        // With a name, just that state goes back to 0; without one, walk does too.
        A().Rewind("run");
        EXPECT_DOUBLE_EQ(0.5, State("walk").GetTime());
        EXPECT_DOUBLE_EQ(0.0, State("run").GetTime());
        A().Rewind();
        EXPECT_DOUBLE_EQ(0.0, State("walk").GetTime());
        // Setting the mode on the component also reaches states that are already built.
        A().SetWrapMode(AnimationState::kWrapLoop);
        EXPECT_EQ(AnimationState::kWrapLoop, State("walk").GetWrapMode());
        EXPECT_EQ(AnimationState::kWrapLoop, State("run").GetWrapMode());
    }

    TEST_F(AnimationComponentTest, DefaultClipPlaysOrLogsWhenNoStatePlaysIt)
    {
        // No default clip is set yet, so nothing starts.
        EXPECT_FALSE(A().PlayDefaultAnimation(0));
        AnimationClip* stray = m_Fixture.Clip("stray", 1.0f);
        // The default clip need not be in the clip list. No state plays this one, so the call
        // fails with a plain log message, not an error.
        A().SetClip(PPtr<AnimationClip>(stray));
        NerraTest::LogCapture log;
        EXPECT_FALSE(A().PlayDefaultAnimation(0));
        EXPECT_TRUE(log.Has(LogType_Log, "Default clip could not be found in attached animations list."));
        A().SetClip(PPtr<AnimationClip>(m_Run));
        EXPECT_TRUE(A().PlayDefaultAnimation(0));
        EXPECT_TRUE(State("run").GetEnabled());
    }

    TEST_F(AnimationComponentTest, AwakingInPlayPlaysTheDefaultClipForModesOfMaskD)
    {
        A().SetClip(PPtr<AnimationClip>(m_Walk));
        // None of these shares a bit with 0xD = 1 + 4 + 8, so waking in them does not start the
        // clip. Modes 1, 4 and 8 below each have one of its bits.
        for (int mode : { 0, 2, 0x10 })
        {
            A().AwakeAfterLoad(mode);
            EXPECT_FALSE(A().IsPlaying()) << mode;
        }
        A().SetPlayAutomatically(false);
        A().AwakeAfterLoad(1);
        EXPECT_FALSE(A().IsPlaying());
        A().SetPlayAutomatically(true);
        SetIsWorldPlaying(false);
        A().AwakeAfterLoad(1);
        EXPECT_FALSE(A().IsPlaying());
        // The flag is global: it has to be true again for the loop below and for later tests.
        SetIsWorldPlaying(true);
        for (int mode : { 1, 4, 8 })
        {
            // Stops first, so that an enabled walk is the work of this waking and not of the
            // previous one.
            A().Stop();
            A().AwakeAfterLoad(mode);
            EXPECT_TRUE(State("walk").GetEnabled()) << mode;
        }
    }

    TEST_F(AnimationComponentTest, AddClipUsesTheClipOrACopyAndReplacesStatesOfItsName)
    {
        // INT_MIN to INT_MAX asks for the whole clip. The name is the clip's own, so no copy is
        // needed, and a clip already in the list is not added twice.
        A().AddClip(*m_Walk, "walk", INT_MIN, INT_MAX, false);
        EXPECT_EQ(2, A().GetClipCount());
        EXPECT_EQ(m_Walk, static_cast<AnimationClip*>(A().GetClips()[0]));

        // A clip carries its own name, so another name calls for a copy; the original keeps its
        // name.
        A().AddClip(*m_Walk, "stroll", INT_MIN, INT_MAX, false);
        ASSERT_EQ(3, A().GetClipCount());
        AnimationClip* copy = A().GetClips()[2];
        ASSERT_NE(nullptr, copy);
        EXPECT_NE(m_Walk, copy);
        EXPECT_STREQ("stroll", copy->GetName());
        EXPECT_STREQ("walk", m_Walk->GetName());
        EXPECT_EQ(1u, copy->GetPositionCurves().size());

        // With states: the state of that name is replaced by a fresh one.
        A().Play("run", 0);
        State("run").SetTime(0.5);
        AnimationState* old = &State("run");
        // Frames 0 to 15 of walk, under a name that is taken. The copy goes into run's place at
        // index 1, so the count stays at 3, and the state starts anew with time 0, weight 0 and
        // disabled.
        A().AddClip(*m_Walk, "run", 0, 15, false);
        EXPECT_EQ(3, A().GetClipCount());
        AnimationState& fresh = State("run");
        EXPECT_NE(nullptr, &fresh);
        EXPECT_FALSE(fresh.GetEnabled());
        EXPECT_DOUBLE_EQ(0.0, fresh.GetTime());
        EXPECT_FLOAT_EQ(0.0f, fresh.GetWeight());
        // The new state's curves are not bound yet.
        EXPECT_NE(0, A().GetDirtyMask() & Animation::kRebindDirtyMask);
        (void)old;
        AnimationClip* ranged = A().GetClips()[1];
        EXPECT_STREQ("run", ranged->GetName());
        // The last frame turns into seconds through the sample rate: at 30 frames a second, frame
        // 15 would end the clip at 0.5.
        EXPECT_FLOAT_EQ(15.0f / m_Walk->GetSampleRate(), ranged->GetRange().second);
        // The copies made by AddClip are left to the caller, so the test deletes them.
        for (AnimationClip* clip : { copy, ranged })
            DeleteObject(clip);
    }

    TEST_F(AnimationComponentTest, NonLegacyClipsAreNotAdded)
    {
        AnimationClip* generic = m_Fixture.Clip("generic", 1.0f);
        generic->SetAnimationType(3);
        NerraTest::LogCapture log;
        // Costs one warning and leaves the list as it was.
        A().AddClip(*generic, "generic", INT_MIN, INT_MAX, false);
        EXPECT_EQ(2, A().GetClipCount());
        EXPECT_EQ(1u, log.Count(LogType_Warning));
    }

    TEST_F(AnimationComponentTest, RemovingAClipDeletesItsStatesClonesAndTheirQueueEntries)
    {
        A().Play("run", 0);
        A().QueueCrossFade("walk", 0.3f, Animation::kCompleteOthers, 0);
        // walk, run and the waiting clone of walk. Removing the clip takes the first and the last
        // of them, and the queue entry with them, so that the entry cannot name a deleted state.
        EXPECT_EQ(3, A().GetStateCount());
        A().RemoveClip(*m_Walk);
        EXPECT_EQ(1, A().GetClipCount());
        EXPECT_EQ(1, A().GetStateCount());
        EXPECT_TRUE(A().GetQueue().empty());
        // An update right after the removal has to get by without the deleted states.
        m_Fixture.Step(0.1);
        A().RemoveClip("run");
        EXPECT_EQ(0, A().GetClipCount());
        EXPECT_EQ(0, A().GetStateCount());
    }

    TEST_F(AnimationComponentTest, SyncedLayersStaySortedWithoutDuplicates)
    {
        // 3 and 1 come twice, and 2 arrives after 3, so both the duplicate check and the insertion
        // in the middle are covered.
        for (int layer : { 3, 1, 3, 2, 1 })
            A().SyncLayer(layer);
        EXPECT_EQ((std::vector<int>{ 1, 2, 3 }), A().GetSyncedLayers());
    }

    TEST_F(AnimationComponentTest, DeactivationStopsAndDropsTheBindings)
    {
        A().Play("walk", 0);
        // Curves are bound during an update, so without this step there would be nothing to drop.
        m_Fixture.Step(0.1);
        EXPECT_FALSE(A().GetBoundCurves().empty());
        m_Fixture.Root().SetActive(false);
        EXPECT_FALSE(A().IsPlaying());
        EXPECT_TRUE(A().GetBoundCurves().empty());
        // The dirty bit makes sure that the curves are bound again before the component is next
        // sampled.
        EXPECT_NE(0, A().GetDirtyMask() & Animation::kRebindDirtyMask);
        EXPECT_FALSE(A().IsInUpdateList());
    }

    TEST_F(AnimationComponentTest, SerializedFieldsRoundTripAndOldCullingTypesReadAsOne)
    {
        A().SetClip(PPtr<AnimationClip>(m_Run));
        A().SetWrapMode(AnimationState::kWrapPingPong);
        A().SetPlayAutomatically(false);
        A().SetAnimatePhysics(true);
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        WriteObjectToBuffer(A(), buffer);
        // The culling type is the last field.
        ASSERT_GE(buffer.size(), 4u);
        const int32_t three = 3;
        // Overwrites the culling type with 3 to check that it is read as kCullingBasedOnRenderers.
        // This relies on the field being last: a field added behind it would be overwritten
        // instead.
        std::memcpy(buffer.data() + buffer.size() - 4, &three, 4);

        Animation* read = NerraTest::NewObject<Animation>();
        ReadObjectFromBuffer(*read, buffer);
        // Clips are stored as references, so the new object finds the very clips that the first
        // one uses.
        EXPECT_EQ(m_Run, read->GetClip());
        ASSERT_EQ(2, read->GetClipCount());
        EXPECT_EQ(m_Walk, static_cast<AnimationClip*>(read->GetClips()[0]));
        EXPECT_EQ(AnimationState::kWrapPingPong, read->GetWrapMode());
        EXPECT_FALSE(read->GetPlayAutomatically());
        EXPECT_TRUE(read->GetAnimatePhysics());
        EXPECT_EQ(Animation::kCullingBasedOnRenderers, read->GetCullingType());
        DeleteObject(read);
    }

    TEST_F(AnimationComponentTest, ClassInitialisationInstallsTheHookAndTheRenames)
    {
        // The test installs nothing itself; the hook and the renames must already be there from
        // class initialisation.
        EXPECT_EQ(&LegacyAnimationManager::UpdateHook, GetPlayerLoopHooks().legacyAnimationUpdate);
        ASSERT_NE(nullptr, GetLegacyAnimationManagerPtr());
        const SerializationRenames::FieldRenames& renames = GetSerializationRenames().fieldNames;
        // Renames are looked up by class and field name, and each entry holds the other names
        // accepted for that field. The assertion comes before the iterator is used because end()
        // must not be dereferenced.
        auto physics = renames.find(std::make_pair("Animation", "m_AnimatePhysics"));
        ASSERT_NE(renames.end(), physics);
        EXPECT_EQ(1u, physics->second.count("m_PlayFixedFrameRate"));
        auto visible = renames.find(std::make_pair("Animation", "m_AnimateOnlyIfVisible"));
        ASSERT_NE(renames.end(), visible);
        EXPECT_EQ(1u, visible->second.count("m_AnimateIfVisible"));
    }
}
