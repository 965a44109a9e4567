#pragma once
// The Animators updated every frame, in two lists (with the frame and at the physics rate), and the
// four player-loop phases that evaluate and write them.

#include "Runtime/Allocator/dynamic_array.h"

class Animator;

class AnimatorManager
{
public:
    AnimatorManager();
    virtual ~AnimatorManager();

    virtual void FixedEvaluate();
    virtual void FixedWrite();
    virtual void Evaluate();
    virtual void Write();

    // Makes the singleton and installs its phases in the player loop's hooks.
    static void Create();
    static void Destroy();

    // Only an enabled Animator of an active game object with a controller joins, the list of its
    // update mode; a removal moves the last entry into the freed place.
    void AddAnimator(Animator& animator);
    void RemoveAnimator(Animator& animator);

    const dynamic_array<Animator*>& GetAnimators() const { return m_Animators; }
    const dynamic_array<Animator*>& GetPhysicsAnimators() const { return m_PhysicsAnimators; }

private:
    dynamic_array<Animator*> m_Animators;
    dynamic_array<Animator*> m_PhysicsAnimators;
};

// Null before the Animator class is initialised and after its cleanup.
AnimatorManager* GetAnimatorManager();
