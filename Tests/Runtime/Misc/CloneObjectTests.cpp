#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Tests/Common/BehaviourTestSupport.h"
#include "Tests/Common/TestSupport.h"

using NerraTest::TestBehaviour;

namespace
{
    class CloneTest : public ::testing::Test
    {
    protected:
        void SetUp() override { loop.Frame(0.0); loop.Frame(0.0); }

        Nerra::GameObject* Make(const char* name, Nerra::GameObject* parent = nullptr, bool active = true)
        {
            Nerra::GameObject* go = NerraTest::NewGameObject(name, active);
            if (parent != nullptr)
                NerraTest::TransformOf(*go).SetParent(parent->GetTransformPtr());
            owned.Add(go);
            return go;
        }

        Nerra::GameObject* ChildOf(Nerra::GameObject& go, int index)
        {
            return NerraTest::TransformOf(go).GetChild(index)->GetGameObjectPtr();
        }

        NerraTest::DrivenFrameLoop loop;
        NerraTest::OwnedGameObjects owned;
    };
}

TEST_F(CloneTest, ReferencesIntoTheHierarchyPointIntoTheCloneAndOthersStay)
{
    Nerra::GameObject* root = Make("root");
    Nerra::GameObject* child = Make("child", root);
    Nerra::GameObject* outside = Make("outside");
    TestBehaviour* rootBehaviour = NerraTest::AddTestBehaviour(*root);
    TestBehaviour* childBehaviour = NerraTest::AddTestBehaviour(*child);
    rootBehaviour->reference = child->GetTransformPtr();
    rootBehaviour->value = 7;
    childBehaviour->reference = outside;

    Nerra::GameObject* clone = static_cast<Nerra::GameObject*>(CloneObject(*root));
    ASSERT_NE(clone, nullptr);
    owned.Add(clone);
    EXPECT_STREQ(clone->GetName(), "root(Clone)");
    EXPECT_EQ(clone->GetHideFlags(), 0u);
    EXPECT_EQ(NerraTest::TransformOf(*clone).GetParent(), nullptr);
    ASSERT_EQ(NerraTest::TransformOf(*clone).GetChildrenCount(), 1);
    Nerra::GameObject* childClone = ChildOf(*clone, 0);
    EXPECT_NE(childClone, child);
    EXPECT_STREQ(childClone->GetName(), "child");

    TestBehaviour* rootCopy = static_cast<TestBehaviour*>(clone->GetComponentExact(TestBehaviour::kClassID));
    TestBehaviour* childCopy = static_cast<TestBehaviour*>(childClone->GetComponentExact(TestBehaviour::kClassID));
    ASSERT_NE(rootCopy, nullptr);
    ASSERT_NE(childCopy, nullptr);
    EXPECT_EQ(rootCopy->value, 7);
    EXPECT_EQ(rootCopy->reference.GetInstanceID(), childClone->GetTransformPtr()->GetInstanceID());
    EXPECT_EQ(childCopy->reference.GetInstanceID(), outside->GetInstanceID());
    EXPECT_EQ(&rootCopy->GetGameObject(), clone);
    EXPECT_TRUE(rootCopy->IsAddedToManager());

    // A clone of a clone; cloning a child's component clones from its game object down only.
    Object* again = CloneObject(*rootCopy);
    ASSERT_NE(again, nullptr);
    owned.Add(&static_cast<TestBehaviour*>(again)->GetGameObject());
    EXPECT_STREQ(again->GetName(), "root(Clone)(Clone)");
    Object* fromChild = CloneObject(*child->GetTransformPtr());
    ASSERT_NE(fromChild, nullptr);
    Nerra::GameObject& childRoot = static_cast<Nerra::Component*>(fromChild)->GetGameObject();
    owned.Add(&childRoot);
    EXPECT_STREQ(childRoot.GetName(), "child(Clone)");
    EXPECT_EQ(static_cast<Transform*>(fromChild)->GetParent(), nullptr);
}

TEST_F(CloneTest, InstantiatePlacesTheCloneBeforeItsAwakeAndInactiveSourcesStayInactive)
{
    Nerra::GameObject* source = Make("placed", nullptr, false);
    TestBehaviour* behaviour = NerraTest::AddTestBehaviour(*source);
    EXPECT_FALSE(behaviour->IsAddedToManager());
    Nerra::GameObject* clone = static_cast<Nerra::GameObject*>(
        Instantiate(*source, Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    ASSERT_NE(clone, nullptr);
    owned.Add(clone);
    EXPECT_FALSE(clone->IsActive());
    EXPECT_FALSE(static_cast<TestBehaviour*>(clone->GetComponentExact(TestBehaviour::kClassID))->IsAddedToManager());
    const Vector3f position = NerraTest::TransformOf(*clone).GetPosition();
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(position.y, 2.0f);
    EXPECT_FLOAT_EQ(position.z, 3.0f);
}

TEST_F(CloneTest, ClonesMadeInUpdateJoinAtOnceAndRunFromTheirNextPasses)
{
    Nerra::GameObject* spawner = Make("spawner");
    Nerra::GameObject* prefab = Make("prefab");
    NerraTest::AddTestBehaviour(*prefab, 0, true, true, true);
    TestBehaviour* spawn = NerraTest::AddTestBehaviour(*spawner);
    loop.Frame(0.02);

    TestBehaviour* copy = nullptr;
    spawn->onUpdate = [&](TestBehaviour& self) {
        self.onUpdate = nullptr;
        Nerra::GameObject* clone = static_cast<Nerra::GameObject*>(CloneObject(*prefab));
        owned.Add(clone);
        copy = static_cast<TestBehaviour*>(clone->GetComponentExact(TestBehaviour::kClassID));
        // Joined the pending lists at once.
        EXPECT_TRUE(copy->updateNode.IsInList());
        EXPECT_TRUE(copy->fixedNode.IsInList());
        EXPECT_TRUE(copy->lateNode.IsInList());
    };
    NerraTest::BehaviourCalls().clear();
    loop.Frame(0.02);
    const int frame = loop.Time().GetFrameCount();
    ASSERT_NE(copy, nullptr);
    // This frame: no Update (that pass was running), but the late pass that follows.
    EXPECT_EQ(copy->CountCalls("Update"), 0);
    EXPECT_EQ(copy->CountCalls("FixedUpdate"), 0);
    EXPECT_EQ(copy->CountCalls("LateUpdate"), 1);

    loop.Frame(0.02);
    EXPECT_EQ(copy->CountCalls("Update"), 1);
    EXPECT_GE(copy->CountCalls("FixedUpdate"), 1);
    EXPECT_EQ(copy->CountCalls("LateUpdate"), 2);
    std::vector<std::string> order;
    for (const NerraTest::BehaviourCall& call : NerraTest::BehaviourCalls())
    {
        if (call.instanceID == copy->GetInstanceID() && call.frame == frame + 1)
            order.push_back(call.what);
    }
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), "FixedUpdate");
    EXPECT_EQ(order[order.size() - 2], "Update");
    EXPECT_EQ(order.back(), "LateUpdate");
}

TEST_F(CloneTest, ADestructionDelayedByTwoSecondsHappensOnceTwoSecondsOfGameTimeHavePassed)
{
    Nerra::GameObject* doomed = Make("doomed");
    const int id = doomed->GetInstanceID();
    const double start = loop.Time().GetCurTime();
    DestroyObjectDelayed(doomed, 2.0f);
    double lastAliveTime = start;
    int frames = 0;
    while (Object::FindLoadedObject(id) != nullptr && frames < 100)
    {
        lastAliveTime = loop.Time().GetCurTime();
        loop.Frame(0.25);
        ++frames;
    }
    ASSERT_EQ(Object::FindLoadedObject(id), nullptr);
    EXPECT_LT(lastAliveTime, start + 2.0);
    EXPECT_GE(loop.Time().GetCurTime(), start + 2.0 - 1e-4);
    EXPECT_EQ(frames, 8);
}

TEST(BlockMemoryCacheWriterTest, BlocksFollowTheWrittenLength)
{
    NerraTest::EnsureObjectModel();
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    writer.LockCacheBlock(3, &begin, &end);
    EXPECT_EQ(end - begin, 256);
    EXPECT_EQ(writer.GetBlockCount(), 4u);
    writer.UnlockCacheBlock(3);
    writer.CompleteWriting(300);
    EXPECT_EQ(writer.GetBlockCount(), 2u);
    EXPECT_EQ(writer.GetFileLength(), 300u);
    NerraTest::LogCapture log;
    EXPECT_EQ(writer.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(log.HasError("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}
