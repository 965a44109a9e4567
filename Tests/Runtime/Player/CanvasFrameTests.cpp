// UI canvases in real player-loop frames on the ES 2 and ES 3 devices, read back: an overlay canvas drawn
// over what the camera drew, and a camera canvas queued into the camera's render and depth-tested
// against a cube in front of it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIRenderer.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Common/UnitCube.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

namespace
{
    // Renders a small scene through the real player loop on an ES 2 and an ES 3 headless device
    // and compares single pixels of the read-back with colours worked out by hand. The shared
    // fixture builds the context, device, screen size and player-loop hooks in that order, and
    // takes them down in reverse dependency order. The overlay hook is replaced by one that draws
    // the overlay canvases and then copies the screen into a file-level buffer, which the pixel
    // checks read after PlayerLoop returns. The test body lives once in the base fixture, and two
    // subclasses only choose the device.
    constexpr int kSize = 32;

    // An opaque blue through the model-view-projection matrix.
    std::string BlueShaderText()
    {
        // Shared by both programs because this declaration is valid in either GLSL version; only
        // the attribute and output syntax differs between them. In the ES 3 text the version
        // directive follows its marker directly, since GLSL lets no other statement come before
        // it.
        const char* vertex = "uniform highp mat4 glstate_matrix_mvp;\n";
        return std::string("Shader \"Blue\" {\nSubShader { Pass { Program \"vp\" {\n") +
            "SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n" + vertex +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
            "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n#endif\n\" }\n" +
            "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n" + vertex +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
            "#ifdef FRAGMENT\nout lowp vec4 color;\nvoid main() { color = vec4(0.0, 0.0, 1.0, 1.0); }\n#endif\n\" }\n" +
            "} } }\nFallback Off\n}\n";
    }

    // Four bytes a pixel, 32 * 32 * 4 = 4096 in all. It sits outside the fixture because the hook
    // is a free function with no fixture to reach, and it keeps the last captured frame until the
    // next one overwrites it.
    std::vector<uint8_t> s_Frame(size_t(kSize) * kSize * 4);
    // Lets the test prove that the hook ran, so that the pixel checks cannot pass or fail on a
    // frame left from before.
    int s_Captures = 0;
    // The overlay hook the canvas class installs, then the frame as it stands before the GUI repaint.
    void DrawCanvasesAndCapture()
    {
        // Must come before the capture, or the read-back would hold the camera's picture without
        // the overlay.
        UI::CanvasManager::DrawOverlayCanvases();
        Nerra::GetGfxDevice().CaptureScreenshot(0, 0, kSize, kSize, s_Frame.data());
        ++s_Captures;
    }

    class CanvasFrameTest : public ::testing::Test
    {
    public:
        void AnOverlayCanvasDrawsOverTheCameraAndACameraCanvasIsHiddenBehindTheCube();

    protected:
        // Asked from SetUp and not from a constructor, where the call could not yet reach the
        // subclass.
        virtual bool UsesES3() const = 0;

        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            // Copied before the first assertion that can fail: gtest runs TearDown even after a
            // fatal failure in SetUp, and TearDown writes this copy back.
            m_Saved = GetPlayerLoopHooks();
            std::string error;
            // The context comes before the device, whose creation and later calls need GL to talk
            // to.
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(m_Context, kSize, kSize, UsesES3(), error)) << error;
            {
                NerraTest::LogCapture quiet;
                m_Device.reset(UsesES3() ? Nerra::CreateGfxDeviceGLES30() : Nerra::CreateGfxDeviceGLES20());
            }
            Nerra::SetGfxDevice(m_Device.get());
            if (Nerra::GetScreenManagerPtr() == nullptr)
                Nerra::CreateScreenManager();
            // The screen and the camera window get the same 32 x 32 size as the surface, so one
            // screen pixel is one pixel of the read-back and the camera's aspect is 1.
            Nerra::ScreenManagerIPhone::SetScreenSizeFromSurface(kSize, kSize);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, kSize, kSize));
            // The canvas class's hooks (another fixture may have emptied the table), the overlay one
            // followed by the read-back.
            PlayerLoopHooks& hooks = GetPlayerLoopHooks();
            hooks.canvasUpdate = &UI::CanvasManager::UpdateCanvases;
            hooks.canvasBeforeRender = &UI::CanvasManager::QueueCameraCanvases;
            hooks.canvasOverlay = &DrawCanvasesAndCapture;
            s_Captures = 0;

            m_UIShader = NewShader(NerraTest::BuiltinShaderSource("UI-Default.shader"));
            m_BlueShader = NewShader(BlueShaderText());
            m_White = NerraTest::NewObject<Texture2D>();
            ASSERT_TRUE(m_White->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    m_White->SetPixel(0, x, y, ColorRGBAf(1, 1, 1, 1));
            m_White->Apply(false, false);
        }
        void TearDown() override
        {
            // Objects go before the assets their renderers use. Only roots are listed; the quads
            // are children of a canvas root and depend on going with it.
            for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
                DestroyObjectChecked(*it);
            CullingSceneFrameEnd();
            for (Object* object : m_Assets)
                if (Object::FindLoadedObject(object->GetInstanceID()) == object)
                    DeleteObject(object);
            GetPlayerLoopHooks() = m_Saved;
            GetCameraRegistry().SetCurrentCamera(nullptr);
            Nerra::ScreenManagerIPhone::ResetPlatformState();
            // The device is unset before it is destroyed, and destroyed while its context still
            // exists, so nothing global points at a dead device and its GL objects can still be
            // released.
            Nerra::SetGfxDevice(nullptr);
            m_Device.reset();
            Nerra::DestroyHeadlessGLContext(m_Context);
            // Put back to defaults so that what one device reported does not carry over to the
            // next test, which may run on the other ES version.
            Nerra::GetGraphicsCaps() = Nerra::GraphicsCaps();
        }

        Shader* NewShader(const std::string& text)
        {
            Shader* shader = NerraTest::NewObject<Shader>();
            m_Assets.push_back(shader);
            // An EXPECT, as gtest's fatal assertions cannot be used in a function that returns a
            // value. The shader is already listed for clean-up when its text fails to parse.
            EXPECT_TRUE(shader->SetScriptText(text));
            return shader;
        }
        Nerra::Material* NewMaterial(Shader* shader)
        {
            Nerra::Material* material = Nerra::Material::CreateMaterial(shader, 0);
            m_Assets.push_back(material);
            return material;
        }
        Nerra::GameObject& Root(const char* name, const Vector3f& position)
        {
            Nerra::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
            gameObject->GetTransformPtr()->SetPosition(position);
            m_Made.push_back(gameObject);
            return *gameObject;
        }
        UI::Canvas& AddCanvas(Nerra::GameObject& gameObject, int mode)
        {
            // The cast is unchecked, so the component's name and the type it is cast to have to
            // change together.
            auto& canvas = *static_cast<UI::Canvas*>(AddComponentForScriptByName(gameObject, "Canvas"));
            canvas.SetRenderMode(mode);
            return canvas;
        }
        // A renderer under the canvas drawing the quad (x0, y0)-(x1, y1) in the tint.
        UI::UIRenderer& Quad(Nerra::GameObject& canvasObject, float x0, float y0, float x1, float y1, ColorRGBA32 tint)
        {
            Nerra::GameObject* gameObject = CreateGameObjectWithComponents("quad", "Transform", nullptr);
            gameObject->GetTransformPtr()->SetParent(canvasObject.GetTransformPtr());
            // Set after parenting so that the quad lies in its canvas's plane: under the camera
            // canvas it has to end up at z 2, behind the cube.
            gameObject->GetTransformPtr()->SetLocalPosition(Vector3f(0, 0, 0));
            auto& renderer = *static_cast<UI::UIRenderer*>(AddComponentForScriptByName(*gameObject, "UIRenderer"));
            const ColorRGBA32 white(255, 255, 255, 255);
            // Corners run bottom left, top left, top right, bottom right, with texture coordinates
            // to match. The vertices and the texture are white, which leaves the tint alone to
            // decide the colour.
            const UI::UIVertex quad[4] = { { Vector3f(x0, y0, 0), white, Vector2f(0, 0) },
                { Vector3f(x0, y1, 0), white, Vector2f(0, 1) }, { Vector3f(x1, y1, 0), white, Vector2f(1, 1) },
                { Vector3f(x1, y0, 0), white, Vector2f(1, 0) } };
            renderer.SetVertices(quad, 4);
            renderer.SetColor(tint);
            renderer.SetMaterial(NewMaterial(m_UIShader), m_White);
            return renderer;
        }
        // A camera at z -5 looking along +z over a black field, and a blue unit cube at the origin.
        void CameraAndCube()
        {
            Nerra::GameObject& cameraObject = Root("camera", Vector3f(0, 0, -5));
            Camera& camera = *static_cast<Camera*>(AddComponentForScriptByName(cameraObject, "Camera"));
            camera.SetClearFlags(Camera::kSolidColor);
            camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            // At 60 degrees half the view's height is the distance times 0.577. The cube's front
            // face, 4.5 away, shows about 6 pixels a unit, so the cube covers roughly columns and
            // rows 13 to 18.
            camera.SetFov(60.0f);
            camera.SetNear(0.3f);
            camera.SetFar(100.0f);

            Mesh* cube = NerraTest::NewObject<Mesh>();
            m_Assets.push_back(cube);
            cube->Reset();
            const std::vector<float> interleaved = NerraTest::UnitCubePositionsAndNormals();
            std::vector<Vector3f> positions;
            // Six floats a vertex, position then normal; only the position is taken, as the blue
            // shader reads nothing else.
            for (size_t i = 0; i < interleaved.size(); i += 6)
                positions.emplace_back(interleaved[i], interleaved[i + 1], interleaved[i + 2]);
            cube->SetVertices(positions.data(), positions.size());
            std::vector<uint16_t> indices(positions.size());
            // No vertex is shared, so the indices simply count up: 0, 1, 2 is the first triangle.
            for (size_t i = 0; i < indices.size(); ++i)
                indices[i] = uint16_t(i);
            cube->SetIndices(indices.data(), indices.size(), 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
            // Needs the vertices in place; culling goes by these bounds.
            cube->RecalculateBounds();
            Nerra::GameObject& cubeObject = Root("cube", Vector3f(0, 0, 0));
            auto& filter = *static_cast<MeshFilter*>(AddComponentForScriptByName(cubeObject, "MeshFilter"));
            filter.SetSharedMesh(PPtr<Mesh>(cube));
            auto& renderer = *static_cast<MeshRenderer*>(AddComponentForScriptByName(cubeObject, "MeshRenderer"));
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(PPtr<Nerra::Material>(NewMaterial(m_BlueShader)), 0);
        }

        static void ExpectPixel(int x, int y, int r, int g, int b)
        {
            // Pixel (28, 16) starts at byte (16 * 32 + 28) * 4 = 2160. Coordinates must lie in 0
            // to 31, as nothing checks them. The scene is symmetric about the middle row, so the
            // present probes hold whichever row comes first in the buffer.
            const uint8_t* p = &s_Frame[(size_t(y) * kSize + size_t(x)) * 4];
            // Allows 2 steps a channel for rounding in blending; alpha is not compared.
            EXPECT_TRUE(std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2)
                << "pixel (" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2])
                << " against " << r << "," << g << "," << b;
        }

        PlayerLoopHooks m_Saved;
        Nerra::HeadlessGLContext m_Context;
        std::unique_ptr<Nerra::GfxDevice> m_Device;
        Shader* m_UIShader = nullptr;
        Shader* m_BlueShader = nullptr;
        Texture2D* m_White = nullptr;
        std::vector<Nerra::GameObject*> m_Made;
        std::vector<Object*> m_Assets;
    };
}

namespace
{
    class CanvasFrameES2 : public CanvasFrameTest
    {
        bool UsesES3() const override { return false; }
    };
    class CanvasFrameES3 : public CanvasFrameTest
    {
        bool UsesES3() const override { return true; }
    };
}

void CanvasFrameTest::AnOverlayCanvasDrawsOverTheCameraAndACameraCanvasIsHiddenBehindTheCube()
{
    CameraAndCube();
    // A camera canvas 2 m behind the cube, filling the view in green.
    Nerra::GameObject& behind = Root("camera canvas", Vector3f(0, 0, 2));
    AddCanvas(behind, UI::Canvas::kRenderCamera);
    // The canvas is 7 from the camera, where the view reaches about 4 units each way, so 20 covers
    // it amply.
    Quad(behind, -20, -20, 20, 20, ColorRGBA32(0, 255, 0, 255));
    // An overlay canvas of scale factor 2: its rect transform covers the screen in units of 2 pixels around
    // the centre. A quad over the left quarter, in red, half transparent.
    Nerra::GameObject& overlay = Root("overlay canvas", Vector3f(0, 0, 0));
    UI::Canvas& overlayCanvas = AddCanvas(overlay, UI::Canvas::kRenderOverlay);
    overlayCanvas.SetScaleFactor(2.0f);
    auto* rect = static_cast<UI::RectTransform*>(overlay.GetComponentExact(ClassID::RectTransform));
    ASSERT_NE(rect, nullptr) << "a canvas comes with its rect transform";
    // With the centre at 16 and 2 pixels a unit, x runs from 16 - 16 = 0 to 16 - 8 = 8 and y from
    // 0 to 32: columns 0 to 7 at full height.
    UI::UIRenderer& tinted = Quad(overlay, -8, -8, -4, 8, ColorRGBA32(255, 0, 0, 128));

    PlayerLoop();
    ASSERT_EQ(s_Captures, 1);
    // 32 pixels over a scale factor of 2 give a size of 16, while the position stays in pixels, at
    // the screen's centre.
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(16, 16));
    EXPECT_EQ(rect->GetPosition(), Vector2f(16, 16));
    EXPECT_EQ(overlay.GetTransformPtr()->GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(overlay.GetTransformPtr()->GetLocalPosition(), Vector3f(16, 16, 0));
    ExpectPixel(16, 16, 0, 0, 255);   // the cube in front of the camera canvas
    ExpectPixel(28, 16, 0, 255, 0);   // the camera canvas around it
    ExpectPixel(16, 2, 0, 255, 0);
    // Red is 255 * 128 / 255 = 128, and the green beneath keeps 255 * 127 / 255 = 127.
    ExpectPixel(4, 16, 128, 127, 0);  // the overlay's red at alpha 128 over the green
    ExpectPixel(4, 30, 128, 127, 0);

    // The next frames rebuild nothing until a renderer changes.
    const Mesh* built = overlayCanvas.GetBatchedMesh().GetMesh();
    ASSERT_NE(built, nullptr);
    // The ID is kept because the old mesh may be gone after a rebuild, and a new one could even
    // reuse its address.
    const int builtID = built->GetInstanceID();
    PlayerLoop();
    EXPECT_EQ(overlayCanvas.GetBatchedMesh().GetMesh()->GetInstanceID(), builtID);
    // Opaque white hides the green completely, so the pixel below shows that the rebuilt mesh was
    // drawn as well as made.
    tinted.SetColor(ColorRGBA32(255, 255, 255, 255));
    PlayerLoop();
    EXPECT_NE(overlayCanvas.GetBatchedMesh().GetMesh()->GetInstanceID(), builtID);
    ExpectPixel(4, 16, 255, 255, 255);
    ExpectPixel(16, 16, 0, 0, 255);
}

// The body is an inherited member, so a fatal assertion in it returns only to this wrapper, which
// has nothing left to run.
TEST_F(CanvasFrameES2, AnOverlayCanvasDrawsOverTheCameraAndACameraCanvasIsHiddenBehindTheCube) { AnOverlayCanvasDrawsOverTheCameraAndACameraCanvasIsHiddenBehindTheCube(); }
TEST_F(CanvasFrameES3, AnOverlayCanvasDrawsOverTheCameraAndACameraCanvasIsHiddenBehindTheCube) { AnOverlayCanvasDrawsOverTheCameraAndACameraCanvasIsHiddenBehindTheCube(); }
