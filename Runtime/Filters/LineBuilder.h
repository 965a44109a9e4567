#pragma once
// Turns a polyline into a camera-facing ribbon: two vertices a point, offset across the view direction by
// half the interpolated width, written in view space straight into a dynamic-buffer chunk.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

// How lines and trails store a 32-bit colour: the "ColorRGBA" node at version 2.
struct LineColorField
{
    ColorRGBA32& color;

    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        color.Transfer(transfer);
    }
};

template<class TransferFunction>
void TransferLineColor(TransferFunction& transfer, ColorRGBA32& color, const char* name)
{
    LineColorField field{color};
    transfer.Transfer(field, name);
}

// What the strip builder reads. The line and trail renderers embed one and set the pointers per draw.
struct LineParameters
{
    // Where the 2 * count vertices go.
    void* outVertices = nullptr;
    // Grown by every input point.
    MinMaxAABB* outAABB = nullptr;
    // Five colours from the first point to the last; null takes the two colours below.
    const ColorRGBA32* gradient = nullptr;
    ColorRGBA32 color1;
    ColorRGBA32 color2;
    // Input points to view space.
    Matrix4x4f cameraTransform = Matrix4x4f::Identity();
    float startWidth = 1.0f;
    float endWidth = 1.0f;

    static const char* GetTypeString() { return "LineParameters"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(startWidth, "startWidth");
        transfer.Transfer(endWidth, "endWidth");
        TransferLineColor(transfer, color1, "m_StartColor");
        TransferLineColor(transfer, color2, "m_EndColor");
    }
};

// One ribbon vertex: position, colour, uv0 (the dynamic buffer's layout for those channels).
struct LineVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(LineVertex) == 24);

namespace Nerra
{
    // The dynamic-buffer channels of a ribbon: position, colour and uv0.
    inline constexpr uint32_t kLineChannelMask = 13;

    // Writes the minus and plus vertex of each of the count points (t = i / (count - 1) along the line) and
    // grows the box by the input points. Writes nothing with fewer than two points.
    void BuildLineStrip(const LineParameters& parameters, const Vector3f* points, int count);

    // The colour of the five-entry table at t in [0, 1], interpolated in fixed point.
    ColorRGBA32 GradientColorAt(const ColorRGBA32* gradient, float t);

    // The scratch space of a draw's points: on the stack up to 124 blocks of 16 bytes, else a temporary
    // allocation freed with the buffer.
    class LinePointBuffer
    {
    public:
        explicit LinePointBuffer(int count);
        ~LinePointBuffer();
        LinePointBuffer(const LinePointBuffer&) = delete;
        LinePointBuffer& operator=(const LinePointBuffer&) = delete;

        Vector3f* Get() { return m_Points; }
        bool IsOnStack() const { return m_Heap == nullptr; }

    private:
        static constexpr int kStackBlocks = 124;
        alignas(16) unsigned char m_Stack[kStackBlocks * 16];
        void* m_Heap = nullptr;
        Vector3f* m_Points;
    };
}
