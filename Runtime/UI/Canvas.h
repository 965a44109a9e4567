#pragma once
// The root of a UI hierarchy: it gathers the UI renderers below it in hierarchy order into canvas items
// (the renderers then write their changes straight into their items), handles masks and nested canvases,
// batches the items into one mesh and draws it: an overlay canvas over the screen after the cameras, a
// camera canvas queued into every camera's render. A root overlay canvas's rect transform covers the
// screen. Main thread only.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/UI/BatchedMesh.h"

class Camera;
struct MessageData;

namespace UI
{
    class Canvas;

    // Where a renderer is listed: the canvas and the index of its item there (-1 when none).
    struct CanvasRendererRegistration
    {
        Canvas* canvas = nullptr;
        int index = -1;

        // Lists the record in the canvas: a new item (not a placeholder) and the record's slot appended.
        static void Attach(CanvasRendererRegistration& record, Canvas& canvas);
        // Empties the record's slot when it is listed; the canvas is marked dirty in every case.
        static void Detach(CanvasRendererRegistration& record, Canvas& canvas);
    };

    class Canvas : public Behaviour
    {
    public:
        static constexpr int kClassID = ClassID::Canvas;
        enum RenderMode
        {
            kRenderOverlay = 0,
            kRenderCamera = 1,
        };

        explicit Canvas(MemoryLabel label);
        ~Canvas() override;
        int GetClassID() const override { return kClassID; }
        void AwakeAfterLoad(int awakeMode) override;
        void CheckConsistency() override;
        void AddToManager() override;
        void RemoveFromManager() override;

        static void InitializeClass();
        static void CleanupClass();

        // Every record still listed here is released; no items, no slots.
        void DetachAllRenderers();

        // A root overlay canvas fits its rect transform to the screen; then the nested canvases.
        void UpdateRect();
        // Effective alpha, gathering and rebuilding; whether there is a batch to draw.
        bool Prepare();
        // The item list rebuilt from the hierarchy: renderers depth first, masks closed after their
        // descendants, a placeholder where each nested canvas's first renderer is.
        void Gather();
        // Draws the batches over the screen (nested canvases at their placeholders).
        void DrawOverlay();
        // Queues the batches into every camera's coming render.
        void QueueForCameras();
        // Moves the canvas between the root list and its parent canvas's nested list.
        void UpdateParent();
        // The orthographic projection of the screen times the canvas transform's local-to-world.
        Matrix4x4f GetCanvasMatrix() const;

        CanvasItem& GetItem(int index) { return m_Items[size_t(index)]; }
        int GetItemCount() const { return int(m_Items.size()); }
        const CanvasItem* GetItems() const { return m_Items.data(); }
        CanvasRendererRegistration* GetSlot(int index) const { return m_Slots[size_t(index)]; }
        size_t GetItemCapacity() const { return m_Items.capacity(); }

        void SetBatchDirty() { m_BatchDirty = true; }
        void SetHierarchyDirty() { m_HierarchyDirty = true; }
        void SetDirty() { m_BatchDirty = m_HierarchyDirty = true; }
        bool IsBatchDirty() const { return m_BatchDirty; }
        bool IsHierarchyDirty() const { return m_HierarchyDirty; }
        void ClearDirty() { m_BatchDirty = m_HierarchyDirty = false; }

        const Matrix4x4f& GetWorldToCanvasMatrix() const { return m_WorldToCanvas; }
        // From the canvas's transform (identity without one).
        void UpdateWorldToCanvasMatrix();

        BatchedMesh& GetBatchedMesh() { return m_BatchedMesh; }

        int GetRenderMode() const { return m_RenderMode; }
        void SetRenderMode(int mode) { m_RenderMode = mode; }
        float GetAlpha() const { return m_Alpha; }
        void SetAlpha(float alpha) { m_Alpha = alpha; }
        bool GetNormals() const { return m_Normals; }
        bool GetPositionUVs() const { return m_PositionUVs; }
        bool GetPixelPerfect() const { return m_PixelPerfect; }
        void SetNormals(bool normals) { m_Normals = normals; }
        void SetPositionUVs(bool positionUVs) { m_PositionUVs = positionUVs; }
        float GetScaleFactor() const { return m_ScaleFactor; }
        void SetScaleFactor(float factor) { m_ScaleFactor = factor; }
        float GetSortKey() const { return m_SortKey; }
        Canvas* GetParentCanvas() const { return m_ParentCanvas; }
        const dynamic_array<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
        // m_Alpha times the parent canvases'.
        float GetEffectiveAlpha() const;

        void OnTransformChanged(MessageData& data);

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            Behaviour::Transfer(transfer);
            if constexpr (!TransferFunction::IsRemapPPtrTransfer())
            {
                transfer.Transfer(m_Alpha, "m_Alpha");
                transfer.Transfer(m_RenderMode, "m_RenderMode");
            }
            transfer.Transfer(m_Camera, "m_Camera", 2048);
            if constexpr (!TransferFunction::IsRemapPPtrTransfer())
            {
                transfer.Transfer(m_Normals, "m_Normals");
                transfer.Transfer(m_PositionUVs, "m_PositionUVs");
                transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
                transfer.Align();
            }
        }

        NERRA_DECLARE_OBJECT_TRANSFERS

    private:
        friend struct CanvasRendererRegistration;

        void AddPlaceholder(Canvas& nested);
        void DrawBatches(int& nextNested);
        void QueueBatches(int& nextNested);
        void LeaveParentOrRoots();

        int m_RenderMode = kRenderCamera;
        PPtr<Camera> m_Camera;
        float m_Alpha = 1.0f;
        bool m_Normals = false;
        bool m_PositionUVs = false;
        Matrix4x4f m_WorldToCanvas = Matrix4x4f::Identity();
        dynamic_array<CanvasRendererRegistration*> m_Slots{ kMemRenderer };
        dynamic_array<CanvasItem> m_Items{ kMemRenderer };
        bool m_BatchDirty = true;
        bool m_HierarchyDirty = true;
        BatchedMesh m_BatchedMesh;
        Canvas* m_ParentCanvas = nullptr;
        float m_SortKey = 0.0f;
        float m_ScaleFactor = 1.0f;
        bool m_PixelPerfect = true;
        dynamic_array<Canvas*> m_NestedCanvases{ kMemUI };
        bool m_InRootList = false;
    };
}
