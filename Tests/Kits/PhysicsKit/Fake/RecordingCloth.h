#pragma once
// The recording kit's cloth meshes and cloths: every call is recorded ("cloth<id>.<call> ..."), the values
// are kept so that read-backs answer them, and each fetch of the scene writes the cloth's scripted
// results (at first the cooked mesh in the descriptor's pose) into its receive buffers, within their maxima.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"

namespace NerraTest
{
    class FakeClothMesh final : public NxClothMesh
    {
    public:
        ~FakeClothMesh() override = default;
        NxU32 getNbVertices() const override { return NxU32(vertices.size()); }
        NxU32 getNbTriangles() const override { return NxU32(triangles.size() / 3); }
        NxU32 getFlags() const override { return flags; }
        NxU32 getReferenceCount() const override { return references; }

        int id = 0;  // the order of creation, from 1
        std::vector<NxVec3> vertices;
        std::vector<NxU32> triangles;
        NxU32 flags = 0;
        NxU32 references = 0;
    };

    class FakeCloth final : public NxCloth
    {
    public:
        FakeCloth(FakeScene& scene, const NxClothDesc& desc, int id);
        ~FakeCloth() override;
        NxScene& getScene() const override;
        NxClothMesh* getClothMesh() const override { return desc.clothMesh; }
        void setFlags(NxU32 flags) override;
        NxU32 getFlags() const override { return desc.flags; }
        void setBendingStiffness(NxReal v) override;
        NxReal getBendingStiffness() const override { return desc.bendingStiffness; }
        void setStretchingStiffness(NxReal v) override;
        NxReal getStretchingStiffness() const override { return desc.stretchingStiffness; }
        void setDampingCoefficient(NxReal v) override;
        NxReal getDampingCoefficient() const override { return desc.dampingCoefficient; }
        void setThickness(NxReal v) override;
        NxReal getThickness() const override { return desc.thickness; }
        void setSelfCollisionThickness(NxReal v) override;
        NxReal getSelfCollisionThickness() const override { return desc.selfCollisionThickness; }
        void setFriction(NxReal v) override;
        NxReal getFriction() const override { return desc.friction; }
        NxReal getDensity() const override { return desc.density; }
        void setPressure(NxReal v) override;
        NxReal getPressure() const override { return desc.pressure; }
        void setCollisionResponseCoefficient(NxReal v) override;
        NxReal getCollisionResponseCoefficient() const override { return desc.collisionResponseCoefficient; }
        void setTearFactor(NxReal v) override;
        NxReal getTearFactor() const override { return desc.tearFactor; }
        void setAttachmentTearFactor(NxReal v) override;
        NxReal getAttachmentTearFactor() const override { return desc.attachmentTearFactor; }
        void setAttachmentResponseCoefficient(NxReal v) override;
        NxReal getAttachmentResponseCoefficient() const override { return desc.attachmentResponseCoefficient; }
        void setGroup(NxU16 group) override;
        NxU16 getGroup() const override { return desc.collisionGroup; }
        void setExternalAcceleration(const NxVec3& a) override;
        NxVec3 getExternalAcceleration() const override { return desc.externalAcceleration; }
        void wakeUp(NxReal counter) override;
        void putToSleep() override;
        bool isSleeping() const override { return sleeping; }
        void attachToShape(const NxShape* shape, NxU32 flags) override;
        NxU32 getNumberOfParticles() const override { return NxU32(positions.size()); }
        void setConstrainPositions(const void* positions, NxU32 byteStride) override;
        void setConstrainNormals(const void* normals, NxU32 byteStride) override;
        void setConstrainCoefficients(const NxClothConstrainCoefficients* coefficients, NxU32 byteStride) override;
        void setPositions(const void* positions, NxU32 byteStride) override;
        void setMeshData(const NxMeshData& data) override;
        NxMeshData getMeshData() const override { return desc.meshData; }

        void Record(const std::string& call) const;
        // Writes the scripted results into the receive buffers.
        void WriteResults();

        FakeScene& scene;
        int id;  // the order of creation in the kit, from 1
        NxClothDesc desc;  // as given, then as the setters changed it
        bool sleeping = false;
        std::vector<std::pair<const NxShape*, NxU32>> attachments;
        // What the next fetches write; tests change them to act as the simulation.
        std::vector<NxVec3> positions, normals;
        std::vector<NxU32> indices, parents;
        // The last constraint data and positions given, one per particle.
        std::vector<NxVec3> constrainPositions, constrainNormals, placedPositions;
        std::vector<NxClothConstrainCoefficients> coefficients;
    };
}
