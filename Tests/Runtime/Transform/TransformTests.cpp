/*
 * Exercises a live Transform hierarchy: reparenting, sibling order, local and world values, scale
 * types, matrix caching and change notifications. A test builds its transforms with Make, applies
 * a change, and compares either poses within a tolerance or the masks that a recorder component
 * received. The masks of different objects land in one shared event list, so tests clear it right
 * before the change and use MasksOf to pick out the events of one object. Transforms made without
 * a parent are registered for deletion in TearDown, and the others depend on their parent for it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Math/Rotation.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"

using Nerra::GameObject;
using NerraTest::ComponentEvent;
using NerraTest::ComponentEvents;

namespace
{
    constexpr float kPi = 3.14159265f;

    class TransformTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            ComponentEvents().clear();
        }
        void TearDown() override { m_Owned.DeleteAll(); }

        Transform& Make(const char* name, Transform* parent = nullptr)
        {
            GameObject* gameObject = NerraTest::NewGameObject(name);
            Transform& transform = NerraTest::TransformOf(*gameObject);
            // Only transforms made without a parent are registered; one made as a child is
            // expected to go when its parent is deleted.
            if (parent)
                transform.SetParent(parent, 0);
            else
                m_Owned.Add(gameObject);
            return transform;
        }

        // Change masks received by the recorder of a transform's game object.
        static std::vector<int> MasksOf(const Transform& transform)
        {
            std::vector<int> masks;
            for (const ComponentEvent& event : ComponentEvents())
            {
                if (event.kind == ComponentEvent::kMessage && event.what == "OnTransformChanged")
                {
                    const GameObject* owner = transform.GetGameObjectPtr();
                    // An event names the component that received it and not the game object, so
                    // the owner's components are searched for that id. Masks keep the order in
                    // which they arrived, and an object without a recorder gives an empty list.
                    for (int i = 0; i < owner->GetComponentCount(); ++i)
                        if (owner->GetComponentPtrAtIndex(i)->GetInstanceID() == event.instanceID)
                            masks.push_back(event.value);
                }
            }
            return masks;
        }

        NerraTest::OwnedGameObjects m_Owned;
    };

    void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }

    // Largest absolute difference over the 16 elements; 0 means that the matrices are equal
    // element by element.
    float MaxDifference(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        float largest = 0.0f;
        for (int i = 0; i < 16; ++i)
            largest = std::max(largest, std::fabs(a[i] - b[i]));
        return largest;
    }

    void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b)
    {
        // A quaternion and its negation describe the same rotation and have a dot product of -1,
        // so the sign is dropped. Both arguments must be of unit length.
        EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, 1e-4f);
    }
}

TEST_F(TransformTest, SetParentKeepingTheWorldPoseSendsRotationPositionScaleThenHierarchy)
{
    Transform& parent = Make("Parent");
    Transform& child = Make("Child");
    Transform& grandchild = Make("Grandchild", &child);
    NerraTest::AddRecorder(child.GetGameObject());
    NerraTest::AddRecorder(grandchild.GetGameObject());
    ComponentEvents().clear();

    ASSERT_TRUE(child.SetParent(&parent, Transform::kKeepWorldPose));
    // Keeping the pose sets rotation, position and scale one after the other, each with its own
    // message, and the hierarchy bit 0x20 comes last.
    EXPECT_EQ(MasksOf(child), (std::vector<int>{ 0x02, 0x01, 0x0B, 0x20 }));
    // A descendant gets the same four messages with the position bit 0x01 added: 0x02 becomes 0x03
    // and 0x20 becomes 0x21, while 0x01 and 0x0B already contain it.
    EXPECT_EQ(MasksOf(grandchild), (std::vector<int>{ 0x03, 0x01, 0x0B, 0x21 }));

    ComponentEvents().clear();
    ASSERT_TRUE(child.SetParent(nullptr, 0));
    // Without the pose to keep there is a single message, 0x20 and 0x0B combined.
    EXPECT_EQ(MasksOf(child), (std::vector<int>{ 0x2B }));
    ComponentEvents().clear();
    // The option holds back the messages only: the cached matrix must still be invalid and the
    // descendant marked as changed.
    ASSERT_TRUE(child.SetParent(&parent, Transform::kSkipNotification));
    EXPECT_TRUE(MasksOf(child).empty());
    EXPECT_FALSE(child.IsCachedMatrixValid());
    EXPECT_TRUE(grandchild.GetHasChanged());
}

TEST_F(TransformTest, KeepWorldPoseUnderARotatedScaledParentKeepsWorldValuesAndWithoutItKeepsLocalOnes)
{
    Transform& parent = Make("Parent");
    parent.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kPi / 2));
    parent.SetLocalScale(Vector3f(2, 2, 2));
    parent.SetLocalPosition(Vector3f(1, 2, 3));

    Transform& kept = Make("Kept");
    kept.SetLocalPosition(Vector3f(4, 0, 0));
    kept.SetLocalRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.3f));
    // Read while the transform is still a root, as the reference for the values after reparenting.
    const Vector3f position = kept.GetPosition();
    const Quaternionf rotation = kept.GetRotation();
    const Vector3f lossy = kept.GetLossyScale();
    ASSERT_TRUE(kept.SetParent(&parent, Transform::kKeepWorldPose));
    ExpectNear(kept.GetPosition(), position);
    ExpectSameRotation(kept.GetRotation(), rotation);
    ExpectNear(kept.GetLossyScale(), lossy);
    // The parent doubles sizes, so the local scale has to drop to 1 / 2 for the world scale to
    // stay at 1.
    ExpectNear(kept.GetLocalScale(), Vector3f(0.5f, 0.5f, 0.5f));

    Transform& moved = Make("Moved");
    moved.SetLocalPosition(Vector3f(4, 0, 0));
    // Here the local values stay and the world position moves: (4, 0, 0) is scaled to (8, 0, 0),
    // turned to (0, 0, -8) and shifted by (1, 2, 3) to (1, 2, -5).
    ASSERT_TRUE(moved.SetParent(&parent, 0));
    ExpectNear(moved.GetLocalPosition(), Vector3f(4, 0, 0));
    ExpectNear(moved.GetPosition(), Vector3f(1, 2, -5));  // 90 degrees about y takes +x to -z, scaled by 2
}

TEST_F(TransformTest, AWorldPositionSetOnADeepChildReadsBackAfterReparenting)
{
    // The second round uses unequal scales, which together with the rotations bring skew into the
    // chain.
    for (bool uniform : { true, false })
    {
        Transform* node = &Make("Root");
        std::vector<Transform*> chain{ node };
        for (int i = 0; i < 12; ++i)
        {
            node = &Make("Link", node);
            node->SetLocalPosition(Vector3f(0.5f, float(i) * 0.1f, -0.25f));
            node->SetLocalRotation(AxisAngleToQuaternion(Normalize(Vector3f(1, float(i), 2)), 0.2f + 0.05f * float(i)));
            const float s = 1.0f + 0.02f * float(i);
            node->SetLocalScale(uniform ? Vector3f(s, s, s) : Vector3f(1.1f, 0.9f, s));
            chain.push_back(node);
        }
        const Vector3f target(3.0f, -2.0f, 7.5f);
        node->SetPosition(target);
        // Looser than the default tolerance, as rounding errors add up over 13 transforms.
        ExpectNear(node->GetPosition(), target, 1e-3f);

        Transform& other = Make("Other");
        other.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.0f));
        other.SetLocalScale(uniform ? Vector3f(2, 2, 2) : Vector3f(3, 1, 2));
        // Moves the middle of the chain, so the last node, chain[12], changes its world pose
        // through an ancestor and not through a call of its own.
        ASSERT_TRUE(chain[6]->SetParent(&other, Transform::kKeepWorldPose));
        // Keeping the pose is exact without skew; with skew the dropped shear may move the subtree.
        if (uniform)
            ExpectNear(node->GetPosition(), target, 1e-3f);
        const Vector3f second(-4.0f, 1.5f, 0.25f);
        node->SetPosition(second);
        // Setting a position must be accurate even with skew, unlike keeping the pose. The result
        // is read in three ways: from GetPosition, from the matrix, and by mapping the point back
        // to the node's own origin.
        ExpectNear(node->GetPosition(), second, 1e-3f);
        Matrix4x4f matrix;
        node->GetLocalToWorldMatrix(matrix);
        ExpectNear(matrix.GetPosition(), second, 1e-3f);
        ExpectNear(node->InverseTransformPoint(second), Vector3f(0, 0, 0), 1e-3f);
    }
}

TEST_F(TransformTest, SetParentRefusesCyclesDestroyingObjectsAndReparentingDuringActivation)
{
    Transform& root = Make("Root");
    Transform& child = Make("Child", &root);
    Transform& grandchild = Make("Grandchild", &child);
    // Grandchild is below root, so this link would close a loop. The next call tries the shortest
    // loop, a transform as its own parent.
    EXPECT_FALSE(root.SetParent(&grandchild));
    EXPECT_FALSE(root.SetParent(&root));
    EXPECT_EQ(root.GetParent(), nullptr);
    // The refused calls must have left the old links alone.
    EXPECT_TRUE(grandchild.IsChildOf(root));
    EXPECT_EQ(grandchild.GetParentDepth(), 2);
    EXPECT_EQ(grandchild.GetRoot(), &root);

    // Re-setting the same parent moves the transform to the end.
    Transform& second = Make("Second", &root);
    ASSERT_TRUE(child.SetParent(&root));
    EXPECT_EQ(root.GetChild(0), &second);
    EXPECT_EQ(root.GetChild(1), &child);

    Transform& dying = Make("Dying");
    // From here on the object counts as being destroyed and may not take new children.
    dying.GetGameObject().BeginDestroy();
    EXPECT_FALSE(second.SetParent(&dying));
    EXPECT_EQ(second.GetParent(), &root);

    NerraTest::RecordingComponent* recorder = NerraTest::AddRecorder(child.GetGameObject());
    // Static, because the callback below captures nothing and can still name them. They are set
    // before the callback can run.
    static Transform* s_Moving;
    static Transform* s_Target;
    s_Moving = &grandchild;
    s_Target = &second;
    // Runs while root's hierarchy is being deactivated and tries to move a transform between two
    // parents inside it. The attempt has to be refused and logged.
    recorder->onDeactivate = [](NerraTest::RecordingComponent&) { s_Moving->SetParent(s_Target); };
    NerraTest::LogCapture log;
    root.GetGameObject().Deactivate();
    EXPECT_TRUE(log.HasError("Cannot change GameObject hierarchy while activating or deactivating the parent."));
    EXPECT_EQ(grandchild.GetParent(), &child);
}

TEST_F(TransformTest, SiblingOperationsTable)
{
    struct Case
    {
        int mover;
        // The value goes straight to SetSiblingIndex, also when it lies outside the range of
        // children.
        int index;  // -100 first, 100 last, else SetSiblingIndex
        std::vector<int> order;
        bool notified;
    };
    // Values out of range are clamped: -5 moves to the front and 100 to the end. The index is the
    // place after the move, so child 0 moved to 2 gives 1, 2, 0, 3. Rows that leave the order as
    // it was expect no message.
    const Case cases[] = {
        { 2, -5, { 2, 0, 1, 3 }, true },
        { 1, 100, { 0, 2, 3, 1 }, true },
        { 3, 3, { 0, 1, 2, 3 }, false },
        { 0, 2, { 1, 2, 0, 3 }, true },
        { 3, 1, { 0, 3, 1, 2 }, true },
        { 0, 0, { 0, 1, 2, 3 }, false },
    };
    for (const Case& c : cases)
    {
        Transform& parent = Make("Parent");
        std::vector<Transform*> children;
        for (int i = 0; i < 4; ++i)
            children.push_back(&Make("Child", &parent));
        NerraTest::AddRecorder(children[size_t(c.mover)]->GetGameObject());
        ComponentEvents().clear();
        children[size_t(c.mover)]->SetSiblingIndex(c.index);
        std::vector<int> order;
        // Translates the current order back into creation numbers, so it can be compared with the
        // table.
        for (int i = 0; i < parent.GetChildrenCount(); ++i)
            for (int j = 0; j < 4; ++j)
                if (parent.GetChild(i) == children[size_t(j)])
                    order.push_back(j);
        EXPECT_EQ(order, c.order) << c.mover << " to " << c.index;
        EXPECT_EQ(MasksOf(*children[size_t(c.mover)]).size(), c.notified ? 1u : 0u) << c.mover << " to " << c.index;
        // Checks the reverse lookup: the child expected in second place has to report index 1.
        EXPECT_EQ(children[size_t(c.order[1])]->GetSiblingIndex(), 1);
    }

    Transform& lonely = Make("Lonely");
    Transform& only = Make("Only", &lonely);
    NerraTest::AddRecorder(only.GetGameObject());
    ComponentEvents().clear();
    // A single child is first and last at once, so none of these calls moves it or sends a
    // message. The transform without a parent accepts the call too and reports index 0.
    only.SetAsFirstSibling();
    only.SetSiblingIndex(100);
    lonely.SetAsLastSibling();
    EXPECT_TRUE(MasksOf(only).empty());
    EXPECT_EQ(lonely.GetSiblingIndex(), 0);
}

TEST_F(TransformTest, ScaleClassificationTable)
{
    struct Case
    {
        Vector3f scale;
        int type;
    };
    // Small deviations such as 1.00005 still count as no scale. The value 6 is the non-uniform bit
    // 2 plus the negative bit 4, which is set for an odd number of negative axes: (1, -2, 3) has
    // one, while (-1, -2, 3) has two and gives 2. Equal negative factors count as non-uniform.
    const Case cases[] = {
        { Vector3f(1, 1, 1), 0 }, { Vector3f(1, 1, 1.00005f), 0 }, { Vector3f(2, 2, 2), 1 },
        { Vector3f(-2, -2, -2), 6 }, { Vector3f(1, 2, 3), 2 }, { Vector3f(1, -2, 3), 6 }, { Vector3f(-1, -2, 3), 2 },
    };
    Transform& transform = Make("Scaled");
    for (const Case& c : cases)
    {
        transform.SetLocalScale(c.scale);
        EXPECT_EQ(int(transform.GetTransformType()), c.type) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST_F(TransformTest, CombinedTypeFollowsTheWholeChain)
{
    struct Case
    {
        Vector3f grandparent, parent, child;
        int combined;
    };
    // Two mirrored levels cancel out, so the first row has no negative bit and the second, with
    // one mirrored level, has it. A non-uniform level replaces the uniform type instead of being
    // added to it, as the fourth row shows.
    const Case cases[] = {
        { Vector3f(1, 1, 1), Vector3f(-1, 1, 1), Vector3f(1, -1, 1), NonUniformScale },
        { Vector3f(1, 1, 1), Vector3f(-1, 1, 1), Vector3f(1, 1, 1), NonUniformScale | NegativeScale },
        { Vector3f(1, 1, 1), Vector3f(2, 2, 2), Vector3f(1, 1, 1), UniformScale },
        { Vector3f(1, 2, 1), Vector3f(2, 2, 2), Vector3f(1, 1, 1), NonUniformScale },
        { Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1), NoScale },
    };
    for (const Case& c : cases)
    {
        Transform& grandparent = Make("Grandparent");
        Transform& parent = Make("Parent", &grandparent);
        Transform& child = Make("Child", &parent);
        grandparent.SetLocalScale(c.grandparent);
        parent.SetLocalScale(c.parent);
        child.SetLocalScale(c.child);
        Matrix4x4f matrix;
        // The three queries below compute different results but have to agree on the type.
        EXPECT_EQ(int(child.GetLocalToWorldMatrixAndType(matrix)), c.combined);
        Vector3f position;
        Quaternionf rotation;
        EXPECT_EQ(int(child.GetPositionRotationAndType(position, rotation)), c.combined);
        Matrix4x4f split, scale;
        float uniform;
        EXPECT_EQ(int(child.GetLocalToWorldMatrixNoNonUniformScale(split, scale, uniform)), c.combined);
    }
}

TEST_F(TransformTest, ADeepChainCachesTheBottom32AndMatchesTheProductOfLocalMatrices)
{
    std::vector<Transform*> chain{ &Make("Root") };
    for (int i = 1; i < 40; ++i)
    {
        Transform& next = Make("Link", chain.back());
        next.SetLocalPosition(Vector3f(0.1f, 0.2f, 0.0f));
        next.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.05f));
        // Applies to links 7, 14, 21, 28 and 35, so the chain mixes scaled and unscaled levels.
        if (i % 7 == 0)
            next.SetLocalScale(Vector3f(1.01f, 1.0f, 0.99f));
        chain.push_back(&next);
    }
    chain.front()->SetLocalPosition(Vector3f(1, 1, 1));  // invalidates every cache

    // The reference is built from the root down with each local matrix on the right, without
    // asking for a world matrix, which would fill the caches.
    Matrix4x4f expected;
    chain[0]->GetLocalMatrix(expected);
    for (size_t i = 1; i < chain.size(); ++i)
    {
        Matrix4x4f local;
        chain[i]->GetLocalMatrix(local);
        expected = expected * local;
    }
    Matrix4x4f actual;
    chain.back()->GetLocalToWorldMatrix(actual);
    EXPECT_LT(MaxDifference(actual, expected), 1e-4f);
    // The single query on the last transform has filled the caches of the 32 nearest to it: 40 -
    // 32 = 8, so 8 to 39 are valid and 0 to 7 are not.
    for (size_t i = 0; i < chain.size(); ++i)
        EXPECT_EQ(chain[i]->IsCachedMatrixValid(), i >= 8) << i;

    // The cache answers until a notification, even after a silent setter.
    Transform& leaf = *chain.back();
    leaf.SetPositionSilently(Vector3f(100, 0, 0));
    Matrix4x4f stale;
    leaf.GetLocalToWorldMatrix(stale);
    // A difference of exactly 0 shows that the stored matrix was returned and not computed again.
    EXPECT_EQ(MaxDifference(stale, actual), 0.0f);
    leaf.SendTransformChanged(kTransformChangePosition);
    leaf.GetLocalToWorldMatrix(stale);
    ExpectNear(stale.GetPosition(), Vector3f(100, 0, 0), 1e-3f);

    // A sibling reuses its parent's cache.
    Transform& sibling = Make("Sibling", chain[38]);
    Matrix4x4f siblingMatrix;
    sibling.GetLocalToWorldMatrix(siblingMatrix);
    EXPECT_TRUE(chain[38]->IsCachedMatrixValid());
}

TEST_F(TransformTest, NotificationsReachEveryDescendantWithThePositionBitAdded)
{
    Transform& root = Make("Root");
    Transform& middle = Make("Middle", &root);
    Transform& leaf = Make("Leaf", &middle);
    // Only the leaf listens. Middle has no recorder, which lets the test see that it is marked as
    // changed without one.
    NerraTest::AddRecorder(leaf.GetGameObject());
    Matrix4x4f matrix;
    // Fills the caches first, so that finding them invalid below is the effect of the rotation.
    leaf.GetLocalToWorldMatrix(matrix);
    middle.SetHasChanged(false);
    ComponentEvents().clear();

    root.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f));
    // Turning an ancestor also moves what hangs below it, so the rotation bit 0x02 arrives as
    // 0x03.
    EXPECT_EQ(MasksOf(leaf), (std::vector<int>{ 0x03 }));
    EXPECT_TRUE(middle.GetHasChanged());  // no listener, still marked
    EXPECT_FALSE(middle.IsCachedMatrixValid());
    EXPECT_FALSE(leaf.IsCachedMatrixValid());

    struct Case
    {
        void (*apply)(Transform&);
        int mask;
    };
    // These calls act on the listening transform itself, so no position bit is added and a
    // rotation stays 0x02. Reset touches pose and hierarchy at once: 0x0B and 0x20 give 0x2B.
    const Case cases[] = {
        { [](Transform& t) { t.SetLocalPosition(Vector3f(1, 0, 0)); }, 0x01 },
        { [](Transform& t) { t.SetPosition(Vector3f(1, 0, 0)); }, 0x01 },
        { [](Transform& t) { t.SetRotation(Quaternionf(0, 0, 0, 2)); }, 0x02 },
        { [](Transform& t) { t.SetLocalEulerAngles(Vector3f(10, 20, 30)); }, 0x02 },
        { [](Transform& t) { t.SetPositionAndRotation(Vector3f(0, 0, 0), Quaternionf()); }, 0x03 },
        { [](Transform& t) { t.SetLocalScale(Vector3f(2, 2, 2)); }, 0x0B },
        { [](Transform& t) { t.SetWorldRotationAndScale(Matrix3x3f::Identity()); }, 0x0B },
        { [](Transform& t) { t.RotateAround(Vector3f(0, 1, 0), 1.0f); }, 0x02 },
        { [](Transform& t) { t.RotateAroundLocal(Vector3f(0, 1, 0), 1.0f); }, 0x02 },
        { [](Transform& t) { t.MovePointOnto(Vector3f(1, 1, 1), Vector3f(0, 0, 0)); }, 0x01 },
        { [](Transform& t) { t.Reset(); }, 0x2B },
    };
    // Each call must send exactly one message; the vector comparison would also catch a second
    // one.
    for (const Case& c : cases)
    {
        ComponentEvents().clear();
        c.apply(leaf);
        EXPECT_EQ(MasksOf(leaf), (std::vector<int>{ c.mask })) << c.mask;
    }
    // The plus sign turns each lambda into a function pointer, so that the list has a single
    // element type. The last entry is an ordinary call with a zero axis, which gives no rotation
    // and therefore no message.
    for (void (*silent)(Transform&) : { +[](Transform& t) { t.SetPositionSilently(Vector3f(5, 5, 5)); },
             +[](Transform& t) { t.SetRotationSilently(Quaternionf(0, 1, 0, 0)); },
             +[](Transform& t) { t.SetPositionAndRotationSilently(Vector3f(), Quaternionf()); },
             +[](Transform& t) { t.RotateAround(Vector3f(0, 0, 0), 1.0f); } })
    {
        ComponentEvents().clear();
        silent(leaf);
        EXPECT_TRUE(MasksOf(leaf).empty());
    }
}

TEST_F(TransformTest, LocalAndWorldValueEdgeCases)
{
    Transform& root = Make("Root");
    root.SetLocalPosition(Vector3f(1, 2, 3));
    // A quaternion of zeros is no rotation, so the setter stores the identity in its place.
    root.SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(root.GetLocalRotation(), Quaternionf::identity());
    ExpectNear(root.GetPosition(), root.GetLocalPosition());
    EXPECT_EQ(root.GetSiblingIndex(), 0);

    Transform& flat = Make("Flat", &root);
    flat.SetLocalScale(Vector3f(0, 1, 2));
    flat.SetLocalPosition(Vector3f(0, 0, 0));
    // Subtracting the root position (1, 2, 3) leaves (4, 2, 4), and dividing by the scale gives 2
    // / 1 and 4 / 2. The axis with scale 0 cannot be divided and yields 0.
    ExpectNear(flat.InverseTransformPoint(Vector3f(5, 4, 7)), Vector3f(0, 2, 2));

    root.SetLocalEulerAngles(Vector3f(0, 90, 0));
    ExpectNear(root.GetLocalEulerAngles(), Vector3f(0, 90, 0), 1e-3f);
    // Root still stands at (1, 2, 3), so the result also shows that directions are rotated but not
    // shifted.
    ExpectNear(root.TransformDirection(Vector3f(0, 0, 1)), Vector3f(1, 0, 0));
    ExpectNear(root.InverseTransformDirection(Vector3f(1, 0, 0)), Vector3f(0, 0, 1));

    Transform& mover = Make("Mover");
    // The target comes first and the point to move second. Mover starts at the origin, so it is
    // shifted by 9 along x, and its local point (1, 0, 0) then lies at (10, 0, 0).
    mover.MovePointOnto(Vector3f(10, 0, 0), Vector3f(1, 0, 0));
    ExpectNear(mover.TransformPoint(Vector3f(1, 0, 0)), Vector3f(10, 0, 0));
}
