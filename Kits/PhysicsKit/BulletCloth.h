#pragma once
// The kit's cloth over Bullet soft bodies. A cloth is one btSoftBody in its scene's soft-rigid world:
// one node per particle, a link per mesh edge (bending links two edges apart when bending is on), the
// mesh's triangles as faces, and with self-collision one Bullet cluster per face, Bullet's cluster collider run
// on the cloth against itself after each substep. It
// has its own world info, so that its gravity flag and external acceleration reach only its own nodes. Its
// collision group meets the shapes' groups through the scene's group table. Without two-way collision its
// contacts with moving bodies are turned, before Bullet solves them, to a stand-in body that moves alike and
// takes no impulse; a two-way attachment to a moving body is a Bullet anchor to it with the attachment response
// coefficient as its influence, the rest held by an anchor to the stand-in. After every substep the kit tears
// over-stretched links, lets tearable pins go and limits the stretch; a cloth whose particles all stay slow for
// its wake counter falls asleep and, like a static one, leaves the world until woken.
// Internal to Kits/PhysicsKit.

#include <memory>

#include <BulletSoftBody/btSoftBody.h>

#include "Kits/PhysicsKit/BulletKit.h"

namespace nxbullet
{
    class ClothMesh final : public NxClothMesh, public KitObject
    {
    public:
        ClothMesh(KitVector<NxVec3>&& vertices, KitVector<NxU32>&& triangles, NxU32 flags)
            : m_Vertices(std::move(vertices)), m_Triangles(std::move(triangles)), m_Flags(flags) {}
        ~ClothMesh() override = default;
        NxU32 getNbVertices() const override { return NxU32(m_Vertices.size()); }
        NxU32 getNbTriangles() const override { return NxU32(m_Triangles.size() / 3); }
        NxU32 getFlags() const override { return m_Flags; }
        NxU32 getReferenceCount() const override { return m_References; }

        const KitVector<NxVec3>& Vertices() const { return m_Vertices; }
        const KitVector<NxU32>& Triangles() const { return m_Triangles; }
        void AddReference() { ++m_References; }
        void RemoveReference() { --m_References; }

    private:
        KitVector<NxVec3> m_Vertices;
        KitVector<NxU32> m_Triangles;
        NxU32 m_Flags;
        NxU32 m_References = 0;
    };

    class Cloth final : public NxCloth, public KitObject
    {
    public:
        Cloth(Scene& scene, ClothMesh& mesh, const NxClothDesc& desc);
        ~Cloth() override;

        NxScene& getScene() const override;
        NxClothMesh* getClothMesh() const override { return &m_Mesh; }
        void setFlags(NxU32 flags) override;
        NxU32 getFlags() const override { return m_Desc.flags; }
        void setBendingStiffness(NxReal stiffness) override;
        NxReal getBendingStiffness() const override { return m_Desc.bendingStiffness; }
        void setStretchingStiffness(NxReal stiffness) override;
        NxReal getStretchingStiffness() const override { return m_Desc.stretchingStiffness; }
        void setDampingCoefficient(NxReal damping) override;
        NxReal getDampingCoefficient() const override { return m_Desc.dampingCoefficient; }
        void setThickness(NxReal thickness) override;
        NxReal getThickness() const override { return m_Desc.thickness; }
        void setSelfCollisionThickness(NxReal thickness) override;
        NxReal getSelfCollisionThickness() const override { return m_Desc.selfCollisionThickness; }
        void setFriction(NxReal friction) override;
        NxReal getFriction() const override { return m_Desc.friction; }
        NxReal getDensity() const override { return m_Desc.density; }
        void setPressure(NxReal pressure) override;
        NxReal getPressure() const override { return m_Desc.pressure; }
        void setCollisionResponseCoefficient(NxReal coefficient) override;
        NxReal getCollisionResponseCoefficient() const override { return m_Desc.collisionResponseCoefficient; }
        void setTearFactor(NxReal factor) override;
        NxReal getTearFactor() const override { return m_Desc.tearFactor; }
        void setAttachmentTearFactor(NxReal factor) override;
        NxReal getAttachmentTearFactor() const override { return m_Desc.attachmentTearFactor; }
        void setAttachmentResponseCoefficient(NxReal coefficient) override;
        NxReal getAttachmentResponseCoefficient() const override { return m_Desc.attachmentResponseCoefficient; }
        void setGroup(NxU16 group) override { m_Desc.collisionGroup = group; }
        NxU16 getGroup() const override { return m_Desc.collisionGroup; }
        void setExternalAcceleration(const NxVec3& acceleration) override;
        NxVec3 getExternalAcceleration() const override { return m_Desc.externalAcceleration; }
        void wakeUp(NxReal wakeCounterValue) override;
        void putToSleep() override;
        bool isSleeping() const override { return m_Sleeping; }
        void attachToShape(const NxShape* shape, NxU32 attachmentFlags) override;
        NxU32 getNumberOfParticles() const override { return NxU32(m_Body->m_nodes.size()); }
        void setConstrainPositions(const void* positions, NxU32 byteStride) override;
        void setConstrainNormals(const void* normals, NxU32 byteStride) override;
        void setConstrainCoefficients(const NxClothConstrainCoefficients* coefficients, NxU32 byteStride) override;
        void setPositions(const void* positions, NxU32 byteStride) override;
        void setMeshData(const NxMeshData& meshData) override { m_Desc.meshData = meshData; }
        NxMeshData getMeshData() const override { return m_Desc.meshData; }

        // Backend side.
        void BeforeSubstep(NxReal dt);
        // Inside the world's step, after Bullet found the contacts and before it solves the soft bodies.
        void BeforeSoftSolve();
        // Its collision group against the shape's, through the scene's group table; never a trigger.
        bool CollidesWith(const ShapeCore& shape) const;
        void AfterSubstep(NxReal dt);
        void WriteResults();
        void DetachActor(const Actor* actor);

    private:
        // A particle held by an actor: kinematic (moved with the actor, mass ignored), or for a two-way
        // attachment to a moving body a Bullet anchor.
        struct Pin
        {
            int node;
            Actor* actor;
            btVector3 local;  // in the actor's frame
            NxU32 flags;
            bool anchored;
        };

        // A body that stands in for a moving one: the same pose and velocities, no mass, so that an impulse on it
        // changes nothing.
        btRigidBody& StandIn(btRigidBody& body);
        void SyncStandIns();
        bool AnchoredTo(const Actor& actor) const;
        void Rebuild();
        void RefreshLinkConstants();
        void UpdateMasses();
        void RebuildAnchors();
        void ApplyConfig();
        void UpdateWorldMembership();
        bool Tear();
        bool Split(int node, int other);
        void ReleaseTornPins();
        void LimitStretch(NxReal dt);
        void ApplyConstraints(NxReal dt);
        int MaxParticles() const;
        int NodeIndex(const btSoftBody::Node* node) const { return int(node - &m_Body->m_nodes[0]); }

        Scene& m_Scene;
        ClothMesh& m_Mesh;
        NxClothDesc m_Desc;
        btSoftBodyWorldInfo m_Info;
        std::unique_ptr<btSoftBody> m_Body;
        btSoftBody::Material* m_BendingMaterial = nullptr;
        KitVector<btVector3> m_Rest;      // each particle's position in the cooked pose
        KitVector<NxU32> m_Triangles;     // over particles
        KitVector<NxU32> m_Parents;       // each particle's parent (itself when not split off)
        KitVector<Pin> m_Pins;
        KitVector<btVector3> m_ConstrainPositions, m_ConstrainNormals;
        KitVector<NxClothConstrainCoefficients> m_Coefficients;
        struct StandInBody
        {
            btRigidBody* body;
            std::unique_ptr<btRigidBody> standIn;
        };
        KitVector<StandInBody> m_StandIns;
        bool m_InWorld = false;
        bool m_Sleeping = false;
        NxReal m_WakeCounter;
    };
}
