/*
 * Runs the GL device against real offscreen framebuffers and reads the pixels back. The fixture
 * makes a headless context and a matching device for each test and destroys them in reverse order.
 * MakeTarget builds the textures and framebuffers, which each test then hands to the device under
 * a surface handle or a texture number and deletes itself at the end.
 */
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/Graphics/GfxDevice.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

using namespace Nerra;

namespace
{
    class GfxDeviceTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            std::string error;
            ASSERT_TRUE(CreateHeadlessGLContext(context, 8, 8, true, error)) << error;
            // The context may come back with major version 3 or another one, and the device has to
            // match what was really created.
            device.reset(context.majorVersion == 3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20());
        }
        void TearDown() override
        {
            // The device goes first, while the context its GL objects belong to still exists.
            device.reset();
            DestroyHeadlessGLContext(context);
        }

        // A framebuffer with a colour texture of the given size.
        GLuint MakeTarget(int w, int h, GLuint& texture)
        {
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            // The texture has a single level, and GL's default minifying filter expects mipmaps,
            // without which the texture would count as incomplete. Nearest sampling also keeps the
            // blit's colours unmixed.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            GLuint fb = 0;
            glGenFramebuffers(1, &fb);
            glBindFramebuffer(GL_FRAMEBUFFER, fb);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            // Only the texture is unbound. The new framebuffer stays bound on return, and the
            // caller has to delete both names.
            glBindTexture(GL_TEXTURE_2D, 0);
            return fb;
        }

        HeadlessGLContext context;
        std::unique_ptr<GfxDevice> device;
    };
}

TEST_F(GfxDeviceTest, ClearOfTheActiveSurfaceReadsBack)
{
    GLuint texture = 0;
    const GLuint fb = MakeTarget(16, 8, texture);
    RenderSurfaceHandle color = device->CreateColorSurfaceGLES(nullptr, texture, 0, 16, 8, true, 1);
    RenderSurfaceHandle depth = device->CreateDepthSurfaceGLES(nullptr, 0, 16, 8, true, 1);
    // The framebuffer is registered for this pair of surfaces before the pair becomes the back
    // buffer that Clear draws to.
    device->RegisterFramebufferGLES(color, depth, fb);
    device->SetBackBufferSurfaces(color, depth);
    EXPECT_EQ(device->GetBackBufferColor(), color);

    device->BeginFrame();
    const float rgba[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    device->Clear(kGfxClearColor | kGfxClearDepth, rgba, 1.f, 0);
    device->EndFrame();
    std::vector<uint8_t> pixels(16 * 8 * 4);
    ASSERT_TRUE(device->ReadPixels(0, 0, 16, 8, pixels.data()));
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153. The tolerance of 1 allows for rounding in
        // the driver.
        ASSERT_NEAR(pixels[i], 51, 1);
        ASSERT_NEAR(pixels[i + 1], 102, 1);
        ASSERT_NEAR(pixels[i + 2], 153, 1);
    }
    EXPECT_EQ(device->GetFrameStats().frameWords[0], 1u);
    EXPECT_EQ(device->GetFrameStats().frameWords[1], 1u);

    // Updating a surface in place keeps its handle.
    EXPECT_EQ(device->CreateColorSurfaceGLES(color, texture, 0, 4, 4, true, 1), color);
    // The handle leads to the updated record, so the new width shows without fetching anything
    // again.
    EXPECT_EQ(color->width, 4);
    device->DestroyColorSurfaceGLES(color);
    device->DestroyDepthSurfaceGLES(depth);
    // Destroying the surface also clears the device's reference to it, so no dangling handle is
    // left.
    EXPECT_EQ(device->GetBackBufferColor(), nullptr);
    glDeleteFramebuffers(1, &fb);
    glDeleteTextures(1, &texture);
}

TEST_F(GfxDeviceTest, BlitScalesATextureOverTheViewport)
{
    // A 2x1 source: red on the left, green on the right.
    GLuint source = 0;
    const GLuint sourceFB = MakeTarget(2, 1, source);
    // MakeTarget left the texture unbound, so it is bound again for the upload.
    glBindTexture(GL_TEXTURE_2D, source);
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);

    GLuint target = 0;
    const GLuint targetFB = MakeTarget(8, 4, target);
    // The blit draws into the bound framebuffer, and ReadPixels reads from it afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, targetFB);
    device->RegisterNativeTexture(5, source);
    EXPECT_EQ(device->GetNativeTexture(5), source);
    device->BlitTexture(5, 8, 4);
    std::vector<uint8_t> pixels(8 * 4 * 4);
    ASSERT_TRUE(device->ReadPixels(0, 0, 8, 4, pixels.data()));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const uint8_t* p = &pixels[(y * 8 + x) * 4];
            // Each source texel covers four columns. The centre of column 3 falls at 3.5 / 8 =
            // 0.44, in the red half, and that of column 4 at 0.56, in the green half.
            EXPECT_EQ(p[0], x < 4 ? 255 : 0) << x << "," << y;
            EXPECT_EQ(p[1], x < 4 ? 0 : 255) << x << "," << y;
        }
    // This removes just the number's link to the GL texture; the texture is deleted below.
    device->UnregisterNativeTexture(5);
    EXPECT_EQ(device->GetNativeTexture(5), 0u);
    glDeleteFramebuffers(1, &sourceFB);
    glDeleteFramebuffers(1, &targetFB);
    glDeleteTextures(1, &source);
    glDeleteTextures(1, &target);
}
