#pragma once
// Renderers laid out on a grid over clip space, and the baseline of one draw per renderer.

#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/Math/Matrix4x4.h"

#include <vector>

namespace NerraBench
{
    // The world matrix of renderer r in rows of 40 cells over clip space.
    inline Matrix4x4f GridCellMatrix(int r)
    {
        Matrix4x4f matrix = Matrix4x4f::Identity();
        matrix.m_Data[12] = float(r % 40) * 0.05f - 1.0f;
        matrix.m_Data[13] = float(r / 40) * 0.08f - 1.0f;
        return matrix;
    }

    // Seconds for the passes that draw each renderer of the scene alone, with the given transform type.
    template<class Scene>
    double TimePerRendererDraws(Scene& scene, int transformType, long long passes)
    {
        const auto start = Clock::now();
        for (long long n = 0; n < passes; ++n)
        {
            for (size_t r = 0; r < scene.renderers.size(); ++r)
                Nerra::DrawBatchItem({scene.matrices[r], scene.renderers[r], 0, transformType}, scene.bindings);
            Nerra::gGL.Finish();
        }
        return Seconds(start);
    }
}
