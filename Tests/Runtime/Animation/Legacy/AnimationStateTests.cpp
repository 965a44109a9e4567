/*
 * Drives single animation states with a hand-moved clock and checks their wrapped time, stop time,
 * weight fades, curve tables and event firing. The fixture's Play adds a state over a new clip,
 * and Step moves the clock and updates that one state directly, so the component's own update
 * takes no part. Event calls are rerouted to RecordCall, which notes them in s_Fired and then lets
 * s_Handler change the state in the middle of its update. Both globals outlive a test, so SetUp
 * resets them, and tests that run several states clear s_Fired between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEventDelivery.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Tests/Common/BehaviourTestSupport.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    // A clip of range (0, length) with the given events.
    AnimationClip* NewClip(float length, const std::vector<float>& eventTimes = {})
    {
        AnimationClip* clip = NerraTest::NewObject<AnimationClip>();
        FloatCurve record;
        record.attribute = "m_Value";
        record.classID = 114;
        // The clip's range comes from its curve keys, so a key at 0 and one at length give (0,
        // length). With length 0 both keys are given time 0 and the range is empty.
        record.curve.AddKey(Keyframe(0.0f, 0.0f));
        record.curve.AddKey(Keyframe(length, 1.0f));
        clip->GetFloatCurves().push_back(record);
        for (size_t i = 0; i < eventTimes.size(); ++i)
        {
            AnimationEvent event;
            event.time = eventTimes[i];
            // Names follow the position in eventTimes, not the time: the first is E0, the next E1.
            // The tests pass ascending times, so the names also tell the order along the clip.
            event.functionName = "E" + std::to_string(i);
            clip->AddEvent(event);
        }
        // Comes after the curve and the events are in, so that the clip takes both into account
        // before a state is made from it.
        clip->ClipWasModified(false);
        return clip;
    }

    // One delivered event, with the state's unwrapped time at the moment of the call, or -1 if the
    // call came without a state.
    struct Fired
    {
        std::string name;
        double stateTime;
    };
    std::vector<Fired> s_Fired;
    // A plain function pointer, so the lambdas assigned to it cannot capture; they get at the
    // state through their second parameter.
    void (*s_Handler)(AnimationEvent&, AnimationState&) = nullptr;

    // Takes the place of the call into a behaviour. It records before it runs the handler, so an
    // event whose handler moves or stops the state is still listed, with the time from before the
    // change.
    void RecordCall(AnimationEvent& event, AnimationState* state, Nerra::Component&)
    {
        s_Fired.push_back({ event.functionName, state != nullptr ? state->GetTime() : -1.0 });
        if (s_Handler != nullptr && state != nullptr)
            s_Handler(event, *state);
    }

    class AnimationStateTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Object = NerraTest::NewGameObject("Animated");
            // Events are delivered to a behaviour, so the object carries one beside the Animation.
            AddComponentUnchecked(*m_Object, ClassID::MonoBehaviour, nullptr, nullptr);
            AddComponentUnchecked(*m_Object, ClassID::Animation, nullptr, nullptr);
            m_Animation = static_cast<Animation*>(m_Object->GetComponentDerived(ClassID::Animation));
            m_Loop.Time().SetTime(0.0);
            // The call is a global setting; the old one is kept so that TearDown can put it back
            // for other tests.
            m_Previous = GetAnimationEventBehaviourCall();
            SetAnimationEventBehaviourCall(&RecordCall);
            s_Fired.clear();
            s_Handler = nullptr;
        }
        void TearDown() override
        {
            SetAnimationEventBehaviourCall(m_Previous);
            // The object goes before the clips, so no state is left pointing at a clip when the
            // clips are deleted. A test that deletes a clip itself has to take it out of m_Clips
            // first, or it would be deleted twice here.
            NerraTest::DeleteHierarchy(m_Object);
            for (AnimationClip* clip : m_Clips)
                DeleteObject(clip);
        }

        // Starts a state by hand at full weight, without the component's Play, so states made
        // earlier in the test are left running. All are named "Clip", which is why tests keep the
        // returned reference instead of looking the state up. The clip is remembered for TearDown.
        AnimationState& Play(float length, int wrapMode, const std::vector<float>& events = {})
        {
            m_Clips.push_back(NewClip(length, events));
            AnimationState& state = *m_Animation->AddState("Clip", m_Clips.back(), wrapMode);
            state.SetEnabled(true);
            state.SetWeightImmediate(1.0f, false);
            return state;
        }
        // Advances the clock by dt and updates the state at the time manager's time.
        void Advance(double dt)
        {
            // The clock runs on through the whole test, so a second state usually starts at a time
            // other than 0. Its own time still counts from 0.
            m_Now += dt;
            m_Loop.Time().SetTime(m_Now);
        }
        // Passes on the update's result, which the tests expect to be true on the step that ends
        // the state and false while it goes on.
        bool Step(AnimationState& state, double dt)
        {
            Advance(dt);
            return state.UpdateAnimationState(m_Loop.Time().GetCurTime(), *m_Animation);
        }
        std::vector<std::string> FiredNames() const
        {
            std::vector<std::string> names;
            for (const Fired& fired : s_Fired)
                names.push_back(fired.name);
            return names;
        }

        NerraTest::DrivenFrameLoop m_Loop;
        double m_Now = 0.0;
        Nerra::GameObject* m_Object = nullptr;
        Animation* m_Animation = nullptr;
        std::vector<AnimationClip*> m_Clips;
        AnimationEventBehaviourCall m_Previous = nullptr;
    };
}

TEST(AnimationStateWrap, WrapTimeByMode)
{
    const std::pair<float, float> unit{0.0f, 1.0f};
    struct Case { float t; int mode; float expected; } cases[] = {
        { 2.5f, 4, 0.5f }, { 1.5f, 4, 0.5f }, { 1.0f, 2, 0.0f }, { 1.0f, 8, 1.0f },
        { 1.0f, 1, 1.0f }, { -0.5f, 1, 0.0f }, { 2.25f, 2, 0.25f }, { -0.25f, 2, 0.75f },
        { 0.5f, 7, 0.5f }, { 3.0f, 0, 3.0f }, { 0.25f, 2, 0.25f },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(WrapTime(c.t, unit, c.mode), c.expected) << c.t << " mode " << c.mode;
    // An empty range repeats nothing.
    EXPECT_EQ(WrapTime(3.0f, {2.0f, 2.0f}, 2), 2.0f);
    EXPECT_EQ(WrapTime(3.0f, {2.0f, 2.0f}, 4), 2.0f);
}

TEST_F(AnimationStateTest, InitAndStopTimes)
{
    AnimationState& state = Play(2.0f, 1);
    EXPECT_EQ(state.GetClipRange(), std::make_pair(0.0f, 2.0f));
    EXPECT_EQ(state.GetLength(), 2.0f);
    // A new state has no place in the event list yet, hence the index of -1.
    EXPECT_EQ(state.GetEventCursor(), AnimationState::kCursorMustSeek);
    EXPECT_EQ(state.GetDirtyBits(), 3);
    EXPECT_EQ(state.GetEventIndex(), -1);
    const float inf = std::numeric_limits<float>::infinity();
    // Modes 0 and 1 stop at the end of the range going forward and at its start going backward;
    // speed 0 counts as forward. The other modes never stop, which shows as an infinity with the
    // sign of the speed.
    struct Case { int mode; float speed; float stop; } cases[] = {
        { 0, 1.0f, 2.0f }, { 1, 1.0f, 2.0f }, { 1, -1.0f, 0.0f }, { 0, 0.0f, 2.0f },
        { 2, 1.0f, inf }, { 4, -1.0f, -inf }, { 8, 1.0f, inf }, { 7, -2.0f, -inf },
    };
    for (const Case& c : cases)
    {
        state.SetWrapMode(c.mode);
        state.SetSpeed(c.speed);
        EXPECT_EQ(state.GetStopTime(), c.stop) << c.mode << " " << c.speed;
    }
}

TEST_F(AnimationStateTest, SpeedZeroFadesWithoutMoving)
{
    AnimationState& state = Play(1.0f, 2, { 0.0f });
    state.SetSpeed(0.0f);
    state.SetWeightImmediate(0.0f, false);
    state.SetWeightTarget(1.0f, 1.0f, false);
    // The fade runs on clock time, not on the state's speed: 0.25 s at 1/s gives a weight of 0.25.
    // The event at 0 does not fire although the state stands on it, because the time does not
    // move.
    Step(state, 0.25);
    EXPECT_EQ(state.GetTime(), 0.0);
    EXPECT_NEAR(state.GetWeight(), 0.25f, 1e-5f);
    EXPECT_TRUE(s_Fired.empty());
}

TEST_F(AnimationStateTest, OnceBackwardWithFadeOutLengthFadesOutAtOnce)
{
    AnimationState& state = Play(1.0f, 1);
    state.SetSpeed(-1.0f);
    state.SetFadeOutLength(0.5f);
    // Going backward the stop time is 0, where the state already stands. It is thus a whole fade
    // length past the point where the fade-out should begin, and the first tiny step finishes the
    // fade and disables the state.
    EXPECT_TRUE(Step(state, 0.01));
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetWeight(), 0.0f);
    // Without a fade-out length it plays on until it passes the start.
    AnimationState& forward = Play(1.0f, 1);
    forward.SetFadeOutLength(0.0f);
    EXPECT_FALSE(Step(forward, 0.5));
    EXPECT_TRUE(forward.GetEnabled());
    // 0.5 + 0.6 = 1.1 passes the stop time of 1.
    EXPECT_TRUE(Step(forward, 0.6));
    EXPECT_FALSE(forward.GetEnabled());
}

TEST_F(AnimationStateTest, FadeOutBeforeTheStopTime)
{
    AnimationState& state = Play(1.0f, 1);
    state.SetFadeOutLength(0.5f);
    // The fade starts 0.5 before the stop time of 1, so at 0.25 nothing has begun yet.
    EXPECT_FALSE(Step(state, 0.25));
    EXPECT_FALSE(state.IsFading());
    // At 0.55: the overshoot 0.05 and then the whole step of 0.3, at 2/s.
    EXPECT_FALSE(Step(state, 0.3));
    EXPECT_TRUE(state.IsFading());
    // 1 - 2 * 0.35 leaves a weight of about 0.3.
    EXPECT_NEAR(state.GetWeight(), 1.0f - 2.0f * (0.05f + 0.3f), 1e-4f);
}

TEST_F(AnimationStateTest, WeightFades)
{
    AnimationState& state = Play(1.0f, 2);
    state.SetWeightImmediate(0.0f, false);
    state.SetWeightTarget(1.0f, 0.5f, false);
    // Speed is distance over length: 1 / 0.5 = 2 per second.
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 2.0f);
    for (int i = 0; i < 5; ++i)
        Step(state, 0.1);
    EXPECT_NEAR(state.GetWeight(), 1.0f, 1e-5f);
    // Five steps of 0.1 reach the target only up to rounding. The extra step makes sure the fade
    // has ended, and then the weight is the target exactly.
    Step(state, 0.1);
    EXPECT_FALSE(state.IsFading());
    EXPECT_EQ(state.GetWeight(), 1.0f);

    // The faster running fade to the same target is kept; a slower one is replaced.
    state.SetWeightImmediate(0.0f, false);
    state.SetWeightTarget(1.0f, 0.1f, false);
    state.SetWeightTarget(1.0f, 1.0f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 10.0f);
    state.SetWeightImmediate(0.0f, false);
    state.SetWeightTarget(1.0f, 1.0f, false);
    // The same two requests the other way round: 1/s gives way to 10/s, so the order of the calls
    // does not decide the speed.
    state.SetWeightTarget(1.0f, 0.1f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 10.0f);
    // Lengths up to 0.001 (compared in double, so the float 0.001 is above it) are immediate.
    state.SetWeightImmediate(0.0f, false);
    state.SetWeightTarget(1.0f, 0.001f, false);
    EXPECT_NEAR(state.GetFadeSpeed(), 1000.0f, 0.01f);
    state.SetWeightImmediate(0.0f, false);
    state.SetWeightTarget(1.0f, 0.0009f, false);
    // 1 / 0.0009 would be about 1111; below the limit a fixed speed of 100000 is used instead,
    // which covers any weight distance within one ordinary step.
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 100000.0f);

    // A fade to the weight the state has ends on the next step.
    state.SetWeightImmediate(0.5f, false);
    // The distance is 0, so distance over length would give a speed of 0; the fixed speed stands
    // in for it. The last argument makes the state stop when the fade ends, and the weight stays
    // at 0.5 even though the state is then disabled.
    state.SetWeightTarget(0.5f, 2.0f, true);
    EXPECT_EQ(state.GetFadeSpeed(), 100000.0f);
    EXPECT_TRUE(Step(state, 0.02));
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetWeight(), 0.5f);
}

TEST_F(AnimationStateTest, EnablingDoesNotJump)
{
    AnimationState& state = Play(1.0f, 2);
    state.SetEnabled(false);
    Advance(10.0);
    state.SetEnabled(true);
    Step(state, 0.1);
    // Had the 10 seconds spent disabled been counted, the time would be 10.1. Its wrapped value
    // would be 0.1 all the same, so it is this check that tells the two apart.
    EXPECT_NEAR(state.GetTime(), 0.1, 1e-5);
    EXPECT_NEAR(state.GetWrappedTime(), 0.1f, 1e-5f);
}

TEST_F(AnimationStateTest, UnknownWrapModeLogsOnEveryMovingUpdate)
{
    AnimationState& state = Play(1.0f, 7);
    state.SetWeightImmediate(0.0f, false);
    state.SetWeightTarget(1.0f, 1.0f, false);
    NerraTest::LogCapture log;
    Step(state, 0.1);
    Step(state, 0.1);
    // At speed 0 the time is not wrapped, so the third update logs nothing and the count stays at
    // 2. The fade goes on in all three: 3 * 0.1 = 0.3.
    state.SetSpeed(0.0f);
    Step(state, 0.1);
    EXPECT_EQ(log.Count(LogType_Error), 2u);
    EXPECT_TRUE(log.HasError("Unknown wrapMode"));
    EXPECT_EQ(state.GetWrappedTime(), 0.0f);
    EXPECT_NEAR(state.GetWeight(), 0.3f, 1e-4f);
}

// With steps of 0.5, three steps in mode 2 reach 1.5, which wraps to 0.5; in mode 4, five steps
// reach 2.5, again 0.5. Modes 0 and 1 take one step because they would stop at 1.
TEST_F(AnimationStateTest, WrappedTimesPerMode)
{
    struct Case { int mode; float speed; double steps; float wrapped; } cases[] = {
        { 0, 1.0f, 1, 0.5f }, { 1, 1.0f, 1, 0.5f }, { 8, 1.0f, 5, 1.0f }, { 8, -1.0f, 1, 0.0f },
        { 2, 1.0f, 3, 0.5f }, { 4, 1.0f, 3, 0.5f }, { 4, 1.0f, 5, 0.5f }, { 2, -1.0f, 1, 0.5f },
        { 4, -1.0f, 3, 0.5f },
    };
    for (const Case& c : cases)
    {
        AnimationState& state = Play(1.0f, c.mode);
        state.SetSpeed(c.speed);
        for (int i = 0; i < int(c.steps); ++i)
            Step(state, 0.5);
        EXPECT_NEAR(state.GetWrappedTime(), c.wrapped, 1e-5f) << c.mode << " " << c.speed;
        // The unwrapped time is not held at the ends: five steps in mode 8 give 2.5 while the
        // wrapped time stays at 1.
        EXPECT_NEAR(state.GetTime(), c.speed * 0.5 * c.steps, 1e-5) << c.mode;
    }
}

TEST_F(AnimationStateTest, StopMarksOnlyEnabledQueuedClones)
{
    AnimationState& state = Play(1.0f, 2);
    Step(state, 0.3);
    state.SetQueuedClone(true);
    // Stop rewinds and disables, and marks a queued clone for destruction if it was enabled. The
    // disabled one below is still waiting for its turn and must survive.
    state.Stop();
    EXPECT_TRUE(state.IsToBeDestroyed());
    EXPECT_EQ(state.GetTime(), 0.0);
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetEventCursor(), AnimationState::kCursorMustSeek);
    AnimationState& waiting = Play(1.0f, 2);
    waiting.SetEnabled(false);
    waiting.SetQueuedClone(true);
    waiting.Stop();
    EXPECT_FALSE(waiting.IsToBeDestroyed());
}

TEST_F(AnimationStateTest, FinalSample)
{
    AnimationState& state = Play(1.0f, 2);
    state.SetWeightTarget(0.0f, 1.0f, true);
    EXPECT_FALSE(Step(state, 0.5));
    // The fade of 1 s is over at 1.25, so the state stops and its wrapped time goes to 0.
    EXPECT_TRUE(Step(state, 0.75));
    EXPECT_EQ(state.GetWrappedTime(), 0.0f);
    // Brings back the time the state ended at, 1.25 wrapped to 0.25, with a tiny weight above 0 so
    // that it can be sampled once more. EndFinalSample has to follow, as it restores the stopped
    // values.
    state.BeginFinalSample();
    EXPECT_NEAR(state.GetWrappedTime(), 0.25f, 1e-5f);
    EXPECT_EQ(state.GetWeight(), 0.0001001f);
    EXPECT_TRUE(state.GetEnabled());
    state.EndFinalSample();
    EXPECT_EQ(state.GetWrappedTime(), 0.0f);
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_FALSE(state.GetEnabled());
}

TEST_F(AnimationStateTest, ClipChangesReachTheStates)
{
    AnimationState& state = Play(1.0f, 2);
    // Starts from no dirty bits, so the one found below comes from the clip's change.
    state.ClearDirtyBits();
    AnimationClip* clip = state.GetClip();
    AnimationEvent event;
    event.time = 0.5f;
    clip->GetFloatCurves()[0].curve.AddKey(Keyframe(3.0f, 0.0f));
    clip->AddEvent(event);
    clip->ClipWasModified(false);
    EXPECT_EQ(state.GetClipRange().second, 3.0f);
    EXPECT_NE(state.GetFlags() & AnimationState::kHasEvents, 0);
    EXPECT_EQ(state.GetDirtyBits(), AnimationState::kDirtyRebind);
    // The clip is deleted here, so TearDown must not find it in the list.
    m_Clips.erase(std::find(m_Clips.begin(), m_Clips.end(), clip));
    DeleteObject(clip);
    EXPECT_EQ(state.GetClip(), nullptr);
    EXPECT_EQ(state.GetFlags() & AnimationState::kHasEvents, 0);
    // It keeps its time and weight and still advances.
    Step(state, 0.5);
    EXPECT_NEAR(state.GetTime(), 0.5, 1e-5);
}

TEST_F(AnimationStateTest, CurveTables)
{
    AnimationState& owner = Play(1.0f, 2);
    AnimationState& clone = Play(1.0f, 2);
    owner.AllocateCurves(3);
    EXPECT_TRUE(owner.OwnsCurves());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(owner.GetCurves()[i], nullptr);
    clone.ShareCurvesOf(owner);
    EXPECT_EQ(clone.GetCurves(), owner.GetCurves());
    EXPECT_FALSE(clone.OwnsCurves());
    // Releasing a shared table drops the clone's pointer and leaves the owner's table in place.
    clone.ReleaseCurves();
    EXPECT_EQ(clone.GetCurves(), nullptr);
    EXPECT_NE(owner.GetCurves(), nullptr);
}

TEST_F(AnimationStateTest, EventsFireAsTheTimeAdvances)
{
    struct Case { int mode; std::vector<float> events; std::vector<double> steps; std::vector<std::string> fired; } cases[] = {
        // From 0 the event at 0 fires on the first moving update.
        { 2, { 0.0f, 0.5f }, { 0.25 }, { "E0" } },
        // Looping over the end: up to E, then from S; the events at S and E once each.
        { 2, { 0.0f, 0.5f, 1.0f }, { 0.75, 0.5 }, { "E0", "E1", "E2", "E0" } },
        // Ping-pong turning at E fires the event at E once.
        { 4, { 0.25f, 1.0f }, { 0.5, 0.75 }, { "E0", "E1" } },
        { 4, { 0.25f, 1.0f }, { 0.5, 0.75, 0.5 }, { "E0", "E1", "E0" } },
        { 1, { 0.5f }, { 0.4, 0.2 }, { "E0" } },
    };
    for (const Case& c : cases)
    {
        s_Fired.clear();
        AnimationState& state = Play(1.0f, c.mode, c.events);
        for (double dt : c.steps)
            Step(state, dt);
        EXPECT_EQ(FiredNames(), c.fired) << c.mode << " " << c.steps.size();
    }
}

TEST_F(AnimationStateTest, HandlersThatMoveTheState)
{
    // Setting the time ends the firing; the next update seeks from the new time.
    AnimationState& state = Play(1.0f, 2, { 0.2f, 0.4f, 0.8f });
    s_Handler = [](AnimationEvent& event, AnimationState& target) {
        if (event.functionName == "E0")
            target.SetTime(0.7);
    };
    // The step would pass 0.2 and 0.4, but the handler at 0.2 jumps to 0.7, so E1 is skipped. The
    // next step runs from 0.7 to 0.9 and passes 0.8.
    Step(state, 0.5);
    EXPECT_EQ(FiredNames(), std::vector<std::string>({ "E0" }));
    EXPECT_NEAR(state.GetWrappedTime(), 0.7f, 1e-6f);
    Step(state, 0.2);
    EXPECT_EQ(FiredNames(), std::vector<std::string>({ "E0", "E2" }));

    // Negating the speed continues backward from the event; the previous event fires next.
    s_Fired.clear();
    AnimationState& reversed = Play(1.0f, 2, { 0.2f, 0.4f, 0.8f });
    s_Handler = [](AnimationEvent& event, AnimationState& target) {
        if (event.functionName == "E1")
            target.SetSpeed(-target.GetSpeed());
    };
    Step(reversed, 0.5);
    EXPECT_EQ(FiredNames(), std::vector<std::string>({ "E0", "E1" }));
    EXPECT_NEAR(reversed.GetWrappedTime(), 0.4f, 1e-6f);
    EXPECT_NEAR(reversed.GetTime(), 0.4, 1e-6);
    s_Handler = nullptr;
    // The last 0.1 of the step before was dropped at the turn. From 0.4 back to 0.1 the state
    // passes 0.2; the event at 0.4, where it stands, does not fire again.
    Step(reversed, 0.3);
    EXPECT_EQ(FiredNames(), std::vector<std::string>({ "E0", "E1", "E0" }));
}

TEST_F(AnimationStateTest, InactiveGameObjectGetsNothingAndTheCursorMovesOn)
{
    AnimationState& state = Play(1.0f, 2, { 0.2f, 0.6f });
    m_Object->SetActive(false);
    Step(state, 0.4);
    EXPECT_TRUE(s_Fired.empty());
    m_Object->SetActive(true);
    // From 0.4 to 0.8 just the event at 0.6 is passed. The one at 0.2 went by while the object was
    // inactive and is not made up for.
    Step(state, 0.4);
    EXPECT_EQ(FiredNames(), std::vector<std::string>({ "E1" }));
}

TEST_F(AnimationStateTest, AHandlerThatStopsTheStateHoldsTheCursorUntilTheSpeedIsSet)
{
    AnimationState& state = Play(1.0f, 2, { 0.2f, 0.4f, 0.8f });
    s_Handler = [](AnimationEvent& event, AnimationState& target) {
        if (event.functionName == "E1")
            target.SetSpeed(0.0f);
    };
    Step(state, 0.5);
    EXPECT_EQ(FiredNames(), std::vector<std::string>({ "E0", "E1" }));
    EXPECT_EQ(state.GetEventCursor(), AnimationState::kCursorHeld);
    EXPECT_EQ(state.GetEventIndex(), 1);
    EXPECT_NEAR(state.GetWrappedTime(), 0.4f, 1e-6f);
    s_Handler = nullptr;
    // Released one step in the new direction: backward, the event before.
    state.SetSpeed(-1.0f);
    EXPECT_EQ(state.GetEventCursor(), AnimationState::kCursorValid);
    // Index 1 minus one step is 0, so the event that stopped the state is not fired a second time.
    EXPECT_EQ(state.GetEventIndex(), 0);
    Step(state, 0.3);
    EXPECT_EQ(FiredNames(), std::vector<std::string>({ "E0", "E1", "E0" }));
    // A change of sign makes the cursor seek; the same sign keeps it.
    state.SetSpeed(-2.0f);
    EXPECT_EQ(state.GetEventCursor(), AnimationState::kCursorValid);
    state.SetSpeed(1.0f);
    EXPECT_EQ(state.GetEventCursor(), AnimationState::kCursorMustSeek);

    // In the odd half cycles of a ping-pong the direction flips.
    AnimationState& pingPong = Play(1.0f, 4, { 0.2f, 0.6f });
    s_Handler = [](AnimationEvent& event, AnimationState& target) {
        // The time check lets E1 pass in the first half cycle and stops the state in the mirrored
        // one.
        if (event.functionName == "E1" && target.GetTime() > 1.0)
            target.SetSpeed(0.0f);
    };
    s_Fired.clear();
    Step(pingPong, 0.7);
    Step(pingPong, 0.7);
    EXPECT_EQ(FiredNames(), std::vector<std::string>({ "E0", "E1", "E1" }));
    ASSERT_EQ(pingPong.GetEventCursor(), AnimationState::kCursorHeld);
    // Held where the event lies after the turn at the end: 1 + (1 - 0.6).
    EXPECT_NEAR(pingPong.GetTime(), 1.4, 1e-5);
    EXPECT_NEAR(pingPong.GetWrappedTime(), 0.6f, 1e-6f);
    const int held = pingPong.GetEventIndex();
    pingPong.SetSpeed(1.0f);
    // The speed is positive, but in a mirrored half cycle the wrapped time falls, so the next
    // event is the one with the lower index.
    EXPECT_EQ(pingPong.GetEventIndex(), held - 1);

    // Stopped at an event inside a mirrored half cycle: 1 + (1 - 0.6) again.
    AnimationState& mirrored = Play(1.0f, 4, { 0.2f, 0.6f });
    s_Fired.clear();
    Step(mirrored, 0.7);
    Step(mirrored, 0.5);
    EXPECT_EQ(FiredNames(), std::vector<std::string>({ "E0", "E1" }));
    // The step would run from 1.2 to 1.5; the state is put back to the event at 1.4.
    Step(mirrored, 0.3);
    EXPECT_EQ(FiredNames(), std::vector<std::string>({ "E0", "E1", "E1" }));
    EXPECT_EQ(mirrored.GetEventCursor(), AnimationState::kCursorHeld);
    EXPECT_NEAR(mirrored.GetTime(), 1.4, 1e-5);
}

TEST_F(AnimationStateTest, EmptyClipsAndFarTimesStayFinite)
{
    for (int mode : { 2, 4 })
    {
        s_Fired.clear();
        AnimationState& empty = Play(0.0f, mode, { 0.0f });
        // The range has no length, so there is nothing to divide the time by; the wrapped time has
        // to stay at the one point there is.
        Step(empty, 0.5);
        Step(empty, 0.5);
        EXPECT_EQ(empty.GetWrappedTime(), 0.0f) << mode;
        empty.SetSpeed(-1.0f);
        Step(empty, 0.5);
        EXPECT_EQ(empty.GetWrappedTime(), 0.0f) << mode;

        AnimationState& far = Play(1.0f, mode, { 0.5f });
        // Near 1e12 neighbouring floats lie 65536 apart, so a step of 0.5 would vanish in one. The
        // checks ask for a finite time inside the clip, not for an exact one.
        far.SetTime(1.0e12);
        Step(far, 0.5);
        far.SetSpeed(0.0f);
        far.SetSpeed(1.0f);
        EXPECT_TRUE(std::isfinite(far.GetWrappedTime())) << mode;
        EXPECT_GE(far.GetWrappedTime(), 0.0f) << mode;
        EXPECT_LE(far.GetWrappedTime(), 1.0f) << mode;
    }
}
