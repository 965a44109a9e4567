#pragma once
// The OpenGL ES 3 render surfaces (2D and cube textures, renderbuffers, cube renderbuffers and dummies
// without storage), the format tables, the framebuffer cache that gives every combination of surfaces and
// cube face one framebuffer object, the shell's back-buffer surfaces and the ES 3 start-up additions.
// Main thread only, with the device's context current.

#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <map>
#include <tuple>

namespace Nerra
{
    struct GraphicsCaps;

    enum RenderSurfaceKindGLES30
    {
        kSurfaceTexture2DGLES30 = 0,
        kSurfaceTextureCubeGLES30 = 1,
        kSurfaceRenderBufferGLES30 = 2,
        kSurfaceRenderBufferCubeGLES30 = 3,
        kSurfaceDummyGLES30 = 4,
    };

    // A surface of the ES 3 device. Its discard-pending flag asks that the attachment be invalidated the
    // next time a framebuffer holding it is bound.
    class RenderSurfaceGLES30 : public RenderSurfaceBase
    {
    public:
        RenderSurfaceGLES30(int kind, GLenum internalFormat, int width, int height, int samples);
        // Attach to the framebuffer bound to GL_FRAMEBUFFER.
        virtual void AttachColor(int attachmentIndex, int cubeFace) = 0;
        virtual void AttachDepth(int cubeFace) = 0;
        // The GL names become 0 without GL calls (the context is gone).
        virtual void Forget() {}

        int GetKind() const { return m_Kind; }
        GLenum GetInternalFormat() const { return m_InternalFormat; }
        bool IsDummy() const { return m_Kind == kSurfaceDummyGLES30; }

    protected:
        int m_Kind;
        GLenum m_InternalFormat;
    };

    class RenderTexture2DGLES30 : public RenderSurfaceGLES30
    {
    public:
        // Without wrapOnly the texture gets its GL name and level 0 storage; with it the object only
        // describes an existing texture and never deletes it.
        RenderTexture2DGLES30(TextureID texture, GLenum internalFormat, int width, int height, bool wrapOnly);
        ~RenderTexture2DGLES30() override;
        void AttachColor(int attachmentIndex, int cubeFace) override;
        void AttachDepth(int cubeFace) override;

    private:
        bool m_WrapOnly;
    };

    // Destroying it keeps the texture: a later cube surface of the same texture id finds it again.
    class RenderTextureCubeGLES30 : public RenderSurfaceGLES30
    {
    public:
        RenderTextureCubeGLES30(TextureID texture, GLenum internalFormat, int width, int height);
        void AttachColor(int attachmentIndex, int cubeFace) override;
        void AttachDepth(int cubeFace) override;
    };

    class RenderBufferGLES30 : public RenderSurfaceGLES30
    {
    public:
        // A non-zero existing name is wrapped (and never deleted); otherwise a renderbuffer is made with
        // storage.
        RenderBufferGLES30(GLenum internalFormat, int width, int height, int samples, GLuint existing);
        ~RenderBufferGLES30() override;
        void AttachColor(int attachmentIndex, int cubeFace) override;
        void AttachDepth(int cubeFace) override;
        void Forget() override { m_Name = 0; }
        GLuint GetName() const { return m_Name; }

    private:
        GLuint m_Name = 0;
        bool m_Owned = false;
    };

    class RenderBufferCubeGLES30 : public RenderSurfaceGLES30
    {
    public:
        RenderBufferCubeGLES30(GLenum internalFormat, int width, int height, int samples);
        ~RenderBufferCubeGLES30() override;
        void AttachColor(int attachmentIndex, int cubeFace) override;
        void AttachDepth(int cubeFace) override;
        void Forget() override;
        const RenderBufferGLES30* GetFace(int face) const { return m_Faces[face]; }

    private:
        RenderBufferGLES30* m_Faces[6] = {};
    };

    class DummyRenderSurfaceGLES30 : public RenderSurfaceGLES30
    {
    public:
        DummyRenderSurfaceGLES30(int width, int height, bool color, bool backBuffer);
        void AttachColor(int, int) override {}
        void AttachDepth(int) override {}
    };

    // Format tables: render texture format and depth codes to sized internal formats (0 for none).
    GLenum RenderTextureFormatToGLES30(int format);
    GLenum DepthFormatToGLES30(int depthFormat);
    GLenum ShadowMapDepthFormatToGLES30(int depthFormat);
    // The unsized format and type that allocate a sized internal format; (0, 0) outside the table.
    void GetGLES30ExternalFormat(GLenum internalFormat, GLenum& format, GLenum& type);
    // The sized colour format of the bound framebuffer from its bit counts, 0 when none fits.
    GLenum GetBackBufferColorFormatGLES30();

    struct FramebufferKeyGLES30
    {
        int count = 0;
        RenderSurfaceGLES30* color[4] = {};
        RenderSurfaceGLES30* depth = nullptr;
        int face = -1;
    };
    // By colour count, depth surface, cube face, then the colour surfaces in slot order.
    struct FramebufferKeyLess
    {
        bool operator()(const FramebufferKeyGLES30& a, const FramebufferKeyGLES30& b) const;
    };
    bool FramebufferKeyContains(const FramebufferKeyGLES30& key, const RenderSurfaceBase* surface);
    // Whether one of the key's colour slots holds a surface with storage.
    bool FramebufferKeyHasColor(const FramebufferKeyGLES30& key);

    struct FramebufferGLES30
    {
        GLuint name = 0;   // 0 is the system framebuffer
        FramebufferKeyGLES30 key;
        bool owned = true;   // false for a framebuffer the shell made: it is forgotten, never deleted
    };

    // Makes the framebuffer of the key: an existing name (not -1) is taken as it is; otherwise a new
    // framebuffer gets the attachments and is checked ("Framebuffer is not complete: %s").
    FramebufferGLES30* CreateFramebufferObject(const FramebufferKeyGLES30& key, int existingName);
    // The name of a framebuffer status ("COMPLETE", "INCOMPLETE_ATTACHMENT", ..., "unknown error").
    const char* FramebufferStatusName(GLenum status);
    // Binds for drawing: draw buffers of its colour slots; discard-pending attachments are invalidated.
    void BindFramebufferGLES30(FramebufferGLES30& framebuffer);

    class FramebufferCacheGLES30
    {
    public:
        FramebufferCacheGLES30() = default;
        ~FramebufferCacheGLES30() { Clear(); }
        FramebufferCacheGLES30(const FramebufferCacheGLES30&) = delete;
        FramebufferCacheGLES30& operator=(const FramebufferCacheGLES30&) = delete;

        FramebufferGLES30& GetOrCreate(const FramebufferKeyGLES30& key, int existingName = -1);
        RenderBufferGLES30& GetSharedRenderBuffer(GLenum internalFormat, int width, int height);
        FramebufferGLES30& GetForFormats(GLenum colorFormat, GLenum depthFormat, int width, int height);
        // Deletes every framebuffer whose key holds the surface; returns how many went.
        int RemoveSurface(const RenderSurfaceBase* surface);
        void Clear();
        // Drops everything without deleting GL objects.
        void Forget();
        size_t GetFramebufferCount() const { return m_Framebuffers.size(); }

    private:
        std::map<FramebufferKeyGLES30, FramebufferGLES30*, FramebufferKeyLess> m_Framebuffers;
        std::map<std::tuple<GLenum, int, int>, RenderBufferGLES30*> m_RenderBuffers;
    };

    // The process's cache, made on first use; released with the device.
    FramebufferCacheGLES30& GetFramebufferCacheGLES30();
    void ReleaseFramebufferCacheGLES30();

    // The shell's back buffer: its framebuffer (set by SetBackBufferFramebufferGLES30, else the system
    // framebuffer 0), bound with its colour draw buffer.
    void BindBackBufferFramebufferGLES30();
    FramebufferGLES30* GetBackBufferFramebufferGLES30();

    // The shell's own buffers as surfaces; an existing surface gives its texture id and is destroyed.
    RenderSurfaceBase* CreateBackBufferColorSurfaceGLES30(RenderSurfaceBase* existing, GLuint texture,
                                                          GLuint renderbuffer, int width, int height,
                                                          bool use32BitColor, int samples, bool isBackBuffer);
    RenderSurfaceBase* CreateBackBufferDepthSurfaceGLES30(RenderSurfaceBase* existing, GLuint texture,
                                                          GLuint renderbuffer, int width, int height,
                                                          bool use24BitDepth, int samples, bool isBackBuffer);
    void DestroyBackBufferColorSurfaceGLES30(RenderSurfaceBase* surface);
    void DestroyBackBufferDepthSurfaceGLES30(RenderSurfaceBase* surface);
    // Registers a framebuffer the shell made under (1 colour, depth); nothing is generated.
    FramebufferGLES30& GetFramebufferForSystemGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                                     GLuint framebuffer);
    // Finds or makes the framebuffer of (1 colour, depth), makes it the back buffer's and binds it.
    void SetBackBufferFramebufferGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    RenderSurfaceGLES30* CreateDummyColorSurfaceGLES30();
    RenderSurfaceGLES30* CreateDummyDepthSurfaceGLES30();

    // Start-up of the ES 3 capability record: the optional and core entry points of the device's table
    // (made the active one), then multisampling, attribute limit, half floats, binaries and GLSL ES 3.
    void LoadGLES30EntryPoints(GLExtensionFunctions& table);
    void InitGLES30CapsExtra(GraphicsCaps& caps);
}
