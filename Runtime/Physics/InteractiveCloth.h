#pragma once
// A free piece of cloth simulated in world space in the main physics scene: it collides with the scene's
// colliders, can be pinned to colliders (each attachment two-way or not, tearable or not) and can tear.
// Its cloth renderer draws it.

#include <vector>

#include "Runtime/Physics/Cloth.h"

class Collider;

struct ClothAttachment
{
    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;

    static const char* GetTypeString() { return "ClothAttachment"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Collider, "m_Collider");
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction");
            transfer.Transfer(m_Tearable, "m_Tearable");
        }
    }
};

namespace Nerra
{
    class InteractiveCloth : public Cloth
    {
    public:
        static constexpr int kClassID = ClassID::InteractiveCloth;

        explicit InteractiveCloth(MemoryLabel label);
        ~InteractiveCloth() override;

        int GetClassID() const override { return kClassID; }
        void AwakeAfterLoad(int awakeMode) override;
        void Reset() override;
        void FixedUpdate() override;
        void ProcessSimulationResults() override;
        void PauseSimulation() override;
        void ResumeSimulation() override;
        void Create() override;

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        NERRA_DECLARE_OBJECT_TRANSFERS

        void SetFriction(float value);
        void SetDensity(float value);
        void SetPressure(float value);
        void SetCollisionResponse(float value);
        void SetTearFactor(float value);
        void SetAttachmentTearFactor(float value);
        void SetAttachmentResponse(float value);
        float GetFriction() const { return m_Friction; }
        float GetDensity() const { return m_Density; }
        float GetPressure() const { return m_Pressure; }
        float GetCollisionResponse() const { return m_CollisionResponse; }
        float GetTearFactor() const { return m_TearFactor; }
        float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
        float GetAttachmentResponse() const { return m_AttachmentResponse; }
        bool IsTorn() const { return m_IsTorn; }

        // Pins the cloth to the collider's shape (made first when the collider has none); false without one.
        bool AttachToCollider(Collider* collider, bool tearable, bool twoWay);
        // Marks the cloth torn once the kit reports more particles than it had, and drops its pressure.
        void CheckTearing();

        std::vector<ClothAttachment> m_AttachedColliders;

    private:
        // A rebuild of a live cloth keeps a standing pause.
        void Rebuild();

        float m_Friction;
        float m_Density;
        float m_Pressure;
        float m_CollisionResponse;
        float m_TearFactor;
        float m_AttachmentTearFactor;
        float m_AttachmentResponse;
        bool m_IsTorn;
        PPtr<Mesh> m_CachedMesh;
    };

    template<class TransferFunction>
    void InteractiveCloth::Transfer(TransferFunction& transfer)
    {
        Cloth::Transfer(transfer);
        transfer.Transfer(m_Mesh, "m_Mesh");
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_Friction, "m_Friction");
            transfer.Transfer(m_Density, "m_Density");
            transfer.Transfer(m_Pressure, "m_Pressure");
            transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
            transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
            transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
            transfer.Transfer(m_TearFactor, "m_TearFactor");
        }
        transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
    }
}
