#include "Runtime/Animation/AnimationEventDelivery.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace
{
    AnimationEventBehaviourCall gBehaviourCall = nullptr;
}

void SetAnimationEventBehaviourCall(AnimationEventBehaviourCall call)
{
    gBehaviourCall = call;
}

AnimationEventBehaviourCall GetAnimationEventBehaviourCall()
{
    return gBehaviourCall;
}

bool FireAnimationEvent(AnimationEvent& event, AnimationState* state, Nerra::Component& component)
{
    Nerra::GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    // A handler may add or remove components: the count is read again after each call.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (gameObject->GetComponentClassIDAtIndex(i) != ClassID::MonoBehaviour || gBehaviourCall == nullptr)
            continue;
        gBehaviourCall(event, state, gameObject->GetComponentAtIndex(i));
        // A handler may have deactivated or destroyed the game object.
        if (component.GetGameObjectPtr() != gameObject)
            break;
    }
    return true;
}
