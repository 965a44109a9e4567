#pragma once
// The report objects the kit calls while it fetches a step's results: triggers, contacts and broken
// joints. They only record; the manager's ProcessReports turns the records into script messages. They live
// as long as the main scene they are attached to.

#include <vector>

#include "Kits/PhysicsKit/NxPhysics.h"
#include "Runtime/Math/Vector3.h"

class Collider;
class Rigidbody;
typedef struct _MonoObject MonoObject;

// One contact point of a pair: the colliders of its two shapes (null for a deleted shape), the world point
// and the normal of its patch.
struct ContactPointRecord
{
    Collider* first;
    Collider* second;
    Vector3f point;
    Vector3f normal;
};

// One reported contact pair; delivered to side 0, then to side 1 (flipped).
struct CollisionRecord
{
    int events = 0;
    bool flipped = false;
    Rigidbody* bodies[2] = { nullptr, nullptr };
    Collider* colliders[2] = { nullptr, nullptr };
    Vector3f normalForce = Vector3f(0, 0, 0);
    Vector3f frictionForce = Vector3f(0, 0, 0);
    // V0 - V1 after the step, each the actor's velocity when it is dynamic, else 0.
    Vector3f relativeVelocity = Vector3f(0, 0, 0);
    std::vector<ContactPointRecord> contacts;
};

struct TriggerRecord
{
    int status;
    Collider* trigger;
    Collider* other;
};

struct BrokenJointRecord
{
    float impulse;
    int jointInstanceID;
};

class TriggerMessage : public NxUserTriggerReport
{
public:
    void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxShapeFlag status) override;
    std::vector<TriggerRecord> records;
};

class ContactMessage : public NxUserContactReport
{
public:
    void onContactNotify(NxContactPair& pair, NxU32 events) override;
    std::vector<CollisionRecord> records;
};

class BrokenJointMessage : public NxUserNotify
{
public:
    bool onJointBreak(NxReal breakingImpulse, NxJoint& brokenJoint) override;
    std::vector<BrokenJointRecord> records;
};

struct PhysicsReports
{
    TriggerMessage trigger;
    ContactMessage contact;
    BrokenJointMessage brokenJoint;
};

// New report objects on the main scene (replacing any that are there).
void AttachPhysicsReports();
// Takes them off the main scene and destroys them.
void DetachPhysicsReports();
PhysicsReports* GetPhysicsReports();
// Delivers and clears the records: trigger, collision and joint-break messages.
void ProcessPhysicsReports();

// The script side's maker of the managed collision for one side of a record; the script bindings install it.
typedef MonoObject* (*ManagedCollisionFactory)(const CollisionRecord& record);
void SetManagedCollisionFactory(ManagedCollisionFactory factory);
ManagedCollisionFactory GetManagedCollisionFactory();
