/*
 * Drives OpenGL ES for the device interface and remembers what GL was last told, so that repeated
 * settings can be dropped without a GL call. Matrices, material, lights and fog do not go to GL
 * here; they are kept in members or m_BuiltinParamValues, and BeforeDrawCall fills in the
 * remaining values just before a draw. Entry points that touch GL, such as SetBlendState and
 * DeleteTexture, first ask CheckMainThreadGLES and do nothing on another thread. Code that calls
 * GL directly must report it through InvalidateState, ForgetRenderState, AfterDirectTextureBind or
 * AfterDirectGLDraw, or later setters may skip calls that are needed.
 */
#include "Runtime/GfxDevice/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GLCopyProgram.h"
#include "Runtime/GfxDevice/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/ShaderProgramCalls.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
// Defined here only when the GL headers lack it; SetTextureParams passes it to TexParameteri.
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif
#ifndef GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif

namespace Nerra
{
    namespace
    {
        Vector4f ToVector(const float v[4]) { return Vector4f(v[0], v[1], v[2], v[3]); }
    }

    GfxDeviceGLES::GfxDeviceGLES(GfxDeviceRenderer renderer)
    {
        // Has to run before InvalidateState below, which already calls GL through gGL.
        LoadGLESFunctions();
        m_Renderer = renderer;
        m_IsThreadable = true;
        m_UsesOpenGLTextureCoords = true;
        m_World.SetIdentity();
        m_View.SetIdentity();
        m_Projection.SetIdentity();
        m_WorldView.SetIdentity();
        for (TextureUnit& unit : m_Units)
            unit.matrix.SetIdentity();

        ReadDefaultDepthBits(*this);
        InvalidateState();
    }

    GfxDeviceGLES::~GfxDeviceGLES()
    {
        // This state is not a member of the device, so it is emptied by hand instead of by member
        // destruction.
        DeviceStateGLES20& state = GetDeviceStateGLES20();
        state.constantBuffers.Clear();
        state.activeProgram = -1;
        // EnsureBlitProgram creates the program and its buffer on first use, so both may still be
        // 0 here.
        if (m_BlitProgram)
            gGL.DeleteProgram(m_BlitProgram);
        if (m_BlitBuffer)
            gGL.DeleteBuffers(1, &m_BlitBuffer);
    }

    // Guard for the entry points below: off the main thread it logs the operation's name and
    // returns false, and the caller then leaves without touching GL or the cached state. Methods
    // that return a value give nullptr or false in that case.
    bool CheckMainThreadGLES(const char* operation)
    {
        if (Thread::CurrentThreadIsMainThread())
            return true;
        ErrorStringMsg("%s called from a thread other than the main thread; ignored", operation);
        return false;
    }

    GpuProgram* GfxDeviceGLES::CreateGpuProgram(const char* source, GpuProgramCreateStatus& status)
    {
        if (!CheckMainThreadGLES("CreateGpuProgram"))
            return nullptr;
        return GfxDevice::CreateGpuProgram(source, status);
    }

    void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
    {
        if (!CheckMainThreadGLES("DestroyGpuProgram"))
            return;
        GfxDevice::DestroyGpuProgram(program);
    }

    void GfxDeviceGLES::DestroySubProgram(Prismal::SubProgram* subprogram)
    {
        if (!CheckMainThreadGLES("DestroySubProgram"))
            return;
        // The destroy callback is optional, and a null subprogram is accepted and ignored.
        const Prismal::SubProgramCalls& calls = Prismal::GetSubProgramCalls();
        if (subprogram != nullptr && calls.destroy != nullptr)
            calls.destroy(subprogram);
    }

    // Forgets what GL is believed to hold, for use after something else has changed it. The cached
    // values become ones that no real setting equals, such as null pointers and -1, so the next
    // comparison in a setter fails and the GL call is made.
    void GfxDeviceGLES::InvalidateState()
    {
        if (!CheckMainThreadGLES("InvalidateState"))
            return;
        ResetFixedFunctionBuiltinValues();
        GetDeviceStateGLES20().activeProgram = -1;
        m_MatricesDirty = true;
        m_WorldViewDirty = true;
        m_CurrentBlend = nullptr;
        m_CurrentStencil = nullptr;
        m_CurrentRaster = nullptr;
        // Equals neither GL_CW nor GL_CCW, so the next ApplyFrontFace call reaches GL.
        m_FrontFace = -1;
        // Leaves m_ScissorEnabled alone but marks it as unreliable; the next SetScissorRect or
        // DisableScissor then sends its switch whatever the flag says.
        m_ScissorKnown = false;
        m_ActiveUnit = -1;
        for (TextureUnit& unit : m_Units)
        {
            unit.name = 0xFFFFFFFFu;   // unknown: the next bind reaches GL
            unit.dim = kTexDimNone;
        }
        // Depth is not left unknown like the other states: writes and test are switched off now,
        // and m_CurrentDepth points at the matching interned state.
        ForceDepthState(false, false);
    }

    void GfxDeviceGLES::ForceDepthState(bool write, bool test)
    {
        gGL.DepthMask(write ? GL_TRUE : GL_FALSE);
        if (test)
            gGL.Enable(GL_DEPTH_TEST);
        else
            gGL.Disable(GL_DEPTH_TEST);
        GfxDepthState state;
        state.depthWrite = write;
        state.depthFunc = test ? kFuncAlways : kFuncDisabled;
        m_CurrentDepth = CreateDepthState(state);
    }

    // Returns the one stored object for a given description: emplace leaves an existing entry
    // untouched and yields it, so equal descriptions give the same pointer. The Set...State
    // methods rely on this when they compare pointers instead of contents. The map owns the
    // objects and must keep their addresses stable while it grows, because the m_Current...
    // members and callers hold on to them.
    template<class Map>
    static typename Map::mapped_type* Intern(Map& map, const typename Map::key_type& state)
    {
        return &map.emplace(state, state).first->second;
    }

    DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state) { return Intern(m_BlendStates, state); }
    DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state) { return Intern(m_DepthStates, state); }
    DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
    {
        return Intern(m_StencilStates, state);
    }
    DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
    {
        return Intern(m_RasterStates, state);
    }

    // Sends only what differs from the previous state. A null state is ignored, and the alpha
    // reference takes part in the early-out because two draws may share a blend state but test
    // against different values.
    void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state, float alphaRef)
    {
        if (!CheckMainThreadGLES("SetBlendState"))
            return;
        if (state == nullptr || (state == m_CurrentBlend && alphaRef == m_AlphaRef))
            return;
        const DeviceBlendState* previous = m_CurrentBlend;
        m_CurrentBlend = state;
        // Not sent to GL; BeforeDrawCall hands it to the shader parameters.
        m_AlphaRef = alphaRef;
        // The mask also applies while blending is off, so it is handled before the early return
        // for disabled blending. After InvalidateState there is no previous state, and both the
        // mask and the blend switch are sent.
        const uint32_t writeMask = state->renderTargetWriteMask;
        if (!previous || previous->renderTargetWriteMask != writeMask)
            gGL.ColorMask((writeMask & kColorWriteR) != 0, (writeMask & kColorWriteG) != 0,
                          (writeMask & kColorWriteB) != 0, (writeMask & kColorWriteA) != 0);
        const bool enabled = state->BlendingEnabled();
        if (!previous || previous->BlendingEnabled() != enabled)
        {
            if (enabled)
                gGL.Enable(GL_BLEND);
            else
                gGL.Disable(GL_BLEND);
        }
        if (!enabled)
            return;
        if (!previous || previous->srcBlend != state->srcBlend || previous->dstBlend != state->dstBlend ||
            previous->srcBlendAlpha != state->srcBlendAlpha || previous->dstBlendAlpha != state->dstBlendAlpha)
            gGL.BlendFuncSeparate(BlendFactorToGL(state->srcBlend), BlendFactorToGL(state->dstBlend),
                                  BlendFactorToGL(state->srcBlendAlpha), BlendFactorToGL(state->dstBlendAlpha));
        // Min and max only with the capability; otherwise the previous equation stays.
        const bool minMax = GetGraphicsCaps().hasBlendMinMax;
        const bool usable = minMax || (state->blendOp < kBlendOpMin && state->blendOpAlpha < kBlendOpMin);
        if (usable && (!previous || previous->blendOp != state->blendOp || previous->blendOpAlpha != state->blendOpAlpha))
            gGL.BlendEquationSeparate(BlendOpToGL(state->blendOp), BlendOpToGL(state->blendOpAlpha));
    }

    void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
    {
        if (!CheckMainThreadGLES("SetRasterState"))
            return;
        if (state == nullptr || state == m_CurrentRaster)
            return;
        const DeviceRasterState* previous = m_CurrentRaster;
        m_CurrentRaster = state;
        // Culling is compared with the previous state, so a change that affects just the depth
        // bias does not send the cull mode again.
        if (!previous || previous->cullMode != state->cullMode)
        {
            if (state->cullMode == kCullOff)
                gGL.Disable(GL_CULL_FACE);
            else
            {
                gGL.Enable(GL_CULL_FACE);
                gGL.CullFace(state->cullMode == kCullFront ? GL_FRONT : GL_BACK);
            }
        }
        // The offset is sent at every change of state without comparing it to the previous one.
        if (state->PolygonOffsetEnabled())
        {
            gGL.Enable(GL_POLYGON_OFFSET_FILL);
            gGL.PolygonOffset(state->slopeScaledDepthBias, float(state->depthBias));
        }
        else
            gGL.Disable(GL_POLYGON_OFFSET_FILL);
    }

    // Treats kFuncDisabled as the depth test being off, so the test switch and the compare
    // function are both derived from depthFunc. Null and the current state are ignored.
    void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
    {
        if (!CheckMainThreadGLES("SetDepthState"))
            return;
        if (state == nullptr || state == m_CurrentDepth)
            return;
        const DeviceDepthState* previous = m_CurrentDepth;
        m_CurrentDepth = state;
        if (!previous || previous->depthFunc != state->depthFunc)
        {
            if (state->depthFunc == kFuncDisabled)
                gGL.Disable(GL_DEPTH_TEST);
            else
            {
                // Going from kFuncDisabled to a compare function sends Enable and DepthFunc; going
                // from one compare function to another sends just DepthFunc, since the test is
                // already on.
                if (!previous || previous->depthFunc == kFuncDisabled)
                    gGL.Enable(GL_DEPTH_TEST);
                gGL.DepthFunc(CompareFunctionToGL(state->depthFunc));
            }
        }
        if (!previous || previous->depthWrite != state->depthWrite)
            gGL.DepthMask(state->depthWrite ? GL_TRUE : GL_FALSE);
    }

    // Does not compare field by field: any change of state or reference value sends the whole
    // stencil setup again. That makes it correct to skip the functions, operations and mask while
    // the test is disabled, because the next enabled state brings its own.
    void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
    {
        if (!CheckMainThreadGLES("SetStencilState"))
            return;
        if (state == nullptr || (state == m_CurrentStencil && stencilRef == m_StencilRef))
            return;
        m_CurrentStencil = state;
        m_StencilRef = stencilRef;
        if (!state->stencilEnable)
        {
            gGL.Disable(GL_STENCIL_TEST);
            return;
        }
        gGL.Enable(GL_STENCIL_TEST);
        // Without separate stencil support the front settings are applied to both faces and the
        // back settings are not used.
        const bool separate = GetGraphicsCaps().hasSeparateStencil;
        const GfxStencilState& s = *state;
        gGL.StencilFuncSeparate(separate ? GL_FRONT : GL_FRONT_AND_BACK, CompareFunctionToGL(s.stencilFuncFront),
                                stencilRef, s.readMask);
        gGL.StencilOpSeparate(separate ? GL_FRONT : GL_FRONT_AND_BACK, StencilOpToGL(s.stencilFailOpFront),
                              StencilOpToGL(s.stencilZFailOpFront), StencilOpToGL(s.stencilPassOpFront));
        if (separate)
        {
            gGL.StencilFuncSeparate(GL_BACK, CompareFunctionToGL(s.stencilFuncBack), stencilRef, s.readMask);
            gGL.StencilOpSeparate(GL_BACK, StencilOpToGL(s.stencilFailOpBack),
                                  StencilOpToGL(s.stencilZFailOpBack), StencilOpToGL(s.stencilPassOpBack));
        }
        gGL.StencilMask(s.writeMask);
    }

    // Combines two independent reasons to flip the winding. One of them alone gives GL_CW; with
    // both set they cancel out and the result is GL_CCW again, as when neither is set.
    void GfxDeviceGLES::ApplyFrontFace()
    {
        const int winding = (m_Mirrored != m_UserBackface) ? GL_CW : GL_CCW;
        if (winding == m_FrontFace)
            return;
        m_FrontFace = winding;
        gGL.FrontFace(GLenum(winding));
    }

    void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
    {
        if (!CheckMainThreadGLES("SetUserBackfaceMode"))
            return;
        if (enable == m_UserBackface)
            return;
        m_UserBackface = enable;
        ApplyFrontFace();
    }

    void GfxDeviceGLES::SetNormalizationBackface(int mode, bool backface)
    {
        if (!CheckMainThreadGLES("SetNormalizationBackface"))
            return;
        // Stored before the early return, so a new mode is kept even when the winding stays the
        // same.
        m_Normalization = mode;
        if (backface == m_Mirrored)
            return;
        m_Mirrored = backface;
        ApplyFrontFace();
    }

    // Makes no GL call, so there is no thread check; the product with the view is left to
    // GetWorldViewMatrix.
    void GfxDeviceGLES::SetWorldMatrix(const float matrix[16])
    {
        CopyMatrix(matrix, m_World.m_Data);
        m_WorldViewDirty = true;
    }

    // Also resets the world matrix to identity, so SetWorldMatrix has to be called after this one,
    // not before.
    void GfxDeviceGLES::SetViewMatrix(const float matrix[16])
    {
        BuiltinShaderParamValues& values = m_BuiltinParamValues;
        CopyMatrix(matrix, m_View.m_Data);
        CopyMatrix(m_View.m_Data, values.GetWritableMatrixParam(kShaderMatView).m_Data);
        // The combined matrix is built here from the projection held at this moment, and
        // SetProjectionMatrix does not rebuild it. Set the projection first, then the view.
        Matrix4x4Multiply(m_Projection.m_Data, m_View.m_Data, values.GetWritableMatrixParam(kShaderMatViewProj).m_Data);
        m_World.SetIdentity();
        m_WorldViewDirty = true;
    }

    void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
    {
        CopyMatrix(matrix.m_Data, m_Projection.m_Data);
        CopyMatrix(matrix.m_Data, m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj).m_Data);
    }

    // Multiplies view by world only if one of them was set since the last request, then keeps the
    // product. Any new code that writes m_World or m_View has to set m_WorldViewDirty, or this
    // returns the old product.
    void GfxDeviceGLES::GetWorldViewMatrix(Matrix4x4f& matrix) const
    {
        if (m_WorldViewDirty)
        {
            Matrix4x4Multiply(m_View.m_Data, m_World.m_Data, m_WorldView.m_Data);
            m_WorldViewDirty = false;
        }
        CopyMatrix(m_WorldView.m_Data, matrix.m_Data);
    }

    void GfxDeviceGLES::SetFFLighting(bool on, bool separateSpecular, int colorMaterial)
    {
        m_Lighting = on;
        m_SeparateSpecular = separateSpecular;
        m_ColorMaterial = colorMaterial;
    }

    // Only diffuse keeps the alpha it is given; ambient, specular and emissive get 1. The values
    // wait in members until UploadFixedFunctionValues, which passes them on if lighting is
    // enabled.
    void GfxDeviceGLES::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                    const float emissive[4], float shininess)
    {
        m_MatAmbient = Vector4f(ambient[0], ambient[1], ambient[2], 1.0f);
        m_MatDiffuse = ToVector(diffuse);
        m_MatSpecular = Vector4f(specular[0], specular[1], specular[2], 1.0f);
        m_MatEmissive = Vector4f(emissive[0], emissive[1], emissive[2], 1.0f);
        // Maps the 0 to 1 range to an exponent of 0 to 128: 0.5 gives 64, and 3.0 is clamped to 1
        // and gives 128.
        m_MatShininess = std::clamp(shininess, 0.0f, 1.0f) * 128.0f;
    }

    void GfxDeviceGLES::SetColor(const float color[4])
    {
        m_Color = ToVector(color);
        m_BuiltinParamValues.SetVectorParam(kShaderVecFFColor, m_Color);
    }

    void GfxDeviceGLES::SetViewport(int x, int y, int width, int height)
    {
        if (!CheckMainThreadGLES("SetViewport"))
            return;
        m_Viewport[0] = x;
        m_Viewport[1] = y;
        m_Viewport[2] = width;
        m_Viewport[3] = height;
        gGL.Viewport(x, y, width, height);
    }

    void GfxDeviceGLES::GetViewport(int* values) const { std::copy(m_Viewport, m_Viewport + 4, values); }

    void GfxDeviceGLES::SetScissorRect(int x, int y, int width, int height)
    {
        if (!CheckMainThreadGLES("SetScissorRect"))
            return;
        // The switch is sent if the test is off or its state is unknown; the rectangle itself is
        // sent on every call.
        if (!m_ScissorEnabled || !m_ScissorKnown)
        {
            gGL.Enable(GL_SCISSOR_TEST);
            m_ScissorEnabled = true;
            m_ScissorKnown = true;
        }
        m_Scissor[0] = x;
        m_Scissor[1] = y;
        m_Scissor[2] = width;
        m_Scissor[3] = height;
        gGL.Scissor(x, y, width, height);
    }

    void GfxDeviceGLES::DisableScissor()
    {
        if (!CheckMainThreadGLES("DisableScissor"))
            return;
        // An unknown state counts as possibly enabled, so Disable is sent even when
        // m_ScissorEnabled is already false.
        if (m_ScissorEnabled || !m_ScissorKnown)
        {
            gGL.Disable(GL_SCISSOR_TEST);
            m_ScissorEnabled = false;
            m_ScissorKnown = true;
        }
    }

    void GfxDeviceGLES::GetScissorRect(int values[4]) const { std::copy(m_Scissor, m_Scissor + 4, values); }

    // Selects the unit that later BindTexture and TexParameteri calls act on. Callers pass a unit
    // that is already in range; nothing is checked here.
    void GfxDeviceGLES::ActivateUnit(int unit)
    {
        if (unit == m_ActiveUnit)
            return;
        gGL.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
        m_ActiveUnit = unit;
    }

    void GfxDeviceGLES::SetTexture(int, int unit, int, TextureID texture, int dim, float)
    {
        if (!CheckMainThreadGLES("SetTexture"))
            return;
        if (unit < 0 || unit >= kMaxTextureUnits)
            return;
        const uint32_t name = GetTextureGLName(texture);
        // Runs before the early return, so the requested unit is the active one even when its
        // texture was already bound.
        ActivateUnit(unit);
        TextureUnit& state = m_Units[unit];
        if (state.name == name && state.dim == dim)
            return;
        gGL.BindTexture(dim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, name);
        state.name = name;
        state.dim = dim;
    }

    // Sampling settings belong to the texture object in GL, so the texture is bound to unit 0 for
    // the changes and unbound again at the end. An invalid ID is ignored.
    void GfxDeviceGLES::SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel,
                                         bool hasMipMap, int)
    {
        if (!CheckMainThreadGLES("SetTextureParams"))
            return;
        if (!texture.IsValid())
            return;
        const GLenum target = texDim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        const uint32_t name = GetOrCreateGLTextureName(texture);
        ActivateUnit(0);
        gGL.BindTexture(target, name);
        const int maxAniso = GetGraphicsCaps().maxAnisoLevel;
        // Skipped where the capability is 1 or less. Otherwise the request is capped: level 16
        // with a maximum of 8 sets 8.
        if (maxAniso > 1)
            gGL.TexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisoLevel, maxAniso));
        // Wrap value 0 repeats; every other value clamps to the edge, in both directions.
        const GLint wrapMode = wrap == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        gGL.TexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
        gGL.TexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
        gGL.TexParameteri(target, GL_TEXTURE_MAG_FILTER, filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR);
        GLint minFilter = filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
        // A mipmap filter on a texture without mip levels would leave it incomplete in GL, so
        // these filters are chosen only when levels exist. Bilinear picks the nearest level, while
        // filters other than nearest and bilinear blend between two levels.
        if (hasMipMap)
            minFilter = filter == kTexFilterNearest ? GL_NEAREST_MIPMAP_NEAREST
                      : filter == kTexFilterBilinear ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
        gGL.TexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
        gGL.BindTexture(target, 0);
        // Records the unbinding, so that the next SetTexture on unit 0 with a real texture binds
        // it again.
        m_Units[0].name = 0;
        m_Units[0].dim = texDim;
    }

    void GfxDeviceGLES::SetTextureTransform(int unit, int, int texGen, bool identity, const float matrix[16])
    {
        if (unit < 0 || unit >= kMaxTextureUnits)
            return;
        TextureUnit& state = m_Units[unit];
        state.texGen = texGen;
        state.identity = identity;
        CopyMatrix(matrix, state.matrix.m_Data);
        // Each unit owns one bit in both masks, so unit 3 uses 1 << 3 = 8. The bit is set or
        // cleared on every call, which keeps a unit that changes its texGen from leaving an old
        // bit behind.
        const uint32_t bit = 1u << unit;
        m_PositionTexGenMask = TexGenReadsPositions(texGen) ? (m_PositionTexGenMask | bit) : (m_PositionTexGenMask & ~bit);
        m_NormalTexGenMask = TexGenReadsNormals(texGen) ? (m_NormalTexGenMask | bit) : (m_NormalTexGenMask & ~bit);
    }

    bool GfxDeviceGLES::IsTextureUnitPositionTexGen(int unit) const
    {
        // The range test comes first because shifting by a negative or too large unit is
        // undefined.
        return unit >= 0 && unit < kMaxTextureUnits && (m_PositionTexGenMask & (1u << unit)) != 0;
    }

    bool GfxDeviceGLES::IsTextureUnitNormalTexGen(int unit) const
    {
        return unit >= 0 && unit < kMaxTextureUnits && (m_NormalTexGenMask & (1u << unit)) != 0;
    }

    // Keeps the lights below startLight and overwrites the remaining slots, so that shaders
    // reading them do not see values from earlier lights. With startLight 2 and a maxLights of at
    // least 2, the count becomes 2 and slots from 2 upward are reset.
    void GfxDeviceGLES::DisableLights(int startLight)
    {
        m_LightCount = std::min(startLight, GetGraphicsCaps().maxLights);
        for (int i = std::max(m_LightCount, 0); i < kMaxSupportedVertexLights; ++i)
        {
            m_BuiltinParamValues.SetVectorParam(kShaderVecLightPosition0 + i, Vector4f(0, 0, 1, 0));
            m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + i, Vector4f());
        }
    }

    // Fills one slot and leaves m_LightCount as it is; the count comes from DisableLights. An
    // index outside the supported range is ignored.
    void GfxDeviceGLES::SetLight(int light, const GfxVertexLight& data)
    {
        if (light < 0 || light >= kMaxSupportedVertexLights)
            return;
        m_LightTypes[light] = data.type;
        SetupVertexLightParams(m_BuiltinParamValues, light, data);
    }

    void GfxDeviceGLES::SetAmbient(const float ambient[4])
    {
        m_Ambient = ToVector(ambient);
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightModelAmbient, m_Ambient);
    }

    void GfxDeviceGLES::DisableFog()
    {
        if (m_FogParams.mode != kFogDisabled)
        {
            m_FogParams.mode = kFogDisabled;
            m_FogParams.density = 0.0f;
        }
    }

    void GfxDeviceGLES::DeleteVBO(VBO* vbo)
    {
        if (!CheckMainThreadGLES("DeleteVBO"))
            return;
        // Destruction unlinks it from the live list.
        delete vbo;
    }

    void GfxDeviceGLES::DeleteTexture(TextureID texture)
    {
        if (!CheckMainThreadGLES("DeleteTexture"))
            return;
        // The GL name has to be read before the mapping is removed, since it is looked up through
        // that mapping. A result of 0 means there is nothing to delete.
        const uint32_t name = TextureIdMap::QueryNativeTexture(texture);
        if (name == 0)
            return;
        TextureIdMap::RemoveTexture(texture);
        gGL.DeleteTextures(1, &name);
        // GL unbinds a deleted texture and may give its name to a new one. If the old name stayed
        // in the cache, SetTexture could take the new texture for already bound and skip the bind.
        for (TextureUnit& unit : m_Units)
            if (unit.name == name)
                unit.name = 0;
    }

    void GfxDeviceGLES::PresentToScreen()
    {
        if (!CheckMainThreadGLES("PresentToScreen"))
            return;
        // The frame is presented by a callback from the shell; if none is set, the call does
        // nothing.
        if (GetGfxDeviceShellCalls().presentFrame)
            GetGfxDeviceShellCalls().presentFrame();
    }

    void GfxDeviceGLES::FinishRendering()
    {
        if (!CheckMainThreadGLES("FinishRendering"))
            return;
        gGL.Finish();
    }

    void GfxDeviceGLES::IssuePluginEvent(int eventID)
    {
        // The callbacks draw with GL between the external-rendering brackets.
        if (!CheckMainThreadGLES("IssuePluginEvent"))
            return;
        GfxDevice::IssuePluginEvent(eventID);
    }

    // Reads the rectangle synchronously from the current framebuffer. GL writes the bottom row
    // first, and rgba32 must have room for width * height * 4 bytes, so 640 by 480 needs 1228800.
    bool GfxDeviceGLES::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
    {
        if (!CheckMainThreadGLES("CaptureScreenshot"))
            return false;
        if (rgba32 == nullptr || width <= 0 || height <= 0)
            return false;
        gGL.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gGL.ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
        return gGL.GetError() == GL_NO_ERROR;
    }

    void GfxDeviceGLES::BeforeDrawCall(bool)
    {
        // The alpha reference is the one SetBlendState stored last, so blend state has to be set
        // before the draw begins.
        UploadFixedFunctionValues(m_AlphaRef);
        m_MatricesDirty = false;
    }

    // Copies the values held in members into the shader parameters. With lighting off or fog
    // disabled, the matching parameters are not written and keep what they held before.
    void GfxDeviceGLES::UploadFixedFunctionValues(float alphaRef)
    {
        BuiltinShaderParamValues& values = m_BuiltinParamValues;
        if (m_Lighting)
        {
            values.SetVectorParam(kShaderVecFFMatEmission, m_MatEmissive);
            values.SetVectorParam(kShaderVecFFMatAmbient, m_MatAmbient);
            values.SetVectorParam(kShaderVecFFMatDiffuse, m_MatDiffuse);
            values.SetVectorParam(kShaderVecFFMatSpecular, m_MatSpecular);
            values.SetVectorParam(kShaderVecFFMatShininess,
                                  Vector4f(m_MatShininess, m_MatShininess, m_MatShininess, m_MatShininess));
        }
        if (m_FogParams.mode >= kFogLinear)
            ComputeFogParams(m_FogParams, values.GetWritableVectorParam(kShaderVecFFFogColor),
                             values.GetWritableVectorParam(kShaderVecFFFogParams));
        values.SetVectorParam(kShaderVecFFAlphaTestRef, Vector4f(alphaRef, alphaRef, alphaRef, alphaRef));
    }

    void GfxDeviceGLES::ReloadResources()
    {
        if (!CheckMainThreadGLES("ReloadResources"))
            return;
        RecreateGfxResources(kRecreateAll);
        // Comes after the recreation, so that bindings made while resources were rebuilt are not
        // mistaken for the cached ones.
        InvalidateState();
    }

    // Builds the copy program, its uniform location and the quad buffer once and returns true at
    // once from then on. When creation fails m_BlitProgram stays 0, so the next call tries again.
    bool GfxDeviceGLES::EnsureBlitProgram()
    {
        if (m_BlitProgram)
            return true;
        GLuint program = CreateTextureCopyProgram();
        if (!program)
            return false;
        m_BlitProgram = program;
        m_BlitTextureLocation = gGL.GetUniformLocation(program, "u_tex");
        m_BlitBuffer = CreateFullScreenQuadBuffer();
        return true;
    }

    // Draws the texture over a width by height area at the origin. The render states and viewport
    // are changed through the device's own setters, so the cache stays in step with GL, but
    // nothing is restored: the caller has to set its own viewport and states afterwards.
    void GfxDeviceGLES::BlitTexture(TextureID texture, int width, int height)
    {
        if (!CheckMainThreadGLES("BlitTexture"))
            return;
        const uint32_t name = GetTextureGLName(texture);
        // Tested before any state is changed, so a texture without a GL name or a failed program
        // leaves the device as it was.
        if (name == 0 || !EnsureBlitProgram())
            return;
        SetViewport(0, 0, width, height);
        SetBlendState(CreateBlendState(GfxBlendState()), 0.0f);
        GfxRasterState raster;
        raster.cullMode = kCullOff;
        SetRasterState(CreateRasterState(raster));
        GfxDepthState depth;
        depth.depthWrite = false;
        depth.depthFunc = kFuncDisabled;
        SetDepthState(CreateDepthState(depth));
        GfxStencilState stencil;
        stencil.stencilEnable = false;
        SetStencilState(CreateStencilState(stencil), 0);
        DisableScissor();
        // Draws with direct GL calls that the cache does not see, which is why AfterDirectGLDraw
        // must follow.
        DrawTextureCopy(m_BlitProgram, m_BlitTextureLocation, m_BlitBuffer, name);
        AfterDirectGLDraw();
        m_Stats.AddDrawCall(4, kPrimitiveTriangleStrip, 4, 0);
    }

    void GfxDeviceGLES::AfterDirectGLDraw()
    {
        if (!CheckMainThreadGLES("AfterDirectGLDraw"))
            return;
        // The copy leaves unit 0 active with no texture bound, and its own program in use.
        AfterDirectTextureBind();
        // No program index matches -1, so the blit program is not taken for the one the next draw
        // needs.
        GetDeviceStateGLES20().activeProgram = -1;
    }

    // Narrower than InvalidateState: blend, depth, raster, stencil and scissor become unknown,
    // while texture units, front face and the active program keep their cached values. It makes no
    // GL call.
    void GfxDeviceGLES::ForgetRenderState()
    {
        m_CurrentBlend = nullptr;
        m_CurrentDepth = nullptr;
        m_CurrentRaster = nullptr;
        m_CurrentStencil = nullptr;
        m_ScissorKnown = false;
    }

    // Call this only when the direct code has left unit 0 active with no texture bound; the cache
    // is set to exactly that without asking GL.
    void GfxDeviceGLES::AfterDirectTextureBind()
    {
        m_ActiveUnit = 0;
        m_Units[0].name = 0;
    }

    // The cast is unchecked, so this may be called only while the current device is a
    // GfxDeviceGLES.
    GfxDeviceGLES& GetGfxDeviceGLES() { return static_cast<GfxDeviceGLES&>(GetGfxDevice()); }

    TextureCombinersHandle* GfxDeviceGLES::CreateTextureCombiners(int count, const ShaderTextureStage* stages)
    {
        // Position, colour and normal take three attributes; every stage takes one more.
        if (count < 0 || count + 3 >= GetGraphicsCaps().maxVertexAttribs)
            return nullptr;
        TextureCombinersHandle* combiners = new TextureCombinersHandle();
        combiners->count = count;
        // Keeps the pointer and does not copy the stages, so the caller's array must outlive the
        // handle. The handle itself is released with DeleteTextureCombiners.
        combiners->stages = stages;
        return combiners;
    }

    // Takes the pointer by reference and nulls it, so a second call with the same variable does
    // nothing.
    void GfxDeviceGLES::DeleteTextureCombiners(TextureCombinersHandle*& textureCombiners)
    {
        delete textureCombiners;
        textureCombiners = nullptr;
    }
}
