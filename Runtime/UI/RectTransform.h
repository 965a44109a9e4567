#pragma once
// The layout rectangle of a UI element, next to its Transform: two anchors (fractions of the parent
// element's rectangle), a position, a size delta and a pivot. It keeps the Transform's local x and y on the
// pivot, caches the rectangle relative to the pivot, updates the children's rectangles when its own size
// changes, and tells the hierarchy that dimensions changed.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Transform;
struct MessageData;

namespace UI
{
    class RectTransform : public Nerra::Component
    {
    public:
        static constexpr int kClassID = ClassID::RectTransform;
        enum UpdateResult
        {
            kMoved = 1,
            kResized = 2,
        };

        explicit RectTransform(MemoryLabel label);
        ~RectTransform() override;
        int GetClassID() const override { return kClassID; }
        void AwakeAfterLoad(int awakeMode) override;
        void Reset() override;
        void ResetToContextDefaults() override;
        void Deactivate(Nerra::DeactivateReason reason) override;

        static void InitializeClass();
        static void CleanupClass();

        // The cached rectangle relative to the pivot, computed first when all four values are 0.
        const Rectf& GetRect();
        // Recomputes after a change of the fields: this element, then (after a resize) its children.
        void OnChanged();
        // Places the Transform on the pivot and caches the local rectangle; kMoved and kResized bits.
        int UpdateTransform();
        // The rectangle in the parent element's space (the parent's rectangle computed first when needed).
        Rectf ComputeRect();

        void GetRectAndPosition(Vector3f& worldPosition, Rectf& rect);
        void SetRectAndPosition(const Vector3f& worldPosition, const Rectf& rect);

        const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
        const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
        const Vector2f& GetPosition() const { return m_Position; }
        const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
        const Vector2f& GetPivot() const { return m_Pivot; }
        // Each writer recomputes.
        void SetAnchorMin(const Vector2f& v) { m_AnchorMin = v; OnChanged(); }
        void SetAnchorMax(const Vector2f& v) { m_AnchorMax = v; OnChanged(); }
        void SetPosition(const Vector2f& v) { m_Position = v; OnChanged(); }
        void SetSizeDelta(const Vector2f& v) { m_SizeDelta = v; OnChanged(); }
        void SetPivot(const Vector2f& v) { m_Pivot = v; OnChanged(); }

        void OnTransformChanged(MessageData&) {}

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            Nerra::Component::Transfer(transfer);
            transfer.Transfer(m_AnchorMin, "m_AnchorMin");
            transfer.Transfer(m_AnchorMax, "m_AnchorMax");
            transfer.Transfer(m_Position, "m_Position");
            transfer.Transfer(m_SizeDelta, "m_SizeDelta");
            transfer.Transfer(m_Pivot, "m_Pivot");
        }

        NERRA_DECLARE_OBJECT_TRANSFERS

    private:
        Transform* GetOwnTransform() const;
        void UpdateChildren(Transform& transform);

        Rectf m_Rect;
        Vector2f m_AnchorMin;
        Vector2f m_AnchorMax;
        Vector2f m_Position;
        Vector2f m_SizeDelta;
        Vector2f m_Pivot;
    };
}
