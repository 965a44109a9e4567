#pragma once
// The 2D joint components' bases. Joint2D owns the Box2D joint made for the component (user data the
// Joint2D, listed in both bodies' joint lists, which is how a rigidbody finds the joints on its body), decides
// when it is made, destroyed and made again, and fills what every kind shares; AnchoredJoint2D adds the two
// anchors. Each kind fills its own Box2D definition in Create.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"

class b2Body;
class b2Joint;
struct b2JointDef;
struct b2Vec2;
class Rigidbody2D;

class Joint2D : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::Joint2D;
    explicit Joint2D(MemoryLabel label) : Behaviour(label), m_CollideConnected(false), m_Joint(nullptr) {}

    int GetClassID() const override { return kClassID; }
    // Mode 0 re-creates; so does the awake of a joint made from code (mode 4) that has no joint.
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void Deactivate(Nerra::DeactivateReason reason) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // The kind fills its definition and calls CreateJoint.
    virtual void Create() = 0;
    // Destroys the world joint and, while enabled and active, makes it again.
    virtual void ReCreate();
    // Destroys the world joint; keeping the reference angle lets the next creation start from the same rest
    // angle (hinge and slider).
    virtual void Destroy(bool keepReferenceAngle);
    // Before each world step: a joint whose spring is given by a frequency sets its stiffness and damping
    // from the bodies' masses again.
    virtual void UpdateSpring() {}

    // The own rigidbody's body (made when it has none); null without a rigidbody.
    b2Body* GetOwnBody();
    // The connected rigidbody's body, else the ground body.
    b2Body* GetConnectedBody();
    // Fills bodies, collide-connected flag and user data and makes the joint; refuses a joint to itself.
    void CreateJoint(b2JointDef& definition);

    b2Joint* GetJoint() const { return m_Joint; }
    Rigidbody2D* GetConnectedRigidbody() const;
    void SetConnectedRigidbody(Rigidbody2D* rigidbody) { m_ConnectedRigidBody = rigidbody; }
    bool GetCollideConnected() const { return m_CollideConnected; }
    void SetCollideConnected(bool collide) { m_CollideConnected = collide; }

protected:
    // The checks every kind makes first: the game object active, a connected rigidbody's too.
    bool CanCreate() const;
    bool IsActiveInHierarchy() const;

    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_CollideConnected;
    b2Joint* m_Joint;
};

class AnchoredJoint2D : public Joint2D
{
public:
    static constexpr int kClassID = ClassID::AnchoredJoint2D;
    explicit AnchoredJoint2D(MemoryLabel label) : Joint2D(label), m_Anchor(0, 0), m_ConnectedAnchor(0, 0) {}

    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void Reset() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // Store; re-create when there is a joint.
    virtual void SetAnchor(const Vector2f& anchor);
    virtual void SetConnectedAnchor(const Vector2f& anchor);
    const Vector2f& GetAnchor() const { return m_Anchor; }
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }

    // Serialized as they stand; CheckConsistency repairs non-finite values.
    Vector2f m_Anchor;
    Vector2f m_ConnectedAnchor;

protected:
    // The anchors times the lossy scales of the own and the connected transforms (not rotated).
    void MapAnchors(b2Vec2& localAnchorA, b2Vec2& localAnchorB) const;
};

// Every Joint2D with a world joint on the body, re-created or destroyed. The joints are collected first, as
// both change the body's joint list.
void ReCreateBodyJoints2D(b2Body& body);
void DestroyBodyJoints2D(b2Body& body);

template<class TransferFunction>
void Joint2D::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_CollideConnected, "m_CollideConnected");
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}

template<class TransferFunction>
void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Joint2D::Transfer(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor", 0x200000);
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", 0x200000);
}
