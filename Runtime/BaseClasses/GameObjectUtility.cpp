#include "Runtime/BaseClasses/GameObjectUtility.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/StringUtilities.h"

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
