// Render surfaces made by the ES 3 device, multisample resolves and depth copies by framebuffer blits, and
// reading the current target back: screenshots, images and grabs into render textures.

#include "Runtime/GfxDevice/GfxDeviceGLES30.h"

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace Nerra
{
    namespace
    {
        // The cast is unchecked: it relies on the surfaces handed to this device being its own
        // kind. Null stays null, so callers can test the result.
        RenderSurfaceGLES30* AsSurface(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceGLES30*>(surface); }

        // Formats glReadPixels takes as GL_RGBA / GL_UNSIGNED_BYTE.
        bool IsScreenshotFormat(GLenum format)
        {
            // This is an allow list: a format that isn't named, such as a floating-point one,
            // makes CaptureScreenshot report an error before any pixel is read.
            switch (format)
            {
                case GL_RGB8: case GL_RGBA4: case GL_RGB5_A1: case GL_RGBA8: case GL_RGB10_A2:
                case GL_R8: case GL_RG8: case GL_SRGB8: case GL_SRGB8_ALPHA8: case GL_RGB565:
                    return true;
                default:
                    return false;
            }
        }

        // The first colour slot of a framebuffer that holds a surface; -1 when none does.
        int FirstColorAttachment(const FramebufferGLES30& framebuffer)
        {
            // Dummy surfaces are passed over as well as empty slots, since they have no pixels to
            // read. With a dummy in slot 0 and a real surface in slot 1 the result is 1, which
            // callers add to GL_COLOR_ATTACHMENT0 to name the read buffer.
            for (int i = 0; i < framebuffer.key.count; ++i)
                if (framebuffer.key.color[i] != nullptr && !framebuffer.key.color[i]->IsDummy())
                    return i;
            return -1;
        }

        // The shell's framebuffer, 0 for the system one; its colour is read through GL_BACK there.
        GLuint BackBufferName()
        {
            const FramebufferGLES30* framebuffer = GetBackBufferFramebufferGLES30();
            return framebuffer ? framebuffer->name : 0;
        }
        // GL_BACK names a buffer of the default framebuffer only; a framebuffer object has to be
        // read through a colour attachment, and GL rejects the wrong one of the two.
        GLenum BackBufferReadBuffer() { return BackBufferName() == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0; }

        // With the back buffer bound.
        bool IsBackBufferMultisampled()
        {
            // The queries describe whatever framebuffer is bound, so callers ask only while
            // m_CurrentFramebuffer is null. Both start at 0, so a query that writes nothing counts
            // as single-sampled.
            GLint buffers = 0, samples = 0;
            gGL.GetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
            gGL.GetIntegerv(GL_SAMPLES, &samples);
            return buffers > 0 || samples > 1;
        }

        // The draw buffer list belongs to the framebuffer bound for drawing, so this must come
        // after that bind; called earlier it would change another framebuffer.
        void DrawToColorAttachment0()
        {
            const GLenum buffer = GL_COLOR_ATTACHMENT0;
            gGL.DrawBuffers(1, &buffer);
        }

        // A single-sample copy of the source's (0, 0, width, height) in a temporary framebuffer of the format,
        // left bound for reading from its colour attachment.
        void ResolveIntoTemporary(GLuint source, GLenum readBuffer, GLenum format, int width, int height)
        {
            // ES 3 resolves a multisampled framebuffer only between equal formats and equal
            // rectangles. The temporary therefore takes the source's format, and the copy starts
            // at the origin instead of at the caller's corner. Pixels keep their coordinates: for
            // x = 10 and width = 100 the caller asks for 110 columns and then reads from column
            // 10.
            FramebufferGLES30& temporary = GetFramebufferCacheGLES30().GetForFormats(format, 0, width, height);
            gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, temporary.name);
            DrawToColorAttachment0();
            gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, source);
            gGL.ReadBuffer(readBuffer);
            gGL.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            // The temporary is now bound for both reading and drawing, so each caller has to bind
            // its own target again once it has read the pixels.
            gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, temporary.name);
            gGL.ReadBuffer(GL_COLOR_ATTACHMENT0);
        }

        // Finds or makes the cached framebuffer with this surface alone in slot 0. The key sets no
        // depth surface, so blits through it concern colour only.
        FramebufferGLES30& ColorOnlyFramebuffer(RenderSurfaceBase* color)
        {
            FramebufferKeyGLES30 key;
            key.count = 1;
            key.color[0] = AsSurface(color);
            return GetFramebufferCacheGLES30().GetOrCreate(key);
        }

        // Picks the surface class from the dimension and from whether the caller's texture is to
        // be the storage. The texture is used only when asTexture is set; otherwise a renderbuffer
        // of the same format is made and the texture is ignored. Dimensions other than 2D and cube
        // give null, which callers must check.
        RenderSurfaceGLES30* MakeSurface(TextureID texture, bool asTexture, int width, int height, int samples,
                                         int dim, GLenum format)
        {
            if (asTexture)
            {
                if (dim == kTexDimCUBE)
                    return new RenderTextureCubeGLES30(texture, format, width, height);
                if (dim == kTexDim2D)
                    return new RenderTexture2DGLES30(texture, format, width, height, false);
                return nullptr;
            }
            // Renderbuffers get a count between 1 and the device's limit: with a limit of 4, a
            // request for 8 becomes 4 and a request for 0 becomes 1. The surface can thus hold
            // fewer samples than were asked for.
            samples = std::max(1, std::min(samples, GetGraphicsCaps().maxSamples));
            if (dim == kTexDimCUBE)
                return new RenderBufferCubeGLES30(format, width, height, samples);
            if (dim == kTexDim2D)
                return new RenderBufferGLES30(format, width, height, samples, 0);
            return nullptr;
        }
    }

    RenderSurfaceBase* GfxDeviceGLES30::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                                 int, int dim, int format, uint32_t createFlags)
    {
        if (!CheckMainThreadGLES("CreateRenderColorSurface"))
            return nullptr;
        RenderSurfaceGLES30* surface = nullptr;
        // A surface that is never used gets a dummy, which carries the size but isn't tied to the
        // texture passed in. FirstColorAttachment skips such dummies later.
        if (createFlags & kSurfaceCreateNeverUsed)
            surface = new DummyRenderSurfaceGLES30(width, height, true, false);
        else
        {
            // The sRGB flag takes precedence over the requested format: whatever format says, the
            // surface becomes GL_SRGB8_ALPHA8.
            const GLenum internal =
                (createFlags & kSurfaceCreateSRGB) ? GLenum(GL_SRGB8_ALPHA8) : RenderTextureFormatToGLES30(format);
            // Only single-sampled surfaces render straight into the texture. With 2 or more
            // samples the surface is a renderbuffer, and its pixels reach a texture only through a
            // resolve such as ResolveColorSurface.
            const bool asTexture = texture.IsValid() && samples < 2;
            surface = MakeSurface(texture, asTexture, width, height, samples, dim, internal);
            // Every level is defined from the start: a texture sampled with a mip filter and only level 0 is
            // incomplete and reads black.
            if (surface && asTexture && (createFlags & kSurfaceCreateMipmap))
            {
                // GenerateMipmap works on the texture bound to the active unit, so the texture is
                // bound to unit 0 first.
                SetTexture(kShaderFragment, 0, 0, texture, dim, std::numeric_limits<float>::infinity());
                gGL.GenerateMipmap(dim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
            }
        }
        // Surface is null here when the dimension was neither 2D nor cube; the null is passed on
        // to the caller.
        if (surface)
        {
            surface->colorSurface = true;
            surface->flags = createFlags;
        }
        return surface;
    }

    RenderSurfaceBase* GfxDeviceGLES30::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                                 int dim, int depthFormat, uint32_t createFlags)
    {
        if (!CheckMainThreadGLES("CreateRenderDepthSurface"))
            return nullptr;
        RenderSurfaceGLES30* surface = nullptr;
        const bool shadowMap = (createFlags & kSurfaceCreateShadowMap) != 0;
        // Depth format 0 means no depth buffer. The caller still gets a surface object with the
        // right size, so null is left to mean failure.
        if (depthFormat == 0 || (createFlags & kSurfaceCreateNeverUsed))
            surface = new DummyRenderSurfaceGLES30(width, height, false, false);
        else
        {
            // Shadow maps have a format mapping of their own because they are sampled with a depth
            // comparison, set up below, while other depth surfaces use the plain mapping.
            const GLenum internal =
                shadowMap ? ShadowMapDepthFormatToGLES30(depthFormat) : DepthFormatToGLES30(depthFormat);
            const bool asTexture = texture.IsValid() && samples < 2;
            surface = MakeSurface(texture, asTexture, width, height, samples, dim, internal);
            if (surface && asTexture && shadowMap)
            {
                const GLenum target = dim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
                SetTexture(kShaderFragment, 0, 0, texture, dim, std::numeric_limits<float>::infinity());
                // With comparison on, sampling yields the result of a test instead of the stored
                // depth. Under GL_LEQUAL a reference of 0.4 against a stored 0.6 gives 1, and 0.7
                // against 0.6 gives 0. These are parameters of the texture object, so it must be
                // the one bound by the call above.
                gGL.TexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
                gGL.TexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            }
        }
        if (surface)
        {
            surface->colorSurface = false;
            surface->flags = createFlags;
        }
        return surface;
    }

    // Undoes the separate read and draw bindings of the blits in this file. A null
    // m_CurrentFramebuffer stands for the back buffer, and binding GL_FRAMEBUFFER sets both the
    // read and the draw side. Read buffer selections are not touched.
    void GfxDeviceGLES30::RestoreCurrentTarget()
    {
        if (m_CurrentFramebuffer)
            gGL.BindFramebuffer(GL_FRAMEBUFFER, m_CurrentFramebuffer->name);
        else
            BindBackBufferFramebufferGLES30();
    }

    void GfxDeviceGLES30::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
    {
        if (!CheckMainThreadGLES("ResolveColorSurface"))
            return;
        if (source == nullptr || destination == nullptr)
            return;
        // Both framebuffers are looked up before anything is bound, so the lookups can't disturb
        // the two bindings the blit depends on.
        const GLuint from = ColorOnlyFramebuffer(source).name;
        const GLuint to = ColorOnlyFramebuffer(destination).name;
        gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, from);
        gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        // The destination's size is used for both rectangles. Nothing is scaled, and the
        // rectangles are equal, as a multisample resolve demands.
        gGL.BlitFramebuffer(0, 0, destination->width, destination->height, 0, 0, destination->width,
                            destination->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        RestoreCurrentTarget();
    }

    // The depth comes from the current target, or from the back buffer when none is set;
    // depthSurface is where it goes. The colour surface only completes the destination framebuffer
    // and receives no pixels, because the blit copies depth alone.
    void GfxDeviceGLES30::ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface)
    {
        if (!CheckMainThreadGLES("ResolveDepthIntoTexture"))
            return;
        if (depthSurface == nullptr)
            return;
        // The copy reads the bound target's depth: a clear waiting for it is made first.
        FlushPendingDepthClear();
        FramebufferKeyGLES30 key;
        key.count = 1;
        key.color[0] = AsSurface(colorSurface);
        key.depth = AsSurface(depthSurface);
        FramebufferGLES30& target = GetFramebufferCacheGLES30().GetOrCreate(key);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, target.name);
        // The read buffer is a property of the framebuffer bound for reading, so the target is
        // bound to both sides first and the source takes over the read side just after.
        gGL.ReadBuffer(GL_NONE);
        gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, m_CurrentFramebuffer ? m_CurrentFramebuffer->name : BackBufferName());
        gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target.name);
        // GL accepts only GL_NEAREST for depth blits, and the depth formats of the two
        // framebuffers have to match.
        gGL.BlitFramebuffer(0, 0, depthSurface->width, depthSurface->height, 0, 0, depthSurface->width,
                            depthSurface->height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        RestoreCurrentTarget();
    }

    // Reads 8-bit RGBA from the current target, or from the back buffer when there is none. The
    // caller provides width x height x 4 bytes; rows are tightly packed and come bottom row first,
    // as GL delivers them. False means that nothing was written.
    bool GfxDeviceGLES30::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
    {
        if (!CheckMainThreadGLES("CaptureScreenshot"))
            return false;
        if (rgba32 == nullptr || width <= 0 || height <= 0)
            return false;
        // Without this, a larger alignment left by other code would pad the rows: at 8, a row of 3
        // pixels takes 16 bytes instead of 12, and the read would run past the caller's buffer.
        gGL.PixelStorei(GL_PACK_ALIGNMENT, 1);
        if (m_CurrentFramebuffer)
        {
            const int index = FirstColorAttachment(*m_CurrentFramebuffer);
            const RenderSurfaceGLES30* color = index >= 0 ? m_CurrentFramebuffer->key.color[index] : nullptr;
            if (color == nullptr || !IsScreenshotFormat(color->GetInternalFormat()))
            {
                ErrorString("Active FBO is not compatible with screenshots");
                return false;
            }
            const GLenum readBuffer = GLenum(GL_COLOR_ATTACHMENT0 + index);
            // A single-sampled target is read directly, with no bind: the current framebuffer is
            // taken to be bound already.
            if (color->samples < 2)
            {
                gGL.ReadBuffer(readBuffer);
                gGL.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
                return true;
            }
            // ReadPixels can't read a multisampled framebuffer, so the samples are resolved first.
            // The copy reaches from the origin to the far corner of the wanted area, which lets
            // the read below keep the caller's x and y.
            ResolveIntoTemporary(m_CurrentFramebuffer->name, readBuffer, color->GetInternalFormat(), x + width,
                                 y + height);
            gGL.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
            gGL.BindFramebuffer(GL_FRAMEBUFFER, m_CurrentFramebuffer->name);
            return true;
        }
        // No framebuffer is current here, so the back buffer is the bound one, as the query
        // requires.
        if (!IsBackBufferMultisampled())
        {
            gGL.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
            return true;
        }
        ResolveIntoTemporary(BackBufferName(), BackBufferReadBuffer(), GetBackBufferColorFormatGLES30(), x + width,
                             y + height);
        gGL.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
        BindBackBufferFramebufferGLES30();
        // Must follow the bind above: it selects the read buffer of the framebuffer that is then
        // bound.
        gGL.ReadBuffer(BackBufferReadBuffer());
        return true;
    }

    // Rows go directly into the image when it is RGBA32 and exactly as wide as the area, for then
    // the tight rows of CaptureScreenshot match its layout. With width 256 and destY 10 the write
    // starts at byte 10 x 256 x 4 = 10240. In other cases the pixels pass through a temporary
    // buffer.
    bool GfxDeviceGLES30::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                                        int destY)
    {
        if (!CheckMainThreadGLES("ReadbackImage"))
            return false;
        if (!image.HasPixels() || width <= 0 || height <= 0)
            return false;
        // Straight into the image only where the rows fit it whole.
        if (image.GetFormat() == kTexFormatRGBA32 && destX == 0 && image.GetRowBytes() == width * 4 && destY >= 0 &&
            destY + height <= image.GetHeight())
            return CaptureScreenshot(x, y, width, height, image.GetImageData() + size_t(destY) * size_t(width) * 4);
        // The casts come before the products, as int would overflow for large areas: 32768 x 32768
        // x 4 is 2^32.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        const bool read = CaptureScreenshot(x, y, width, height, pixels.data());
        // After a failed read the image is left as it was, so the zeros of the temporary buffer
        // never reach it.
        if (read)
            BlitImageAt(image, destX, destY, ImageReference(width, height, width * 4, kTexFormatRGBA32, pixels.data()));
        return read;
    }

    void GfxDeviceGLES30::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase*, int x, int y, int width,
                                                int height)
    {
        if (!CheckMainThreadGLES("GrabIntoRenderTexture"))
            return;
        RenderSurfaceGLES30* destination = AsSurface(color);
        if (destination == nullptr)
            return;
        // ES 3 can't blit into a multisampled draw framebuffer, so such a destination is refused
        // before any binding changes.
        if (destination->samples >= 2)
        {
            ErrorString("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported");
            return;
        }
        const int sourceIndex = m_CurrentFramebuffer ? FirstColorAttachment(*m_CurrentFramebuffer) : -1;
        const RenderSurfaceGLES30* source = sourceIndex >= 0 ? m_CurrentFramebuffer->key.color[sourceIndex] : nullptr;
        const bool multisampled = m_CurrentFramebuffer ? source != nullptr && source->samples > 1
                                                       : IsBackBufferMultisampled();
        // The cheap path: one copy from the bound back buffer into the texture, with no
        // framebuffer switch and nothing to restore. It is closed to multisampled sources, which
        // CopyTexSubImage2D can't read.
        if (destination->GetKind() == kSurfaceTexture2DGLES30 && m_CurrentFramebuffer == nullptr && !multisampled)
        {
            SetTexture(kShaderFragment, 0, 0, destination->textureID, kTexDim2D,
                       std::numeric_limits<float>::infinity());
            gGL.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
            return;
        }
        // A current target without a real colour surface offers nothing to grab, and sourceIndex
        // is -1, which would give an invalid attachment below.
        if (m_CurrentFramebuffer && source == nullptr)
            return;
        FramebufferGLES30& target = ColorOnlyFramebuffer(destination);
        const GLuint sourceName = m_CurrentFramebuffer ? m_CurrentFramebuffer->name : BackBufferName();
        const GLenum readBuffer = m_CurrentFramebuffer ? GLenum(GL_COLOR_ATTACHMENT0 + sourceIndex) : BackBufferReadBuffer();
        const GLenum sourceFormat = source ? source->GetInternalFormat() : GetBackBufferColorFormatGLES30();
        // A surface is copied at its full size. The back buffer is copied only as far as the
        // wanted area's far corner.
        const int sourceWidth = source ? source->width : x + width;
        const int sourceHeight = source ? source->height : y + height;
        // A direct blit from a multisampled source needs equal formats and equal rectangles, and
        // the rectangles are equal only when x and y are 0. Other grabs go through a
        // single-sampled copy, from which the final blit may convert the format and move the area.
        if (sourceFormat != destination->GetInternalFormat() || x != 0 || y != 0)
        {
            ResolveIntoTemporary(sourceName, readBuffer, sourceFormat, sourceWidth, sourceHeight);
            gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target.name);
            DrawToColorAttachment0();
        }
        else
        {
            gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target.name);
            DrawToColorAttachment0();
            gGL.BindFramebuffer(GL_READ_FRAMEBUFFER, sourceName);
            gGL.ReadBuffer(readBuffer);
        }
        // Valid for both branches, since the temporary keeps the source's coordinates. A grab at
        // (32, 16) of 100 x 50 reads (32, 16) to (132, 66) and writes (0, 0) to (100, 50).
        gGL.BlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        RestoreCurrentTarget();
        // The branches above may have changed the read buffer of the source framebuffer, so it is
        // set again after the restore has bound that framebuffer.
        gGL.ReadBuffer(m_CurrentFramebuffer ? GLenum(GL_COLOR_ATTACHMENT0) : BackBufferReadBuffer());
    }
}
