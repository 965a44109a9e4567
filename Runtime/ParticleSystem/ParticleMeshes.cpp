// Mesh particles: every particle a copy of one of the renderer's cached meshes, turned about its own axis
// and scaled by its render size, expanded into triangle lists inside the device's dynamic chunks.
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ParticleSystem/ParticleBuffer.h"
#include "Runtime/ParticleSystem/ParticleMeshes.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleRenderData.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Added to the particle's seed in both passes of DrawMeshParticles; the two must use the same
    // offset to pick the same mesh.
    const uint32_t kMeshChoiceRandomOffset = 0xBC524E5Fu;
    // Requested for every chunk in addition to the normal and tangent mask.
    // WriteMeshParticleVertices writes position, colour and uv whatever the mask is, so the two
    // have to agree on the layout.
    const uint32_t kBaseChannels = 0x0D;
    // 65536 vertices have the indices 0 to 65535, the full range of uint16_t.
    const int kBatchVertexLimit = 65536;
    // Tested before a particle joins, so a batch can pass this by part of one mesh's indices.
    const int kBatchIndexLimit = 32000;
    const float kAxisEpsilon = 1e-5f;

    // Stands in for missing normals, tangents and uvs, hence four floats, the largest of these.
    // Records keep pointers to it, so it must have static lifetime.
    const float kZero[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    const uint8_t kWhite[4] = { 255, 255, 255, 255 };

    // A channel of the mesh's block in the format the writers read, else the constant with stride 0.
    void TakeChannel(const Nerra::VertexData& data, int channel, int format, int dimension, const void* constant,
        const uint8_t*& pointer, int& stride)
    {
        // A channel of another format or too few components counts as missing. Stride 0 then makes
        // every vertex read the same constant, and the writer needs no special case.
        const Nerra::ChannelInfo& info = data.GetChannel(channel);
        if (data.HasChannel(channel) && info.format == format && info.dimension >= dimension &&
            data.GetChannelBegin(channel) != nullptr)
        {
            pointer = data.GetChannelBegin(channel);
            stride = data.GetChannelStride(channel);
            return;
        }
        pointer = static_cast<const uint8_t*>(constant);
        stride = 0;
    }

    Vector3f ReadVector3(const uint8_t* p)
    {
        // Copied bytewise, because a float inside an interleaved vertex block need not be aligned
        // for a direct read.
        float v[3];
        std::memcpy(v, p, sizeof(v));
        return Vector3f(v[0], v[1], v[2]);
    }

    // Appends the raw bytes and moves the caller's cursor, so the order of the Put calls is the
    // vertex layout.
    template<class T>
    void Put(uint8_t*& cursor, const T& value)
    {
        std::memcpy(cursor, &value, sizeof(T));
        cursor += sizeof(T);
    }
}

// Fills records from the front and returns how many are usable. The first unusable slot ends the
// list, even if a later slot holds a good mesh. Records point into the meshes and the renderer's
// index arrays without copying, so they are valid only while those stay unchanged.
int BuildParticleMeshRecords(const ParticleSystemRenderer& renderer, ParticleMeshRecord records[4])
{
    int n = 0;
    for (int s = 0; s < ParticleSystemRenderer::kMeshCount; ++s)
    {
        const Mesh* mesh = renderer.GetCachedMesh(s);
        const dynamic_array<uint16_t>& indices = renderer.GetCachedIndices(s);
        if (mesh == nullptr || indices.empty())
            break;
        const Nerra::VertexData& data = mesh->GetVertexData();
        const Nerra::ChannelInfo& positions = data.GetChannel(Nerra::kShaderChannelVertex);
        // Positions have no constant to fall back on, so a mesh without float positions of three
        // components is rejected.
        if (data.GetVertexCount() == 0 || data.GetDataPtr() == nullptr || !data.HasChannel(Nerra::kShaderChannelVertex) ||
            positions.format != Nerra::kVertexChannelFormatFloat || positions.dimension < 3)
            break;
        ParticleMeshRecord& r = records[n++];
        r.vertexCount = int32_t(data.GetVertexCount());
        r.position = data.GetChannelBegin(Nerra::kShaderChannelVertex);
        r.positionStride = data.GetChannelStride(Nerra::kShaderChannelVertex);
        TakeChannel(data, Nerra::kShaderChannelNormal, Nerra::kVertexChannelFormatFloat, 3, kZero, r.normal, r.normalStride);
        TakeChannel(data, Nerra::kShaderChannelTangent, Nerra::kVertexChannelFormatFloat, 4, kZero, r.tangent, r.tangentStride);
        TakeChannel(data, Nerra::kShaderChannelColor, Nerra::kVertexChannelFormatColor, 1, kWhite, r.color, r.colorStride);
        TakeChannel(data, Nerra::kShaderChannelTexCoord0, Nerra::kVertexChannelFormatFloat, 2, kZero, r.uv, r.uvStride);
        r.indexCount = int32_t(indices.size());
        r.indices = indices.data();
        // An index past the vertices would read outside the mesh: such a mesh ends the list too.
        bool inside = true;
        for (uint16_t index : indices)
            inside = inside && int32_t(index) < r.vertexCount;
        if (!inside)
        {
            // The record was counted before its indices were checked, so it is taken back.
            --n;
            break;
        }
    }
    return n;
}

uint32_t GetParticleMeshNormalTangentMask(uint32_t passChannels)
{
    // Yields just 0, 2 or 0x22, the values the vertex writer accepts. Tangents bring normals
    // along: 0x20 alone becomes 0x22.
    uint32_t mask = passChannels & 0x22u;
    if (passChannels & 0x20u)
        mask |= 2u;
    return mask;
}

int ChooseParticleMesh(float u, int count)
{
    // Splits 0..1 into count equal parts. count must not be 0; DrawMeshParticles returns early in
    // that case.
    const float step = 1.0f / float(count);
    for (int s = 0; s < count; ++s)
    {
        // Both ends are inclusive and the lower part wins: with two meshes u = 0.5 gives 0 and u =
        // 0.7 gives 1.
        if (float(s) * step <= u && u <= float(s + 1) * step)
            return s;
    }
    // Reached when rounding leaves u just above the last part, or when u is outside 0..1.
    return 0;
}

bool WriteMeshParticleVertices(const ParticleMeshRecord& record, const ColorRGBA32& color, const Matrix4x4f& shape,
    const Matrix4x4f& rotation, uint8_t*& cursor, uint32_t mask)
{
    // Checked before anything is written, so on failure the cursor has not moved and the caller
    // can skip the particle.
    if (mask != 0 && mask != 2 && mask != 0x22)
    {
        ErrorString("Invalid normalTangentMask");
        return false;
    }
    const uint8_t tint[4] = { color.r, color.g, color.b, color.a };
    for (int32_t v = 0; v < record.vertexCount; ++v)
    {
        // Positions use the matrix with the particle's size in it, normals and tangents the one
        // without, so size does not change their length.
        Put(cursor, shape.MultiplyPoint3(ReadVector3(record.position + size_t(v) * size_t(record.positionStride))));
        if (mask != 0)
            Put(cursor, rotation.MultiplyVector3(ReadVector3(record.normal + size_t(v) * size_t(record.normalStride))));
        const uint8_t* meshColor = record.color + size_t(v) * size_t(record.colorStride);
        uint8_t mixed[4];
        // The + 1 makes a mesh value of 255 keep the tint exactly: 256 * t >> 8 is t. A mesh value
        // of 128 with tint 200 gives 129 * 200 >> 8 = 100.
        for (int c = 0; c < 4; ++c)
            mixed[c] = uint8_t(((uint32_t(meshColor[c]) + 1u) * uint32_t(tint[c])) >> 8);
        Put(cursor, mixed);
        float uv[2];
        std::memcpy(uv, record.uv + size_t(v) * size_t(record.uvStride), sizeof(uv));
        Put(cursor, uv);
        // The tangent comes last in the vertex, after the uv. Its fourth component is passed on
        // unturned.
        if (mask == 0x22)
        {
            float tangent[4];
            std::memcpy(tangent, record.tangent + size_t(v) * size_t(record.tangentStride), sizeof(tangent));
            const Vector3f turned = rotation.MultiplyVector3(Vector3f(tangent[0], tangent[1], tangent[2]));
            const float out[4] = { turned.x, turned.y, turned.z, tangent[3] };
            Put(cursor, out);
        }
    }
    return true;
}

// Works in batches. A first pass picks meshes and adds up vertices and indices, a chunk of that
// size is requested, and a second pass fills it and draws. The renderData sizes and colours are
// indexed by particle, so they must cover the whole buffer.
void DrawMeshParticles(const ParticleSystemRenderer& renderer, const ParticleBuffer& buffer,
    const ParticleRenderData& renderData, const Matrix4x4f& localToWorld, const Matrix4x4f& view,
    const Nerra::ChannelBindings& channels)
{
    ParticleMeshRecord records[4];
    const int n = BuildParticleMeshRecords(renderer, records);
    const size_t count = buffer.GetParticleCount();
    // The axis array is read for each particle below and exists only when its flag is set.
    if (n == 0 || count == 0 || !buffer.usesAxisOfRotation)
        return;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    Nerra::DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;
    const uint32_t mask = GetParticleMeshNormalTangentMask(channels.GetSourceMask());

    for (size_t first = 0; first < count;)
    {
        // Particles join while the batch is below the limits; a batch never passes the 16-bit vertex range.
        int vertices = 0;
        int indices = 0;
        size_t end = first;
        // With a mesh of 24 vertices and 36 indices, 888 particles make 31968 indices, so one more
        // joins and the batch closes at 889 particles and 32004 indices.
        while (end < count && vertices < kBatchVertexLimit && indices < kBatchIndexLimit)
        {
            const ParticleMeshRecord& r = records[ChooseParticleMesh(Random01(buffer.randomSeed[end] + kMeshChoiceRandomOffset), n)];
            // The first particle is always accepted, so every batch advances and the outer loop
            // ends.
            if (end > first && vertices + r.vertexCount > kBatchVertexLimit)
                break;
            vertices += r.vertexCount;
            indices += r.indexCount;
            ++end;
        }
        void* vertexMemory = nullptr;
        void* indexMemory = nullptr;
        // If no chunk can be had, this batch and all later ones are not drawn.
        if (!vbo->GetChunk(mask | kBaseChannels, vertices, indices, Nerra::kPrimitiveTriangles, &vertexMemory, &indexMemory))
            return;
        uint8_t* cursor = static_cast<uint8_t*>(vertexMemory);
        uint16_t* out = static_cast<uint16_t*>(indexMemory);
        int base = 0;
        int written = 0;
        for (size_t i = first; i < end; ++i)
        {
            // Must repeat the choice of the counting pass exactly; a larger mesh here would write
            // beyond the chunk.
            const ParticleMeshRecord& r = records[ChooseParticleMesh(Random01(buffer.randomSeed[i] + kMeshChoiceRandomOffset), n)];
            const Vector3f axisIn = buffer.axisOfRotation[i];
            const float length = Magnitude(axisIn);
            // A near-zero axis cannot be normalised, so the particle turns about the y axis
            // instead.
            const Vector3f axis = length > kAxisEpsilon ? axisIn / length : Vector3f(0.0f, 1.0f, 0.0f);
            // A quaternion for a turn by an angle holds the sine and cosine of half that angle;
            // rotation is in radians.
            const float half = 0.5f * buffer.rotation[i];
            const float s = std::sin(half);
            const Quaternionf q(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
            Matrix4x4f rotation;
            rotation.SetTR(buffer.position[i], q);
            // Copied before scaling, so rotation stays unscaled for the normals. Only the first
            // three columns are scaled; the fourth, the translation, keeps the particle in place.
            Matrix4x4f shape = rotation;
            const float size = renderData.sizes[i];
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 3; ++row)
                    shape.Get(row, column) *= size;
            // A skipped particle advances neither cursor nor base, so the indices of the following
            // ones still match.
            if (!WriteMeshParticleVertices(r, renderData.colors[i], shape, rotation, cursor, mask))
                continue;
            // Mesh indices start at 0 for each copy, so base shifts them: index 5 of the second
            // 24-vertex copy becomes 29.
            for (int32_t k = 0; k < r.indexCount; ++k)
                out[written++] = uint16_t(r.indices[k] + base);
            base += r.vertexCount;
        }
        // Reports what was actually written, which is less than requested if a particle was
        // skipped.
        vbo->ReleaseChunk(base, written);
        device.SetViewMatrix(view.GetPtr());
        // The vertices were placed with the buffer's positions alone, so localToWorld is applied
        // by the device.
        device.SetWorldMatrix(localToWorld.GetPtr());
        vbo->DrawChunk(channels);
        first = end;
    }
}
