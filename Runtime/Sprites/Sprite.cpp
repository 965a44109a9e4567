#include "Runtime/Sprites/Sprite.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <algorithm>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Sprite, "Sprite")

void SpriteRenderData::UpdateUVs(bool& dirty)
{
    if (!dirty)
        return;
    if ((settingsRaw & kDeriveUVs) == 0)
    {
        dirty = false;
        return;
    }
    Texture2D* image = texture;
    if (image == nullptr)
        return;
    float width = float(image->GetDataWidth());
    float height = float(image->GetDataHeight());
    // A device that cannot sample the texture at its own size holds it padded.
    if (image->GetDimension() == 2 && !(IsPowerOfTwo(image->GetDataWidth()) && IsPowerOfTwo(image->GetDataHeight())) &&
        !image->SupportsNonPowerOfTwoSize())
    {
        width = float(image->GetGLWidth());
        height = float(image->GetGLHeight());
    }
    for (SpriteVertex& vertex : vertices)
    {
        vertex.uv.x = (uvTransform.x * vertex.pos.x + uvTransform.y) / width;
        vertex.uv.y = (uvTransform.z * vertex.pos.y + uvTransform.w) / height;
    }
    dirty = false;
}

Sprite::Sprite(MemoryLabel label) : NamedObject(label), m_RD(label)
{
}

Sprite::~Sprite()
{
    if (m_FenceRecorded && Nerra::IsGfxDevice())
        Nerra::GetGfxDevice().WaitForFence(m_Fence);
    m_FenceRecorded = false;
    // A user may leave the list while it hears the notice.
    for (ListElement* node = m_ObjectUsers.GetNext(); node != &m_ObjectUsers;)
    {
        ListElement* next = node->GetNext();
        if (Object* user = static_cast<ListNode<Object>*>(node)->GetData())
        {
            MessageData data(kClassID, reinterpret_cast<intptr_t>(this));
            user->HandleMessage(Messages::kOnDidModifyMeshDelete, data);
        }
        node = next;
    }
    while (m_ObjectUsers.IsInList())
        m_ObjectUsers.GetNext()->RemoveFromList();
}

void Sprite::AwakeAfterLoad(int awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    const size_t vertexCount = m_RD.vertices.size();
    const bool outside = std::any_of(m_RD.indices.begin(), m_RD.indices.end(),
                                     [vertexCount](uint16_t index) { return size_t(index) >= vertexCount; });
    if (outside)
    {
        ErrorStringObject(FormatString("Sprite '%s' has indices past its %d vertices; it draws nothing.", GetName(),
                                       int(vertexCount)),
                          GetInstanceID());
        m_RD.indices.clear();
    }
    m_RD.UpdateUVs(m_UVDirty);
}

AABB Sprite::GetBounds() const
{
    const float ptu = m_PixelsToUnits;
    const Vector3f centre(-m_Offset.x / ptu, -m_Offset.y / ptu, 0.0f);
    const Vector3f extent(m_Rect.width / (2.0f * ptu), m_Rect.height / (2.0f * ptu), 0.1f);
    const Vector3f a = centre - extent, b = centre + extent;
    const Vector3f lo(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const Vector3f hi(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

void Sprite::GenerateOutline(float detail, unsigned alphaTolerance, bool holeDetection, SpriteOutlinePaths& outlines,
                             int extrude) const
{
    const unsigned extrusion = extrude < 0 ? m_Extrude : unsigned(extrude);
    GenerateSpriteShape(m_RD.texture, m_PixelsToUnits, m_Rect, m_Offset, detail, alphaTolerance, holeDetection,
                        extrusion, 1, outlines);
}

void Sprite::GetPhysicsShape(SpriteOutlinePaths& outlines, const Vector2f& offset, float detail,
                             unsigned alphaTolerance, bool holeDetection) const
{
    outlines.clear();
    GenerateOutline(detail, alphaTolerance, holeDetection, outlines, 0);
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    for (dynamic_array<Vector2f>& path : outlines)
        for (Vector2f& point : path)
            point = Vector2f(point.x + offset.x, point.y + offset.y);
}
