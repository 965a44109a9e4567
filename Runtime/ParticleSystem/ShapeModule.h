#pragma once
// Places new particles on or inside the emitter shape and gives them their start direction: spheres,
// hemispheres, cones, a box or a mesh. Keeps its own generator, reseeded from the system's seed, and the
// tables of the mesh it emits from; it is one of the mesh's users, told when the mesh changes or goes.

#include <algorithm>
#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystemCommon.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;
class Object;
struct ParticleBuffer;

enum ParticleShapeType
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,
    kShapeHemiSphere = 2,
    kShapeHemiSphereShell = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShell = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeShell = 9,
    kShapeTypeCount = 10
};

enum ParticleShapePlacement
{
    kPlaceVertex = 0,
    kPlaceEdge = 1,
    kPlaceTriangle = 2
};

struct ParticleShapeVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
};

struct ParticleShapeTriangle
{
    float area;
    uint16_t indices[3];
};

class ShapeModule : public ParticleSystemModule
{
public:
    int32_t type = kShapeCone;
    float radius = 1.0f;
    float angle = 25.0f;
    float length = 5.0f;
    float boxX = 1.0f, boxY = 1.0f, boxZ = 1.0f;
    int32_t placementMode = kPlaceVertex;
    PPtr<Mesh> m_Mesh;
    bool randomDirection = false;
    ParticleRandom random;

    ShapeModule();
    ~ShapeModule() override;
    ShapeModule(const ShapeModule&) = delete;
    ShapeModule& operator=(const ShapeModule&) = delete;

    // Leaves the previous mesh, binds to the stored one as owner's user, rebuilds the tables, reseeds.
    void AwakeAfterLoad(Object& owner, const ParticleSystemMainSettings& settings);
    void ResetSeed(const ParticleSystemMainSettings& settings);
    // Rebuilds the vertex and triangle tables from the bound mesh.
    void PrepareMesh();

    // Places particles [firstIndex, count) of buffer, which the initial module started at the matrix's origin
    // along its forward axis.
    void Start(const ParticleSystemRuntimeState& state, ParticleBuffer& buffer, const Matrix4x4f& matrix,
        size_t firstIndex);
    // One particle's shape position and direction into the simulation space: the direction normalised (or
    // random), the position scaled by emitterScale, both through the matrix; the speed is kept.
    void ApplyPlacement(const Matrix4x4f& matrix, const Vector3f& emitterScale, ParticleBuffer& buffer, size_t index,
        Vector3f position, Vector3f direction, bool withRandomDirection);
    // The box particles of this shape can reach when they travel between minTravel and maxTravel.
    void ExpandBounds(Vector3f& boxMin, Vector3f& boxMax, const Vector3f& emitterScale, float minTravel,
        float maxTravel) const;

    // The mesh's two notifications.
    void OnMeshDeleted();
    void OnMeshModified() { PrepareMesh(); }

    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    const dynamic_array<ParticleShapeVertex>& GetVertices() const { return m_Vertices; }
    const dynamic_array<ParticleShapeTriangle>& GetTriangles() const { return m_Triangles; }
    float GetTotalArea() const { return m_TotalArea; }

    void Validate()
    {
        type = std::clamp<int32_t>(type, 0, kShapeTypeCount - 1);
        radius = std::max(0.01f, radius);
        angle = std::clamp(angle, 0.0f, 90.0f);
        length = std::max(0.0f, length);
        boxX = std::max(0.0f, boxX);
        boxY = std::max(0.0f, boxY);
        boxZ = std::max(0.0f, boxZ);
        placementMode = std::clamp<int32_t>(placementMode, kPlaceVertex, kPlaceTriangle);
    }

    static const char* GetTypeString() { return "ShapeModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TransferEnabled(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
    }

private:
    float Draw01() { return float(random.Draw() & 0x7FFFFFu) * (1.0f / 8388607.0f); }
    // A point of the unit disc from two draws, and of the unit circle from one.
    Vector3f DiscPoint();
    Vector3f RimPoint();
    // Position, direction and (for meshes) the colour of one particle; false places nothing.
    bool PlaceOnMesh(Vector3f& position, Vector3f& direction, ColorRGBA32& color);

    Mesh* m_CachedMesh = nullptr;
    dynamic_array<ParticleShapeVertex> m_Vertices;
    dynamic_array<ParticleShapeTriangle> m_Triangles;
    float m_TotalArea = 0.0f;
    ListNode<Object> m_MeshUserNode;
    Object* m_Owner = nullptr;
};
