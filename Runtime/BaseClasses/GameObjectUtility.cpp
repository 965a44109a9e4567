#include "Runtime/BaseClasses/GameObjectUtility.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Transform/Transform.h"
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

namespace
{
    constexpr uint32_t kKeepMarkHideFlag = 4;

    void DestroyGameObjectHierarchy(Nerra::GameObject& gameObject)
    {
        if (gameObject.IsSelfActive())
            gameObject.Deactivate(Nerra::kNormalDeactivate);
        if (Transform* transform = gameObject.GetTransformPtr())
        {
            while (transform->GetChildrenCount() > 0)
            {
                Transform* child = transform->GetChild(0);
                transform->GetChildrenInternal().erase(transform->GetChildrenInternal().begin());
                if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                    DestroyGameObjectHierarchy(*child->GetGameObjectPtr());
            }
            transform->RemoveFromParentList();
        }
        while (gameObject.GetComponentCount() > 0)
        {
            const int last = gameObject.GetComponentCount() - 1;
            Nerra::Component* component = gameObject.GetComponentPtrAtIndex(last);
            gameObject.DetachComponentAt(last);
            if (component != nullptr)
                DeleteObject(component);
        }
        DeleteObject(&gameObject);
    }
}

bool HasKeepMark(const Object& object)
{
    return (object.GetHideFlags() & kKeepMarkHideFlag) != 0;
}

void SetKeepMark(Object& object, bool keep)
{
    const uint32_t flags = object.GetHideFlags();
    object.SetHideFlags(keep ? (flags | kKeepMarkHideFlag) : (flags & ~kKeepMarkHideFlag));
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

void DestroyObjectChecked(Object* object)
{
    if (object == nullptr)
        return;
    if (Nerra::GameObject* gameObject = dynamic_cast<Nerra::GameObject*>(object))
    {
        DestroyGameObjectHierarchy(*gameObject);
        return;
    }
    if (Nerra::Component* component = dynamic_cast<Nerra::Component*>(object))
    {
        if (Nerra::GameObject* owner = component->GetGameObjectPtr())
        {
            if (dynamic_cast<Transform*>(component) != nullptr)
            {
                DestroyGameObjectHierarchy(*owner);
                return;
            }
            owner->DetachComponentAt(owner->FindComponentIndex(component));
        }
        DeleteObject(component);
    }
}
