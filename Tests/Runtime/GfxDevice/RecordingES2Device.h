/*
 * Keeps running lists of the immediate-mode, clear and compute-buffer calls made on an ES 2
 * device, so a test can run drawing code and then read what arrived. The immediate and clear
 * overrides record first and then pass the call to the base device, while the compute ones stop at
 * the record. The lists grow in call order and are not cleared here; the fixture installs a new
 * device for each test, so they start empty.
 */
#pragma once
// The ES 2 device over a small headless context with the calls that direct drawing and compute buffers
// make of it recorded (each recorded call still runs the device's own body).

#include "Runtime/GfxDevice/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace NerraTest
{
    class RecordingES2Device : public Nerra::GfxDeviceGLES20
    {
    public:
        struct Vertex
        {
            float x, y, z;
        };
        struct ComputeData
        {
            Nerra::ComputeBufferID id;
            size_t size;
        };
        struct CountCopy
        {
            Nerra::ComputeBufferID source, destination;
            uint32_t offset;
        };

        void ImmediateBegin(int kind) override
        {
            begins.push_back(kind);
            GfxDeviceGLES20::ImmediateBegin(kind);
        }
        void ImmediateVertex(float x, float y, float z) override
        {
            vertices.push_back({x, y, z});
            GfxDeviceGLES20::ImmediateVertex(x, y, z);
        }
        void ImmediateEnd() override
        {
            ++ends;
            GfxDeviceGLES20::ImmediateEnd();
        }
        void Clear(uint32_t flags, const float color[4], float depth, int stencil) override
        {
            clears.push_back(flags);
            GfxDeviceGLES20::Clear(flags, color, depth, stencil);
        }
        // Keeps the id and size but not the bytes, so contents cannot be checked through this
        // list. The base body is not called.
        void SetComputeBufferData(Nerra::ComputeBufferID id, const void*, size_t size) override
        {
            computeData.push_back({id, size});
        }
        void CopyComputeBufferCount(Nerra::ComputeBufferID source, Nerra::ComputeBufferID destination,
                                    uint32_t offset) override
        {
            countCopies.push_back({source, destination, offset});
        }
        // Only the buffer id is kept, and no draw is issued.
        void DrawProceduralIndirect(int, Nerra::ComputeBufferID id, uint32_t) override { indirectDraws.push_back(id); }

        std::vector<int> begins;
        std::vector<Vertex> vertices;
        int ends = 0;
        std::vector<uint32_t> clears;
        std::vector<ComputeData> computeData;
        std::vector<CountCopy> countCopies;
        std::vector<Nerra::ComputeBufferID> indirectDraws;
    };

    // Makes the recording device the current one, as the player makes its ES 2 device.
    class RecordingES2DeviceTest : public HeadlessDeviceTest<RecordingES2Device>
    {
    protected:
        void SetUp() override
        {
            OpenContext(false);
            // A fatal assertion inside OpenContext ends only that function, so without this check
            // the GL loading below would still run.
            if (HasFatalFailure())
                return;
            LogCapture quiet;
            Nerra::LoadGLESFunctions();
            Nerra::InitGLES20Capabilities(Nerra::GetGraphicsCaps());
            // Function loading and capability setup come before the device is constructed. The
            // fixture keeps no pointer of its own to it.
            InstallDevice(new RecordingES2Device);
        }
        void TearDown() override { CloseDeviceAndContext(); }
    };
}
