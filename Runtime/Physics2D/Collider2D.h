#pragma once
// The abstract base of the 2D colliders: turns the shape of a subclass into Box2D fixtures on one body (the
// nearest Rigidbody2D's up the hierarchy, else the ground body), owns them, and rebuilds them on every change
// of shape, trigger flag, body or transform.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

class b2Body;
class b2Fixture;
class b2Shape;
struct b2FixtureDef;
class Rigidbody2D;
struct MessageData;

class Collider2D : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::Collider2D;

    explicit Collider2D(MemoryLabel label);
    ~Collider2D() override;

    static void InitializeClass();

    int GetClassID() const override { return kClassID; }
    void Reset() override;
    // Rebuilds for the creation (0, 4) and animation (16) modes; the animation keeps contacts.
    void AwakeAfterLoad(int awakeMode) override;
    void Deactivate(Nerra::DeactivateReason reason) override;
    // Enabled and active: fixtures made when there are none. Disabled or inactive: fixtures destroyed.
    void AddToManager() override;
    void RemoveFromManager() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // Builds the shapes and calls CreateFixtures; the fixture list is empty.
    virtual void Create(Rigidbody2D* ignoredRigidbody) = 0;

    // Destroys the fixtures and, while enabled and active, builds them again.
    void Recreate(bool keepContacts, Rigidbody2D* ignoredRigidbody);
    // Marks the contacts (kept: an exit waits for the rebuild), destroys the fixtures in order, frees the list.
    void DestroyFixtures(bool keepContacts);
    // One fixture per shape of the array (or the definition's own shape without one), with the material,
    // density 1, this collider as user data and the trigger flag.
    void CreateFixtures(b2FixtureDef& definition, b2Body& body, const dynamic_array<b2Shape*>* shapes);
    // The body the fixtures go on and the matrix from collider space into that body's frame; false without a
    // world.
    bool FindAttachedBody(b2Body*& body, Matrix4x4f& shapeMatrix, Rigidbody2D* ignoredRigidbody) const;

    void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    // The rigidbody of the first fixture's body; null without fixtures or on a static body.
    Rigidbody2D* GetAttachedRigidbody() const;
    // True when a fixture's shape holds the point.
    bool OverlapPoint(const Vector2f& point) const;

    void TransformChanged(MessageData& data);
    void LayersChanged(MessageData& data);

    const dynamic_array<b2Fixture*>& GetFixtures() const { return m_Fixtures; }

    PPtr<PhysicsMaterial2D> m_Material;

protected:
    // "OnLayersChanged": the first fixture's contacts are filtered again.
    virtual void RefilterFixtures();
    // The game object exists and is active in the hierarchy.
    bool IsActiveInHierarchy() const;

    bool m_IsTrigger;
    dynamic_array<b2Fixture*> m_Fixtures;
};

// The rigidbody on the game object, else on its nearest ancestor that has one, when that rigidbody's game
// object is active (a body is not required); the ignored one is passed over.
Rigidbody2D* FindAttachedRigidbody2D(Nerra::GameObject& gameObject, const Rigidbody2D* ignoredRigidbody);

template<class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Align();
}
