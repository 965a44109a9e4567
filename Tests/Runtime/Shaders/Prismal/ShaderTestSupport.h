#pragma once
// What the shader tests share: a device over the headless context installed as the current device (its
// built-in values serve built-in names), and a texture whose device-side facts a test sets.

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Prismal/PropertySheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace NerraTest
{
    class ShaderDeviceTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            std::string error;
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, 8, 8, true, error)) << error;
            device.reset(context.majorVersion == 3 ? Nerra::CreateGfxDeviceGLES30() : Nerra::CreateGfxDeviceGLES20());
            Nerra::SetGfxDevice(device.get());
            Prismal::InitializeGlobals();
        }
        void TearDown() override
        {
            Prismal::CleanupGlobals();
            Nerra::SetGfxDevice(nullptr);
            device.reset();
            Nerra::DestroyHeadlessGLContext(context);
        }

        Nerra::BuiltinShaderParamValues& Builtins() { return device->GetBuiltinParamValues(); }

        Nerra::HeadlessGLContext context;
        std::unique_ptr<Nerra::GfxDeviceGLES> device;
    };

    // A texture with a given id, dimension, size and UV scale.
    class StubTexture : public Texture2D
    {
    public:
        StubTexture(uint32_t id, int dimension, int width, int height) : Texture2D(kMemTexture)
        {
            m_TexID = Nerra::TextureID(id);
            m_Dimension = dimension;
            m_Width = width;
            m_Height = height;
            m_TexelSizeX = 1.0f / float(width);
            m_TexelSizeY = 1.0f / float(height);
        }
        int GetDimension() const override { return m_Dimension; }
        int GetGLWidth() const override { return m_Width; }
        int GetGLHeight() const override { return m_Height; }
        void SetUVScale(float x, float y)
        {
            m_UVScaleX = x;
            m_UVScaleY = y;
        }

    private:
        int m_Dimension;
        int m_Width;
        int m_Height;
    };
}
