/*
 * Keeps a behaviour's membership in the update lists equal to being enabled on an active game
 * object, recomputed after loading and on enabling, and dropped on deactivation.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Behaviour, "Behaviour")

void Behaviour::AwakeAfterLoad(int awakeMode)
{
    Nerra::Component::AwakeAfterLoad(awakeMode);
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    UpdateEnabledState(gameObject != nullptr && gameObject->IsActive());
}

void Behaviour::Deactivate(Nerra::DeactivateReason)
{
    if (m_AddedToManager)
    {
        m_AddedToManager = 0;
        RemoveFromManager();
    }
}

void Behaviour::SetEnabled(bool enabled)
{
    if (GetEnabled() == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    UpdateEnabledState(gameObject != nullptr && gameObject->IsActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    if (active && m_Enabled && !m_AddedToManager)
    {
        // The flag changes before the virtual call, so a nested UpdateEnabledState already sees
        // the new membership and does not join twice.
        m_AddedToManager = 1;
        AddToManager();
    }
    else if (m_AddedToManager && (!active || !m_Enabled))
    {
        m_AddedToManager = 0;
        RemoveFromManager();
    }
}
