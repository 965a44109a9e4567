/*
 * Turns anchors, position, size delta and pivot into a rectangle, and writes the pivot point into
 * the local x and y of the Transform on the same game object. A field change goes through
 * OnChanged: UpdateTransform recomputes this element from its parent's cached rectangle, a changed
 * rectangle is passed down to the children, and one message then tells the hierarchy. GetRect
 * fills an empty cache on demand, climbing through the parents as long as their caches are empty
 * too. Two hooks carry world position and size across a change of parent.
 */
#include "Runtime/UI/RectTransform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Transform/Transform.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(UI::RectTransform, "RectTransform")

namespace
{
    // Null when the transform has no game object or the object has no RectTransform; callers treat
    // such a parent or child as having no layout.
    UI::RectTransform* RectTransformOf(const Transform& transform)
    {
        Nerra::GameObject* gameObject = transform.GetGameObjectPtr();
        return gameObject != nullptr
            ? static_cast<UI::RectTransform*>(gameObject->GetComponentExact(ClassID::RectTransform))
            : nullptr;
    }

    bool SameRect(const Rectf& a, const Rectf& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }

    // Transform::SetParent keeps an element's world position and size: the world position and the four
    // floats of the rectangle around the change.
    void RecordState(Nerra::Component& component, Vector3f& worldPosition, float state[4])
    {
        Rectf rect;
        static_cast<UI::RectTransform&>(component).GetRectAndPosition(worldPosition, rect);
        state[0] = rect.x;
        state[1] = rect.y;
        state[2] = rect.width;
        state[3] = rect.height;
    }
    void RestoreState(Nerra::Component& component, const Vector3f& worldPosition, const float state[4])
    {
        static_cast<UI::RectTransform&>(component).SetRectAndPosition(worldPosition,
            Rectf(state[0], state[1], state[2], state[3]));
    }
}

namespace UI
{
    RectTransform::RectTransform(MemoryLabel label)
        : Nerra::Component(label), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f), m_Position(0.0f, 0.0f),
          m_SizeDelta(100.0f, 100.0f), m_Pivot(0.5f, 0.5f)
    {
    }

    RectTransform::~RectTransform() = default;

    void RectTransform::InitializeClass()
    {
        if (HasMessageRegistry())
            RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
                &MemberMessageHandler<RectTransform, &RectTransform::OnTransformChanged>, 0);
        // The hooks are installed even when there is no message registry; CleanupClass replaces
        // them with default ones.
        RectTransformReparentHooks hooks;
        hooks.recordState = &RecordState;
        hooks.restoreState = &RestoreState;
        SetRectTransformReparentHooks(hooks);
    }

    void RectTransform::CleanupClass() { SetRectTransformReparentHooks(RectTransformReparentHooks()); }

    void RectTransform::Reset()
    {
        Nerra::Component::Reset();
        m_AnchorMin = Vector2f(0.5f, 0.5f);
        m_AnchorMax = Vector2f(0.5f, 0.5f);
        m_Position = Vector2f(0.0f, 0.0f);
        m_SizeDelta = Vector2f(100.0f, 100.0f);
        m_Pivot = Vector2f(0.5f, 0.5f);
    }

    Transform* RectTransform::GetOwnTransform() const
    {
        Nerra::GameObject* gameObject = GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    }

    const Rectf& RectTransform::GetRect()
    {
        // Four zeros stand for "not computed yet". An element whose true rectangle is all zero is
        // therefore recomputed on each call, and that may also move the Transform and send its
        // change message.
        if (m_Rect.x == 0.0f && m_Rect.y == 0.0f && m_Rect.width == 0.0f && m_Rect.height == 0.0f)
            UpdateTransform();
        return m_Rect;
    }

    Rectf RectTransform::ComputeRect()
    {
        Rectf parent;
        if (Transform* transform = GetOwnTransform())
            if (Transform* parentTransform = transform->GetParent())
                if (RectTransform* parentRect = RectTransformOf(*parentTransform))
                    parent = parentRect->GetRect();
        // The parent's rectangle is relative to the parent's pivot, so the result is in the space
        // of the Transform's local position. Example for x: parent x -100 and width 200, anchors 0
        // and 1, position 0, size delta -20, pivot 0.5. Then left is -100, rect.x is -100 + 0 + 10
        // = -90 and the width is -20 + 100 + 100 = 180, which is 10 units in from each side.
        const float left = parent.x + parent.width * m_AnchorMin.x;
        const float bottom = parent.y + parent.height * m_AnchorMin.y;
        Rectf rect;
        rect.x = left + m_Position.x - m_SizeDelta.x * m_Pivot.x;
        rect.y = bottom + m_Position.y - m_SizeDelta.y * m_Pivot.y;
        // The size delta is added to the distance between the anchors; when both anchors coincide
        // that distance is 0 and the size delta is the size itself.
        rect.width = m_SizeDelta.x + (parent.x + parent.width * m_AnchorMax.x) - left;
        rect.height = m_SizeDelta.y + (parent.y + parent.height * m_AnchorMax.y) - bottom;
        return rect;
    }

    int RectTransform::UpdateTransform()
    {
        const Rectf rect = ComputeRect();
        const float pivotX = rect.x + rect.width * m_Pivot.x;
        const float pivotY = rect.y + rect.height * m_Pivot.y;
        int result = 0;
        if (Transform* transform = GetOwnTransform())
        {
            const Vector3f& local = transform->GetLocalPosition();
            // Written and announced only on a real difference, so recomputing an unchanged element
            // sends no message. The local z is kept as it was.
            if (local.x != pivotX || local.y != pivotY)
            {
                transform->SetLocalPositionSilently(Vector3f(pivotX, pivotY, local.z));
                transform->SendTransformChanged(0x41);
                result |= kMoved;
            }
        }
        // Relative to the pivot, a pure move leaves the rectangle unchanged and gives only kMoved.
        // A new pivot counts as kResized even at the same size: at width 100, going from pivot 0.5
        // to 0 turns x from -50 into 0.
        const Rectf localRect(rect.x - pivotX, rect.y - pivotY, rect.width, rect.height);
        if (!SameRect(localRect, m_Rect))
        {
            m_Rect = localRect;
            result |= kResized;
        }
        return result;
    }

    void RectTransform::UpdateChildren(Transform& transform)
    {
        // A child without a RectTransform ends the descent, so elements below it are not reached.
        // No dimension message is sent from here; OnChanged sends one for the whole hierarchy.
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
        {
            Transform* child = transform.GetChild(i);
            if (child == nullptr)
                continue;
            RectTransform* childRect = RectTransformOf(*child);
            // Only a resized child's children can change.
            if (childRect != nullptr && (childRect->UpdateTransform() & kResized))
                childRect->UpdateChildren(*child);
        }
    }

    void RectTransform::OnChanged()
    {
        const int result = UpdateTransform();
        Transform* transform = GetOwnTransform();
        if (transform == nullptr)
            return;
        // The children come before the message, so that its receivers find their rectangles
        // already updated.
        if (result & kResized)
            UpdateChildren(*transform);
        if (result != 0)
        {
            MessageData data;
            transform->SendMessageToHierarchy(Messages::kOnRectTransformDimensionsChange, data);
        }
    }

    void RectTransform::AwakeAfterLoad(int awakeMode)
    {
        Nerra::Component::AwakeAfterLoad(awakeMode);
        Transform* transform = GetOwnTransform();
        if (transform == nullptr)
            return;
        // Has to happen before OnChanged, which would otherwise overwrite the Transform's x and y
        // with a place derived from the stored m_Position.
        if (awakeMode & 0x4)
        {
            const Vector3f& local = transform->GetLocalPosition();
            m_Position = Vector2f(local.x, local.y);
        }
        OnChanged();
    }

    void RectTransform::Deactivate(Nerra::DeactivateReason reason)
    {
        Nerra::Component::Deactivate(reason);
        // Other reasons for deactivation leave the layout in place, so only destruction is
        // announced.
        if (reason != Nerra::kComponentIsBeingDestroyed)
            return;
        if (Transform* transform = GetOwnTransform())
        {
            MessageData data;
            transform->SendMessageToHierarchy(Messages::kOnRectTransformRemoved, data);
        }
    }

    void RectTransform::ResetToContextDefaults()
    {
        Nerra::Component::ResetToContextDefaults();
        Nerra::GameObject* gameObject = GetGameObjectPtr();
        SpriteRenderer* renderer = gameObject != nullptr
            ? static_cast<SpriteRenderer*>(gameObject->GetComponentExact(ClassID::SpriteRenderer))
            : nullptr;
        if (renderer == nullptr)
            return;
        if (Sprite* sprite = renderer->GetSprite())
        {
            const Rectf& rect = sprite->GetRect();
            const float unitsPerPixel = sprite->GetPixelsToUnits();
            // The sprite's size in units: 200 by 100 pixels at 100 pixels per unit gives 2 by 1.
            m_SizeDelta = Vector2f(rect.width / unitsPerPixel, rect.height / unitsPerPixel);
            OnChanged();
            // Both sizes are divisors below, so a sprite with no width or height keeps the current
            // pivot.
            if (m_SizeDelta.x != 0.0f && m_SizeDelta.y != 0.0f)
            {
                const AABB bounds = sprite->GetBounds();
                // Puts the pivot on the sprite's own origin, as a fraction from the lower left
                // edge. With extent 1, center 0.5 and size 2, the left edge is at -0.5 and the
                // pivot is (1 - 0.5) / 2 = 0.25.
                m_Pivot = Vector2f((bounds.m_Extent.x - bounds.m_Center.x) / m_SizeDelta.x,
                    (bounds.m_Extent.y - bounds.m_Center.y) / m_SizeDelta.y);
                OnChanged();
            }
            return;
        }
        // A renderer without a sprite gets a 1 by 1 element; without a renderer the size is left
        // alone.
        if (m_SizeDelta != Vector2f(1.0f, 1.0f))
        {
            m_SizeDelta = Vector2f(1.0f, 1.0f);
            OnChanged();
        }
    }

    void RectTransform::GetRectAndPosition(Vector3f& worldPosition, Rectf& rect)
    {
        // Read before the position, because filling an empty cache can move the Transform.
        rect = GetRect();
        Transform* transform = GetOwnTransform();
        worldPosition = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    }

    void RectTransform::SetRectAndPosition(const Vector3f& worldPosition, const Rectf& rect)
    {
        // Refreshes m_Rect against the current parent, which may have just changed, so the
        // differences below start from the real size. Example: width 150 with size delta 20 and a
        // wanted width of 100 gives 20 - 50 = -30, and the anchors' share of 130 brings the width
        // to 100. Only the width and height of rect are used; its x and y follow from size and
        // pivot.
        UpdateTransform();
        m_SizeDelta.x += rect.width - m_Rect.width;
        m_SizeDelta.y += rect.height - m_Rect.height;
        // Applied before the position is read, since a new size can shift the pivot point when the
        // anchors are apart.
        UpdateTransform();
        Transform* transform = GetOwnTransform();
        if (transform == nullptr)
            return;
        const Vector3f current = transform->GetPosition();
        const Vector3f d(worldPosition.x - current.x, worldPosition.y - current.y, worldPosition.z - current.z);
        Matrix4x4f worldToLocal;
        // m_Position is measured along the parent's axes, so the world offset is converted into
        // the parent's space first.
        if (Transform* parent = transform->GetParent())
            parent->GetWorldToLocalMatrix(worldToLocal);
        else
            transform->GetWorldToLocalMatrix(worldToLocal);
        const Vector3f moved = worldToLocal.MultiplyVector3(d);
        // The z part of the offset is dropped, as this class lays out x and y only.
        m_Position.x += moved.x;
        m_Position.y += moved.y;
        OnChanged();
    }
}
