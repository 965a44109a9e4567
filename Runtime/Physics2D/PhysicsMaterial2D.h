#pragma once
// The asset that gives a 2D collider its friction and bounciness.

#include "Runtime/BaseClasses/NamedObject.h"

class PhysicsMaterial2D : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::PhysicsMaterial2D;
    static constexpr float kMaxFriction = 100000.0f;

    explicit PhysicsMaterial2D(MemoryLabel label);

    int GetClassID() const override { return kClassID; }
    void Reset() override;
    // Friction into 0..100000, bounciness into 0..1.
    void CheckConsistency() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    float friction;
    float bounciness;
};

template<class TransferFunction>
void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(friction, "friction", 0x800);
    transfer.Transfer(bounciness, "bounciness", 0x800);
}
