/*
 * Builds the assets and characters that the Animator tests share. The rig's constructor fills one
 * controller, one avatar and one clip, and MakeCharacter then makes any number of characters that
 * all point at those same assets. A change to the controller or the clip therefore reaches each
 * character of the rig. Frame steps a single Animator by hand, so a test decides exactly how much
 * time passes.
 */
#pragma once
// The sample controller over the generic avatar's hierarchy, and one frame of an Animator.

#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Runtime/Animation/SampleControllerClip.h"
#include "Tools/SampleAnimators/SampleAnimators.h"
#include "Tools/SampleClips/SampleClips.h"

namespace AnimationTest
{
    // The sample controller over the generic avatar's hierarchy ("Body", "Body/Arm", "Body/Arm/Hand",
    // "Body/Head"); its idle clip moves the arm from x 0 to x 2 over one second and holds "Speed" at 0.05.
    struct AnimatorRig
    {
        AnimatorRig()
        {
            // The object model has to exist before any game object is made, so a test that uses
            // the rig needs no set-up call of its own.
            NerraTest::EnsureGameObjectModel();
            EXPECT_TRUE(SampleAnimators::FillSampleController(*controller));
            EXPECT_TRUE(SampleAnimators::FillGenericAvatar(*avatar));
            EXPECT_TRUE(SampleClips::BuildClipBlob(*clip, AnimationTest::ArmAndSpeedCurves()));
            // The clip goes into slot 0 before AwakeAfterLoad, so the controller finishes loading
            // with that clip already in its list.
            controller->GetAnimationClips()[0] = clip.get();
            controller->AwakeAfterLoad(0);
        }

        // A root with the avatar's hierarchy and an Animator; active unless told otherwise.
        Animator* MakeCharacter(const char* name, int updateMode = 0, bool active = true)
        {
            // The root starts inactive and is activated last, when the hierarchy, the avatar and
            // the controller are all in place.
            Nerra::GameObject* root = NerraTest::NewGameObject(name, false);
            Nerra::GameObject* body = NerraTest::NewGameObject("Body");
            Nerra::GameObject* arm = NerraTest::NewGameObject("Arm");
            Nerra::GameObject* hand = NerraTest::NewGameObject("Hand");
            Nerra::GameObject* head = NerraTest::NewGameObject("Head");
            NerraTest::TransformOf(*body).SetParent(&NerraTest::TransformOf(*root));
            NerraTest::TransformOf(*arm).SetParent(&NerraTest::TransformOf(*body));
            NerraTest::TransformOf(*hand).SetParent(&NerraTest::TransformOf(*arm));
            // Head is attached after Arm on purpose: Arm() finds the arm as child 0 of the body,
            // so a change to this order would make it return another transform.
            NerraTest::TransformOf(*head).SetParent(&NerraTest::TransformOf(*body));
            Animator* animator =
                static_cast<Animator*>(AddComponentUnchecked(*root, ClassID::Animator, nullptr, nullptr));
            animator->SetUpdateMode(updateMode);
            animator->SetAvatar(avatar.get());
            animator->SetController(controller.get());
            if (active)
                root->Activate();
            roots.push_back(root);
            return animator;
        }

        static Transform& Arm(Animator& animator)
        {
            // Goes by position, not by name: the root's first child is the body, and the body's
            // first child is the arm.
            return *animator.GetGameObject().GetTransformPtr()->GetChild(0)->GetChild(0);
        }

        ~AnimatorRig()
        {
            // A destructor's body runs before the members are destroyed, so the characters are
            // gone before the controller, avatar and clip declared below are released.
            for (Nerra::GameObject* root : roots)
            {
                root->Deactivate();
                NerraTest::DeleteHierarchy(root);
            }
        }

        NerraTest::ObjectPtr<AnimatorController> controller = NerraTest::MakeObject<AnimatorController>();
        NerraTest::ObjectPtr<Avatar> avatar = NerraTest::MakeObject<Avatar>();
        NerraTest::ObjectPtr<AnimationClip> clip = NerraTest::MakeObject<AnimationClip>();
        std::vector<Nerra::GameObject*> roots;
    };

    inline void Frame(Animator& animator, float deltaTime)
    {
        // The batch call takes an array, so the one Animator is wrapped in a list of length 1.
        Animator* list[] = {&animator};
        Animator::BatchUpdate(list, 1, deltaTime, true, true, deltaTime);
    }
}
