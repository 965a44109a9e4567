/*
 * Exercises the destruction of components and game objects: which requests are refused with a
 * logged error, in what order a hierarchy goes, and what survives a request made in the middle of
 * a deactivation. A recorder component adds its id to a file-wide list from its destructor, so the
 * tests can read the order of deletion after the objects are gone. Its Deactivate runs a callback,
 * which lets a test call DestroyObjectChecked while a game object is changing state. SetUp empties
 * the list, because it outlives the single test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Tests/Common/BehaviourTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    std::vector<int> s_Deleted;

    // Records the order in which objects are deleted (reports a listed class without message handlers).
    class DeletionRecorder : public Nerra::Component
    {
    public:
        static constexpr int kClassID = ClassID::Rigidbody;
        explicit DeletionRecorder(MemoryLabel label) : Nerra::Component(label) {}
        ~DeletionRecorder() override { s_Deleted.push_back(id); }
        int GetClassID() const override { return kClassID; }
        void Deactivate(Nerra::DeactivateReason reason) override
        {
            if (onDeactivate)
                onDeactivate(reason);
        }
        // May be empty. The tests give it lambdas that capture locals by reference and reset it
        // before they end or go on, so no later Deactivate calls into variables that are gone.
        std::function<void(Nerra::DeactivateReason)> onDeactivate;
        int id = 0;  // the instance id, kept for the destructor (deletion clears it first)
    };

    class DestructionTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            s_Deleted.clear();
        }
        // Only roots go to the owner, because destroying a root takes its children with it.
        Nerra::GameObject* Make(const char* name, Nerra::GameObject* parent = nullptr)
        {
            Nerra::GameObject* go = NerraTest::NewGameObject(name);
            if (parent != nullptr)
                NerraTest::TransformOf(*go).SetParent(parent->GetTransformPtr());
            else
                owned.Add(go);
            return go;
        }
        DeletionRecorder* AddRecorder(Nerra::GameObject& go)
        {
            DeletionRecorder* recorder = NerraTest::NewObject<DeletionRecorder>();
            recorder->id = recorder->GetInstanceID();
            go.AttachComponent(*recorder);
            return recorder;
        }
        NerraTest::OwnedGameObjects owned;
    };
}

TEST_F(DestructionTest, ATransformCannotBeDestroyedAndRequiredComponentsCannotBeRemoved)
{
    Nerra::GameObject* go = Make("Cam");
    std::string error;
    AddComponentByName(*go, "FlareLayer", &error);
    Nerra::Component* camera = go->GetComponentExact(ClassID::Camera);
    Nerra::Component* flare = go->GetComponentExact(ClassID::FlareLayer);

    NerraTest::LogCapture log;
    DestroyObjectChecked(go->GetTransformPtr());
    EXPECT_TRUE(log.HasError("Can't destroy Transform component of 'Cam'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed."));
    // FlareLayer requires Camera, so the Camera stays as long as the FlareLayer does; the same
    // call succeeds below once the FlareLayer is gone.
    DestroyObjectChecked(camera);
    EXPECT_TRUE(log.HasError("Can't remove Camera because FlareLayer depends on it"));
    EXPECT_EQ(go->GetComponentCount(), 3);

    const int flareID = flare->GetInstanceID();
    DestroyObjectChecked(flare);
    // Looked up by an id saved beforehand, since the pointer is no longer valid after the
    // destruction.
    EXPECT_EQ(Object::FindLoadedObject(flareID), nullptr);
    DestroyObjectChecked(camera);
    EXPECT_EQ(go->GetComponentCount(), 1);
    // Still the two refusals from above: the two accepted destructions logged no error.
    EXPECT_EQ(log.Count(LogType_Error), 2u);
}

TEST_F(DestructionTest, TheImmediateDestructionLockAndActivationRefuseDestruction)
{
    Nerra::GameObject* go = Make("Locked");
    DeletionRecorder* recorder = AddRecorder(*go);
    NerraTest::LogCapture log;
    // The lock isn't tied to an object, so it must be released again or the destructions further
    // down would be refused as well.
    SetDisallowImmediateDestroy(true);
    DestroyObjectChecked(recorder);
    DestroyObjectChecked(go);
    SetDisallowImmediateDestroy(false);
    EXPECT_TRUE(log.HasError("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_TRUE(log.HasError("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_TRUE(s_Deleted.empty());

    // Destroying the game object from a component's Deactivate while it is being deactivated.
    recorder->onDeactivate = [&](Nerra::DeactivateReason) { DestroyObjectChecked(go); };
    // Deactivate reaches the recorder, whose callback asks for the destruction of the game object
    // still being deactivated; that request is refused, so go stays usable.
    go->Deactivate();
    EXPECT_TRUE(log.HasError("Cannot destroy GameObject while it is being activated or deactivated."));
    recorder->onDeactivate = nullptr;

    const int recorderID = recorder->GetInstanceID();
    DestroyObjectChecked(recorder);
    EXPECT_EQ(s_Deleted, std::vector<int>{ recorderID });
    EXPECT_EQ(go->GetComponentCount(), 1);
}

TEST_F(DestructionTest, AHierarchyIsDeletedInOneBatchDeepestFirst)
{
    Nerra::GameObject* root = Make("root");
    Nerra::GameObject* child = Make("child", root);
    Nerra::GameObject* grandchild = Make("grandchild", child);
    Nerra::GameObject* sibling = Make("sibling", root);
    const int rootRecorder = AddRecorder(*root)->GetInstanceID();
    const int childRecorder = AddRecorder(*child)->GetInstanceID();
    const int grandchildRecorder = AddRecorder(*grandchild)->GetInstanceID();
    const int siblingRecorder = AddRecorder(*sibling)->GetInstanceID();
    NerraTest::TestBehaviour* behaviour = NerraTest::AddTestBehaviour(*grandchild);
    const int ids[] = { root->GetInstanceID(), child->GetInstanceID(), grandchild->GetInstanceID(),
        sibling->GetInstanceID(), behaviour->GetInstanceID() };

    DestroyObjectChecked(root);
    // Children go before their parent and siblings in the order they were attached: under root,
    // child comes first, preceded by grandchild, then sibling, and root last.
    EXPECT_EQ(s_Deleted, (std::vector<int>{ grandchildRecorder, childRecorder, siblingRecorder, rootRecorder }));
    for (int id : ids)
        EXPECT_EQ(Object::FindLoadedObject(id), nullptr);
    NerraTest::BehaviourCalls().clear();
    GetBehaviourManager().Update();  // nothing of the destroyed hierarchy is still listed
    EXPECT_TRUE(NerraTest::BehaviourCalls().empty());
}

TEST_F(DestructionTest, DestroyingAChildLeavesTheParentIntactAndDeletesById)
{
    Nerra::GameObject* root = Make("root");
    Nerra::GameObject* child = Make("child", root);
    DestroyObjectChecked(child);
    EXPECT_EQ(NerraTest::TransformOf(*root).GetChildrenCount(), 0);

    Nerra::GameObject* loose = Make("loose");
    DeletionRecorder* recorder = AddRecorder(*loose);
    // Detached first, so the deletion by id works on a component that no game object lists.
    loose->DetachComponentAt(loose->FindComponentIndex(recorder));
    const int ids[] = { recorder->GetInstanceID(), 12345678 };
    // The second id matches no loaded object and is passed over, while the first is still deleted.
    DeleteObjectsByInstanceIDs(ids, 2);
    EXPECT_EQ(s_Deleted, std::vector<int>{ ids[0] });
}

TEST_F(DestructionTest, AChildBeingDeactivatedSurvivesItsParentAsARoot)
{
    Nerra::GameObject* root = Make("root");
    Nerra::GameObject* child = Make("child", root);
    // Owned explicitly, although it has a parent, because it outlives root and ends up as a root
    // itself.
    owned.Add(child);
    DeletionRecorder* recorder = AddRecorder(*child);
    const int rootID = root->GetInstanceID();
    bool once = false;
    recorder->onDeactivate = [&](Nerra::DeactivateReason) {
        // The guard keeps a second Deactivate from using root, which the first call has destroyed.
        if (!once)
        {
            once = true;
            DestroyObjectChecked(root);
        }
    };
    NerraTest::LogCapture log;
    // The recorder destroys root from inside this call. Root goes, but child is in the middle of
    // its deactivation, so its destruction is refused and it is cut loose from its parent and
    // kept.
    child->Deactivate();
    EXPECT_EQ(Object::FindLoadedObject(rootID), nullptr);
    ASSERT_EQ(Object::FindLoadedObject(child->GetInstanceID()), child);
    EXPECT_EQ(NerraTest::TransformOf(*child).GetParent(), nullptr);
    EXPECT_TRUE(log.HasError("Cannot destroy GameObject while it is being activated or deactivated."));
    recorder->onDeactivate = nullptr;
}
