// The UI rect transform: rectangles from anchors, position, size delta and pivot inside the parent's
// rectangle, the transform kept on the pivot, the children updated after a resize only, the hierarchy told,
// re-parenting through the Transform keeping world position and size, and the stored form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/RectTransform.h"
#include "Tests/Common/GameObjectTestSupport.h"

namespace
{
    using NerraTest::ComponentEvent;
    using NerraTest::ComponentEvents;
    using NerraTest::TransformOf;
    using UI::RectTransform;

    // The fixture owns the root game objects only. A child hangs under its parent's transform and
    // goes when that parent's hierarchy is deleted, so it must not be listed a second time.
    class RectTransformTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The event list is shared by all the tests, so it is emptied here and again in
            // TearDown. The counts below are exact and would take in anything left over.
            NerraTest::EnsureGameObjectModel();
            ComponentEvents().clear();
        }
        void TearDown() override
        {
            // Roots go in reverse order of creation. An element moved from one root to another is
            // still deleted once, with the root it hangs under at the end.
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                NerraTest::DeleteHierarchy(*it);
            ComponentEvents().clear();
        }

        // A game object with a rect transform, under the parent when one is given.
        RectTransform& Element(const char* name, RectTransform* parent = nullptr)
        {
            // The transform gets its parent before the rect transform is added, so the new
            // component finds its parent in place from the start.
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name);
            if (parent == nullptr)
                made.push_back(gameObject);
            else
                TransformOf(*gameObject).SetParent(&TransformOf(parent->GetGameObject()));
            return *static_cast<RectTransform*>(
                AddComponentUnchecked(*gameObject, ClassID::RectTransform, nullptr, nullptr));
        }

        static Transform& TransformOfElement(RectTransform& element) { return TransformOf(element.GetGameObject()); }

        // Counts the dimension messages received by components of one game object. An event holds
        // only an instance ID, so the receiver is looked up again. The null check has to come
        // before the cast, because a recorded component may have been destroyed since.
        size_t DimensionMessages(const Nerra::GameObject& gameObject) const
        {
            size_t n = 0;
            for (const ComponentEvent& e : ComponentEvents())
                if (e.kind == ComponentEvent::kMessage && e.what == "OnRectTransformDimensionsChange" &&
                    Object::FindLoadedObject(e.instanceID) != nullptr &&
                    static_cast<Nerra::Component*>(Object::FindLoadedObject(e.instanceID))->GetGameObjectPtr() == &gameObject)
                    ++n;
            return n;
        }

        std::vector<Nerra::GameObject*> made;
    };

    // Compares field by field with a tolerance of a few float steps. The rectangle is relative to
    // the pivot, so x and y are minus the pivot times the size as long as the pivot lies at the
    // origin of the rectangle's own space.
    void ExpectRect(const Rectf& r, float x, float y, float w, float h)
    {
        EXPECT_FLOAT_EQ(r.x, x);
        EXPECT_FLOAT_EQ(r.y, y);
        EXPECT_FLOAT_EQ(r.width, w);
        EXPECT_FLOAT_EQ(r.height, h);
    }
}

TEST_F(RectTransformTest, TheDefaultsWithoutAParentAreAHundredSquareOnThePivot)
{
    RectTransform& element = Element("element");
    EXPECT_EQ(element.GetAnchorMin(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(element.GetAnchorMax(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(element.GetSizeDelta(), Vector2f(100.0f, 100.0f));
    EXPECT_EQ(element.GetPivot(), Vector2f(0.5f, 0.5f));
    // The transform is moved by hand first, so that SetPosition has something to put right: x and
    // y go from 5, 7 back to 0, 0 while the 3 in z survives.
    TransformOfElement(element).SetLocalPosition(Vector3f(5.0f, 7.0f, 3.0f));
    element.SetPosition(Vector2f(0.0f, 0.0f));
    ExpectRect(element.GetRect(), -50.0f, -50.0f, 100.0f, 100.0f);
    EXPECT_EQ(TransformOfElement(element).GetLocalPosition(), Vector3f(0.0f, 0.0f, 3.0f)) << "z is kept";
    // The pivot is now the upper left corner: x is -0 * 100 = 0 and y is -1 * 100 = -100. The
    // transform stays where it is and the rectangle shifts around it.
    element.SetPivot(Vector2f(0.0f, 1.0f));
    ExpectRect(element.GetRect(), 0.0f, -100.0f, 100.0f, 100.0f);
    EXPECT_EQ(TransformOfElement(element).GetLocalPosition(), Vector3f(0.0f, 0.0f, 3.0f));
}

TEST_F(RectTransformTest, StretchedAnchorsFillTheParentLessTheSizeDelta)
{
    RectTransform& parent = Element("parent");
    // With its centre pivot the parent's rectangle runs from (-100, -50) to (100, 50). The numbers
    // below all derive from it.
    parent.SetSizeDelta(Vector2f(200.0f, 100.0f));
    RectTransform& child = Element("child", &parent);
    child.SetAnchorMin(Vector2f(0.0f, 0.0f));
    child.SetAnchorMax(Vector2f(1.0f, 1.0f));
    child.SetSizeDelta(Vector2f(0.0f, 0.0f));
    ExpectRect(child.GetRect(), -100.0f, -50.0f, 200.0f, 100.0f);
    // The size is the anchored part of the parent plus the size delta: 200 - 20 = 180 and 100 - 20
    // = 80. With the centre pivot each edge moves in by 10.
    child.SetSizeDelta(Vector2f(-20.0f, -20.0f));
    ExpectRect(child.GetRect(), -90.0f, -40.0f, 180.0f, 80.0f);
    EXPECT_EQ(TransformOfElement(child).GetLocalPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    // A pivot in the lower left corner: the size delta then comes off the right and top edges only.
    child.SetPivot(Vector2f(0.0f, 0.0f));
    // The position is measured from the point between the anchors that the pivot picks. For pivot
    // (0, 0) that is the parent's lower left corner, so an unchanged position of 0 moves the
    // transform to (-100, -50).
    EXPECT_EQ(TransformOfElement(child).GetLocalPosition(), Vector3f(-100.0f, -50.0f, 0.0f));
    ExpectRect(child.GetRect(), 0.0f, 0.0f, 180.0f, 80.0f);
}

TEST_F(RectTransformTest, OnlyAResizeUpdatesTheChildrenAndAnUnchangedChildStopsTheRecursion)
{
    RectTransform& parent = Element("parent");
    RectTransform& stretched = Element("stretched", &parent);
    stretched.SetAnchorMin(Vector2f(0.0f, 0.0f));
    stretched.SetAnchorMax(Vector2f(1.0f, 1.0f));
    // This child keeps both anchors at the centre, so its size is its size delta of 100 x 100
    // whatever the parent's size is.
    RectTransform& fixed = Element("fixed", &parent);
    RectTransform& belowStretched = Element("below stretched", &stretched);
    // With anchors from 0 to 0.5 this element depends on its parent's size, so an update that
    // reaches it must move it. The one below the fixed child is set up alike, and only the parents
    // differ.
    belowStretched.SetAnchorMin(Vector2f(0.0f, 0.0f));
    RectTransform& belowFixed = Element("below fixed", &fixed);
    belowFixed.SetAnchorMin(Vector2f(0.0f, 0.0f));
    // Transforms moved by hand show which elements the update reaches: an update puts them back on the pivot.
    const Vector3f off(9.0f, 9.0f, 0.0f);
    Transform& stretchedTransform = TransformOfElement(stretched);
    Transform& belowStretchedTransform = TransformOfElement(belowStretched);
    Transform& belowFixedTransform = TransformOfElement(belowFixed);
    stretchedTransform.SetLocalPosition(off);
    ComponentEvents().clear();
    // Only this game object carries a recorder, so the counts below are what the parent's changes
    // send down to it.
    NerraTest::AddRecorder(stretched.GetGameObject());

    parent.SetPosition(Vector2f(30.0f, 0.0f));
    EXPECT_EQ(TransformOfElement(parent).GetLocalPosition(), Vector3f(30.0f, 0.0f, 0.0f));
    EXPECT_EQ(stretchedTransform.GetLocalPosition(), off) << "a move alone does not update the children";
    EXPECT_EQ(DimensionMessages(stretched.GetGameObject()), 1u) << "the hierarchy still hears of it";

    // The stretched child still stands at the offset from before, since the move did not touch it.
    // Now the two deeper elements are displaced as well, and one resize tests all three.
    belowStretchedTransform.SetLocalPosition(off);
    belowFixedTransform.SetLocalPosition(off);
    parent.SetSizeDelta(Vector2f(300.0f, 200.0f));
    EXPECT_NE(stretchedTransform.GetLocalPosition(), off);
    // The size delta is still the default 100, so the new size is 300 + 100 by 200 + 100, and half
    // of it lies on each side of the pivot.
    ExpectRect(stretched.GetRect(), -200.0f, -150.0f, 400.0f, 300.0f);
    EXPECT_NE(belowStretchedTransform.GetLocalPosition(), off) << "below a resized child";
    EXPECT_EQ(belowFixedTransform.GetLocalPosition(), off) << "the fixed child kept its size: no deeper update";
    // The list was not cleared in between: one message came from the move and one from the resize.
    EXPECT_EQ(DimensionMessages(stretched.GetGameObject()), 2u);
}

TEST_F(RectTransformTest, ReparentingThroughTheTransformKeepsTheWorldPositionAndTheSize)
{
    RectTransform& first = Element("first");
    first.SetSizeDelta(Vector2f(200.0f, 100.0f));
    first.SetPosition(Vector2f(40.0f, 20.0f));
    RectTransform& second = Element("second");
    second.SetSizeDelta(Vector2f(50.0f, 60.0f));
    second.SetPosition(Vector2f(-300.0f, 70.0f));
    RectTransform& element = Element("element", &first);
    element.SetAnchorMin(Vector2f(0.0f, 0.0f));
    element.SetAnchorMax(Vector2f(1.0f, 1.0f));
    element.SetSizeDelta(Vector2f(-20.0f, -20.0f));
    element.SetPosition(Vector2f(5.0f, -5.0f));
    // The parent stands at (40, 20) and the element at (5, -5) from its centre, which makes (45,
    // 15) in the world. Under the second parent the same point is (345, -55) locally.
    const Vector3f world = TransformOfElement(element).GetPosition();
    const Rectf before = element.GetRect();
    // Checks the starting width, 200 - 20, since the comparison after the move would prove little
    // if it were wrong.
    ASSERT_FLOAT_EQ(before.width, 180.0f);

    ASSERT_TRUE(TransformOfElement(element).SetParent(&TransformOfElement(second)));
    const Vector3f after = TransformOfElement(element).GetPosition();
    // The tolerance is absolute because the position is worked out again through the new parent,
    // which can round.
    EXPECT_NEAR(after.x, world.x, 1e-4f);
    EXPECT_NEAR(after.y, world.y, 1e-4f);
    EXPECT_FLOAT_EQ(element.GetRect().width, 180.0f);
    EXPECT_FLOAT_EQ(element.GetRect().height, 80.0f);
    // In the new parent's 50 x 60 the stretched element needs a size delta of 130, 20.
    EXPECT_FLOAT_EQ(element.GetSizeDelta().x, 130.0f);
    // The size delta makes up the difference to the new parent: 180 - 50 = 130 and 80 - 60 = 20.
    // The anchors stay stretched.
    EXPECT_FLOAT_EQ(element.GetSizeDelta().y, 20.0f);
}

TEST_F(RectTransformTest, TheStoredFormIsTenFloatsAndReadsBackToTheSameBytes)
{
    RectTransform& element = Element("element");
    // All the values are exact in binary and nearly all differ, so a swapped pair of fields or a
    // rounding would show in the byte comparison.
    element.SetAnchorMin(Vector2f(0.125f, 0.25f));
    element.SetAnchorMax(Vector2f(0.75f, 1.0f));
    element.SetPosition(Vector2f(-3.5f, 12.0f));
    element.SetSizeDelta(Vector2f(40.0f, -8.0f));
    element.SetPivot(Vector2f(0.0f, 0.625f));
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    WriteObjectToBuffer(element, stored);
    const float expected[10] = { 0.125f, 0.25f, 0.75f, 1.0f, -3.5f, 12.0f, 40.0f, -8.0f, 0.0f, 0.625f };
    // Has to hold before the next check, which subtracts this size from the unsigned buffer size
    // and would otherwise read outside the buffer.
    ASSERT_GE(stored.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(stored.data() + stored.size() - sizeof(expected), expected, sizeof(expected)), 0)
        << "the five vectors end the stored form";

    // This local hides the fixture's list of the same name. The object belongs to the pointer and
    // not to the list.
    NerraTest::ObjectPtr<RectTransform> made = NerraTest::MakeObject<RectTransform>();
    RectTransform& copy = *made;
    ReadObjectFromBuffer(copy, stored);
    EXPECT_EQ(copy.GetAnchorMin(), element.GetAnchorMin());
    EXPECT_EQ(copy.GetPivot(), element.GetPivot());
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToBuffer(copy, again);
    ASSERT_EQ(again.size(), stored.size());
    // Compares the whole buffer, including what is stored ahead of the ten floats.
    EXPECT_EQ(std::memcmp(again.data(), stored.data(), stored.size()), 0);

    element.Reset();
    EXPECT_EQ(element.GetSizeDelta(), Vector2f(100.0f, 100.0f));
    EXPECT_EQ(element.GetAnchorMax(), Vector2f(0.5f, 0.5f));
}

TEST_F(RectTransformTest, DestroyingTheComponentTellsTheHierarchy)
{
    RectTransform& parent = Element("parent");
    RectTransform& child = Element("child", &parent);
    NerraTest::AddRecorder(child.GetGameObject());
    ComponentEvents().clear();
    // Deactivate is called directly with the reason for destruction, so the component stays alive
    // for the second call and for TearDown. The recorder sits on the child, which shows that the
    // message travels down.
    parent.Deactivate(Nerra::kComponentIsBeingDestroyed);
    size_t removed = 0;
    for (const ComponentEvent& e : ComponentEvents())
        removed += e.kind == ComponentEvent::kMessage && e.what == "OnRectTransformRemoved" ? 1 : 0;
    EXPECT_EQ(removed, 1u);
    // The events are not cleared before this call, so a total that is still 1 means that a normal
    // deactivation added none.
    parent.Deactivate(Nerra::kNormalDeactivate);
    removed = 0;
    for (const ComponentEvent& e : ComponentEvents())
        removed += e.kind == ComponentEvent::kMessage && e.what == "OnRectTransformRemoved" ? 1 : 0;
    EXPECT_EQ(removed, 1u) << "only the destruction sends it";
}
