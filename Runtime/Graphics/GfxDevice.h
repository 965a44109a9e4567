#pragma once
// The least OpenGL ES graphics device: clear, frames and present, read-back, a texture blit and the
// render surfaces that wrap framebuffers, textures and renderbuffers owned by the shell.

#include <cstdint>
#include <unordered_map>

namespace Nerra
{
    enum GfxDeviceRenderer
    {
        kGfxRendererOpenGLES20 = 11,
        kGfxRendererOpenGLES30 = 17,
    };

    enum GfxClearFlags
    {
        kGfxClearColor = 1,
        kGfxClearDepth = 2,
        kGfxClearStencil = 4,
        kGfxClearAll = 7,
    };

    // An engine render surface around GL objects that someone else owns.
    struct RenderSurfaceGLES
    {
        bool     colorSurface = true;
        uint32_t textureID = 0;      // GL texture of a colour surface, 0 when it is a renderbuffer
        uint32_t buffer = 0;         // GL renderbuffer (colour or depth), 0 when none
        uint32_t framebuffer = 0;    // framebuffer registered for the surface
        int      width = 0;
        int      height = 0;
        int      samples = 1;
        bool     highPrecision = false;  // 32-bit colour or 24-bit depth
    };
    typedef RenderSurfaceGLES* RenderSurfaceHandle;

    struct GfxDepthState
    {
        bool depthWrite = false;
        int  depthFunc = 0;   // 0: always
    };

    // Frame statistics words that the shell copies into its frame record.
    struct GfxDeviceStats
    {
        uint32_t frameWords[4] = {};   // frames begun, ended, presented, clears
        uint32_t drawWords[10] = {};   // draw calls, batches, triangles, vertices ...
        bool     statsStarted = false;
        double   frameStartTime = 0.0;
    };

    class GfxDevice
    {
    public:
        explicit GfxDevice(GfxDeviceRenderer renderer) : m_Renderer(renderer) {}
        virtual ~GfxDevice();
        GfxDevice(const GfxDevice&) = delete;
        GfxDevice& operator=(const GfxDevice&) = delete;

        GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
        bool IsES3() const { return m_Renderer == kGfxRendererOpenGLES30; }

        void Finish();
        void BeginFrame();
        void EndFrame();
        void PresentFrame();
        bool IsInsideFrame() const { return m_InsideFrame; }
        bool IsValidState() const { return true; }
        bool HandleInvalidState() { return true; }
        void InvalidateState();
        void RestartFrameStats(double now);
        const GfxDeviceStats& GetFrameStats() const { return m_Stats; }

        void Clear(uint32_t flags, const float color[4], float depth, int stencil);
        const GfxDepthState* CreateDepthState(const GfxDepthState& desc);
        void SetDepthState(const GfxDepthState* state);

        // Render surfaces over the shell's GL objects; a non-null previous handle is updated in place.
        RenderSurfaceHandle CreateColorSurfaceGLES(RenderSurfaceHandle previous, uint32_t texture, uint32_t renderbuffer,
                                                   int width, int height, bool use32bitColor, int samples);
        RenderSurfaceHandle CreateDepthSurfaceGLES(RenderSurfaceHandle previous, uint32_t renderbuffer, int width,
                                                   int height, bool use24bitDepth, int samples);
        void DestroyColorSurfaceGLES(RenderSurfaceHandle surface);
        void DestroyDepthSurfaceGLES(RenderSurfaceHandle surface);
        void RegisterFramebufferGLES(RenderSurfaceHandle color, RenderSurfaceHandle depth, uint32_t framebuffer);
        // Binds the pair's framebuffer and sets the viewport to its size.
        void SetActiveRenderSurfacesGLES(RenderSurfaceHandle color, RenderSurfaceHandle depth);
        // The pair that the frame renders into when no other target is set.
        void SetBackBufferSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth);
        RenderSurfaceHandle GetBackBufferColor() const { return m_BackColor; }
        RenderSurfaceHandle GetBackBufferDepth() const { return m_BackDepth; }

        // Engine texture ids mapped to GL texture names.
        void RegisterNativeTexture(int textureID, uint32_t glName);
        void UnregisterNativeTexture(int textureID);
        uint32_t GetNativeTexture(int textureID) const;

        // Draws a registered texture over the whole viewport (0, 0, width, height) of the bound framebuffer.
        void BlitTexture(int textureID, int width, int height);

        // Reads RGBA pixels of the bound read framebuffer, bottom row first.
        bool ReadPixels(int x, int y, int width, int height, uint8_t* rgba);

    private:
        bool EnsureBlitProgram();

        GfxDeviceRenderer m_Renderer;
        bool m_InsideFrame = false;
        GfxDeviceStats m_Stats;
        RenderSurfaceHandle m_BackColor = nullptr;
        RenderSurfaceHandle m_BackDepth = nullptr;
        GfxDepthState m_DepthStates[4];
        int m_DepthStateCount = 0;
        const GfxDepthState* m_CurrentDepthState = nullptr;
        std::unordered_map<int, uint32_t> m_NativeTextures;
        uint32_t m_BlitProgram = 0;
        uint32_t m_BlitBuffer = 0;
        int m_BlitTextureLocation = -1;
    };

    class GfxDeviceGLES20 : public GfxDevice
    {
    public:
        GfxDeviceGLES20() : GfxDevice(kGfxRendererOpenGLES20) {}
    };

    class GfxDeviceGLES30 : public GfxDevice
    {
    public:
        GfxDeviceGLES30() : GfxDevice(kGfxRendererOpenGLES30) {}
    };

    // Both need the matching OpenGL ES context current.
    GfxDevice* CreateGfxDeviceGLES20();
    GfxDevice* CreateGfxDeviceGLES30();

    // How the device reaches the shell: device creation and presentation of a frame.
    struct GfxDeviceShellCalls
    {
        GfxDevice* (*createDevice)() = nullptr;
        void (*presentFrame)() = nullptr;
    };
    void SetGfxDeviceShellCalls(const GfxDeviceShellCalls& calls);

    GfxDevice& GetGfxDevice();
    bool IsGfxDevice();
    // Creates the device through the shell, installs it and answers whether one exists.
    bool InitializeGfxDevice();
    void DestroyGfxDevice();
}
