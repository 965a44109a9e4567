/*
 * Carries out the device's work directly in GL and keeps the one process-wide device. The shell
 * installs its calls first, InitializeGfxDevice then creates the device through them, and
 * PresentFrame goes back out the same way. Depth state is cached to skip repeated GL calls, so
 * code that changes it behind the cache must forget the cached pointer. Render surfaces are plain
 * records around GL names, and the blit program is built on first use.
 */
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GLCopyProgram.h"

#include <GLES2/gl2.h>

#include <cassert>

namespace Nerra
{
    namespace
    {
        GfxDevice* g_Device = nullptr;
        GfxDeviceShellCalls g_ShellCalls;
    }

    GfxDevice::~GfxDevice()
    {
        // The blit objects exist only after a first successful blit. Deleting them is a GL call,
        // so the context that made them must still be current.
        if (m_BlitProgram)
            glDeleteProgram(m_BlitProgram);
        if (m_BlitBuffer)
            glDeleteBuffers(1, &m_BlitBuffer);
    }

    void GfxDevice::Finish() { glFinish(); }

    void GfxDevice::BeginFrame()
    {
        m_InsideFrame = true;
        // The frame counters run on for the device's life, while the draw counters restart with
        // each frame.
        ++m_Stats.frameWords[0];
        for (uint32_t& word : m_Stats.drawWords)
            word = 0;
    }

    void GfxDevice::EndFrame()
    {
        m_InsideFrame = false;
        ++m_Stats.frameWords[1];
    }

    void GfxDevice::PresentFrame()
    {
        ++m_Stats.frameWords[2];
        if (g_ShellCalls.presentFrame)
            g_ShellCalls.presentFrame();
    }

    void GfxDevice::InvalidateState()
    {
        // Forgetting the pointer makes the next SetDepthState issue its GL calls even for the
        // state that was set last. Needed after other code has changed the depth state.
        m_CurrentDepthState = nullptr;
    }

    void GfxDevice::RestartFrameStats(double now)
    {
        m_Stats.statsStarted = true;
        m_Stats.frameStartTime = now;
    }

    void GfxDevice::Clear(uint32_t flags, const float color[4], float depth, int stencil)
    {
        GLbitfield mask = 0;
        if (flags & kGfxClearColor)
        {
            glClearColor(color[0], color[1], color[2], color[3]);
            // glClear obeys the write masks, so a mask left off by earlier drawing would keep the
            // buffer from being cleared. The depth and stencil branches open their masks for the
            // same reason.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & kGfxClearDepth)
        {
            glClearDepthf(depth);
            glDepthMask(GL_TRUE);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (flags & kGfxClearStencil)
        {
            glClearStencil(stencil);
            glStencilMask(0xFF);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        if (mask)
            glClear(mask);
        ++m_Stats.frameWords[3];
        // Puts back the depth mask that the cached state stands for; otherwise SetDepthState would
        // skip that state as already set while the mask stayed on. With no cached state there is
        // nothing to restore.
        if (m_CurrentDepthState)
            glDepthMask(m_CurrentDepthState->depthWrite ? GL_TRUE : GL_FALSE);
    }

    const GfxDepthState* GfxDevice::CreateDepthState(const GfxDepthState& desc)
    {
        // Equal descriptions share one entry, which lets SetDepthState compare pointers instead of
        // contents. The entries live inside the device, so the returned pointers last as long as
        // it does.
        for (int i = 0; i < m_DepthStateCount; ++i)
            if (m_DepthStates[i].depthWrite == desc.depthWrite && m_DepthStates[i].depthFunc == desc.depthFunc)
                return &m_DepthStates[i];
        if (m_DepthStateCount == 4)
            return &m_DepthStates[0];
        m_DepthStates[m_DepthStateCount] = desc;
        return &m_DepthStates[m_DepthStateCount++];
    }

    void GfxDevice::SetDepthState(const GfxDepthState* state)
    {
        if (state == nullptr || state == m_CurrentDepthState)
            return;
        m_CurrentDepthState = state;
        glDepthMask(state->depthWrite ? GL_TRUE : GL_FALSE);
        // With the depth test disabled GL writes no depth either, so depthWrite has no effect for
        // a state whose depthFunc is 0.
        if (state->depthFunc == 0)
            glDisable(GL_DEPTH_TEST);
        else
        {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(static_cast<GLenum>(state->depthFunc));
        }
    }

    RenderSurfaceHandle GfxDevice::CreateColorSurfaceGLES(RenderSurfaceHandle previous, uint32_t texture,
                                                          uint32_t renderbuffer, int width, int height,
                                                          bool use32bitColor, int samples)
    {
        // An updated handle keeps its address and its registered framebuffer; a new one has
        // framebuffer 0 until RegisterFramebufferGLES. The caller ends its life with the matching
        // destroy method.
        RenderSurfaceHandle surface = previous ? previous : new RenderSurfaceGLES();
        surface->colorSurface = true;
        surface->textureID = texture;
        surface->buffer = renderbuffer;
        surface->width = width;
        surface->height = height;
        // Counts of 0 and 1 both mean no multisampling and are stored as 1.
        surface->samples = samples > 1 ? samples : 1;
        surface->highPrecision = use32bitColor;
        return surface;
    }

    RenderSurfaceHandle GfxDevice::CreateDepthSurfaceGLES(RenderSurfaceHandle previous, uint32_t renderbuffer,
                                                          int width, int height, bool use24bitDepth, int samples)
    {
        RenderSurfaceHandle surface = previous ? previous : new RenderSurfaceGLES();
        surface->colorSurface = false;
        surface->textureID = 0;
        surface->buffer = renderbuffer;
        surface->width = width;
        surface->height = height;
        surface->samples = samples > 1 ? samples : 1;
        surface->highPrecision = use24bitDepth;
        return surface;
    }

    void GfxDevice::DestroyColorSurfaceGLES(RenderSurfaceHandle surface)
    {
        // Drops the back-buffer pointer before it would dangle. Only the record is deleted: the GL
        // texture, renderbuffer and framebuffer stay with their owner.
        if (surface == m_BackColor)
            m_BackColor = nullptr;
        delete surface;
    }

    void GfxDevice::DestroyDepthSurfaceGLES(RenderSurfaceHandle surface)
    {
        if (surface == m_BackDepth)
            m_BackDepth = nullptr;
        delete surface;
    }

    void GfxDevice::RegisterFramebufferGLES(RenderSurfaceHandle color, RenderSurfaceHandle depth, uint32_t framebuffer)
    {
        if (color)
            color->framebuffer = framebuffer;
        if (depth)
            depth->framebuffer = framebuffer;
    }

    void GfxDevice::SetActiveRenderSurfacesGLES(RenderSurfaceHandle color, RenderSurfaceHandle depth)
    {
        // The colour surface decides framebuffer and viewport size; depth is consulted only when
        // there is no colour. With neither, the current binding stays as it is.
        RenderSurfaceHandle any = color ? color : depth;
        if (any == nullptr)
            return;
        glBindFramebuffer(GL_FRAMEBUFFER, any->framebuffer);
        glViewport(0, 0, any->width, any->height);
    }

    void GfxDevice::SetBackBufferSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth)
    {
        m_BackColor = color;
        m_BackDepth = depth;
        SetActiveRenderSurfacesGLES(color, depth);
    }

    void GfxDevice::RegisterNativeTexture(int textureID, uint32_t glName) { m_NativeTextures[textureID] = glName; }
    void GfxDevice::UnregisterNativeTexture(int textureID) { m_NativeTextures.erase(textureID); }

    uint32_t GfxDevice::GetNativeTexture(int textureID) const
    {
        // A lookup with find adds no entry for an unknown id, and 0 is never a valid texture name,
        // so it can stand for "not registered".
        auto found = m_NativeTextures.find(textureID);
        return found == m_NativeTextures.end() ? 0 : found->second;
    }

    bool GfxDevice::EnsureBlitProgram()
    {
        // Built once and reused. After a failure m_BlitProgram stays 0, so the next blit tries
        // again.
        if (m_BlitProgram)
            return true;
        GLuint program = CreateTextureCopyProgram();
        if (!program)
            return false;
        m_BlitProgram = program;
        m_BlitTextureLocation = glGetUniformLocation(program, "u_tex");
        m_BlitBuffer = CreateFullScreenQuadBuffer();
        return true;
    }

    void GfxDevice::BlitTexture(int textureID, int width, int height)
    {
        const uint32_t name = GetNativeTexture(textureID);
        // The name is checked first, so an unregistered texture does not cause the program to be
        // built.
        if (name == 0 || !EnsureBlitProgram())
            return;
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        DrawTextureCopy(m_BlitProgram, m_BlitTextureLocation, m_BlitBuffer, name);
        // The depth test was switched off without SetDepthState, so the cached state no longer
        // matches GL and must be applied afresh.
        m_CurrentDepthState = nullptr;
        ++m_Stats.drawWords[0];
        // The four-vertex strip makes two triangles.
        m_Stats.drawWords[2] += 2;
        m_Stats.drawWords[3] += 4;
    }

    bool GfxDevice::ReadPixels(int x, int y, int width, int height, uint8_t* rgba)
    {
        if (rgba == nullptr || width <= 0 || height <= 0)
            return false;
        // Packs rows without padding, so the buffer needs exactly width * height * 4 bytes. An
        // alignment of 8 would stretch a 3-pixel row from 12 to 16 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return glGetError() == GL_NO_ERROR;
    }

    GfxDevice* CreateGfxDeviceGLES20() { return new GfxDeviceGLES20(); }
    GfxDevice* CreateGfxDeviceGLES30() { return new GfxDeviceGLES30(); }

    void SetGfxDeviceShellCalls(const GfxDeviceShellCalls& calls) { g_ShellCalls = calls; }

    GfxDevice& GetGfxDevice()
    {
        assert(g_Device != nullptr);
        return *g_Device;
    }

    bool IsGfxDevice() { return g_Device != nullptr; }

    bool InitializeGfxDevice()
    {
        // An existing device is kept, so repeated calls create no second one. Without a
        // createDevice call the answer is false.
        if (g_Device == nullptr && g_ShellCalls.createDevice)
            g_Device = g_ShellCalls.createDevice();
        return g_Device != nullptr;
    }

    void DestroyGfxDevice()
    {
        // Deleting null does nothing, so this may be called without a device. The shell calls stay
        // installed, and InitializeGfxDevice can create a new device later.
        delete g_Device;
        g_Device = nullptr;
    }
}
