#pragma once
// A 2D box: size and center in the collider's space.

#include "Runtime/Physics2D/Collider2D.h"

class BoxCollider2D : public Collider2D
{
public:
    static constexpr int kClassID = ClassID::BoxCollider2D;
    static constexpr float kMinimumSize = 1e-4f;

    explicit BoxCollider2D(MemoryLabel label) : Collider2D(label) {}

    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void CheckConsistency() override;
    // Fits the box to the game object's visible bounds.
    void ResetToContextDefaults() override;
    void Create(Rigidbody2D* ignoredRigidbody) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Collider2D::Transfer(transfer);
        transfer.Transfer(m_Size, "m_Size", 0x200000);
        transfer.Transfer(m_Center, "m_Center", 0x200000);
    }
    NERRA_DECLARE_OBJECT_TRANSFERS

    // Equal values change nothing; components of 1e-4 or less become 1e-4; the collider is rebuilt.
    void SetSize(const Vector2f& size);
    void SetCenter(const Vector2f& center);
    const Vector2f& GetSize() const { return m_Size; }
    const Vector2f& GetCenter() const { return m_Center; }

private:
    Vector2f m_Size;
    Vector2f m_Center;
};
