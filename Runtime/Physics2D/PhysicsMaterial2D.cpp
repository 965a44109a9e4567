#include "Runtime/Physics2D/PhysicsMaterial2D.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(PhysicsMaterial2D, "PhysicsMaterial2D")

PhysicsMaterial2D::PhysicsMaterial2D(MemoryLabel label) : NamedObject(label), friction(0.4f), bounciness(0) {}

void PhysicsMaterial2D::Reset()
{
    NamedObject::Reset();
    friction = 0.4f;
    bounciness = 0;
}

void PhysicsMaterial2D::CheckConsistency()
{
    NamedObject::CheckConsistency();
    // Written so that NaN fails both tests and stays; the world combines what it is given.
    if (friction < 0)
        friction = 0;
    else if (friction > kMaxFriction)
        friction = kMaxFriction;
    if (bounciness < 0)
        bounciness = 0;
    else if (bounciness > 1)
        bounciness = 1;
}
