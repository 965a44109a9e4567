/*
 * Turns the engine's state, matrix, texture, clear and draw-preparation calls into OpenGL ES 2
 * calls, comparing much of the state with m_Cache first to spare repeated GL calls. Matrices,
 * texture transforms, combiners and shader choices are recorded as they are set; BeforeDrawCall
 * then binds the targets, issues a held-back depth clear, picks a GLSL or fixed-function program
 * and uploads the values. Operations on GL objects first check for the main thread and return
 * without a change elsewhere. Render-target work goes to the GLES2 helper functions, with
 * m_TargetsReady telling whether they can be used yet. m_Cache has to match GL, so code that
 * changes GL directly must call ForgetRenderState, AfterDirectGLDraw, AfterDirectTextureBind or
 * InvalidateState afterwards.
 */
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/TexturesGLES2.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderProgramCalls.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Nerra
{
    namespace
    {
        // Given as the bias argument of SetTexture, a parameter this device's SetTexture leaves
        // unnamed and does not read.
        const float kNoBias = std::numeric_limits<float>::infinity();

        // The cast is unchecked, so a surface passed to this device must be a RenderSurfaceGLES2.
        // Null stays null.
        RenderSurfaceGLES2* AsGLES2(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceGLES2*>(surface); }
    }

    // The flag is raised last, after InitBackBufferSurfacesGLES2, because the viewport, scissor,
    // blend and draw code reads it to decide whether the render-target helpers can be called.
    GfxDeviceGLES20::GfxDeviceGLES20() : GfxDeviceGLES20(kGfxRendererOpenGLES20, "Creating OpenGLES2.0 graphics device\n")
    {
        InitBackBufferSurfacesGLES2(*this);
        m_TargetsReady = true;
    }

    // Sets up the shared state and the caches but not the render targets: it neither creates the
    // back-buffer surfaces nor sets m_TargetsReady. Code that builds a device through this
    // constructor has to do both itself, as the public one above does.
    GfxDeviceGLES20::GfxDeviceGLES20(GfxDeviceRenderer renderer, const char* announcement)
        : GfxDeviceGLES(renderer), m_State(GetDeviceStateGLES20())
    {
        // The state comes from GetDeviceStateGLES20() and is not made here, so what it may hold
        // already is reset by hand.
        m_State.constantBuffers.Clear();
        m_State.world.SetIdentity();
        m_State.projection.SetIdentity();
        m_WorldViewCache.SetIdentity();
        PrintConsole("%s", announcement);
        // While this constructor runs, the virtual call reaches this class's InvalidateState, even
        // if a derived class overrides it.
        InvalidateState();
        // InvalidateState goes through ForgetCache, which keeps these three pointers, so a new
        // device clears them itself. The depth pointer is left alone: DisableDepthTest has just
        // made it match GL.
        m_Cache.blend = nullptr;
        m_Cache.stencil = nullptr;
        m_Cache.raster = nullptr;
        m_Framebuffers[0] = m_Framebuffers[1] = 0;
    }

    // The objects that draw or hold programs go first, then the render targets, if they were ever
    // set up. The back-buffer pointers are cleared at the end so that they do not outlive the
    // surfaces.
    GfxDeviceGLES20::~GfxDeviceGLES20()
    {
        m_Immediate.Invalidate();
        ClearFixedFunctionCache(m_FixedFunctionCache);
        // Still null when GetDynamicVBO was never called, which delete accepts.
        delete m_DynamicVBO;
        if (m_TargetsReady)
            ShutdownRenderTargetsGLES2();
        SetBackBufferColorSurface(nullptr);
        SetBackBufferDepthSurface(nullptr);
    }

    // Replaces the cached GL values with those of a fresh GLCache but carries three state pointers
    // over. The depth pointer is not carried over, so InvalidateState finishes with
    // DisableDepthTest to give it a value that matches GL.
    void GfxDeviceGLES20::ForgetCache()
    {
        const DeviceBlendState* blend = m_Cache.blend;
        const DeviceStencilState* stencil = m_Cache.stencil;
        const DeviceRasterState* raster = m_Cache.raster;
        m_Cache = GLCache();
        // The state pointers survive invalidation; the constructor, a target change and a colour clear drop
        // the blend state.
        m_Cache.blend = blend;
        m_Cache.stencil = stencil;
        m_Cache.raster = raster;
    }

    // Brings GL and the records back to one known starting point: caches and units emptied, front
    // face clockwise, vertex attributes reset, depth test and depth writes off. Callers must set
    // their viewport, scissor, textures and depth state again afterwards.
    void GfxDeviceGLES20::InvalidateState()
    {
        if (!CheckMainThreadGLES("InvalidateState"))
            return;
        GfxDeviceGLES::InvalidateState();
        ForgetCache();
        for (TextureUnitStateGLES20& unit : m_Units)
            unit.Reset();
        // With no unit in use, the shortcut in SetTexture (unit < m_UnitsInUse and same name)
        // fails, so the next texture set on a unit is bound again even if its name is unchanged.
        m_UnitsInUse = 0;
        m_NeedsPositionMask = m_NeedsNormalMask = 0;
        // A value other than 1 keeps UploadPerDrawMatrices from rescaling the matrices until
        // SetNormalizationBackface gives the real mode.
        m_ScaleKind = -1;
        m_OddNegativeScale = false;
        m_InvertedCulling = false;
        m_Immediate.Invalidate();
        // Matches the two flags cleared above: ApplyFrontFace also gives GL_CW when both are
        // false. The winding must be sent here because the setters skip a flag that has not
        // changed.
        gGL.FrontFace(GL_CW);
        SetVertexColorPresent(true);
        ResetVertexAttributesGLES2();
        std::fill(m_ViewportRect, m_ViewportRect + 4, 0);
        std::fill(m_ScissorRect, m_ScissorRect + 4, 0);
        // Zero would not do as the unknown value, since BeforeDrawCall really uses program 0 for a
        // program that never linked.
        m_State.activeProgram = -1;
        // Bits 1 and 2 mark the world-view product as stale and bit 4 marks the projection, so 1 +
        // 2 + 4 = 7 marks everything for the next draw.
        m_MatrixFlags = 7;
        if (m_TargetsReady)
            BindPendingRenderTargetsGLES2();
        // Has to follow ForgetCache, which loses the depth pointer. It sends GL the disabled state
        // and stores the matching object, so the next SetDepthState compares against the truth.
        DisableDepthTest(false);
    }

    // Sends the depth settings without comparing them and stores the matching state object in
    // m_Cache.depth. IssueClear passes true because glClear obeys the depth mask but not the depth
    // test: the test can be off and the clear still writes.
    void GfxDeviceGLES20::DisableDepthTest(bool write)
    {
        GfxDepthState state;
        state.depthWrite = write;
        state.depthFunc = kFuncDisabled;
        m_Cache.depth = CreateDepthState(state);
        // This function does not leak into a later draw: a state with the test on differs from
        // kFuncDisabled, so SetDepthState sends that state's own function when it enables the
        // test.
        gGL.DepthFunc(GL_NEVER);
        gGL.Disable(GL_DEPTH_TEST);
        gGL.DepthMask(write ? GL_TRUE : GL_FALSE);
    }

    // Sends the colour mask, the blending and the alpha test in turn, each compared with its own
    // cached value. A null state is remembered but changes nothing in GL, and the alpha reference
    // is then not stored either.
    void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* state, float alphaRef)
    {
        if (!CheckMainThreadGLES("SetBlendState"))
            return;
        // This test sees the state object and the reference but not the render target, on which
        // the mask below also depends. SetRenderTargets therefore nulls m_Cache.blend after a
        // change, so that the same state passes through here again.
        if (state == m_Cache.blend && alphaRef == m_Cache.alphaRef)
            return;
        m_Cache.blend = state;
        if (state == nullptr)
            return;
        const GraphicsCaps& caps = GetGraphicsCaps();
        const bool blending = state->BlendingEnabled();

        // Without a colour attachment nothing can be written, so the mask is 0 whatever the state
        // asks for.
        int mask = CurrentTargetHasColor() ? int(state->renderTargetWriteMask & 15) : 0;
        // On GPUs with this capability flag, a partial mask is widened when blending into a
        // multisampled target: 7 becomes 15, while 0 and 15 stay as they are. Alpha or colour
        // channels the state meant to protect are then written too.
        if (mask != 0 && mask != 15 && blending && m_TargetsReady && caps.widenColorMaskForMSAA &&
            ActiveTargetIsMultisampledGLES2())
            mask = 15;
        if (mask != m_Cache.colorMask)
        {
            gGL.ColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0,
                          (mask & kColorWriteA) != 0);
            m_Cache.colorMask = mask;
        }

        if (!blending)
        {
            // The cached flag is compared with 0 here and with 1 in the other branch, so a value
            // that is neither, meaning unknown, leads to a GL call in both. Factors and equations
            // are left alone while blending is off and stay valid in the cache.
            if (m_Cache.blendEnabled != 0)
                gGL.Disable(GL_BLEND);
            m_Cache.blendEnabled = 0;
        }
        else
        {
            const int src = BlendFactorToGL(state->srcBlend), dst = BlendFactorToGL(state->dstBlend);
            const int srcA = BlendFactorToGL(state->srcBlendAlpha), dstA = BlendFactorToGL(state->dstBlendAlpha);
            if (src != m_Cache.srcBlend || dst != m_Cache.dstBlend || srcA != m_Cache.srcBlendAlpha ||
                dstA != m_Cache.dstBlendAlpha)
            {
                gGL.BlendFuncSeparate(GLenum(src), GLenum(dst), GLenum(srcA), GLenum(dstA));
                m_Cache.srcBlend = src, m_Cache.dstBlend = dst, m_Cache.srcBlendAlpha = srcA, m_Cache.dstBlendAlpha = dstA;
            }
            const int op = BlendOpToGL(state->blendOp), opA = BlendOpToGL(state->blendOpAlpha);
            // Min and max are not among the blend equations of core ES 2. Where hasBlendMinMax is
            // false the change is skipped and the cache is left as it was, so it still names the
            // equation GL really has.
            const bool minMax = state->blendOp == kBlendOpMin || state->blendOp == kBlendOpMax ||
                                state->blendOpAlpha == kBlendOpMin || state->blendOpAlpha == kBlendOpMax;
            if ((op != m_Cache.blendOp || opA != m_Cache.blendOpAlpha) && (!minMax || caps.hasBlendMinMax))
            {
                gGL.BlendEquationSeparate(GLenum(op), GLenum(opA));
                m_Cache.blendOp = op, m_Cache.blendOpAlpha = opA;
            }
            if (m_Cache.blendEnabled != 1)
                gGL.Enable(GL_BLEND);
            m_Cache.blendEnabled = 1;
        }

        // From here alphaFunc may differ from the state's own function, and it is this adjusted
        // value that is sent and cached.
        int alphaFunc = state->alphaTest;
        // A "greater" test against a tiny reference is treated as no test where the capability
        // asks for it. A reference of 0.005 qualifies, and so does 0.01f, which widens to about
        // 0.0099999998; 0.02 keeps the test.
        if (m_TargetsReady && caps.skipTrivialGreaterAlphaTest && alphaFunc == kFuncGreater && double(alphaRef) <= 0.01)
            alphaFunc = kFuncDisabled;
        if (caps.hasQCOMAlphaTest && gGLExt->AlphaFuncQCOM &&
            (uint8_t(alphaFunc) != m_Cache.alphaFunc || alphaRef != m_Cache.alphaRef))
        {
            if (alphaFunc != kFuncDisabled)
            {
                gGLExt->AlphaFuncQCOM(CompareFunctionToGL(alphaFunc), alphaRef);
                gGL.Enable(GL_ALPHA_TEST_QCOM);
            }
            else
                gGL.Disable(GL_ALPHA_TEST_QCOM);
        }
        // Stored even without the QCOM extension, because the values are also draw inputs:
        // BuildCurrentFixedFunctionKey reads the function and BeforeDrawCall uploads the
        // reference.
        m_Cache.alphaFunc = uint8_t(alphaFunc);
        m_Cache.alphaRef = alphaRef;
    }

    // There is no shortcut on an equal pointer here; the cull mode and the depth bias are compared
    // by value instead. A null state is remembered and leaves GL as it is.
    void GfxDeviceGLES20::SetRasterState(const DeviceRasterState* state)
    {
        if (!CheckMainThreadGLES("SetRasterState"))
            return;
        m_Cache.raster = state;
        if (state == nullptr)
            return;
        if (state->cullMode != m_Cache.cullMode)
        {
            // A cull mode other than back or front switches culling off. The face is sent together
            // with the enable, so neither can be stale.
            if (state->cullMode == kCullBack || state->cullMode == kCullFront)
            {
                gGL.CullFace(state->cullMode == kCullBack ? GL_BACK : GL_FRONT);
                gGL.Enable(GL_CULL_FACE);
            }
            else
                gGL.Disable(GL_CULL_FACE);
            m_Cache.cullMode = state->cullMode;
        }
        const float factor = state->slopeScaledDepthBias;
        const float units = float(state->depthBias);
        // Factor and units go to GL as a pair, so a change in one sends both. The offset is
        // disabled only when both are zero: factor 0 with units -1 keeps it on.
        if (factor != m_Cache.polygonOffsetFactor || units != m_Cache.polygonOffsetUnits)
        {
            gGL.PolygonOffset(factor, units);
            if (factor == 0.0f && units == 0.0f)
                gGL.Disable(GL_POLYGON_OFFSET_FILL);
            else
                gGL.Enable(GL_POLYGON_OFFSET_FILL);
            m_Cache.polygonOffsetFactor = factor;
            m_Cache.polygonOffsetUnits = units;
        }
    }

    // Works out the GL calls from the difference between the previous state object and the new
    // one, which is why m_Cache.depth must describe what GL holds. Unlike the blend, raster and
    // stencil setters, it ignores null and keeps the current state.
    void GfxDeviceGLES20::SetDepthState(const DeviceDepthState* state)
    {
        if (!CheckMainThreadGLES("SetDepthState"))
            return;
        if (state == m_Cache.depth || state == nullptr)
            return;
        const DeviceDepthState* previous = m_Cache.depth;
        m_Cache.depth = state;
        // With no previous state, -1 stands for an unknown function, and the null checks below
        // make the enable and the depth mask go out as well.
        const int previousFunc = previous ? previous->depthFunc : -1;
        if (state->depthFunc != previousFunc)
        {
            if (state->depthFunc != kFuncDisabled)
            {
                // Going from one enabled function to another needs DepthFunc alone; the enable is
                // for leaving the disabled or unknown state.
                if (previousFunc == kFuncDisabled || previous == nullptr)
                    gGL.Enable(GL_DEPTH_TEST);
                gGL.DepthFunc(CompareFunctionToGL(state->depthFunc));
            }
            else
                gGL.Disable(GL_DEPTH_TEST);
        }
        if (previous == nullptr || state->depthWrite != previous->depthWrite)
            gGL.DepthMask(state->depthWrite ? GL_TRUE : GL_FALSE);
    }

    // When the state or the reference changes, the whole stencil setup is sent without comparing
    // single fields. A null state is remembered and leaves GL, and the cached reference,
    // unchanged.
    void GfxDeviceGLES20::SetStencilState(const DeviceStencilState* state, int stencilRef)
    {
        if (!CheckMainThreadGLES("SetStencilState"))
            return;
        if (state == m_Cache.stencil && stencilRef == m_Cache.stencilRef)
            return;
        m_Cache.stencil = state;
        if (state == nullptr)
            return;
        if (state->stencilEnable)
            gGL.Enable(GL_STENCIL_TEST);
        else
            gGL.Disable(GL_STENCIL_TEST);
        const GfxStencilState& s = *state;
        // Without separate stencil support the front-face functions and operations serve both
        // faces, and the back-face fields of the state are not used.
        if (GetGraphicsCaps().hasSeparateStencil)
        {
            gGL.StencilFuncSeparate(GL_FRONT, StencilCompareToGL(s.stencilFuncFront), stencilRef, s.readMask);
            gGL.StencilOpSeparate(GL_FRONT, StencilOpToGL(s.stencilFailOpFront),
                                  StencilOpToGL(s.stencilZFailOpFront),
                                  StencilOpToGL(s.stencilPassOpFront));
            gGL.StencilFuncSeparate(GL_BACK, StencilCompareToGL(s.stencilFuncBack), stencilRef, s.readMask);
            gGL.StencilOpSeparate(GL_BACK, StencilOpToGL(s.stencilFailOpBack),
                                  StencilOpToGL(s.stencilZFailOpBack),
                                  StencilOpToGL(s.stencilPassOpBack));
        }
        else
        {
            gGL.StencilFunc(StencilCompareToGL(s.stencilFuncFront), stencilRef, s.readMask);
            gGL.StencilOp(StencilOpToGL(s.stencilFailOpFront), StencilOpToGL(s.stencilZFailOpFront),
                          StencilOpToGL(s.stencilPassOpFront));
        }
        // glClear obeys this mask too, which is why a deferred stencil clear records the mask that
        // was in force when it was asked for.
        gGL.StencilMask(s.writeMask);
        m_Cache.stencilRef = stencilRef;
    }

    // A mirrored world matrix and the user's inverted culling each flip the winding, and two flips
    // cancel. Both false or both true gives GL_CW; exactly one true gives GL_CCW.
    void GfxDeviceGLES20::ApplyFrontFace()
    {
        gGL.FrontFace(m_OddNegativeScale == m_InvertedCulling ? GL_CW : GL_CCW);
    }

    void GfxDeviceGLES20::SetUserBackfaceMode(bool enable)
    {
        if (!CheckMainThreadGLES("SetUserBackfaceMode"))
            return;
        if (enable == m_InvertedCulling)
            return;
        m_InvertedCulling = enable;
        ApplyFrontFace();
    }

    void GfxDeviceGLES20::SetNormalizationBackface(int mode, bool backface)
    {
        if (!CheckMainThreadGLES("SetNormalizationBackface"))
            return;
        // Stored before the early return, because UploadPerDrawMatrices needs the scale mode even
        // when the winding does not change.
        m_ScaleKind = mode;
        if (backface == m_OddNegativeScale)
            return;
        m_OddNegativeScale = backface;
        ApplyFrontFace();
    }

    bool GfxDeviceGLES20::CurrentTargetHasColor() const { return ActiveTargetHasColorGLES2(); }

    GLenum GfxDeviceGLES20::StencilCompareToGL(int code) const { return CompareFunctionToGL(code); }

    // The targets are bound before the clear is looked at, because ClearCurrentTarget asks the
    // active target whether it has colour and whether its depth is the back buffer's.
    void GfxDeviceGLES20::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
    {
        if (!CheckMainThreadGLES("Clear"))
            return;
        CaptureDefaultFramebufferGLES2();
        BindPendingRenderTargetsGLES2();
        ClearCurrentTarget(clearFlags, color, depth, stencil);
    }

    // Issues the clear at once unless depth clears are deferred and the back buffer's depth is
    // bound. In that case the new clear first settles with the one already waiting: it replaces
    // it, merges with it or makes it go out. Then a clear with colour is issued, and a depth or
    // stencil clear is stored to wait in its place.
    void GfxDeviceGLES20::ClearCurrentTarget(uint32_t clearFlags, const float color[4], float depth, int stencil)
    {
        if (!CurrentTargetHasColor())
            clearFlags &= ~uint32_t(kGfxClearColor);
        clearFlags &= kGfxClearAll;
        if (clearFlags == 0)
            return;
        if (!m_DeferDepthClears || !CurrentDepthIsBackBuffer())
        {
            IssueClear(clearFlags, color, depth, stencil);
            return;
        }
        int box[4] = {};
        const bool scissored = CurrentClearBox(box);
        if (m_PendingClear.flags != 0)
        {
            const PendingDepthClear& pending = m_PendingClear;
            // An unscissored clear covers any earlier one; a scissored clear covers only a
            // scissored one lying inside it. A new box of 0, 0, 100, 100 covers a waiting box of
            // 10, 10, 50, 50, since 0 <= 10 and 100 >= 60 on both axes.
            const bool covers = !scissored || (pending.scissored && box[0] <= pending.box[0] &&
                                               box[1] <= pending.box[1] &&
                                               box[0] + box[2] >= pending.box[0] + pending.box[2] &&
                                               box[1] + box[3] >= pending.box[1] + pending.box[3]);
            const bool sameBox = scissored == pending.scissored &&
                                 (!scissored || std::equal(box, box + 4, pending.box));
            // With no stencil state set, the full mask 0xFF is assumed, here and when the clear is
            // stored and flushed.
            const uint32_t writeMask = m_Cache.stencil ? m_Cache.stencil->writeMask : 0xFFu;
            // The waiting clear can be dropped only if the new one overwrites everything it would
            // have written: at least the same buffers and, for stencil, the same write mask.
            // Otherwise some depth or stencil bits would keep their old values.
            if (covers && (clearFlags & pending.flags) == pending.flags &&
                (!(pending.flags & kGfxClearStencil) || writeMask == pending.stencilWriteMask))
                DropPendingDepthClear();
            else if (sameBox && !(clearFlags & kGfxClearColor) && writeMask == pending.stencilWriteMask)
            {
                // The same box again: one clear does both.
                if (!(clearFlags & kGfxClearDepth))
                    depth = pending.depth;
                if (!(clearFlags & kGfxClearStencil))
                    stencil = pending.stencil;
                // The bits are joined after the two tests above, which must see what the new clear
                // itself asked for. A waiting depth clear to 1.0 followed by a stencil clear to 0
                // becomes one clear with depth 1.0 and stencil 0; where both name a buffer, the
                // new value wins.
                clearFlags |= pending.flags;
                DropPendingDepthClear();
            }
            else
                FlushPendingDepthClear();
        }
        // Colour is not held back, so a clear that includes it takes its depth and stencil along
        // now. The earlier clear has been dropped or flushed by this point, which keeps the two in
        // order.
        if (clearFlags & kGfxClearColor)
        {
            IssueClear(clearFlags, color, depth, stencil);
            return;
        }
        m_PendingClear.flags = clearFlags;
        m_PendingClear.depth = depth;
        m_PendingClear.stencil = stencil;
        // Kept with the clear because the stencil state may change before the flush, which must
        // use the mask of this moment.
        m_PendingClear.stencilWriteMask = m_Cache.stencil ? m_Cache.stencil->writeMask : 0xFFu;
        m_PendingClear.scissored = scissored;
        std::copy(box, box + 4, m_PendingClear.box);
    }

    // Fills box only when it answers true. A scissor state that is not known to be on counts as no
    // scissor.
    bool GfxDeviceGLES20::CurrentClearBox(int box[4]) const
    {
        if (m_Cache.scissorEnabled != 1)
            return false;
        std::copy(m_ScissorRect, m_ScissorRect + 4, box);
        return true;
    }

    // Before the targets are ready, or when no depth surface is active, the answer is false and
    // clears are not deferred.
    bool GfxDeviceGLES20::CurrentDepthIsBackBuffer() const
    {
        const RenderSurfaceGLES2* depth = m_TargetsReady ? GetActiveDepthSurfaceGLES2() : nullptr;
        return depth != nullptr && depth->backBuffer;
    }

    // Turning deferral off does not throw a waiting clear away. It goes out now if the back
    // buffer's depth is bound; otherwise it stays stored for a later flush.
    void GfxDeviceGLES20::SetDeferredDepthClears(bool on)
    {
        if (!on && m_PendingClear.flags != 0 && CurrentDepthIsBackBuffer())
            FlushPendingDepthClear();
        m_DeferDepthClears = on;
    }

    // Issues the waiting clear with the scissor box and stencil mask it was asked with, then puts
    // back the current ones. While another depth surface is bound it does nothing and keeps the
    // clear, which belongs to the back buffer.
    void GfxDeviceGLES20::FlushPendingDepthClear()
    {
        if (m_PendingClear.flags == 0 || !CurrentDepthIsBackBuffer())
            return;
        // Copied first, because the stored clear is dropped before its values are used.
        const PendingDepthClear pending = m_PendingClear;
        DropPendingDepthClear();
        // The clear as it was asked for; the draw's own state comes back after it.
        int box[4] = {};
        const bool scissored = CurrentClearBox(box);
        if (pending.scissored)
        {
            if (!scissored)
                gGL.Enable(GL_SCISSOR_TEST);
            // The box goes straight to GL and not through SetScissorRect, so m_ScissorRect keeps
            // the caller's rectangle for the restore at the end.
            gGL.Scissor(pending.box[0], pending.box[1], pending.box[2], pending.box[3]);
        }
        else if (scissored)
            gGL.Disable(GL_SCISSOR_TEST);
        GLbitfield mask = 0;
        if (pending.flags & kGfxClearDepth)
        {
            // A closed depth mask would make glClear skip the depth buffer. The mask is opened
            // directly and not with DisableDepthTest, so m_Cache.depth still names the state of
            // the coming draw and can be used to restore it.
            gGL.DepthMask(GL_TRUE);
            gGL.ClearDepthf(pending.depth);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        const uint32_t writeMask = m_Cache.stencil ? m_Cache.stencil->writeMask : 0xFFu;
        if (pending.flags & kGfxClearStencil)
        {
            if (writeMask != pending.stencilWriteMask)
                gGL.StencilMask(pending.stencilWriteMask);
            gGL.ClearStencil(pending.stencil);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        gGL.Clear(mask);
        // Without a known depth state the mask is left open, which is also GL's initial value.
        if (pending.flags & kGfxClearDepth)
            gGL.DepthMask(m_Cache.depth == nullptr || m_Cache.depth->depthWrite ? GL_TRUE : GL_FALSE);
        if ((pending.flags & kGfxClearStencil) && writeMask != pending.stencilWriteMask)
            gGL.StencilMask(writeMask);
        // Undoes just what was changed above. If the draw is scissored and the clear was not, the
        // test is switched on again and the draw's box sent; if it was the other way round, the
        // test is switched off.
        if (scissored)
        {
            if (!pending.scissored)
                gGL.Enable(GL_SCISSOR_TEST);
            gGL.Scissor(box[0], box[1], box[2], box[3]);
        }
        else if (pending.scissored)
            gGL.Disable(GL_SCISSOR_TEST);
    }

    // Clears now, and unlike FlushPendingDepthClear does not restore the masks it opens. It
    // records them in m_Cache instead, so the next state setters see the difference and send the
    // proper values.
    void GfxDeviceGLES20::IssueClear(uint32_t clearFlags, const float color[4], float depth, int stencil)
    {
        GLbitfield mask = 0;
        if (clearFlags & kGfxClearColor)
        {
            // glClear obeys the colour mask, so it is opened fully. The blend pointer must be
            // dropped with it: if a state with mask 7 were set again after the clear,
            // SetBlendState would otherwise take it for unchanged and leave the mask at 15.
            if (m_Cache.colorMask != 15)
            {
                gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                m_Cache.colorMask = 15;
                m_Cache.blend = nullptr;
            }
            gGL.ClearColor(color[0], color[1], color[2], color[3]);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (clearFlags & kGfxClearDepth)
        {
            // Opens the depth mask and makes the disabled, writing state the current one. A draw
            // that needs the depth test has to set its depth state again after such a clear.
            DisableDepthTest(true);
            gGL.ClearDepthf(depth);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (clearFlags & kGfxClearStencil)
        {
            // The stencil write mask is not touched here, so only the bits it allows are cleared.
            gGL.ClearStencil(stencil);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        gGL.Clear(mask);
    }

    // The colour goes to two places: the base class keeps it for the fixed-function programs, and
    // the immediate batch uses it for the vertices that follow.
    void GfxDeviceGLES20::SetColor(const float color[4])
    {
        GfxDeviceGLES::SetColor(color);
        ImmediateColor(color[0], color[1], color[2], color[3]);
    }

    void GfxDeviceGLES20::SetWorldMatrix(const float matrix[16])
    {
        CopyMatrix(matrix, m_State.world.m_Data);
        m_MatrixFlags |= 1;
    }

    // Sets bits 1 and 2, since the world matrix is reset here too. The view-projection product is
    // made from the projection known at this moment and SetProjectionMatrix does not redo it, so
    // the projection is to be set first.
    void GfxDeviceGLES20::SetViewMatrix(const float matrix[16])
    {
        m_MatrixFlags |= 3;
        BuiltinShaderParamValues& values = m_BuiltinParamValues;
        Matrix4x4f& view = values.GetWritableMatrixParam(kShaderMatView);
        CopyMatrix(matrix, view.m_Data);
        Matrix4x4Multiply(values.GetMatrixParam(kShaderMatProj).m_Data, view.m_Data,
                          values.GetWritableMatrixParam(kShaderMatViewProj).m_Data);
        // An object's world matrix must be set after the view matrix, or this reset wipes it out.
        m_State.world.SetIdentity();
    }

    // Kept in two places: UploadPerDrawMatrices builds the model-view-projection matrix from
    // m_State, while SetViewMatrix takes the built-in parameter for its own product.
    void GfxDeviceGLES20::SetProjectionMatrix(const Matrix4x4f& matrix)
    {
        CopyMatrix(matrix.m_Data, m_State.projection.m_Data);
        CopyMatrix(matrix.m_Data, m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj).m_Data);
        m_MatrixFlags |= 4;
    }

    const float* GfxDeviceGLES20::GetViewMatrix() const
    {
        return m_BuiltinParamValues.GetMatrixParam(kShaderMatView).GetPtr();
    }

    // The product is made on demand and kept until the world or view matrix changes. Clearing the
    // mask 3 leaves the projection bit alone, so flags of 7 become 4.
    void GfxDeviceGLES20::GetWorldViewMatrix(Matrix4x4f& matrix) const
    {
        if (m_MatrixFlags & 3)
        {
            Matrix4x4Multiply(m_BuiltinParamValues.GetMatrixParam(kShaderMatView).m_Data, m_State.world.m_Data,
                              m_WorldViewCache.m_Data);
            m_MatrixFlags &= ~3;
        }
        CopyMatrix(m_WorldViewCache.m_Data, matrix.m_Data);
    }

    void GfxDeviceGLES20::SetViewport(int x, int y, int width, int height)
    {
        if (!CheckMainThreadGLES("SetViewport"))
            return;
        m_ViewportRect[0] = x, m_ViewportRect[1] = y, m_ViewportRect[2] = width, m_ViewportRect[3] = height;
        if (m_TargetsReady)
            SetViewportGLES2(x, y, width, height);
        else
            gGL.Viewport(x, y, width, height);
    }

    void GfxDeviceGLES20::GetViewport(int* values) const { std::copy(m_ViewportRect, m_ViewportRect + 4, values); }

    // The enable is sent when the test is not known to be on, but the rectangle goes out on each
    // call without a comparison.
    void GfxDeviceGLES20::SetScissorRect(int x, int y, int width, int height)
    {
        if (!CheckMainThreadGLES("SetScissorRect"))
            return;
        if (m_Cache.scissorEnabled != 1)
        {
            gGL.Enable(GL_SCISSOR_TEST);
            m_Cache.scissorEnabled = 1;
        }
        m_ScissorRect[0] = x, m_ScissorRect[1] = y, m_ScissorRect[2] = width, m_ScissorRect[3] = height;
        if (m_TargetsReady)
            SetScissorGLES2(x, y, width, height);
        else
            gGL.Scissor(x, y, width, height);
    }

    // The stored rectangle stays, so GetScissorRect still gives the last one set while the test is
    // off.
    void GfxDeviceGLES20::DisableScissor()
    {
        if (!CheckMainThreadGLES("DisableScissor"))
            return;
        if (m_Cache.scissorEnabled != 0)
        {
            gGL.Disable(GL_SCISSOR_TEST);
            m_Cache.scissorEnabled = 0;
        }
    }

    void GfxDeviceGLES20::GetScissorRect(int values[4]) const { std::copy(m_ScissorRect, m_ScissorRect + 4, values); }

    // Binds the texture's GL name and records it for the unit. An index outside the unit range is
    // ignored without an error.
    void GfxDeviceGLES20::SetTexture(int, int unit, int, TextureID texture, int dim, float)
    {
        if (!CheckMainThreadGLES("SetTexture"))
            return;
        if (unit < 0 || unit >= kMaxUnits)
            return;
        const int name = int(TextureIdMap::QueryNativeTexture(texture));
        // The unit is made active before the shortcut below returns, because SetTextureParams
        // relies on it: glTexParameteri works on the active unit, even when the texture was bound
        // there already.
        if (unit != m_Cache.activeUnit)
        {
            gGL.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
            m_Cache.activeUnit = unit;
        }
        TextureUnitStateGLES20& state = m_Units[unit];
        // A record beyond the units in use is not relied on, so such a unit is bound again even if
        // the name matches.
        if (unit < m_UnitsInUse && state.texture == name)
            return;
        if (dim == kTexDimCUBE)
            gGL.BindTexture(GL_TEXTURE_CUBE_MAP, GLuint(name));
        else if (dim == kTexDim2D)
            gGL.BindTexture(GL_TEXTURE_2D, GLuint(name));
        m_UnitsInUse = std::max(m_UnitsInUse, unit + 1);
        state.texture = name;
        state.dim = dim;
        // A mode of -1 would fall into the error case of the switch in UploadPerDrawMatrices; 0
        // means the unit's own matrix and no generated coordinates.
        if (state.texGen == -1)
            state.texGen = 0;
        UpdateTexGenMasks(unit);
    }

    // Keeps one bit per unit in step with the unit's record, so that unit 2, for instance, sets or
    // clears bit value 4 and leaves the others.
    void GfxDeviceGLES20::UpdateTexGenMasks(int unit)
    {
        const TextureUnitStateGLES20& state = m_Units[unit];
        const uint32_t bit = 1u << unit;
        m_NeedsPositionMask = state.needsPosition ? (m_NeedsPositionMask | bit) : (m_NeedsPositionMask & ~bit);
        m_NeedsNormalMask = state.needsNormal ? (m_NeedsNormalMask | bit) : (m_NeedsNormalMask & ~bit);
    }

    // Nothing goes to GL here. The transform is recorded, and UploadPerDrawMatrices joins it with
    // the matrices in force at the draw.
    void GfxDeviceGLES20::SetTextureTransform(int unit, int dim, int texGen, bool identity, const float matrix[16])
    {
        if (unit < 0 || unit >= kMaxUnits)
            return;
        m_Units[unit].SetTransform(dim, texGen, identity, matrix);
        UpdateTexGenMasks(unit);
    }

    // With a GLSL program set the answer is false, whatever the units hold: the fixed-function
    // coordinate generation is not in use then.
    bool GfxDeviceGLES20::IsTextureUnitPositionTexGen(int unit) const
    {
        return unit >= 0 && unit < m_UnitsInUse && m_GlslProgram == nullptr && m_Units[unit].needsPosition;
    }

    bool GfxDeviceGLES20::IsTextureUnitNormalTexGen(int unit) const
    {
        return unit >= 0 && unit < m_UnitsInUse && m_GlslProgram == nullptr && m_Units[unit].needsNormal;
    }

    // Resolves the textures and constant colours from the property sheet into local arrays, then
    // hands them on. The threadable version works out the same count from the same limits, so it
    // reads just the entries filled here.
    void GfxDeviceGLES20::SetTextureCombiners(TextureCombinersHandle* combiners, const Prismal::PropertySheet* props)
    {
        if (!CheckMainThreadGLES("SetTextureCombiners"))
            return;
        if (combiners == nullptr)
            return;
        const int count = std::clamp(std::min(combiners->count, GetGraphicsCaps().maxTexUnits), 0, int(kMaxUnits));
        TextureBindingRecord bindings[kMaxUnits];
        Vector4f colors[kMaxUnits];
        for (int i = 0; i < count; ++i)
        {
            Prismal::PrepareTextureStageBinding(combiners->stages[i], props, bindings[i]);
            ResolveCombinerConstantColor(combiners->stages[i], props, &colors[i].x);
        }
        SetTextureCombinersThreadable(combiners, bindings, colors);
    }

    // Applies resolved stages: the arrays must hold an entry for each stage within the limits. It
    // also switches the device to the fixed-function path by clearing the GLSL program, so the
    // shader or combiner call made last decides what the next draw uses.
    void GfxDeviceGLES20::SetTextureCombinersThreadable(TextureCombinersHandle* combiners,
                                                        const TextureBindingRecord* bindings, const Vector4f* colors)
    {
        if (!CheckMainThreadGLES("SetTextureCombinersThreadable"))
            return;
        if (combiners == nullptr)
            return;
        const int count = std::clamp(std::min(combiners->count, GetGraphicsCaps().maxTexUnits), 0, int(kMaxUnits));
        m_UnitsInUse = count;
        for (int i = 0; i < count; ++i)
        {
            ApplyTextureBinding(*this, i, i, bindings[i]);
            TextureUnitStateGLES20& unit = m_Units[i];
            std::copy(&colors[i].x, &colors[i].x + 4, unit.envColor);
            unit.colorCombiner = int(combiners->stages[i].colorCombiner);
            unit.alphaCombiner = int(combiners->stages[i].alphaCombiner);
        }
        // Drops the mask bits of units past the last stage: a count of 3 keeps the bits 0 to 2, a
        // mask of 7. Shifting a 32-bit value by 32 is undefined, hence the separate case.
        const uint32_t kept = count >= 32 ? ~0u : (1u << count) - 1u;
        m_NeedsPositionMask &= kept;
        m_NeedsNormalMask &= kept;
        m_GlslProgram = nullptr;
        m_GlslParams = nullptr;
        if (m_Cache.activeUnit != 0)
        {
            gGL.ActiveTexture(GL_TEXTURE0);
            m_Cache.activeUnit = 0;
        }
    }

    // Looks at the vertex slot alone, since a GLSL program is linked as a whole. An unusable
    // program or missing parameters select the fixed-function path. The values are copied, but the
    // program and the parameter object are kept as pointers and must live until the draw.
    void GfxDeviceGLES20::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                               const GpuProgramParameters* const params[kShaderTypeCount],
                                               const uint8_t* const values[kShaderTypeCount])
    {
        GpuProgram* program = programs ? programs[kShaderVertex] : nullptr;
        const GpuProgramParameters* parameters = params ? params[kShaderVertex] : nullptr;
        if (program == nullptr || program->GetImplType() != kGpuProgramGLSL || parameters == nullptr)
        {
            m_GlslProgram = nullptr;
            m_GlslParams = nullptr;
            m_GlslValues.clear();
            return;
        }
        m_GlslProgram = static_cast<GlslGpuProgramGLES*>(program);
        m_GlslParams = parameters;
        const int size = std::max(parameters->GetValuesSize(), 0);
        const uint8_t* source = values ? values[kShaderVertex] : nullptr;
        // The resize leaves the bytes unset, so they have to be filled below: from the caller's
        // values, or with zeros when there are none.
        m_GlslValues.resize_uninitialized(size_t(size));
        if (size > 0)
        {
            if (source)
                std::memcpy(m_GlslValues.data(), source, size_t(size));
            else
                std::memset(m_GlslValues.data(), 0, size_t(size));
        }
    }

    // Builds the variant of a GLSL program for one fog mode. Mode 0 is refused along with
    // out-of-range modes, and 0 is also the answer for a missing or non-GLSL program.
    int GfxDeviceGLES20::CreateShaderParameters(Prismal::SubProgram* program, int fogMode)
    {
        if (!CheckMainThreadGLES("CreateShaderParameters"))
            return 0;
        if (program == nullptr || fogMode < 1 || fogMode >= GlslGpuProgramGLES::kFogModeCount)
            return 0;
        const Prismal::SubProgramCalls& calls = Prismal::GetSubProgramCalls();
        GpuProgram* gpu = calls.gpuProgram ? calls.gpuProgram(*program) : nullptr;
        if (gpu == nullptr || gpu->GetImplType() != kGpuProgramGLSL)
            return 0;
        return CreateGlslFogVariant(*static_cast<GlslGpuProgramGLES*>(gpu), fogMode, calls.params(*program, fogMode),
                                    &calls.channels(*program));
    }

    int GfxDeviceGLES20::GetDefaultRTFormat() const
    {
        const int format = GetActiveColorFormatGLES2();
        const GraphicsCaps& caps = GetGraphicsCaps();
        // The range is tested before the format is used as an index. A format that is out of range
        // or unsupported falls back to 0.
        return format >= 0 && format < kCapsRenderTextureFormatCount && caps.supportsRenderTextureFormat[format] ? format : 0;
    }

    int GfxDeviceGLES20::GetDefaultHDRRTFormat() const
    {
        const int kHalfFloat = 2;
        return GetGraphicsCaps().supportsRenderTextureFormat[kHalfFloat] ? kHalfFloat : GetDefaultRTFormat();
    }

    // Gathers pointers to the live unit and light arrays, not copies, which is enough because the
    // key is built before this returns. The alpha function is the one SetBlendState cached, so a
    // trivial test it skipped does not lead to a separate program.
    FixedFunctionKey GfxDeviceGLES20::BuildCurrentFixedFunctionKey() const
    {
        FixedFunctionState state;
        state.lighting = m_Lighting;
        state.separateSpecular = m_SeparateSpecular;
        state.colorMaterial = m_ColorMaterial;
        state.lightCount = m_LightCount;
        state.lightTypes = m_LightTypes;
        state.unitsInUse = m_UnitsInUse;
        state.units = m_Units;
        state.vertexColorPresent = IsVertexColorPresent();
        state.alphaTest = m_Cache.alphaFunc;
        state.topology = m_State.topology;
        return BuildFixedFunctionKey(state, m_FogParams.mode);
    }

    namespace
    {
        // The upper-left 3x3 scaled: X' of a uniformly scaled world.
        Matrix4x4f ScaledRotation(const Matrix4x4f& m, float scale)
        {
            // The matrix is stored by columns, so element (row, column) is at column * 4 + row.
            // The loops stop at 3 and leave the translation, elements 12 to 14, unscaled.
            Matrix4x4f out = m;
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 3; ++row)
                    out.m_Data[column * 4 + row] *= scale;
            return out;
        }

        // The length of the first column, taken as the scale of the whole matrix. This holds when
        // the scale is the same on the three axes.
        float ColumnLength(const Matrix4x4f& m)
        {
            return std::sqrt(m.m_Data[0] * m.m_Data[0] + m.m_Data[1] * m.m_Data[1] + m.m_Data[2] * m.m_Data[2]);
        }

        void ClearTranslation(Matrix4x4f& m) { m.m_Data[12] = m.m_Data[13] = m.m_Data[14] = 0.0f; }

        // The record of the block holding a built-in, or -1 when the built-in is a plain uniform.
        int FindBlockRecord(const GpuProgramParameters& params, const BuiltinShaderParamIndex& entry,
                            ConstantBufferPool& pool)
        {
            // An index past the program's block list gives the same -1 as a plain uniform.
            if (entry.cbID < 0 || size_t(entry.cbID) >= params.GetConstantBuffers().size())
                return -1;
            const GpuProgramParameters::ConstantBuffer& block = params.GetConstantBuffers()[size_t(entry.cbID)];
            return pool.Find(block.name, block.bindIndex, block.size);
        }

        // Sends a matrix to wherever the program keeps it. A negative gpuIndex means the program
        // lacks it. Outside a block gpuIndex is the uniform location; inside one it is a byte
        // offset, and the 64 bytes are 16 floats of 4. If the block has no record in the pool,
        // nothing is written.
        void UploadMatrix(const GpuProgramParameters& params, ConstantBufferPool& pool, int index,
                          const Matrix4x4f& value)
        {
            const BuiltinShaderParamIndex& entry = params.GetBuiltinParams().entries[index];
            if (entry.gpuIndex < 0)
                return;
            if (entry.cbID < 0)
            {
                gGL.UniformMatrix4fv(entry.gpuIndex, 1, GL_FALSE, value.GetPtr());
                return;
            }
            const int record = FindBlockRecord(params, entry, pool);
            if (record >= 0)
                pool.SetData(record, entry.gpuIndex, value.GetPtr(), 64);
        }

        // Positions in the table of built-in entries. The texture matrices start at 6 and run up
        // to the normal matrix at 14, which leaves room for eight, so kFixedFunctionMaxUnits must
        // not be larger.
        enum
        {
            kMatrixMVP = 0,
            kMatrixModelView,
            kMatrixObject2World,
            kMatrixWorld2Object,
            kMatrixTransposeModelView,
            kMatrixInvTransModelView,
            kMatrixTexture0,
            kMatrixNormal = 14,
            kVectorScale = 15,
        };
    }

    // Computes the matrices a program asks for and uploads them. It reads m_WorldViewCache
    // directly, so BeforeDrawCall has to refresh that first. The presence checks save the products
    // and inversions the program has no use for.
    void GfxDeviceGLES20::UploadPerDrawMatrices(const GpuProgramParameters& params, UniformValueCache& cache)
    {
        ConstantBufferPool& pool = m_State.constantBuffers;
        // The lambda hides the helper function of the same name, so the call inside needs the
        // namespace in front to reach the helper.
        const auto UploadMatrix = [&](const BuiltinShaderParamIndices&, int index, const Matrix4x4f& value) {
            Nerra::UploadMatrix(params, pool, index, value);
        };
        const BuiltinShaderParamIndices& locations = params.GetBuiltinParams();
        const Matrix4x4f& world = m_State.world;
        const Matrix4x4f& worldView = m_WorldViewCache;
        const Vector4f& scale = m_BuiltinParamValues.GetInstanceVectorParam();
        const bool uniform = m_ScaleKind == 1;
        // For scale mode 1 the rotation part is multiplied by the instance scale's w before
        // normals or inverses are made from it: with w = 0.5, an axis of length 2 becomes length
        // 1. In the other modes the matrix is used as it is.
        const auto primed = [&](const Matrix4x4f& m) { return uniform ? ScaledRotation(m, scale.w) : m; };
        const BuiltinShaderParamIndex* entries = locations.entries;

        if (entries[kMatrixMVP].IsPresent())
            UploadMatrix(locations, kMatrixMVP, m_State.projection * worldView);
        UploadMatrix(locations, kMatrixModelView, worldView);
        if (entries[kMatrixTransposeModelView].IsPresent())
        {
            // Transposed on a copy, because the cached world-view matrix is still needed below.
            Matrix4x4f transposed = worldView;
            UploadMatrix(locations, kMatrixTransposeModelView, transposed.Transpose());
        }
        if (entries[kMatrixInvTransModelView].IsPresent())
        {
            Matrix4x4f inverse;
            primed(worldView).InvertAffine(inverse);
            UploadMatrix(locations, kMatrixInvTransModelView, inverse.Transpose());
        }
        UploadMatrix(locations, kMatrixObject2World, world);
        if (entries[kMatrixWorld2Object].IsPresent())
        {
            Matrix4x4f inverse;
            primed(world).InvertAffine(inverse);
            UploadMatrix(locations, kMatrixWorld2Object, inverse);
        }
        if (entries[kMatrixNormal].IsPresent())
        {
            const Matrix4x4f m = primed(worldView);
            // The upper-left 3x3 by columns; elements 3, 7 and 11, the fourth of each column, are
            // left out. GL takes these nine packed floats as they are for a plain uniform.
            const float normal[9] = {m.m_Data[0], m.m_Data[1], m.m_Data[2], m.m_Data[4], m.m_Data[5],
                                     m.m_Data[6], m.m_Data[8], m.m_Data[9], m.m_Data[10]};
            const BuiltinShaderParamIndex& entry = entries[kMatrixNormal];
            if (entry.cbID < 0)
                gGL.UniformMatrix3fv(entry.gpuIndex, 1, GL_FALSE, normal);
            else if (const int record = FindBlockRecord(params, entry, pool); record >= 0)
            {
                // A block member's columns lie at the matrix stride GL reported, not packed.
                const int stride = entry.matrixStride > 0 ? entry.matrixStride : 16;
                for (int column = 0; column < 3; ++column)
                    pool.SetData(record, entry.gpuIndex + column * stride, normal + column * 3, 12);
            }
        }
        if (entries[kVectorScale].IsPresent())
            SetUniformVectorByCount(cache, false, entries[kVectorScale].gpuIndex, std::clamp<int>(entries[kVectorScale].cols, 1, 4),
                                    &scale.x);

        // A texture matrix the program declares is uploaded even for a unit not in use. It is then
        // the identity, so no matrix from an earlier draw remains.
        for (int n = 0; n < kFixedFunctionMaxUnits; ++n)
        {
            if (!entries[kMatrixTexture0 + n].IsPresent())
                continue;
            Matrix4x4f texture;
            texture.SetIdentity();
            if (n < m_UnitsInUse)
            {
                const TextureUnitStateGLES20& unit = m_Units[n];
                switch (unit.texGen)
                {
                    // Modes 0 and 2 take the coordinates as they come, with just the unit's own
                    // matrix when it is not the identity.
                    case 0:
                    case 2:
                        if (!unit.identity)
                            texture = unit.matrix;
                        break;
                    case 1:
                    {
                        // Sphere mapping: normals are turned into view space, freed of scale and
                        // moved from the range -1 to 1 into 0 to 1. With axes of length 2, s is
                        // 0.25, so a normal along x gives 0.25 * 2 + 0.5 = 1. A zero length gives
                        // s = 0 and avoids the division.
                        Matrix4x4f rotation = worldView;
                        ClearTranslation(rotation);
                        const float length = ColumnLength(worldView);
                        const float s = length > 0.0f ? 0.5f / length : 0.0f;
                        Matrix4x4f sphere;
                        sphere.SetIdentity();
                        sphere.m_Data[0] = s, sphere.m_Data[5] = s, sphere.m_Data[10] = 0.0f;
                        sphere.m_Data[12] = 0.5f, sphere.m_Data[13] = 0.5f;
                        texture = unit.matrix * (sphere * rotation);
                        break;
                    }
                    // Coordinates from the view-space position, so the translation stays in,
                    // unlike in the cases for normals.
                    case 3: texture = unit.matrix * worldView; break;
                    case 4:
                    case 5:
                    {
                        // The world scale is divided out of the world-view rotation and the
                        // translation is dropped, since directions are transformed here. The
                        // unit's own matrix takes no part in modes 4 and 5, and a zero scale gives
                        // a zero rotation, not a division by zero.
                        const float length = ColumnLength(world);
                        texture = ScaledRotation(worldView, length > 0.0f ? 1.0f / length : 0.0f);
                        ClearTranslation(texture);
                        break;
                    }
                    default: ErrorStringMsg("Unknown TexGen mode %d", unit.texGen); break;
                }
            }
            UploadMatrix(locations, kMatrixTexture0 + n, texture);
        }
    }

    // Must run right before a draw, as it sends GL what the setters merely recorded. The targets
    // come first, because the waiting clear checks which depth surface is bound, and the built-in
    // values are filled in before a program that reads them is applied.
    void GfxDeviceGLES20::BeforeDrawCall(bool)
    {
        if (!CheckMainThreadGLES("BeforeDrawCall"))
            return;
        if (m_TargetsReady)
            BindPendingRenderTargetsGLES2();
        // The draw has to test against the cleared depth, so a clear still waiting goes out now.
        if (m_PendingClear.flags != 0)
            FlushPendingDepthClear();
        // UploadPerDrawMatrices reads this cache without checking the flags, so it is brought up
        // to date here.
        if (m_MatrixFlags & 3)
            GetWorldViewMatrix(m_WorldViewCache);
        UploadFixedFunctionValues(m_Cache.alphaRef);

        BuiltinShaderParamValues& values = m_BuiltinParamValues;
        const GpuProgramParameters* params = nullptr;
        UniformValueCache* cache = nullptr;
        if (m_GlslProgram && m_GlslProgram->GetVariant(0).program == 0)
        {
            // A program that never linked has no uniforms to set; the draw is skipped by GL.
            UseProgramCached(m_State, 0);
            ApplyPendingPropertyBlock(*this, false, *m_GlslParams, m_GlslProgram->GetVariant(0).cache);
            return;
        }
        if (m_GlslProgram)
        {
            // The mode returned tells which fog variant was applied. The value cache must be that
            // variant's, because GL keeps uniform values separately for each program.
            const int mode = ApplyGlslProgram(*m_GlslProgram, *m_GlslParams, m_GlslValues.data());
            params = m_GlslParams;
            cache = &m_GlslProgram->GetVariant(mode).cache;
        }
        else
        {
            values.SetVectorParam(kShaderVecFFColor, m_Color);
            // Limited to the units the fixed-function programs have colours for, even if more
            // units are in use.
            for (int n = 0; n < std::min<int>(m_UnitsInUse, kFixedFunctionMaxUnits); ++n)
                values.SetVectorParam(kShaderVecFFTextureEnvColor0 + n, Vector4f(m_Units[n].envColor[0], m_Units[n].envColor[1],
                                                                                  m_Units[n].envColor[2], m_Units[n].envColor[3]));
            // The key describes the whole fixed-function state of this draw, and the cache gives
            // back the program already made for an equal key.
            FixedFunctionProgramGLES& program = GetFixedFunctionProgram(BuildCurrentFixedFunctionKey(), m_FixedFunctionVersion,
                                                                        m_FixedFunctionCache);
            ApplyFixedFunctionProgram(program, values, m_State.constantBuffers);
            params = &program.GetParams();
            cache = &program.GetValueCache();
        }
        // Points into the parameters of the program now applied, so it stays valid no longer than
        // they do.
        m_BuiltinParamIndices[kShaderVertex] = &params->GetBuiltinParams();
        UploadPerDrawMatrices(*params, *cache);
        ApplyPendingPropertyBlock(*this, m_GlslProgram != nullptr, *params, *cache);
    }

    // Texture parameters belong to the texture bound on the active unit, so the texture is put on
    // unit 0, set up and taken off again. The name is created first, since SetTexture just looks
    // it up. What unit 0 held before is not put back, so the caller has to set it again.
    void GfxDeviceGLES20::SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel,
                                           bool hasMipMap, int)
    {
        if (!CheckMainThreadGLES("SetTextureParams"))
            return;
        GetOrCreateGLTextureName(texture);
        SetTexture(kShaderFragment, 0, 0, texture, texDim, kNoBias);
        ApplyTextureParams(texDim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, filter, wrap, anisoLevel,
                           hasMipMap);
        SetTexture(kShaderFragment, 0, 0, TextureID(), kTexDim2D, kNoBias);
    }

    void GfxDeviceGLES20::ApplyTextureParams(GLenum target, int filter, int wrap, int anisoLevel, bool hasMipMap)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        if (caps.hasAnisoFilter)
            gGL.TexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisoLevel, caps.maxAnisoLevel));
        // Wrap mode 0 repeats; any other value clamps to the edge.
        const GLint wrapMode = wrap == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        gGL.TexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
        gGL.TexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
        // Trilinear filtering blends between mip levels, so without mipmaps it comes down to
        // bilinear.
        if (filter == kTexFilterTrilinear && !hasMipMap)
            filter = kTexFilterBilinear;
        const GLint mag = filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
        gGL.TexParameteri(target, GL_TEXTURE_MAG_FILTER, mag);
        // Without mipmaps the minifying filter equals the magnifying one. A mipmap filter on a
        // texture lacking its mip chain would make it incomplete, and ES 2 samples such a texture
        // as black. With mipmaps, bilinear uses the nearest level and trilinear blends two.
        GLint minFilter = mag;
        if (hasMipMap)
            minFilter = filter == kTexFilterNearest ? GL_NEAREST_MIPMAP_NEAREST
                      : filter == kTexFilterBilinear ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
        gGL.TexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    }

    // A texture with no GL name has nothing to free and returns early. The id mapping is removed
    // last, after the steps that start from the id.
    void GfxDeviceGLES20::DeleteTexture(TextureID texture)
    {
        if (!CheckMainThreadGLES("DeleteTexture"))
            return;
        const GLuint name = TextureIdMap::QueryNativeTexture(texture);
        if (name == 0)
            return;
        UnregisterExternalAllocation(GetTextureAllocationKey(texture));
        gGL.DeleteTextures(1, &name);
        // GL can give a deleted name to a new texture. A unit still recording the old name would
        // then make SetTexture believe the new texture is already bound, so the matching records
        // are emptied.
        const int units = std::min(int(kMaxUnits), GetGraphicsCaps().maxTexUnits);
        for (int i = 0; i < units; ++i)
            if (m_Units[i].texture == int(name))
                m_Units[i].Reset();
        TextureIdMap::RemoveTexture(texture);
    }

    RenderSurfaceBase* GfxDeviceGLES20::CreateRenderColorSurface(TextureID textureID, int width, int height,
                                                                 int samples, int, int dim, int format,
                                                                 uint32_t createFlags)
    {
        if (!CheckMainThreadGLES("CreateRenderColorSurface"))
            return nullptr;
        return CreateColorSurfaceGLES2(textureID, 0, width, height, dim, createFlags, format, samples);
    }

    RenderSurfaceBase* GfxDeviceGLES20::CreateRenderDepthSurface(TextureID textureID, int width, int height,
                                                                 int samples, int, int depthFormat,
                                                                 uint32_t createFlags)
    {
        if (!CheckMainThreadGLES("CreateRenderDepthSurface"))
            return nullptr;
        return CreateDepthSurfaceGLES2(textureID, 0, width, height, createFlags, depthFormat, samples);
    }

    void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceBase*& surface)
    {
        if (!CheckMainThreadGLES("DestroyRenderSurface"))
            return;
        if (surface == nullptr)
            return;
        // The helper works on the derived pointer type, so its local copy is written back to the
        // caller's pointer afterwards.
        RenderSurfaceGLES2* gles = AsGLES2(surface);
        DestroySurfaceGLES2(gles);
        surface = gles;
        // After a surface is destroyed, nothing recorded about bindings is relied on. The caller
        // pays for this by having to set its textures, depth state and viewport again.
        InvalidateState();
    }

    // A null colour array counts as null surfaces, and slots past the count stay null. When the
    // helper reports a change, the blend state is dropped so that the colour mask is worked out
    // again for the new target.
    void GfxDeviceGLES20::SetRenderTargets(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface,
                                           int mipLevel, int face)
    {
        if (!CheckMainThreadGLES("SetRenderTargets"))
            return;
        EnsureFramebufferName(m_Framebuffers[1]);
        RenderSurfaceGLES2* colors[4] = {};
        for (int i = 0; i < std::clamp(count, 0, 4); ++i)
            colors[i] = colorSurfaces ? AsGLES2(colorSurfaces[i]) : nullptr;
        if (SetRenderTargetsGLES2(count, colors, AsGLES2(depthSurface), mipLevel, face))
            m_Cache.blend = nullptr;
    }

    void GfxDeviceGLES20::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
    {
        if (!CheckMainThreadGLES("ResolveColorSurface"))
            return;
        EnsureFramebufferName(m_Framebuffers[0]);
        EnsureFramebufferName(m_Framebuffers[1]);
        ResolveColorSurfaceGLES2(AsGLES2(source), AsGLES2(destination));
    }

    void GfxDeviceGLES20::DiscardContents(RenderSurfaceBase*& surface)
    {
        if (!CheckMainThreadGLES("DiscardContents"))
            return;
        DiscardSurfaceContentsGLES2(AsGLES2(surface));
    }

    // There is one colour target on this device, so an index other than 0 gives null.
    RenderSurfaceBase* GfxDeviceGLES20::GetActiveRenderColorSurface(int index)
    {
        return index == 0 ? GetActiveColorSurfaceGLES2() : nullptr;
    }

    void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase*, int x, int y, int width,
                                                int height)
    {
        if (!CheckMainThreadGLES("GrabIntoRenderTexture"))
            return;
        EnsureFramebufferName(m_Framebuffers[0]);
        EnsureFramebufferName(m_Framebuffers[1]);
        // The copy reads from the bound framebuffer, so the targets set last must be bound before
        // it.
        BindPendingRenderTargetsGLES2();
        GrabIntoRenderTextureGLES2(AsGLES2(color), x, y, width, height);
    }

    bool GfxDeviceGLES20::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
    {
        if (!CheckMainThreadGLES("CaptureScreenshot"))
            return false;
        // The base class reads from the framebuffer that is bound, so a target change still
        // pending is carried out first.
        if (m_TargetsReady)
            BindPendingRenderTargetsGLES2();
        return GfxDeviceGLES::CaptureScreenshot(left, bottom, width, height, rgba32);
    }

    void GfxDeviceGLES20::BeginFrame()
    {
        if (!CheckMainThreadGLES("BeginFrame"))
            return;
        m_InsideFrame = true;
        BeginFrameTargetsGLES2(true);
    }

    void GfxDeviceGLES20::EndFrame()
    {
        if (!CheckMainThreadGLES("EndFrame"))
            return;
        // The back buffer's depth is given up here, so the next frame must not count on its
        // contents.
        DiscardBackBufferDepthGLES2();
        m_InsideFrame = false;
    }

    // Rebuilds what lived in the GL context: buffers are marked lost, resources made again and
    // caches of framebuffers and programs emptied. InvalidateState comes last, so that the records
    // start afresh after these steps have made their own GL calls.
    void GfxDeviceGLES20::ReloadResources()
    {
        if (!CheckMainThreadGLES("ReloadResources"))
            return;
        // The list is circular with m_VBOList as its head, so the walk ends when it is back at the
        // head; an empty list ends at once.
        for (ListElement* e = m_VBOList.GetNext(); e != &m_VBOList; e = e->GetNext())
            static_cast<VBO*>(e)->MarkBuffersLost();
        if (m_DynamicVBO)
            m_DynamicVBO->Recreate();
        RecreateGfxResources(kRecreateAll);
        ClearFramebufferCacheGLES2();
        ClearFixedFunctionCache();
        // The names are forgotten and not deleted, so that later calls to EnsureFramebufferName
        // start from 0 again.
        m_Framebuffers[0] = m_Framebuffers[1] = 0;
        // A clear asked for before the reload must not be carried into the new buffers.
        DropPendingDepthClear();
        InvalidateState();
    }

    void GfxDeviceGLES20::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int, int width,
                                          int height, int format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                                          int, int colorSpace)
    {
        if (!CheckMainThreadGLES("UploadTexture2D"))
            return;
        UploadTexture2DGLES2(texture, dimension, data, width, height, format, mipCount, uploadFlags, skipMipLevels,
                             colorSpace);
    }

    void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int, int mipLevel, int x,
                                                 int y, int width, int height, int format, int colorSpace)
    {
        if (!CheckMainThreadGLES("UploadTextureSubData2D"))
            return;
        UploadTextureSubData2DGLES2(texture, data, mipLevel, x, y, width, height, format, colorSpace);
    }

    void GfxDeviceGLES20::UploadTextureCube(TextureID texture, const uint8_t* data, int, int faceDataSize, int size,
                                            int format, int mipCount, uint32_t uploadFlags, int colorSpace)
    {
        if (!CheckMainThreadGLES("UploadTextureCube"))
            return;
        UploadTextureCubeGLES2(texture, data, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
    }

    bool GfxDeviceGLES20::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                        int destY)
    {
        if (!CheckMainThreadGLES("ReadbackImage"))
            return false;
        EnsureFramebufferName(m_Framebuffers[0]);
        EnsureFramebufferName(m_Framebuffers[1]);
        return ReadbackImageGLES2(image, left, bottom, width, height, destX, destY);
    }

    VBO* GfxDeviceGLES20::CreateVBO(uint8_t flag)
    {
        if (!CheckMainThreadGLES("CreateVBO"))
            return nullptr;
        VBO* vbo = RegisterVBO(new GLES2VBO());
        vbo->SetCreationFlag(flag);
        return vbo;
    }

    // Made at the first request and shared by later callers. The device owns it and deletes it in
    // its destructor, so callers must not.
    DynamicVBO* GfxDeviceGLES20::GetDynamicVBO()
    {
        if (!CheckMainThreadGLES("GetDynamicVBO"))
            return nullptr;
        if (m_DynamicVBO == nullptr)
            m_DynamicVBO = new DynamicGLES2VBO();
        return m_DynamicVBO;
    }

    void GfxDeviceGLES20::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t)
    {
        if (!CheckMainThreadGLES("UploadTexture3D"))
            return;
        ErrorString("3D textures are not supported by OpenGLES!");
    }

    void GfxDeviceGLES20::ImmediateVertex(float x, float y, float z)
    {
        if (!CheckMainThreadGLES("ImmediateVertex"))
            return;
        // Checked before the vertex is stored, so that a full batch is drawn first and the new
        // vertex goes into a fresh one.
        if (m_Immediate.NeedsFlush())
        {
            // The primitive starts again as the same kind (a strip is split there).
            const int kind = m_Immediate.GetKind();
            ImmediateEnd();
            ImmediateBegin(kind);
        }
        m_Immediate.AddVertex(x, y, z);
    }

    void GfxDeviceGLES20::ImmediateNormal(float x, float y, float z) { m_Immediate.SetNormal(x, y, z); }

    void GfxDeviceGLES20::ImmediateColor(float r, float g, float b, float a) { m_Immediate.SetColor(r, g, b, a); }

    void GfxDeviceGLES20::ImmediateTexCoordAll(float x, float y, float z)
    {
        // Fills the units the GPU has texture coordinates for, with 16 as the upper limit: a
        // maxTexCoords of 8 sets units 0 to 7.
        const int units = std::clamp(GetGraphicsCaps().maxTexCoords, 0, 16);
        for (int unit = 0; unit < units; ++unit)
            m_Immediate.SetTexCoord(unit, x, y, z);
    }

    void GfxDeviceGLES20::ImmediateTexCoord(int unit, float x, float y, float z)
    {
        // A wrong unit is reported here, whereas SetTexture and SetTextureTransform ignore one
        // silently.
        if (unit < 0 || unit >= ImmediateBatchGLES20::kMaxTexCoordUnits)
        {
            ErrorString("Invalid unit for texcoord");
            return;
        }
        m_Immediate.SetTexCoord(unit, x, y, z);
    }

    void GfxDeviceGLES20::ImmediateBegin(int kind) { m_Immediate.Begin(kind); }

    void GfxDeviceGLES20::ImmediateEnd()
    {
        if (!CheckMainThreadGLES("ImmediateEnd"))
            return;
        m_Immediate.Draw(*this);
    }

    // The order matters: the GL functions must be loaded before the capabilities are queried, the
    // override comes after detection so that it has the last word, and the device's constructor
    // uses both. The caller owns the result.
    GfxDeviceGLES* CreateGfxDeviceGLES20()
    {
        LoadGLESFunctions();
        InitGLES20Capabilities(GetGraphicsCaps());
        ApplyGraphicsCapsOverride(GetGraphicsCaps());
        return new GfxDeviceGLES20();
    }

    void GfxDeviceGLES20::AfterDirectGLDraw()
    {
        if (!CheckMainThreadGLES("AfterDirectGLDraw"))
            return;
        GfxDeviceGLES::AfterDirectGLDraw();
        // The copy draw turns attribute 0 off behind the remembered set.
        ResetVertexAttributesGLES2();
    }

    // Makes the cached values unknown without touching GL, so it needs no main-thread check. The
    // next setters then find a difference and send their state in full.
    void GfxDeviceGLES20::ForgetRenderState()
    {
        GfxDeviceGLES::ForgetRenderState();
        // The values GL mirrors; the alpha test and its reference are draw inputs and stay.
        const GLCache unknown;
        m_Cache.blendEnabled = unknown.blendEnabled;
        m_Cache.srcBlend = m_Cache.dstBlend = m_Cache.srcBlendAlpha = m_Cache.dstBlendAlpha = unknown.srcBlend;
        m_Cache.blendOp = m_Cache.blendOpAlpha = unknown.blendOp;
        m_Cache.colorMask = unknown.colorMask;
        m_Cache.cullMode = unknown.cullMode;
        m_Cache.polygonOffsetFactor = unknown.polygonOffsetFactor;
        m_Cache.polygonOffsetUnits = unknown.polygonOffsetUnits;
        m_Cache.scissorEnabled = unknown.scissorEnabled;
        m_Cache.stencilRef = unknown.stencilRef;
        // The pointers have to go as well: with an old pointer still in place, the blend, depth
        // and stencil setters could return on an equal state before they compare the values reset
        // above.
        m_Cache.blend = nullptr;
        m_Cache.depth = nullptr;
        m_Cache.stencil = nullptr;
        m_Cache.raster = nullptr;
    }

    // Makes no GL call. It records what the caller has already done, so unit 0 must really be
    // active with its texture unbound; otherwise SetTexture would leave out a call that is needed.
    void GfxDeviceGLES20::AfterDirectTextureBind()
    {
        GfxDeviceGLES::AfterDirectTextureBind();
        m_Cache.activeUnit = 0;
        m_Units[0].Reset();
    }
}
