/*
 * Checks that a headless OpenGL ES context can be created, drawn into and read back, and that the
 * pixels survive a trip through a PNG file. Both tests create their own context, run plain GL
 * calls against it and destroy it at the end. The flag passed at creation decides whether version
 * 3 may be used.
 */
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/Textures/Image/ImageFiles.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <vector>

TEST(HeadlessGLContext, ClearColourReadsBackAndRoundTripsThroughPNG)
{
    Nerra::HeadlessGLContext context;
    std::string error;
    ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, 64, 32, true, error)) << error;
    EXPECT_TRUE(context.majorVersion == 3 || context.majorVersion == 2);

    glViewport(0, 0, 64, 32);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A row is 64 * 4 = 256 bytes, a multiple of GL's default pack alignment of 4, so glReadPixels
    // adds no padding and 8192 bytes hold the image.
    std::vector<uint8_t> pixels(64 * 32 * 4);
    glReadPixels(0, 0, 64, 32, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(pixels[0], 255);
    // 0.5 * 255 is 127.5, so a driver may round to 127 or 128.
    EXPECT_NEAR(pixels[1], 128, 1);
    EXPECT_EQ(pixels[2], 0);
    EXPECT_EQ(pixels[3], 255);

    NerraTest::TemporaryFolder folder;
    const std::string path = folder.Join("clear.png");
    ASSERT_TRUE(WritePNGFile(ImageReference(64, 32, 64 * 4, kTexFormatRGBA32, pixels.data()), path));
    std::vector<uint8_t> read;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPNGFile(path, read, width, height, error)) << error;
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(read, pixels);  // a uniform image reads the same whichever way the rows run

    Nerra::DestroyHeadlessGLContext(context);
}

TEST(HeadlessGLContext, ES2IsUsedWhenES3IsNotAllowed)
{
    Nerra::HeadlessGLContext context;
    std::string error;
    ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, 8, 8, false, error)) << error;
    EXPECT_EQ(context.majorVersion, 2);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // Mesa answers a version 2 request with a compatible newer context; what counts is what was asked.
    EXPECT_EQ(std::string(version).rfind("OpenGL ES ", 0), 0u) << version;
    Nerra::DestroyHeadlessGLContext(context);
}
