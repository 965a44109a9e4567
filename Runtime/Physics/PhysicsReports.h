#pragma once
// The report objects the kit calls while it fetches a step's results: triggers, contacts and broken
// joints. They live as long as the main scene they are attached to.

#include "Kits/PhysicsKit/NxPhysics.h"

class TriggerMessage : public NxUserTriggerReport
{
public:
    void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxShapeFlag status) override;
};

class ContactMessage : public NxUserContactReport
{
public:
    void onContactNotify(NxContactPair& pair, NxU32 events) override;
};

class BrokenJointMessage : public NxUserNotify
{
public:
    bool onJointBreak(NxReal breakingImpulse, NxJoint& brokenJoint) override;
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
