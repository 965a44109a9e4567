/*
 * Turns a component's mesh into a kit cloth and the kit's output back into arrays that can be
 * drawn. The building steps depend on each other: SetupMeshData fills the particle and index
 * arrays, and only then can SetupClothDesc hand them to the kit as receive buffers and cook the
 * cloth mesh from them. From then on FixedUpdate feeds the kit an acceleration each step, and
 * ProcessSimulationResults folds in the particles and indices that tearing adds. Settings and
 * pause requests live in fields of the component, so they outlast the kit cloth, which Cleanup may
 * release and Create rebuild. The random generator is global state shared by all cloths.
 */
#include "Runtime/Physics/Cloth.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/PhysicsKitFactory.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

// ---- Random generator ------------------------------------------------------------------------------

namespace ClothRandom
{
    namespace
    {
        uint32_t s_X, s_Y, s_Z, s_W;
    }

    // Each state word is derived from the one before it, so the four are never all zero, a state
    // the xorshift could not leave. Seed 0 gives s_X = 0 but s_Y = 1; seed 1 gives s_X = 1 and s_Y
    // = 1812433254.
    void Seed(uint32_t seed)
    {
        s_X = seed;
        s_Y = s_X * 1812433253u + 1;
        s_Z = s_Y * 1812433253u + 1;
        s_W = s_Z * 1812433253u + 1;
    }

    uint32_t Next()
    {
        // The oldest word is mixed into the newest while the other two move down one place. t must
        // be taken before s_X is overwritten.
        const uint32_t t = s_X ^ (s_X << 11);
        s_X = s_Y;
        s_Y = s_Z;
        s_Z = s_W;
        s_W = s_W ^ (s_W >> 19) ^ t ^ (t >> 8);
        return s_W;
    }

    float Draw() { return float(Next() & 0x7FFFFFu) * 1.192093e-7f; }

    // Takes no parameters so that its address can be registered as the level-load callback.
    void Reseed() { Seed(1); }
}

namespace Nerra
{
    NERRA_IMPLEMENT_OBJECT_TRANSFERS(Cloth, "Cloth")

    namespace
    {
        const char* const kAtLeastZero = "value must be greater than or equal to 0";
        const char* const kAboveZero = "value must be greater than 0";
        const char* const kAtMostOne = "value must be smaller than or equal to 1";
        const char* const kNeedsNormals = "Cloth simulation requires normals!";
        const char* const kTooManyParticles = "Cloth mesh needs more than 65536 particles; the cloth is not created.";

        // Writes the fill value only into elements past the old size. SetupMeshData relies on
        // this: the extracted particles and indices at the front survive when room for torn ones
        // is added behind them.
        template<class T>
        void Resize(dynamic_array<T>& array, size_t size, const T& fill)
        {
            // Must be read before the resize, because the loop starts at the old end. When the
            // array shrinks the loop does not run.
            const size_t old = array.size();
            array.resize_uninitialized(size);
            for (size_t i = old; i < size; ++i)
                array[i] = fill;
        }

        bool SameColor(const ColorRGBA32& a, const ColorRGBA32& b)
        {
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        }
    }

    // The render pointers start at the simulation arrays, so they are never null even before a
    // mesh is set up. The default settings are repeated in Reset; change both together.
    Cloth::Cloth(MemoryLabel label)
        : Behaviour(label), m_NumVertices(0), m_NumVerticesFromPhysics(0), m_NumRenderVertices(0), m_NumIndices(0),
          m_NumIndicesFromPhysics(0), m_NumRenderIndices(0), m_NumParentIndicesFromPhysics(0),
          m_Vertices(kMemPhysics), m_Normals(kMemPhysics), m_Indices(kMemPhysics), m_ParentIndices(kMemPhysics),
          m_VertexRemap(kMemPhysics), m_RemappedVertices(kMemPhysics), m_RemappedNormals(kMemPhysics),
          m_RemappedIndices(kMemPhysics), m_UV(kMemPhysics), m_UV1(kMemPhysics), m_Colors(kMemPhysics),
          m_Tangents(kMemPhysics), m_RenderVertices(&m_Vertices), m_RenderNormals(&m_Normals),
          m_RenderIndices(&m_Indices), m_BendingStiffness(0), m_StretchingStiffness(1), m_Damping(0),
          m_Thickness(0.2f), m_UseGravity(true), m_SelfCollision(false), m_ExternalAcceleration(0, 0, 0),
          m_RandomAcceleration(0, 0, 0), m_Cloth(nullptr), m_ClothScene(nullptr), m_PauseCount(0),
          m_PausedByCloth(false), m_NeedsWakeUp(false), m_HoldsDisabledPause(false), m_FixedUpdateNode(this)
    {
    }

    Cloth::~Cloth()
    {
        // The base's own clean-up: a subclass is gone by now.
        Cloth::Cleanup();
        // The list node is a member of this object, so it has to leave the manager's list before
        // the memory goes.
        BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
    }

    void Cloth::InitializeClass()
    {
        ClothRandom::Reseed();
        // Unregistering first keeps a second call from hooking the callback twice.
        GetGlobalCallbacks().didLoadLevel.Unregister(&ClothRandom::Reseed);
        GetGlobalCallbacks().didLoadLevel.Register(&ClothRandom::Reseed);
    }

    void Cloth::CleanupClass() { GetGlobalCallbacks().didLoadLevel.Unregister(&ClothRandom::Reseed); }

    // Changes the fields only. A live kit cloth gets the new values when AwakeAfterLoad runs the
    // setters.
    void Cloth::Reset()
    {
        Behaviour::Reset();
        m_BendingStiffness = 0;
        m_StretchingStiffness = 1;
        m_Damping = 0;
        m_Thickness = 0.2f;
        m_UseGravity = true;
        m_SelfCollision = false;
        m_ExternalAcceleration = Vector3f(0, 0, 0);
        m_RandomAcceleration = Vector3f(0, 0, 0);
    }

    void Cloth::AddToManager() { GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, kExecutionOrder); }

    void Cloth::RemoveFromManager() { BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode); }

    void Cloth::Deactivate(Nerra::DeactivateReason reason)
    {
        Behaviour::Deactivate(reason);
        // Settings and pause requests are kept, so a later AwakeAfterLoad can build the cloth
        // again from them.
        Cleanup();
    }

    void Cloth::SetEnabled(bool enabled)
    {
        // Without this exit a repeated call would go through the base class again for no change.
        if (enabled == GetEnabled())
            return;
        Behaviour::SetEnabled(enabled);
        // A disabled component holds exactly one request, however often it was loaded disabled.
        if (!enabled && !m_HoldsDisabledPause)
        {
            // The flag pairs each request with one release. Without it, a component loaded
            // disabled and then disabled again could raise the count twice and lower it once, and
            // the cloth would stay paused.
            m_HoldsDisabledPause = true;
            ChangePauseCount(true);
        }
        else if (enabled && m_HoldsDisabledPause)
        {
            m_HoldsDisabledPause = false;
            ChangePauseCount(false);
        }
    }

    void Cloth::AwakeAfterLoad(int awakeMode)
    {
        // Loading writes the fields directly, so the values are sent through their own setters to
        // be brought into range and reach the kit.
        if (m_Cloth != nullptr)
        {
            SetThickness(m_Thickness);
            SetBendingStiffness(m_BendingStiffness);
            SetStretchingStiffness(m_StretchingStiffness);
            SetDamping(m_Damping);
            SetExternalAcceleration(m_ExternalAcceleration);
            SetRandomAcceleration(m_RandomAcceleration);
            SetUseGravity(m_UseGravity);
            SetSelfCollision(m_SelfCollision);
        }
        Behaviour::AwakeAfterLoad(awakeMode);
        // An inactive or missing game object must not keep a kit cloth. An active one keeps its
        // live cloth or gets a new one. The wake-up is asked for by hand in the live case, because
        // the setters above compare each field with itself and see no change.
        Nerra::GameObject* gameObject = GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActive())
            Cleanup();
        else if (m_Cloth != nullptr)
            m_NeedsWakeUp = true;
        else
            Create();
        // The count is changed directly instead of through ChangePauseCount; the pause itself is
        // applied once, at the end.
        if (!GetEnabled() && !m_HoldsDisabledPause)
        {
            m_HoldsDisabledPause = true;
            ++m_PauseCount;
        }
        else if (GetEnabled() && m_HoldsDisabledPause)
        {
            // Enabled while loading over a disabled state.
            m_HoldsDisabledPause = false;
            --m_PauseCount;
        }
        // A kit cloth just built by Create knows nothing of requests made before it existed, so
        // outstanding ones are applied here.
        if (!GetEnabled() || m_PauseCount != 0)
            PauseSimulation();
    }

    // ---- Settings -----------------------------------------------------------------------------------

    float Cloth::InRange(float value, bool zeroAllowed, bool cappedAtOne)
    {
        // The comparisons are negated so that NaN, which fails every comparison, is also rejected
        // and becomes 0.
        if (zeroAllowed ? !(value >= 0) : !(value > 0))
        {
            ErrorString(zeroAllowed ? kAtLeastZero : kAboveZero);
            return 0;
        }
        // Only stiffness and damping are capped: 1.5 becomes 1 for them, while a thickness of 1.5
        // passes unchanged.
        if (cappedAtOne && value > 1)
        {
            ErrorString(kAtMostOne);
            return 1;
        }
        return value;
    }

    void Cloth::SetKitFlag(NxU32 bit, bool on)
    {
        if (m_Cloth == nullptr)
            return;
        // Reads the current flags and changes one bit, so the others keep their state. Without a
        // kit cloth nothing is lost, because SetupClothDesc derives the same flags from the
        // fields.
        const NxU32 flags = m_Cloth->getFlags();
        m_Cloth->setFlags(on ? (flags | bit) : (flags & ~bit));
    }

    namespace
    {
        template<class T>
        void Store(T& field, const T& value, bool& needsWakeUp)
        {
            // The wake-up flag is only ever raised here. Clearing it on an equal value would drop
            // a request left by another setter since the last FixedUpdate.
            if (field != value)
            {
                field = value;
                needsWakeUp = true;
            }
        }
    }

    void Cloth::SetBendingStiffness(float value)
    {
        value = InRange(value, true, true);
        Store(m_BendingStiffness, value, m_NeedsWakeUp);
        if (m_Cloth == nullptr)
            return;
        // Zero turns bending off through its flag and leaves the kit's last stiffness as it was.
        // An input of -0.5 comes out of InRange as 0 and ends in that branch too.
        if (value > 0)
        {
            m_Cloth->setBendingStiffness(value);
            SetKitFlag(NX_CLF_BENDING, true);
        }
        else
            SetKitFlag(NX_CLF_BENDING, false);
    }

    void Cloth::SetStretchingStiffness(float value)
    {
        value = InRange(value, false, true);
        Store(m_StretchingStiffness, value, m_NeedsWakeUp);
        if (m_Cloth != nullptr)
            m_Cloth->setStretchingStiffness(value);
    }

    void Cloth::SetDamping(float value)
    {
        value = InRange(value, true, true);
        Store(m_Damping, value, m_NeedsWakeUp);
        if (m_Cloth == nullptr)
            return;
        // As with bending, zero clears the flag instead of sending a coefficient of 0.
        if (value > 0)
        {
            m_Cloth->setDampingCoefficient(value);
            SetKitFlag(NX_CLF_DAMPING, true);
        }
        else
            SetKitFlag(NX_CLF_DAMPING, false);
    }

    void Cloth::SetThickness(float value)
    {
        value = InRange(value, false, false);
        Store(m_Thickness, value, m_NeedsWakeUp);
        if (m_Cloth == nullptr)
            return;
        // One setting drives both thicknesses, as it does in SetupClothDesc.
        m_Cloth->setThickness(value);
        m_Cloth->setSelfCollisionThickness(value);
    }

    void Cloth::SetUseGravity(bool value)
    {
        Store(m_UseGravity, value, m_NeedsWakeUp);
        SetKitFlag(NX_CLF_GRAVITY, value);
    }

    void Cloth::SetSelfCollision(bool value)
    {
        Store(m_SelfCollision, value, m_NeedsWakeUp);
        SetKitFlag(NX_CLF_SELFCOLLISION, value);
    }

    // Nothing is pushed to the kit here: FixedUpdate reads both acceleration fields at every step.
    void Cloth::SetExternalAcceleration(const Vector3f& value) { Store(m_ExternalAcceleration, value, m_NeedsWakeUp); }

    void Cloth::SetRandomAcceleration(const Vector3f& value) { Store(m_RandomAcceleration, value, m_NeedsWakeUp); }

    // ---- Stepping and pausing -----------------------------------------------------------------------

    void Cloth::FixedUpdate()
    {
        if (m_Cloth != nullptr)
        {
            // Three numbers are drawn for every live cloth, even when its random acceleration is
            // zero. The sequence one cloth sees therefore depends on how many live cloths step
            // before it.
            const float u1 = ClothRandom::Draw();
            const float u2 = ClothRandom::Draw();
            const float u3 = ClothRandom::Draw();
            const Vector3f& e = m_ExternalAcceleration;
            const Vector3f& r = m_RandomAcceleration;
            // Each axis works out as e + r * (1 - 2u), which spreads the random part evenly around
            // e. With e = 1, r = 4 and u = 0.25 this is 1 + 3 - 1 = 3.
            const NxVec3 a(e.x + r.x * (1 - u1) - r.x * u1, e.y + r.y * (1 - u2) - r.y * u2,
                e.z + r.z * (1 - u3) - r.z * u3);
            m_Cloth->setExternalAcceleration(a);
            // A cloth put to sleep by PauseSimulation must not be woken by a changed setting.
            if (m_NeedsWakeUp && !m_PausedByCloth)
                m_Cloth->wakeUp(NX_DEFAULT_WAKE_COUNTER);
        }
        // Cleared even when no wake-up was sent: a paused cloth is woken by ResumeSimulation in
        // any case.
        m_NeedsWakeUp = false;
    }

    void Cloth::ChangePauseCount(bool pause)
    {
        // Counted even without a kit cloth, so that requests made before Create still take effect
        // through AwakeAfterLoad.
        m_PauseCount += pause ? 1 : -1;
        if (m_Cloth == nullptr)
            return;
        // After two requests and one release the count is 1 and the cloth stays paused.
        if (m_PauseCount != 0)
            PauseSimulation();
        else
            ResumeSimulation();
    }

    void Cloth::PauseSimulation()
    {
        // A cloth that fell asleep by itself is not marked as paused, so ResumeSimulation later
        // leaves it asleep. The same test makes repeated pauses harmless.
        if (m_Cloth == nullptr || m_Cloth->isSleeping())
            return;
        m_PausedByCloth = true;
        m_Cloth->putToSleep();
    }

    void Cloth::ResumeSimulation()
    {
        if (!m_PausedByCloth || m_Cloth == nullptr)
            return;
        m_PausedByCloth = false;
        m_Cloth->wakeUp(NX_DEFAULT_WAKE_COUNTER);
    }

    void Cloth::RemoveCloth()
    {
        if (m_Cloth == nullptr)
            return;
        // A stopped kit took its scenes and cloths with it.
        if (NxPhysicsSDK* sdk = GetPhysicsSDK())
        {
            // The mesh can only be asked for while the cloth still exists, and it is released
            // after the cloth that uses it.
            NxClothMesh* mesh = m_Cloth->getClothMesh();
            if (m_ClothScene != nullptr)
                m_ClothScene->releaseCloth(*m_Cloth);
            if (mesh != nullptr)
                sdk->releaseClothMesh(*mesh);
        }
        // Cleared even when the SDK is gone, since both pointers would otherwise dangle.
        m_Cloth = nullptr;
        m_ClothScene = nullptr;
    }

    // The pause count is left alone: requests belong to the component and must hold for the next
    // kit cloth too.
    void Cloth::Cleanup()
    {
        RemoveCloth();
        // No kit cloth is left to have been put to sleep.
        m_PausedByCloth = false;
        m_NumVertices = m_NumVerticesFromPhysics = m_NumRenderVertices = 0;
        m_NumIndices = m_NumIndicesFromPhysics = m_NumRenderIndices = 0;
    }

    // ---- Building -----------------------------------------------------------------------------------

    bool Cloth::SetupMeshData(bool toWorldSpace, bool keepVertexRemap, int capacityFactor)
    {
        // On failure the counts stay as they were, but the vertex, index and remap arrays may
        // already have been overwritten.
        Mesh* mesh = m_Mesh;
        if (mesh == nullptr || !ExtractCollisionData(*mesh, m_Vertices, m_Indices, m_VertexRemap))
            return false;
        const int c = std::max(1, capacityFactor);
        const uint32_t N = uint32_t(m_Vertices.size());
        const uint32_t I = uint32_t(m_Indices.size());
        const uint32_t M = mesh->GetVertexCount();
        // The product is taken in 64 bits so that it cannot wrap before the test. With a capacity
        // factor of 2, 30000 particles need 60000 slots and pass, while 40000 need 80000 and are
        // refused.
        if (uint64_t(N) * uint64_t(c) > kMaxParticleSlots)
        {
            ErrorStringObject(kTooManyParticles, GetInstanceID());
            return false;
        }
        m_NumVertices = N;
        m_NumIndices = I;

        dynamic_array<Vector2f> uv(kMemTempAlloc), uv1(kMemTempAlloc);
        dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
        dynamic_array<Vector3f> normals(kMemTempAlloc);
        dynamic_array<Vector4f> tangents(kMemTempAlloc);
        mesh->GetUv(0, uv);
        mesh->GetUv(1, uv1);
        mesh->GetColors32(colors);
        mesh->GetNormals(normals);
        mesh->GetTangents(tangents);

        // The remap stays only where welded vertices differ in what is drawn.
        bool retain = keepVertexRemap;
        if (!retain && N < M)
            for (uint32_t i = N; i < M && !retain; ++i)
            {
                const uint32_t p = m_VertexRemap[i];
                if (!uv.empty() && (uv[i].x != uv[p].x || uv[i].y != uv[p].y))
                    retain = true;
                else if (!uv1.empty() && (uv1[i].x != uv1[p].x || uv1[i].y != uv1[p].y))
                    retain = true;
                else if (!colors.empty() && !SameColor(colors[i], colors[p]))
                    retain = true;
            }
        // From here on an empty remap means that the drawn vertices are the particles themselves;
        // ProcessSimulationResults branches on this.
        if (!retain)
            m_VertexRemap.clear();

        // V is the particle capacity, not the count: 100 particles with factor 2 get 200 slots
        // while m_NumVertices stays 100. The kit fills the rest as the cloth tears.
        const uint32_t V = std::max({ N, N * uint32_t(c), m_NumVerticesFromPhysics });
        Resize(m_Vertices, V, Vector3f(0, 0, 0));
        Resize(m_Normals, V, Vector3f(0, 0, 0));
        Resize(m_Indices, std::max(I, I * uint32_t(c)), uint16_t(0));
        // Parents matter only when particles can be added. An empty array makes
        // SetupReceiveBuffers offer the kit none.
        if (c < 2)
            m_ParentIndices.clear();
        else
            Resize(m_ParentIndices, V, uint16_t(0));

        // R is the capacity of the drawn arrays. It equals V unless the mesh's own vertices are
        // drawn.
        uint32_t R = V;
        if (retain && !keepVertexRemap)
        {
            // Here the mesh's own triangles and vertices are drawn, since welding would lose their
            // differing attributes. Spare indices behind them start at 0.
            dynamic_array<uint32_t> triangles(kMemTempAlloc);
            mesh->GetTriangles(triangles);
            const size_t meshIndices = triangles.size();
            m_RemappedIndices.resize_uninitialized(meshIndices + size_t(c - 1) * I);
            for (size_t i = 0; i < m_RemappedIndices.size(); ++i)
                m_RemappedIndices[i] = i < meshIndices ? uint16_t(triangles[i]) : uint16_t(0);
            m_NumRenderIndices = uint32_t(meshIndices);
            // All mesh vertices plus one slot for each particle that tearing can add: 120 mesh
            // vertices welded to 100 particles with factor 2 give 120 + 100 = 220.
            R = M + uint32_t(c - 1) * N;
            m_RemappedVertices.resize_initialized(R, Vector3f(0, 0, 0));
            m_RemappedNormals.resize_initialized(R, Vector3f(0, 0, 0));
            m_NumRenderVertices = M;
            m_RenderVertices = &m_RemappedVertices;
            m_RenderNormals = &m_RemappedNormals;
            m_RenderIndices = &m_RemappedIndices;
        }
        else
        {
            // Also taken when the caller keeps the remap: the map is then filled, but the
            // simulation arrays are drawn.
            m_RemappedVertices.clear();
            m_RemappedNormals.clear();
            m_RemappedIndices.clear();
            m_RenderVertices = &m_Vertices;
            m_RenderNormals = &m_Normals;
            m_RenderIndices = &m_Indices;
            m_NumRenderVertices = N;
            m_NumRenderIndices = I;
        }

        if (!normals.empty())
        {
            // Several mesh vertices may share a particle; the last one in mesh order sets its
            // normal.
            if (!m_VertexRemap.empty())
                for (uint32_t i = 0; i < M; ++i)
                    m_Normals[m_VertexRemap[i]] = normals[i];
            else
                for (uint32_t i = 0; i < N && i < M; ++i)
                    m_Normals[i] = normals[i];
        }
        else
        {
            // Missing normals do not stop the build; the cloth goes on with zero normals.
            WarningString(kNeedsNormals);
            for (Vector3f& n : m_Normals)
                n = Vector3f(0, 0, 0);
        }

        if (!keepVertexRemap)
        {
            // An attribute the mesh lacks leaves its array empty, which the renderer data and the
            // later extension for torn vertices treat as absent. Otherwise the array gets the full
            // drawn capacity, with zeros past the mesh's vertices.
            auto copy = [&](auto& target, const auto& source, auto zero) {
                if (source.empty())
                {
                    target.clear();
                    return;
                }
                target.resize_initialized(R, zero);
                for (uint32_t i = 0; i < m_NumRenderVertices && i < source.size() && i < R; ++i)
                    target[i] = source[i];
            };
            copy(m_UV, uv, Vector2f(0, 0));
            copy(m_UV1, uv1, Vector2f(0, 0));
            copy(m_Colors, colors, ColorRGBA32(0, 0, 0, 0));
            copy(m_Tangents, tangents, Vector4f(0, 0, 0, 0));
        }

        if (toWorldSpace)
        {
            Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
            if (transform != nullptr)
            {
                // Positions take the full matrix; directions take the one without scale, so that
                // scaling does not change their length.
                Matrix4x4f localToWorld, rotation;
                transform->GetLocalToWorldMatrix(localToWorld);
                transform->GetLocalToWorldMatrixNoScale(rotation);
                for (uint32_t i = 0; i < N; ++i)
                    m_Vertices[i] = localToWorld.MultiplyPoint3(m_Vertices[i]);
                if (!normals.empty())
                    for (uint32_t i = 0; i < N; ++i)
                        m_Normals[i] = rotation.MultiplyVector3(m_Normals[i]);
                if (!tangents.empty() && !keepVertexRemap)
                    for (uint32_t i = 0; i < m_NumRenderVertices && i < m_Tangents.size(); ++i)
                    {
                        // The w component is carried over untouched, since it holds the handedness
                        // and not a direction. A tangent too short to normalize becomes zero
                        // instead of being divided by almost nothing.
                        Vector4f& t = m_Tangents[i];
                        Vector3f v = rotation.MultiplyVector3(Vector3f(t.x, t.y, t.z));
                        const float length = Magnitude(v);
                        v = length > 1e-5f ? v / length : Vector3f(0, 0, 0);
                        t = Vector4f(v.x, v.y, v.z, t.w);
                    }
            }
            // Presents the starting pose as a fresh result, so there is something to process
            // before the kit has simulated a step.
            m_NumVerticesFromPhysics = N;
        }
        return true;
    }

    void Cloth::SetupReceiveBuffers(NxMeshData& data)
    {
        // The kit gets raw pointers into these arrays and writes its output there. While the kit
        // cloth lives they must not be resized, and ProcessSimulationResults grows only the
        // remapped and attribute arrays.
        data = NxMeshData();
        data.verticesPosBegin = m_Vertices.data();
        data.verticesPosByteStride = 12;
        if (!m_Normals.empty())
        {
            data.verticesNormalBegin = m_Normals.data();
            data.verticesNormalByteStride = 12;
        }
        // Limits are the full array sizes, spare slots included, while the live counts come back
        // through the count pointers.
        data.maxVertices = NxU32(m_Vertices.size());
        data.numVerticesPtr = &m_NumVerticesFromPhysics;
        data.indicesBegin = m_Indices.data();
        data.indicesByteStride = 2;
        data.maxIndices = NxU32(m_Indices.size());
        data.numIndicesPtr = &m_NumIndicesFromPhysics;
        data.flags = NX_MDF_16_BIT_INDICES;
        if (!m_ParentIndices.empty())
        {
            data.parentIndicesBegin = m_ParentIndices.data();
            data.parentIndicesByteStride = 2;
            data.maxParentIndices = NxU32(m_ParentIndices.size());
            data.numParentIndicesPtr = &m_NumParentIndicesFromPhysics;
        }
    }

    NxClothMesh* Cloth::CookClothMesh(bool tearable)
    {
        // The strides here and in SetupReceiveBuffers assume three tightly packed floats.
        static_assert(sizeof(Vector3f) == 12);
        NxClothMeshDesc desc;
        // Only the real particles and triangles are cooked, not the spare slots. A triangle takes
        // three 16-bit indices, hence the stride of 6.
        desc.numVertices = m_NumVertices;
        desc.numTriangles = m_NumIndices / 3;
        desc.pointStrideBytes = 12;
        desc.triangleStrideBytes = 6;
        desc.points = m_Vertices.data();
        desc.triangles = m_Indices.data();
        desc.flags = NX_MF_16_BIT_INDICES | (tearable ? NX_CLOTH_MESH_TEARABLE : 0);
        MemoryStream stream;
        if (!GetPhysicsKitFactory().cookClothMesh(desc, stream))
        {
            ErrorString("Failed cooking cloth");
            return nullptr;
        }
        // Null is returned both when cooking fails and when there is no SDK. Once a cloth uses the
        // mesh, RemoveCloth releases it.
        NxPhysicsSDK* sdk = GetPhysicsSDK();
        return sdk != nullptr ? sdk->createClothMesh(stream) : nullptr;
    }

    void Cloth::SetupClothDesc(NxClothDesc& desc, bool tearable)
    {
        // Needs the arrays, sizes and counts left by a successful SetupMeshData. The description's
        // mesh is null when cooking fails.
        SetupReceiveBuffers(desc.meshData);
        desc.collisionGroup = NxU16(GetGameObjectPtr() != nullptr ? GetGameObject().GetLayer() : 0);
        desc.clothMesh = CookClothMesh(tearable);
        desc.bendingStiffness = m_BendingStiffness;
        desc.stretchingStiffness = m_StretchingStiffness;
        desc.dampingCoefficient = m_Damping;
        desc.thickness = m_Thickness;
        desc.selfCollisionThickness = m_Thickness;
        desc.userData = this;
        // Touches only the named bit, so flags the caller has already put into the description
        // survive.
        auto set = [&](NxU32 bit, bool on) { desc.flags = on ? (desc.flags | bit) : (desc.flags & ~bit); };
        set(NX_CLF_BENDING, m_BendingStiffness > 0);
        set(NX_CLF_DAMPING, m_Damping > 0);
        set(NX_CLF_GRAVITY, m_UseGravity);
        set(NX_CLF_SELFCOLLISION, m_SelfCollision);
    }

    // ---- Results ------------------------------------------------------------------------------------

    void Cloth::ProcessSimulationResults()
    {
        const uint32_t K = m_NumVerticesFromPhysics;
        // True only when particles were added. With 100 known particles and 103 from the kit, n is
        // 3; if the remap has 120 entries, the new drawn vertices are 120 to 122.
        if (K > m_NumVertices)
        {
            const uint32_t n = K - m_NumVertices;
            const bool remapped = !m_VertexRemap.empty();
            // New drawn vertices follow the drawn ones; each copies its parent's drawn attributes (with a
            // remap, those of the first mesh vertex welded into the parent).
            const size_t first = remapped ? m_VertexRemap.size() : m_NumVertices;
            dynamic_array<uint32_t> parentDrawn(kMemTempAlloc);
            parentDrawn.resize_uninitialized(n);
            for (uint32_t k = 0; k < n; ++k)
            {
                const uint32_t index = m_NumVertices + k;
                // Particles without a recorded parent stand as their own parent.
                uint32_t parent = index < m_ParentIndices.size() ? m_ParentIndices[index] : index;
                if (remapped)
                {
                    uint32_t drawn = parent;
                    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
                        if (m_VertexRemap[i] == parent)
                        {
                            drawn = uint32_t(i);
                            break;
                        }
                    parent = drawn;
                }
                parentDrawn[k] = parent;
            }
            // Done after the parent search, so new entries cannot match in it. In the example,
            // entries 120 to 122 now map to particles 100 to 102.
            if (remapped)
                for (uint32_t k = 0; k < n; ++k)
                    m_VertexRemap.push_back(uint16_t(m_NumVertices + k));
            auto extend = [&](auto& array) {
                if (array.empty())
                    return;
                // The capacity reserved by SetupMeshData normally covers this; growth is needed
                // only when the kit reports more than was planned for.
                if (array.size() < first + n)
                    array.resize_initialized(first + n, array[0]);
                for (uint32_t k = 0; k < n; ++k)
                    if (parentDrawn[k] < array.size())
                        array[first + k] = array[parentDrawn[k]];
            };
            extend(m_UV);
            extend(m_UV1);
            extend(m_Colors);
            extend(m_Tangents);
            if (remapped)
            {
                if (m_RemappedVertices.size() < first + n)
                {
                    m_RemappedVertices.resize_initialized(first + n, Vector3f(0, 0, 0));
                    m_RemappedNormals.resize_initialized(first + n, Vector3f(0, 0, 0));
                }
            }
            // The new total becomes the baseline, so the same result processed again adds nothing.
            m_NumVertices = K;
            m_NumRenderVertices += n;
        }
        if (!m_VertexRemap.empty())
        {
            // Spreads each particle to all the mesh vertices welded into it, so seams stay closed
            // although their attributes differ. The second bound makes the loop do nothing while
            // the remapped arrays are empty.
            for (size_t i = 0; i < m_VertexRemap.size() && i < m_RemappedVertices.size(); ++i)
            {
                m_RemappedVertices[i] = m_Vertices[m_VertexRemap[i]];
                m_RemappedNormals[i] = m_Normals[m_VertexRemap[i]];
            }
            if (m_NumIndicesFromPhysics > m_NumIndices)
            {
                const uint32_t added = m_NumIndicesFromPhysics - m_NumIndices;
                if (m_RemappedIndices.size() < m_NumRenderIndices + added)
                    m_RemappedIndices.resize_initialized(m_NumRenderIndices + added, uint16_t(0));
                // The kit numbers particles; the drawn mesh numbers its vertices: a particle added by tearing
                // is drawn by its own appended entry, an original one by its first mesh vertex.
                for (uint32_t k = 0; k < added; ++k)
                {
                    // The added indices lie directly behind those already taken over.
                    const uint16_t particle = m_Indices[m_NumIndices + k];
                    uint16_t drawn = particle;
                    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
                        if (m_VertexRemap[i] == particle)
                        {
                            drawn = uint16_t(i);
                            break;
                        }
                    m_RemappedIndices[m_NumRenderIndices + k] = drawn;
                }
                m_NumRenderIndices += added;
                // Moves the baseline forward so that these indices are not translated and appended
                // a second time.
                m_NumIndices = m_NumIndicesFromPhysics;
            }
        }
        else if (m_NumIndicesFromPhysics > m_NumIndices)
            m_NumIndices = m_NumRenderIndices = m_NumIndicesFromPhysics;
    }
}
