#pragma once
// The ES 2 device over a 16x16 headless context (or the ES 3 device, for fixtures that ask), with the
// shader system's globals set up for property sheets.

#include "Runtime/GfxDevice/GLCopyProgram.h"
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/ProgramBinaryCacheGLES.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NerraTest
{
    class ES2ProgramTest : public HeadlessDeviceTest<Nerra::GfxDeviceGLES20>
    {
    protected:
        void SetUp() override
        {
            Prismal::InitializeGlobals();
            OpenContextAndDevice(UsesES3());
        }
        void TearDown() override
        {
            if (device && m_NoTextures)
                device->DeleteTextureCombiners(m_NoTextures);
            for (GLuint texture : textures)
                Nerra::gGL.DeleteTextures(1, &texture);
            CloseDeviceAndContext();
        }
        // Fixtures that run the same cases on the ES 3 device answer true.
        virtual bool UsesES3() const { return false; }
        // A new device on the same context (the capability record is filled again).
        void MakeDevice() { CreateDevice(UsesES3()); }
        // A texture of one row of RGBA texels, nearest filtering and clamped, known to the device under a
        // new id (the device state is invalidated); deleted with the fixture.
        Nerra::TextureID RowTexture(const std::vector<uint8_t>& rgba)
        {
            using Nerra::gGL;
            GLuint name = 0;
            gGL.GenTextures(1, &name);
            gGL.BindTexture(GL_TEXTURE_2D, name);
            gGL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(rgba.size() / 4), 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                           rgba.data());
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gGL.BindTexture(GL_TEXTURE_2D, 0);
            textures.push_back(name);
            const Nerra::TextureID id = device->CreateTextureID();
            device->RegisterNativeTexture(id, name);
            device->InvalidateState();
            return id;
        }
        // A 1x1 texture of the colour.
        Nerra::TextureID Texel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return RowTexture({r, g, b, a}); }
        // A cleared 16x16 frame with identity matrices, no culling, the depth test only when asked and a
        // pass without textures (as a material pass sets its stages before drawing).
        void StartPlainFrame(bool depthTest = false)
        {
            const float black[4] = {0, 0, 0, 0};
            device->Clear(Nerra::kGfxClearAll, black, 1.0f, 0);
            device->SetViewport(0, 0, 16, 16);
            const Matrix4x4f identity = Matrix4x4f::Identity();
            device->SetProjectionMatrix(identity);
            device->SetViewMatrix(identity.GetPtr());
            device->SetWorldMatrix(identity.GetPtr());
            Nerra::GfxRasterState raster;
            raster.cullMode = Nerra::kCullOff;
            device->SetRasterState(device->CreateRasterState(raster));
            Nerra::GfxDepthState depth;
            depth.depthFunc = depthTest ? Nerra::kFuncLess : Nerra::kFuncDisabled;
            depth.depthWrite = depthTest;
            device->SetDepthState(device->CreateDepthState(depth));
            if (m_NoTextures == nullptr)
                m_NoTextures = device->CreateTextureCombiners(0, nullptr);
            device->SetTextureCombiners(m_NoTextures, nullptr);
        }
        // The pixel at (x, y) of the current target, RGBA.
        std::vector<uint8_t> Pixel(int x = 0, int y = 0)
        {
            std::vector<uint8_t> rgba(4);
            device->CaptureScreenshot(x, y, 1, 1, rgba.data());
            return rgba;
        }

        std::vector<GLuint> textures;

    private:
        Nerra::TextureCombinersHandle* m_NoTextures = nullptr;
    };

    // The RGBA pixels of a colour-renderable texture level (a cube face by its target, a 3D slice by its layer)
    // read through a framebuffer of its own; GL_FRAMEBUFFER is left at 0.
    inline std::vector<uint8_t> ReadTextureLevelRGBA(GLuint texture, int width, int height, int level = 0,
                                                     GLenum target = GL_TEXTURE_2D, int layer = -1)
    {
        GLuint framebuffer = 0;
        ::glGenFramebuffers(1, &framebuffer);
        ::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        if (layer >= 0)
            ::glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, level, layer);
        else
            ::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, level);
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0xAB);
        EXPECT_EQ(::glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        ::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        ::glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        ::glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ::glDeleteFramebuffers(1, &framebuffer);
        return rgba;
    }

    // The whole 16x16 back buffer bound and cleared to transparent black, with blending, depth and scissor
    // tests off, for GL draws made by the test itself.
    inline void ClearBackBufferForDirectDraw()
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

    // Samples 2D textures as a draw does, for textures GL cannot attach to a framebuffer (compressed,
    // alpha, sRGB, half float): the texture drawn with nearest filtering over a width x height viewport of
    // the back buffer, so that each pixel is one texel; a viewport of a lower level's size with mipmapped
    // nearest filtering samples that level. The caller tells the device about the GL state changed.
    // Release it while the context is current.
    class TextureSampler
    {
    public:
        TextureSampler() = default;
        TextureSampler(const TextureSampler&) = delete;
        TextureSampler& operator=(const TextureSampler&) = delete;
        ~TextureSampler() { Release(); }

        void Release()
        {
            if (m_Program != 0)
                ::glDeleteProgram(m_Program);
            if (m_Quad != 0)
                ::glDeleteBuffers(1, &m_Quad);
            m_Program = m_Quad = 0;
        }
        // The width x height RGBA pixels drawn (at most 16 x 16).
        std::vector<uint8_t> Draw(GLuint texture, int width, int height, bool mipmapped = false)
        {
            if (m_Program == 0)
            {
                m_Program = Nerra::CreateTextureCopyProgram();
                m_Quad = Nerra::CreateFullScreenQuadBuffer();
            }
            ::glBindTexture(GL_TEXTURE_2D, texture);
            ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
            ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            ClearBackBufferForDirectDraw();
            ::glViewport(0, 0, width, height);
            Nerra::DrawTextureCopy(m_Program, ::glGetUniformLocation(m_Program, "u_tex"), m_Quad, texture);
            std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
            ::glPixelStorei(GL_PACK_ALIGNMENT, 1);
            ::glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            ::glViewport(0, 0, 16, 16);
            return rgba;
        }

    private:
        GLuint m_Program = 0;
        GLuint m_Quad = 0;
    };

    inline bool NearRGBA(const std::vector<uint8_t>& rgba, int r, int g, int b, int a, int tolerance = 2)
    {
        auto close = [&](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
        return close(rgba[0], r) && close(rgba[1], g) && close(rgba[2], b) && close(rgba[3], a);
    }

    // The levels of a square texture of the format, from its size down to 1 x 1, of arbitrary bytes from the seed.
    inline std::vector<uint8_t> ArbitraryMipChain(int size, int format, uint32_t seed)
    {
        std::vector<uint8_t> data;
        for (int w = size; w >= 1; w /= 2)
            for (int i = 0; i < CalculateImageSize(w, w, format); ++i)
                data.push_back(uint8_t((seed = seed * 1103515245u + 12345u) >> 16));
        return data;
    }

    // "r g b a " of a pixel, for failure messages.
    inline std::string RGBAText(const std::vector<uint8_t>& rgba)
    {
        std::string text;
        for (uint8_t v : rgba)
            text += std::to_string(int(v)) + " ";
        return text;
    }
}
