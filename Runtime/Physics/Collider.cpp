/*
 * Manages the life of a collider's physics shape. Waking, enabling and messages lead to the
 * subclass's Create, which ends in FinalizeCreate; that picks the nearest usable body and puts the
 * shape into its actor, or makes a static actor when there is none. A null m_Shape means that no
 * shape exists, and most operations then do nothing or only store their value. The actor's
 * userData tells the two cases apart: it holds the Rigidbody, or null for a static actor. Later
 * transform changes either move the shape or, when the owning body has changed, rebuild it.
 */
#include "Runtime/Physics/Collider.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Collider, "Collider")

namespace
{
    const char* const kIllegalParameters =
        "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
    const char* const kCouldNotCreateActor =
        "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
    const char* const kInvalidPose = "Invalid parameter because it was infinity or nan.";
    constexpr int kRaycastColliderClassID = 140;

    bool RaycastsHitTriggers()
    {
        // Without a manager, triggers count as hit by raycasts, so the flag that disables
        // raycasting is left off.
        PhysicsManager* manager = GetPhysicsManagerPtr();
        return manager == nullptr || manager->GetRaycastsHitTriggers();
    }

    Rigidbody* FirstBodyOf(const Nerra::GameObject& gameObject)
    {
        return dynamic_cast<Rigidbody*>(gameObject.GetComponentDerived(ClassID::Rigidbody));
    }

    bool Usable(const Rigidbody* body, const Rigidbody* ignore)
    {
        // The ignored body lets a caller ask which body would own the collider if that one were
        // not there. A body on an inactive game object is passed over too.
        if (body == nullptr || body == ignore)
            return false;
        const Nerra::GameObject* gameObject = body->GetGameObjectPtr();
        return gameObject != nullptr && gameObject->IsActive();
    }

    bool SamePose(const NxMat34& a, const NxMat34& b)
    {
        // The comparison is exact, so even a rounding difference counts as another pose.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                if (a.M.m[row][column] != b.M.m[row][column])
                    return false;
        return a.t == b.t;
    }

    void ReleaseSkeleton(NxCCDSkeleton* skeleton)
    {
        if (skeleton == nullptr)
            return;
        if (NxPhysicsSDK* sdk = GetPhysicsSDK())
            sdk->releaseCCDSkeleton(*skeleton);
    }
}

bool IsFinitePose(const Matrix4x4f& m)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(m.Get(row, column)))
                return false;
    return std::isfinite(m.Get(3, 3));
}

NxMat34 ToKitPose(const Matrix4x4f& m)
{
    NxMat34 pose;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            pose.M.m[row][column] = m.Get(row, column);
    pose.t = NxVec3(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
    return pose;
}

NxMat34 ToKitPose(const Vector3f& position, const Quaternionf& rotation)
{
    NxMat34 pose;
    pose.M.fromQuat(NxQuat(rotation.x, rotation.y, rotation.z, rotation.w));
    pose.t = NxVec3(position.x, position.y, position.z);
    return pose;
}

Collider::Collider(MemoryLabel label)
    : Nerra::Component(label), m_Shape(nullptr), m_IsTrigger(false), m_Enabled(true)
{
}

Collider::~Collider()
{
    Collider::DetachFromRigidbody();
}

void Collider::InitializeClass()
{
    if (!HasMessageRegistry())
        return;
    RegisterMessageHandler(kClassID, Messages::kOnLayersChanged,
        &MemberMessageHandler<Collider, &Collider::OnLayersChanged>, 0);
    RegisterMessageHandler(kClassID, Messages::kForceRecreateCollider,
        &MemberMessageHandler<Collider, &Collider::OnForceRecreateCollider>, 0);
    // The integer parameter of this message carries the transform change mask that
    // TransformChanged tests.
    RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
        &MemberMessageHandler<Collider, &Collider::OnTransformChangedMessage>, MessageIdentifier::kIntParameter);
}

void Collider::OnLayersChanged(MessageData&)
{
    if (m_Shape != nullptr)
        m_Shape->setGroup(NxCollisionGroup(GetGameObject().GetLayer()));
}

void Collider::OnForceRecreateCollider(MessageData&)
{
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void Collider::OnTransformChangedMessage(MessageData& data)
{
    TransformChanged(uint32_t(data.data));
}

bool Collider::IsActiveAndEnabled() const
{
    const Nerra::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && m_Enabled;
}

Transform& Collider::GetTransform() const
{
    return *GetGameObject().GetTransformPtr();
}

void Collider::AwakeAfterLoad(int awakeMode)
{
    Nerra::Component::AwakeAfterLoad(awakeMode);
    if (IsActiveAndEnabled())
    {
        // Loading writes the fields directly, past the setters, so a shape that already exists
        // must be given its material and trigger state again.
        if (m_Shape != nullptr)
        {
            if (SupportsMaterial())
                SetMaterial(m_Material);
            SetIsTrigger(m_IsTrigger);
        }
        CreateIfNeeded();
    }
    else
        DetachFromRigidbody();
}

void Collider::Deactivate(Nerra::DeactivateReason)
{
    DetachFromRigidbody();
}

void Collider::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    // Stored before the two calls below, because CreateIfNeeded reads it: when disabling, the
    // shape is released and not made again.
    m_Enabled = enabled;
    DetachFromRigidbody();
    CreateIfNeeded();
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    m_Shape->setFlag(NX_TRIGGER_ENABLE, trigger);
    m_Shape->setFlag(NX_SF_DISABLE_RAYCASTING, trigger && !RaycastsHitTriggers());
    // FinalizeCreate leaves a trigger out of its mass update, so a change of this state has the
    // body work out its mass distribution anew.
    UpdateRigidbodyMass();
}

AABB Collider::GetBounds()
{
    if (m_Shape != nullptr)
    {
        NxBounds3 bounds;
        m_Shape->getWorldBounds(bounds);
        const Vector3f lo(bounds.min.x, bounds.min.y, bounds.min.z), hi(bounds.max.x, bounds.max.y, bounds.max.z);
        // AABB takes a center and half sizes: kit bounds from (0,0,0) to (2,4,6) become center
        // (1,2,3) and extents (1,2,3).
        return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    }
    const Nerra::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    // With no shape, the bounds shrink to a point at the transform's position, or at the origin
    // without a transform.
    return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

Rigidbody* Collider::FindAttachedRigidbody(const Rigidbody* ignore) const
{
    const Nerra::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    // The collider's own game object comes first, then its ancestors from the nearest up. If the
    // parent's body is inactive and the grandparent's is active, the grandparent's is returned.
    Rigidbody* own = FirstBodyOf(*gameObject);
    if (Usable(own, ignore))
        return own;
    const Transform* transform = gameObject->GetTransformPtr();
    for (const Transform* parent = transform ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        const Nerra::GameObject* ancestor = parent->GetGameObjectPtr();
        if (ancestor == nullptr)
            continue;
        Rigidbody* body = FirstBodyOf(*ancestor);
        if (Usable(body, ignore))
            return body;
    }
    return nullptr;
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    // This is the body the shape was built into, which can differ from what FindAttachedRigidbody
    // finds after a change of parent; TransformChanged compares the two.
    return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->getActor().userData) : nullptr;
}

void Collider::CreateIfNeeded()
{
    if (m_Shape == nullptr && IsActiveAndEnabled())
        Create(nullptr);
}

void Collider::RecreateIfEnabled(const Rigidbody* ignore)
{
    if (IsActiveAndEnabled())
        Create(ignore);
}

void Collider::SetMaterial(const PPtr<PhysicMaterial>& material)
{
    if (!SupportsMaterial())
        ErrorStringObject(std::string("Setting the Material property is not supported for Colliders of type ") +
                              GetClassName(*this) + ".",
            GetInstanceID());
    m_Material = material;
    if (m_Shape != nullptr)
        m_Shape->setMaterial(GetShapeMaterialIndex());
}

NxMaterialIndex Collider::GetMaterialIndex() const
{
    // Resolved on each use: the material may be loaded, unloaded or made again in between.
    const PhysicMaterial* material = m_Material;
    // Only the low 16 bits are kept, so 0x10003 becomes 3.
    return material != nullptr ? NxMaterialIndex(uint32_t(material->GetMaterialIndex()) & 0xFFFFu) : 0;
}

void Collider::UpdateRigidbodyMass()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassDistribution();
}

void Collider::UpdateCCDSkeleton()
{
    Rigidbody* body = GetAttachedRigidbody();
    if (body == nullptr || body->GetCollisionDetectionMode() == 0)
        return;
    // The new skeleton is set before the old one is released, so the shape never refers to a freed
    // skeleton. A non-null body implies a shape, so m_Shape needs no test here.
    NxCCDSkeleton* old = m_Shape->getCCDSkeleton();
    m_Shape->setCCDSkeleton(CreateCCDSkeleton(0.5f));
    ReleaseSkeleton(old);
}

// Expects m_Shape to be null on entry: it is overwritten without releasing an earlier shape, and a
// null value after the body branch is read as a failed creation. On failure the collider is left
// without a shape.
void Collider::FinalizeCreate(NxShapeDesc& desc, bool setMaterial, const Rigidbody* ignore)
{
    if (m_IsTrigger)
    {
        desc.shapeFlags |= NX_TRIGGER_ENABLE;
        if (!RaycastsHitTriggers())
            desc.shapeFlags |= NX_SF_DISABLE_RAYCASTING;
    }
    Rigidbody* body = FindAttachedRigidbody(ignore);
    desc.userData = this;
    if (setMaterial)
        desc.materialIndex = GetMaterialIndex();
    desc.group = NxCollisionGroup(GetGameObject().GetLayer());
    // Checked before a skeleton or an actor is made, so this early return has nothing to release.
    if (!desc.isValid())
    {
        ErrorStringObject(kIllegalParameters, GetInstanceID());
        return;
    }
    NxScene* scene = GetDynamicsScene();
    // Without the kit (its start-up failed and said so) there is nothing to put a shape into.
    if (scene == nullptr)
        return;

    if (body != nullptr)
    {
        const int mode = body->GetCollisionDetectionMode();
        // Mode 0 makes no skeleton, other modes ask the subclass for one, and only mode 2 also
        // sets the dynamic-to-dynamic flag.
        if (mode != 0)
        {
            if (mode == 2)
                desc.shapeFlags |= NX_SF_DYNAMIC_DYNAMIC_CCD;
            desc.ccdSkeleton = CreateCCDSkeleton(0.5f);
        }
        // The shape needs an actor to live in, so the body is asked to create its own before
        // GetActor is read.
        body->Create(true);
        NxActor* actor = body->GetActor();
        if (actor == nullptr)
        {
            ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
            ReleaseSkeleton(desc.ccdSkeleton);
            return;
        }
        Matrix4x4f pose;
        if (GetRelativePose(GetTransform(), *body->GetGameObject().GetTransformPtr(), pose))
        {
            desc.localPose = ToKitPose(pose);
            m_Shape = actor->createShape(desc);
        }
        // The skeleton was made before the shape, so when no shape took it over, it has to be
        // released here.
        if (m_Shape == nullptr)
            ReleaseSkeleton(desc.ccdSkeleton);
        // A density of zero makes the kit use the given total mass and spread it over the shapes.
        // Triggers and class 140 skip this step.
        if (!m_IsTrigger && GetClassID() != kRaycastColliderClassID)
            actor->updateMassFromShapes(0, body->GetMass());
        return;
    }

    NxActorDesc actorDesc;
    // The descriptor has no body part, which makes the kit create a static actor.
    actorDesc.shapes.push_back(&desc);
    NxActor* actor = scene->createActor(actorDesc);
    if (actor == nullptr)
    {
        ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
        return;
    }
    m_Shape = actor->getShapes()[0];
    // The actor was created at the default pose, so the subclass moves the shape into place now.
    UpdateStaticPose();
    // A new actor does not know which contact messages the game object handles, so the current
    // mask is applied once here.
    SupportedMessagesChanged(GetGameObject().GetMessageMask());
}

void Collider::SupportedMessagesChanged(uint32_t mask)
{
    // Only a static actor is given its group here; a body's actor is shared with other colliders
    // and is left alone.
    if (m_Shape != nullptr && m_Shape->getActor().userData == nullptr)
        m_Shape->getActor().setGroup(NxActorGroup(Nerra::ContactReportModeForMessageMask(mask)));
}

void Collider::DetachFromRigidbody()
{
    if (m_Shape == nullptr)
        return;
    // After the kit went away its scenes took the shape with them.
    if (GetDynamicsScene() == nullptr)
    {
        m_Shape = nullptr;
        return;
    }
    // Read before the release, since the shape cannot be asked afterwards. The skeleton itself is
    // freed only once the shape that uses it is gone.
    NxCCDSkeleton* skeleton = m_Shape->getCCDSkeleton();
    NxActor& actor = m_Shape->getActor();
    // A body's actor loses just this shape, while a static actor exists for this collider alone
    // and is released whole.
    if (actor.userData != nullptr)
        actor.releaseShape(*m_Shape);
    else
        actor.getScene().releaseActor(actor);
    ReleaseSkeleton(skeleton);
    m_Shape = nullptr;
}

void Collider::ReCreate()
{
    if (m_Shape == nullptr)
        return;
    DetachFromRigidbody();
    Create(nullptr);
}

bool Collider::GetRelativePose(const Transform& colliderTransform, const Transform& bodyTransform, Matrix4x4f& out)
{
    // A collider on the body's own transform gets an exact identity, free of the rounding that a
    // matrix and its inverse would bring.
    if (&colliderTransform == &bodyTransform)
    {
        out.SetIdentity();
        return true;
    }
    Vector3f position;
    Quaternionf rotation;
    colliderTransform.GetPositionAndRotation(position, rotation);
    Matrix4x4f colliderPose, bodyWorldToLocal;
    colliderPose.SetTR(position, rotation);
    bodyTransform.GetWorldToLocalMatrixNoScale(bodyWorldToLocal);
    // Both factors leave out scale, so offsets stay in world units. With an unrotated body at
    // (10,0,0) and a collider at (12,1,0), the translation is (2,1,0).
    out = bodyWorldToLocal * colliderPose;
    if (IsFinitePose(out))
        return true;
    ErrorString(kInvalidPose);
    return false;
}

bool Collider::GetRelativePoseWithCenter(const Transform& colliderTransform, const Transform& bodyTransform,
    const Vector3f& center, Matrix4x4f& out)
{
    Matrix4x4f colliderPose, bodyWorldToLocal;
    // There is no shortcut for equal transforms, because the center still shifts the shape: center
    // (0,1,0) on an unrotated, unscaled transform gives the relative translation (0,1,0), wherever
    // the body stands.
    colliderPose.SetTR(colliderTransform.TransformPoint(center), colliderTransform.GetRotation());
    bodyTransform.GetWorldToLocalMatrixNoScale(bodyWorldToLocal);
    out = bodyWorldToLocal * colliderPose;
    if (IsFinitePose(out))
        return true;
    ErrorString(kInvalidPose);
    return false;
}

void Collider::TransformChanged(uint32_t mask)
{
    // Only a change of parent can pass: mask 0x3 returns here, while 0x21 contains 0x20 and goes
    // on to compare the bodies.
    if (m_Shape == nullptr || (mask & kParentChanged) == 0)
        return;
    if (GetAttachedRigidbody() != FindAttachedRigidbody(nullptr))
        ReCreate();
}

void Collider::RefreshPose(uint32_t mask, bool updateMass)
{
    if (m_Shape == nullptr)
        return;
    // The size first: the body's mass distribution below is worked out from it.
    const bool resized = (mask & kScaleChanged) != 0 && ScaleChanged();
    if (Rigidbody* body = GetAttachedRigidbody())
    {
        // The distribution changes only with the shapes' sizes and their poses in the body.
        bool moved = false;
        Matrix4x4f pose;
        if (GetRelativePose(GetTransform(), *body->GetGameObject().GetTransformPtr(), pose))
        {
            const NxMat34 kitPose = ToKitPose(pose);
            // Compared before setLocalPose overwrites the old pose. If the relative pose is not
            // finite, the shape keeps its pose and moved stays false.
            moved = !SamePose(kitPose, m_Shape->getLocalPose());
            m_Shape->setLocalPose(kitPose);
        }
        // A collider that moves along with its body keeps its relative pose, so the mass work is
        // skipped. The collider's own change forces it even when neither pose nor size differs.
        if (updateMass && (moved || resized || (mask & kOwnChange) != 0))
            UpdateRigidbodyMass();
    }
    else
        UpdateStaticPose();
}

void Collider::UpdateStaticPoseWithCenter(const Vector3f& center)
{
    const Transform& transform = GetTransform();
    // Needs an existing shape, as m_Shape is used without a test.
    m_Shape->setGlobalPose(ToKitPose(transform.TransformPoint(center), transform.GetRotation()));
}

NxCCDSkeleton* Collider::CreateCCDSkeleton(float)
{
    // By default a shape has no skeleton; the callers accept null, and ReleaseSkeleton ignores it.
    return nullptr;
}

NxCCDSkeleton* Collider::MakeSkeleton(const Vector3f* vertices, int vertexCount, const uint32_t* triangles,
    int triangleCount)
{
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    static_assert(sizeof(Vector3f) == 12);
    NxSimpleTriangleMesh mesh;
    mesh.numVertices = NxU32(vertexCount);
    mesh.numTriangles = NxU32(triangleCount);
    // Both arrays are tightly packed: three floats for a point, three 32-bit indices for a
    // triangle. A box with 8 points and 12 triangles is read as 96 and 144 bytes.
    mesh.pointStrideBytes = 12;
    mesh.triangleStrideBytes = 12;
    mesh.points = vertices;
    mesh.triangles = triangles;
    mesh.flags = 0;
    return sdk->createCCDSkeleton(mesh);
}

bool Collider::Raycast(const Ray& ray, float distance, PhysicsManager::RaycastHit& outHit)
{
    if (m_Shape == nullptr)
        return false;
    NxRay kitRay;
    kitRay.orig = NxVec3(ray.origin.x, ray.origin.y, ray.origin.z);
    kitRay.dir = NxVec3(ray.direction.x, ray.direction.y, ray.direction.z);
    const float maxDistance = std::isinf(distance) ? NX_MAX_REAL : distance;
    NxRaycastHit hit;
    // The last argument asks for the closest hit and not just the first one found. On a miss
    // outHit is left untouched.
    if (!m_Shape->raycast(kitRay, maxDistance, 0xFFFFFFFFu, hit, false))
        return false;
    PhysicsManager::FillRaycastHit(hit, outHit);
    return true;
}
