#pragma once
// 2D polygons of any outline, cut into convex pieces of at most 8 vertices; paths inside others are holes.

#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Sprites/PolygonPaths.h"

class PolygonColliderBase2D : public Collider2D
{
public:
    static constexpr int kClassID = ClassID::PolygonColliderBase2D;

    explicit PolygonColliderBase2D(MemoryLabel label) : Collider2D(label) {}

    int GetClassID() const override { return kClassID; }
    void Create(Rigidbody2D* ignoredRigidbody) override;
    virtual const Nerra::PolygonPaths& GetPolygon() const = 0;
};

class PolygonCollider2D : public PolygonColliderBase2D
{
public:
    static constexpr int kClassID = ClassID::PolygonCollider2D;

    explicit PolygonCollider2D(MemoryLabel label) : PolygonColliderBase2D(label) {}

    int GetClassID() const override { return kClassID; }
    // One path: the regular pentagon of radius 1 at the origin.
    void Reset() override;
    // The sprite's outline when the object shows one, else a pentagon over the visible bounds.
    void ResetToContextDefaults() override;
    const Nerra::PolygonPaths& GetPolygon() const override { return m_Poly; }
    Nerra::PolygonPaths& GetPaths() { return m_Poly; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        PolygonColliderBase2D::Transfer(transfer);
        transfer.Transfer(m_Poly, "m_Poly");
    }
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    Nerra::PolygonPaths m_Poly;
};
