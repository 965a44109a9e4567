/*
 * Applies a skin job's blend shapes on the CPU. ApplyBlendShapes copies the source vertices, then
 * turns each active channel's weight into one or two frame weights and passes them to
 * ApplyBlendShapeFrame, which adds the deltas in place. Channels therefore accumulate in the same
 * output. Installing hands the function to the skin job code, which calls it through that pointer.
 */
#include "Runtime/Meshes/BlendShapeSkinning.h"

#include "Runtime/Meshes/BlendShapeData.h"

#include <algorithm>
#include <cstring>

namespace Nerra
{
    namespace
    {
        const float kBlendShapeEpsilon = 0.0001f;
    }

    void ApplyBlendShapeFrame(int frame, const BlendShapeData& data, float weight, const SkinJob& job, void* output)
    {
        // The negated test also turns away NaN weights.
        if (!(weight > kBlendShapeEpsilon) || frame < 0 || size_t(frame) >= data.shapes.size())
            return;
        weight = std::min(weight, 1.0f);
        const MeshBlendShape& shape = data.shapes[size_t(frame)];
        const bool normals = job.hasNormals && shape.hasNormals;
        // Tangents are moved only when normals are, even if the frame has tangent deltas.
        const bool tangents = normals && job.hasTangents && shape.hasTangents;
        const size_t first = shape.firstVertex;
        // Keeps the run inside the delta array when the frame's count reaches past its end.
        const size_t end = std::min(first + size_t(shape.vertexCount), data.vertices.size());
        uint8_t* base = static_cast<uint8_t*>(output);
        const size_t stride = size_t(job.inputStride);
        for (size_t i = first; i < end; ++i)
        {
            const BlendShapeVertex& delta = data.vertices[i];
            // A delta for a vertex the job does not have is skipped, as its write would land
            // outside output.
            if (delta.index >= uint32_t(job.vertexCount))
                continue;
            uint8_t* vertex = base + size_t(delta.index) * stride;
            // The position sits at the start of each vertex; normal and tangent are found by the
            // job's offsets.
            float* p = reinterpret_cast<float*>(vertex);
            p[0] += weight * delta.vertex.x;
            p[1] += weight * delta.vertex.y;
            p[2] += weight * delta.vertex.z;
            if (normals)
            {
                float* n = reinterpret_cast<float*>(vertex + job.normalOffset);
                n[0] += weight * delta.normal.x;
                n[1] += weight * delta.normal.y;
                n[2] += weight * delta.normal.z;
            }
            if (tangents)
            {
                float* t = reinterpret_cast<float*>(vertex + job.tangentOffset);
                t[0] += weight * delta.tangent.x;
                t[1] += weight * delta.tangent.y;
                t[2] += weight * delta.tangent.z;
            }
        }
    }

    void ApplyBlendShapes(const SkinJob& job, void* output)
    {
        // Must come first, since the deltas are added to what output holds. It also runs when
        // there are no shapes, so output is filled either way.
        std::memcpy(output, job.source, size_t(job.inputStride) * size_t(job.vertexCount));
        if (job.blendShapes == nullptr || job.blendShapeWeights == nullptr)
            return;
        const BlendShapeData& data = *job.blendShapes;
        const int channels = std::min(job.blendShapeCount, int(data.channels.size()));
        const float* fullWeights = data.fullWeights.data();
        // A frame needs both a full weight and a shape record, so the shorter array sets the
        // limit.
        const int frames = int(std::min(data.fullWeights.size(), data.shapes.size()));
        for (int i = 0; i < channels; ++i)
        {
            const float w = job.blendShapeWeights[i];
            if (!(w > kBlendShapeEpsilon))
                continue;
            const MeshBlendShapeChannel& channel = data.channels[size_t(i)];
            const int f = channel.frameIndex;
            const int n = channel.frameCount;
            // Written as a subtraction because f + n could overflow.
            if (n <= 0 || f < 0 || f > frames - n)
                continue;
            // Below the first frame's full weight that frame fades in from nothing: with full
            // weights 50 and 100, w = 25 applies frame 0 at 0.5.
            if (w < fullWeights[f] || n == 1)
            {
                ApplyBlendShapeFrame(f, data, w / fullWeights[f], job, output);
                continue;
            }
            // The pair of frames around w; a weight past the last frame's stops the search there, so the
            // last frame applies fully (t above 1 is clamped, 1 - t drops below the threshold).
            int k = f + 1;
            while (k < f + n - 1 && fullWeights[k] < w)
                ++k;
            // With full weights 50 and 100, w = 75 gives t = 0.5 and both frames at half; w = 120
            // gives t = 1.4, so only the last applies, clamped to 1.
            const float t = (w - fullWeights[k - 1]) / (fullWeights[k] - fullWeights[k - 1]);
            ApplyBlendShapeFrame(k - 1, data, 1.0f - t, job, output);
            ApplyBlendShapeFrame(k, data, t, job, output);
        }
    }

    void InstallBlendShapeSkinning()
    {
        SetBlendShapeSkinning(&ApplyBlendShapes);
    }
}
