#include "Runtime/GfxDevice/GfxDeviceGLES30.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLESCapabilities.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>
#include <limits>

namespace Nerra
{
    namespace
    {
        const float kNoBias = std::numeric_limits<float>::infinity();

        RenderSurfaceGLES30* AsGLES30(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceGLES30*>(surface); }
    }

    GLenum TextureDimToGLES30(int dim)
    {
        switch (dim)
        {
            case kTexDim2D: return GL_TEXTURE_2D;
            case kTexDim3D: return GL_TEXTURE_3D;
            case kTexDimCUBE: return GL_TEXTURE_CUBE_MAP;
            default: return 0;
        }
    }

    GLenum CompareFunctionToGLES30(int code) { return code == kFuncDisabled ? GL_NEVER : CompareFunctionToGL(code); }

    GfxDeviceGLES30::GfxDeviceGLES30()
        : GfxDeviceGLES20(kGfxRendererOpenGLES30, "Creating OpenGL ES 3.0 graphics device\n")
    {
        m_FixedFunctionCache = kFixedFunctionCacheGLES3;
        m_DummyColor = CreateDummyColorSurfaceGLES30();
        m_DummyDepth = CreateDummyDepthSurfaceGLES30();
        SetBackBufferColorSurface(m_DummyColor);
        SetBackBufferDepthSurface(m_DummyDepth);
    }

    GfxDeviceGLES30::~GfxDeviceGLES30()
    {
        ClearFixedFunctionCache(kFixedFunctionCacheGLES3);
        ReleaseFramebufferCacheGLES30();
        SetBackBufferColorSurface(nullptr);
        SetBackBufferDepthSurface(nullptr);
        delete m_DummyColor;
        delete m_DummyDepth;
    }

    bool GfxDeviceGLES30::CurrentTargetHasColor() const
    {
        return m_CurrentFramebuffer == nullptr || FramebufferKeyHasColor(m_CurrentFramebuffer->key);
    }

    void GfxDeviceGLES30::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
    {
        ClearCurrentTarget(clearFlags, color, depth, stencil);
    }

    void GfxDeviceGLES30::SetTexture(int, int unit, int, TextureID texture, int dim, float)
    {
        const GLuint name = TextureIdMap::QueryNativeTexture(texture);
        const GLenum target = TextureDimToGLES30(dim);
        if (name == 0 || target == 0 || unit < 0 || unit >= kMaxUnits)
            return;
        TextureUnitStateGLES20& state = m_Units[unit];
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
        if (state.texGen == -1)
            state.texGen = 0;
        UpdateTexGenMasks(unit);
    }

    void GfxDeviceGLES30::SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel,
                                           bool hasMipMap, int)
    {
        GetOrCreateGLTextureName(texture);
        SetTexture(kShaderFragment, 0, 0, texture, texDim, kNoBias);
        const GLenum target = TextureDimToGLES30(texDim);
        if (target == 0)
            return;
        ApplyTextureParams(target, filter, wrap, anisoLevel, hasMipMap);
    }

    void GfxDeviceGLES30::DeleteTexture(TextureID texture)
    {
        const bool hadName = TextureIdMap::QueryNativeTexture(texture) != 0;
        GfxDeviceGLES20::DeleteTexture(texture);
        // The emulator hands a deleted name out again at once; one spare name is taken to avoid that.
        if (hadName && GetGraphicsCaps().isEmulator)
        {
            GLuint spare = 0;
            gGL.GenTextures(1, &spare);
        }
    }

    void GfxDeviceGLES30::RegisterConstantBuffer(int nameID, int size) { m_State.constantBuffers.Get(nameID, size); }

    void GfxDeviceGLES30::BindBackBuffer()
    {
        BindBackBufferFramebufferGLES30();
        m_CurrentFramebuffer = nullptr;
        m_Cache.blend = nullptr;
    }

    void GfxDeviceGLES30::SetRenderTargets(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface,
                                           int, int face)
    {
        count = std::clamp(count, 0, 4);
        RenderSurfaceBase* color0 = colorSurfaces && count > 0 ? colorSurfaces[0] : nullptr;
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
            if (&framebuffer == m_CurrentFramebuffer)
                return;
            BindFramebufferGLES30(framebuffer);
            m_CurrentFramebuffer = &framebuffer;
            m_Cache.blend = nullptr;
        }
        m_Stats.AddRenderTargetChange();
    }

    void GfxDeviceGLES30::DestroyRenderSurface(RenderSurfaceBase*& surface)
    {
        if (surface == nullptr)
            return;
        if (m_CurrentFramebuffer && FramebufferKeyContains(m_CurrentFramebuffer->key, surface))
            BindBackBuffer();
        GetFramebufferCacheGLES30().RemoveSurface(surface);
        if (GetBackBufferColorSurface() == surface)
            SetBackBufferColorSurface(m_DummyColor);
        if (GetBackBufferDepthSurface() == surface)
            SetBackBufferDepthSurface(m_DummyDepth);
        if (surface != m_DummyColor && surface != m_DummyDepth)
            delete surface;
        surface = nullptr;
    }

    void GfxDeviceGLES30::DiscardContents(RenderSurfaceBase*& surface)
    {
        if (surface == nullptr)
            return;
        if (m_CurrentFramebuffer)
        {
            GLenum attachments[6];
            int count = 0;
            const FramebufferKeyGLES30& key = m_CurrentFramebuffer->key;
            for (int i = 0; i < key.count; ++i)
                if (key.color[i] == surface)
                    attachments[count++] = GLenum(GL_COLOR_ATTACHMENT0 + i);
            if (key.depth == surface)
                attachments[count++] = GL_DEPTH_STENCIL_ATTACHMENT;
            if (count > 0)
            {
                gGL.InvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
                return;
            }
        }
        surface->shouldDiscard = true;
    }

    RenderSurfaceBase* GfxDeviceGLES30::GetActiveRenderColorSurface(int index)
    {
        if (m_CurrentFramebuffer == nullptr || index < 0 || index >= m_CurrentFramebuffer->key.count)
            return nullptr;
        return m_CurrentFramebuffer->key.color[index];
    }

    RenderSurfaceBase* GfxDeviceGLES30::GetActiveRenderDepthSurface()
    {
        return m_CurrentFramebuffer ? m_CurrentFramebuffer->key.depth : nullptr;
    }

    void GfxDeviceGLES30::SetBackBufferSurfacesGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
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
        SetBackBufferFramebufferGLES30(GetBackBufferColorSurface(), GetBackBufferDepthSurface());
        m_CurrentFramebuffer = nullptr;
        m_Cache.blend = nullptr;
    }

    void GfxDeviceGLES30::BeginFrame()
    {
        m_InsideFrame = true;
        if (m_CurrentFramebuffer)
            BindBackBuffer();
        const bool scissor = m_Cache.scissorEnabled == 1;
        if (scissor)
            gGL.Disable(GL_SCISSOR_TEST);
        // The viewport GL holds, which the shell may have set without the device.
        GLint viewport[4] = {};
        gGL.GetIntegerv(GL_VIEWPORT, viewport);
        gGL.Viewport(0, 0, 4096, 4096);
        // Every write mask open for the clear; the caches learn what GL now holds.
        gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gGL.DepthMask(GL_TRUE);
        gGL.StencilMask(0xFFFFFFFFu);
        m_Cache.colorMask = 15;
        m_Cache.blend = nullptr;
        m_Cache.stencil = nullptr;
        GfxDepthState write;
        write.depthWrite = true;
        write.depthFunc = kFuncDisabled;
        m_Cache.depth = CreateDepthState(write);
        gGL.DepthFunc(GL_NEVER);
        gGL.Disable(GL_DEPTH_TEST);
        gGL.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gGL.ClearStencil(0);
        gGL.ClearDepthf(1.0f);
        gGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gGL.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        if (scissor)
            gGL.Enable(GL_SCISSOR_TEST);
    }

    void GfxDeviceGLES30::EndFrame()
    {
        if (m_CurrentFramebuffer == nullptr)
        {
            const FramebufferGLES30* shell = GetBackBufferFramebufferGLES30();
            const GLenum depth = shell && shell->name != 0 ? GL_DEPTH_ATTACHMENT : GL_DEPTH;
            gGL.InvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
        }
        GetDataBufferPoolGLES30().OnEndFrame();
        m_InsideFrame = false;
    }

    void GfxDeviceGLES30::ReloadResources()
    {
        GetDataBufferPoolGLES30().Clear();
        for (ListElement* e = m_VBOList.GetNext(); e != &m_VBOList; e = e->GetNext())
            static_cast<VBO*>(e)->MarkBuffersLost();
        if (m_DynamicVBO)
            m_DynamicVBO->Recreate();
        RecreateGfxResources(kRecreateAll);
        ClearFixedFunctionCache(kFixedFunctionCacheGLES3);
        GetFramebufferCacheGLES30().Forget();
        m_CurrentFramebuffer = nullptr;
        InvalidateState();
    }

    GfxDeviceGLES* CreateGfxDeviceGLES30()
    {
        LoadGLESFunctions();
        InitGLES30Capabilities(GetGraphicsCaps());
        ApplyGraphicsCapsOverride(GetGraphicsCaps());
        return new GfxDeviceGLES30();
    }
}
