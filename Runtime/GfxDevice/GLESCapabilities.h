#pragma once
// Filling the capability record from the OpenGL ES context: the optional entry points, the multisample
// probe, the common part both devices share (strings, GPU family, work-arounds) and the ES 2 set-up.

#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <string>

namespace Nerra
{
    struct GraphicsCaps;
    class GfxDevice;

    typedef bool (*GLExtensionQuery)(const char* name);

    // The ES 2 device's table of optional entry points.
    GLExtensionFunctions& GetGLES20ExtensionFunctions();

    // Queries, buffer mapping, program binaries, discard, map and draw buffers; each name is tried plain,
    // then with "KHR", "OES", "EXT" and "NV" where the driver may give it under any of them.
    void LoadBufferAndQueryEntryPoints(GLExtensionFunctions& table, GLEntryPointLookup lookup = &LookupGLEntryPoint);

    struct MultisampleSupport
    {
        bool apple = false;            // APPLE framebuffer multisample with its resolve
        bool renderToTexture = false;  // IMG or EXT multisampled render-to-texture
        GLenum maxSamplesEnum = 0;
    };
    MultisampleSupport ProbeMultisampleExtensions(GLExtensionFunctions& table,
                                                  GLEntryPointLookup lookup = &LookupGLEntryPoint,
                                                  GLExtensionQuery hasExtension = &HasGLExtension);

    // The first step of the ES 2 set-up: entry points (made the active table), multisampling, the common
    // part, then half floats, program binaries, uniform blocks off and the fragment precision.
    void InitGLES2ExtensionCapabilities(GraphicsCaps& caps);
    void InitCommonGLCapabilities(GraphicsCaps& caps);
    // The whole record for an OpenGL ES 2 device.
    void InitGLES20Capabilities(GraphicsCaps& caps);
    // The least record for an OpenGL ES 3 device: its entry points from the core functions, the common
    // part and the limits its state code reads.
    void InitGLES30Capabilities(GraphicsCaps& caps);

    // "OpenGL ES <digit>... <driver>": everything after the third space, else "n/a".
    std::string ParseGLDriverString(const char* version);
    // The physical memory rounded up to a power of two, divided by 4.
    float EstimateVideoMemoryMB(int physicalMemoryMB);

    // A framebuffer with an 8x8 16-bit depth renderbuffer, for asking whether a colour format can be
    // rendered into (each probe attaches a texture of its own). The framebuffer and renderbuffer bindings
    // are restored on destruction.
    class RenderFormatProbe
    {
    public:
        RenderFormatProbe();
        ~RenderFormatProbe();
        RenderFormatProbe(const RenderFormatProbe&) = delete;
        RenderFormatProbe& operator=(const RenderFormatProbe&) = delete;

        bool Probe(GLenum internalFormat, GLenum format, GLenum type);

    private:
        GLint m_SavedFramebuffer = 0;
        GLint m_SavedRenderbuffer = 0;
        GLuint m_Framebuffer = 0;
        GLuint m_Renderbuffer = 0;
    };
    bool ProbeRenderTextureFormat(RenderFormatProbe& probe, GLenum internalFormat, GLenum format, GLenum type);

    // GL_DEPTH_BITS of the bound framebuffer as the device's back-buffer depth code (0, 1 for 16 bits, 2).
    void ReadDefaultDepthBits(GfxDevice& device);
}
