#pragma once
// A component that can be switched on and off. Enabled behaviours of active game objects join the
// update lists of the behaviour managers (BehaviourManager.h).

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"

class Behaviour : public Nerra::Component
{
public:
    static constexpr int kClassID = ClassID::Behaviour;

    explicit Behaviour(MemoryLabel label) : Nerra::Component(label), m_Enabled(1), m_AddedToManager(0) {}

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void Deactivate(Nerra::DeactivateReason reason) override;

    // Called by the managers' passes; nothing by default.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // Stores the flag and recomputes the membership when it changed.
    virtual void SetEnabled(bool enabled);
    // The subclass decides which lists it joins and leaves.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_AddedToManager != 0; }
    // Joins or leaves the lists for the given activity of the owning game object.
    void UpdateEnabledState(bool active);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Nerra::Component::Transfer(transfer);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
            transfer.Align();
        }
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

    // Class callbacks: the four update managers.
    static void InitializeClass();
    static void CleanupClass();

private:
    uint8_t m_Enabled;
    uint8_t m_AddedToManager;
};
