#pragma once
// What the shader tests share: a device over the headless context installed as the current device (its
// built-in values serve built-in names), and a texture whose device-side facts a test sets.

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Tests/Common/SerializedFileTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "Tools/BuildPaths/BuildPaths.h"

namespace NerraTest
{
    // Draws a quad over the whole target with the device's current program and state, wound clockwise
    // (the device's front faces), its corners on vertex attribute 0.
    inline void DrawFullTargetQuad(Nerra::GfxDevice& device)
    {
        device.BeforeDrawCall(false);
        const float corners[] = {-1, -1, 0, 1, -1, 1, 0, 1, 1, -1, 0, 1, 1, 1, 0, 1};
        Nerra::gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        Nerra::gGL.EnableVertexAttribArray(0);
        Nerra::gGL.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, corners);
        Nerra::gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        Nerra::gGL.DisableVertexAttribArray(0);
    }

    // The text of a one-pass shader whose program (in the given slot, "vp" or "fp") draws one colour
    // ("r, g, b, a"), with sub-programs for either device.
    inline std::string FlatColorShaderText(const std::string& name, const char* slot, const char* color)
    {
        const std::string stages = std::string("#ifdef VERTEX\n") + "attribute vec4 _glesVertex;\n" +
            "void main() { gl_Position = _glesVertex; }\n#endif\n" +
            "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(" + color + "); }\n#endif\n";
        const std::string stages3 = std::string("#ifdef VERTEX\n") + "in vec4 _glesVertex;\n" +
            "void main() { gl_Position = _glesVertex; }\n#endif\n" +
            "#ifdef FRAGMENT\nout lowp vec4 color;\nvoid main() { color = vec4(" + color + "); }\n#endif\n";
        return "Shader \"" + name + "\" {\nSubShader { Pass { Cull Off Program \"" + slot + "\" {\n" +
            "SubProgram \"gles \" { \"!!GLES\n" + stages + "\" }\n" +
            "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" + stages3 + "\" }\n} } }\nFallback Off\n}\n";
    }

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

    // The text of a built-in shader kept in the source tree; empty when it cannot be read.
    inline std::string BuiltinShaderSource(const char* name)
    {
        std::ifstream in(NerraBuild::SourcePath(std::string("Runtime/Shaders/Builtin/") + name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Writes the built-in error shader's text into a built-in resource file of the fixture's folder (local id
    // 17) and makes the built-in resources read it from there, so Shader::InitializeShaders finds it.
    inline void RegisterErrorShaderResource(PersistentManagerFixture& files)
    {
        const std::string path = files.folder.Join("nerra default resources");
        Shader* stored = files.MakeStored<Shader>(path, 17);
        const std::string errorText = BuiltinShaderSource(Shader::kErrorShaderName);
        ASSERT_FALSE(errorText.empty());
        stored->SetScript(errorText);
        files.WriteFile(path, {{17, stored}});
        PersistentManagerFixture::Forget({stored});

        BuiltinResources& table = GetBuiltinResources();
        table.Clear();
        table.SetResourceFile(path.c_str());
        table.RegisterResource(17, Shader::kErrorShaderName, "Shader");
        table.SortRecords();
    }

    // A device test's material resources: the error shader as a built-in resource, materials and shaders
    // initialised, the built-in textures made. ReleaseMaterialResources undoes it.
    inline void InitializeMaterialResources(std::unique_ptr<PersistentManagerFixture>& files)
    {
        files = std::make_unique<PersistentManagerFixture>();
        ASSERT_NO_FATAL_FAILURE(RegisterErrorShaderResource(*files));
        Nerra::Material::InitializeClass();
        Shader::InitializeShaders();
        files->Track(Shader::GetErrorShader());
        InitializeBuiltinTextures();
    }

    inline void ReleaseMaterialResources(std::unique_ptr<PersistentManagerFixture>& files)
    {
        Shader::CleanupErrorShader();
        files.reset();
        CleanupBuiltinTextures();
        GetBuiltinResources().Clear();
        Nerra::Material::CleanupClass();
    }

    // Starts the shader system again as a start-up without a graphics device does: the error shader waits for
    // its parse and is looked up (with no runtime shader to share yet). The device stays unset.
    inline void FindErrorShaderWithoutADevice(Shader& error)
    {
        Shader::CleanupErrorShader();
        Prismal::InitializeGlobals();
        Nerra::SetGfxDevice(nullptr);
        // As its read without a device leaves it.
        error.Parse(error.GetScript());
        Shader::InitializeShaders();
    }

    // Identity matrices and an 8 x 8 viewport cleared to red.
    inline void PrepareTargetForQuad(Nerra::GfxDevice& device)
    {
        const float red[4] = {1, 0, 0, 1};
        device.SetViewport(0, 0, 8, 8);
        device.Clear(Nerra::kGfxClearColor, red, 1.0f, 0);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetWorldMatrix(identity.GetPtr());
        device.SetViewMatrix(identity.GetPtr());
        device.SetProjectionMatrix(identity);
    }

    // Draws a front-facing quad over the whole target with the bindings of an applied pass (texture
    // coordinates 0 to 1 across it) and answers the centre pixel.
    inline std::vector<uint8_t> DrawTargetQuad(Nerra::GfxDevice& device, const Nerra::ChannelBindings* bindings)
    {
        struct Vertex
        {
            float x, y, z, u, v;
        };
        static const Vertex quad[4] = {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}};
        static const uint16_t triangles[6] = {0, 2, 1, 0, 3, 2};
        Nerra::VertexBufferData data;
        data.channels[Nerra::kVertexChannelPosition] = {0, 0, Nerra::kVertexChannelFormatFloat, 3};
        data.channels[Nerra::kVertexChannelTexCoord0] = {0, 12, Nerra::kVertexChannelFormatFloat, 2};
        data.streams[0].channelMask = (1u << Nerra::kVertexChannelPosition) | (1u << Nerra::kVertexChannelTexCoord0);
        data.streams[0].stride = sizeof(Vertex);
        data.vertexCount = 4;
        data.buffer = reinterpret_cast<const uint8_t*>(quad);
        std::vector<uint8_t> rgba(4);
        Nerra::VBO* vbo = device.CreateVBO();
        if (vbo == nullptr)
            return rgba;
        vbo->UpdateVertexData(data);
        vbo->UpdateIndexData({triangles, 6});
        if (bindings)
            vbo->DrawVBO(*bindings, 0, 6, Nerra::kPrimitiveTriangles, 0, 4);
        device.CaptureScreenshot(4, 4, 1, 1, rgba.data());
        device.DeleteVBO(vbo);
        return rgba;
    }

    // Clears to red, applies a pass (the call answers its bindings) and draws a quad over the whole target
    // through the device's buffer; the centre pixel.
    template <class ApplyPass>
    std::vector<uint8_t> DrawPassQuad(Nerra::GfxDevice& device, ApplyPass applyPass)
    {
        PrepareTargetForQuad(device);
        const Nerra::ChannelBindings* bindings = applyPass();
        EXPECT_NE(bindings, nullptr);
        return DrawTargetQuad(device, bindings);
    }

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
