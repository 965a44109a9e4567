// NerraEngine.GL: immediate-mode primitives, the device matrices with their script-visible stacks,
// projection conversion and clears, on the current device. Without a device the calls do nothing.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/GfxDevice/DirectDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

using Nerra::GfxDevice;

namespace
{
    // Gives scripts immediate-mode drawing, matrix control and clears on the current graphics
    // device. Functions that draw or set matrices fetch the device through Device() and do nothing
    // when it is null. A primitive is issued as Begin, then texture coordinates and vertices, then
    // End; what has been collected so far is held by the device, not here. PushMatrix and
    // PopMatrix work on one shared set of stacks, so scripts must keep them balanced.
    NERRA_BINDING_CONVERSIONS(Camera, Camera)

    GfxDevice* Device()
    {
        // GetGfxDevice returns a reference and cannot express absence, so IsGfxDevice is asked
        // first. The pointer is fetched anew for each call and not kept.
        return Nerra::IsGfxDevice() ? &Nerra::GetGfxDevice() : nullptr;
    }

    void GL_Vertex3(float x, float y, float z)
    {
        if (GfxDevice* device = Device())
            device->ImmediateVertex(x, y, z);
    }

    void GL_TexCoord2(float x, float y)
    {
        // The third coordinate is filled with 0. This variant goes through the device's all-units
        // call, while MultiTexCoord2 names a single unit.
        if (GfxDevice* device = Device())
            device->ImmediateTexCoordAll(x, y, 0.0f);
    }

    void GL_MultiTexCoord2(int unit, float x, float y)
    {
        if (GfxDevice* device = Device())
            device->ImmediateTexCoord(unit, x, y, 0.0f);
    }

    // Lines 1, triangles 4, triangle strip 5 and quads 7; any other mode raises and begins nothing.
    void GL_Begin(int mode)
    {
        // Script mode numbers are translated to the device's own primitive values: 7 becomes
        // kPrimitiveQuads, while 2, 3 and 6 fall through to the default. The mode is checked
        // before the device, so a bad one raises even without a device.
        int primitive;
        switch (mode)
        {
            case 1: primitive = Nerra::kPrimitiveLines; break;
            case 4: primitive = Nerra::kPrimitiveTriangles; break;
            case 5: primitive = Nerra::kPrimitiveTriangleStrip; break;
            case 7: primitive = Nerra::kPrimitiveQuads; break;
            default: RaiseNerraException("Invalid mode for GL.Begin"); return;
        }
        if (GfxDevice* device = Device())
            device->ImmediateBegin(primitive);
    }

    void GL_End()
    {
        if (GfxDevice* device = Device())
            device->ImmediateEnd();
    }

    void GL_LoadOrtho()
    {
        // This replaces the matrices in force and saves nothing, so a script that needs the old
        // ones calls PushMatrix before and PopMatrix after.
        if (GfxDevice* device = Device())
            LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, *device);
    }

    void GL_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f* matrix)
    {
        // The matrix is handed on as given; the conversion done by GetGPUProjectionMatrix is not
        // applied here.
        if (GfxDevice* device = Device())
            device->SetProjectionMatrix(*matrix);
    }

    // Setting the view also puts the world matrix back to identity.
    void GL_LoadIdentity()
    {
        if (GfxDevice* device = Device())
            device->SetViewMatrix(Matrix4x4f::Identity().GetPtr());
    }

    void GL_PushMatrix()
    {
        // The stacks live outside the device, so the device is passed in to supply the current
        // matrices here and to receive the saved ones in Pop.
        if (GfxDevice* device = Device())
            Nerra::GetGLMatrixStacks().Push(*device);
    }

    void GL_PopMatrix()
    {
        if (GfxDevice* device = Device())
            Nerra::GetGLMatrixStacks().Pop(*device);
    }

    void GL_INTERNAL_CALL_GetGPUProjectionMatrix(Matrix4x4f* result, const Matrix4x4f* projection,
                                                 MonoBoolean renderIntoTexture)
    {
        GfxDevice* device = Device();
        *result = device != nullptr ? Nerra::GetGPUProjectionMatrix(*projection, renderIntoTexture != 0,
                                                                    device->UsesOpenGLTextureCoords())
                                    : *projection;
    }

    // Depth clears the stencil too, to 0.
    void GL_INTERNAL_CALL_Internal_Clear(MonoBoolean clearDepth, MonoBoolean clearColor, const ColorRGBAf* color,
                                         float depth)
    {
        // The device is only tested for presence, because the clear below goes through a free
        // function.
        if (Device() == nullptr)
            return;
        // With clearDepth set and clearColor not, flags holds just kGfxClearDepthStencil. With
        // neither set, flags stays 0 and the clear call is still made.
        uint32_t flags = 0;
        if (clearColor)
            flags |= Nerra::kGfxClearColor;
        if (clearDepth)
            flags |= Nerra::kGfxClearDepthStencil;
        // The colour is read even when clearColor is false, so the pointer must be valid in both
        // cases.
        const float rgba[4] = { color->r, color->g, color->b, color->a };
        Nerra::ClearRenderTarget(flags, rgba, depth, 0);
    }

    void GL_ClearWithSkybox(MonoBoolean clearDepth, MonoObject* camera)
    {
        // There is no device test here and the converted camera is passed straight on, so a
        // missing device or camera is left to Camera::ClearWithSkybox.
        Camera::ClearWithSkybox(clearDepth != 0, ManagedWrapperToCamera(camera));
    }

    // Methods that pass matrices or colours are registered under INTERNAL_CALL_ names and take
    // them by pointer.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.GL::Vertex3", GL_Vertex3),
        NERRA_INTERNAL_CALL("NerraEngine.GL::TexCoord2", GL_TexCoord2),
        NERRA_INTERNAL_CALL("NerraEngine.GL::MultiTexCoord2", GL_MultiTexCoord2),
        NERRA_INTERNAL_CALL("NerraEngine.GL::Begin", GL_Begin),
        NERRA_INTERNAL_CALL("NerraEngine.GL::End", GL_End),
        NERRA_INTERNAL_CALL("NerraEngine.GL::LoadOrtho", GL_LoadOrtho),
        NERRA_INTERNAL_CALL("NerraEngine.GL::INTERNAL_CALL_LoadProjectionMatrix", GL_INTERNAL_CALL_LoadProjectionMatrix),
        NERRA_INTERNAL_CALL("NerraEngine.GL::LoadIdentity", GL_LoadIdentity),
        NERRA_INTERNAL_CALL("NerraEngine.GL::PushMatrix", GL_PushMatrix),
        NERRA_INTERNAL_CALL("NerraEngine.GL::PopMatrix", GL_PopMatrix),
        NERRA_INTERNAL_CALL("NerraEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix",
                            GL_INTERNAL_CALL_GetGPUProjectionMatrix),
        NERRA_INTERNAL_CALL("NerraEngine.GL::INTERNAL_CALL_Internal_Clear", GL_INTERNAL_CALL_Internal_Clear),
        NERRA_INTERNAL_CALL("NerraEngine.GL::ClearWithSkybox", GL_ClearWithSkybox),
    };
}

NERRA_INTERNAL_CALL_TABLE(kGLBindings, kCalls);
