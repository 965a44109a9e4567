/*
 * Keeps a list of points and draws it as a ribbon facing the camera that is rendering.
 * UpdateTransformInfo works out the matrix and both boxes when their dirty flags are set. Render
 * brings the points to world space, DrawLineStrip builds view-space vertices from them, and the
 * camera's own matrix takes these back to the world in the draw. Wherever the points are replaced,
 * the renderable state is set again from the rule that a line needs two of them.
 */
#include "Runtime/Filters/LineRenderer.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(LineRenderer, "LineRenderer")

namespace
{
    const int kAwakeSkipsBoundsBit = 1;
}

namespace Nerra
{
    Camera* GetDrawingCamera()
    {
        CameraRegistry* registry = GetCameraRegistryPtr();
        return registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    }

    // Needs at least two points: with fewer, the chunk would be drawn without a vertex having been
    // written. A refused chunk returns before parameters, bounds or the device's matrix are
    // touched.
    bool DrawLineStrip(LineParameters& parameters, const Vector3f* points, int count, Camera& camera,
                       MinMaxAABB& bounds, const MaterialPropertyBlock* properties, const ChannelBindings& channels)
    {
        GfxDevice& device = GetGfxDevice();
        DynamicVBO* vbo = device.GetDynamicVBO();
        void* vertices = nullptr;
        if (vbo == nullptr || !vbo->GetChunk(kLineChannelMask, 2 * count, 0, kPrimitiveTriangleStrip, &vertices, nullptr))
            return false;
        parameters.outVertices = vertices;
        parameters.outAABB = &bounds;
        parameters.cameraTransform = camera.GetWorldToCameraMatrix();
        BuildLineStrip(parameters, points, count);
        vbo->ReleaseChunk(2 * count, 0);
        // The chunk and the box live only for this draw.
        parameters.outVertices = nullptr;
        parameters.outAABB = nullptr;
        // The vertices are in view space, so this matrix takes the place of the object's own world
        // matrix, which plays no part in the draw.
        const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
        device.SetWorldMatrix(cameraToWorld.GetPtr());
        if (properties != nullptr)
            device.SetMaterialProperties(*properties);
        vbo->DrawChunk(channels);
        return true;
    }
}

LineRenderer::LineRenderer(MemoryLabel label) : Renderer(kRendererLine, label), m_Positions(label)
{
    SetRenderable(false);
}

LineRenderer::~LineRenderer() = default;

void LineRenderer::InitializeClass()
{
    // Data stored under the old name still fills m_UseWorldSpace.
    RegisterAllowNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}

void LineRenderer::AwakeAfterLoad(int awakeMode)
{
    Renderer::AwakeAfterLoad(awakeMode);
    // Loading fills the points without going through SetPositions, so the two-point rule is
    // applied again here.
    SetRenderable(m_Positions.size() >= 2);
    if ((awakeMode & kAwakeSkipsBoundsBit) == 0)
        BoundsChanged();
}

void LineRenderer::Reset()
{
    Renderer::Reset();
    m_UseWorldSpace = true;
    m_Parameters.color1 = ColorRGBA32(255, 255, 255, 255);
    m_Parameters.color2 = ColorRGBA32(255, 255, 255, 255);
    m_Positions.clear();
    m_Positions.push_back(Vector3f(0.0f, 0.0f, 0.0f));
    m_Positions.push_back(Vector3f(0.0f, 0.0f, 1.0f));
    SetRenderable(true);
}

void LineRenderer::SetWidth(float startWidth, float endWidth)
{
    m_Parameters.startWidth = startWidth;
    m_Parameters.endWidth = endWidth;
    BoundsChanged();
}

void LineRenderer::SetColors(const ColorRGBA32& start, const ColorRGBA32& end)
{
    m_Parameters.color1 = start;
    m_Parameters.color2 = end;
}

void LineRenderer::SetUseWorldSpace(bool value)
{
    // The stored points are not converted: a local (0, 0, 1) is from now on the world position (0,
    // 0, 1), so both boxes change.
    m_UseWorldSpace = value;
    SetInUpdateList(true);
    BoundsChanged();
}

void LineRenderer::SetPositions(const Vector3f* points, int count)
{
    // A count of zero or less empties the line, which also makes it unrenderable.
    m_Positions.assign(points, points + (count > 0 ? count : 0));
    SetRenderable(m_Positions.size() >= 2);
    BoundsChanged();
}

void LineRenderer::UpdateSceneRegistration()
{
    Renderer::UpdateSceneRegistration();
    if (m_BoundsDirty)
        BoundsChanged();
}

void LineRenderer::UpdateTransformInfo()
{
    // The matrix comes before the boxes because the box of local points is moved by it. Each flag
    // guards its own part, and neither is cleared here.
    Transform& transform = GetTransformForRendering();
    TransformInfo& info = m_TransformInfo;
    if (m_TransformDirty)
    {
        info.invScale = 1.0f;
        info.transformType = transform.GetLocalToWorldMatrixAndType(info.worldMatrix);
    }
    if (!m_BoundsDirty)
        return;
    // The box starts inverted, so the first point sets both ends. Points (0, 0, 0) and (0, 0, 1)
    // give centre and extent (0, 0, 0.5).
    MinMaxAABB box;
    for (const Vector3f& p : m_Positions)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            if (p[axis] < box.min[axis])
                box.min[axis] = p[axis];
            if (p[axis] > box.max[axis])
                box.max[axis] = p[axis];
        }
    }
    // No points: a zero box at the origin rather than one of infinities.
    const AABB points = m_Positions.empty() ? AABB(Vector3f::zero(), Vector3f::zero())
                                            : AABB((box.min + box.max) * 0.5f, (box.max - box.min) * 0.5f);
    if (m_UseWorldSpace)
    {
        Matrix4x4f worldToLocal;
        transform.GetWorldToLocalMatrix(worldToLocal);
        info.worldAABB = points;
        info.localAABB = TransformAABB(points, worldToLocal);
    }
    else
    {
        info.localAABB = points;
        info.worldAABB = TransformAABB(points, info.worldMatrix);
    }
}

void LineRenderer::Render(int, const Nerra::ChannelBindings& channels)
{
    const int count = int(m_Positions.size());
    if (count < 2)
        return;
    Camera* camera = Nerra::GetDrawingCamera();
    if (camera == nullptr)
        return;
    // The points lie inside this object or in memory it frees, so it has to outlive the draw.
    Nerra::LinePointBuffer buffer(count);
    Vector3f* points = buffer.Get();
    if (m_UseWorldSpace)
        std::copy(m_Positions.begin(), m_Positions.end(), points);
    else
    {
        // The builder takes world positions, so local points go through the transform first: one
        // at (10, 0, 0), unrotated and unscaled, takes (0, 0, 1) to (10, 0, 1).
        const Transform& transform = GetTransformForRendering();
        for (int i = 0; i < count; ++i)
            points[i] = transform.TransformPoint(m_Positions[size_t(i)]);
    }
    // DrawLineStrip needs a box to grow; the result is not used here.
    MinMaxAABB bounds;
    Nerra::DrawLineStrip(m_Parameters, points, count, *camera, bounds, m_CustomProperties, channels);
}
