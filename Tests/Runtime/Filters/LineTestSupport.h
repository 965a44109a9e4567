/*
 * Draws one renderer at a time through a batch queue into a 16x16 target and hands the pixels to
 * the tests. SetUp makes the default camera; Draw and DrawFrom load a camera's matrices into the
 * device, queue the renderer, flush and return the frame as RGBA bytes. At, Lit and LitCount then
 * work on that copy alone, by world position or by alpha, without going back to the device. The
 * test parameter picks the ES 3 or the ES 2 device.
 */
#pragma once
// Ribbon pixel tests: an orthographic camera on a game object (4 pixels a unit over the 16x16 target,
// looking along +z from z = -10) made current, and renderers drawn through the batch queue as the render
// loop draws them.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace NerraTest
{
    class RibbonPixelTest : public ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        // The camera's half height is 2 units, so 4 units span the 16 pixels: 16 / 4 = 4. A new
        // orthographic size or target size has to change this too.
        static constexpr float kPixelsPerUnit = 4.0f;

        bool UsesES3() const override { return GetParam(); }
        void SetUp() override
        {
            EnsureGameObjectModel();
            ES2ProgramTest::SetUp();
            // A fatal assertion in the base SetUp only returns from that function, so its failure
            // is looked up here before going on.
            if (HasFatalFailure())
                return;
            channels.Bind(Nerra::kShaderChannelVertex, 1);
            channels.Bind(Nerra::kShaderChannelColor, 2);
            UpdateRenderersInUpdateList();
            camera = &NewCamera("eye", Vector3f(0, 0, -10), Quaternionf::identity());
        }
        void TearDown() override
        {
            // DrawFrom leaves its camera current, so the registry is cleared before the cameras
            // are deleted and isn't left pointing at one of them.
            GetCameraRegistry().SetCurrentCamera(nullptr);
            owned.DeleteAll();
            UpdateRenderersInUpdateList();
            ES2ProgramTest::TearDown();
        }
        Camera& NewCamera(const char* name, const Vector3f& position, const Quaternionf& rotation)
        {
            Nerra::GameObject* eye = owned.Add(NewGameObject(name));
            std::string error;
            Camera* made = static_cast<Camera*>(AddComponentByName(*eye, "Camera", &error));
            EXPECT_NE(made, nullptr) << error;
            made->SetOrthographic(true);
            made->SetOrthographicSize(2.0f);
            made->SetAspect(1.0f);
            TransformOf(*eye).SetPositionAndRotation(position, rotation);
            return *made;
        }
        template<class T>
        T& NewRenderer(const char* name, const char* className, const Vector3f& position = Vector3f(0, 0, 0))
        {
            Nerra::GameObject* gameObject = owned.Add(NewGameObject(name));
            TransformOf(*gameObject).SetPosition(position);
            std::string error;
            T* renderer = static_cast<T*>(AddComponentByName(*gameObject, className, &error));
            EXPECT_NE(renderer, nullptr) << error;
            return *renderer;
        }
        // A cleared frame seen by the camera (made current; null: none current) with the renderer drawn.
        std::vector<uint8_t> DrawFrom(Camera* from, Renderer& renderer)
        {
            StartPlainFrame();
            GetCameraRegistry().SetCurrentCamera(from);
            // With null the matrices still come from the default camera, so such a frame differs
            // in what the registry answers and not in the view loaded here.
            const Camera& view = from != nullptr ? *from : *camera;
            device->SetProjectionMatrix(view.GetProjectionMatrix());
            device->SetViewMatrix(view.GetWorldToCameraMatrix().GetPtr());
            // The returned box is dropped; the call stands ahead of GetTransformInfo, whose matrix
            // and type go into the queue.
            renderer.GetWorldAABB();
            const TransformInfo& info = renderer.GetTransformInfo();
            queue.Add(renderer, 0, channels, info.worldMatrix, info.transformType);
            queue.Flush();
            std::vector<uint8_t> rgba(16 * 16 * 4);
            device->CaptureScreenshot(0, 0, 16, 16, rgba.data());
            return rgba;
        }
        std::vector<uint8_t> Draw(Renderer& renderer) { return DrawFrom(camera, renderer); }
        // The pixel whose centre is nearest the point (x, y) of the plane the default camera sees.
        static std::vector<uint8_t> At(const std::vector<uint8_t>& frame, float x, float y)
        {
            // World 0 falls on the edge between pixels 7 and 8, hence the 8. For x = 0.3, 1.2 + 8
            // = 9.2 gives column 9, which covers 0.25 to 0.5. Floor keeps x = -2.1 at column -1,
            // where a plain cast would give 0.
            const int column = int(std::floor(x * kPixelsPerUnit + 8.0f));
            const int row = int(std::floor(y * kPixelsPerUnit + 8.0f));
            // Points off the target read as transparent black, so Lit is false there; x = 2
            // already gives column 16.
            if (column < 0 || column > 15 || row < 0 || row > 15)
                return {0, 0, 0, 0};
            const size_t at = size_t((row * 16 + column) * 4);
            return {frame[at], frame[at + 1], frame[at + 2], frame[at + 3]};
        }
        static bool Lit(const std::vector<uint8_t>& frame, float x, float y) { return At(frame, x, y)[3] != 0; }
        static int LitCount(const std::vector<uint8_t>& frame)
        {
            int count = 0;
            // Starts at the first alpha byte and steps a whole RGBA pixel at a time.
            for (size_t i = 3; i < frame.size(); i += 4)
                count += frame[i] != 0 ? 1 : 0;
            return count;
        }

        Nerra::ChannelBindings channels;
        Nerra::DynamicBatchRenderer queue;
        OwnedGameObjects owned;
        Camera* camera = nullptr;
    };
}
