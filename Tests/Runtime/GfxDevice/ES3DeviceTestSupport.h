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
            m_Sampler.Release();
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
            const std::vector<uint8_t> frame = m_Sampler.Draw(Nerra::TextureIdMap::QueryNativeTexture(texture), 16, 16);
            device->InvalidateState();
            device->AfterDirectGLDraw();
            const size_t at = (size_t(y) * 16 + size_t(x)) * 4;
            return std::vector<uint8_t>(frame.begin() + at, frame.begin() + at + 4);
        }

        std::vector<Nerra::TextureID> ids;

    private:
        TextureSampler m_Sampler;
    };
}
