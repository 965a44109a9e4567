/*
 * Plays clips on legacy Animation components and checks the pose, weights and state flags after
 * each time step. Most tests make clips through the fixture, hand them over with UseClips, start
 * states with Play, Blend or CrossFade and then call Step, which advances time and applies the
 * pose. Many clips hold a constant x, so the child's x position reveals directly how the states
 * were weighted. The weight rule is also tested by itself with a table of cases. The last tests
 * look at the manager's update lists and at culling by renderer visibility.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <string>
#include <vector>

#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Tests/Runtime/Animation/Legacy/LegacyAnimationTestSupport.h"

namespace
{
    using NerraTest::LegacyAnimationFixture;

    // The weight rule over states given as (layer, weight, included), in list order.
    std::vector<float> Weights(const std::vector<std::tuple<int, float, bool>>& states)
    {
        // Created at full size before any address is taken; growing the vector later would
        // invalidate the pointers collected below.
        std::vector<AnimationState> records(states.size());
        std::vector<AnimationState*> pointers;
        std::vector<uint8_t> included;
        for (size_t i = 0; i < states.size(); ++i)
        {
            records[i].SetLayer(std::get<0>(states[i]));
            records[i].SetWeightImmediate(std::get<1>(states[i]), false);
            pointers.push_back(&records[i]);
            included.push_back(std::get<2>(states[i]) ? 1 : 0);
        }
        // The sums are working space for the calculation and aren't looked at afterwards. The
        // buffer has one element more than there are states.
        std::vector<float> weights(states.size()), sums(states.size() + 1);
        CalculateStateWeights(pointers.data(), int(pointers.size()), included.data(), weights.data(), sums.data());
        return weights;
    }

    // States are listed from the highest layer down. A layer takes the sum of its weights, up to
    // 1, and the next one gets what is left: 0.6 on layer 1 leaves 0.4 for layer 0. The result is
    // then scaled to a total of 1, which is why a lone state at 0.3 gets full weight.
    TEST(LegacyStateWeights, HigherLayersTakeTheirSumAndTheRestIsNormalized)
    {
        struct Case
        {
            const char* what;
            std::vector<std::tuple<int, float, bool>> states;
            std::vector<float> expected;
        };
        // In the merged case the two included states form one group with the sum 1.5, so they get
        // 0.5 / 1.5 and 1 / 1.5, although their layers differ. A total as small as 0.00005 yields
        // 0 instead of being scaled up to 1.
        const Case cases[] = {
            { "alone while fading in", { { 0, 0.3f, true } }, { 1.0f } },
            { "one layer 3:1", { { 0, 0.75f, true }, { 0, 0.25f, true } }, { 0.75f, 0.25f } },
            { "one layer above 1", { { 0, 2.0f, true }, { 0, 2.0f, true } }, { 0.5f, 0.5f } },
            { "layer 1 over layer 0", { { 1, 0.6f, true }, { 0, 1.0f, true } }, { 0.6f, 0.4f } },
            { "layer 1 full", { { 1, 0.5f, true }, { 1, 0.5f, true }, { 0, 1.0f, true } }, { 0.5f, 0.5f, 0.0f } },
            { "excluded state", { { 1, 0.6f, true }, { 0, 1.0f, false } }, { 1.0f, 0.0f } },
            // An excluded state of another layer between two of one layer merges them into one group.
            { "merged across excluded", { { 1, 0.5f, true }, { 0, 1.0f, false }, { 0, 1.0f, true } },
                { 1.0f / 3.0f, 0.0f, 2.0f / 3.0f } },
            { "nothing included", { { 0, 1.0f, false } }, { 0.0f } },
            { "too little weight", { { 0, 0.00005f, true } }, { 0.0f } },
        };
        for (const Case& c : cases)
        {
            const std::vector<float> weights = Weights(c.states);
            // Fatal on a mismatch, so the loop below can't index past the end of the expected
            // values.
            ASSERT_EQ(c.expected.size(), weights.size()) << c.what;
            for (size_t i = 0; i < weights.size(); ++i)
                EXPECT_NEAR(c.expected[i], weights[i], 1e-6f) << c.what << " state " << i;
        }
    }

    class LegacyBlendTest : public ::testing::Test
    {
    protected:
        Animation& A() { return m_Fixture.Component(); }
        // Dereferences the lookup directly, so the name must belong to a state the component has.
        AnimationState& State(const char* name) { return *A().GetState(name); }
        LegacyAnimationFixture m_Fixture;
    };

    // The clip moves x from 0 to 1 in one second, so x equals the elapsed time: 0.25, then 0.75.
    // The third step would reach 1.25, and the pose stays at the end value 1.
    TEST_F(LegacyBlendTest, AClipMovesTheChildOverItsLengthAndKeepsItsFinalPose)
    {
        m_Fixture.UseClips({ m_Fixture.Clip("move", 1.0f) });
        A().Play("move", 0);
        m_Fixture.Step(0.25);
        EXPECT_NEAR(0.25f, m_Fixture.ChildX(), 1e-5f);
        m_Fixture.Step(0.5);
        EXPECT_NEAR(0.75f, m_Fixture.ChildX(), 1e-5f);
        // Reaching the stop: stopped, and the final pose is still applied in that update.
        m_Fixture.Step(0.5);
        EXPECT_FALSE(A().IsPlaying());
        EXPECT_NEAR(1.0f, m_Fixture.ChildX(), 1e-5f);
    }

    // Clip "a" holds x at 0 and "b" at 4, so x is 4 * b / (a + b). With steps of 0.1 in a fade of
    // 0.5, "b" gains 0.2 per frame; after the first, weights of 0.8 and 0.2 give x = 0.8.
    TEST_F(LegacyBlendTest, CrossFadeBlendsByTheFadingWeights)
    {
        m_Fixture.UseClips({ m_Fixture.Clip("a", 10.0f, 0.0f, 0.0f), m_Fixture.Clip("b", 10.0f, 4.0f, 4.0f) });
        A().Play("a", 0);
        m_Fixture.Step(0.1);
        EXPECT_NEAR(0.0f, m_Fixture.ChildX(), 1e-5f);
        A().CrossFade("b", 0.5f, 0);
        for (int frame = 1; frame <= 5; ++frame)
        {
            m_Fixture.Step(0.1);
            const float b = State("b").GetWeight();
            // A stopped state no longer takes part in the blend, so its weight counts as 0 here.
            const float a = State("a").GetEnabled() ? State("a").GetWeight() : 0.0f;
            EXPECT_NEAR(0.2f * frame, b, 1e-4f) << frame;
            EXPECT_NEAR(4.0f * b / (a + b), m_Fixture.ChildX(), 1e-4f) << frame;
        }
        // The faded state stops with a final sample at a weight just above the threshold, then is gone.
        m_Fixture.Step(0.1);
        EXPECT_FALSE(State("a").GetEnabled());
        // "a" adds 0 with a weight of 0.0001001 and "b" adds 4 with weight 1, so x is about
        // 3.9996. The tolerance is fine enough to tell this from the exact 4 one step later.
        EXPECT_NEAR(4.0f / 1.0001001f, m_Fixture.ChildX(), 1e-5f);
        m_Fixture.Step(0.1);
        EXPECT_NEAR(4.0f, m_Fixture.ChildX(), 1e-5f);
    }

    TEST_F(LegacyBlendTest, LayersCombineByTheWeightRule)
    {
        m_Fixture.UseClips({ m_Fixture.Clip("low", 10.0f, 0.0f, 0.0f), m_Fixture.Clip("high", 10.0f, 10.0f, 10.0f) });
        A().Play("low", 0);
        State("high").SetLayer(1);
        // The fade length is 0, so the weight of 0.6 applies from the first step. Layer 1 takes
        // 0.6 and leaves 0.4 to "low": 10 * 0.6 + 0 * 0.4 = 6.
        A().Blend("high", 0.6f, 0.0f);
        m_Fixture.Step(0.1);
        EXPECT_NEAR(6.0f, m_Fixture.ChildX(), 1e-4f);
    }

    // q and -q describe the same rotation, but a plain weighted sum of them would cancel to zero.
    // The blend has to bring each one to the same side as the first before adding.
    TEST_F(LegacyBlendTest, OppositeRotationsBlendToTheFirst)
    {
        AnimationClip* plus = m_Fixture.Clip("plus", 1.0f);
        AnimationClip* minus = m_Fixture.Clip("minus", 1.0f);
        // One radian about the y axis; a quaternion stores half the angle.
        const Quaternionf q(0.0f, std::sin(0.5f), 0.0f, std::cos(0.5f));
        for (AnimationClip* clip : { plus, minus })
        {
            const float sign = clip == plus ? 1.0f : -1.0f;
            QuaternionCurve record;
            record.path = "Child";
            record.curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, q * sign));
            record.curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, q * sign));
            clip->GetRotationCurves().push_back(record);
            // The curves were appended directly to the clip's list, so the clip is told of the
            // change before the component uses it.
            clip->ClipWasModified(false);
        }
        m_Fixture.UseClips({ plus, minus });
        A().Blend("plus", 1.0f, 0.0f);
        A().Blend("minus", 1.0f, 0.0f);
        m_Fixture.Step(0.1);
        const Quaternionf result = NerraTest::TransformOf(m_Fixture.Child()).GetLocalRotation();
        // The states sort by name, greater first: "plus" leads.
        EXPECT_NEAR(q.y, result.y, 1e-5f);
        EXPECT_NEAR(q.w, result.w, 1e-5f);
    }

    // A queued state waits until the time left in the playing one is no longer than the fade.
    // "once" lasts 2 seconds: at 1.6 there are 0.4 left, more than the fade of 0.3, and at 1.7 the
    // fade covers the rest.
    TEST_F(LegacyBlendTest, QueuedEntriesStartWhenTheFadeCoversWhatIsLeft)
    {
        m_Fixture.UseClips({ m_Fixture.Clip("once", 2.0f, 0.0f, 0.0f, AnimationState::kWrapOnce),
            m_Fixture.Clip("loop", 2.0f, 0.0f, 0.0f, AnimationState::kWrapLoop), m_Fixture.Clip("next", 1.0f) });
        A().Play("once", 0);
        AnimationState* queued = A().QueueCrossFade("next", 0.3f, Animation::kCompleteOthers, 0);
        m_Fixture.Step(1.6);
        EXPECT_FALSE(queued->GetEnabled());
        m_Fixture.Step(0.1);
        EXPECT_TRUE(queued->GetEnabled());
        EXPECT_TRUE(A().GetQueue().empty());

        A().Stop();
        A().Play("loop", 0);
        queued = A().QueueCrossFade("next", 0.3f, Animation::kCompleteOthers, 0);
        // Five seconds are two and a half rounds of the loop. A looping state never runs out, so
        // the entry stays queued until "loop" is stopped.
        for (int i = 0; i < 10; ++i)
            m_Fixture.Step(0.5);
        EXPECT_FALSE(queued->GetEnabled());
        EXPECT_EQ(1u, A().GetQueue().size());
        A().Stop("loop");
        m_Fixture.Step(0.1);
        EXPECT_TRUE(queued->GetEnabled());
    }

    // The component keeps a set of up to 32 active states. With 33 it blends without that set,
    // which is why the count reads 0 although all of them contribute.
    TEST_F(LegacyBlendTest, MoreThanThirtyTwoActiveStatesTakeTheGeneralPath)
    {
        std::vector<AnimationClip*> clips;
        // Numbers from 100 up all have three digits, so the names sort like the numbers. State
        // "s132" is the one with x = 32.
        for (int i = 0; i < 33; ++i)
            clips.push_back(m_Fixture.Clip("s" + std::to_string(100 + i), 10.0f, float(i), float(i)));
        m_Fixture.UseClips(clips);
        for (int i = 0; i < 33; ++i)
            A().Blend("s" + std::to_string(100 + i), 1.0f, 0.0f);
        m_Fixture.Step(0.1);
        EXPECT_EQ(0, A().GetActiveStateCount());
        // Equal weights: the mean of 0 .. 32.
        EXPECT_NEAR(16.0f, m_Fixture.ChildX(), 1e-3f);
        // One fewer: the active set of 32.
        A().Stop("s132");
        // Without the 32 the mean of 0 to 31 remains, 496 / 32 = 15.5.
        m_Fixture.Step(0.1);
        EXPECT_EQ(32, A().GetActiveStateCount());
        EXPECT_NEAR(15.5f, m_Fixture.ChildX(), 1e-3f);
    }

    TEST_F(LegacyBlendTest, SampleAppliesTheTimeWithoutAdvancing)
    {
        m_Fixture.UseClips({ m_Fixture.Clip("move", 1.0f) });
        A().Play("move", 0);
        // The time is set by hand and no step follows, so the pose can come only from Sample,
        // which must leave the time exactly as it was.
        State("move").SetTime(0.5);
        A().Sample();
        EXPECT_NEAR(0.5f, m_Fixture.ChildX(), 1e-5f);
        EXPECT_DOUBLE_EQ(0.5, State("move").GetTime());
    }

    // Synced states advance at a common normalized rate, the weighted mean of their own rates.
    // "short" has 1 / 1 and "long" 1 / 2, so the mean is 0.75 rounds per second; for the 2 seconds
    // of "long" that is a speed of 1.5.
    TEST_F(LegacyBlendTest, SyncedLayersShareOneNormalizedTime)
    {
        m_Fixture.UseClips({ m_Fixture.Clip("short", 1.0f, 0.0f, 0.0f, AnimationState::kWrapLoop),
            m_Fixture.Clip("long", 2.0f, 0.0f, 0.0f, AnimationState::kWrapLoop),
            m_Fixture.Clip("empty", 0.0f, 0.0f, 0.0f, AnimationState::kWrapLoop) });
        A().SyncLayer(0);
        A().Blend("short", 1.0f, 0.0f);
        A().Blend("long", 1.0f, 0.0f);
        A().Blend("empty", 1.0f, 0.0f);
        m_Fixture.Step(0.1);
        m_Fixture.Step(0.1);
        // Dividing by the clip length makes the two times comparable: equal fractions mean the
        // same point in both cycles.
        const float shortTime = float(State("short").GetTime()) / 1.0f;
        const float longTime = float(State("long").GetTime()) / 2.0f;
        EXPECT_NEAR(shortTime, longTime, 1e-5f);
        // A clip without length takes no part and makes nothing undefined.
        EXPECT_TRUE(std::isfinite(State("short").GetSyncedSpeed()));
        EXPECT_NEAR(1.5f, State("long").GetSyncedSpeed(), 1e-5f);
    }

    TEST_F(LegacyBlendTest, ADestroyedBoundChildIsUnboundBeforeTheNextSample)
    {
        m_Fixture.UseClips({ m_Fixture.Clip("move", 4.0f, 0.0f, 4.0f, AnimationState::kWrapLoop) });
        A().Play("move", 0);
        m_Fixture.Step(0.5);
        EXPECT_FALSE(A().GetBoundCurves().empty());
        // The slots still point into the destroyed transform at this moment. The next step has to
        // notice that before it samples, or it would write to freed memory.
        DestroyGameObjectHierarchy(m_Fixture.Child());
        m_Fixture.Step(0.5);
        for (const BoundLegacyCurve& bound : A().GetBoundCurves())
            EXPECT_EQ(0, bound.kind);
        // The list would otherwise still hold the destroyed child's transform.
        EXPECT_TRUE(A().GetAffectedRoots().empty());
    }

    TEST_F(LegacyBlendTest, APlayingClipThatIsDestroyedLeavesItsStateWithoutOne)
    {
        // Made without the fixture's Clip helper, because this test deletes the clip itself while
        // it is playing.
        AnimationClip* doomed = NerraTest::NewObject<AnimationClip>();
        doomed->SetName("doomed");
        Vector3Curve record;
        record.path = "Child";
        record.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(5.0f, 0.0f, 0.0f)));
        record.curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(5.0f, 0.0f, 0.0f)));
        doomed->GetPositionCurves().push_back(record);
        m_Fixture.UseClips({ doomed, m_Fixture.Clip("other", 1.0f, 2.0f, 2.0f) });
        A().Play("doomed", 0);
        m_Fixture.Step(0.1);
        EXPECT_NEAR(5.0f, m_Fixture.ChildX(), 1e-5f);
        DeleteObject(doomed);
        // The state outlives its clip and drops the pointer, so code that walks the states must
        // cope with a null clip. The next step runs in just that condition.
        EXPECT_EQ(nullptr, State("doomed").GetClip());
        m_Fixture.Step(0.1);
        A().Play("other", 0);
        m_Fixture.Step(0.1);
        // The constants 5 and 2 tell which clip moves the child, so x = 2 shows that the component
        // still plays normally.
        EXPECT_NEAR(2.0f, m_Fixture.ChildX(), 1e-5f);
        // The list keeps the dead reference; states built again skip it.
        EXPECT_EQ(2, A().GetClipCount());
    }

    // ---- Update lists

    TEST_F(LegacyBlendTest, ComponentsAreWalkedInLinkOrderAndPhysicsOnesOnlyInTheFixedStep)
    {
        Nerra::GameObject* other = NerraTest::NewGameObject("Other");
        Animation& second = *static_cast<Animation*>(AddComponentUnchecked(*other, ClassID::Animation, nullptr, nullptr));
        // The empty path makes this clip move the object that holds the component, here "Other",
        // whereas the fixture's usual clips move the child.
        AnimationClip* clip = m_Fixture.Clip("move", 10.0f, 0.0f, 10.0f, 0, "");
        m_Fixture.UseClips({ m_Fixture.Clip("move", 10.0f, 0.0f, 10.0f) });
        second.SetClips({ PPtr<AnimationClip>(clip) });
        A().Play("move", 0);
        second.Play("move", 0);
        LegacyAnimationManager& manager = *GetLegacyAnimationManagerPtr();
        // Walks the circular list from its head node until it comes back to it. The head belongs
        // to the manager and has no component, so it must not be cast to an update node.
        auto order = [&manager]() {
            std::vector<Animation*> result;
            for (ListElement* node = manager.GetNormalList().GetNext(); node != &manager.GetNormalList();
                 node = node->GetNext())
                result.push_back(static_cast<Animation::UpdateNode*>(node)->GetData());
            return result;
        };
        const Transform& secondTransform = NerraTest::TransformOf(*other);
        EXPECT_EQ((std::vector<Animation*>{ &A(), &second }), order());
        m_Fixture.Step(0.5);
        // A step must leave the link order as it was, even though it walks the list to update the
        // components.
        EXPECT_EQ((std::vector<Animation*>{ &A(), &second }), order());
        EXPECT_NEAR(0.5f, secondTransform.GetLocalPosition().x, 1e-5f);

        // Switching to physics moves the node from the normal list to the physics list at once,
        // without waiting for a step.
        second.SetAnimatePhysics(true);
        EXPECT_EQ((std::vector<Animation*>{ &A() }), order());
        EXPECT_EQ(&second.GetUpdateNode(), manager.GetPhysicsList().GetNext());
        m_Fixture.Step(0.5);
        // Half a unit per step shows who was updated: the first component goes on from 0.5 to 1,
        // while the second stays at 0.5 because this step doesn't run the physics list.
        EXPECT_NEAR(1.0f, m_Fixture.ChildX(), 1e-5f);
        EXPECT_NEAR(0.5f, secondTransform.GetLocalPosition().x, 1e-5f);
        NerraTest::DeleteHierarchy(other);
        // Destroying the component unlinks its node. An empty list is one whose head isn't linked
        // to anything.
        EXPECT_FALSE(manager.GetPhysicsList().IsInList());
    }

    TEST_F(LegacyBlendTest, CullingByRenderersUpdatesOnlyWhileARendererIsVisible)
    {
        // Added before culling is switched on, so that the component finds it on the child below
        // it.
        MeshRenderer* renderer = static_cast<MeshRenderer*>(
            AddComponentUnchecked(m_Fixture.Child(), ClassID::MeshRenderer, nullptr, nullptr));
        m_Fixture.UseClips({ m_Fixture.Clip("move", 10.0f, 0.0f, 10.0f) });
        A().SetCullingType(3);
        EXPECT_EQ(Animation::kCullingBasedOnRenderers, A().GetCullingType());
        A().Play("move", 0);
        ASSERT_EQ(1u, A().GetCullingRenderers().size());
        // The renderer hasn't been reported visible yet, so the component is playing but isn't in
        // the update list.
        EXPECT_FALSE(A().IsInUpdateList());
        m_Fixture.Step(1.0);
        // The clip moves one unit per second, but the pose stays where it was while the renderer
        // is hidden.
        EXPECT_NEAR(0.0f, m_Fixture.ChildX(), 1e-5f);
        // Visible: updated at once with the current time, the hidden second included.
        renderer->RendererBecameVisible();
        EXPECT_TRUE(A().IsInUpdateList());
        EXPECT_NEAR(1.0f, m_Fixture.ChildX(), 1e-5f);
        renderer->RendererBecameInvisible();
        EXPECT_FALSE(A().IsInUpdateList());
        // Leaving culling: always animated, no renderers.
        A().SetCullingType(0);
        EXPECT_TRUE(A().GetCullingRenderers().empty());
        EXPECT_TRUE(A().IsInUpdateList());
        A().SetCullingType(1);
        // The component holds pointers to renderers it doesn't own, so a destroyed renderer has to
        // disappear from its list.
        DestroyObjectChecked(renderer);
        EXPECT_TRUE(A().GetCullingRenderers().empty());
    }
}
