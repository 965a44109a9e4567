/*
 * Builds the Box2D fixtures of a collider and replaces them when the values they were built from
 * change. Recreate is the central path: it destroys the old fixtures and calls the subclass's
 * Create, which ends in CreateFixtures. FindAttachedBody supplies the target body and the matrix
 * into its frame. An empty m_Fixtures means nothing is built, and both AddToManager and
 * CreateFixtures act only in that state, so DestroyFixtures has to come first. The collision
 * listener is told about a teardown before the fixtures go.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"
#include "box2d/b2_body.h"
#include "box2d/b2_fixture.h"
#include "box2d/b2_shape.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Collider2D, "Collider2D")

namespace
{
    Rigidbody2D* RigidbodyOn(Nerra::GameObject& gameObject)
    {
        for (const Nerra::GameObject::ComponentPair& pair : gameObject.GetComponentContainer())
            if (pair.classID == ClassID::Rigidbody2D)
                return static_cast<Rigidbody2D*>(static_cast<Nerra::Component*>(pair.component));
        return nullptr;
    }

    // Without needsBody this answers which rigidbody a collider belongs to; with it, which one can
    // carry fixtures now. A failed test does not end the caller's walk up the hierarchy.
    bool Usable(const Rigidbody2D* rigidbody, const Rigidbody2D* ignored, bool needsBody)
    {
        if (rigidbody == nullptr || rigidbody == ignored)
            return false;
        Nerra::GameObject* gameObject = rigidbody->GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActive())
            return false;
        return !needsBody || rigidbody->GetBody() != nullptr;
    }

    // The rigidbody on the object itself or its nearest ancestor that passes the test.
    Rigidbody2D* FindRigidbody(Nerra::GameObject& gameObject, const Rigidbody2D* ignored, bool needsBody,
        Transform** owner)
    {
        Transform* transform = gameObject.GetTransformPtr();
        // The walk starts at the object itself, so its own rigidbody wins. An unusable one is
        // passed over: if the parent's rigidbody is the ignored one, the grandparent's can still
        // be returned.
        for (Transform* t = transform; t != nullptr; t = t->GetParent())
        {
            Nerra::GameObject* holder = t->GetGameObjectPtr();
            if (holder == nullptr)
                continue;
            Rigidbody2D* rigidbody = RigidbodyOn(*holder);
            if (Usable(rigidbody, ignored, needsBody))
            {
                if (owner != nullptr)
                    *owner = t;
                return rigidbody;
            }
        }
        return nullptr;
    }
}

Rigidbody2D* FindAttachedRigidbody2D(Nerra::GameObject& gameObject, const Rigidbody2D* ignoredRigidbody)
{
    return FindRigidbody(gameObject, ignoredRigidbody, false, nullptr);
}

Collider2D::Collider2D(MemoryLabel label) : Behaviour(label), m_IsTrigger(false), m_Fixtures(kMemPhysics) {}

Collider2D::~Collider2D() {}

void Collider2D::InitializeClass()
{
    if (!HasMessageRegistry())
        return;
    RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
        &MemberMessageHandler<Collider2D, &Collider2D::TransformChanged>, MessageIdentifier::kIntParameter);
    RegisterMessageHandler(kClassID, Messages::kOnLayersChanged,
        &MemberMessageHandler<Collider2D, &Collider2D::LayersChanged>, 0);
}

void Collider2D::Reset()
{
    Behaviour::Reset();
    m_Material = nullptr;
    m_IsTrigger = false;
}

bool Collider2D::IsActiveInHierarchy() const
{
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void Collider2D::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    // Recreate drops fixtures that already exist, so the shapes follow the loaded values.
    if (IsActiveInHierarchy() && (awakeMode == 0 || awakeMode == 4 || awakeMode == 16))
        Recreate(awakeMode == 16, nullptr);
}

void Collider2D::Deactivate(Nerra::DeactivateReason reason)
{
    Behaviour::Deactivate(reason);
    // The fixtures go first, while the listener still has the pair records. RemoveCollider then
    // erases those records and silences queued copies, which hold plain pointers to this collider.
    DestroyFixtures(false);
    GetCollisionListener2D().RemoveCollider(this);
}

void Collider2D::AddToManager()
{
    if (m_Fixtures.empty())
        Create(nullptr);
}

void Collider2D::RemoveFromManager() { DestroyFixtures(false); }

void Collider2D::Recreate(bool keepContacts, Rigidbody2D* ignoredRigidbody)
{
    if (!IsActiveInHierarchy())
    {
        DestroyFixtures(false);
        return;
    }
    // Contacts are kept only when a rebuild follows. For a disabled collider nothing could resume
    // the pair, and a kept record would turn into an exit message.
    DestroyFixtures(keepContacts && GetEnabled());
    if (GetEnabled())
        Create(ignoredRigidbody);
}

void Collider2D::DestroyFixtures(bool keepContacts)
{
    if (m_Fixtures.empty())
        return;
    // Without a world (the module stopped) the fixtures went with it.
    if (GetPhysics2DWorld() == nullptr)
    {
        // The fixture pointers are dangling here, so the list is emptied without touching them.
        dynamic_array<b2Fixture*> gone(kMemPhysics);
        gone.swap(m_Fixtures);
        return;
    }
    // The marking must come before the destruction, because Box2D ends the contacts of a fixture
    // as it is destroyed and EndFixturePair leaves records in these two states as they are. A kept
    // pair that touches again before the next report goes back to staying, with no exit and enter
    // in between.
    GetCollisionListener2D().MarkColliderContacts(this,
        keepContacts ? CollisionListener2D::kStateExitPending : CollisionListener2D::kStateNone);
    for (b2Fixture* fixture : m_Fixtures)
        DestroyFixture2D(*fixture);
    dynamic_array<b2Fixture*> released(kMemPhysics);
    released.swap(m_Fixtures);
}

void Collider2D::CreateFixtures(b2FixtureDef& definition, b2Body& body, const dynamic_array<b2Shape*>* shapes)
{
    // A list that is not empty is left alone; filling it again would lose the pointers to the
    // fixtures already on the body.
    if (!IsActiveInHierarchy() || !GetEnabled() || !m_Fixtures.empty())
        return;
    // The material, else the settings' default, else friction 0.4 without bounce.
    const PhysicsMaterial2D* material = m_Material;
    if (material == nullptr)
        if (const Physics2DSettings* settings = GetPhysics2DSettingsPtr())
            material = settings->m_DefaultMaterial;
    definition.friction = material ? material->friction : 0.4f;
    definition.restitution = material ? material->bounciness : 0.0f;
    definition.density = 1;
    // The collision listener reads this pointer back to find the collider of a fixture.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    definition.isSensor = m_IsTrigger;
    // Layers are filtered by the contact filter, never through the fixtures' filter data.
    if (shapes == nullptr)
    {
        m_Fixtures.resize_uninitialized(1);
        m_Fixtures[0] = CreateFixture2D(body, definition);
        return;
    }
    m_Fixtures.resize_uninitialized(shapes->size());
    for (size_t i = 0; i < shapes->size(); ++i)
    {
        // Each piece gets its own copy of the definition and differs only in the shape. An empty
        // array leaves the collider without fixtures.
        b2FixtureDef piece = definition;
        piece.shape = (*shapes)[i];
        m_Fixtures[i] = CreateFixture2D(body, piece);
    }
}

bool Collider2D::FindAttachedBody(b2Body*& body, Matrix4x4f& shapeMatrix, Rigidbody2D* ignoredRigidbody) const
{
    if (GetPhysics2DWorld() == nullptr)
        return false;
    Transform& transform = *GetGameObject().GetTransformPtr();
    Transform* owner = nullptr;
    // A rigidbody that has no body yet is passed over, so the fixtures may land on an ancestor's
    // body or on the ground body.
    Rigidbody2D* rigidbody = FindRigidbody(GetGameObject(), ignoredRigidbody, true, &owner);
    if (rigidbody != nullptr && owner == &transform)
    {
        // The body carries position and rotation.
        body = rigidbody->GetBody();
        shapeMatrix.SetScale(transform.GetLossyScale());
        return true;
    }
    if (rigidbody != nullptr)
    {
        body = rigidbody->GetBody();
        Matrix4x4f worldToBody, localToWorld;
        // A Box2D body has no scale, so the owner's scale is left out here and stays in the shape
        // matrix. With an unrotated body at (10, 0) and an unrotated collider at (12, 1), the
        // collider's origin maps to (2, 1).
        owner->GetWorldToLocalMatrixNoScale(worldToBody);
        transform.GetLocalToWorldMatrix(localToWorld);
        shapeMatrix = worldToBody * localToWorld;
        return true;
    }
    // The ground body's frame is taken as world space, so the local-to-world matrix is used as it
    // is.
    body = GetPhysics2DGroundBody();
    transform.GetLocalToWorldMatrix(shapeMatrix);
    return true;
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (trigger == m_IsTrigger)
        return;
    m_IsTrigger = trigger;
    // Contacts are not kept: a pair that still touches starts again with an enter message of the
    // new kind. While disabled or inactive the flag is only stored, and the next CreateFixtures
    // reads it.
    if (IsActiveInHierarchy() && GetEnabled())
        Recreate(false, nullptr);
}

Rigidbody2D* Collider2D::GetAttachedRigidbody() const
{
    if (m_Fixtures.empty())
        return nullptr;
    // All fixtures of a collider are made on one body, so the first one answers for the whole
    // list.
    b2Body* body = m_Fixtures[0]->GetBody();
    if (body->GetType() == b2_staticBody)
        return nullptr;
    return reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    // The shapes' point tests take a NaN point for inside.
    if (!IsActiveInHierarchy() || !std::isfinite(point.x) || !std::isfinite(point.y))
        return false;
    for (b2Fixture* fixture : m_Fixtures)
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), b2Vec2(point.x, point.y)))
            return true;
    return false;
}

void Collider2D::TransformChanged(MessageData& data)
{
    const Physics2DManager* manager = GetPhysics2DManagerPtr();
    if (manager == nullptr || !manager->GetTransformMessagesEnabled())
        return;
    const int mask = int(data.data);
    if (mask & 0x20)
    {
        // A changed owner means the fixtures sit on the wrong body. The return avoids a second
        // rebuild when the mask also has one of the bits tested below.
        if (GetAttachedRigidbody() != FindAttachedRigidbody2D(GetGameObject(), nullptr))
        {
            Recreate(true, nullptr);
            return;
        }
    }
    // The shapes were built with the old matrix. Contacts are kept, so a collider that still
    // touches after the change sends no exit and enter.
    if (mask & (0x8 | 0x1 | 0x2))
        Recreate(true, nullptr);
}

void Collider2D::LayersChanged(MessageData&) { RefilterFixtures(); }

void Collider2D::RefilterFixtures()
{
    if (!m_Fixtures.empty())
        m_Fixtures[0]->Refilter();
}
