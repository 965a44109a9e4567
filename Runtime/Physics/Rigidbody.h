#pragma once
// The simulated 3D body: one dynamic kit actor in the main scene that the colliders of its game object and
// of its children without a body of their own put their shapes into. The actor's user data is the body.
// What is here is what the colliders need of it: the actor, making sure it exists, and the mass update.

#include "Kits/PhysicsKit/NxPhysics.h"
#include "Runtime/BaseClasses/Component.h"

class Rigidbody : public Nerra::Component
{
public:
    static constexpr int kClassID = ClassID::Rigidbody;

    explicit Rigidbody(MemoryLabel label) : Nerra::Component(label) {}
    ~Rigidbody() override;

    int GetClassID() const override { return kClassID; }

    NxActor* GetActor() const { return m_Actor; }
    // Makes the kit actor in the main scene when there is none (dynamic: a moving body); it starts without
    // shapes at the body's mass.
    void Create(bool dynamic);
    // The actor's mass properties from its shapes at the body's current total mass.
    void UpdateMassDistribution();
    // 0 discrete; any other value continuous, 2 also against other moving bodies.
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    float GetMass() const { return m_Mass; }
    // Releases the actor after its colliders gave up their shapes; with reattach they are made again, each in
    // the next body up its hierarchy or static.
    void ReleaseActor(bool reattach);

private:
    NxActor* m_Actor = nullptr;
    float m_Mass = 1.0f;
    int m_CollisionDetection = 0;
};
