// 1,000 draws of a lit cube through the device's fixed-function per-draw set-up (every draw a cache hit:
// key, program lookup, built-in values and matrices), against the same draws in raw GL with the
// generated program bound once and the matrices set by hand, in the same run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/GfxDevice/FixedFunctionGLES.h"
#include "Tests/Common/UnitCube.h"

#include <chrono>
#include <vector>

namespace
{
    using namespace Nerra;
    using NerraBench::Seconds;

    void BM_FixedFunctionCubeDraws(benchmark::State& state)
    {
        // Without a context the device pointer is null, and the benchmark has to leave before the
        // first GL call.
        GfxDeviceGLES20* device = NerraBench::GetES2Device().device.get();
        if (!device)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        const std::vector<float> cube = NerraTest::UnitCubePositionsAndNormals();
        GLuint buffer = 0;
        gGL.GenBuffers(1, &buffer);
        gGL.BindBuffer(GL_ARRAY_BUFFER, buffer);
        gGL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(cube.size() * sizeof(float)), cube.data(), GL_STATIC_DRAW);
        gGL.EnableVertexAttribArray(0);
        // Vertices are six floats, 24 bytes, with the normal 12 bytes in. The pointer calls record
        // the buffer bound at that moment, so the buffer must be bound before them. Both timed
        // loops draw from these same attributes.
        gGL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        gGL.EnableVertexAttribArray(2);
        gGL.VertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));

        // The raw calls above changed buffer and attribute state without going through the device,
        // so it is told to forget what it remembers before it is used.
        device->InvalidateState();
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity.GetPtr());
        const float diffuse[4] = {0.8f, 0.4f, 0.2f, 1.0f}, ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f}, zero[4] = {};
        device->SetFFLighting(true, false, 0);
        device->SetMaterial(ambient, diffuse, zero, zero, 0.0f);
        GfxVertexLight light;
        light.position[2] = -1.0f;
        device->SetLight(0, light);
        device->DisableLights(1);
        device->SetVertexColorPresent(false);
        // This call has to come after the lighting and material set-up and before the program is
        // read below. It also keeps the one-time compile out of the measured time.
        device->BeforeDrawCall(false);   // compiles and links once
        const GLuint program = GetDeviceStateGLES20().activeProgram;
        // The baseline writes to the same generated program by uniform location, so both loops run
        // identical shaders.
        const GLint mvpLocation = gGL.GetUniformLocation(program, "glstate_matrix_mvp");
        const GLint normalLocation = gGL.GetUniformLocation(program, "_glesNormalMatrix");

        const int kDraws = 1000;
        std::vector<Matrix4x4f> worlds(kDraws);
        for (int i = 0; i < kDraws; ++i)
        {
            worlds[size_t(i)].SetIdentity();
            // Element 12 is the x translation of a column-major matrix. It cycles through 0 to
            // 0.09, so draw 25 gets 0.05. Neighbouring draws always differ, even from the last
            // draw of one pass to the first of the next, so no draw repeats the previous matrix.
            worlds[size_t(i)].m_Data[12] = float(i % 10) * 0.01f;
        }

        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            for (int i = 0; i < kDraws; ++i)
            {
                device->SetWorldMatrix(worlds[size_t(i)].GetPtr());
                device->BeforeDrawCall(false);
                gGL.DrawArrays(GL_TRIANGLES, 0, 36);
            }
            // The wait is inside the measured time of both loops, so queued GPU work is counted
            // and can't spill from one measurement into the other.
            gGL.Finish();
        }
        const double ours = Seconds(start, std::chrono::steady_clock::now());

        gGL.UseProgram(program);
        start = std::chrono::steady_clock::now();
        // The count is read after the main loop has finished, so the baseline repeats exactly as
        // many passes.
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            for (int i = 0; i < kDraws; ++i)
            {
                // View and projection are both identity, so this product equals the world matrix.
                // The multiplication is still done per draw, as part of the cost of setting
                // matrices by hand.
                const Matrix4x4f mvp = identity * worlds[size_t(i)];
                gGL.UniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp.GetPtr());
                const float* m = worlds[size_t(i)].GetPtr();
                // Takes the upper 3x3 part by columns, skipping elements 3 and 7. The worlds only
                // translate, so this part is the identity and needs no inverse transpose to serve
                // as the normal matrix.
                const float normal[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
                gGL.UniformMatrix3fv(normalLocation, 1, GL_FALSE, normal);
                gGL.DrawArrays(GL_TRIANGLES, 0, 36);
            }
            gGL.Finish();
        }
        const double baseline = Seconds(start, std::chrono::steady_clock::now());
        // The baseline set the program and uniforms directly, so the device's remembered state no
        // longer describes the context. Later users of the shared device depend on this reset.
        device->InvalidateState();
        gGL.DisableVertexAttribArray(0);
        gGL.DisableVertexAttribArray(2);
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        gGL.DeleteBuffers(1, &buffer);
        // Below 1 the device path was faster: 0.9 s against 1.2 s gives 0.75. A baseline time of
        // zero reports 0 instead of dividing by it.
        state.counters["device_over_raw_gl_time"] = baseline > 0 ? ours / baseline : 0;
        state.SetItemsProcessed(state.iterations() * kDraws);
    }
    BENCHMARK(BM_FixedFunctionCubeDraws)->Unit(benchmark::kMillisecond);
}
