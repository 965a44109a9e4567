#pragma once
// What the mesh particles of one draw read of each usable mesh, the choice of a particle's mesh and the
// vertex writers of the three layouts (24, 36 and 52 bytes a vertex).

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

class ParticleSystemRenderer;

struct ParticleMeshRecord
{
    int32_t vertexCount = 0;
    const uint8_t* position = nullptr;
    int positionStride = 0;
    // Absent channels read a constant with stride 0: (0, 0, 0), (0, 0, 0, 0), white, (0, 0).
    const uint8_t* normal = nullptr;
    int normalStride = 0;
    const uint8_t* tangent = nullptr;
    int tangentStride = 0;
    const uint8_t* color = nullptr;
    int colorStride = 0;
    const uint8_t* uv = nullptr;
    int uvStride = 0;
    int32_t indexCount = 0;
    const uint16_t* indices = nullptr;
};

// Records of the renderer's cached slots in order, up to the first slot without a mesh, vertex data or
// triangles; answers how many.
int BuildParticleMeshRecords(const ParticleSystemRenderer& renderer, ParticleMeshRecord records[4]);
// Normals (2) and tangents (0x20) the pass reads; tangents bring normals with them.
uint32_t GetParticleMeshNormalTangentMask(uint32_t passChannels);
// The first of count meshes whose share of [0, 1] holds u; 0 when none does.
int ChooseParticleMesh(float u, int count);
// The record's vertices at cursor, moved past them: positions by shape, normals and tangents by rotation,
// colours (mesh + 1) * particle / 256. Masks other than 0, 2 and 0x22 are reported and write nothing.
bool WriteMeshParticleVertices(const ParticleMeshRecord& record, const ColorRGBA32& color, const Matrix4x4f& shape,
    const Matrix4x4f& rotation, uint8_t*& cursor, uint32_t mask);
