#pragma once
// The items of one UI canvas turned into one mesh: items ordered so that overlapping ones keep their
// hierarchy order while the others group by material and texture, consecutive items of one material and
// texture merged into one batch (one sub-mesh, one material, one "_MainTex" block), vertices moved into
// canvas space with their colours tinted by the item colour and the canvas alpha. An item that stands
// for a nested canvas becomes an empty placeholder batch, where the canvas draws the nested one.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Mesh;
class MaterialPropertyBlock;

namespace UI
{
    // The interleaved UI vertex: position, colour, texture coordinate (channel mask 13).
    struct UIVertex
    {
        Vector3f position;
        ColorRGBA32 color;
        Vector2f uv;
    };
    static_assert(sizeof(UIVertex) == 24, "the UI vertex is 24 bytes");

    enum StencilMode
    {
        kStencilNormal = 0,
        kStencilMask = 1,
        kStencilUnmask = 2,
    };

    // One drawable thing of a canvas: a renderer's quads (by reference) or a nested canvas's place.
    struct CanvasItem
    {
        int material = 0;
        int texture = 0;
        // Renderer space to canvas space.
        Matrix4x4f matrix = Matrix4x4f::Identity();
        // The box of the vertex positions in renderer space; empty (+inf .. -inf) without vertices.
        Vector3f boundsMin;
        Vector3f boundsMax;
        // The local bounds in canvas space.
        Rectf screenRect;
        ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
        const UIVertex* vertices = nullptr;
        int vertexCount = 0;
        int stencilMode = kStencilNormal;
        bool placeholder = false;
    };

    // The screen rectangle of a local box through a matrix: the box's eight corners transformed.
    Rectf CanvasItemScreenRect(const Vector3f& boundsMin, const Vector3f& boundsMax, const Matrix4x4f& matrix);

    class BatchedMesh
    {
    public:
        BatchedMesh() = default;
        ~BatchedMesh();
        BatchedMesh(const BatchedMesh&) = delete;
        BatchedMesh& operator=(const BatchedMesh&) = delete;

        // Rebuilds the mesh, the batches and their materials and blocks from the items.
        void Build(const CanvasItem* items, int count, float alpha, bool normals, bool positionUVs);
        // Deletes the mesh and frees the batches.
        void Clear();
        // The items in drawing order into out (count of them): by overlap depth, then material, texture.
        static void SortItems(const CanvasItem* items, int count, CanvasItem* out);
        // Two rectangles overlap unless one lies wholly beside the other; touching edges overlap.
        static bool Overlaps(const Rectf& a, const Rectf& b);

        int GetBatchCount() const { return int(m_Materials.size()); }
        int GetBatchMaterial(int batch) const { return m_Materials[size_t(batch)]; }
        // Null when the batch has no live texture.
        MaterialPropertyBlock* GetBatchProperties(int batch) const { return m_Properties[size_t(batch)]; }
        bool IsPlaceholder(int batch) const { return m_Placeholders[size_t(batch)] != 0; }
        // Null before the first build and after a clear.
        Mesh* GetMesh() const { return m_Mesh; }
        float GetAlpha() const { return m_Alpha; }

    private:
        dynamic_array<int> m_Materials{ kMemGeometry };
        dynamic_array<MaterialPropertyBlock*> m_Properties{ kMemGeometry };
        Mesh* m_Mesh = nullptr;
        int m_MeshID = 0;
        float m_Alpha = 0.0f;
        dynamic_array<uint8_t> m_Placeholders{ kMemGeometry };
    };
}
