/*
 * Matches the path hashes of an avatar's skeleton against a transform tree and checks which
 * transform is picked as the root the avatar binds under. The fixture fills a generic sample
 * avatar before each test, and apart from the pure hash test the tests build a short-lived tree to
 * compare with it. They go from the parts to the whole: running hash, pre-order list, child
 * search, the two scores, then the choice of root with its fallback to the owner. Hashes pass
 * between levels as unfinished CRC states, so a state is inverted before it is compared with a
 * full CRC32.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarRoot.h"
#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tools/SampleAnimators/SampleAnimators.h"

namespace
{
    // Game objects made from "parent/child" paths below one owner, deleted together.
    class Hierarchy
    {
    public:
        explicit Hierarchy(const char* ownerName) { m_Owner = NerraTest::NewGameObject(ownerName); }
        ~Hierarchy() { NerraTest::DeleteHierarchy(m_Owner); }

        Transform& Owner() { return NerraTest::TransformOf(*m_Owner); }
        // Adds a child named name under parent (the owner when null).
        Transform& Add(const char* name, Transform* parent = nullptr)
        {
            Nerra::GameObject* child = NerraTest::NewGameObject(name);
            Transform& transform = NerraTest::TransformOf(*child);
            // The tests rely on children keeping the order of the Add calls, since they check
            // child order and start indices.
            transform.SetParent(parent != nullptr ? parent : &Owner());
            return transform;
        }

    private:
        // The only object kept. The others hang below it as children, so deleting from here
        // reaches them, and references returned by Add must not outlive this helper.
        Nerra::GameObject* m_Owner;
    };

    class AvatarRootTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            avatar = NerraTest::MakeObject<Avatar>();
            ASSERT_TRUE(SampleAnimators::FillGenericAvatar(*avatar));
            // Both pointers lead into the avatar's constant, so they hold only while the avatar
            // lives and its constant stays in place.
            skeleton = avatar->GetAvatarConstant()->m_AvatarSkeleton.Get();
            names = avatar->GetAvatarConstant()->m_SkeletonNameIDArray.Get();
        }

        // The generic skeleton's body below parent: Body, Body/Arm, Body/Arm/Hand, Body/Head.
        static Transform& AddBody(Hierarchy& hierarchy, Transform* parent)
        {
            Transform& body = hierarchy.Add("Body", parent);
            Transform& arm = hierarchy.Add("Arm", &body);
            hierarchy.Add("Hand", &arm);
            hierarchy.Add("Head", &body);
            return body;
        }

        NerraTest::ObjectPtr<Avatar> avatar;
        const kintra::Skeleton* skeleton = nullptr;
        const uint32_t* names = nullptr;
    };
}

TEST_F(AvatarRootTest, PathStatesRunTheNameHash)
{
    const uint32_t body = AppendPathHash(kCRC32Start, "Body");
    EXPECT_EQ(~body, ComputeCRC32("Body"));
    // Going on from a non-empty state also hashes the "/" separator, while the start state adds
    // none. So "Body" followed by "Arm" gives the hash of "Body/Arm", not of "BodyArm".
    EXPECT_EQ(~AppendPathHash(body, "Arm"), ComputeCRC32("Body/Arm"));
    EXPECT_EQ(~AppendPathHash(AppendPathHash(body, "Arm"), "Hand"), ComputeCRC32("Body/Arm/Hand"));
    // The empty path hashes to 0.
    EXPECT_EQ(~kCRC32Start, 0u);
}

TEST_F(AvatarRootTest, TheHierarchyIsCollectedInPreOrder)
{
    Hierarchy hierarchy("Owner");
    Transform& body = AddBody(hierarchy, nullptr);
    hierarchy.Add("Tail");
    dynamic_array<Transform*> list(kMemTempAlloc);
    CollectTransformHierarchy(hierarchy.Owner(), list);
    std::vector<std::string> order;
    for (Transform* transform : list)
        order.push_back(transform->GetName());
    EXPECT_EQ(order, (std::vector<std::string>{ "Owner", "Body", "Arm", "Hand", "Head", "Tail" }));
    // Names can repeat in a hierarchy, so the pointer shows that the list holds the transform
    // itself. Index 0 is the owner, which is part of its own list.
    EXPECT_EQ(list[1], &body);
}

TEST_F(AvatarRootTest, ChildrenAreSearchedFromTheStartIndexAndWrap)
{
    Hierarchy hierarchy("Owner");
    Transform& first = hierarchy.Add("Body");
    Transform& other = hierarchy.Add("Tail");
    Transform& second = hierarchy.Add("Body");
    uint32_t state = 0;
    EXPECT_EQ(FindChildByPathHash(hierarchy.Owner(), kCRC32Start, ComputeCRC32("Body"), state, 0), &first);
    EXPECT_EQ(~state, ComputeCRC32("Body"));
    // The children are Body at 0, Tail at 1 and Body at 2. Starting at 1 passes over the first
    // Body and finds the one at 2.
    EXPECT_EQ(FindChildByPathHash(hierarchy.Owner(), kCRC32Start, ComputeCRC32("Body"), state, 1), &second);
    // Starting at 2 tries the last child, wraps to 0 and reaches Tail at 1, so a start index
    // changes the search order but hides no child.
    EXPECT_EQ(FindChildByPathHash(hierarchy.Owner(), kCRC32Start, ComputeCRC32("Tail"), state, 2), &other);
    // A marker value, to show that a failed search returns null and leaves the caller's state as
    // it was.
    state = 7;
    EXPECT_EQ(FindChildByPathHash(hierarchy.Owner(), kCRC32Start, ComputeCRC32("Leg"), state, 0), nullptr);
    EXPECT_EQ(state, 7u);
    // Paths are relative to the parent state handed in.
    const uint32_t below = AppendPathHash(kCRC32Start, "Rig");
    EXPECT_EQ(FindChildByPathHash(hierarchy.Owner(), below, ComputeCRC32("Rig/Tail"), state, 0), &other);
}

TEST_F(AvatarRootTest, SubtreesAndChildNamesScore)
{
    Hierarchy hierarchy("Owner");
    Transform& rig = hierarchy.Add("Rig");
    Transform& body = AddBody(hierarchy, &rig);
    hierarchy.Add("Arm");
    // Rig and Arm sit directly below the owner, but the skeleton's only path at that level is
    // Body. Arm counts only as Body/Arm, so nothing matches.
    EXPECT_EQ(CountMatchingSubtree(hierarchy.Owner(), skeleton, 0, kCRC32Start), 0);
    // Seen from Rig the paths are Body, Body/Arm, Body/Arm/Hand and Body/Head, which makes 4. The
    // start transform itself is not counted.
    EXPECT_EQ(CountMatchingSubtree(rig, skeleton, 0, kCRC32Start), 4);
    // From the arm's node only its hand is below it.
    EXPECT_EQ(CountMatchingSubtree(*body.GetChild(0), skeleton, 2, AppendPathHash(AppendPathHash(kCRC32Start, "Body"), "Arm")),
        1);
    // Owner's children "Rig" and "Arm": one name of the skeleton; Body's "Arm" and "Head": two.
    EXPECT_EQ(CountMatchingChildNames(hierarchy.Owner(), skeleton, names), 1);
    EXPECT_EQ(CountMatchingChildNames(body, skeleton, names), 2);
    // Without the name table there is nothing to compare with, and the score is 0 even though two
    // children would match.
    EXPECT_EQ(CountMatchingChildNames(body, skeleton, nullptr), 0);
}

TEST_F(AvatarRootTest, TheBestMatchingCandidateIsTheRoot)
{
    // A child whose subtree matches more nodes than the owner's.
    {
        Hierarchy hierarchy("Owner");
        Transform& partial = hierarchy.Add("Body");
        hierarchy.Add("Arm", &partial);
        Transform& rig = hierarchy.Add("Rig");
        AddBody(hierarchy, &rig);
        // The owner still scores for Body and Body/Arm, so Rig has to win by 4 to 2 and not merely
        // because the owner has no match.
        EXPECT_EQ(CountMatchingSubtree(hierarchy.Owner(), skeleton, 0, kCRC32Start), 2);
        EXPECT_EQ(FindAvatarRoot(skeleton, names, hierarchy.Owner(), true), &rig);
        EXPECT_EQ(&GetAvatarRootTransform(avatar.get(), hierarchy.Owner(), true), &rig);
    }
    // Equal scores: the outer candidate.
    {
        Hierarchy hierarchy("Owner");
        Transform& outer = hierarchy.Add("Body");
        hierarchy.Add("Head", &outer);
        Transform& rig = hierarchy.Add("Rig");
        Transform& inner = hierarchy.Add("Body", &rig);
        hierarchy.Add("Arm", &inner);
        // The owner matches Body and Body/Head, Rig matches Body and Body/Arm. At 2 to 2 the
        // deeper candidate does not replace the outer one.
        EXPECT_EQ(FindAvatarRoot(skeleton, names, hierarchy.Owner(), true), &hierarchy.Owner());
    }
    // Two children of one name: the first in child order is matched.
    {
        Hierarchy hierarchy("Owner");
        hierarchy.Add("Body");
        Transform& second = hierarchy.Add("Body");
        hierarchy.Add("Head", &second);
        // The search stops at the first Body, which has no children. Head below the second Body is
        // never reached, so the score is 1 and not 2.
        EXPECT_EQ(CountMatchingSubtree(hierarchy.Owner(), skeleton, 0, kCRC32Start), 1);
    }
    // Without a transform hierarchy the candidate with most children named after nodes.
    {
        Hierarchy hierarchy("Owner");
        hierarchy.Add("Head");
        Transform& flat = hierarchy.Add("Flat");
        hierarchy.Add("Body", &flat);
        hierarchy.Add("Arm", &flat);
        // The owner has one child with a node's name, Head, and Flat has two, Body and Arm. Only
        // names count here, so Arm scores without being below Body.
        EXPECT_EQ(FindAvatarRoot(skeleton, names, hierarchy.Owner(), false), &flat);
        EXPECT_EQ(&GetAvatarRootTransform(avatar.get(), hierarchy.Owner(), false), &flat);
    }
}

TEST_F(AvatarRootTest, WithoutAMatchTheOwnTransformIsTheRoot)
{
    Hierarchy hierarchy("Owner");
    Transform& rig = hierarchy.Add("Rig");
    hierarchy.Add("Leg", &rig);
    EXPECT_EQ(FindAvatarRoot(skeleton, names, hierarchy.Owner(), true), nullptr);
    EXPECT_EQ(FindAvatarRoot(skeleton, names, hierarchy.Owner(), false), nullptr);
    EXPECT_EQ(FindAvatarRoot(nullptr, names, hierarchy.Owner(), true), nullptr);
    // The search itself reports null when nothing matches. This wrapper turns that into the owner,
    // so its callers get a reference in either case.
    EXPECT_EQ(&GetAvatarRootTransform(avatar.get(), hierarchy.Owner(), true), &hierarchy.Owner());

    // No avatar, or an avatar without a skeleton, binds under the own transform even when a child matches.
    Transform& body = AddBody(hierarchy, &rig);
    (void)body;
    // Rig now holds the whole body beside Leg. The unknown child does not spoil the match, and the
    // checks that follow differ from this one only in the avatar.
    EXPECT_EQ(&GetAvatarRootTransform(avatar.get(), hierarchy.Owner(), true), &rig);
    EXPECT_EQ(&GetAvatarRootTransform(nullptr, hierarchy.Owner(), true), &hierarchy.Owner());
    auto empty = NerraTest::MakeObject<Avatar>();
    EXPECT_EQ(&GetAvatarRootTransform(empty.get(), hierarchy.Owner(), true), &hierarchy.Owner());
    kintra::AvatarConstant* constant = avatar->GetAvatarConstant();
    // Done last because the checks above need the skeleton. The change stays within this test, as
    // SetUp fills a new avatar for the next one.
    constant->m_AvatarSkeleton = nullptr;
    EXPECT_EQ(&GetAvatarRootTransform(avatar.get(), hierarchy.Owner(), true), &hierarchy.Owner());
}
