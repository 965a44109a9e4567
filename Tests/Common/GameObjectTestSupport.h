#pragma once
// Game objects for tests: the message tables built once per program, a recording stand-in component and
// builders of game objects with transforms (link nerra_runtime_baseclasses_classlist).

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/ObjectModelTestSupport.h"

namespace NerraTest
{
    // What recording components saw, in order, across all of them.
    struct ComponentEvent
    {
        enum Kind { kAwake, kDeactivate, kMessage, kWillDestroy } kind;
        int instanceID;
        int value;        // awake mode, deactivate reason, or the message's int payload
        std::string what; // the message name
        int activeLinked; // active game objects linked when it happened
    };

    inline std::vector<ComponentEvent>& ComponentEvents()
    {
        static std::vector<ComponentEvent> events;
        return events;
    }

    inline int CountLinkedActiveObjects()
    {
        Nerra::ActiveGameObjectLists& lists = Nerra::GameObject::GetActiveGameObjectLists();
        int count = 0;
        for (Nerra::GameObjectListNode* head : { &lists.tagged, &lists.untagged })
            for (Nerra::GameObjectListNode* node = head->next; node != head; node = node->next)
                ++count;
        return count;
    }

    // A component of a test class (registered by EnsureGameObjectModel without a factory). It takes
    // "OnTransformChanged", "OnDidAddComponent", "OnLayersChanged", "OnDidModifyMesh",
    // "OnDidModifyMeshBounds", "OnPostRender", "OnControllerColliderHit", "OnTerrainChanged" and the three
    // master-server events; with
    // removeSelfOnMessage set, it detaches itself when it receives "OnDidModifyMesh".
    class RecordingComponent : public Nerra::Component
    {
    public:
        static constexpr int kClassID = 226;
        explicit RecordingComponent(MemoryLabel label) : Nerra::Component(label) {}
        int GetClassID() const override { return kClassID; }

        void AwakeAfterLoad(int mode) override
        {
            Nerra::Component::AwakeAfterLoad(mode);
            Record(ComponentEvent::kAwake, mode, "");
        }
        void Deactivate(Nerra::DeactivateReason reason) override
        {
            Record(ComponentEvent::kDeactivate, reason, "");
            if (onDeactivate)
                onDeactivate(*this);
        }
        void WillDestroyComponent() override { Record(ComponentEvent::kWillDestroy, 0, ""); }
        // The message bits a script with those methods would add to its game object's mask.
        uint32_t GetSupportedMessages() override { return supportedMessages; }

        void Record(ComponentEvent::Kind kind, int value, const char* what)
        {
            ComponentEvents().push_back({ kind, GetInstanceID(), value, what, CountLinkedActiveObjects() });
        }

        static void OnMessage(Object* receiver, int messageID, MessageData& data)
        {
            RecordingComponent& self = *static_cast<RecordingComponent*>(receiver);
            const char* name = GetMessageHandler().MessageIDToName(messageID);
            self.Record(ComponentEvent::kMessage, data.type == MessageIdentifier::kIntParameter ? int(data.data) : 0,
                name);
            if (self.onPostRender && messageID == Messages::kOnPostRender.messageID)
                self.onPostRender(self);
            if (self.onMessage)
                self.onMessage(self, messageID, data);
            if (self.removeSelfOnMessage && messageID == Messages::kOnDidModifyMesh.messageID)
            {
                Nerra::GameObject& owner = self.GetGameObject();
                owner.DetachComponentAt(owner.FindComponentIndex(&self));
            }
        }

        bool removeSelfOnMessage = false;
        uint32_t supportedMessages = 0;
        void (*onDeactivate)(RecordingComponent&) = nullptr;
        // Called with each "OnPostRender" it takes, after recording it.
        void (*onPostRender)(RecordingComponent&) = nullptr;
        // Called with every message it takes, after recording it.
        void (*onMessage)(RecordingComponent&, int messageID, MessageData& data) = nullptr;
    };

    // The object model, the message registry with the recording component's handlers and the built tables,
    // set up once per test program.
    inline void EnsureGameObjectModel()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        EnsureObjectModel();
        if (Object::FindClassRecord(RecordingComponent::kClassID) == nullptr)
        {
            Object::RegisterClass(RecordingComponent::kClassID, ClassID::Component, "RecordingComponent",
                int(sizeof(RecordingComponent)), nullptr, false);
            // Rebuilds the derivation matrix with it.
            CallRegisterClassCallbacks();
        }
        InitializeMessageRegistry();
        CallInitClassCallbacks();
        RegisterMessageHandler(RecordingComponent::kClassID, Messages::kOnTransformChanged,
            &RecordingComponent::OnMessage, MessageIdentifier::kIntParameter);
        RegisterMessageHandler(RecordingComponent::kClassID, Messages::kOnDidAddComponent,
            &RecordingComponent::OnMessage, ClassID::Component);
        RegisterMessageHandler(RecordingComponent::kClassID, Messages::kOnLayersChanged,
            &RecordingComponent::OnMessage, 0);
        RegisterMessageHandler(RecordingComponent::kClassID, Messages::kOnDidModifyMesh,
            &RecordingComponent::OnMessage, 0);
        RegisterMessageHandler(RecordingComponent::kClassID, Messages::kOnDidModifyMeshBounds,
            &RecordingComponent::OnMessage, 0);
        // A camera sends it to its game object once its render loop has drawn.
        RegisterMessageHandler(RecordingComponent::kClassID, Messages::kOnPostRender, &RecordingComponent::OnMessage, 0);
        RegisterMessageHandler(RecordingComponent::kClassID, Messages::kOnRectTransformDimensionsChange,
            &RecordingComponent::OnMessage, 0);
        RegisterMessageHandler(RecordingComponent::kClassID, Messages::kOnRectTransformRemoved,
            &RecordingComponent::OnMessage, 0);
        // A body's write-back sends it with the linear velocity to objects whose mask has bit 0x20.
        RegisterMessageHandler(RecordingComponent::kClassID, Messages::kOnDidVelocityChange,
            &RecordingComponent::OnMessage, Messages::kOnDidVelocityChange.parameterClassID);
        // A character controller's move sends it for each shape it touched.
        RegisterMessageHandler(RecordingComponent::kClassID, Messages::kOnControllerColliderHit,
            &RecordingComponent::OnMessage, Messages::kOnControllerColliderHit.parameterClassID);
        for (const MessageIdentifier* message : { &Messages::kOnMasterServerEvent,
                 &Messages::kOnFailedToConnectToMasterServer, &Messages::kOnDisconnectedFromMasterServer,
                 &Messages::kOnTerrainChanged })
            RegisterMessageHandler(RecordingComponent::kClassID, *message, &RecordingComponent::OnMessage,
                MessageIdentifier::kIntParameter);
        CallPostInitClassCallbacks();
        BuildMessageTables();
    }

    // A recording component on the game object whose callback sees each "OnPostRender" the object takes
    // (a camera there sends it once its render loop has drawn); destroyed with the game object.
    inline RecordingComponent& WatchPostRender(Nerra::GameObject& gameObject, void (*onPostRender)(RecordingComponent&))
    {
        RecordingComponent* watcher = NewObject<RecordingComponent>();
        gameObject.AttachComponent(*watcher);
        watcher->onPostRender = onPostRender;
        return *watcher;
    }

    // A game object with a Transform, made as code makes one; active unless told otherwise.
    inline Nerra::GameObject* NewGameObject(const char* name, bool active = true)
    {
        Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(
            Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        gameObject->SetName(name);
        AddComponentUnchecked(*gameObject, ClassID::Transform, nullptr, nullptr);
        gameObject->AwakeAfterLoad(4);
        if (active)
            gameObject->Activate();
        return gameObject;
    }

    inline Transform& TransformOf(Nerra::GameObject& gameObject)
    {
        return *gameObject.GetTransformPtr();
    }

    inline RecordingComponent* AddRecorder(Nerra::GameObject& gameObject)
    {
        RecordingComponent* component = NewObject<RecordingComponent>();
        gameObject.AttachComponent(*component);
        return component;
    }

    // Deletes a game object, its components and its subtree without the destruction rules.
    inline void DeleteHierarchy(Nerra::GameObject* gameObject)
    {
        if (gameObject == nullptr)
            return;
        if (Transform* transform = gameObject->GetTransformPtr())
        {
            while (transform->GetChildrenCount() > 0)
            {
                Transform* child = transform->GetChild(0);
                transform->GetChildrenInternal().erase(transform->GetChildrenInternal().begin());
                if (child != nullptr)
                    DeleteHierarchy(child->GetGameObjectPtr());
            }
            transform->RemoveFromParentList();
        }
        while (gameObject->GetComponentCount() > 0)
        {
            Nerra::Component* component = gameObject->GetComponentPtrAtIndex(0);
            gameObject->DetachComponentAt(0);
            DeleteObject(component);
        }
        DeleteObject(gameObject);
    }

    // Game objects a test made; on destruction the hierarchies of those still alive are deleted, each from
    // its root once.
    class OwnedGameObjects
    {
    public:
        ~OwnedGameObjects() { DeleteAll(); }
        Nerra::GameObject* Add(Nerra::GameObject* gameObject)
        {
            m_IDs.push_back(gameObject->GetInstanceID());
            return gameObject;
        }
        void DeleteAll()
        {
            for (int id : m_IDs)
            {
                Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(Object::FindLoadedObject(id));
                if (gameObject == nullptr)
                    continue;
                Transform* transform = gameObject->GetTransformPtr();
                Transform* root = transform ? transform->GetRoot() : nullptr;
                DeleteHierarchy(root && root->GetGameObjectPtr() ? root->GetGameObjectPtr() : gameObject);
            }
            m_IDs.clear();
        }

    private:
        std::vector<int> m_IDs;
    };
}
