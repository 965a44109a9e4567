#pragma once
// What a UI element draws on its canvas: quads, a tint, a material and a texture. It draws nothing by
// itself: the nearest canvas up the hierarchy registers it and keeps an item for it, and every change
// here is written straight into that item and marks the canvas's batch dirty. A mask renderer's item
// draws with a stencil-incrementing copy of its material; its second item, after its descendants, draws
// the same quads with a stencil-decrementing, colour-less copy.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Color.h"
#include "Runtime/UI/BatchedMesh.h"
#include "Runtime/UI/Canvas.h"

class Texture;
struct MessageData;
namespace Nerra
{
    class Material;
}

namespace UI
{
    class UIRenderer : public Nerra::Component
    {
    public:
        static constexpr int kClassID = ClassID::UIRenderer;

        explicit UIRenderer(MemoryLabel label);
        ~UIRenderer() override;
        int GetClassID() const override { return kClassID; }
        void AwakeAfterLoad(int awakeMode) override;

        static void InitializeClass();
        static void CleanupClass();

        // Copies count vertices (a multiple of 4: quads).
        void SetVertices(const UIVertex* vertices, int count);
        void SetColor(ColorRGBA32 color);
        // Returns whether the material or the texture changed; a new material makes its two stencil copies.
        bool SetMaterial(Nerra::Material* material, Texture* texture);
        // Whether the renderer masks its descendants; the next gathering places its items.
        void SetMask(bool mask);
        // Mode 0 or 1 (mask) takes the first registration, 2 (unmask) the second. A renderer whose nearest
        // canvas is not this one is not registered: the nearest canvas is returned instead.
        Canvas* Register(Canvas& canvas, int mode);

        ColorRGBA32 GetColor() const { return m_Color; }
        const UIVertex* GetVertices() const { return m_Vertices; }
        int GetVertexCount() const { return m_VertexCount; }
        int GetMaterialID() const { return m_Material; }
        int GetMaskMaterialID() const { return m_MaskMaterial; }
        int GetUnmaskMaterialID() const { return m_UnmaskMaterial; }
        int GetTextureID() const { return m_Texture; }
        bool IsMask() const { return m_Mask; }
        const CanvasRendererRegistration& GetFirstRegistration() const { return m_First; }
        const CanvasRendererRegistration& GetSecondRegistration() const { return m_Second; }
        // The nearest canvas at or above the renderer's game object, or null.
        Canvas* FindNearestCanvas() const;

        void OnTransformChanged(MessageData& data);

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            Nerra::Component::Transfer(transfer);
        }

        NERRA_DECLARE_OBJECT_TRANSFERS

    private:
        enum ItemFields
        {
            kWriteColor = 1 << 0,
            kWriteVertices = 1 << 1,
            kWriteBounds = 1 << 2,
            kWriteMatrix = 1 << 3,
            kWriteMaterial = 1 << 4,
            kWriteStencil = 1 << 5,
            kWriteAll = 0x3f,
        };
        // Writes the fields into the items of the registrations that exist and marks their batches dirty.
        void WriteItems(uint32_t fields);
        void WriteItem(const CanvasRendererRegistration& registration, int stencilMode, uint32_t fields);
        void DestroyMaterialCopies();

        ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);
        UIVertex* m_Vertices = nullptr;
        int m_VertexCount = 0;
        int m_Material = 0;
        int m_MaskMaterial = 0;
        int m_UnmaskMaterial = 0;
        int m_Texture = 0;
        bool m_Mask = false;
        CanvasRendererRegistration m_First;
        CanvasRendererRegistration m_Second;
        // The local box of the vertex positions, written into the items.
        Vector3f m_BoundsMin;
        Vector3f m_BoundsMax;
    };
}
