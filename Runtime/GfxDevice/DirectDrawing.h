#pragma once
// Drawing outside the render loops: clearing the active target, the fixed-function setters whose values
// come from material properties, the script-visible matrix stacks that save and restore the device
// matrices, and procedural draws whose arguments sit in a compute buffer.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/StateValue.h"

namespace Nerra
{
    class ComputeBuffer;

    void ClearRenderTarget(uint32_t clearFlags, const float color[4], float depth, int stencil);

    // The values are resolved against the sheet (Prismal::ResolvePassValue, Prismal::ResolvePassVector)
    // before the device call.
    void ApplyBlendStateWithProperties(GfxDevice& device, const DeviceBlendState* state,
                                       const Prismal::ParserValue& alphaRef, const Prismal::PropertySheet* props);
    void ApplyMaterialWithProperties(GfxDevice& device, const Prismal::PassVector& ambient,
                                     const Prismal::PassVector& diffuse, const Prismal::PassVector& specular,
                                     const Prismal::PassVector& emissive, const Prismal::ParserValue& shininess,
                                     const Prismal::PropertySheet* props);
    void ApplyColorWithProperties(GfxDevice& device, const Prismal::PassVector& color,
                                  const Prismal::PropertySheet* props);
    void ApplyFogWithProperties(GfxDevice& device, int mode, const Prismal::ParserValue& start,
                                const Prismal::ParserValue& end, const Prismal::ParserValue& density,
                                const Prismal::PassVector& color, const Prismal::PropertySheet* props);

    // Sixteen matrices; the depth starts at 1 over an identity bottom, and the top is slot depth - 1.
    class MatrixStack
    {
    public:
        enum { kMaxDepth = 16 };

        MatrixStack();
        // Stores the matrix in the top slot and grows; reports an error when full.
        void Push(const float matrix[16]);
        // Shrinks, so the top is what the matching push stored; reports an error at depth 1.
        void Pop();
        const Matrix4x4f& GetTop() const { return m_Matrices[m_Depth - 1]; }
        int GetDepth() const { return m_Depth; }

    private:
        Matrix4x4f m_Matrices[kMaxDepth];
        int m_Depth = 1;
    };

    // The world, view and projection stacks behind the script's PushMatrix and PopMatrix.
    struct GLMatrixStacks
    {
        MatrixStack world;
        MatrixStack view;
        MatrixStack projection;

        // The device's view, world and projection matrices, pushed in that order.
        void Push(GfxDevice& device);
        // Pops world, view and projection, then sets view, world and projection from the tops (also after
        // a failed pop).
        void Pop(GfxDevice& device);
    };
    // The process's stacks, made at first use.
    GLMatrixStacks& GetGLMatrixStacks();

    // Draws with the topology and the arguments in the buffer at the byte offset, where the device can.
    void DrawProceduralIndirectWithBuffer(GfxDevice& device, int topology, const ComputeBuffer* buffer,
                                          uint32_t byteOffset);
}
