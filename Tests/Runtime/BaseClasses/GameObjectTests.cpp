/*
 * Covers the core of the game object: switching a hierarchy on and off, attaching and removing
 * components, messages, tags and layers, the repairs made on load, and serialization. Recording
 * components write what they are told into one shared event list, and the tests empty it after
 * their setup so that the setup isn't counted. The repair tests first damage a component list or a
 * link by hand, then call CheckConsistency and read the log and the result. Roots go to m_Owned,
 * which TearDown empties; a component left detached is deleted by the test itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"

using Nerra::GameObject;
using NerraTest::ComponentEvent;
using NerraTest::ComponentEvents;
using NerraTest::RecordingComponent;

namespace
{
    class GameObjectTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            ComponentEvents().clear();
        }
        void TearDown() override { m_Owned.DeleteAll(); }

        GameObject* Make(const char* name, bool active = true)
        {
            GameObject* gameObject = NerraTest::NewGameObject(name, active);
            m_Owned.Add(gameObject);
            return gameObject;
        }

        // A chain of depth objects, each with a recorder; element 0 is the root.
        std::vector<GameObject*> MakeChain(int depth, std::vector<RecordingComponent*>& recorders)
        {
            std::vector<GameObject*> chain;
            for (int i = 0; i < depth; ++i)
            {
                GameObject* gameObject = NerraTest::NewGameObject("Link", true);
                recorders.push_back(NerraTest::AddRecorder(*gameObject));
                if (i > 0)
                    NerraTest::TransformOf(*gameObject).SetParent(&NerraTest::TransformOf(*chain.back()));
                chain.push_back(gameObject);
            }
            // Only the root is owned, since the links below it are deleted with it. The call to
            // front needs a non-empty chain, so depth must be at least 1.
            m_Owned.Add(chain.front());
            return chain;
        }

        // Returns copies in recording order, so the result stays valid when the shared list is
        // cleared or grows.
        static std::vector<ComponentEvent> EventsOf(ComponentEvent::Kind kind)
        {
            std::vector<ComponentEvent> result;
            for (const ComponentEvent& event : ComponentEvents())
                if (event.kind == kind)
                    result.push_back(event);
            return result;
        }

        NerraTest::OwnedGameObjects m_Owned;
    };
}

TEST_F(GameObjectTest, DeactivationRunsLeavesFirstAndActivationWakesTheSubtreeInOneBatch)
{
    std::vector<RecordingComponent*> recorders;
    std::vector<GameObject*> chain = MakeChain(40, recorders);
    // Other active objects may be linked already, so the checks compare against this count instead
    // of a fixed number.
    const int linkedBefore = NerraTest::CountLinkedActiveObjects();
    ComponentEvents().clear();

    chain.front()->Deactivate();
    std::vector<ComponentEvent> deactivations = EventsOf(ComponentEvent::kDeactivate);
    ASSERT_EQ(deactivations.size(), 40u);
    for (int i = 0; i < 40; ++i)
    {
        // Deepest first: event 0 belongs to recorders[39], the last link, and event 39 to
        // recorders[0], the root.
        EXPECT_EQ(deactivations[size_t(i)].instanceID, recorders[size_t(39 - i)]->GetInstanceID()) << i;
        EXPECT_EQ(deactivations[size_t(i)].value, Nerra::kNormalDeactivate);
    }
    for (GameObject* gameObject : chain)
        EXPECT_FALSE(gameObject->IsActive());
    EXPECT_EQ(NerraTest::CountLinkedActiveObjects(), linkedBefore - 40);

    ComponentEvents().clear();
    chain.front()->Activate();
    std::vector<ComponentEvent> awakes = EventsOf(ComponentEvent::kAwake);
    ASSERT_EQ(awakes.size(), 40u);
    for (const ComponentEvent& awake : awakes)
    {
        EXPECT_EQ(awake.value, 8);
        // Every object of the subtree was linked before the first component woke.
        EXPECT_EQ(awake.activeLinked, linkedBefore);
    }
    EXPECT_TRUE(chain.back()->IsActive());
}

TEST_F(GameObjectTest, InactiveOnlyThroughTheParentTellsNoComponentAndActivationThereWakesNothing)
{
    GameObject* parent = Make("Parent");
    GameObject* child = NerraTest::NewGameObject("Child");
    RecordingComponent* recorder = NerraTest::AddRecorder(*child);
    NerraTest::TransformOf(*child).SetParent(&NerraTest::TransformOf(*parent));
    parent->Deactivate();
    ComponentEvents().clear();

    // The child is inactive through its parent already, so this clears only its own flag and there
    // is no change to tell its component about.
    child->Deactivate();
    EXPECT_FALSE(child->IsSelfActive());
    EXPECT_TRUE(ComponentEvents().empty());

    // The own flag is set again, but with the parent inactive the child stays inactive and nothing
    // wakes.
    child->Activate();
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_FALSE(child->IsActive());
    EXPECT_TRUE(EventsOf(ComponentEvent::kAwake).empty());

    parent->Activate();
    std::vector<ComponentEvent> awakes = EventsOf(ComponentEvent::kAwake);
    // The child's flag was restored above, so the parent's activation wakes its recorder, exactly
    // once.
    ASSERT_EQ(awakes.size(), 1u);
    EXPECT_EQ(awakes[0].instanceID, recorder->GetInstanceID());
}

TEST_F(GameObjectTest, ActivationWakesComponentsInListOrderChildrenFirstWhateverTheirIds)
{
    // Made in one order and listed in another, so neither ascending nor descending ids give the list.
    GameObject* parent = Make("Parent", false);
    GameObject* child = NerraTest::NewGameObject("Child");
    NerraTest::TransformOf(*child).SetParent(&NerraTest::TransformOf(*parent));
    RecordingComponent* a = NerraTest::NewObject<RecordingComponent>();
    RecordingComponent* b = NerraTest::NewObject<RecordingComponent>();
    RecordingComponent* c = NerraTest::NewObject<RecordingComponent>();
    RecordingComponent* d = NerraTest::NewObject<RecordingComponent>();
    parent->AttachComponent(*b);
    parent->AttachComponent(*a);
    parent->AttachComponent(*c);
    child->AttachComponent(*d);
    ComponentEvents().clear();

    parent->SetActive(true);
    std::vector<int> woken;
    for (const ComponentEvent& event : EventsOf(ComponentEvent::kAwake))
    {
        EXPECT_EQ(event.value, 8);
        woken.push_back(event.instanceID);
    }
    // The child's component comes first, then the parent's list as attached: b, a, c.
    EXPECT_EQ(woken, (std::vector<int>{ d->GetInstanceID(), b->GetInstanceID(), a->GetInstanceID(),
                         c->GetInstanceID() }));
}

TEST_F(GameObjectTest, AttachingWakesByActivityAndAnnouncesTheNewComponentToAll)
{
    struct Case
    {
        bool active;
        int mode;
    };
    // An awake event carries its mode in value: 8 on an active holder, 0 on an inactive one. The
    // component gets its awake call in both cases.
    for (Case c : { Case{ true, 8 }, Case{ false, 0 } })
    {
        GameObject* gameObject = Make("Holder", c.active);
        RecordingComponent* first = NerraTest::AddRecorder(*gameObject);
        ComponentEvents().clear();
        RecordingComponent* second = NerraTest::AddRecorder(*gameObject);

        std::vector<ComponentEvent> events = ComponentEvents();
        ASSERT_EQ(events.size(), 3u) << c.active;
        EXPECT_EQ(events[0].kind, ComponentEvent::kAwake);
        EXPECT_EQ(events[0].value, c.mode);
        EXPECT_EQ(events[0].instanceID, second->GetInstanceID());
        // The announcement goes out after the awake call and in list order. The new component is
        // listed by then, so it hears of itself too.
        EXPECT_EQ(events[1].what, "OnDidAddComponent");
        EXPECT_EQ(events[1].instanceID, first->GetInstanceID());
        EXPECT_EQ(events[2].what, "OnDidAddComponent");
        EXPECT_EQ(events[2].instanceID, second->GetInstanceID());
        EXPECT_EQ(second->GetGameObjectPtr(), gameObject);
        // Transform derives from Component and is listed first, so it is the match returned; the
        // count of 3 below is the Transform and both recorders.
        EXPECT_EQ(gameObject->GetComponentDerived(ClassID::Component), gameObject->GetTransformPtr());
        EXPECT_EQ(gameObject->GetComponentExact(NerraTest::RecordingComponent::kClassID), first);
        EXPECT_EQ(gameObject->CountComponentsDerivedFrom(ClassID::Component), 3);
    }
}

TEST_F(GameObjectTest, SetActiveFromADeactivateCallbackIsRefusedAsReentry)
{
    GameObject* gameObject = Make("Reentrant");
    RecordingComponent* recorder = NerraTest::AddRecorder(*gameObject);
    // Asks for activation while SetActive(false) is still running on the same object.
    recorder->onDeactivate = [](RecordingComponent& self) { self.GetGameObject().SetActive(true); };
    ComponentEvents().clear();
    NerraTest::LogCapture log;

    gameObject->SetActive(false);
    EXPECT_TRUE(log.HasError("GameObject is already being activated or deactivated."));
    EXPECT_EQ(EventsOf(ComponentEvent::kDeactivate).size(), 1u);
    EXPECT_TRUE(EventsOf(ComponentEvent::kAwake).empty());
    // The mark of a running change is gone once the outer call returns, in spite of the refused
    // call inside it.
    EXPECT_FALSE(gameObject->IsActivating());
}

TEST_F(GameObjectTest, LayerRangeAndTagListsAndTheLayersChangedMessage)
{
    GameObject* first = Make("First");
    GameObject* second = Make("Second");
    NerraTest::AddRecorder(*first);
    ComponentEvents().clear();
    {
        NerraTest::LogCapture log;
        // 32 is one past the last layer. The refusal leaves the old layer in place and sends no
        // message.
        first->SetLayer(32);
        EXPECT_TRUE(log.HasError("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
        EXPECT_EQ(first->GetLayer(), 0u);
        EXPECT_TRUE(EventsOf(ComponentEvent::kMessage).empty());
        first->SetLayer(31);
        EXPECT_EQ(log.Count(LogType_Error), 1u);
        EXPECT_EQ(first->GetLayer(), 31u);
    }
    ASSERT_EQ(EventsOf(ComponentEvent::kMessage).size(), 1u);
    EXPECT_EQ(EventsOf(ComponentEvent::kMessage)[0].what, "OnLayersChanged");

    Nerra::ActiveGameObjectLists& lists = GameObject::GetActiveGameObjectLists();
    // Different tags share one list, in the order they were set: second, then first. The lists are
    // circular, so previous of the list head is the tail.
    second->SetTag(5);
    first->SetTag(7);
    EXPECT_EQ(lists.tagged.previous->owner, first);   // appended at the tail
    EXPECT_EQ(lists.tagged.previous->previous->owner, second);
    first->SetTag(0);
    EXPECT_EQ(lists.untagged.previous->owner, first);
    EXPECT_EQ(lists.tagged.next->owner, second);
    // One message for layer 31 and one for each of the two tag changes of first; second has no
    // recorder, so its change leaves no event.
    EXPECT_EQ(EventsOf(ComponentEvent::kMessage).size(), 3u);
}

TEST_F(GameObjectTest, AHandlerThatRemovesItsComponentMakesTheSendSkipTheNextOne)
{
    GameObject* gameObject = Make("Skipper");
    RecordingComponent* a = NerraTest::AddRecorder(*gameObject);
    RecordingComponent* b = NerraTest::AddRecorder(*gameObject);
    RecordingComponent* c = NerraTest::AddRecorder(*gameObject);
    RecordingComponent* d = NerraTest::AddRecorder(*gameObject);
    b->removeSelfOnMessage = true;
    ComponentEvents().clear();

    MessageData data;
    // The send walks the list by index: Transform 0, a 1, b 2, c 3, d 4. When b removes itself, c
    // moves to index 2 while the walk goes on to 3, which is now d, so c misses this message.
    gameObject->SendMessage(Messages::kOnDidModifyMesh, data);
    std::vector<int> received;
    for (const ComponentEvent& event : EventsOf(ComponentEvent::kMessage))
        received.push_back(event.instanceID);
    EXPECT_EQ(received, (std::vector<int>{ a->GetInstanceID(), b->GetInstanceID(), d->GetInstanceID() }));
    EXPECT_EQ(b->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(gameObject->FindComponentIndex(c), 2);
    // Removing itself only detached the component, so no game object owns it any more and the test
    // has to delete it.
    DeleteObject(b);

    // A message no component class handles calls nothing.
    ComponentEvents().clear();
    gameObject->SendMessage(Messages::kOnBecameVisible, data);
    EXPECT_TRUE(ComponentEvents().empty());
}

TEST_F(GameObjectTest, MessageMaskFollowsTransformChangeListeners)
{
    GameObject* gameObject = Make("Listener");
    Transform& transform = NerraTest::TransformOf(*gameObject);
    EXPECT_EQ(gameObject->GetMessageMask(), 0u);
    EXPECT_FALSE(transform.HasChangeListeners());
    RecordingComponent* recorder = NerraTest::AddRecorder(*gameObject);
    // The mask starts at 0 with the Transform alone; the recorder handles the transform change
    // message, which sets this bit and makes the Transform report listeners.
    EXPECT_EQ(gameObject->GetMessageMask(), uint32_t(Nerra::kTransformChangedListener));
    EXPECT_TRUE(transform.HasChangeListeners());

    // Detaching leaves the component alive, so it is deleted separately; with it goes the listener
    // bit.
    gameObject->DetachComponentAt(gameObject->FindComponentIndex(recorder));
    DeleteObject(recorder);
    EXPECT_EQ(gameObject->GetMessageMask(), 0u);
    EXPECT_FALSE(transform.HasChangeListeners());

    // A dying object keeps mask 0.
    NerraTest::AddRecorder(*gameObject);
    gameObject->BeginDestroy();
    // The recorder is still attached, so an ordinary recompute would set the listener bit again;
    // the destroying state keeps the mask at 0.
    gameObject->RecomputeMessageMask();
    EXPECT_EQ(gameObject->GetMessageMask(), 0u);
    EXPECT_TRUE(gameObject->IsDestroying());
    EXPECT_EQ(EventsOf(ComponentEvent::kWillDestroy).size(), 1u);
}

TEST_F(GameObjectTest, ComponentNamesFollowTheirGameObject)
{
    Nerra::Component* detached = NerraTest::NewObject<Transform>();
    // Without a game object there is no name to share: the class name is returned and SetName has
    // no effect.
    EXPECT_STREQ(detached->GetName(), "Transform");
    detached->SetName("Ignored");
    EXPECT_STREQ(detached->GetName(), "Transform");
    DeleteObject(detached);

    GameObject* gameObject = Make("Before");
    RecordingComponent* recorder = NerraTest::AddRecorder(*gameObject);
    recorder->SetName("After");
    EXPECT_STREQ(gameObject->GetName(), "After");
    EXPECT_STREQ(gameObject->GetTransformPtr()->GetName(), "After");
}

TEST_F(GameObjectTest, LoadRepairMovesASecondTransformToAnOrphanAndAddsAMissingOne)
{
    GameObject* twoTransforms = Make("Twice", false);
    Transform* extra = NerraTest::NewObject<Transform>();
    extra->Reset();
    // Puts the object into a state that adding by name would refuse, with two Transforms in its
    // list.
    twoTransforms->AttachComponentSilently(*extra);
    GameObject* none = Make("None", false);
    Nerra::Component* onlyTransform = none->GetTransformPtr();
    // The Transform sits at index 0. Detaching doesn't delete it, so the pointer taken before is
    // used for that.
    none->DetachComponentAt(0);
    DeleteObject(onlyTransform);

    NerraTest::LogCapture log;
    twoTransforms->CheckConsistency();
    EXPECT_TRUE(log.HasError("Object has multiple transform components. Created dummy GameObject and added transform to it!"));
    EXPECT_EQ(twoTransforms->CountComponentsDerivedFrom(ClassID::Transform), 1);
    GameObject* orphan = extra->GetGameObjectPtr();
    ASSERT_NE(orphan, nullptr);
    // The repair created this game object, so the test must take it over for the teardown to
    // delete it.
    m_Owned.Add(orphan);
    EXPECT_STREQ(orphan->GetName(), "!! ORPHAN TRANSFORM !!");
    EXPECT_FALSE(orphan->IsSelfActive());

    none->CheckConsistency();
    EXPECT_TRUE(log.HasError("Transform component could not be found on game object. Adding one!"));
    ASSERT_NE(none->GetTransformPtr(), nullptr);
    EXPECT_EQ(none->GetTransformPtr()->GetGameObjectPtr(), none);
}

TEST_F(GameObjectTest, LoadRepairDropsDeadAndForeignComponentsAndFixesBrokenLinks)
{
    GameObject* gameObject = Make("Loaded", false);
    GameObject* other = Make("Other", false);
    RecordingComponent* foreign = NerraTest::AddRecorder(*other);
    RecordingComponent* unlinked = NerraTest::NewObject<RecordingComponent>();

    // Writing to the list directly skips the attach code, which would set the link back to the
    // game object and wake the component.
    GameObject::Container& list = const_cast<GameObject::Container&>(gameObject->GetComponentContainer());
    GameObject::ComponentPair dead;
    dead.classID = NerraTest::RecordingComponent::kClassID;
    // An id with no object behind it, like a component that could not be loaded.
    dead.component.SetInstanceID(-999998);
    list.push_back(dead);
    GameObject::ComponentPair foreignPair;
    foreignPair.classID = NerraTest::RecordingComponent::kClassID;
    // Listed here while its own link still points to other.
    foreignPair.component = foreign;
    list.push_back(foreignPair);
    GameObject::ComponentPair unlinkedPair;
    unlinkedPair.classID = NerraTest::RecordingComponent::kClassID;
    // Listed here but without a link to any game object.
    unlinkedPair.component = unlinked;
    list.push_back(unlinkedPair);

    NerraTest::LogCapture log;
    gameObject->CheckConsistency();
    EXPECT_TRUE(
        log.HasError("Component RecordingComponent could not be loaded when loading game object. Cleaning up!"));
    EXPECT_TRUE(log.HasError("Failed to load component (RecordingComponent)! Removing it!"));
    EXPECT_TRUE(log.HasError("Component (RecordingComponent) has a broken GameObject reference. Fixing!"));
    // Of the four entries the Transform and the unlinked recorder remain. A missing link is
    // repaired, but a component linked to another game object is dropped from this list.
    EXPECT_EQ(gameObject->GetComponentCount(), 2);
    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(1), unlinked);
    EXPECT_EQ(unlinked->GetGameObjectPtr(), gameObject);
    EXPECT_EQ(foreign->GetHideFlags(), 13u);
    EXPECT_EQ(foreign->GetGameObjectPtr(), other);
}

// A damaged file may list a component under another class: messages and lookups go by the listed class,
// so the repair lists it under its own (here the only transform, which would otherwise look missing).
TEST_F(GameObjectTest, LoadRepairListsAComponentUnderItsOwnClass)
{
    GameObject* gameObject = Make("Mislisted", false);
    RecordingComponent* recorder = NerraTest::AddRecorder(*gameObject);
    GameObject::Container& list = const_cast<GameObject::Container&>(gameObject->GetComponentContainer());
    ASSERT_EQ(list.size(), 2u);
    list[0].classID = NerraTest::RecordingComponent::kClassID;
    list[1].classID = ClassID::Transform;

    NerraTest::LogCapture log;
    gameObject->CheckConsistency();
    EXPECT_TRUE(log.HasError(FormatString("Component Transform is listed as class %d on its game object. Fixing!",
        int(NerraTest::RecordingComponent::kClassID))));
    // The listed classes must be corrected before the check for a missing Transform, or a second
    // one would be added.
    EXPECT_FALSE(log.HasError("Transform component could not be found on game object. Adding one!"));
    ASSERT_EQ(gameObject->GetComponentCount(), 2);
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(0), int(ClassID::Transform));
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(1), int(NerraTest::RecordingComponent::kClassID));
    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(1), recorder);
    EXPECT_EQ(gameObject->CountComponentsDerivedFrom(ClassID::Transform), 1);
}

// Listed twice (a damaged file), a component would get every message twice and be destroyed twice.
TEST_F(GameObjectTest, LoadRepairDropsAComponentListedTwice)
{
    GameObject* gameObject = Make("Twice listed", false);
    RecordingComponent* recorder = NerraTest::AddRecorder(*gameObject);
    GameObject::Container& list = const_cast<GameObject::Container&>(gameObject->GetComponentContainer());
    list.push_back(list[0]);
    list.push_back(list[1]);
    ASSERT_EQ(gameObject->GetComponentCount(), 4);

    NerraTest::LogCapture log;
    gameObject->CheckConsistency();
    EXPECT_TRUE(log.HasError("Component Transform is listed twice on its game object. Removing the copy!"));
    EXPECT_TRUE(log.HasError("Component RecordingComponent is listed twice on its game object. Removing the copy!"));
    // The later entries go and the first ones keep their index, so the Transform stays at 0 and
    // the recorder at 1.
    ASSERT_EQ(gameObject->GetComponentCount(), 2);
    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(0), gameObject->GetTransformPtr());
    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(1), recorder);
    // Destroyed once each (the sanitizers see a second deletion).
    DestroyObjectChecked(gameObject);
}

TEST_F(GameObjectTest, ComponentNotListedByItsGameObjectIsReattachedOnLoad)
{
    GameObject* gameObject = Make("Owner", false);
    RecordingComponent* component = NerraTest::NewObject<RecordingComponent>();
    // Sets only the link from the component to its game object; the game object's list doesn't
    // know of it.
    component->SetGameObjectInternal(gameObject);
    NerraTest::LogCapture log;
    // Called on the component this time, which finds itself missing from the list and is added
    // behind the Transform, at index 1.
    component->CheckConsistency();
    EXPECT_TRUE(log.HasError("CheckConsistency: GameObject does not reference component RecordingComponent. Fixing."));
    EXPECT_EQ(gameObject->FindComponentIndex(component), 1);
}

TEST_F(GameObjectTest, TransfersCarryComponentsUnlessCopyingOntoAnotherObject)
{
    GameObject* source = Make("Source", false);
    source->SetLayer(9);
    source->SetTag(3);
    RecordingComponent* recorder = NerraTest::AddRecorder(*source);

    // Flags 0 carry the component list through the buffer, while kInMemoryCopy leaves it out.
    for (uint32_t flags : { 0u, uint32_t(kInMemoryCopy) })
    {
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        WriteObjectToBuffer(*source, buffer, flags);
        GameObject* read = static_cast<GameObject*>(
            Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        m_Owned.Add(read);
        ReadObjectFromBuffer(*read, buffer, flags);
        EXPECT_STREQ(read->GetName(), "Source");
        EXPECT_EQ(read->GetLayer(), 9u);
        EXPECT_EQ(read->GetTag(), 3);
        EXPECT_FALSE(read->IsSelfActive());
        // A produced game object starts without even a Transform, so the count of 0 in the other
        // case shows that no component was transferred.
        if (flags == 0)
        {
            ASSERT_EQ(read->GetComponentCount(), 2);
            // The pointer is read as an id and resolved on first access, so this check has to come
            // before GetComponentPtrAtIndex finds the recorder.
            EXPECT_FALSE(read->GetComponentContainer()[1].component.IsResolved());
            EXPECT_EQ(read->GetComponentClassIDAtIndex(1), NerraTest::RecordingComponent::kClassID);
            EXPECT_EQ(read->GetComponentPtrAtIndex(1), recorder);
            // Shared with the source: keep the teardown from deleting them twice.
            const_cast<GameObject::Container&>(read->GetComponentContainer()).clear();
        }
        else
            EXPECT_EQ(read->GetComponentCount(), 0);
    }

    TypeTree tree;
    GenerateTypeTree(*source, tree);
    EXPECT_EQ(tree.typeName, "GameObject");
    EXPECT_EQ(tree.version, 4);
    const TypeTree* components = FindFieldByPath(tree, "m_Component");
    ASSERT_NE(components, nullptr);
    EXPECT_EQ(components->typeName, "vector");
    EXPECT_EQ(components->metaFlags & 0x10041u, 0x10041u);
    const TypeTree* second = FindFieldByPath(tree, "m_Component.Array.data.second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->typeName, "PPtr<Component>");
    ASSERT_NE(FindFieldByPath(tree, "m_Tag"), nullptr);
    EXPECT_EQ(FindFieldByPath(tree, "m_Tag")->typeName, "UInt16");
    // Generated for an in-memory copy, the tree lacks the component field, in line with the empty
    // list read above.
    GenerateTypeTree(*source, tree, kInMemoryCopy);
    EXPECT_EQ(FindFieldByPath(tree, "m_Component"), nullptr);
}
