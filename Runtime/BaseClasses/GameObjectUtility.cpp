#include "Runtime/BaseClasses/GameObjectUtility.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <vector>

Nerra::Component* AddComponentUnchecked(Nerra::GameObject& gameObject, int classID, MonoClass* scriptClass,
    std::string* error)
{
    return ProduceAndAttachComponent(gameObject, classID, scriptClass, error);
}

Nerra::Component* ProduceAndAttachComponent(Nerra::GameObject& gameObject, int classID, MonoClass* scriptClass,
    std::string* error)
{
    if (scriptClass != nullptr)
    {
        // Script behaviours need the script host.
        if (error)
            *error = FormatString("Can't add component because the component '%s' can't be produced.",
                Object::ClassIDToName(classID));
        return nullptr;
    }
    Object* object = IsDerivedFrom(classID, ClassID::Component)
        ? Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault)
        : nullptr;
    if (object == nullptr)
    {
        if (error)
            *error = FormatString("Can't add component because the component '%s' can't be produced.",
                Object::ClassIDToName(classID));
        return nullptr;
    }
    Nerra::Component* component = static_cast<Nerra::Component*>(object);
    component->Reset();
    gameObject.AttachComponent(*component);
    component->Reset();
    component->ResetToContextDefaults();
    component->AwakeAfterLoad(4);
    return component;
}

void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, int parameterType, int value)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID::GameObject, &ids, true);
    std::vector<int> active;
    for (int id : ids)
    {
        Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(Object::FindLoadedObject(id));
        if (gameObject != nullptr && gameObject->IsActive())
            active.push_back(id);
    }
    for (int id : active)
    {
        Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(Object::FindLoadedObject(id));
        if (gameObject == nullptr || !gameObject->IsActive())
            continue;
        MessageData data(parameterType, value);
        gameObject->SendMessage(message, data);
    }
}
