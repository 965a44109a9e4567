/*
 * Keeps a trail of world-space points behind a moving object and draws it as a line strip facing
 * the drawing camera's view. A transform change only raises a flag; the scene registration update
 * then drops expired points, records a new one if the object has gone far enough, and widens the
 * bounds. Drawing reads those points and replaces the widened bounds with the ones measured from
 * the strip. Positions and times are parallel queues, newest at the front, so they must be pushed
 * and popped together.
 */
#include "Runtime/Filters/TrailRenderer.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Filters/LineRenderer.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(TrailRenderer, "TrailRenderer")

namespace
{
    // Already due: the game object goes at the next pass of delayed calls.
    const float kDestroyNowDelay = -100.0f;

    const ColorRGBA32 kOpaqueWhite(255, 255, 255, 255);
    const ColorRGBA32 kTransparentWhite(255, 255, 255, 0);

    void Widen(MinMaxAABB& box, const Vector3f& point, float h)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            // Taking both point - h and point + h keeps the box right for a negative h too: point
            // 2 with h -0.5 still spans 1.5 to 2.5.
            box.min[axis] = std::min(box.min[axis], std::min(point[axis] - h, point[axis] + h));
            box.max[axis] = std::max(box.max[axis], std::max(point[axis] - h, point[axis] + h));
        }
    }
}

TrailRenderer::TrailRenderer(MemoryLabel label) : Renderer(kRendererTrail, label)
{
    // Before a reset or a load: the reset colours.
    for (int i = 0; i < TrailColors::kCount - 1; ++i)
        m_Colors.colors[i] = kOpaqueWhite;
    m_Colors.colors[TrailColors::kCount - 1] = kTransparentWhite;
}

TrailRenderer::~TrailRenderer()
{
    ClearPoints();
}

void TrailRenderer::InitializeClass()
{
    if (!HasMessageRegistry())
        return;
    RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
        &MemberMessageHandler<TrailRenderer, &TrailRenderer::OnTransformChanged>, MessageIdentifier::kIntParameter);
}

void TrailRenderer::ClearPoints()
{
    while (!m_Positions.empty())
        m_Positions.pop_front();
    while (!m_Times.empty())
        m_Times.pop_front();
}

void TrailRenderer::Reset()
{
    Renderer::Reset();
    // Lets the next update record a first point even if the object has not moved since.
    m_Moved = true;
    ClearPoints();
    for (int i = 0; i < TrailColors::kCount - 1; ++i)
        m_Colors.colors[i] = kOpaqueWhite;
    m_Colors.colors[TrailColors::kCount - 1] = kTransparentWhite;
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
}

void TrailRenderer::OnTransformChanged(MessageData& data)
{
    Renderer::OnTransformChanged(data);
    m_Moved = true;
}

void TrailRenderer::UpdateSceneRegistration()
{
    Renderer::UpdateSceneRegistration();
    TimeManager* time = GetTimeManagerPtr();
    const float now = time != nullptr ? float(time->GetCurTime()) : 0.0f;
    // The oldest time is at the back, so the loop can stop at the first point still alive. With
    // m_Time 5, a point recorded at 2 stays at time 7 and goes just after.
    while (!m_Times.empty() && now > m_Time + m_Times.back())
    {
        m_Positions.pop_back();
        m_Times.pop_back();
    }
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (m_Moved && transform != nullptr)
    {
        const Vector3f position = transform->GetPosition();
        // Squared lengths avoid a square root: at a minimum of 0.1, a step of 0.05 gives 0.0025
        // against 0.01 and records nothing. Distance is taken from the last recorded point, so
        // small steps add up.
        if (m_Positions.empty() ||
            SqrMagnitude(position - m_Positions.front()) > m_MinVertexDistance * m_MinVertexDistance)
        {
            m_Positions.push_front(position);
            m_Times.push_front(now);
        }
        const float h = std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5f;
        // The front exists here, since an empty queue has just received a point.
        Widen(m_TrailBounds, m_Positions.front(), h);
        BoundsChanged();
    }
    // m_HadPoints keeps a new trail, which also has fewer than two points, from destroying its
    // object before it has ever formed a line.
    if (m_Positions.size() >= 2)
        m_HadPoints = true;
    else if (m_Autodestruct && m_HadPoints && IsWorldPlaying() && gameObject != nullptr)
        DestroyObjectDelayed(gameObject, kDestroyNowDelay);
    // Requested even without movement, because points expire with time alone.
    SetInUpdateList(true);
    m_Moved = false;
}

void TrailRenderer::Render(int, const Nerra::ChannelBindings& channels)
{
    const int count = int(m_Positions.size());
    if (count < 2)
        return;
    Camera* camera = Nerra::GetDrawingCamera();
    if (camera == nullptr)
        return;
    Nerra::LinePointBuffer buffer(count);
    Vector3f* points = buffer.Get();
    std::copy(m_Positions.begin(), m_Positions.end(), points);
    // The head follows the object between recordings.
    points[0] = GetTransformForRendering().GetPosition();
    m_Parameters.gradient = m_Colors.colors;
    MinMaxAABB bounds;
    const bool drawn = Nerra::DrawLineStrip(m_Parameters, points, count, *camera, bounds, m_CustomProperties, channels);
    // The gradient is lent for the draw call only, and cleared before the early return.
    m_Parameters.gradient = nullptr;
    if (!drawn)
        return;
    const float h = std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
    {
        bounds.min[axis] -= h;
        bounds.max[axis] += h;
    }
    // An unchanged box skips the bounds notification; a changed one may also shrink, which Widen
    // can't do.
    if (std::memcmp(&bounds, &m_TrailBounds, sizeof(MinMaxAABB)) != 0)
    {
        m_TrailBounds = bounds;
        BoundsChanged();
    }
}

void TrailRenderer::UpdateTransformInfo()
{
    const Transform& transform = GetTransformForRendering();
    TransformInfo& info = m_TransformInfo;
    info.invScale = 1.0f;
    info.transformType = transform.GetLocalToWorldMatrixAndType(info.worldMatrix);
    // The points are already in world space, so the box needs only centre and half size: 1 to 5
    // gives centre 3, extent 2. The local box is derived back from it.
    info.worldAABB = AABB((m_TrailBounds.min + m_TrailBounds.max) * 0.5f, (m_TrailBounds.max - m_TrailBounds.min) * 0.5f);
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    info.localAABB = InverseTransformAABB(info.worldAABB, position, rotation);
}
