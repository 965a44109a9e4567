#include "Runtime/GfxDevice/DirectDrawing.h"

#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Prismal/PropertySheet.h"
#include "Runtime/Utilities/Log.h"

namespace Nerra
{
    void ClearRenderTarget(uint32_t clearFlags, const float color[4], float depth, int stencil)
    {
        GetGfxDevice().Clear(clearFlags, color, depth, stencil);
    }

    float FloatPropertyRef::Resolve(const Prismal::PropertySheet* props) const
    {
        return property == -1 ? value : Prismal::GetShaderPropertyValue(props, property);
    }

    Vector4f ColorPropertyRef::Resolve(const Prismal::PropertySheet* props) const
    {
        if (property != -1)
            return Prismal::GetShaderVectorValue(props, property);
        return Vector4f(components[0].Resolve(props), components[1].Resolve(props), components[2].Resolve(props),
                        components[3].Resolve(props));
    }

    void ApplyBlendStateWithProperties(GfxDevice& device, const DeviceBlendState* state,
                                       const FloatPropertyRef& alphaRef, const Prismal::PropertySheet* props)
    {
        device.SetBlendState(state, alphaRef.Resolve(props));
    }

    void ApplyMaterialWithProperties(GfxDevice& device, const ColorPropertyRef& ambient, const ColorPropertyRef& diffuse,
                                     const ColorPropertyRef& specular, const ColorPropertyRef& emissive,
                                     const FloatPropertyRef& shininess, const Prismal::PropertySheet* props)
    {
        const Vector4f a = ambient.Resolve(props), d = diffuse.Resolve(props), s = specular.Resolve(props),
                       e = emissive.Resolve(props);
        device.SetMaterial(&a.x, &d.x, &s.x, &e.x, shininess.Resolve(props));
    }

    void ApplyColorWithProperties(GfxDevice& device, const ColorPropertyRef& color, const Prismal::PropertySheet* props)
    {
        const Vector4f c = color.Resolve(props);
        device.SetColor(&c.x);
    }

    void ApplyFogWithProperties(GfxDevice& device, int mode, const FloatPropertyRef& start, const FloatPropertyRef& end,
                                const FloatPropertyRef& density, const ColorPropertyRef& color,
                                const Prismal::PropertySheet* props)
    {
        GfxFogParams fog;
        fog.mode = mode;
        const Vector4f c = color.Resolve(props);
        fog.color = ColorRGBAf(c.x, c.y, c.z, c.w);
        fog.start = start.Resolve(props);
        fog.end = end.Resolve(props);
        fog.density = density.Resolve(props);
        device.SetFog(fog);
    }

    MatrixStack::MatrixStack() { m_Matrices[0].SetIdentity(); }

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
        if (buffer == nullptr || buffer->GetBufferHandle() == 0)
        {
            ErrorString("Graphics.DrawProcedural with invalid buffer");
            return;
        }
        device.DrawProceduralIndirect(topology, buffer->GetBufferHandle(), byteOffset);
        device.GetFrameStats().AddDrawCall(1, kPrimitivePoints, 1, 0);
    }
}
