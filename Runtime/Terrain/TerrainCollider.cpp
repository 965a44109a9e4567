/*
 * Builds the terrain's static collision: a height-field shape and, while the world plays, a
 * capsule actor for each tree with a usable prefab. Create first clears what an earlier call made,
 * gets the shared height field from the terrain manager, and links the collider to the heightmap
 * once the shape exists. DetachFromRigidbody undoes all of it and is also run by the destructor
 * and when the terrain data is about to go.
 */
#include "Runtime/Terrain/TerrainCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(TerrainCollider, "TerrainCollider")

namespace
{
    constexpr float kSmallest = 0.00001f;
    constexpr int kWillBeDestroyed = 256;
    // The kit material reserved by the physics scene: no sample carries it, so the field has no holes.
    constexpr NxMaterialIndex kHoleMaterial = 1;
}

TerrainCollider::TerrainCollider(MemoryLabel label) : Collider(label), m_CreateTreeColliders(true)
{
    m_HeightmapNode.owner = this;
}

TerrainCollider::~TerrainCollider()
{
    // Tree actors made by a collider destroyed without being deactivated go with it.
    TerrainCollider::DetachFromRigidbody();
}

void TerrainCollider::InitializeClass()
{
    if (!HasMessageRegistry())
        return;
    RegisterMessageHandler(kClassID, Messages::kOnTerrainChanged,
        &MemberMessageHandler<TerrainCollider, &TerrainCollider::OnTerrainChanged>, MessageIdentifier::kIntParameter);
}

void TerrainCollider::OnTerrainChanged(MessageData& data)
{
    // The whole value is compared, which fits the data's destructor sending this flag alone. The
    // message for new tree prototypes does nothing here.
    if (data.data == kWillBeDestroyed)
        DetachFromRigidbody();
}

void TerrainCollider::Create(const Rigidbody* ignore)
{
    // Starting from nothing means that an early return below leaves no tree actors and no
    // heightmap link from before.
    DetachFromRigidbody();
    TerrainData* terrain = m_TerrainData;
    ITerrainManager* terrains = GetITerrainManager();
    if (terrain == nullptr || terrains == nullptr)
        return;
    Heightmap& heightmap = terrain->GetHeightmap();
    NxHeightField* field = static_cast<NxHeightField*>(terrains->GetPhysicsHeightField(heightmap));
    if (field == nullptr)
        return;
    const Vector3f scale = heightmap.GetScale();
    NxHeightFieldShapeDesc desc;
    desc.heightField = field;
    // Samples are integers, so the scale is spread over their range: with scale.y 600, a sample of
    // half kMaxHeightValue lies 300 above the origin. Rows run along x and columns along z.
    desc.heightScale = scale.y / Heightmap::kMaxHeightValue;
    desc.rowScale = scale.x;
    desc.columnScale = scale.z;
    // A height-field sample has room for only 7 bits of material index, so the shape carries the
    // rest: index 300 gives high bits 2 and low bits 44, and 2 * 128 + 44 is 300.
    desc.materialIndexHighBits = NxMaterialIndex(terrains->GetHeightmapMaterialIndex(heightmap) >> 7);
    desc.holeMaterial = kHoleMaterial;
    desc.meshFlags = NX_MESH_SMOOTH_SPHERE_COLLISIONS;
    FinalizeCreate(desc, true, ignore);
    if (m_Shape == nullptr)
        return;
    heightmap.AddCollider(m_HeightmapNode);
    if (m_CreateTreeColliders && IsWorldPlaying())
        CreateTreeColliders();
}

void TerrainCollider::CreateTreeColliders()
{
    TerrainData* terrain = m_TerrainData;
    ITerrainManager* terrains = GetITerrainManager();
    NxScene* scene = GetDynamicsScene();
    if (terrain == nullptr || terrains == nullptr || scene == nullptr)
        return;
    const Vector3f size = terrains->GetTerrainSize(terrain->GetHeightmap());
    const Vector3f origin = GetTransform().GetPosition();
    const TreeDatabase& trees = terrain->GetTreeDatabase();

    // One capsule and one actor description serve all the trees. The actor description holds the
    // capsule's address, so each createActor sees the values last written. No body is set, which
    // makes the actors static.
    NxCapsuleShapeDesc capsule;
    capsule.materialIndex = GetMaterialIndex();
    capsule.userData = this;
    NxActorDesc actor;
    actor.group = NxActorGroup(Nerra::ContactReportModeForMessageMask(GetGameObject().GetMessageMask()));
    actor.shapes.push_back(&capsule);
    for (const TreeInstance& tree : trees.m_TreeInstances)
    {
        // A tree without a valid prototype, a prefab or a capsule collider on it is passed over;
        // the others still get their actors.
        if (tree.index < 0 || size_t(tree.index) >= trees.m_TreePrototypes.size())
            continue;
        Nerra::GameObject* prefab = trees.m_TreePrototypes[size_t(tree.index)].prefab;
        if (prefab == nullptr)
            continue;
        auto* source = dynamic_cast<CapsuleCollider*>(prefab->GetComponentDerived(ClassID::CapsuleCollider));
        if (source == nullptr)
            continue;
        const float r = source->GetRadius(), h = source->GetHeight();
        const Vector3f c = source->GetCenter();
        // The kit's capsule height is the distance between the centres of its two round ends, so
        // both radii come off the full height. Radius 0.5 and height 4, scaled by 2 in width and
        // 1.5 in height, give R = 1, A = 6 and a height of 4. A collider wider than tall would go
        // negative and gets kSmallest, almost a sphere.
        const float R = std::fabs(tree.widthScale) * r;
        capsule.radius = std::max(R, kSmallest);
        const float A = std::max(std::fabs(tree.heightScale * h), kSmallest);
        capsule.height = std::max(A - 2 * R, kSmallest);
        capsule.group = NxCollisionGroup(prefab->GetLayer());
        actor.globalPose.id();
        // Tree positions are fractions of the terrain's size: origin 100, size 2000 and position
        // 0.25 put x at 600, plus the scaled centre offset. The terrain's rotation is not applied.
        actor.globalPose.t = NxVec3(origin.x + tree.position.x * size.x + c.x * tree.widthScale,
            origin.y + tree.position.y * size.y + c.y * tree.heightScale,
            origin.z + tree.position.z * size.z + c.z * tree.widthScale);
        NxActor* made = scene->createActor(actor);
        if (made == nullptr)
        {
            // It is all or nothing: one failure releases every tree actor made so far, while the
            // height-field shape stays.
            ErrorString("Could not create tree colliders. Maybe there are more Trees then PhysX can handle?");
            for (NxShape* shape : m_TreeShapes)
                scene->releaseActor(shape->getActor());
            m_TreeShapes.clear();
            return;
        }
        // Each actor has exactly one shape, so keeping the shape is enough to find the actor again
        // for its release.
        m_TreeShapes.push_back(made->getShapes()[0]);
    }
}

void TerrainCollider::DetachFromRigidbody()
{
    Collider::DetachFromRigidbody();
    // Releasing an actor frees its shape too, so the list is emptied afterwards and a second call
    // releases nothing twice. Without a scene the pointers are only forgotten.
    if (NxScene* scene = GetDynamicsScene())
        for (NxShape* shape : m_TreeShapes)
            scene->releaseActor(shape->getActor());
    m_TreeShapes.clear();
    Heightmap::RemoveCollider(m_HeightmapNode);
}

void TerrainCollider::TransformChanged(uint32_t mask)
{
    Collider::TransformChanged(mask);
    // UpdateStaticPose uses m_Shape without a check, so it may only be called when there is a
    // shape.
    if (m_Shape != nullptr)
        UpdateStaticPose();
}

void TerrainCollider::UpdateStaticPose()
{
    NxMat34 pose;
    const Vector3f position = GetTransform().GetPosition();
    pose.t = NxVec3(position.x, position.y, position.z);
    m_Shape->setGlobalPose(pose);
}
