// The four 2D shape colliders: their resets, clamps, fits to the visible geometry and Box2D shapes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DShapes.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "box2d/b2_body.h"
#include "box2d/b2_chain_shape.h"
#include "box2d/b2_circle_shape.h"
#include "box2d/b2_fixture.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(BoxCollider2D, "BoxCollider2D")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(CircleCollider2D, "CircleCollider2D")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(EdgeCollider2D, "EdgeCollider2D")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(PolygonCollider2D, "PolygonCollider2D")

namespace
{
    constexpr float kMinimumExtent = 1e-4f;
    constexpr float kMaximumRadius = 1e6f;

    float AtLeastMinimum(float value) { return value > kMinimumExtent ? value : kMinimumExtent; }
    float ClampRadius(float radius)
    {
        return radius > kMinimumExtent ? std::min(radius, kMaximumRadius) : kMinimumExtent;
    }
    bool IsFinite(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

    bool LocalBounds(Nerra::Component& component, AABB& bounds)
    {
        Nerra::GameObject* gameObject = component.GetGameObjectPtr();
        return gameObject != nullptr && GetGameObjectLocalBounds(*gameObject, bounds);
    }

    void Pentagon(Nerra::PolygonPaths& polygon, float radius, const Vector2f& center)
    {
        CreateRegularPolygon(polygon, 5, Vector2f(radius, radius), center);
    }
}

// ---- BoxCollider2D -------------------------------------------------------------------------------------

void BoxCollider2D::Reset()
{
    Collider2D::Reset();
    m_Size = Vector2f(1, 1);
    m_Center = Vector2f(0, 0);
}

void BoxCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    if (!IsFinite(m_Size))
        m_Size = Vector2f(1, 1);
    else
        m_Size = Vector2f(AtLeastMinimum(m_Size.x), AtLeastMinimum(m_Size.y));
    if (!IsFinite(m_Center))
        m_Center = Vector2f(0, 0);
}

void BoxCollider2D::ResetToContextDefaults()
{
    Collider2D::ResetToContextDefaults();
    AABB bounds;
    if (LocalBounds(*this, bounds))
    {
        m_Size = Vector2f(2 * bounds.m_Extent.x, 2 * bounds.m_Extent.y);
        m_Center = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
    }
    else
    {
        m_Size = Vector2f(1, 1);
        m_Center = Vector2f(0, 0);
    }
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    if (size.x == m_Size.x && size.y == m_Size.y)
        return;
    m_Size = Vector2f(AtLeastMinimum(size.x), AtLeastMinimum(size.y));
    Recreate(true, nullptr);
}

void BoxCollider2D::SetCenter(const Vector2f& center)
{
    if (center.x == m_Center.x && center.y == m_Center.y)
        return;
    m_Center = center;
    Recreate(true, nullptr);
}

void BoxCollider2D::Create(Rigidbody2D* ignoredRigidbody)
{
    if (!IsActiveInHierarchy())
        return;
    b2Body* body = nullptr;
    Matrix4x4f shapeMatrix;
    if (!FindAttachedBody(body, shapeMatrix, ignoredRigidbody))
        return;
    const float hx = m_Size.x / 2, hy = m_Size.y / 2;
    const Vector2f c = m_Center;
    const b2Vec2 corners[4] = {
        MapShapePoint(shapeMatrix, Vector2f(c.x - hx, c.y - hy)),
        MapShapePoint(shapeMatrix, Vector2f(c.x + hx, c.y - hy)),
        MapShapePoint(shapeMatrix, Vector2f(c.x + hx, c.y + hy)),
        MapShapePoint(shapeMatrix, Vector2f(c.x - hx, c.y + hy)),
    };
    b2Vec2 kept[b2_maxPolygonVertices];
    const int count = WeldConvexPolygon(corners, 4, kept);
    if (count == 0)
        return;
    b2PolygonShape shape;
    shape.Set(kept, count);
    b2FixtureDef definition;
    definition.shape = &shape;
    CreateFixtures(definition, *body, nullptr);
}

// ---- CircleCollider2D ----------------------------------------------------------------------------------

void CircleCollider2D::Reset()
{
    Collider2D::Reset();
    m_Radius = 0.5f;
    m_Center = Vector2f(0, 0);
}

void CircleCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    m_Radius = ClampRadius(m_Radius);
    if (!IsFinite(m_Center))
        m_Center = Vector2f(0, 0);
}

void CircleCollider2D::ResetToContextDefaults()
{
    Collider2D::ResetToContextDefaults();
    AABB bounds;
    if (LocalBounds(*this, bounds))
    {
        m_Radius = ClampRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.y));
        m_Center = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
    }
    else
    {
        m_Radius = 0.5f;
        m_Center = Vector2f(0, 0);
    }
}

void CircleCollider2D::Create(Rigidbody2D* ignoredRigidbody)
{
    if (!IsActiveInHierarchy())
        return;
    b2Body* body = nullptr;
    Matrix4x4f shapeMatrix;
    if (!FindAttachedBody(body, shapeMatrix, ignoredRigidbody))
        return;
    const Vector3f scale = GetGameObject().GetTransformPtr()->GetLossyScale();
    b2CircleShape shape;
    shape.m_p = MapShapePoint(shapeMatrix, m_Center);
    shape.m_radius = ClampRadius(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y)));
    b2FixtureDef definition;
    definition.shape = &shape;
    CreateFixtures(definition, *body, nullptr);
}

// ---- EdgeCollider2D ------------------------------------------------------------------------------------

void EdgeCollider2D::Reset()
{
    Collider2D::Reset();
    m_Points.resize_uninitialized(2);
    m_Points[0] = Vector2f(-0.5f, 0);
    m_Points[1] = Vector2f(0.5f, 0);
}

void EdgeCollider2D::ResetToContextDefaults()
{
    Collider2D::ResetToContextDefaults();
    AABB bounds;
    if (!LocalBounds(*this, bounds))
        return;
    if (bounds.m_Extent.x < kEdgeWeldDistanceSquared)
    {
        const Vector2f points[2] = { Vector2f(-0.5f, 0), Vector2f(0.5f, 0) };
        m_Points.assign(points, points + 2);
        return;
    }
    const float y = ((bounds.m_Center.y - bounds.m_Extent.y) + (bounds.m_Center.y + bounds.m_Extent.y)) / 2;
    const Vector2f points[2] = { Vector2f(bounds.m_Center.x - bounds.m_Extent.x, y),
        Vector2f(bounds.m_Center.x + bounds.m_Extent.x, y) };
    SetPoints(points, 2);
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    if (points == nullptr || count < 2)
        return false;
    m_Points.assign(points, points + count);
    Recreate(true, nullptr);
    return true;
}

void EdgeCollider2D::Create(Rigidbody2D* ignoredRigidbody)
{
    if (m_Points.size() < 2 || !IsActiveInHierarchy())
        return;
    b2Body* body = nullptr;
    Matrix4x4f shapeMatrix;
    if (!FindAttachedBody(body, shapeMatrix, ignoredRigidbody))
        return;
    std::vector<b2Vec2> kept;
    kept.reserve(m_Points.size());
    for (const Vector2f& point : m_Points)
    {
        const b2Vec2 mapped = MapShapePoint(shapeMatrix, point);
        // Box2D refuses a chain with points that are not numbers (it stops the program).
        if (!std::isfinite(mapped.x) || !std::isfinite(mapped.y))
            continue;
        if (!kept.empty() && (mapped - kept.back()).LengthSquared() <= kEdgeWeldDistanceSquared)
            continue;
        kept.push_back(mapped);
    }
    if (kept.size() < 2)
        return;
    // Points that come back to the first one close the outline into a loop.
    const bool closed = kept.size() >= 4 && (kept.back() - kept.front()).LengthSquared() <= kEdgeWeldDistanceSquared;
    if (closed)
        kept.pop_back();
    // Box2D's chain edges collide on their right side only: the points run both ways give the collider its two
    // faces, each one chain whose ghost vertices let shapes slide over the joints.
    b2ChainShape chains[2];
    for (b2ChainShape& chain : chains)
    {
        const size_t n = kept.size();
        if (closed)
            chain.CreateLoop(kept.data(), int32(n));
        else
            chain.CreateChain(kept.data(), int32(n), kept[0] + (kept[0] - kept[1]), kept[n - 1] + (kept[n - 1] - kept[n - 2]));
        std::reverse(kept.begin(), kept.end());
    }
    dynamic_array<b2Shape*> shapes(2, kMemTempAlloc);
    shapes[0] = &chains[0];
    shapes[1] = &chains[1];
    b2FixtureDef definition;
    CreateFixtures(definition, *body, &shapes);
}

void EdgeCollider2D::RefilterFixtures()
{
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
}

// ---- Polygons ------------------------------------------------------------------------------------------

void PolygonColliderBase2D::Create(Rigidbody2D* ignoredRigidbody)
{
    if (!IsActiveInHierarchy())
        return;
    const Nerra::PolygonPaths& polygon = GetPolygon();
    if (polygon.GetPathCount() == 0 || polygon.GetPath(0).size() < 3)
        return;
    b2Body* body = nullptr;
    Matrix4x4f shapeMatrix;
    if (!FindAttachedBody(body, shapeMatrix, ignoredRigidbody))
        return;
    std::vector<b2PolygonShape> pieces;
    DecomposePolygon(polygon, shapeMatrix, pieces);
    if (pieces.empty())
        return;
    dynamic_array<b2Shape*> shapes(pieces.size(), kMemTempAlloc);
    for (size_t i = 0; i < pieces.size(); ++i)
        shapes[i] = &pieces[i];
    b2FixtureDef definition;
    CreateFixtures(definition, *body, &shapes);
}

void PolygonCollider2D::Reset()
{
    PolygonColliderBase2D::Reset();
    Pentagon(m_Poly, 1, Vector2f(0, 0));
}

void PolygonCollider2D::ResetToContextDefaults()
{
    PolygonColliderBase2D::ResetToContextDefaults();
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        for (const Nerra::GameObject::ComponentPair& pair : gameObject->GetComponentContainer())
        {
            if (pair.classID != ClassID::SpriteRenderer)
                continue;
            const Sprite* sprite = static_cast<SpriteRenderer*>(static_cast<Nerra::Component*>(pair.component))
                                       ->GetSprite();
            if (sprite == nullptr)
                break;
            m_Poly.SetPathsFromSprite(sprite, Vector2f(0, 0), 0.25f, 200, true);
            if (m_Poly.GetPathCount() >= 1)
                return;
            break;
        }
    AABB bounds;
    if (LocalBounds(*this, bounds))
    {
        float radius = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
        if (radius <= 0)
            radius = 1;
        Pentagon(m_Poly, radius, Vector2f(bounds.m_Center.x, bounds.m_Center.y));
    }
    else
        Pentagon(m_Poly, 1, Vector2f(0, 0));
}
