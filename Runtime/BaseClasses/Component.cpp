/*
 * Lets a component answer through its owner: its name, renaming and messages go to the game object
 * when there is one. The consistency check repairs an owner whose list has lost this component.
 */
#include "Runtime/BaseClasses/Component.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Utilities/Log.h"

namespace Nerra
{
    NERRA_IMPLEMENT_OBJECT_TRANSFERS(Component, "Component")

    GameObject* Component::GetGameObjectPtr() const
    {
        return m_GameObject.Get();
    }

    void Component::AwakeAfterLoad(int)
    {
        // The returned pointer is not needed; the call makes the stored instance id resolve now
        // instead of at some later first use.
        m_GameObject.Get();
    }

    const char* Component::GetName() const
    {
        GameObject* gameObject = GetGameObjectPtr();
        return gameObject ? gameObject->GetName() : Object::ClassIDToName(GetClassID());
    }

    void Component::SetName(const char* name)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            gameObject->SetName(name);
    }

    void Component::CheckConsistency()
    {
        GameObject* gameObject = GetGameObjectPtr();
        // Without an owner there is nothing to repair, and an index other than -1 means the owner
        // already lists this component.
        if (gameObject == nullptr || gameObject->FindComponentIndex(this) != -1)
            return;
        ErrorStringObject(std::string("CheckConsistency: GameObject does not reference component ") +
                              Object::ClassIDToName(GetClassID()) + ". Fixing.",
            gameObject->GetInstanceID());
        gameObject->AttachComponent(*this);
    }

    void Component::SendMessage(const MessageIdentifier& message, MessageData& data)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            gameObject->SendMessage(message, data);
    }
}
