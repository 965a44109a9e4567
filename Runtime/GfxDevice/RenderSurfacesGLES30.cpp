/*
 * Creates the ES 3 render surfaces (textures, renderbuffers, cube variants and storage-free
 * dummies) and combines them into framebuffer objects cached by their attachments. A
 * FramebufferKeyGLES30 names colour surfaces, depth surface and cube face; the cache returns the
 * framebuffer for that key or has CreateFramebufferObject build one, with each surface attaching
 * itself. BindFramebufferGLES30 then makes it current, sets the draw buffers and spends pending
 * discards. The cache slot and the back-buffer framebuffer pointer are process-wide and refer to
 * the same objects, so a surface has to leave the cache before it is deleted. Format translation
 * tables, back-buffer wrapping and loading of the ES 3 entry points complete it.
 */
#include "Runtime/GfxDevice/RenderSurfacesGLES30.h"

#include "Runtime/GfxDevice/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ProgramBinaryCacheGLES.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace Nerra
{
    namespace
    {
        const float kNoBias = std::numeric_limits<float>::infinity();

        // Never destroyed, like the program caches: a device destroyed at exit still releases into it.
        std::unique_ptr<FramebufferCacheGLES30>& CacheSlot()
        {
            // The heap-allocated slot is leaked on purpose; a plain static unique_ptr would be
            // destroyed during exit, possibly before the last user. Returning a reference lets
            // callers fill, test and reset the slot itself.
            static auto* cache = new std::unique_ptr<FramebufferCacheGLES30>();
            return *cache;
        }

        // Does not own what it points to: the framebuffer belongs to the cache, and
        // DeleteFramebuffer nulls this pointer when that entry goes. Null makes
        // BindBackBufferFramebufferGLES30 fall back to framebuffer name 0.
        FramebufferGLES30*& BackBufferFramebuffer()
        {
            static FramebufferGLES30* framebuffer = nullptr;
            return framebuffer;
        }

        // Decides whether a depth surface is attached to the stencil point as well, so a new
        // packed format has to be added here or its stencil part stays unattached.
        bool IsPackedDepthStencil(GLenum format) { return format == GL_DEPTH24_STENCIL8 || format == GL_DEPTH32F_STENCIL8; }

        // The six face enums are consecutive in GL, so the face is a plain offset: 2 gives
        // POSITIVE_Y. Values outside 0 to 5 are clamped, so a face of -1 selects POSITIVE_X.
        GLenum CubeFaceTarget(int face) { return GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::clamp(face, 0, 5)); }

        // Works on the framebuffer bound at the time of the call, and attaches mip level 0. A
        // packed texture goes to both points, since attaching it to depth alone would leave the
        // framebuffer without stencil.
        void AttachTextureDepth(GLenum target, GLuint name, GLenum format)
        {
            gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, target, name, 0);
            if (IsPackedDepthStencil(format))
                gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, target, name, 0);
        }

        // Binds the texture on unit 0 through the device and allocates level 0 of each target.
        void AllocateTexture(TextureID texture, GLenum internalFormat, int width, int height, int dim,
                             const GLenum* targets, int targetCount)
        {
            // The id needs a GL name before it can be bound. Binding through the device rather
            // than straight through GL keeps the device's view of unit 0 in step with the real
            // binding that TexImage2D writes to.
            GetOrCreateGLTextureName(texture);
            if (IsGfxDevice())
                GetGfxDevice().SetTexture(kShaderFragment, 0, 0, texture, dim, kNoBias);
            GLenum format = 0, type = 0;
            // No pixels are uploaded, but ES 3 still checks that format and type fit the internal
            // format. A format absent from the table yields 0 and 0, which TexImage2D rejects.
            GetGLES30ExternalFormat(internalFormat, format, type);
            for (int i = 0; i < targetCount; ++i)
                gGL.TexImage2D(targets[i], 0, GLint(internalFormat), width, height, 0, format, type, nullptr);
        }

        // Expects the entry to be leaving the cache map, or the whole map to be cleared right
        // after, because the object is freed here.
        void DeleteFramebuffer(FramebufferGLES30* framebuffer)
        {
            // Clears the shared pointer before the object is freed, so that a later back-buffer
            // bind uses name 0 instead of reading freed memory.
            if (framebuffer == BackBufferFramebuffer())
                BackBufferFramebuffer() = nullptr;
            // A wrapped framebuffer has owned set to false and its GL name is left to whoever made
            // it. Name 0 is the system framebuffer or a name dropped by the cache's Forget.
            if (framebuffer->owned && framebuffer->name != 0)
                gGL.DeleteFramebuffers(1, &framebuffer->name);
            delete framebuffer;
        }

        // Both registering and selecting the back buffer build their key here, so the same surface
        // pair leads to the same cache entry. The casts are unchecked: both surfaces must be ES 3
        // surfaces or null.
        FramebufferKeyGLES30 BackBufferKey(RenderSurfaceBase* color, RenderSurfaceBase* depth)
        {
            FramebufferKeyGLES30 key;
            key.count = 1;
            key.color[0] = static_cast<RenderSurfaceGLES30*>(color);
            key.depth = static_cast<RenderSurfaceGLES30*>(depth);
            return key;
        }

        void DestroyBackBufferSurface(RenderSurfaceBase* surface);

        // The existing surface gives its texture id and goes; the texture name (or 0) is recorded under
        // the id; a texture is only described, a renderbuffer name is wrapped (0 makes one).
        RenderSurfaceBase* CreateBackBufferSurface(RenderSurfaceBase* existing, GLuint texture, GLuint renderbuffer,
                                                   int width, int height, GLenum format, int samples, bool color,
                                                   bool isBackBuffer)
        {
            // Read before the next line destroys the existing surface. Keeping the id means that
            // holders of it reach the new texture once the map is updated.
            const TextureID id = existing ? existing->textureID : GetGfxDevice().CreateTextureID();
            DestroyBackBufferSurface(existing);
            TextureIdMap::UpdateTexture(id, texture);
            RenderSurfaceGLES30* surface;
            // A texture is wrapped with wrapOnly set, so destroying the surface leaves the texture
            // alone; the sample count is not used on this path and the surface reports 1.
            if (texture != 0)
                surface = new RenderTexture2DGLES30(id, format, width, height, true);
            else
                surface = new RenderBufferGLES30(format, width, height, samples, renderbuffer);
            surface->textureID = id;
            surface->colorSurface = color;
            surface->backBuffer = isBackBuffer;
            return surface;
        }

        void DestroyBackBufferSurface(RenderSurfaceBase* surface)
        {
            if (surface == nullptr)
                return;
            // Through the device when it is the ES 3 one, so that its current target and back-buffer
            // slots let go of the surface too.
            if (IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES30)
            {
                GetGfxDevice().DestroyRenderSurface(surface);
                return;
            }
            // Tests the slot directly instead of calling GetFramebufferCacheGLES30, which would
            // create a cache just to search it. Removal comes before the delete because keys hold
            // raw pointers: a later surface at the same address would otherwise match a stale
            // framebuffer.
            if (CacheSlot())
                CacheSlot()->RemoveSurface(surface);
            delete surface;
        }
    }

    // Width, height, samples and colorSurface are members of the base, so they are assigned in the
    // body rather than initialised. Surfaces start out as non-colour; whoever creates a colour
    // surface must set the flag.
    RenderSurfaceGLES30::RenderSurfaceGLES30(int kind, GLenum internalFormat, int width, int height, int samples)
        : m_Kind(kind), m_InternalFormat(internalFormat)
    {
        this->width = width;
        this->height = height;
        this->samples = samples;
        colorSurface = false;
    }

    RenderTexture2DGLES30::RenderTexture2DGLES30(TextureID texture, GLenum internalFormat, int width, int height,
                                                 bool wrapOnly)
        : RenderSurfaceGLES30(kSurfaceTexture2DGLES30, internalFormat, width, height, 1), m_WrapOnly(wrapOnly)
    {
        textureID = texture;
        // With wrapOnly the GL texture already exists elsewhere and must keep its contents, so no
        // storage is allocated.
        if (!wrapOnly)
        {
            const GLenum target = GL_TEXTURE_2D;
            AllocateTexture(texture, internalFormat, width, height, kTexDim2D, &target, 1);
        }
    }

    RenderTexture2DGLES30::~RenderTexture2DGLES30()
    {
        // A wrapped texture is not this surface's to delete. Without a device there is nobody to
        // delete through, so the texture is then left as it is.
        if (!m_WrapOnly && IsGfxDevice())
            GetGfxDevice().DeleteTexture(textureID);
    }

    // The unnamed parameter is the cube face, which a 2D texture ignores. The GL name is looked up
    // at attach time, so remapping the id later does not alter framebuffers that were already
    // built.
    void RenderTexture2DGLES30::AttachColor(int attachmentIndex, int)
    {
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + attachmentIndex), GL_TEXTURE_2D,
                                 TextureIdMap::QueryNativeTexture(textureID), 0);
    }

    void RenderTexture2DGLES30::AttachDepth(int)
    {
        AttachTextureDepth(GL_TEXTURE_2D, TextureIdMap::QueryNativeTexture(textureID), m_InternalFormat);
    }

    RenderTextureCubeGLES30::RenderTextureCubeGLES30(TextureID texture, GLenum internalFormat, int width, int height)
        : RenderSurfaceGLES30(kSurfaceTextureCubeGLES30, internalFormat, width, height, 1)
    {
        textureID = texture;
        // One image per face is needed: a cube texture with missing faces is incomplete and could
        // not serve as an attachment.
        GLenum targets[6];
        for (int face = 0; face < 6; ++face)
            targets[face] = CubeFaceTarget(face);
        AllocateTexture(texture, internalFormat, width, height, kTexDimCUBE, targets, 6);
    }

    void RenderTextureCubeGLES30::AttachColor(int attachmentIndex, int cubeFace)
    {
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + attachmentIndex),
                                 CubeFaceTarget(cubeFace), TextureIdMap::QueryNativeTexture(textureID), 0);
    }

    void RenderTextureCubeGLES30::AttachDepth(int cubeFace)
    {
        AttachTextureDepth(CubeFaceTarget(cubeFace), TextureIdMap::QueryNativeTexture(textureID), m_InternalFormat);
    }

    // A non-zero existing name is only wrapped: m_Owned is not set, no storage is made and the
    // destructor leaves the name alone. Passing 0 generates a renderbuffer, which is deleted with
    // the surface and stays bound after construction.
    RenderBufferGLES30::RenderBufferGLES30(GLenum internalFormat, int width, int height, int samples, GLuint existing)
        : RenderSurfaceGLES30(kSurfaceRenderBufferGLES30, internalFormat, width, height, samples), m_Name(existing)
    {
        if (existing != 0)
            return;
        m_Owned = true;
        gGL.GenRenderbuffers(1, &m_Name);
        gGL.BindRenderbuffer(GL_RENDERBUFFER, m_Name);
        // Samples of 0 and 1 both mean ordinary storage, and so does a missing multisample entry
        // point. With 4 samples and the entry point loaded, the multisample call is used.
        if (samples < 2 || gGLExt->RenderbufferStorageMultisample == nullptr)
            gGL.RenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
        else
            gGLExt->RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
    }

    RenderBufferGLES30::~RenderBufferGLES30()
    {
        if (m_Owned && m_Name != 0)
            gGL.DeleteRenderbuffers(1, &m_Name);
    }

    void RenderBufferGLES30::AttachColor(int attachmentIndex, int)
    {
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + attachmentIndex), GL_RENDERBUFFER,
                                    m_Name);
    }

    void RenderBufferGLES30::AttachDepth(int)
    {
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Name);
        if (IsPackedDepthStencil(m_InternalFormat))
            gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Name);
    }

    // A GL renderbuffer has no faces, so the cube is emulated with six separate renderbuffers,
    // each with its own storage. Attaching picks the one for the requested face, and the
    // destructor frees all six.
    RenderBufferCubeGLES30::RenderBufferCubeGLES30(GLenum internalFormat, int width, int height, int samples)
        : RenderSurfaceGLES30(kSurfaceRenderBufferCubeGLES30, internalFormat, width, height, samples)
    {
        for (RenderBufferGLES30*& face : m_Faces)
            face = new RenderBufferGLES30(internalFormat, width, height, samples, 0);
    }

    RenderBufferCubeGLES30::~RenderBufferCubeGLES30()
    {
        for (RenderBufferGLES30* face : m_Faces)
            delete face;
    }

    void RenderBufferCubeGLES30::AttachColor(int attachmentIndex, int cubeFace)
    {
        // An out-of-range face is clamped before indexing, so -1 uses the first buffer instead of
        // reading outside the array. The face passed on is ignored by the single renderbuffer.
        m_Faces[std::clamp(cubeFace, 0, 5)]->AttachColor(attachmentIndex, cubeFace);
    }

    void RenderBufferCubeGLES30::AttachDepth(int cubeFace) { m_Faces[std::clamp(cubeFace, 0, 5)]->AttachDepth(cubeFace); }

    void RenderBufferCubeGLES30::Forget()
    {
        for (RenderBufferGLES30* face : m_Faces)
            face->Forget();
    }

    // Has no GL storage, hence the internal format 0. CreateFramebufferObject skips such colour
    // surfaces when attaching, and FramebufferKeyHasColor does not count them.
    DummyRenderSurfaceGLES30::DummyRenderSurfaceGLES30(int width, int height, bool color, bool isBackBuffer)
        : RenderSurfaceGLES30(kSurfaceDummyGLES30, 0, width, height, 1)
    {
        colorSurface = color;
        backBuffer = isBackBuffer;
    }

    // The format number indexes the table directly, so the order of entries must follow the render
    // texture format values. Format 4 gives GL_RGB565; 1 and 3 hold 0, meaning no colour format,
    // as do negative values. Numbers from 20 up fall back to GL_RGBA8.
    GLenum RenderTextureFormatToGLES30(int format)
    {
        static const GLenum kFormats[20] = {
            GL_RGBA8, 0, GL_RGBA16F, 0, GL_RGB565, GL_RGBA4, GL_RGB5_A1, GL_RGBA8, GL_RGB10_A2, GL_R11F_G11F_B10F,
            GL_RGBA8, GL_RGBA32F, GL_RG32F, GL_RG16F, GL_R32F, GL_R16F, GL_R8, GL_RGBA32I, GL_RG32I, GL_R32I};
        if (format < 0)
            return 0;
        return format < 20 ? kFormats[format] : GL_RGBA8;
    }

    // Codes 1 and 2 both give the packed 24-bit depth with 8-bit stencil, so asking for 16 bits
    // still brings a stencil. Code 0 gives a stencil-only format, and other codes give 0.
    GLenum DepthFormatToGLES30(int depthFormat)
    {
        if (depthFormat == 0)
            return GL_STENCIL_INDEX8;
        return depthFormat == 1 || depthFormat == 2 ? GL_DEPTH24_STENCIL8 : 0;
    }

    // Unlike DepthFormatToGLES30 this keeps 16 and 24 bits apart and picks formats without
    // stencil. Code 0 and unknown codes return 0.
    GLenum ShadowMapDepthFormatToGLES30(int depthFormat)
    {
        return depthFormat == 1 ? GL_DEPTH_COMPONENT16 : depthFormat == 2 ? GL_DEPTH_COMPONENT24 : 0;
    }

    // Finds the client format and type that ES 3 accepts for a sized internal format by a linear
    // search. GL_RGB565, for example, gives GL_RGB with GL_UNSIGNED_SHORT_5_6_5.
    void GetGLES30ExternalFormat(GLenum internalFormat, GLenum& format, GLenum& type)
    {
        struct Entry
        {
            GLenum internal, format, type;
        };
        static const Entry kTable[] = {
            {GL_R8, GL_RED, GL_UNSIGNED_BYTE}, {GL_R8_SNORM, GL_RED, GL_BYTE},
            {GL_R16F, GL_RED, GL_HALF_FLOAT}, {GL_R32F, GL_RED, GL_FLOAT},
            {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE}, {GL_R8I, GL_RED_INTEGER, GL_BYTE},
            {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT}, {GL_R16I, GL_RED_INTEGER, GL_SHORT},
            {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT}, {GL_R32I, GL_RED_INTEGER, GL_INT},
            {GL_RG8, GL_RG, GL_UNSIGNED_BYTE}, {GL_RG8_SNORM, GL_RG, GL_BYTE},
            {GL_RG16F, GL_RG, GL_HALF_FLOAT}, {GL_RG32F, GL_RG, GL_FLOAT},
            {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE}, {GL_RG8I, GL_RG_INTEGER, GL_BYTE},
            {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT}, {GL_RG16I, GL_RG_INTEGER, GL_SHORT},
            {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT}, {GL_RG32I, GL_RG_INTEGER, GL_INT},
            {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE}, {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
            {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}, {GL_RGB8_SNORM, GL_RGB, GL_BYTE},
            {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
            {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV}, {GL_RGB16F, GL_RGB, GL_HALF_FLOAT},
            {GL_RGB32F, GL_RGB, GL_FLOAT}, {GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE},
            {GL_RGB8I, GL_RGB_INTEGER, GL_BYTE}, {GL_RGB16UI, GL_RGB_INTEGER, GL_UNSIGNED_SHORT},
            {GL_RGB16I, GL_RGB_INTEGER, GL_SHORT}, {GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT},
            {GL_RGB32I, GL_RGB_INTEGER, GL_INT},
            {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE}, {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
            {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE}, {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
            {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}, {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
            {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT}, {GL_RGBA32F, GL_RGBA, GL_FLOAT},
            {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE}, {GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE},
            {GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV},
            {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT}, {GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT},
            {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT}, {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT},
            {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
            {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
            {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
            {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
            {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
        };
        // Both outputs are cleared first, so a caller can recognise an unlisted format by the
        // zeros.
        format = type = 0;
        for (const Entry& entry : kTable)
        {
            if (entry.internal == internalFormat)
            {
                format = entry.format;
                type = entry.type;
                return;
            }
        }
    }

    // The bit counts describe the framebuffer bound at the time of the call, so the back buffer
    // must be bound for the result to be about it. All four counts must match exactly: 8, 8, 8, 0
    // gives GL_RGB8, while 10, 10, 10, 2 matches nothing and returns 0.
    GLenum GetBackBufferColorFormatGLES30()
    {
        GLint r = 0, g = 0, b = 0, a = 0;
        gGL.GetIntegerv(GL_RED_BITS, &r);
        gGL.GetIntegerv(GL_GREEN_BITS, &g);
        gGL.GetIntegerv(GL_BLUE_BITS, &b);
        gGL.GetIntegerv(GL_ALPHA_BITS, &a);
        struct Bits
        {
            GLint r, g, b, a;
            GLenum format;
        };
        static const Bits kFormats[] = {{4, 4, 4, 4, GL_RGBA4}, {5, 5, 5, 1, GL_RGB5_A1}, {5, 6, 5, 0, GL_RGB565},
                                        {8, 8, 8, 0, GL_RGB8}, {8, 8, 8, 8, GL_RGBA8}};
        for (const Bits& bits : kFormats)
            if (bits.r == r && bits.g == g && bits.b == b && bits.a == a)
                return bits.format;
        return 0;
    }

    // Gives the cache map a strict ordering; two keys are the same entry when neither sorts before
    // the other. Pointers go through std::less because the built-in < is unspecified for unrelated
    // objects.
    bool FramebufferKeyLess::operator()(const FramebufferKeyGLES30& a, const FramebufferKeyGLES30& b) const
    {
        if (a.count != b.count)
            return a.count < b.count;
        if (a.depth != b.depth)
            return std::less<const void*>()(a.depth, b.depth);
        if (a.face != b.face)
            return a.face < b.face;
        // All four slots are compared whatever the count is, so unused slots must hold the same
        // value in keys that are meant to match.
        for (int i = 0; i < 4; ++i)
            if (a.color[i] != b.color[i])
                return std::less<const void*>()(a.color[i], b.color[i]);
        return false;
    }

    bool FramebufferKeyContains(const FramebufferKeyGLES30& key, const RenderSurfaceBase* surface)
    {
        // Without this check a null surface would match every key that has no depth surface, and
        // RemoveSurface would then drop unrelated framebuffers.
        if (surface == nullptr)
            return false;
        for (int i = 0; i < std::clamp(key.count, 0, 4); ++i)
            if (key.color[i] == surface)
                return true;
        return key.depth == surface;
    }

    // Dummies do not count, so a key whose only colour is a dummy reports no colour. Slots at or
    // beyond the count are not examined.
    bool FramebufferKeyHasColor(const FramebufferKeyGLES30& key)
    {
        for (int i = 0; i < std::clamp(key.count, 0, 4); ++i)
            if (key.color[i] && !key.color[i]->IsDummy())
                return true;
        return false;
    }

    // The result is a static string, so the caller must not free it. The range check protects the
    // index; an incomplete status outside these nine values is reported as an unknown error.
    const char* FramebufferStatusName(GLenum status)
    {
        // 0x8CD5 .. 0x8CDD, "COMPLETE" first.
        static const char* const kNames[9] = {"COMPLETE", "INCOMPLETE_ATTACHMENT", "INCOMPLETE_MISSING_ATTACHMENT",
                                              "unknown error", "INCOMPLETE_DIMENSIONS", "unknown error",
                                              "unknown error", "unknown error", "UNSUPPORTED"};
        if (status < GL_FRAMEBUFFER_COMPLETE || status > GL_FRAMEBUFFER_UNSUPPORTED)
            return "unknown error";
        return kNames[status - GL_FRAMEBUFFER_COMPLETE];
    }

    // An existingName of -1 asks for a new GL framebuffer; other values, 0 included, are wrapped
    // as they are without binding or attaching anything. The caller takes ownership of the
    // returned object, which in practice is the cache.
    FramebufferGLES30* CreateFramebufferObject(const FramebufferKeyGLES30& key, int existingName)
    {
        FramebufferGLES30* framebuffer = new FramebufferGLES30();
        framebuffer->key = key;
        GLint previous = 0;
        gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        if (existingName != -1)
        {
            framebuffer->name = GLuint(existingName);
            framebuffer->owned = false;
            return framebuffer;
        }
        gGL.GenFramebuffers(1, &framebuffer->name);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer->name);
        // Each surface attaches itself to the framebuffer bound just above. The slot number is
        // kept as the attachment index, so an empty slot leaves a gap instead of shifting the
        // later ones down.
        for (int i = 0; i < std::clamp(key.count, 0, 4); ++i)
            if (key.color[i] && !key.color[i]->IsDummy())
                key.color[i]->AttachColor(i, key.face);
        if (key.depth)
            key.depth->AttachDepth(key.face);
        const GLenum status = gGL.CheckFramebufferStatus(GL_FRAMEBUFFER);
        // An incomplete framebuffer is only logged. It is still returned and cached, so the
        // message appears once per creation and not on each bind.
        if (status != GL_FRAMEBUFFER_COMPLETE)
            ErrorStringMsg("Framebuffer is not complete: %s", FramebufferStatusName(status));
        // Puts back the binding read at the start, so that building a framebuffer in the middle of
        // other work does not redirect the caller's rendering.
        gGL.BindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        return framebuffer;
    }

    // Makes the framebuffer current and tells the driver which old contents it need not load. The
    // shouldDiscard flags are used up here, so a discard affects one bind and has to be requested
    // again for the next.
    void BindFramebufferGLES30(FramebufferGLES30& framebuffer)
    {
        GLenum drawBuffers[4];
        // Room for the worst case: four colour attachments plus depth and stencil.
        GLenum invalidate[6];
        int drawCount = 0, invalidateCount = 0;
        const bool system = framebuffer.name == 0;
        FramebufferKeyGLES30& key = framebuffer.key;
        for (int slot = 0; slot < std::clamp(key.count, 0, 4); ++slot)
        {
            RenderSurfaceGLES30* surface = key.color[slot];
            if (surface == nullptr)
                continue;
            // GL names the buffers of framebuffer 0 differently from attachments: GL_BACK to draw
            // and GL_COLOR, GL_DEPTH or GL_STENCIL to invalidate. The wrong set for the bound
            // framebuffer is a GL error.
            drawBuffers[drawCount++] = system ? GL_BACK : GLenum(GL_COLOR_ATTACHMENT0 + slot);
            if (surface->shouldDiscard)
            {
                invalidate[invalidateCount++] = system ? GL_COLOR : GLenum(GL_COLOR_ATTACHMENT0 + slot);
                surface->shouldDiscard = false;
            }
        }
        if (key.depth && !key.depth->IsDummy() && key.depth->shouldDiscard)
        {
            invalidate[invalidateCount++] = system ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
            invalidate[invalidateCount++] = system ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
            key.depth->shouldDiscard = false;
        }
        gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer.name);
        // The system framebuffer takes only one draw buffer, GL_BACK.
        if (system)
            drawCount = std::min(drawCount, 1);
        if (drawCount > 0)
            gGL.DrawBuffers(drawCount, drawBuffers);
        else if (!system)
        {
            // With no colour surface in the key, drawing is explicitly directed to no colour
            // buffer, as in a depth-only pass.
            const GLenum none = GL_NONE;
            gGL.DrawBuffers(1, &none);
        }
        // Has to follow the bind, because invalidation acts on the currently bound framebuffer.
        if (invalidateCount > 0)
            gGL.InvalidateFramebuffer(GL_FRAMEBUFFER, invalidateCount, invalidate);
    }

    // The map owns the framebuffers through raw pointers, so a returned reference stays valid
    // while other entries come and go, until its own entry is removed. The existingName matters
    // only on a miss; a hit returns the stored framebuffer unchanged.
    FramebufferGLES30& FramebufferCacheGLES30::GetOrCreate(const FramebufferKeyGLES30& key, int existingName)
    {
        auto found = m_Framebuffers.find(key);
        if (found != m_Framebuffers.end())
            return *found->second;
        FramebufferGLES30* framebuffer = CreateFramebufferObject(key, existingName);
        m_Framebuffers.emplace(framebuffer->key, framebuffer);
        return *framebuffer;
    }

    // Buffers are single-sampled, owned by the cache and shared by all requests with the same
    // format and size. They are kept until Clear, so each distinct size adds storage until then.
    RenderBufferGLES30& FramebufferCacheGLES30::GetSharedRenderBuffer(GLenum internalFormat, int width, int height)
    {
        const auto key = std::make_tuple(internalFormat, width, height);
        auto found = m_RenderBuffers.find(key);
        if (found != m_RenderBuffers.end())
            return *found->second;
        RenderBufferGLES30* buffer = new RenderBufferGLES30(internalFormat, width, height, 1, 0);
        m_RenderBuffers.emplace(key, buffer);
        return *buffer;
    }

    // Builds a framebuffer from formats alone, leaving out the part whose format is 0. Shared
    // buffers keep their address, so repeating the same arguments produces an equal key and finds
    // the same framebuffer.
    FramebufferGLES30& FramebufferCacheGLES30::GetForFormats(GLenum colorFormat, GLenum depthFormat, int width,
                                                            int height)
    {
        FramebufferKeyGLES30 key;
        if (colorFormat != 0)
        {
            key.count = 1;
            key.color[0] = &GetSharedRenderBuffer(colorFormat, width, height);
        }
        if (depthFormat != 0)
            key.depth = &GetSharedRenderBuffer(depthFormat, width, height);
        return GetOrCreate(key);
    }

    // One surface may sit in several framebuffers, for instance one per cube face or depth
    // partner, so the whole map is scanned. The key compares addresses only and does not read the
    // surface. Returns how many framebuffers were deleted.
    int FramebufferCacheGLES30::RemoveSurface(const RenderSurfaceBase* surface)
    {
        std::vector<FramebufferGLES30*> doomed;
        for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
        {
            if (FramebufferKeyContains(it->first, surface))
            {
                doomed.push_back(it->second);
                // erase returns the next valid iterator, which is why the loop header does not
                // advance. Framebuffers are freed after the scan, when no map entry refers to them
                // any more.
                it = m_Framebuffers.erase(it);
            }
            else
                ++it;
        }
        for (FramebufferGLES30* framebuffer : doomed)
            DeleteFramebuffer(framebuffer);
        return int(doomed.size());
    }

    // Framebuffers go before the shared renderbuffers that their keys and attachments refer to. If
    // the back-buffer framebuffer is among them, DeleteFramebuffer also resets the shared pointer
    // to it.
    void FramebufferCacheGLES30::Clear()
    {
        for (auto& entry : m_Framebuffers)
            DeleteFramebuffer(entry.second);
        m_Framebuffers.clear();
        for (auto& entry : m_RenderBuffers)
            delete entry.second;
        m_RenderBuffers.clear();
    }

    // Frees the C++ objects without deleting GL framebuffers: a zeroed name makes
    // DeleteFramebuffer skip the GL call. The names must therefore be dropped before Clear runs.
    void FramebufferCacheGLES30::Forget()
    {
        for (auto& entry : m_Framebuffers)
            entry.second->name = 0;
        for (auto& entry : m_RenderBuffers)
            entry.second->Forget();
        Clear();
    }

    // Created on first use. A call after ReleaseFramebufferCacheGLES30 therefore starts a new,
    // empty cache, so references taken before the release must not be kept.
    FramebufferCacheGLES30& GetFramebufferCacheGLES30()
    {
        std::unique_ptr<FramebufferCacheGLES30>& cache = CacheSlot();
        if (!cache)
            cache.reset(new FramebufferCacheGLES30());
        return *cache;
    }

    void ReleaseFramebufferCacheGLES30()
    {
        CacheSlot().reset();
        // The framebuffer it pointed to belonged to the cache just destroyed.
        BackBufferFramebuffer() = nullptr;
    }

    // Bypasses BindFramebufferGLES30, so pending discard flags stay set. Name 0 draws to GL_BACK;
    // a framebuffer object standing in for the screen draws to its first colour attachment.
    void BindBackBufferFramebufferGLES30()
    {
        FramebufferGLES30* framebuffer = BackBufferFramebuffer();
        const GLuint name = framebuffer ? framebuffer->name : 0;
        gGL.BindFramebuffer(GL_FRAMEBUFFER, name);
        const GLenum drawBuffer = name == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0;
        gGL.DrawBuffers(1, &drawBuffer);
    }

    FramebufferGLES30* GetBackBufferFramebufferGLES30() { return BackBufferFramebuffer(); }

    RenderSurfaceBase* CreateBackBufferColorSurfaceGLES30(RenderSurfaceBase* existing, GLuint texture,
                                                          GLuint renderbuffer, int width, int height,
                                                          bool use32BitColor, int samples, bool isBackBuffer)
    {
        // The flag becomes a render texture format number: 0 gives GL_RGBA8 and 4 gives GL_RGB565.
        return CreateBackBufferSurface(existing, texture, renderbuffer, width, height,
                                       RenderTextureFormatToGLES30(use32BitColor ? 0 : 4), samples, true, isBackBuffer);
    }

    RenderSurfaceBase* CreateBackBufferDepthSurfaceGLES30(RenderSurfaceBase* existing, GLuint texture,
                                                          GLuint renderbuffer, int width, int height,
                                                          bool use24BitDepth, int samples, bool isBackBuffer)
    {
        return CreateBackBufferSurface(existing, texture, renderbuffer, width, height,
                                       DepthFormatToGLES30(use24BitDepth ? 2 : 1), samples, false, isBackBuffer);
    }

    void DestroyBackBufferColorSurfaceGLES30(RenderSurfaceBase* surface) { DestroyBackBufferSurface(surface); }

    void DestroyBackBufferDepthSurfaceGLES30(RenderSurfaceBase* surface) { DestroyBackBufferSurface(surface); }

    // Caches an already existing GL framebuffer under this surface pair without taking ownership
    // of its name. Register it before SetBackBufferFramebufferGLES30 is called with the same pair,
    // which then finds this entry.
    FramebufferGLES30& GetFramebufferForSystemGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                                     GLuint framebuffer)
    {
        return GetFramebufferCacheGLES30().GetOrCreate(BackBufferKey(color, depth), int(framebuffer));
    }

    // Remembers the framebuffer for the pair and binds it at once, so the current GL binding
    // changes. Removing either surface from the cache later resets the remembered pointer.
    void SetBackBufferFramebufferGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        BackBufferFramebuffer() = &GetFramebufferCacheGLES30().GetOrCreate(BackBufferKey(color, depth));
        BindBackBufferFramebufferGLES30();
    }

    RenderSurfaceGLES30* CreateDummyColorSurfaceGLES30() { return new DummyRenderSurfaceGLES30(0, 0, true, true); }

    RenderSurfaceGLES30* CreateDummyDepthSurfaceGLES30() { return new DummyRenderSurfaceGLES30(0, 0, false, true); }

    // The table is reset first, so pointers from an earlier load cannot survive. gGLExt keeps the
    // address of the table, which must therefore outlive all GL use.
    void LoadGLES30EntryPoints(GLExtensionFunctions& table)
    {
        table = GLExtensionFunctions();
        LoadGLExtensionEntryPoints(table);
        ResolveGLEntryPoint(table.GenQueries, &LookupGLEntryPoint, "glGenQueries");
        ResolveGLEntryPoint(table.DeleteQueries, &LookupGLEntryPoint, "glDeleteQueries");
        ResolveGLEntryPoint(table.BeginQuery, &LookupGLEntryPoint, "glBeginQuery");
        ResolveGLEntryPoint(table.EndQuery, &LookupGLEntryPoint, "glEndQuery");
        ResolveGLEntryPoint(table.GetQueryObjectuiv, &LookupGLEntryPoint, "glGetQueryObjectuiv");
        ResolveGLEntryPoint(table.GetProgramBinary, &LookupGLEntryPoint, "glGetProgramBinary");
        ResolveGLEntryPoint(table.ProgramBinary, &LookupGLEntryPoint, "glProgramBinary");
        ResolveGLEntryPoint(table.GetActiveUniformBlockiv, &LookupGLEntryPoint, "glGetActiveUniformBlockiv");
        ResolveGLEntryPoint(table.GetActiveUniformBlockName, &LookupGLEntryPoint, "glGetActiveUniformBlockName");
        ResolveGLEntryPoint(table.UniformBlockBinding, &LookupGLEntryPoint, "glUniformBlockBinding");
        ResolveGLEntryPoint(table.GetActiveUniformsiv, &LookupGLEntryPoint, "glGetActiveUniformsiv");
        ResolveGLEntryPoint(table.BindBufferBase, &LookupGLEntryPoint, "glBindBufferBase");
        ResolveGLEntryPoint(table.MapBufferRange, &LookupGLEntryPoint, "glMapBufferRange");
        ResolveGLEntryPoint(table.UnmapBuffer, &LookupGLEntryPoint, "glUnmapBuffer");
        ResolveGLEntryPoint(table.FlushMappedBufferRange, &LookupGLEntryPoint, "glFlushMappedBufferRange");
        ResolveGLEntryPoint(table.RenderbufferStorageMultisample, &LookupGLEntryPoint,
                            "glRenderbufferStorageMultisample");
        gGLExt = &table;
    }

    void InitGLES30CapsExtra(GraphicsCaps& caps)
    {
        // Static because gGLExt goes on pointing at it after this function returns. The entry
        // points are loaded before the capability setup that follows.
        static GLExtensionFunctions table;
        LoadGLES30EntryPoints(table);
        caps.hasMultisampleRenderbuffers = true;
        caps.maxSamplesEnum = GL_MAX_SAMPLES;
        InitCommonGLCapabilities(caps);
        // Applied after the common setup so that it limits the value left there: 16 becomes 11,
        // while 8 stays 8.
        caps.maxVertexAttribs = std::min(caps.maxVertexAttribs, 11);
        caps.halfFloatType = GL_HALF_FLOAT;
        caps.hasProgramBinary = InitProgramBinaryCache(caps);
        caps.generatesGLSLES3 = true;
    }
}
