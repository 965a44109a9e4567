/*
 * Pushes and turns the Rigidbody on the same game object by four stored vectors at every fixed
 * step. AddToManager puts m_FixedUpdateNode on the fixed-update list, which leads to FixedUpdate
 * until the node is removed.
 */
#include "Runtime/Physics/ConstantForce.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(ConstantForce, "ConstantForce")

ConstantForce::ConstantForce(MemoryLabel label)
    : Behaviour(label), m_Force(0, 0, 0), m_RelativeForce(0, 0, 0), m_Torque(0, 0, 0), m_RelativeTorque(0, 0, 0),
      m_FixedUpdateNode(this)
{
}

ConstantForce::~ConstantForce()
{
    // The node points back to this object, so it must not stay in the manager's list once the
    // object is gone.
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

void ConstantForce::Reset()
{
    Behaviour::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0, 0, 0);
}

void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, kExecutionOrder);
}

void ConstantForce::RemoveFromManager()
{
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

void ConstantForce::FixedUpdate()
{
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    // Looked up at each step and not cached, so a body added or removed later is noticed.
    Rigidbody* body = gameObject != nullptr
        ? dynamic_cast<Rigidbody*>(gameObject->GetComponentDerived(ClassID::Rigidbody))
        : nullptr;
    if (body == nullptr)
    {
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", GetInstanceID());
        return;
    }
    // The body's operations skip a kinematic actor; without an actor nothing is pushed.
    if (body->GetActor() == nullptr)
        return;
    body->AddForce(m_Force, 0);
    body->AddRelativeForce(m_RelativeForce, 0);
    body->AddTorque(m_Torque, 0);
    body->AddRelativeTorque(m_RelativeTorque, 0);
}
