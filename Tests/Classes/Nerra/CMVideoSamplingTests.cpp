#include "Classes/Nerra/CMVideoSampling.h"
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

namespace
{
    std::vector<uint8_t> ReadTexture(uint32_t texture, int width, int height)
    {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }
}

// A BGRA frame reads back as the same colours whether the driver takes BGRA uploads or the frame is swapped
// to RGBA first; the extension is asked of the current context, so hiding it switches paths at once.
TEST(CMVideoSampling, FramesReadBackTheSameOnBothUploadPaths)
{
    Nerra::HeadlessGLContext context;
    std::string error;
    ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, 8, 8, false, error)) << error;
    Nerra::ResetGLExtensionCache();

    const uint8_t bgra[2 * 2 * 4] = {
        255, 0, 0, 255,   0, 255, 0, 255,   // blue, green
        0, 0, 255, 255,   10, 20, 30, 40,   // red, (r30 g20 b10 a40)
    };
    const uint8_t rgba[2 * 2 * 4] = {
        0, 0, 255, 255,   0, 255, 0, 255,
        255, 0, 0, 255,   30, 20, 10, 40,
    };
    for (bool hidden : {false, true})
    {
        SCOPED_TRACE(hidden ? "BGRA upload hidden" : "BGRA upload as the context has it");
        Nerra::SetHiddenGLExtensions(hidden ? std::vector<std::string>{"GL_EXT_texture_format_BGRA8888"}
                                            : std::vector<std::string>{});
        Nerra::CMVideoSampling sampling;
        Nerra::CMVideoSamplingInit(&sampling);
        const uint32_t texture = Nerra::CMVideoSamplingSampleFrame(&sampling, bgra, 2, 2);
        EXPECT_EQ(texture, Nerra::CMVideoSamplingCurrentTexture(&sampling));
        const std::vector<uint8_t> pixels = ReadTexture(texture, 2, 2);
        EXPECT_EQ(pixels, std::vector<uint8_t>(rgba, rgba + sizeof(rgba)));
        // The next frame goes to the other texture.
        EXPECT_NE(Nerra::CMVideoSamplingSampleFrame(&sampling, bgra, 2, 2), texture);
        Nerra::CMVideoSamplingRelease(&sampling);
    }
    Nerra::SetHiddenGLExtensions({});
    Nerra::DestroyHeadlessGLContext(context);
}
