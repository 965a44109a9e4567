#pragma once
// The blend-shape half of a skin job: the mesh's blend-shape deltas added to a copy of its vertices. It reads
// the mesh's blend-shape records, so it sits with them; the skin job (Runtime/GfxDevice/SkinJob.h) runs it
// before the bone pass once it is installed (the first mesh made does that).

#include "Runtime/GfxDevice/SkinJob.h"

namespace Nerra
{
    // Copies the source vertices to output (inputStride x vertexCount bytes) and adds every channel whose
    // weight is above 0.0001, in index order.
    void ApplyBlendShapes(const SkinJob& job, void* output);
    // Adds weight (clamped to 1; nothing at or below 0.0001) times the frame's deltas to the vertices it
    // moves: positions, normals when the job and the frame have them, tangent xyz when both have normals
    // and tangents. The tangent's w is kept; nothing is renormalised.
    void ApplyBlendShapeFrame(int frame, const BlendShapeData& data, float weight, const SkinJob& job, void* output);
    // Hands the skin jobs ApplyBlendShapes; calling it again changes nothing.
    void InstallBlendShapeSkinning();
}
