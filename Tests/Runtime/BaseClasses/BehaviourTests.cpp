/*
 * Checks when a behaviour sits on a manager's list, in what order a pass calls the members, and
 * how a pass copes with callbacks that disable, add or destroy behaviours while it runs. The test
 * behaviours report to one shared call log, which the fixture empties before each test and Pass
 * empties again before running a manager, so a returned id list describes a single pass. The last
 * two tests run no pass: one drives a local manager with bare list nodes, the other inspects the
 * serialized layout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Tests/Common/BehaviourTestSupport.h"

using NerraTest::AddTestBehaviour;
using NerraTest::BehaviourCalls;
using NerraTest::TestBehaviour;

namespace
{
    class BehaviourTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            BehaviourCalls().clear();
        }

        Nerra::GameObject* Make(const char* name, bool active = true)
        {
            return owned.Add(NerraTest::NewGameObject(name, active));
        }

        // The ids called by one pass of a manager, in order; every call is of the manager's method.
        std::vector<int> Pass(BaseBehaviourManager& manager, const char* method = "Update")
        {
            BehaviourCalls().clear();
            manager.Update();
            std::vector<int> ids;
            for (const NerraTest::BehaviourCall& call : BehaviourCalls())
            {
                // A wrong method is recorded without leaving the loop, so the caller still gets
                // the full id list to compare.
                EXPECT_EQ(call.what, method);
                ids.push_back(call.instanceID);
            }
            return ids;
        }

        NerraTest::OwnedGameObjects owned;
    };
}

TEST_F(BehaviourTest, MembershipFollowsTheEnabledFlagAndTheGameObjectsActivity)
{
    Nerra::GameObject* go = Make("b");
    TestBehaviour* b = AddTestBehaviour(*go);
    EXPECT_TRUE(b->IsAddedToManager());
    EXPECT_EQ(b->addCount, 1);

    b->SetEnabled(true);
    EXPECT_EQ(b->addCount, 1);  // unchanged value: nothing happens

    b->SetEnabled(false);
    EXPECT_FALSE(b->IsAddedToManager());
    EXPECT_FALSE(b->updateNode.IsInList());
    EXPECT_EQ(b->removeCount, 1);

    // b is already off the list here, so this must not count as a second removal: removeCount
    // stays at 1 and reaches 2 only at the later Deactivate.
    go->Deactivate();
    b->SetEnabled(true);
    EXPECT_TRUE(b->GetEnabled());
    EXPECT_FALSE(b->IsAddedToManager());  // inactive game object: enabled, but joined nowhere

    // The flag was set while the object was inactive, so activation alone does the joining.
    // addCount going from 1 to 2 also shows that the earlier SetEnabled(true) added nothing.
    go->Activate();
    EXPECT_TRUE(b->IsAddedToManager());
    EXPECT_EQ(b->addCount, 2);

    go->Deactivate();
    EXPECT_FALSE(b->IsAddedToManager());
    EXPECT_EQ(b->removeCount, 2);
    EXPECT_EQ(Pass(GetBehaviourManager()), std::vector<int>{});
}

TEST_F(BehaviourTest, ABehaviourWithoutAGameObjectJoinsNothing)
{
    TestBehaviour* b = NerraTest::NewObject<TestBehaviour>();
    b->AwakeAfterLoad(0);
    EXPECT_FALSE(b->IsAddedToManager());
    // Going through false first makes the following true a real change, so the refusal to join
    // cannot be explained by an unchanged value.
    b->SetEnabled(false);
    b->SetEnabled(true);
    EXPECT_FALSE(b->IsAddedToManager());
    DeleteObject(b);
}

TEST_F(BehaviourTest, PassesRunByExecutionOrderThenJoiningOrderInEveryManager)
{
    Nerra::GameObject* go = Make("orders");
    // The behaviours join with orders 100, 0, -100, 0, so joining order alone would give the wrong
    // answer. Sorting gives -100, 0, 0, 100, and the tie at 0 goes to middle1 because it joined
    // before middle2.
    TestBehaviour* late = AddTestBehaviour(*go, 100, true, true, true);
    TestBehaviour* middle1 = AddTestBehaviour(*go, 0, true, true, true);
    TestBehaviour* early = AddTestBehaviour(*go, -100, true, true, true);
    TestBehaviour* middle2 = AddTestBehaviour(*go, 0, true, true, true);
    const std::vector<int> expected = { early->GetInstanceID(), middle1->GetInstanceID(), middle2->GetInstanceID(),
        late->GetInstanceID() };
    const std::pair<BaseBehaviourManager*, const char*> managers[] = { { &GetBehaviourManager(), "Update" },
        { &GetFixedBehaviourManager(), "FixedUpdate" }, { &GetLateBehaviourManager(), "LateUpdate" } };
    for (const auto& [manager, method] : managers)
    {
        EXPECT_EQ(Pass(*manager, method), expected);
        EXPECT_EQ(Pass(*manager, method), expected);  // positions kept from pass to pass
    }
    // Membership of the three managers above puts nothing on this one's list.
    EXPECT_EQ(Pass(GetUpdateManager()), std::vector<int>{});
}

TEST_F(BehaviourTest, ChangesDuringAPassTakeEffectAsThePassRulesSay)
{
    Nerra::GameObject* go = Make("changes");
    TestBehaviour* a = AddTestBehaviour(*go);
    TestBehaviour* b = AddTestBehaviour(*go);
    TestBehaviour* c = AddTestBehaviour(*go);
    GetBehaviourManager().Update();  // integrate

    // a disables b (later in the list): b is skipped. c disables and re-enables itself: it leaves, rejoins
    // the pending list and is called once in this pass only.
    TestBehaviour* added = nullptr;
    // The callback captures locals by reference and adds two behaviours on every call, so it has
    // to be cleared before the next pass, or that pass would find more than four members.
    a->onUpdate = [&](TestBehaviour&) {
        b->SetEnabled(false);
        added = AddTestBehaviour(*go, 0);
        AddTestBehaviour(*go, 50);  // a new, later order holds only pending nodes
    };
    c->onUpdate = [](TestBehaviour& self) {
        self.SetEnabled(false);
        self.SetEnabled(true);
    };
    std::vector<int> ids = Pass(GetBehaviourManager());
    // Only a and c remain: b was taken off before its turn, c's rejoined node waits for the next
    // pass, and so do both behaviours that a added.
    EXPECT_EQ(ids, (std::vector<int>{ a->GetInstanceID(), c->GetInstanceID() }));
    a->onUpdate = nullptr;
    c->onUpdate = nullptr;

    // Next pass: the joined behaviours run after those that were already integrated.
    ids = Pass(GetBehaviourManager());
    // The four are a, the added one, c and the order 50 one. The added one precedes c because a's
    // callback queued it before c rejoined. The size is asserted because the indexing below relies
    // on it.
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids[0], a->GetInstanceID());
    EXPECT_EQ(ids[1], added->GetInstanceID());
    EXPECT_EQ(ids[2], c->GetInstanceID());
    EXPECT_EQ(b->CountCalls("Update"), 0);
}

TEST_F(BehaviourTest, ABehaviourDestroyedByAnEarlierOneIsNotCalled)
{
    Nerra::GameObject* go = Make("destroyer");
    TestBehaviour* a = AddTestBehaviour(*go);
    TestBehaviour* b = AddTestBehaviour(*go);
    // The id is saved now because b is a dangling pointer once the pass has run.
    const int bID = b->GetInstanceID();
    a->onUpdate = [&](TestBehaviour&) {
        // Deletion comes last, since leaving the manager and finding the component's index both
        // still need a live b.
        b->Deactivate(Nerra::kComponentIsBeingDestroyed);
        go->DetachComponentAt(go->FindComponentIndex(b));
        DeleteObject(b);
    };
    std::vector<int> ids = Pass(GetBehaviourManager());
    EXPECT_EQ(ids, std::vector<int>{ a->GetInstanceID() });
    EXPECT_EQ(Object::FindLoadedObject(bID), nullptr);
    a->onUpdate = nullptr;
}

TEST_F(BehaviourTest, AnExecutionOrderAllocatesOnlyOnFirstUse)
{
    FixedBehaviourManager manager;
    BehaviourListNode nodes[3];
    manager.AddBehaviour(nodes[0], 7);
    manager.AddBehaviour(nodes[1], 7);
    manager.AddBehaviour(nodes[2], -3);
    // Three nodes but only two distinct orders, 7 and -3, so the second node at 7 reuses the
    // existing entry.
    EXPECT_EQ(manager.GetExecutionOrderCount(), 2u);
    BaseBehaviourManager::RemoveBehaviour(nodes[0]);
    BaseBehaviourManager::RemoveBehaviour(nodes[0]);  // a node in no list is left alone
    EXPECT_FALSE(nodes[0].IsInList());
    manager.AddBehaviour(nodes[1], -3);  // moves from one order's list to another
    // Order 7 has now lost both its nodes, one removed and one moved, yet the count is still 2: an
    // emptied order keeps its entry.
    EXPECT_EQ(manager.GetExecutionOrderCount(), 2u);
    BaseBehaviourManager::RemoveBehaviour(nodes[1]);
    BaseBehaviourManager::RemoveBehaviour(nodes[2]);
}

TEST_F(BehaviourTest, TheEnabledFlagIsStoredAsAnAlignedByte)
{
    TypeTree tree;
    FlareLayer* b = NerraTest::NewObject<FlareLayer>();  // no fields of its own
    GenerateTypeTree(*b, tree);
    const TypeTree* enabled = FindFieldByPath(tree, "m_Enabled");
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(enabled->typeName, "UInt8");
    EXPECT_EQ(enabled->byteSize, 1);
    // Comparing with the whole mask demands both bits; a test against zero would accept either
    // one.
    EXPECT_EQ(enabled->metaFlags & 0x101u, 0x101u);
    EXPECT_NE(enabled->metaFlags & kAlignBytesFlag, 0u);
    // The flag can be expected last only because this class adds no fields after it.
    EXPECT_EQ(tree.children.back().fieldName, "m_Enabled");
    DeleteObject(b);
}
