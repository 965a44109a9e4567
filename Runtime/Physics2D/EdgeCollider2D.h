#pragma once
// A 2D line of segments, closed into a loop when its last point comes back to the first. It collides on both
// sides, smoothly over the joints: two one-sided Box2D chains with ghost vertices, one per face.

#include "Runtime/Physics2D/Collider2D.h"

class EdgeCollider2D : public Collider2D
{
public:
    static constexpr int kClassID = ClassID::EdgeCollider2D;

    explicit EdgeCollider2D(MemoryLabel label) : Collider2D(label), m_Points(kMemPhysics) {}

    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void ResetToContextDefaults() override;
    void Create(Rigidbody2D* ignoredRigidbody) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Collider2D::Transfer(transfer);
        transfer.Transfer(m_Points, "m_Points", 0x200000);
    }
    NERRA_DECLARE_OBJECT_TRANSFERS

    // Fewer than 2 points are refused (false); else the points are replaced and the collider rebuilt.
    bool SetPoints(const Vector2f* points, size_t count);
    const dynamic_array<Vector2f>& GetPoints() const { return m_Points; }

protected:
    // Every segment's fixture is filtered again.
    void RefilterFixtures() override;

private:
    dynamic_array<Vector2f> m_Points;
};
