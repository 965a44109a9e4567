#pragma once
// Makes the skinned mesh of the game object's SkinnedMeshRenderer behave like cloth: each skinned frame
// becomes the constraint positions (and normals) of a kit cloth in a cloth scene, every particle may leave
// its skinned position only within its coefficients, the root's motion is fed back as acceleration, and
// the simulated particles are written over the skinned output, which the renderer then draws.

#include <vector>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Physics/Cloth.h"

class SkinnedMeshRenderer;
class Transform;

struct ClothConstrainCoefficients
{
    float maxDistance = 0.05f;
    float maxDistanceBias = 0;
    float collisionSphereRadius = 0.5f;
    float collisionSphereDistance = 0;

    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(maxDistanceBias, "maxDistanceBias");
        transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};

// The engine's forward declarations name it in the global namespace (the physics module interface).
class SkinnedCloth : public Nerra::Cloth
{
public:
    static constexpr int kClassID = ClassID::SkinnedCloth;
    // The limits fade in over this long after a build or an enabling.
    static constexpr float kFadeTime = 0.1f;

    explicit SkinnedCloth(MemoryLabel label);
    ~SkinnedCloth() override;

    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Create() override;
    void Cleanup() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // Matches the coefficients to the particles and sends them, scaled by the fade level until it is 1.
    void ApplyConstrainCoefficients();
    // A skinned frame from the renderer (positions, normals or null, tangents or null, stride in bytes).
    void SetSkinnedVertices(void* vertices, void* normals, void* tangents, int stride);
    // After the cloth scene's fetch: the simulated particles over the skinned output.
    void WriteBackSkinnedVertices();
    // Bytes between skinned vertices of the last skinned frame; 0 before one arrives after a build.
    uint32_t GetSkinnedStride() const { return m_SkinnedStride; }

    float m_WorldVelocityScale;
    float m_WorldAccelerationScale;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    float m_FadeLevel;

private:
    SkinnedMeshRenderer* Renderer() const;
    Transform* Root(SkinnedMeshRenderer& renderer) const;

    bool m_FirstSkinnedUpdate;
    uint8_t* m_SkinnedVertices;
    uint8_t* m_SkinnedNormals;
    uint8_t* m_SkinnedTangents;
    Matrix3x3f m_InverseRootRotation;
    uint32_t m_SkinnedStride;
    Vector3f m_LastRootPosition;
    Vector3f m_LastRootVelocity;
    BehaviourListNode m_LateUpdateNode;
};

template<class TransferFunction>
void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Nerra::Cloth::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
        transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
        transfer.Transfer(m_Coefficients, "m_Coefficients");
    }
}
