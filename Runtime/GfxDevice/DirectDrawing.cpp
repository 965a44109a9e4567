/*
 * Forwards immediate drawing requests to the graphics device. The property-driven setters first
 * turn shader values into plain numbers with the given sheet and then make one device call. The
 * matrix stacks copy the device's matrices on a push and write them back on a pop, so pushes and
 * pops have to be paired. They are shared by the whole process, and the device itself keeps no
 * record of them.
 */
#include "Runtime/GfxDevice/DirectDrawing.h"

#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Utilities/Log.h"

namespace Nerra
{
    void ClearRenderTarget(uint32_t clearFlags, const float color[4], float depth, int stencil)
    {
        GetGfxDevice().Clear(clearFlags, color, depth, stencil);
    }

    using Prismal::ResolvePassValue;
    using Prismal::ResolvePassVector;

    void ApplyBlendStateWithProperties(GfxDevice& device, const DeviceBlendState* state,
                                       const Prismal::ParserValue& alphaRef, const Prismal::PropertySheet* props)
    {
        device.SetBlendState(state, ResolvePassValue(alphaRef, props));
    }

    void ApplyMaterialWithProperties(GfxDevice& device, const Prismal::PassVector& ambient,
                                     const Prismal::PassVector& diffuse, const Prismal::PassVector& specular,
                                     const Prismal::PassVector& emissive, const Prismal::ParserValue& shininess,
                                     const Prismal::PropertySheet* props)
    {
        // The device gets pointers to the first component of each vector, so the resolved values
        // are held in locals that live through the call.
        const Vector4f a = ResolvePassVector(ambient, props), d = ResolvePassVector(diffuse, props),
                       s = ResolvePassVector(specular, props), e = ResolvePassVector(emissive, props);
        device.SetMaterial(&a.x, &d.x, &s.x, &e.x, ResolvePassValue(shininess, props));
    }

    void ApplyColorWithProperties(GfxDevice& device, const Prismal::PassVector& color,
                                  const Prismal::PropertySheet* props)
    {
        const Vector4f c = ResolvePassVector(color, props);
        device.SetColor(&c.x);
    }

    void ApplyFogWithProperties(GfxDevice& device, int mode, const Prismal::ParserValue& start,
                                const Prismal::ParserValue& end, const Prismal::ParserValue& density,
                                const Prismal::PassVector& color, const Prismal::PropertySheet* props)
    {
        GfxFogParams fog;
        fog.mode = mode;
        const Vector4f c = ResolvePassVector(color, props);
        fog.color = ColorRGBAf(c.x, c.y, c.z, c.w);
        fog.start = ResolvePassValue(start, props);
        fog.end = ResolvePassValue(end, props);
        fog.density = ResolvePassValue(density, props);
        device.SetFog(fog);
    }

    MatrixStack::MatrixStack() { m_Matrices[0].SetIdentity(); }

    // Depth starts at 1 and a push needs a free slot above, so 15 nested pushes succeed and the
    // sixteenth is refused. The new top slot is not written here; the saved matrix lies one below
    // it until Pop.
    void MatrixStack::Push(const float matrix[16])
    {
        if (m_Depth >= kMaxDepth)
        {
            ErrorString("Matrix stack full depth reached");
            return;
        }
        CopyMatrix(matrix, m_Matrices[m_Depth - 1].GetPtr());
        ++m_Depth;
    }

    // At depth 1 nothing moves, so GetTop keeps returning slot 0: identity at first, later the
    // last matrix pushed at that depth.
    void MatrixStack::Pop()
    {
        if (m_Depth <= 1)
        {
            ErrorString("Matrix stack empty");
            return;
        }
        --m_Depth;
    }

    void GLMatrixStacks::Push(GfxDevice& device)
    {
        view.Push(device.GetViewMatrix());
        world.Push(device.GetWorldMatrix());
        projection.Push(device.GetProjectionMatrix());
    }

    void GLMatrixStacks::Pop(GfxDevice& device)
    {
        world.Pop();
        view.Pop();
        projection.Pop();
        // The stacks shrink before the device is written, because the saved matrices become the
        // tops only after the pops.
        device.SetViewMatrix(view.GetTop().GetPtr());
        device.SetWorldMatrix(world.GetTop().GetPtr());
        device.SetProjectionMatrix(projection.GetTop());
    }

    GLMatrixStacks& GetGLMatrixStacks()
    {
        static GLMatrixStacks stacks;
        return stacks;
    }

    void DrawProceduralIndirectWithBuffer(GfxDevice& device, int topology, const ComputeBuffer* buffer,
                                          uint32_t byteOffset)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        if (!caps.hasComputeShaders || !caps.hasDrawIndirect)
        {
            ErrorString("Can't do indirect Graphics.DrawProcedural");
            return;
        }
        // A compute buffer without a device handle is refused like a null one, since the draw
        // reads its arguments through that handle.
        if (buffer == nullptr || buffer->GetBufferHandle() == 0)
        {
            ErrorString("Graphics.DrawProcedural with invalid buffer");
            return;
        }
        device.DrawProceduralIndirect(topology, buffer->GetBufferHandle(), byteOffset);
        // The real counts sit in the GPU buffer and are unknown here, so the statistics get fixed
        // numbers whatever the topology.
        device.GetFrameStats().AddDrawCall(1, kPrimitivePoints, 1, 0);
    }
}
