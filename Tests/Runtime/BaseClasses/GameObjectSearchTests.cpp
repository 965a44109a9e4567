/*
 * Checks how game objects are created from code and found again: by tag, as the main camera,
 * through the component hierarchy, and by a message sent to all active ones. The searches by tag
 * read the list of active tagged objects, so the tests choose the order of their SetTag calls with
 * care. The broadcast test reads who was reached from the shared event list that recording
 * components write to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Camera/Camera.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    class SearchTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureGameObjectModel(); }
        Nerra::GameObject* Make(const char* name, bool active = true)
        {
            return owned.Add(NerraTest::NewGameObject(name, active));
        }
        NerraTest::OwnedGameObjects owned;
    };
}

TEST_F(SearchTest, CreationFromCodeGivesAnActiveNamedGameObjectWithItsComponents)
{
    Nerra::GameObject* unnamed = owned.Add(CreateGameObjectForScript(nullptr));
    EXPECT_STREQ(unnamed->GetName(), "New Game Object");
    EXPECT_TRUE(unnamed->IsActive());
    EXPECT_NE(unnamed->GetTransformPtr(), nullptr);

    NerraTest::LogCapture log;
    Nerra::GameObject* withFlags =
        owned.Add(CreateGameObjectWithFlags("hidden", false, 1, "Transform", "Camera", "NoSuchClass", nullptr));
    EXPECT_FALSE(withFlags->IsActive());
    EXPECT_EQ(withFlags->GetHideFlags(), 1u);
    EXPECT_EQ(withFlags->GetComponentCount(), 2);
    EXPECT_TRUE(log.HasError("Can't add component because class 'NoSuchClass' doesn't exist!"));
}

TEST_F(SearchTest, TagSearchesSeeOnlyActiveGameObjectsInActivationOrder)
{
    Nerra::GameObject* inactive = Make("inactive", false);
    inactive->SetTag(20001);
    Nerra::GameObject* first = Make("first");
    Nerra::GameObject* second = Make("second");
    // Tagged in the reverse of their creation order, so the result shows that the order of linking
    // counts.
    second->SetTag(20001);
    first->SetTag(20001);  // re-tagging relinks at the end of the tagged list
    EXPECT_EQ(FindGameObjectWithTag(20001), second);
    std::vector<Nerra::GameObject*> found;
    FindGameObjectsWithTag(20001, found);
    EXPECT_EQ(found, (std::vector<Nerra::GameObject*>{ second, first }));
    // Tag 0 means untagged, and such objects aren't in the tagged list.
    EXPECT_EQ(FindGameObjectWithTag(0), nullptr);
}

TEST_F(SearchTest, TheMainCameraIsTheFirstEnabledCameraTaggedMainCamera)
{
    std::string error;
    Nerra::GameObject* disabledCamera = Make("disabled");
    Camera* first = static_cast<Camera*>(AddComponentByName(*disabledCamera, "Camera", &error));
    first->SetEnabled(false);
    // Tagged before the enabled camera, so the search meets this one first and has to go past it.
    disabledCamera->SetTag(5);
    Nerra::GameObject* enabledCamera = Make("enabled");
    Camera* second = static_cast<Camera*>(AddComponentByName(*enabledCamera, "Camera", &error));
    enabledCamera->SetTag(5);
    EXPECT_EQ(FindMainCamera(), second);
    second->SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), nullptr);
}

TEST_F(SearchTest, ComponentSearchesOverTheHierarchy)
{
    Nerra::GameObject* root = Make("root");
    Nerra::GameObject* child = Make("child", false);
    NerraTest::TransformOf(*child).SetParent(root->GetTransformPtr());
    std::string error;
    Nerra::Component* camera = AddComponentByName(*root, "Camera", &error);
    // The search starts at an inactive child without a camera and climbs to root.
    EXPECT_EQ(GetComponentInSelfOrParentsExact(*child, ClassID::Camera), camera);
    // Camera derives from Behaviour, so it answers a request for the base class.
    EXPECT_EQ(GetComponentInSelfOrParentsDerived(*child, ClassID::Behaviour), camera);
    EXPECT_EQ(GetComponentInSelfOrParentsExact(*child, ClassID::FlareLayer), nullptr);

    std::vector<Nerra::Component*> transforms;
    CollectComponentsInChildren(*root, false, ClassID::Transform, transforms);
    EXPECT_EQ(transforms.size(), 1u);  // the child is inactive
    transforms.clear();
    CollectComponentsInChildren(*root, true, ClassID::Transform, transforms);
    EXPECT_EQ(transforms.size(), 2u);
}

TEST_F(SearchTest, ABroadcastGoesToActiveGameObjectsByAscendingIds)
{
    Nerra::GameObject* a = Make("a");
    Nerra::GameObject* b = Make("b");
    Nerra::GameObject* c = Make("c");
    NerraTest::AddRecorder(*a);
    NerraTest::RecordingComponent* rb = NerraTest::AddRecorder(*b);
    NerraTest::RecordingComponent* rc = NerraTest::AddRecorder(*c);
    // Takes this object out of the active ones, so its recorder must not appear among the
    // receivers.
    a->Deactivate();
    // Drops the events of the setup and of the deactivation above.
    NerraTest::ComponentEvents().clear();
    MessageData data;
    SendMessageToAllActiveGameObjects(Messages::kOnLayersChanged, data);
    std::vector<int> receivers;
    for (const NerraTest::ComponentEvent& event : NerraTest::ComponentEvents())
    {
        if (event.kind == NerraTest::ComponentEvent::kMessage)
            receivers.push_back(event.instanceID);
    }
    // Run-time ids fall: the newest object (c) has the smallest id and receives first.
    EXPECT_EQ(receivers, (std::vector<int>{ rc->GetInstanceID(), rb->GetInstanceID() }));
}

TEST_F(SearchTest, ObjectToStringNamesTheEngineType)
{
    Nerra::GameObject* go = Make("Hero");
    // A component has no name of its own here and shows that of its game object.
    EXPECT_EQ(ObjectToString(go->GetTransformPtr()), "Hero (NerraEngine.Transform)");
    EXPECT_EQ(ObjectToString(go), "Hero (NerraEngine.GameObject)");
    EXPECT_EQ(ObjectToString(nullptr), "null");
}
