#pragma once
// The engine's object model with game objects and native messages, set up once per benchmark process.

#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"

inline void EnsureBenchGameObjectModel()
{
    static const bool done = [] {
        InitializeObjectModelRuntime();
        RunRuntimeInitCallbacks();
        RegisterAllClasses();
        InitializeMessageRegistry();
        CallInitClassCallbacks();
        CallPostInitClassCallbacks();
        BuildMessageTables();
        return true;
    }();
    (void)done;
}

// A named game object with a Transform under parent (none for a root), active unless told otherwise.
inline Nerra::GameObject* NewBenchGameObject(const char* name, Transform* parent, bool active = true)
{
    Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(
        Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName(name);
    AddComponentUnchecked(*gameObject, ClassID::Transform, nullptr, nullptr);
    gameObject->AwakeAfterLoad(4);
    if (parent != nullptr)
        gameObject->GetTransformPtr()->SetParent(parent);
    if (active)
        gameObject->Activate();
    return gameObject;
}
