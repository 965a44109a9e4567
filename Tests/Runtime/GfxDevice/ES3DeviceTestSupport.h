#pragma once
// The ES 3 device over a 16x16 headless ES 3 context; helpers that read textures back through framebuffers
// of their own.

#include "Runtime/GfxDevice/GLCopyProgram.h"
#include "Runtime/GfxDevice/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace NerraTest
{
    class ES3DeviceTest : public HeadlessDeviceTest<Nerra::GfxDeviceGLES30>
    {
    protected:
        void SetUp() override { OpenContextAndDevice(true); }
        void TearDown() override
        {
            if (device)
                for (Nerra::TextureID id : ids)
                    device->DeleteTexture(id);
            if (m_CopyProgram != 0)
                ::glDeleteProgram(m_CopyProgram);
            if (m_Quad != 0)
                ::glDeleteBuffers(1, &m_Quad);
            CloseDeviceAndContext();
        }
        // A new texture id, its texture deleted with the fixture.
        Nerra::TextureID NewTexture()
        {
            ids.push_back(device->CreateTextureID());
            return ids.back();
        }
        // The RGBA pixels of a colour-renderable level, cube face or 3D slice.
        std::vector<uint8_t> ReadLevel(Nerra::TextureID texture, int width, int height, int level = 0,
                                       GLenum target = GL_TEXTURE_2D, int layer = -1)
        {
            std::vector<uint8_t> rgba = ReadTextureLevelRGBA(Nerra::TextureIdMap::QueryNativeTexture(texture), width,
                                                             height, level, target, layer);
            device->InvalidateState();
            return rgba;
        }
        // Draws a 2D texture with nearest filtering over the whole 16x16 back buffer and reads the pixel at
        // (x, y); for textures GL cannot attach (compressed, sRGB, half float).
        std::vector<uint8_t> SamplePixel(Nerra::TextureID texture, int x, int y)
        {
            if (m_CopyProgram == 0)
            {
                m_CopyProgram = Nerra::CreateTextureCopyProgram();
                m_Quad = Nerra::CreateFullScreenQuadBuffer();
            }
            const GLuint name = Nerra::TextureIdMap::QueryNativeTexture(texture);
            ::glBindTexture(GL_TEXTURE_2D, name);
            ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            ClearBackBufferForDirectDraw();
            Nerra::DrawTextureCopy(m_CopyProgram, ::glGetUniformLocation(m_CopyProgram, "u_tex"), m_Quad, name);
            std::vector<uint8_t> rgba(4);
            ::glPixelStorei(GL_PACK_ALIGNMENT, 1);
            ::glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            device->InvalidateState();
            device->AfterDirectGLDraw();
            return rgba;
        }

        // The whole 16x16 back buffer bound and cleared to transparent black, with blending, depth and
        // scissor tests off, for GL draws made by the test itself.
        static void ClearBackBufferForDirectDraw()
        {
            ::glBindFramebuffer(GL_FRAMEBUFFER, 0);
            ::glViewport(0, 0, 16, 16);
            ::glDisable(GL_BLEND);
            ::glDisable(GL_DEPTH_TEST);
            ::glDisable(GL_SCISSOR_TEST);
            ::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            ::glClearColor(0, 0, 0, 0);
            ::glClear(GL_COLOR_BUFFER_BIT);
        }

        std::vector<Nerra::TextureID> ids;

    private:
        GLuint m_CopyProgram = 0;
        GLuint m_Quad = 0;
    };
}
