#pragma once
// Pushes the Rigidbody of its game object in every fixed step with a world force and torque and a force and
// torque in the body's own space. It runs in the fixed behaviour pass, before that step's simulation.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/Math/Vector3.h"

class ConstantForce : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::ConstantForce;
    // Ahead of the scripts' fixed updates of order 0.
    static constexpr int kExecutionOrder = -1;

    explicit ConstantForce(MemoryLabel label);
    ~ConstantForce() override;

    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    Vector3f m_Force;
    Vector3f m_RelativeForce;
    Vector3f m_Torque;
    Vector3f m_RelativeTorque;

private:
    BehaviourListNode m_FixedUpdateNode;
};

template<class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_Force, "m_Force");
        transfer.Transfer(m_RelativeForce, "m_RelativeForce");
        transfer.Transfer(m_Torque, "m_Torque");
        transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
    }
}
