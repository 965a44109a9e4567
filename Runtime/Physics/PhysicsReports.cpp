#include "Runtime/Physics/PhysicsReports.h"

// The records they keep and the messages made from them come with the collision messages.
void TriggerMessage::onTrigger(NxShape&, NxShape&, NxShapeFlag) {}
void ContactMessage::onContactNotify(NxContactPair&, NxU32) {}
bool BrokenJointMessage::onJointBreak(NxReal, NxJoint&) { return true; }
