#pragma once
// A 2D circle: radius and center in the collider's space; the radius scales with the larger axis.

#include "Runtime/Physics2D/Collider2D.h"

class CircleCollider2D : public Collider2D
{
public:
    static constexpr int kClassID = ClassID::CircleCollider2D;

    explicit CircleCollider2D(MemoryLabel label) : Collider2D(label), m_Radius(0) {}

    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void CheckConsistency() override;
    void ResetToContextDefaults() override;
    void Create(Rigidbody2D* ignoredRigidbody) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Collider2D::Transfer(transfer);
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Center, "m_Center", 0x200000);
    }
    NERRA_DECLARE_OBJECT_TRANSFERS

    float m_Radius;
    Vector2f m_Center;
};
