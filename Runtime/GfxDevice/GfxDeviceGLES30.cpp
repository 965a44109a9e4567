/*
 * Drives rendering through OpenGL ES 3.0 on top of the ES 2 device, keeping a record of what GL
 * has bound so that repeated requests cost no GL call. The current framebuffer record is the
 * central shared state: null stands for the shell's back buffer, otherwise it points into the
 * framebuffer cache, so code that drops cache entries must reset it. Target changes first finish
 * the mip chains of the target being left, then bind, then forget the cached blend state.
 * Immediate batches, quad indices and other vertex data draw on a process-wide buffer pool, which
 * is told of frame ends and emptied on reload and destruction. Many entry points return early,
 * with null where they have a result, when the main-thread check fails.
 */
#include "Runtime/GfxDevice/GfxDeviceGLES30.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLESCapabilities.h"
#include "Runtime/GfxDevice/TFSkinningProgramGLES30.h"
#include "Runtime/GfxDevice/TransformFeedbackSkinningGLES30.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Serialize/LoadTiming.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace Nerra
{
    namespace
    {
        // Fills the bias argument of the device's own binds. SetTexture in this class leaves that
        // parameter unnamed and unread, so the value never reaches GL from here.
        const float kNoBias = std::numeric_limits<float>::infinity();

        // Unchecked downcast: the surface must really be a RenderSurfaceGLES30. A null pointer
        // stays null, so an empty depth slot passes through unchanged.
        RenderSurfaceGLES30* AsGLES30(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceGLES30*>(surface); }

        bool HasAutoMips(const RenderSurfaceGLES30* surface)
        {
            // Both flags have to be present, hence the comparison with the whole mask; a surface
            // that has a mip chain but not the automatic flag is left alone.
            const uint32_t autoMips = kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips;
            return surface != nullptr && surface->colorSurface && (surface->flags & autoMips) == autoMips &&
                (surface->GetKind() == kSurfaceTexture2DGLES30 || surface->GetKind() == kSurfaceTextureCubeGLES30);
        }
    }

    // Has to run while m_CurrentFramebuffer still names the old target, so callers invoke it
    // before binding the new one and before changing the pointer.
    void GfxDeviceGLES30::GenerateMipsOfLeftTarget(const FramebufferKeyGLES30* next)
    {
        if (m_CurrentFramebuffer == nullptr)
            return;
        const FramebufferKeyGLES30& left = m_CurrentFramebuffer->key;
        for (int i = 0; i < std::clamp(left.count, 0, 4); ++i)
        {
            RenderSurfaceGLES30* surface = left.color[i];
            // A surface that the next target also holds is going to be drawn to again, so its mips
            // wait until it is really left. A texture without a GL name is skipped because
            // SetTexture would return without binding it.
            if (!HasAutoMips(surface) || (next != nullptr && FramebufferKeyContains(*next, surface)) ||
                TextureIdMap::QueryNativeTexture(surface->textureID) == 0)
                continue;
            const bool cube = surface->GetKind() == kSurfaceTextureCubeGLES30;
            SetTexture(kShaderFragment, 0, 0, surface->textureID, cube ? kTexDimCUBE : kTexDim2D, kNoBias);
            gGL.GenerateMipmap(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
        }
    }

    GLenum TextureDimToGLES30(int dim)
    {
        switch (dim)
        {
            case kTexDim2D: return GL_TEXTURE_2D;
            case kTexDim3D: return GL_TEXTURE_3D;
            case kTexDimCUBE: return GL_TEXTURE_CUBE_MAP;
            // Zero is the signal on which SetTexture and SetTextureParams give up before making GL
            // calls with the target.
            default: return 0;
        }
    }

    // The disabled code is the one case decided here; the rest use the shared table.
    // StencilCompareToGL forwards to this function, so stencil tests follow the same mapping.
    GLenum CompareFunctionToGLES30(int code) { return code == kFuncDisabled ? GL_NEVER : CompareFunctionToGL(code); }

    GfxDeviceGLES30::GfxDeviceGLES30()
        : GfxDeviceGLES20(kGfxRendererOpenGLES30, "Creating OpenGL ES 3.0 graphics device\n")
    {
        m_FixedFunctionCache = kFixedFunctionCacheGLES3;
        m_FixedFunctionVersion = 300;
        // The dummies keep the back-buffer slots filled until the shell supplies its own surfaces,
        // and DestroyRenderSurface puts them back when a surface held by a slot goes away.
        m_DummyColor = CreateDummyColorSurfaceGLES30();
        m_DummyDepth = CreateDummyDepthSurfaceGLES30();
        SetBackBufferColorSurface(m_DummyColor);
        SetBackBufferDepthSurface(m_DummyDepth);
    }

    GfxDeviceGLES30::~GfxDeviceGLES30()
    {
        ClearFixedFunctionCache(kFixedFunctionCacheGLES3);
        delete m_DynamicVBO3;
        // Given back while the pool still has its contents; the pool is cleared right after.
        if (m_ImmediateQuadIndices)
            m_ImmediateQuadIndices->Release();
        // The pool is process-wide; its buffers belong to this device's context, which goes with it.
        GetDataBufferPoolGLES30().Clear();
        ReleaseFramebufferCacheGLES30();
        ReleaseTFSkinningPrograms();
        // The slots are emptied before the dummies are deleted, so neither slot is left pointing
        // at a freed surface.
        SetBackBufferColorSurface(nullptr);
        SetBackBufferDepthSurface(nullptr);
        delete m_DummyColor;
        delete m_DummyDepth;
    }

    bool GfxDeviceGLES30::CurrentTargetHasColor() const
    {
        // The shell's back buffer has no key to inspect and counts as having colour.
        return m_CurrentFramebuffer == nullptr || FramebufferKeyHasColor(m_CurrentFramebuffer->key);
    }

    void GfxDeviceGLES30::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
    {
        if (!CheckMainThreadGLES("Clear"))
            return;
        ClearCurrentTarget(clearFlags, color, depth, stencil);
    }

    // Shader type, sampler unit and bias are ignored: a texture is bound by unit alone.
    void GfxDeviceGLES30::SetTexture(int, int unit, int, TextureID texture, int dim, float)
    {
        if (!CheckMainThreadGLES("SetTexture"))
            return;
        // Looks the name up without creating one. An unknown texture, an unsupported dimension or
        // a unit out of range leaves the earlier binding in place.
        const GLuint name = TextureIdMap::QueryNativeTexture(texture);
        const GLenum target = TextureDimToGLES30(dim);
        if (name == 0 || target == 0 || unit < 0 || unit >= kMaxUnits)
            return;
        TextureUnitStateGLES20& state = m_Units[unit];
        // The stored name counts only below m_UnitsInUse. With two units in use, a request for
        // unit 3 binds even if its record already shows the same name, and the count then becomes
        // 4.
        if (unit < m_UnitsInUse && state.texture == int(name))
            return;
        if (unit != m_Cache.activeUnit)
        {
            gGL.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
            m_Cache.activeUnit = unit;
        }
        gGL.BindTexture(target, name);
        m_UnitsInUse = std::max(m_UnitsInUse, unit + 1);
        state.texture = int(name);
        state.dim = dim;
        // A value of -1 becomes 0 before the masks are updated; another value set earlier is kept.
        if (state.texGen == -1)
            state.texGen = 0;
        UpdateTexGenMasks(unit);
    }

    void GfxDeviceGLES30::SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel,
                                           bool hasMipMap, int)
    {
        if (!CheckMainThreadGLES("SetTextureParams"))
            return;
        // The name must exist before SetTexture, which merely queries it and would return on a
        // texture that has none.
        GetOrCreateGLTextureName(texture);
        SetTexture(kShaderFragment, 0, 0, texture, texDim, kNoBias);
        const GLenum target = TextureDimToGLES30(texDim);
        if (target == 0)
            return;
        ApplyTextureParams(target, filter, wrap, anisoLevel, hasMipMap);
    }

    void GfxDeviceGLES30::DeleteTexture(TextureID texture)
    {
        if (!CheckMainThreadGLES("DeleteTexture"))
            return;
        // Asked before the base call, because afterwards the answer would no longer tell whether a
        // GL name had been given up.
        const bool hadName = TextureIdMap::QueryNativeTexture(texture) != 0;
        GfxDeviceGLES20::DeleteTexture(texture);
        // The emulator hands a deleted name out again at once; one spare name is taken to avoid that.
        if (hadName && GetGraphicsCaps().isEmulator)
        {
            GLuint spare = 0;
            gGL.GenTextures(1, &spare);
        }
    }

    // Get is called for its effect on the constant buffer set and its result is dropped; the
    // buffers are committed later, in BeforeDrawCall.
    void GfxDeviceGLES30::RegisterConstantBuffer(int nameID, int size) { m_State.constantBuffers.Get(nameID, size); }

    void GfxDeviceGLES30::BindBackBuffer()
    {
        // Null says that nothing carries over to the next target, so every qualifying colour
        // texture of the old one gets its mips now.
        GenerateMipsOfLeftTarget(nullptr);
        BindBackBufferFramebufferGLES30();
        m_CurrentFramebuffer = nullptr;
        // With the cached blend state forgotten, the next one is not mistaken for what is already
        // set on the new target.
        m_Cache.blend = nullptr;
    }

    void GfxDeviceGLES30::SetRenderTargets(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface,
                                           int, int face)
    {
        if (!CheckMainThreadGLES("SetRenderTargets"))
            return;
        count = std::clamp(count, 0, 4);
        RenderSurfaceBase* color0 = colorSurfaces && count > 0 ? colorSurfaces[0] : nullptr;
        // Both surfaces must be back-buffer ones to select the shell's framebuffer. An off-screen
        // colour surface paired with the back buffer's depth goes through the cache below like
        // other combinations.
        if (color0 && color0->backBuffer && depthSurface && depthSurface->backBuffer)
        {
            if (m_CurrentFramebuffer == nullptr)
                return;
            BindBackBuffer();
        }
        else
        {
            FramebufferKeyGLES30 key;
            key.count = count;
            for (int i = 0; i < count; ++i)
                key.color[i] = AsGLES30(colorSurfaces[i]);
            key.depth = AsGLES30(depthSurface);
            key.face = face;
            FramebufferGLES30& framebuffer = GetFramebufferCacheGLES30().GetOrCreate(key);
            // Comparing addresses is enough to spot a repeated request, since m_CurrentFramebuffer
            // was itself taken from this cache. The early return also keeps the request out of the
            // statistics.
            if (&framebuffer == m_CurrentFramebuffer)
                return;
            // The order matters: the mip pass reads the old record through m_CurrentFramebuffer,
            // which is replaced two steps later.
            GenerateMipsOfLeftTarget(&key);
            BindFramebufferGLES30(framebuffer);
            m_CurrentFramebuffer = &framebuffer;
            m_Cache.blend = nullptr;
        }
        m_Stats.AddRenderTargetChange();
    }

    void GfxDeviceGLES30::DestroyRenderSurface(RenderSurfaceBase*& surface)
    {
        if (!CheckMainThreadGLES("DestroyRenderSurface"))
            return;
        if (surface == nullptr)
            return;
        // Leaves the framebuffer that uses the surface before the cache drops records holding it;
        // otherwise m_CurrentFramebuffer could point at a removed record.
        if (m_CurrentFramebuffer && FramebufferKeyContains(m_CurrentFramebuffer->key, surface))
            BindBackBuffer();
        GetFramebufferCacheGLES30().RemoveSurface(surface);
        if (GetBackBufferColorSurface() == surface)
            SetBackBufferColorSurface(m_DummyColor);
        if (GetBackBufferDepthSurface() == surface)
            SetBackBufferDepthSurface(m_DummyDepth);
        // The dummies belong to the device and are deleted in its destructor, so a request to
        // destroy one merely clears the caller's pointer.
        if (surface != m_DummyColor && surface != m_DummyDepth)
            delete surface;
        surface = nullptr;
    }

    void GfxDeviceGLES30::DiscardContents(RenderSurfaceBase*& surface)
    {
        if (!CheckMainThreadGLES("DiscardContents"))
            return;
        if (surface == nullptr)
            return;
        if (m_CurrentFramebuffer)
        {
            // Large enough for four colour attachments plus one depth-stencil entry, as
            // SetRenderTargets limits the key to four colours.
            GLenum attachments[6];
            int count = 0;
            const FramebufferKeyGLES30& key = m_CurrentFramebuffer->key;
            // The slot index gives the attachment: a surface in slot 1 adds GL_COLOR_ATTACHMENT0 +
            // 1. A surface found in several slots is listed once for each.
            for (int i = 0; i < key.count; ++i)
                if (key.color[i] == surface)
                    attachments[count++] = GLenum(GL_COLOR_ATTACHMENT0 + i);
            if (key.depth == surface)
                attachments[count++] = GL_DEPTH_STENCIL_ATTACHMENT;
            if (count > 0)
            {
                // GL can invalidate attachments of the bound framebuffer alone, so this path needs
                // the surface to be part of the current target.
                gGL.InvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
                return;
            }
        }
        // Reached when the surface is not attached to the current record, or the shell's
        // framebuffer is bound; the request is then noted on the surface instead of sent to GL.
        surface->shouldDiscard = true;
    }

    RenderSurfaceBase* GfxDeviceGLES30::GetActiveRenderColorSurface(int index)
    {
        // While the back buffer is bound the result is null even for index 0, so null does not
        // mean that there is no colour target.
        if (m_CurrentFramebuffer == nullptr || index < 0 || index >= m_CurrentFramebuffer->key.count)
            return nullptr;
        return m_CurrentFramebuffer->key.color[index];
    }

    RenderSurfaceBase* GfxDeviceGLES30::GetActiveRenderDepthSurface()
    {
        return m_CurrentFramebuffer ? m_CurrentFramebuffer->key.depth : nullptr;
    }

    bool GfxDeviceGLES30::CurrentDepthIsBackBuffer() const
    {
        // Also true for an off-screen framebuffer that borrows the back buffer's depth surface,
        // not just for the shell's framebuffer.
        return m_CurrentFramebuffer == nullptr ||
               (m_CurrentFramebuffer->key.depth != nullptr && m_CurrentFramebuffer->key.depth->backBuffer);
    }

    void GfxDeviceGLES30::SetBackBufferSurfacesGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        // A null argument keeps the surface already in that slot, possibly a dummy. The backBuffer
        // flag set here is what SetRenderTargets later tests.
        if (color)
        {
            color->backBuffer = true;
            SetBackBufferColorSurface(color);
        }
        if (depth)
        {
            depth->backBuffer = true;
            SetBackBufferDepthSurface(depth);
        }
        // Reads the slots rather than the arguments, so it also picks up a surface kept from
        // before.
        SetBackBufferFramebufferGLES30(GetBackBufferColorSurface(), GetBackBufferDepthSurface());
        m_CurrentFramebuffer = nullptr;
        DropPendingDepthClear();
        m_Cache.blend = nullptr;
    }

    void GfxDeviceGLES30::BeginFrame()
    {
        if (!CheckMainThreadGLES("BeginFrame"))
            return;
        m_InsideFrame = true;
        // The clear below acts on the bound framebuffer, so an off-screen target left from earlier
        // has to be exchanged for the back buffer first.
        if (m_CurrentFramebuffer)
            BindBackBuffer();
        // An enabled scissor test would confine the clear to its rectangle. It is switched off and
        // on again around the clear, so the cached flag stays true to GL.
        const bool scissor = m_Cache.scissorEnabled == 1;
        if (scissor)
            gGL.Disable(GL_SCISSOR_TEST);
        // The viewport GL holds, which the shell may have set without the device.
        GLint viewport[4] = {};
        gGL.GetIntegerv(GL_VIEWPORT, viewport);
        gGL.Viewport(0, 0, 4096, 4096);
        // Every write mask open for the clear; the caches learn what GL now holds.
        gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gGL.StencilMask(0xFFFFFFFFu);
        m_Cache.colorMask = 15;
        m_Cache.blend = nullptr;
        m_Cache.stencil = nullptr;
        DisableDepthTest(true);
        gGL.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gGL.ClearStencil(0);
        gGL.ClearDepthf(1.0f);
        gGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The clear above already covered depth, so a postponed depth clear has nothing left to
        // do.
        DropPendingDepthClear();
        gGL.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        if (scissor)
            gGL.Enable(GL_SCISSOR_TEST);
    }

    void GfxDeviceGLES30::EndFrame()
    {
        if (!CheckMainThreadGLES("EndFrame"))
            return;
        if (m_CurrentFramebuffer == nullptr)
        {
            const FramebufferGLES30* shell = GetBackBufferFramebufferGLES30();
            // GL names the depth buffer differently by framebuffer: GL_DEPTH_ATTACHMENT for a
            // framebuffer object, GL_DEPTH for the default one, whose name is 0. Invalidating it
            // tells the driver that depth need not be kept after the frame; colour is left out
            // because it is still to be shown.
            const GLenum depth = shell && shell->name != 0 ? GL_DEPTH_ATTACHMENT : GL_DEPTH;
            gGL.InvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
        }
        GetDataBufferPoolGLES30().OnEndFrame();
        m_InsideFrame = false;
    }

    void GfxDeviceGLES30::ReloadResources()
    {
        if (!CheckMainThreadGLES("ReloadResources"))
            return;
        if (m_DynamicVBO3)
            m_DynamicVBO3->Recreate();
        // ImmediateEnd builds the quad indices again when it finds this pointer null.
        DropLostBufferGLES30(m_ImmediateQuadIndices);
        GetDataBufferPoolGLES30().Clear();
        // Mesh buffers drop their lost GL objects and upload their CPU copies again.
        for (ListElement* e = m_VBOList.GetNext(); e != &m_VBOList; e = e->GetNext())
            static_cast<VBO*>(e)->Recreate();
        RecreateGfxResources(kRecreateAll);
        ClearFixedFunctionCache(kFixedFunctionCacheGLES3);
        // The current record lives in this cache, so the pointer is reset together with it.
        GetFramebufferCacheGLES30().Forget();
        m_CurrentFramebuffer = nullptr;
        DropPendingDepthClear();
        // Comes last, so that state cached before or during the rebuilding above is not relied on
        // by later calls.
        InvalidateState();
    }

    VBO* GfxDeviceGLES30::CreateVBO(uint8_t flag)
    {
        if (!CheckMainThreadGLES("CreateVBO"))
            return nullptr;
        VBO* vbo = RegisterVBO(new GLES3VBO());
        vbo->SetCreationFlag(flag);
        return vbo;
    }

    DynamicVBO* GfxDeviceGLES30::GetDynamicVBO()
    {
        if (!CheckMainThreadGLES("GetDynamicVBO"))
            return nullptr;
        // Created on first use and owned by the device; callers must not delete it.
        // ReloadResources recreates its contents in place, so the pointer remains valid.
        if (m_DynamicVBO3 == nullptr)
            m_DynamicVBO3 = new DynamicGLES3VBO();
        return m_DynamicVBO3;
    }

    void GfxDeviceGLES30::BeforeDrawCall(bool immediateMode)
    {
        if (!CheckMainThreadGLES("BeforeDrawCall"))
            return;
        GfxDeviceGLES20::BeforeDrawCall(immediateMode);
        // Committing after the base set-up lets values written during that set-up reach the same
        // draw.
        m_State.constantBuffers.Commit();
    }

    // Draws the collected batch and empties it. The vertices come straight from batch memory or
    // from a pooled copy; both ways share the attribute layout and the draw code below.
    void GfxDeviceGLES30::ImmediateEnd()
    {
        if (!CheckMainThreadGLES("ImmediateEnd"))
            return;
        const int n = int(m_Immediate.GetVertexCount());
        if (n == 0)
            return;
        // A refused draw still empties the batch, so its vertices do not run into the next one.
        if (!TakeDraw())
        {
            m_Immediate.ClearVertices();
            return;
        }
        const size_t bytes = size_t(n) * sizeof(ImmediateVertexGLES20);
        const uint8_t* vertices = reinterpret_cast<const uint8_t*>(&m_Immediate.GetVertex(0));
        DataBufferGLES30* buffer = nullptr;
        // A batch of exactly the limit already takes the buffer.
        if (bytes >= kMinImmediateBufferBytesGLES30)
        {
            buffer = GetDataBufferPoolGLES30().Acquire(bytes, kDataBufferDynamicVertices);
            buffer->Upload(0, bytes, vertices);
        }
        const int kind = m_Immediate.GetKind();
        if (kind == kPrimitiveQuads && m_ImmediateQuadIndices == nullptr)
        {
            // Four vertices become two triangles, so a quad needs six indices of two bytes each,
            // hence the doubled size passed on below. Sixteen-bit indices reach 65536 vertices,
            // which caps the count at 16384 quads. The buffer is filled once and reused by later
            // quad batches.
            std::vector<uint16_t> indices(size_t(kImmediateQuadCountGLES30) * 6);
            FillQuadIndicesGLES2(indices.data(), kImmediateQuadCountGLES30);
            m_ImmediateQuadIndices =
                GetDataBufferPoolGLES30().Acquire(indices.size() * 2, kDataBufferStaticIndices);
            m_ImmediateQuadIndices->SetData(indices.size() * 2, indices.data());
        }

        VertexAttributeSetupGLES setup;
        // With a pooled buffer the base is null and the attribute pointers act as byte offsets
        // into it. With name 0 they are real addresses in the batch, which must then stay
        // unchanged until the draw has been issued.
        const GLuint name = buffer ? buffer->GetName() : 0;
        const uint8_t* base = buffer ? nullptr : vertices;
        const int stride = int(sizeof(ImmediateVertexGLES20));
        auto slot = [&](int location, GLenum type, int components, bool normalized, size_t offset) {
            setup.Set(location, name, base + offset, stride, type, components, normalized);
        };
        slot(0, GL_FLOAT, 3, false, offsetof(ImmediateVertexGLES20, position));
        slot(1, GL_UNSIGNED_BYTE, 4, true, offsetof(ImmediateVertexGLES20, color));
        slot(2, GL_FLOAT, 3, false, offsetof(ImmediateVertexGLES20, normal));
        const int maxAttribs = std::min<int>(GetGraphicsCaps().maxVertexAttribs, kMaxVertexAttributesGLES2);
        // Locations from 3 upwards carry texture coordinates of three floats. Location 5 is the
        // third set and starts 2 * 12 = 24 bytes into texCoords.
        for (int location = 3; location < maxAttribs; ++location)
            slot(location, GL_FLOAT, 3, false,
                 offsetof(ImmediateVertexGLES20, texCoords) + size_t(location - 3) * sizeof(float) * 3);
        ApplyVertexAttributeSetupGLES(setup);

        // Immediate vertices always carry their colour.
        SetVertexColorPresent(true);
        BeforeDrawCall(true);

        // Taken after the set-up, so the recorded time covers issuing the draw and not filling
        // buffers or binding attributes.
        const uint64_t start = GetAbsoluteTimeTicks();
        switch (kind)
        {
        case kPrimitiveTriangles:
            gGL.DrawArrays(GL_TRIANGLES, 0, n);
            m_Stats.AddDrawCall(n, kPrimitiveTriangles, n, GetAbsoluteTimeTicks() - start);
            break;
        case kPrimitiveTriangleStrip:
            gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, n);
            m_Stats.AddDrawCall(n, kPrimitiveTriangleStrip, n, GetAbsoluteTimeTicks() - start);
            break;
        case kPrimitiveQuads:
        {
            // Whole quads only, no more than the index buffer holds.
            const int count = std::min(n / 4, int(kImmediateQuadCountGLES30)) * 6;
            // Ten vertices give 10 / 4 = 2 quads and 12 indices; the last two vertices are not
            // drawn. The null pointer passed to the draw means offset 0 in this buffer.
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ImmediateQuadIndices->GetName());
            gGL.DrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr);
            // Unbound again because a later indexed draw from client memory would have its pointer
            // read as an offset into this buffer.
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            m_ImmediateQuadIndices->MarkUsed();
            // Quads are counted as triangles: the ten-vertex batch reports 12 indices and 10
            // vertices.
            m_Stats.AddDrawCall(count, kPrimitiveTriangles, n, GetAbsoluteTimeTicks() - start);
            break;
        }
        case kPrimitiveLines:
            gGL.DrawArrays(GL_LINES, 0, n);
            m_Stats.AddDrawCall(n, kPrimitiveLines, n, GetAbsoluteTimeTicks() - start);
            break;
        // Other kinds draw nothing but still pass through the clean-up below.
        default: break;
        }
        if (buffer)
        {
            // Marked while this method still holds the buffer; once released, it is the pool's to
            // hand out again.
            buffer->MarkUsed();
            buffer->Release();
        }
        // Nothing keeps reading the batch memory after it is emptied.
        ResetVertexAttributesGLES2();
        m_Immediate.ClearVertices();
    }

    GPUSkinningInfo* GfxDeviceGLES30::CreateGPUSkinningInfo()
    {
        if (!CheckMainThreadGLES("CreateGPUSkinningInfo"))
            return nullptr;
        if (!GetGraphicsCaps().hasTransformFeedbackSkinning)
            return nullptr;
        // The caller holds the result and gives it back through DeleteGPUSkinningInfo.
        return new TransformFeedbackSkinningInfo();
    }

    void GfxDeviceGLES30::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
    {
        if (!CheckMainThreadGLES("DeleteGPUSkinningInfo"))
            return;
        // Deleting null does nothing, so a caller that got no info may pass it on unchanged.
        delete info;
    }

    void GfxDeviceGLES30::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
    {
        if (!CheckMainThreadGLES("SkinOnGPU"))
            return;
        // A null info is still useful with lastThisFrame set: it flushes the skinning gathered so
        // far without adding another mesh.
        if (info == nullptr)
        {
            if (lastThisFrame)
                TransformFeedbackSkinningInfo::FlushTFSkinning();
        }
        else
            info->SkinOnGPU(lastThisFrame);
    }

    void GfxDeviceGLES30::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData,
                                               const BoneInfluence* skinData, bool dirty)
    {
        if (!CheckMainThreadGLES("UpdateSkinSourceData"))
            return;
        if (info != nullptr)
            info->UpdateSkinSourceData(vertData, skinData, dirty);
    }

    void GfxDeviceGLES30::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
    {
        if (!CheckMainThreadGLES("UpdateSkinBonePoses"))
            return;
        if (info != nullptr)
            info->UpdateSkinBonePoses(boneCount, poses);
    }

    GfxDeviceGLES* CreateGfxDeviceGLES30()
    {
        // The order is fixed: GL entry points have to be loaded before capabilities can be
        // queried, overrides must follow detection or they would be overwritten, and the device is
        // built last so that its constructor sees the final capabilities. The caller owns the
        // returned device.
        LoadGLESFunctions();
        InitGLES30Capabilities(GetGraphicsCaps());
        ApplyGraphicsCapsOverride(GetGraphicsCaps());
        return new GfxDeviceGLES30();
    }
}
