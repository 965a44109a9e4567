/*
 * Builds a kit cloth from a mesh and the component's settings and keeps the two in step. Create
 * makes the kit cloth anew; each setter passes its value through InRange, stores it, asks for a
 * wake-up if it changed and hands it to a live cloth. Density and the switch between tearable and
 * not tearable need a new cloth, so their setters go through Rebuild. Tearing is found by
 * comparing vertex counts, and a torn cloth stays without pressure until the next Create.
 */
#include "Runtime/Physics/InteractiveCloth.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace Nerra
{
    NERRA_IMPLEMENT_OBJECT_TRANSFERS(InteractiveCloth, "InteractiveCloth")

    InteractiveCloth::InteractiveCloth(MemoryLabel label)
        : Cloth(label), m_Friction(0.5f), m_Density(1), m_Pressure(0), m_CollisionResponse(0), m_TearFactor(0),
          m_AttachmentTearFactor(0.5f), m_AttachmentResponse(0.2f), m_IsTorn(false)
    {
    }

    InteractiveCloth::~InteractiveCloth()
    {
        RemoveFromManager();
        m_AttachedColliders.clear();
    }

    // Writes the constructor's values into the fields only; a live kit cloth gets them when
    // AwakeAfterLoad runs the setters. The list of attached colliders is left alone here.
    void InteractiveCloth::Reset()
    {
        Cloth::Reset();
        m_Friction = 0.5f;
        m_Density = 1;
        m_Pressure = 0;
        m_CollisionResponse = 0;
        m_TearFactor = 0;
        m_AttachmentTearFactor = 0.5f;
        m_AttachmentResponse = 0.2f;
    }

    void InteractiveCloth::Create()
    {
        Cleanup();
        // The mesh this build starts from. AwakeAfterLoad compares it with m_Mesh to see whether a
        // new cloth is needed.
        m_CachedMesh = m_Mesh;
        Mesh* mesh = m_Mesh;
        if (mesh == nullptr || GetPhysicsSDK() == nullptr)
            return;
        m_IsTorn = false;
        if (!SetupMeshData(true, false, m_TearFactor > 0 ? 2 : 1))
            return;
        NxClothDesc desc;
        SetupClothDesc(desc, true);
        if (desc.clothMesh == nullptr)
            return;
        desc.density = m_Density;
        desc.pressure = m_Pressure;
        desc.friction = m_Friction;
        // The kit gets the stored factor plus 1, so 0.5 becomes 1.5. At 0 the descriptor keeps its
        // own default and the tearable flag below stays clear.
        if (m_TearFactor > 0)
            desc.tearFactor = m_TearFactor + 1;
        desc.collisionResponseCoefficient = m_CollisionResponse;
        // Shifted by 1 like the tear factor: the default 0.5 reaches the kit as 1.5.
        desc.attachmentTearFactor = m_AttachmentTearFactor + 1;
        desc.attachmentResponseCoefficient = m_AttachmentResponse;
        if (m_Pressure > 0)
            desc.flags |= NX_CLF_PRESSURE;
        if (m_CollisionResponse > 0)
            desc.flags |= NX_CLF_COLLISION_TWOWAY;
        if (m_TearFactor > 0)
            desc.flags |= NX_CLF_TEARABLE;
        m_ClothScene = GetDynamicsScene();
        m_Cloth = m_ClothScene != nullptr ? m_ClothScene->createCloth(desc) : nullptr;
        // No cloth will use the mesh made for this descriptor, so it is released here. Clearing
        // m_ClothScene keeps it from naming a scene that holds no cloth of this component.
        if (m_Cloth == nullptr)
        {
            m_ClothScene = nullptr;
            GetPhysicsSDK()->releaseClothMesh(*desc.clothMesh);
            return;
        }
        // Attachments belong to the kit cloth, so a new one needs them made again. Entries whose
        // collider is missing are passed over, and a failed attachment does not undo the creation.
        for (const ClothAttachment& attachment : m_AttachedColliders)
            if (Collider* collider = attachment.m_Collider)
                AttachToCollider(collider, attachment.m_Tearable, attachment.m_TwoWayInteraction);
    }

    void InteractiveCloth::Rebuild()
    {
        Create();
        // The new cloth is not paused yet, so the pause is applied again if one is outstanding or
        // the component is disabled.
        if (m_Cloth != nullptr && (m_PauseCount != 0 || !GetEnabled()))
            PauseSimulation();
    }

    void InteractiveCloth::AwakeAfterLoad(int awakeMode)
    {
        if (m_Cloth != nullptr)
        {
            // Create can fail and leave no cloth; the setters below then only store their values.
            if (m_Mesh != m_CachedMesh)
                Create();
            // Loading fills the fields directly, so each goes through its own setter to be brought
            // into range and passed to the kit. The tear factor and the density come last: if they
            // rebuild the cloth, Create already finds the other fields in range.
            SetFriction(m_Friction);
            SetPressure(m_Pressure);
            SetCollisionResponse(m_CollisionResponse);
            SetAttachmentTearFactor(m_AttachmentTearFactor);
            SetAttachmentResponse(m_AttachmentResponse);
            SetTearFactor(m_TearFactor);
            SetDensity(m_Density);
        }
        Cloth::AwakeAfterLoad(awakeMode);
    }

    void InteractiveCloth::FixedUpdate()
    {
        Cloth::FixedUpdate();
        if (m_Cloth != nullptr)
            CheckTearing();
    }

    void InteractiveCloth::ProcessSimulationResults()
    {
        // Done before the base class works on the results, so the torn state is up to date by
        // then.
        CheckTearing();
        Cloth::ProcessSimulationResults();
    }

    void InteractiveCloth::PauseSimulation()
    {
        Cloth::PauseSimulation();
        // ResumeSimulation clears these same two flags; a flag added here must be cleared there
        // too.
        SetKitFlag(NX_CLF_STATIC, true);
        SetKitFlag(NX_CLF_DISABLE_COLLISION, true);
    }

    void InteractiveCloth::ResumeSimulation()
    {
        Cloth::ResumeSimulation();
        SetKitFlag(NX_CLF_STATIC, false);
        SetKitFlag(NX_CLF_DISABLE_COLLISION, false);
    }

    namespace
    {
        // Asks for a wake-up only when the value differs, so setting the same value again does not
        // disturb a sleeping cloth. The comparison is exact, with no tolerance.
        bool Store(float& field, float value, bool& needsWakeUp)
        {
            if (field == value)
                return false;
            field = value;
            needsWakeUp = true;
            return true;
        }
    }

    void InteractiveCloth::SetFriction(float value)
    {
        value = InRange(value, true, true);
        Store(m_Friction, value, m_NeedsWakeUp);
        if (m_Cloth != nullptr)
            m_Cloth->setFriction(value);
    }

    void InteractiveCloth::SetDensity(float value)
    {
        value = InRange(value, false, false);
        Store(m_Density, value, m_NeedsWakeUp);
        // The kit fixes the density at creation.
        if (m_Cloth != nullptr && m_Cloth->getDensity() != m_Density)
            Rebuild();
    }

    void InteractiveCloth::SetPressure(float value)
    {
        value = InRange(value, true, false);
        Store(m_Pressure, value, m_NeedsWakeUp);
        if (m_Cloth == nullptr)
            return;
        // On a torn cloth a positive pressure is only stored; it takes effect again after the next
        // Create has cleared m_IsTorn.
        if (value > 0 && !m_IsTorn)
        {
            m_Cloth->setPressure(value);
            SetKitFlag(NX_CLF_PRESSURE, true);
        }
        else
            SetKitFlag(NX_CLF_PRESSURE, false);
    }

    void InteractiveCloth::SetCollisionResponse(float value)
    {
        value = InRange(value, true, false);
        Store(m_CollisionResponse, value, m_NeedsWakeUp);
        if (m_Cloth == nullptr)
            return;
        // At 0 only the flag is cleared, and the kit keeps its last coefficient.
        if (value > 0)
        {
            m_Cloth->setCollisionResponseCoefficient(value);
            SetKitFlag(NX_CLF_COLLISION_TWOWAY, true);
        }
        else
            SetKitFlag(NX_CLF_COLLISION_TWOWAY, false);
    }

    void InteractiveCloth::SetTearFactor(float value)
    {
        value = InRange(value, true, false);
        Store(m_TearFactor, value, m_NeedsWakeUp);
        if (m_Cloth == nullptr)
            return;
        // Tearability is set at creation, so crossing between 0 and a positive value rebuilds: 0
        // to 0.5 makes a new cloth, while 0.5 to 0.8 only sets the kit's factor to 1.8.
        const bool tearable = (m_Cloth->getFlags() & NX_CLF_TEARABLE) != 0;
        if ((value > 0) != tearable)
            Rebuild();
        else if (value > 0)
            m_Cloth->setTearFactor(value + 1);
    }

    void InteractiveCloth::SetAttachmentTearFactor(float value)
    {
        value = InRange(value, true, false);
        Store(m_AttachmentTearFactor, value, m_NeedsWakeUp);
        if (m_Cloth != nullptr && value > 0)
            m_Cloth->setAttachmentTearFactor(value + 1);
    }

    void InteractiveCloth::SetAttachmentResponse(float value)
    {
        value = InRange(value, true, true);
        Store(m_AttachmentResponse, value, m_NeedsWakeUp);
        if (m_Cloth != nullptr)
            m_Cloth->setAttachmentResponseCoefficient(value);
    }

    bool InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWay)
    {
        if (collider == nullptr || m_Cloth == nullptr)
            return false;
        if (collider->GetShape() == nullptr)
            collider->CreateIfNeeded();
        NxShape* shape = collider->GetShape();
        if (shape == nullptr)
            return false;
        const NxU32 flags = (twoWay ? NX_CLOTH_ATTACHMENT_TWOWAY : 0) | (tearable ? NX_CLOTH_ATTACHMENT_TEARABLE : 0);
        // Changes the kit cloth only. The caller looks after m_AttachedColliders, the list from
        // which Create makes attachments again.
        m_Cloth->attachToShape(shape, flags);
        m_NeedsWakeUp = true;
        return true;
    }

    void InteractiveCloth::CheckTearing()
    {
        // Tearing splits vertices, so the kit's count rises above the cloth's own: 101 reported
        // for 100 means torn, while an equal count does not.
        if (m_NumVerticesFromPhysics <= m_NumVertices)
            return;
        m_IsTorn = true;
        SetKitFlag(NX_CLF_PRESSURE, false);
    }
}
