#pragma once
// Delivery of one animation event to the script behaviours of a game object.

struct AnimationEvent;
class AnimationState;

namespace Nerra
{
    class Component;
}

// Calls the event's method on one script behaviour (class 114) of an active game object. The script
// host installs it when its behaviour class initialises and removes it at clean-up.
typedef void (*AnimationEventBehaviourCall)(AnimationEvent& event, AnimationState* state, Nerra::Component& behaviour);
void SetAnimationEventBehaviourCall(AnimationEventBehaviourCall call);
AnimationEventBehaviourCall GetAnimationEventBehaviourCall();

// Every script behaviour of component's game object, in component order, receives the event. False,
// with nothing called, when the game object is missing or not active in the hierarchy.
bool FireAnimationEvent(AnimationEvent& event, AnimationState* state, Nerra::Component& component);
