/*
 * Drives a kit cloth from skinned vertices and puts the simulated result back into the same
 * buffers. SetSkinnedVertices folds the mesh vertices onto cloth particles through m_VertexRemap
 * and sends them as constraints; after simulation, WriteBackSkinnedVertices undoes the root
 * rotation and spreads the particles over the mesh vertices again. The two share the buffer
 * pointers, the stride and m_InverseRootRotation, so they must run in that order. LateUpdate
 * separately turns the root's motion into an acceleration and advances the fade that loosens the
 * limits.
 */
#include "Runtime/Physics/SkinnedCloth.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Transform/Transform.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(SkinnedCloth, "SkinnedCloth")

namespace
{
    // Copies bytes instead of casting the pointer, because a caller's stride may leave the vectors
    // unaligned.
    Vector3f ReadVector(const uint8_t* base, size_t offset)
    {
        Vector3f v;
        std::memcpy(&v, base + offset, sizeof v);
        return v;
    }

    void WriteVector(uint8_t* base, size_t offset, const Vector3f& v) { std::memcpy(base + offset, &v, sizeof v); }
}

SkinnedCloth::SkinnedCloth(MemoryLabel label)
    : Cloth(label), m_WorldVelocityScale(0.5f), m_WorldAccelerationScale(1), m_FadeLevel(0), m_FirstSkinnedUpdate(true),
      m_SkinnedVertices(nullptr), m_SkinnedNormals(nullptr), m_SkinnedTangents(nullptr),
      m_InverseRootRotation(Matrix3x3f::Identity()), m_SkinnedStride(0), m_LastRootPosition(0, 0, 0),
      m_LastRootVelocity(0, 0, 0), m_LateUpdateNode(this)
{
}

SkinnedCloth::~SkinnedCloth()
{
    m_Coefficients.clear();
    BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
    // A game object being destroyed deletes its components one after another, the renderer perhaps already;
    // its deactivation has cleared the renderer's reference.
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsDestroying())
        return;
    // Clears the reference only while it names this cloth, so another cloth registered since then
    // keeps its place.
    if (SkinnedMeshRenderer* renderer = Renderer())
        if (renderer->GetSkinnedCloth() == this)
            renderer->SetSkinnedCloth(nullptr);
}

void SkinnedCloth::Reset()
{
    Cloth::Reset();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1;
}

void SkinnedCloth::AddToManager() { GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, kExecutionOrder); }

void SkinnedCloth::RemoveFromManager() { BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode); }

SkinnedMeshRenderer* SkinnedCloth::Renderer() const
{
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? dynamic_cast<SkinnedMeshRenderer*>(gameObject->GetComponentDerived(ClassID::SkinnedMeshRenderer))
               : nullptr;
}

// Falls back to the game object's own transform when the renderer has no root bone; callers still
// check for null.
Transform* SkinnedCloth::Root(SkinnedMeshRenderer& renderer) const
{
    Transform* root = renderer.GetRootBone();
    return root != nullptr ? root : renderer.GetGameObject().GetTransformPtr();
}

void SkinnedCloth::Cleanup()
{
    Cloth::Cleanup();
    if (SkinnedMeshRenderer* renderer = Renderer())
        renderer->SetSkinnedCloth(nullptr);
}

void SkinnedCloth::Create()
{
    // Cleanup clears the renderer's reference to its cloth, so it has to run before
    // SetSkinnedCloth(this) below.
    Cleanup();
    SkinnedMeshRenderer* renderer = Renderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr || GetPhysicsSDK() == nullptr)
        return;
    // Starting at the current position with zero velocity keeps the next LateUpdate from reading
    // the way from an old position as a burst of speed.
    if (Transform* root = Root(*renderer))
        m_LastRootPosition = root->GetPosition();
    m_LastRootVelocity = Vector3f(0, 0, 0);
    renderer->SetSkinnedCloth(this);
    m_Mesh = mesh;
    if (!SetupMeshData(false, true, 1))
        return;
    NxClothDesc desc;
    SetupClothDesc(desc, false);
    if (desc.clothMesh == nullptr)
        return;
    desc.flags |= NX_CLF_DISABLE_COLLISION;
    m_ClothScene = PickClothScene();
    m_Cloth = m_ClothScene != nullptr ? m_ClothScene->createCloth(desc) : nullptr;
    if (m_Cloth == nullptr)
    {
        m_ClothScene = nullptr;
        // No cloth uses the mesh in the descriptor now, so it is released here or it would leak.
        GetPhysicsSDK()->releaseClothMesh(*desc.clothMesh);
        return;
    }
    ApplyConstrainCoefficients();
    // With null here WriteBackSkinnedVertices does nothing until the next skinned frame brings
    // buffers that fit the new cloth.
    m_SkinnedVertices = m_SkinnedNormals = m_SkinnedTangents = nullptr;
    m_SkinnedStride = 0;
}

void SkinnedCloth::ApplyConstrainCoefficients()
{
    // Keeps the existing entries and gives added particles the default limits, so the kit finds
    // one entry per particle.
    m_Coefficients.resize(m_NumVertices);
    if (m_Cloth == nullptr)
        return;
    // The array goes to the kit by reinterpret_cast with a stride of 16 bytes, four floats. The
    // assert checks only the size; the field order has to match too.
    static_assert(sizeof(ClothConstrainCoefficients) == sizeof(NxClothConstrainCoefficients));
    if (m_FadeLevel == 1)
    {
        m_Cloth->setConstrainCoefficients(reinterpret_cast<const NxClothConstrainCoefficients*>(m_Coefficients.data()), 16);
        return;
    }
    // Scales a copy so that the stored limits survive the fade. At level 0 each maxDistance is 0,
    // which holds the particles at their skinned positions; at 0.5 a limit of 0.05 becomes 0.025.
    std::vector<ClothConstrainCoefficients> faded(m_Coefficients);
    for (ClothConstrainCoefficients& c : faded)
        c.maxDistance *= m_FadeLevel;
    m_Cloth->setConstrainCoefficients(reinterpret_cast<const NxClothConstrainCoefficients*>(faded.data()), 16);
}

void SkinnedCloth::LateUpdate()
{
    SkinnedMeshRenderer* renderer = Renderer();
    TimeManager* time = GetTimeManagerPtr();
    if (m_Cloth != nullptr && renderer != nullptr)
    {
        const float u1 = ClothRandom::Draw();
        const float u2 = ClothRandom::Draw();
        const float u3 = ClothRandom::Draw();
        Transform* root = Root(*renderer);
        const Vector3f p = root != nullptr ? root->GetPosition() : m_LastRootPosition;
        const float k = time != nullptr ? time->GetActiveTime().inverseDeltaTime : 1.0f;
        // Velocity and acceleration are differences against the previous update. With k = 50, a
        // root going from x = 0 to 0.1 has v = 5; if the last velocity was 4, a = 50.
        const Vector3f v = (p - m_LastRootPosition) * k;
        const Vector3f a = (v - m_LastRootVelocity) * k;
        m_LastRootPosition = p;
        m_LastRootVelocity = v;
        const Vector3f& e = m_ExternalAcceleration;
        const Vector3f& r = m_RandomAcceleration;
        // The velocity term grows with the square of the speed: at scale 0.5, v = 2 along x gives
        // 2 * 2 * 0.5 = 2. It is subtracted below, so the cloth trails behind the root.
        const Vector3f drag = v * Magnitude(v) * m_WorldVelocityScale + a * m_WorldAccelerationScale;
        // Each random part equals r * (1 - 2u): r at u = 0, nothing at 0.5 and -r at 1, with a
        // separate draw per axis.
        m_Cloth->setExternalAcceleration(NxVec3(e.x + r.x * (1 - u1) - r.x * u1 - drag.x,
            e.y + r.y * (1 - u2) - r.y * u2 - drag.y, e.z + r.z * (1 - u3) - r.z * u3 - drag.z));
    }
    if (m_FadeLevel < 1)
    {
        const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
        // A delta of 0.02 adds 0.2, so about five updates finish the fade. The clamp lands on
        // exactly 1, which the equality test in ApplyConstrainCoefficients relies on.
        m_FadeLevel = std::min(1.0f, m_FadeLevel + delta / kFadeTime);
        ApplyConstrainCoefficients();
    }
}

void SkinnedCloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Cloth::SetEnabled(enabled);
    SkinnedMeshRenderer* renderer = Renderer();
    if (enabled)
    {
        // Level 0 pins the particles, and the flag makes the next skinned frame overwrite their
        // positions, so the cloth starts from the current pose and not from where it was disabled.
        m_FadeLevel = 0;
        m_FirstSkinnedUpdate = true;
        if (renderer != nullptr)
        {
            renderer->SetSkinnedCloth(this);
            if (Transform* root = Root(*renderer))
                m_LastRootPosition = root->GetPosition();
        }
        m_LastRootVelocity = Vector3f(0, 0, 0);
    }
    else if (renderer != nullptr)
        renderer->SetSkinnedCloth(nullptr);
}

void SkinnedCloth::SetSkinnedVertices(void* vertices, void* normals, void* tangents, int stride)
{
    SkinnedMeshRenderer* renderer = Renderer();
    Mesh* mesh = m_Mesh;
    // m_VertexRemap has one entry per mesh vertex and bounds the loops over the skinned buffers,
    // so a swapped mesh or a changed vertex count needs a rebuild first.
    if (renderer == nullptr || renderer->GetMesh() != mesh || mesh == nullptr ||
        mesh->GetVertexCount() != m_VertexRemap.size())
        Create();
    if (m_Cloth == nullptr || renderer == nullptr || vertices == nullptr || stride <= 0)
        return;
    Transform* root = Root(*renderer);
    Quaternionf rotation = root != nullptr ? root->GetRotation() : Quaternionf(0, 0, 0, 1);
    // The conjugate of a unit quaternion is its inverse. The matrix is kept so that the write-back
    // uses this frame's rotation even if the root turns in between.
    rotation = Quaternionf(-rotation.x, -rotation.y, -rotation.z, rotation.w);
    QuaternionToMatrix3x3(rotation, m_InverseRootRotation);
    const uint8_t* positions = static_cast<const uint8_t*>(vertices);
    const uint8_t* normalBytes = static_cast<const uint8_t*>(normals);
    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        const size_t offset = i * size_t(stride);
        // Where several mesh vertices map to one particle, the last one written wins.
        m_Vertices[m_VertexRemap[i]] = ReadVector(positions, offset);
        if (normalBytes != nullptr)
            m_Normals[m_VertexRemap[i]] = ReadVector(normalBytes, offset);
    }
    if (m_FirstSkinnedUpdate)
    {
        m_FirstSkinnedUpdate = false;
        // Places the particles outright once; later frames move only the constraints and leave the
        // particles to the simulation.
        m_Cloth->setPositions(m_Vertices.data(), 12);
    }
    m_Cloth->setConstrainPositions(m_Vertices.data(), 12);
    if (normalBytes != nullptr)
        m_Cloth->setConstrainNormals(m_Normals.data(), 12);
    // The buffers are borrowed, not copied, and must stay valid until the write-back.
    m_SkinnedVertices = static_cast<uint8_t*>(vertices);
    m_SkinnedNormals = static_cast<uint8_t*>(normals);
    m_SkinnedTangents = static_cast<uint8_t*>(tangents);
    m_SkinnedStride = uint32_t(stride);
}

// Meant to run once per skinned frame: the tangents are turned in place, so a second call would
// turn them twice.
void SkinnedCloth::WriteBackSkinnedVertices()
{
    if (m_SkinnedVertices == nullptr)
        return;
    for (uint32_t i = 0; i < m_NumVertices && i < m_Vertices.size(); ++i)
    {
        m_Vertices[i] = m_InverseRootRotation.MultiplyVector3(m_Vertices[i]);
        m_Normals[i] = m_InverseRootRotation.MultiplyVector3(m_Normals[i]);
    }
    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        const size_t offset = i * m_SkinnedStride;
        WriteVector(m_SkinnedVertices, offset, m_Vertices[m_VertexRemap[i]]);
        if (m_SkinnedNormals != nullptr)
            WriteVector(m_SkinnedNormals, offset, m_Normals[m_VertexRemap[i]]);
        // Tangents are not simulated, only turned; bytes after the first 12 of each stay as they
        // were.
        if (m_SkinnedTangents != nullptr)
            WriteVector(m_SkinnedTangents, offset,
                m_InverseRootRotation.MultiplyVector3(ReadVector(m_SkinnedTangents, offset)));
    }
}
