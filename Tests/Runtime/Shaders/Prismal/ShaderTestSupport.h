#pragma once
// What the shader tests share: a device over the headless context installed as the current device (its
// built-in values serve built-in names), and a texture whose device-side facts a test sets.

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Textures/Texture.h"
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
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, 8, 8, AllowES3(), error)) << error;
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

        // An ES 3 context when the driver offers one, unless a test asks for ES 2.
        virtual bool AllowES3() const { return true; }

        Nerra::BuiltinShaderParamValues& Builtins() { return device->GetBuiltinParamValues(); }

        Nerra::HeadlessGLContext context;
        std::unique_ptr<Nerra::GfxDeviceGLES> device;
    };

    // A texture with a given id, dimension, size and UV scale and no pixels: only what the sheets read.
    class StubTexture : public Texture
    {
    public:
        StubTexture(uint32_t id, int dimension, int width, int height)
            : Texture(kMemTexture), m_AllocatedID(m_TexID), m_Dimension(dimension), m_Width(width), m_Height(height)
        {
            m_TexID = Nerra::TextureID(id);
            SetTexelSize(1.0f / float(width), 1.0f / float(height));
        }
        // The id the device handed out is the one given back.
        ~StubTexture() override { m_TexID = m_AllocatedID; }

        int GetDimension() const override { return m_Dimension; }
        bool ExtractImage(ImageReference&, int) const override { return false; }
        int GetDataWidth() const override { return m_Width; }
        int GetDataHeight() const override { return m_Height; }
        bool HasMipMap() const override { return false; }
        int CountMipmaps() const override { return 1; }
        void UnloadFromGfxDevice(bool) override {}
        void UploadToGfxDevice() override {}

    private:
        Nerra::TextureID m_AllocatedID;
        int m_Dimension;
        int m_Width;
        int m_Height;
    };
}
