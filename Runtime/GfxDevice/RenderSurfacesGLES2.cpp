/*
 * Manages the render targets of the GL ES 2 device: it makes and frees surfaces, caches one
 * framebuffer object per combination of surfaces and switches between them lazily.
 * SetRenderTargetsGLES2 only records the wanted target, and BindPendingRenderTargetsGLES2 later
 * binds it, applies the stored viewport and scissor and does any pending clear. All functions
 * share one state record, whose cache is keyed by surface addresses, so a surface must leave the
 * cache before its memory is freed. The context's own framebuffer has to be captured before
 * another one is bound, since it is found by asking GL what is bound.
 */
#include "Runtime/GfxDevice/RenderSurfacesGLES2.h"

#include "Runtime/GfxDevice/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>

namespace Nerra
{
    namespace
    {
        struct ModuleState
        {
            // Null before initialisation and after shutdown; code that needs it tests it first.
            GfxDevice* device = nullptr;
            // The target last asked for. It differs from bound while a switch is pending.
            RenderTargetBinding current;
            // The target last bound through BindPendingRenderTargetsGLES2, whose surfaces hold the
            // discard flags read at the next switch.
            RenderTargetBinding bound;
            // The back buffer's binding, also its key in the cache.
            RenderTargetBinding defaults;
            RenderSurfaceGLES2 backColor;
            RenderSurfaceGLES2 backDepth;
            // Surfaces with neither texture nor renderbuffer. They fill a slot in a cache key
            // where a resolve has nothing to attach.
            RenderSurfaceGLES2 emptyColor;
            RenderSurfaceGLES2 emptyDepth;
            // The keys hold raw surface addresses, so a new surface at a freed address would match
            // an old entry if that entry were left in.
            std::map<RenderTargetBinding, GLuint> cache;
            // Framebuffers the shell registered: they are its own, never deleted here.
            std::set<GLuint> shellFramebuffers;
            // Viewport and scissor are kept here so that they can be set again after a framebuffer
            // switch.
            int viewport[4] = {};
            int scissor[4] = {};
            bool defaultCaptured = false;
            // False while a switch is pending; GL still has the earlier framebuffer then.
            bool boundIsCurrent = true;
            int backBufferFormat = 0;
            // Not always 0: some platforms, such as iOS, draw to a framebuffer object that the
            // application made.
            GLuint defaultFramebuffer = 0;
        };

        ModuleState& State()
        {
            static ModuleState state;
            return state;
        }

        const float kNoBias = std::numeric_limits<float>::infinity();

        // These are colour-surface format codes. Depth surfaces store a depth code in the same
        // field, where 2 means 24 bits, so this test is not meant for them.
        bool IsDepthFormat(int format) { return format == 1 || format == 3; }

        GLint CurrentFramebuffer()
        {
            GLint framebuffer = 0;
            gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
            return framebuffer;
        }

        // Uses mip 0 and face -1. The cache compares those fields too, so a lookup with face 0
        // does not find an entry made here.
        RenderTargetBinding MakeBinding(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth)
        {
            RenderTargetBinding binding;
            binding.color[0] = color;
            binding.depth = depth;
            binding.count = 1;
            binding.mipLevel = 0;
            binding.face = -1;
            return binding;
        }

        // surface must not be null, since a null would match an empty depth slot.
        bool Names(const RenderTargetBinding& binding, const RenderSurfaceGLES2* surface)
        {
            if (binding.depth == surface)
                return true;
            for (int i = 0; i < binding.count && i < 4; ++i)
                if (binding.color[i] == surface)
                    return true;
            return false;
        }

        // Every cached framebuffer naming the surface leaves the cache; those the device made are emptied and
        // deleted, while the shell's own and the back buffer's stay for their owner.
        void EraseFramebuffersNaming(const RenderSurfaceGLES2* surface)
        {
            ModuleState& state = State();
            for (auto it = state.cache.begin(); it != state.cache.end();)
            {
                if (!Names(it->first, surface))
                {
                    ++it;
                    continue;
                }
                // The three tests leave out name 0, the back buffer's framebuffer and those the
                // shell registered; their entries still go.
                const GLuint framebuffer = it->second;
                if (framebuffer != 0 && framebuffer != state.defaultFramebuffer &&
                    state.shellFramebuffers.count(framebuffer) == 0)
                {
                    const GLuint previous = GLuint(CurrentFramebuffer());
                    gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                    for (int i = 0; i < it->first.count && i < 4; ++i)
                        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_2D, 0, 0);
                    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
                    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
                    // Puts back what was bound before. If that is the framebuffer about to be
                    // deleted, the back buffer's takes its place, because GL would fall back to 0,
                    // which need not be the back buffer.
                    gGL.BindFramebuffer(GL_FRAMEBUFFER, previous == framebuffer ? state.defaultFramebuffer : previous);
                    gGL.DeleteFramebuffers(1, &framebuffer);
                }
                // erase answers the next entry, which keeps the loop valid while it removes.
                it = state.cache.erase(it);
            }
        }

        const char* FramebufferStatusName(GLenum status)
        {
            switch (status)
            {
                case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
                case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
                case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS: return "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS";
                case GL_FRAMEBUFFER_UNSUPPORTED: return "GL_FRAMEBUFFER_UNSUPPORTED";
                case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
                default: return "unknown status";
            }
        }

        // A hit answers the name and leaves GL's binding alone, while a miss builds a framebuffer
        // and leaves it bound. Callers therefore cannot rely on what is bound afterwards and must
        // save the previous binding beforehand if they need it.
        GLuint GetOrCreateFramebuffer(const RenderTargetBinding& binding)
        {
            ModuleState& state = State();
            // The back buffer is normally found here, because initialisation and capture put its
            // entry in.
            const auto found = state.cache.find(binding);
            if (found != state.cache.end())
                return found->second;
            const GraphicsCaps& caps = GetGraphicsCaps();
            GLuint framebuffer = 0;
            gGL.GenFramebuffers(1, &framebuffer);
            gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            // Slots start as GL_NONE, so a null surface between two others leaves a gap and does
            // not shift the later attachments.
            GLenum drawBuffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
            const int count = std::clamp(int(binding.count), 0, 4);
            for (int i = 0; i < count; ++i)
            {
                const RenderSurfaceGLES2* surface = binding.color[i];
                const GLenum attachment = GLenum(GL_COLOR_ATTACHMENT0 + i);
                if (surface == nullptr)
                    continue;
                drawBuffers[i] = attachment;
                const GLuint texture = TextureIdMap::QueryNativeTexture(surface->textureID);
                // A depth-format colour entry comes here even if it has a texture. With no
                // renderbuffer either, nothing is attached and the slot's draw buffer is switched
                // off, which is how a depth-only target works.
                if (texture == 0 || IsDepthFormat(surface->format))
                {
                    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, surface->buffer);
                    if (surface->buffer == 0)
                        drawBuffers[i] = GL_NONE;
                }
                else if (surface->dim == kTexDimCUBE)
                {
                    // Face -1, the value for no face, becomes 0, the positive X side.
                    const int face = std::clamp(int(binding.face), 0, 5);
                    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                                             texture, binding.mipLevel);
                }
                else if (surface->samples > 1 && caps.hasMSAARenderToTexture && gGLExt->FramebufferTexture2DMultisample)
                    gGLExt->FramebufferTexture2DMultisample(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture,
                                                            binding.mipLevel, surface->samples);
                else
                    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, binding.mipLevel);
            }
            // Draw buffers are state of the framebuffer object, so setting them once while it is
            // bound is enough for later binds.
            if (caps.hasDrawBuffers && gGLExt->DrawBuffers && count > 0)
                gGLExt->DrawBuffers(count, drawBuffers);

            const RenderSurfaceGLES2* depth = binding.depth;
            const GLuint depthTexture = depth ? TextureIdMap::QueryNativeTexture(depth->textureID) : 0;
            if (depthTexture)
            {
                gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
                // The stencil attachment shares the depth texture, and only when the texture
                // really has stencil bits. Otherwise 0 is attached, which means none.
                const bool stencil = caps.hasPackedDepthStencil && caps.hasStencilInDepthTexture && depth->stencil;
                gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, stencil ? depthTexture : 0,
                                         0);
            }
            else
            {
                // Without a depth surface this is 0, and both attachments stay empty.
                const GLuint buffer = depth ? depth->buffer : 0;
                gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffer);
                const bool stencil = caps.hasPackedDepthStencil && depth && depth->stencil;
                gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil ? buffer : 0);
            }
            // An incomplete framebuffer is logged and cached all the same, so the message comes
            // once per binding and not on each switch.
            const GLenum status = gGL.CheckFramebufferStatus(GL_FRAMEBUFFER);
            if (status != GL_FRAMEBUFFER_COMPLETE)
                ErrorStringMsg("Framebuffer is not complete: %s", FramebufferStatusName(status));
            state.cache.emplace(binding, framebuffer);
            return framebuffer;
        }

        void BindFramebufferOf(const RenderTargetBinding& binding)
        {
            ModuleState& state = State();
            gGL.BindFramebuffer(GL_FRAMEBUFFER, GetOrCreateFramebuffer(binding));
            // The setters only store their values while a switch is pending, so both are sent to
            // GL here.
            gGL.Viewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
            gGL.Scissor(state.scissor[0], state.scissor[1], state.scissor[2], state.scissor[3]);
        }

        void DiscardAttachmentsGLES2(bool color, bool depth, GLenum target)
        {
            if (!GetGraphicsCaps().hasDiscardFramebuffer || gGLExt->DiscardFramebuffer == nullptr || (!color && !depth))
                return;
            ModuleState& state = State();
            GLenum attachments[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            // The discard extension names the attachments of framebuffer 0 differently from those
            // of a framebuffer object. A back buffer drawn through a nonzero framebuffer keeps the
            // object names.
            const RenderSurfaceGLES2* color0 = state.current.color[0];
            if (color0 && color0->backBuffer && CurrentFramebuffer() == 0)
            {
                attachments[0] = GL_COLOR_EXT;
                attachments[1] = GL_DEPTH_EXT;
                attachments[2] = GL_STENCIL_EXT;
            }
            // The order of the array matters: the first entry alone is colour, and the two from
            // index 1 are depth and stencil.
            if (color && depth)
                gGLExt->DiscardFramebuffer(target, 3, attachments);
            else if (color)
                gGLExt->DiscardFramebuffer(target, 1, attachments);
            else
                gGLExt->DiscardFramebuffer(target, 2, attachments + 1);
        }

        // Fills a new or reused record; samples are capped by the capability record (at least 1).
        void FillSurface(RenderSurfaceGLES2& surface, TextureID texture, GLuint renderbuffer, int width, int height,
                         uint32_t flags, int samples, bool color)
        {
            // Leaves format, dim and stencil to the callers, since a reused record may still hold
            // earlier values.
            surface.textureID = texture;
            surface.buffer = renderbuffer;
            surface.width = width;
            surface.height = height;
            surface.flags = flags;
            surface.colorSurface = color;
            surface.backBuffer = false;
            surface.shouldDiscard = false;
            surface.shouldClear = false;
            // With a limit of 4, asking for 8 gives 4 and asking for 0 gives 1. A limit reported
            // as 0 counts as 1.
            surface.samples = std::max(1, std::min(samples, std::max(GetGraphicsCaps().maxSamples, 1)));
        }

        // Allocates for the renderbuffer that is bound, so callers bind theirs first.
        void MultisampleOrPlainStorage(GLenum internalFormat, int width, int height, int samples)
        {
            const GraphicsCaps& caps = GetGraphicsCaps();
            if (samples > 1 && caps.hasMultisampleRenderbuffers && gGLExt->RenderbufferStorageMultisample)
                gGLExt->RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
            else
                gGL.RenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
        }

        // The texture calls that follow act on the bound texture, so this has to come before them.
        // It does nothing without a device.
        void BindOnUnit0(TextureID texture, int dim)
        {
            if (State().device)
                State().device->SetTexture(kShaderFragment, 0, 0, texture, dim, kNoBias);
        }

        // The reused surface's texture id, or a new one, mapped to the shell's GL texture.
        TextureID ExternalTextureID(const RenderSurfaceGLES2* reuse, GLuint texture)
        {
            TextureID id = reuse ? reuse->textureID : TextureID();
            if (!id.IsValid() && State().device)
                id = State().device->CreateTextureID();
            // A reused id is pointed at the new GL name, so code that holds the id reaches the new
            // texture.
            TextureIdMap::UpdateTexture(id, texture);
            return id;
        }

        // Resolves the framebuffer bound on entry into the destination's texture. Reading and
        // drawing use separate binding points during this, so callers that go on using the
        // framebuffer bind it again.
        void ResolveMultisampleGLES2(RenderSurfaceGLES2* destination)
        {
            if (!GetGraphicsCaps().hasAppleMSAAResolve || gGLExt->ResolveMultisampleFramebufferAPPLE == nullptr)
                return;
            ModuleState& state = State();
            // The flag is cleared along with the discard so that the next target switch does not
            // repeat it.
            if (state.bound.depth && state.bound.depth->shouldDiscard)
            {
                DiscardAttachmentsGLES2(false, true, GL_FRAMEBUFFER);
                state.bound.depth->shouldDiscard = false;
            }
            // Read before GetOrCreateFramebuffer, which binds a new framebuffer on a miss and
            // would hide the source.
            const GLint previous = CurrentFramebuffer();
            const GLuint target = GetOrCreateFramebuffer(MakeBinding(destination ? destination : &state.emptyColor,
                                                                     &state.emptyDepth));
            gGL.BindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, target);
            gGL.BindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, GLuint(previous));
            gGLExt->ResolveMultisampleFramebufferAPPLE();
            DiscardAttachmentsGLES2(true, false, GL_FRAMEBUFFER);
            if (state.bound.color[0])
                state.bound.color[0]->shouldDiscard = false;
        }
    }

    RenderTargetBinding::RenderTargetBinding()
    {
        // Zeroes the padding as well as the fields: the comparisons below look at raw bytes, and
        // stray padding would make equal bindings differ.
        std::memset(this, 0, sizeof(*this));
        face = -1;
    }

    bool RenderTargetBinding::operator==(const RenderTargetBinding& other) const
    {
        return std::memcmp(this, &other, sizeof(*this)) == 0;
    }

    bool RenderTargetBinding::operator<(const RenderTargetBinding& other) const
    {
        // The order means nothing in itself and follows surface addresses, but it is consistent,
        // which is all std::map needs.
        return std::memcmp(this, &other, sizeof(*this)) < 0;
    }

    void InitBackBufferSurfacesGLES2(GfxDevice& device)
    {
        ModuleState& state = State();
        state.device = &device;
        state.cache.clear();
        state.shellFramebuffers.clear();
        state.backColor = RenderSurfaceGLES2();
        state.backColor.backBuffer = true;
        state.backColor.colorSurface = true;
        state.backColor.samples = 1;
        state.backDepth = RenderSurfaceGLES2();
        state.backDepth.backBuffer = true;
        state.backDepth.colorSurface = false;
        state.backDepth.samples = 1;
        state.emptyColor = RenderSurfaceGLES2();
        state.emptyDepth = RenderSurfaceGLES2();
        state.emptyDepth.colorSurface = false;
        // The key points at the two static surfaces. Their addresses do not change, so later code
        // overwrites their contents and leaves the pointers as they are.
        state.defaults = MakeBinding(&state.backColor, &state.backDepth);
        state.current = state.bound = state.defaults;
        state.boundIsCurrent = true;
        state.defaultCaptured = false;
        state.defaultFramebuffer = 0;
        state.backBufferFormat = 0;
        std::fill(state.viewport, state.viewport + 4, 0);
        std::fill(state.scissor, state.scissor + 4, 0);
        // Name 0 stands in until CaptureDefaultFramebufferGLES2 replaces it with the real one.
        state.cache.emplace(state.defaults, 0u);
        device.SetBackBufferColorSurface(&state.backColor);
        device.SetBackBufferDepthSurface(&state.backDepth);
    }

    void ShutdownRenderTargetsGLES2()
    {
        ModuleState& state = State();
        state.device = nullptr;
        state.cache.clear();
        state.shellFramebuffers.clear();
        // Returning to the defaults drops pointers to surfaces that may be freed after this.
        state.current = state.bound = state.defaults;
        state.boundIsCurrent = true;
        // Makes the next capture ask GL again.
        state.defaultCaptured = false;
    }

    RenderSurfaceGLES2* CreateColorSurfaceGLES2(TextureID texture, GLuint renderbuffer, int width, int height, int dim,
                                                uint32_t flags, int format, int samples)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        // The range is tested before the array is indexed. A refused format answers null before
        // anything is allocated.
        if (!caps.hasRenderToTexture || format < 0 || format >= kCapsRenderTextureFormatCount ||
            !caps.supportsRenderTextureFormat[format])
            return nullptr;
        RenderSurfaceGLES2* surface = new RenderSurfaceGLES2();
        FillSurface(*surface, texture, renderbuffer, width, height, flags, samples, true);
        surface->format = format;
        surface->dim = dim;
        // Makes the GL name now; otherwise the lookup further down would answer 0 and the colour
        // would go to a renderbuffer instead of the texture.
        if (texture.IsValid() && renderbuffer == 0)
            GetOrCreateGLTextureName(texture);
        // Depth formats get no colour storage. The record only fills the colour slot of a
        // depth-only target.
        if (IsDepthFormat(format))
            return surface;

        // ES 2 wants the internal format equal to the pixel format, so one value serves as both in
        // TexImage2D.
        GLenum glFormat = 0, glType = 0;
        switch (format)
        {
            case 0: glFormat = GL_RGBA, glType = GL_UNSIGNED_BYTE; break;
            // The half-float type comes from the capabilities because the ES 2 extension and ES 3
            // give it different enum values.
            case 2: glFormat = GL_RGBA, glType = caps.halfFloatType; break;
            case 4: glFormat = GL_RGB, glType = GL_UNSIGNED_SHORT_5_6_5; break;
            case 5: glFormat = GL_RGBA, glType = GL_UNSIGNED_SHORT_4_4_4_4; break;
            case 6: glFormat = GL_RGBA, glType = GL_UNSIGNED_SHORT_5_5_5_1; break;
            case 11: glFormat = GL_RGBA, glType = GL_FLOAT; break;
            case 12: glFormat = GL_RG_EXT, glType = GL_FLOAT; break;
            case 13: glFormat = GL_RG_EXT, glType = caps.halfFloatType; break;
            case 14: glFormat = GL_RED_EXT, glType = GL_FLOAT; break;
            case 15: glFormat = GL_RED_EXT, glType = caps.halfFloatType; break;
            case 16: glFormat = GL_RED_EXT, glType = GL_UNSIGNED_BYTE; break;
            default: break;
        }
        // Without the sRGB extension the context cannot render into an sRGB texture: the surface stores
        // its colour as written rather than leave the framebuffer incomplete.
        if ((flags & kSurfaceCreateSRGB) && format == 0 && HasGLExtension("GL_EXT_sRGB"))
            glFormat = GL_SRGB_ALPHA_EXT, glType = GL_UNSIGNED_BYTE;

        const GLuint name = TextureIdMap::QueryNativeTexture(texture);
        if (name)
            BindOnUnit0(texture, dim);
        if (name && dim == kTexDimCUBE)
        {
            // A cube map is complete only when its six faces have storage of the same size and
            // format.
            for (int face = 0; face < 6; ++face)
                gGL.TexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GLint(glFormat), width, height, 0,
                               glFormat, glType, nullptr);
        }
        else if (name == 0)
        {
            // Without a texture the colour lives in a renderbuffer.
            const GLenum internal = format == 0 ? GL_RGBA8_OES : format == 4 ? GL_RGB565 : 0;
            gGL.GenRenderbuffers(1, &surface->buffer);
            gGL.BindRenderbuffer(GL_RENDERBUFFER, surface->buffer);
            MultisampleOrPlainStorage(internal, width, height, surface->samples);
            return surface;
        }
        else
        {
            // A new texture's default minification filter reads mipmaps, so with level 0 alone it
            // would be incomplete. Clamping is also what ES 2 requires of sizes that are not
            // powers of two.
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gGL.TexImage2D(GL_TEXTURE_2D, 0, GLint(glFormat), width, height, 0, glFormat, glType, nullptr);
        }
        // The image has no content yet; this call gives the smaller levels their storage.
        if (flags & kSurfaceCreateMipmap)
            gGL.GenerateMipmap(dim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
        return surface;
    }

    // A texture, a renderbuffer or neither can carry the depth. Only the renderbuffer path uses
    // the sized internal format; the texture is specified with the unsized one.
    RenderSurfaceGLES2* CreateDepthSurfaceGLES2(TextureID texture, GLuint renderbuffer, int width, int height,
                                                uint32_t flags, int depthCode, int samples)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        if (!caps.hasRenderToTexture)
            return nullptr;
        RenderSurfaceGLES2* surface = new RenderSurfaceGLES2();
        FillSurface(*surface, texture, renderbuffer, width, height, flags, samples, false);
        surface->format = depthCode;
        if (texture.IsValid() && renderbuffer == 0)
            GetOrCreateGLTextureName(texture);

        GLenum internal, format, type;
        // Code 2 asks for 24 bits: packed with stencil if available, else 24 bits without stencil,
        // else 16 bits like the other codes. The stencil flag is set only in the first case, and
        // framebuffer creation relies on it.
        if (depthCode == 2 && caps.hasPackedDepthStencil)
        {
            internal = GL_DEPTH24_STENCIL8_OES, format = GL_DEPTH_STENCIL_OES, type = GL_UNSIGNED_INT_24_8_OES;
            surface->stencil = true;
        }
        else if (depthCode == 2 && caps.has24BitDepth)
            internal = GL_DEPTH_COMPONENT24_OES, format = GL_DEPTH_COMPONENT, type = GL_UNSIGNED_INT;
        else
        {
            internal = caps.hasNonLinearDepth ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
            format = GL_DEPTH_COMPONENT, type = GL_UNSIGNED_SHORT;
        }
        if (TextureIdMap::QueryNativeTexture(texture))
        {
            BindOnUnit0(texture, kTexDim2D);
            gGL.TexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, type, nullptr);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            if (flags & kSurfaceCreateShadowMap)
            {
                // Makes a shadow sampler return the result of comparing the reference depth with
                // the stored one, passing when it is less or equal.
                gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_EXT, GL_COMPARE_REF_TO_TEXTURE_EXT);
                gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_EXT, GL_LEQUAL);
            }
            BindOnUnit0(TextureID(), kTexDim2D);
        }
        else if (depthCode != 0)
        {
            gGL.GenRenderbuffers(1, &surface->buffer);
            gGL.BindRenderbuffer(GL_RENDERBUFFER, surface->buffer);
            MultisampleOrPlainStorage(internal, width, height, surface->samples);
        }
        return surface;
    }

    // The steps run in a fixed order: cached framebuffers go first, then the active target is
    // moved off the surface, and only then are the renderbuffer and the record freed. The caller's
    // pointer is set to null at the end, but stays untouched when the surface is a back buffer.
    void DestroySurfaceGLES2(RenderSurfaceGLES2*& surface)
    {
        ModuleState& state = State();
        if (surface == nullptr || surface->backBuffer || surface == &state.backColor || surface == &state.backDepth)
            return;
        if (surface->textureID.IsValid() && state.device)
            state.device->DeleteTexture(surface->textureID);
        EraseFramebuffersNaming(surface);
        // Remembered now, because current is replaced before the second test.
        const bool inCurrent = Names(state.current, surface);
        if (inCurrent)
        {
            ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
            state.current = state.defaults;
        }
        if (inCurrent || Names(state.bound, surface))
        {
            // Bound is reset before the bind because BindPendingRenderTargetsGLES2 takes the
            // previous colour surface from it and could generate mipmaps for the one being
            // destroyed.
            state.bound = state.defaults;
            state.boundIsCurrent = false;
            // Binds at once instead of leaving the switch pending, so GL no longer draws to the
            // surface when its renderbuffer is deleted.
            BindPendingRenderTargetsGLES2();
        }
        if (surface->buffer)
            gGL.DeleteRenderbuffers(1, &surface->buffer);
        delete surface;
        surface = nullptr;
    }

    // Answers false when the target is already the wanted one, and true when a switch was
    // recorded. No framebuffer is bound here, so several changes before a draw cost one bind.
    bool SetRenderTargetsGLES2(int count, RenderSurfaceGLES2* const* colors, RenderSurfaceGLES2* depth, int mipLevel,
                               int face)
    {
        ModuleState& state = State();
        RenderTargetBinding binding;
        binding.count = std::clamp(count, 0, 4);
        // Slots past count stay null from the constructor, so they cannot upset the byte
        // comparison.
        for (int i = 0; i < binding.count; ++i)
            binding.color[i] = colors ? colors[i] : nullptr;
        binding.depth = depth;
        binding.mipLevel = mipLevel;
        binding.face = face;
        if (binding == state.current)
            return false;
        if (state.device)
            state.device->GetFrameStats().AddRenderTargetChange();
        // Must run while the context's own framebuffer is still bound, thus before the first
        // switch.
        CaptureDefaultFramebufferGLES2();
        bool discardColor = false, discardDepth = false;
        // The swap reads the flag and clears it in one step, so a request is used once.
        if (RenderSurfaceGLES2* color0 = state.bound.color[0])
            std::swap(discardColor, color0->shouldDiscard);
        if (RenderSurfaceGLES2* boundDepth = state.bound.depth)
            std::swap(discardDepth, boundDepth->shouldDiscard);
        // Discard works on the framebuffer bound in GL, and the helper looks at current to choose
        // attachment names. Both still describe the old target here, so this stays ahead of the
        // assignment below.
        DiscardAttachmentsGLES2(discardColor, discardDepth, GL_FRAMEBUFFER);
        state.current = binding;
        state.boundIsCurrent = false;
        return true;
    }

    void BindPendingRenderTargetsGLES2()
    {
        ModuleState& state = State();
        if (state.boundIsCurrent)
            return;
        // Set before the work, so that a nested call, for instance from the device's Clear, would
        // return at once.
        state.boundIsCurrent = true;
        // Saved before bound is overwritten; the mipmap step at the end needs the target being
        // left.
        RenderSurfaceGLES2* previousColor = state.bound.color[0];
        state.bound = state.current;
        CaptureDefaultFramebufferGLES2();
        BindFramebufferOf(state.current);

        RenderSurfaceGLES2* color0 = state.current.color[0];
        RenderSurfaceGLES2* depth = state.current.depth;
        // The flags are taken down even if the capability below rules the clear out, so an old
        // request does not act on a later bind.
        bool clearColor = false, clearDepth = false;
        if (color0)
            std::swap(clearColor, color0->shouldClear);
        if (depth)
            std::swap(clearDepth, depth->shouldClear);
        if ((clearColor || clearDepth) && state.device && GetGraphicsCaps().clearDiscardedSurfaceOnBind)
        {
            // Opaque black, the farthest depth and stencil 0.
            const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            const uint32_t flags = (clearColor ? kGfxClearColor : 0) | (clearDepth ? kGfxClearDepthStencil : 0);
            state.device->Clear(flags, black, 1.0f, 0);
        }
        // Both flags are needed: one gives the texture a mip chain, the other asks for it to be
        // refreshed after rendering. It happens only when the colour surface changes, so going
        // from one mip or face to another of the same surface does not trigger it.
        const uint32_t autoMips = kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips;
        if (previousColor && previousColor != color0 && (previousColor->flags & autoMips) == autoMips &&
            TextureIdMap::QueryNativeTexture(previousColor->textureID))
        {
            BindOnUnit0(previousColor->textureID, previousColor->dim);
            gGL.GenerateMipmap(previousColor->dim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
        }
    }

    // The resolve reads the framebuffer bound in GL; source is only checked. It must therefore
    // belong to the bound target when this is called.
    void ResolveColorSurfaceGLES2(RenderSurfaceGLES2* source, RenderSurfaceGLES2* destination)
    {
        if (source == nullptr || destination == nullptr || !source->colorSurface || !destination->colorSurface)
        {
            WarningString("RenderTexture: Resolving non-color surfaces.");
            return;
        }
        // The multisampled source has to live in a renderbuffer and the destination in a texture.
        if (TextureIdMap::QueryNativeTexture(destination->textureID) == 0 || source->buffer == 0)
        {
            WarningString("RenderTexture: Resolving NULL buffers.");
            return;
        }
        ResolveMultisampleGLES2(destination);
    }

    // Only sets flags. The discard is issued when the target is switched or resolved, and the
    // clear is considered at the surface's next bind.
    void DiscardSurfaceContentsGLES2(RenderSurfaceGLES2* surface)
    {
        if (surface == nullptr)
            return;
        ModuleState& state = State();
        // Only colour slot 0 counts as active; a surface in slots 1-3 gets the clear flag alone.
        const bool active = surface->colorSurface ? surface == state.current.color[0] : surface == state.current.depth;
        surface->shouldDiscard = active && GetGraphicsCaps().hasDiscardFramebuffer;
        surface->shouldClear = true;
    }

    RenderSurfaceGLES2* GetActiveColorSurfaceGLES2() { return State().current.color[0]; }
    RenderSurfaceGLES2* GetActiveDepthSurfaceGLES2() { return State().current.depth; }
    RenderSurfaceGLES2* GetBackBufferColorSurfaceGLES2() { return &State().backColor; }
    RenderSurfaceGLES2* GetBackBufferDepthSurfaceGLES2() { return &State().backDepth; }

    // The back buffer, a missing colour surface and a depth-only target all answer the format
    // found when the back buffer was captured.
    int GetActiveColorFormatGLES2()
    {
        // A depth-only target's colour entry only stands in for the missing colour surface.
        const RenderSurfaceGLES2* color = State().current.color[0];
        return color && !color->backBuffer && !IsDepthFormat(color->format) ? color->format : State().backBufferFormat;
    }

    bool ActiveTargetHasColorGLES2()
    {
        // False only for a depth-format surface that is not the back buffer; an empty colour slot
        // counts as having colour.
        const RenderSurfaceGLES2* color = State().current.color[0];
        return !(color && !color->backBuffer && IsDepthFormat(color->format));
    }

    bool ActiveTargetIsMultisampledGLES2()
    {
        const RenderSurfaceGLES2* color = State().current.color[0];
        return color && color->samples > 1;
    }

    void SetViewportGLES2(int x, int y, int width, int height)
    {
        ModuleState& state = State();
        state.viewport[0] = x, state.viewport[1] = y, state.viewport[2] = width, state.viewport[3] = height;
        // While a switch is pending GL still has the old framebuffer, so the values are only
        // stored and reach GL with the bind.
        if (state.boundIsCurrent)
            gGL.Viewport(x, y, width, height);
    }

    void SetScissorGLES2(int x, int y, int width, int height)
    {
        ModuleState& state = State();
        state.scissor[0] = x, state.scissor[1] = y, state.scissor[2] = width, state.scissor[3] = height;
        if (state.boundIsCurrent)
            gGL.Scissor(x, y, width, height);
    }

    // Moves to the back buffer without going through SetRenderTargetsGLES2, so pending discards
    // are not issued and no target change is counted. The bind itself waits for
    // BindPendingRenderTargetsGLES2.
    void BeginFrameTargetsGLES2(bool clear)
    {
        ModuleState& state = State();
        state.backColor.shouldClear = clear;
        state.backDepth.shouldClear = clear;
        state.current = state.defaults;
        state.boundIsCurrent = false;
    }

    void DiscardBackBufferDepthGLES2()
    {
        ModuleState& state = State();
        // Without this test the depth of some other bound target would be thrown away.
        if (state.bound.depth == &state.backDepth)
            DiscardAttachmentsGLES2(false, true, GL_FRAMEBUFFER);
    }

    // Does its work once until initialisation or shutdown resets the flag. It trusts that whatever
    // is bound at that moment is the context's own framebuffer.
    void CaptureDefaultFramebufferGLES2()
    {
        ModuleState& state = State();
        if (state.defaultCaptured)
            return;
        state.defaultCaptured = true;
        state.defaultFramebuffer = GLuint(CurrentFramebuffer());
        GLint bits[4] = {};
        gGL.GetIntegerv(GL_RED_BITS, &bits[0]);
        gGL.GetIntegerv(GL_GREEN_BITS, &bits[1]);
        gGL.GetIntegerv(GL_BLUE_BITS, &bits[2]);
        gGL.GetIntegerv(GL_ALPHA_BITS, &bits[3]);
        const auto is = [&](int r, int g, int b, int a) { return bits[0] == r && bits[1] == g && bits[2] == b && bits[3] == a; };
        // Maps channel bits to the colour format codes: 5, 6, 5, 0 gives code 4, and a layout not
        // listed, such as 8, 8, 8, 8, gives 0.
        state.backBufferFormat = is(4, 4, 4, 4) ? 5 : is(5, 6, 5, 0) ? 4 : is(5, 5, 5, 1) ? 6 : 0;
        // Replaces the entry of name 0 made at initialisation.
        state.cache[state.defaults] = state.defaultFramebuffer;
        // Has to happen while the default framebuffer is bound.
        if (state.device)
            ReadDefaultDepthBits(*state.device);
    }

    // Copies part of the active target into the destination's texture, which must already have
    // storage, since the copy only fills existing pixels.
    void GrabIntoRenderTextureGLES2(RenderSurfaceGLES2* destination, int x, int y, int width, int height)
    {
        if (destination == nullptr || destination->backBuffer)
            return;
        ModuleState& state = State();
        const GLint previous = CurrentFramebuffer();
        RenderSurfaceGLES2* temporary = nullptr;
        const RenderSurfaceGLES2* color0 = state.current.color[0];
        if (color0 && color0->samples > 1 && GetGraphicsCaps().hasAppleMSAAResolve)
        {
            // A resolve covers the whole surface, so it can write straight to the destination only
            // for a full-size grab. A 256x256 piece of a 1024x768 target goes through a temporary
            // surface first.
            if (x == 0 && y == 0 && width == color0->width && height == color0->height)
            {
                ResolveMultisampleGLES2(destination);
                // The resolve leaves reading and drawing on different framebuffers; this puts both
                // back on the original one.
                gGL.BindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
                return;
            }
            temporary = ResolveActiveTargetForReadGLES2();
        }
        BindOnUnit0(destination->textureID, kTexDim2D);
        gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gGL.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        // Without a temporary the binding was not changed, and this call does nothing.
        RestoreFramebufferGLES2(GLuint(previous), temporary);
    }

    // Null means there was nothing to resolve or no temporary could be made. Otherwise the
    // temporary's framebuffer is left bound for reading, and the caller must hand the surface to
    // RestoreFramebufferGLES2 with the framebuffer name it saved before this call.
    RenderSurfaceGLES2* ResolveActiveTargetForReadGLES2()
    {
        ModuleState& state = State();
        const RenderSurfaceGLES2* color0 = state.current.color[0];
        if (color0 == nullptr || color0->samples < 2 || !GetGraphicsCaps().hasAppleMSAAResolve || !state.device)
            return nullptr;
        RenderSurfaceGLES2* temporary = CreateColorSurfaceGLES2(state.device->CreateTextureID(), 0, color0->width,
                                                                color0->height, kTexDim2D, 0, color0->format, 1);
        if (temporary == nullptr)
            return nullptr;
        ResolveMultisampleGLES2(temporary);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, GetOrCreateFramebuffer(MakeBinding(temporary, &state.emptyDepth)));
        return temporary;
    }

    void RestoreFramebufferGLES2(GLuint framebuffer, RenderSurfaceGLES2* temporary)
    {
        if (temporary == nullptr)
            return;
        // Bound again before the temporary is destroyed, so its framebuffer is no longer in use
        // when it is deleted.
        gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        DestroySurfaceGLES2(temporary);
    }

    namespace
    {
        // A shell surface that goes or is filled anew leaves every cached framebuffer naming it: a later
        // surface made at the same address would otherwise find a framebuffer of other attachments, or one
        // the shell has deleted.
        void ForgetExternalSurface(RenderSurfaceGLES2* surface)
        {
            ModuleState& state = State();
            EraseFramebuffersNaming(surface);
            if (Names(state.current, surface))
                state.current = state.defaults;
            // If only current named the surface, a switch was pending already and the flag needs
            // no change. The bind is left for later, unlike in DestroySurfaceGLES2.
            if (Names(state.bound, surface))
            {
                state.bound = state.defaults;
                state.boundIsCurrent = false;
            }
        }
    }

    RenderSurfaceGLES2* CreateExternalColorSurfaceGLES2(RenderSurfaceGLES2* reuse, GLuint texture, GLuint renderbuffer,
                                                        int width, int height, bool use32bitColor, int samples,
                                                        bool isBackBuffer)
    {
        // Format 0 is 32-bit colour and 4 is 5-6-5. Support is tested before the reused surface is
        // touched, so a refusal leaves it as it was.
        const int format = use32bitColor ? 0 : 4;
        if (!GetGraphicsCaps().supportsRenderTextureFormat[format])
            return nullptr;
        if (reuse)
            ForgetExternalSurface(reuse);
        RenderSurfaceGLES2* surface = reuse ? reuse : new RenderSurfaceGLES2();
        // The id is worked out from the reused record before FillSurface overwrites it.
        FillSurface(*surface, ExternalTextureID(reuse, texture), renderbuffer, width, height, 0, samples, true);
        surface->format = format;
        surface->dim = kTexDim2D;
        surface->backBuffer = isBackBuffer;
        return surface;
    }

    RenderSurfaceGLES2* CreateExternalDepthSurfaceGLES2(RenderSurfaceGLES2* reuse, GLuint texture, GLuint renderbuffer,
                                                        int width, int height, bool use24bitDepth, int samples,
                                                        bool isBackBuffer)
    {
        if (reuse)
            ForgetExternalSurface(reuse);
        RenderSurfaceGLES2* surface = reuse ? reuse : new RenderSurfaceGLES2();
        FillSurface(*surface, ExternalTextureID(reuse, texture), renderbuffer, width, height, 0, samples, false);
        // Depth code 2 is 24 bits and 1 is 16 bits.
        surface->format = use24bitDepth ? 2 : 1;
        surface->stencil = use24bitDepth && GetGraphicsCaps().hasPackedDepthStencil;
        surface->backBuffer = isBackBuffer;
        return surface;
    }

    // Frees the record only; the GL texture and renderbuffer are not deleted here.
    void DestroyExternalSurfaceGLES2(RenderSurfaceGLES2* surface)
    {
        ModuleState& state = State();
        if (surface == nullptr || surface == &state.backColor || surface == &state.backDepth)
            return;
        ForgetExternalSurface(surface);
        delete surface;
    }

    void RegisterExternalFramebufferGLES2(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth, GLuint framebuffer)
    {
        ModuleState& state = State();
        // A later request for the same pair at mip 0 and face -1 finds this name and does not
        // build a framebuffer. An existing entry for the pair is replaced.
        state.cache[MakeBinding(color, depth)] = framebuffer;
        if (framebuffer != 0)
            state.shellFramebuffers.insert(framebuffer);
    }

    void SetBackBufferSurfacesGLES2(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth)
    {
        ModuleState& state = State();
        // Copies the contents into the static surface, so the pointers held by the device and by
        // defaults stay good.
        if (color)
            state.backColor = *color;
        if (depth)
            state.backDepth = *depth;
        // The copies carry the shell's flags, so these are set again afterwards.
        state.backColor.backBuffer = state.backDepth.backBuffer = true;
        state.backColor.colorSurface = true;
        state.backDepth.colorSurface = false;
        // Looks the pair up by the shell's own pointers, which finds a framebuffer registered for
        // them; without one, a new framebuffer is built from their attachments.
        const GLuint framebuffer = GetOrCreateFramebuffer(MakeBinding(color, depth));
        state.cache[state.defaults] = framebuffer;
        state.defaultFramebuffer = framebuffer;
        // Marks the default as known, or the next capture would replace it with whatever is bound
        // then.
        state.defaultCaptured = true;
        state.backColor.shouldClear = state.backDepth.shouldClear = true;
        state.current = state.defaults;
        state.boundIsCurrent = false;
    }

    // Drops the records without deleting any framebuffer in GL.
    void ClearFramebufferCacheGLES2()
    {
        ModuleState& state = State();
        state.cache.clear();
        state.shellFramebuffers.clear();
        // The back buffer's framebuffer is the context's own: it survives.
        state.cache.emplace(state.defaults, state.defaultFramebuffer);
    }

    // Includes the back buffer's entry, so the answer is 1 right after initialisation.
    size_t GetFramebufferCacheSizeGLES2() { return State().cache.size(); }

    // Answers 0 until the default framebuffer has been captured or set by the shell.
    GLuint GetDefaultFramebufferName() { return State().defaultFramebuffer; }
}
