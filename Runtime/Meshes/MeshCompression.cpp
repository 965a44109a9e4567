/*
 * Packs a mesh's vertices, 16-bit indices and skin into the bit-packed vectors of a
 * CompressedMesh, and rebuilds them from there. CompressMesh reads the vertices through a
 * temporary float copy, so the mesh keeps its own layout. It stores normals and tangents without z
 * and skin weights as 31sts. DecompressMesh takes the vertex count from the positions, checks the
 * other vectors against it, lays the vertices out and only then fills them. Both directions rely
 * on the same unwritten conventions: the order of the UV sets, the sign bits and the point where a
 * vertex's weights end. A change to one side needs the matching change on the other.
 */
#include "Runtime/Meshes/MeshCompression.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Nerra;

namespace
{
    const uint32_t kPositionBit = 1u << kVertexChannelPosition;
    const uint32_t kNormalBit = 1u << kVertexChannelNormal;
    const uint32_t kColorBit = 1u << kVertexChannelColor;
    const uint32_t kUV0Bit = 1u << kVertexChannelTexCoord0;
    const uint32_t kUV1Bit = 1u << kVertexChannelTexCoord1;
    const uint32_t kTangentBit = 1u << kVertexChannelTangent;

    // The mesh's channels as floats (colours as their 4-byte words), one interleaved stream.
    class FloatCopy
    {
    public:
        explicit FloatCopy(const VertexData& source)
        {
            const uint32_t mask = source.GetChannelMask();
            // With no source vertices m_Data stays empty, so Has answers false for each channel
            // and Count answers 0; CompressMesh then writes no vertex vectors at all.
            if (source.GetDataPtr() == nullptr || source.GetVertexCount() == 0)
                return;
            m_Data.Resize(source.GetVertexCount(), mask, kStreamsSingle, kChannelsFloat);
            VertexData::CopyChannels(source.GetVertexCount(), mask, source.GetChannels(), source.GetStreams(),
                                     source.GetDataPtr(), m_Data.GetChannels(), m_Data.GetStreams(), m_Data.GetDataPtr());
        }
        bool Has(int channel) const { return m_Data.GetDataPtr() != nullptr && m_Data.HasChannel(channel); }
        // Valid only after Has answered true for the channel; the same goes for At.
        const float* Begin(int channel) const { return reinterpret_cast<const float*>(m_Data.GetChannelBegin(channel)); }
        int Stride(int channel) const { return m_Data.GetChannelStride(channel); }
        const float* At(int channel, uint32_t vertex) const
        {
            return reinterpret_cast<const float*>(m_Data.GetChannelBegin(channel) + size_t(Stride(channel)) * vertex);
        }
        uint32_t Count() const { return m_Data.GetDataPtr() != nullptr ? m_Data.GetVertexCount() : 0; }

    private:
        VertexData m_Data;
    };

    std::string MeshName(const Mesh& mesh) { return std::string(mesh.GetName()); }

    // Writes one to three weights per vertex in 31sts, with no count stored: a vertex ends when
    // its weights reach 31 or after three of them. Weights 0.5, 0.3, 0.2 become 15, 9, 6, which
    // sum to 30, so the last is raised to 7. Weights 0.4, 0.3, 0.2, 0.1 become 12, 9, 6 plus four
    // bone indices, and the reader derives the fourth weight as 31 - 27 = 4.
    void CompressSkin(CompressedMesh& compressed, const dynamic_array<BoneInfluence>& skin)
    {
        std::vector<uint32_t> weights;
        std::vector<uint32_t> bones;
        for (const BoneInfluence& influence : skin)
        {
            // The highest slot in use, not the number of used slots: a zero weight between two
            // used ones is still written, since the reader fills slots in order.
            int last = 0;
            for (int k = 1; k < 4; ++k)
                if (influence.weight[k] != 0.0f)
                    last = k;
            int sum = 0;
            for (int k = 0;; ++k)
            {
                // Truncates rather than rounds, so weights that add up to 1 normally fall short of
                // 31 instead of passing it; the shortfall is settled after the loop.
                const int q = int(influence.weight[k] * 31.0f);
                weights.push_back(uint32_t(std::max(q, 0)));
                bones.push_back(uint32_t(influence.boneIndex[k]));
                sum += q;
                // Slot 3 never gets a weight of its own. Reaching 31 early also stops here,
                // because the reader moves to the next vertex at that sum; anything written beyond
                // it would be taken for the next vertex.
                if (k == last || k == 2 || sum >= 31)
                    break;
            }
            // Only the bone index is stored for the fourth influence. When the first three already
            // reach 31 it is left out, as the reader will not ask for it.
            if (last == 3 && sum <= 30)
                bones.push_back(uint32_t(influence.boneIndex[3]));
            else if (last <= 2 && sum <= 30)
                weights.back() += uint32_t(31 - sum);
        }
        compressed.m_Weights.PackInts(weights.data(), int(weights.size()));
        compressed.m_BoneIndices.PackInts(bones.data(), int(bones.size()));
    }

    // False when the vectors run out of bone indices or hold weights past the last vertex.
    bool DecompressSkin(const CompressedMesh& compressed, dynamic_array<BoneInfluence>& skin, uint32_t vertexCount)
    {
        // Both arrays are sized by the vectors' own item counts, as UnpackInts is given only a
        // destination.
        std::vector<uint32_t> weights(compressed.m_Weights.GetNumItems());
        std::vector<uint32_t> bones(compressed.m_BoneIndices.GetNumItems());
        compressed.m_Weights.UnpackInts(weights.data());
        compressed.m_BoneIndices.UnpackInts(bones.data());
        skin.clear();
        skin.resize_initialized(vertexCount, BoneInfluence{});
        size_t bone = 0;
        uint32_t vertex = 0;
        int slot = 0;
        int sum = 0;
        for (uint32_t q : weights)
        {
            // Tested before each weight, as the number of weights per vertex is known only from
            // the running sum.
            if (vertex >= vertexCount || bone >= bones.size())
                return false;
            BoneInfluence& influence = skin[vertex];
            influence.weight[slot] = float(q) / 31.0f;
            influence.boneIndex[slot] = int(bones[bone++]);
            sum += int(q);
            ++slot;
            // This vertex is complete: a lone 31 fills one slot, while 15, 9, 7 fills three.
            if (sum >= 31)
            {
                // The remaining slots keep weight 0, index 0.
                ++vertex;
                slot = 0;
                sum = 0;
            }
            else if (slot == 3)
            {
                // Three weights below 31 mean a fourth influence, which takes one more bone index
                // but no weight.
                if (bone >= bones.size())
                    return false;
                influence.weight[3] = float(31 - sum) / 31.0f;
                influence.boneIndex[3] = int(bones[bone++]);
                ++vertex;
                slot = 0;
                sum = 0;
            }
        }
        return true;
    }

    // z from x and y of a unit vector; x and y renormalised when they reach past the unit circle.
    void RebuildZ(float& x, float& y, float& z, bool positive)
    {
        // Presumes a unit vector: x = 0.6, y = 0 gives zz = 0.64 and z = 0.8. A vector that was
        // not unit length when packed does not get its old z back.
        const float zz = 1.0f - x * x - y * y;
        if (zz >= 0.0f)
            z = std::sqrt(zz);
        else
        {
            // Reduced precision can push x and y slightly outside the circle, where the square
            // root would give NaN. For 0.8 and 0.7, zz is -0.13, so both are divided by about
            // 1.063 and z becomes 0.
            const float length = std::sqrt(x * x + y * y);
            x /= length;
            y /= length;
            z = 0.0f;
        }
        if (!positive)
            z = -z;
    }
}

// Higher levels keep fewer bits and so lose more precision. Levels outside 1 to 3 get zero bits
// throughout, and CompressMesh hands the numbers on unchecked, so it expects a level in that
// range.
MeshCompressionBits GetMeshCompressionBits(int level)
{
    switch (level)
    {
    case 1: return { 20, 16, 8 };
    case 2: return { 16, 10, 8 };
    case 3: return { 10, 8, 6 };
    default: return { 0, 0, 0 };
    }
}

// Replaces everything compressed held before. Submeshes, bind poses, blend shapes and bounds are
// not written here.
void CompressMesh(CompressedMesh& compressed, Mesh& mesh, int level)
{
    compressed = CompressedMesh();
    const MeshCompressionBits bits = GetMeshCompressionBits(level);
    const FloatCopy data(mesh.GetVertexData());
    const uint32_t count = data.Count();

    if (data.Has(kVertexChannelPosition))
        compressed.m_Vertices.PackFloats(data.Begin(kVertexChannelPosition), 3, data.Stride(kVertexChannelPosition),
                                         int(count), bits.vertices, false);

    const size_t indexCount = mesh.GetTotalIndexCount();
    if (indexCount != 0)
        compressed.m_Triangles.PackInts(mesh.GetIndexData(), int(indexCount));

    const bool uv0 = data.Has(kVertexChannelTexCoord0);
    const bool uv1 = data.Has(kVertexChannelTexCoord1);
    if (uv0)
    {
        // Both sets in one vector so they share range and start.
        std::vector<float> uvs;
        // All UV0 pairs come first, then all UV1 pairs. With 3 vertices, floats 0 to 5 are UV0 and
        // 6 to 11 are UV1, which is why DecompressMesh starts reading UV1 at twice the vertex
        // count.
        uvs.reserve(size_t(count) * (uv1 ? 4 : 2));
        for (int channel : { int(kVertexChannelTexCoord0), int(kVertexChannelTexCoord1) })
        {
            if (channel == kVertexChannelTexCoord1 && !uv1)
                break;
            for (uint32_t v = 0; v < count; ++v)
            {
                const float* uv = data.At(channel, v);
                uvs.push_back(uv[0]);
                uvs.push_back(uv[1]);
            }
        }
        compressed.m_UV.PackFloats(uvs.data(), 2, 8, int(uvs.size() / 2), bits.uv, true);
    }
    else if (uv1)
        ErrorString("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped.");

    if (data.Has(kVertexChannelNormal))
    {
        // One sign per vertex stands in for the z that is not packed; a z of exactly 0 counts as
        // negative, which makes no difference to its size.
        std::vector<uint32_t> signs(count);
        for (uint32_t v = 0; v < count; ++v)
            signs[v] = data.At(kVertexChannelNormal, v)[2] > 0.0f ? 1u : 0u;
        // Two floats are taken per vertex while the stride steps over the whole normal, so z is
        // skipped.
        compressed.m_Normals.PackFloats(data.Begin(kVertexChannelNormal), 2, data.Stride(kVertexChannelNormal),
                                        int(count), bits.normals, false);
        compressed.m_NormalSigns.PackInts(signs.data(), int(count));
    }

    if (data.Has(kVertexChannelTangent))
    {
        // Two entries per vertex, the sign of z and then the sign of w, at 2 * v and 2 * v + 1.
        std::vector<uint32_t> signs(size_t(count) * 2);
        for (uint32_t v = 0; v < count; ++v)
        {
            const float* tangent = data.At(kVertexChannelTangent, v);
            signs[2 * v] = tangent[2] > 0.0f ? 1u : 0u;
            signs[2 * v + 1] = tangent[3] > 0.0f ? 1u : 0u;
        }
        compressed.m_Tangents.PackFloats(data.Begin(kVertexChannelTangent), 2, data.Stride(kVertexChannelTangent),
                                         int(count), bits.normals, false);
        compressed.m_TangentSigns.PackInts(signs.data(), int(signs.size()));
    }

    if (data.Has(kVertexChannelColor))
    {
        std::vector<uint32_t> colors(count);
        for (uint32_t v = 0; v < count; ++v)
            std::memcpy(&colors[v], data.At(kVertexChannelColor, v), 4);
        compressed.m_Colors.PackInts(colors.data(), int(count));
    }

    if (!mesh.GetSkin().empty())
        CompressSkin(compressed, mesh.GetSkin());
}

// Damaged or short vectors cost only the data they hold, with an error logged, and the rest is
// still restored; damaged positions, however, take every vertex channel and the skin with them.
void DecompressMesh(const CompressedMesh& compressed, Mesh& mesh)
{
    auto drop = [&mesh](const char* what) {
        ErrorStringMsg("Mesh '%s': the compressed %s are damaged and left out", MeshName(mesh).c_str(), what);
    };
    // Vectors whose bytes do not hold their items count as empty.
    auto items = [&](const auto& vector, const char* what) -> uint32_t {
        if (vector.GetNumItems() != 0 && !vector.IsIntact())
        {
            drop(what);
            return 0;
        }
        return vector.GetNumItems();
    };

    const uint32_t triangles = items(compressed.m_Triangles, "indices");
    dynamic_array<uint8_t>& indexBuffer = mesh.GetIndexBuffer();
    indexBuffer.clear();
    // Two bytes per index: 36 indices need 72 bytes, which must be there before UnpackInts writes
    // into them.
    indexBuffer.resize_initialized(size_t(triangles) * 2, 0);
    if (triangles != 0)
        compressed.m_Triangles.UnpackInts(reinterpret_cast<uint16_t*>(indexBuffer.data()));

    // Whole vertices only: 3001 floats would give 1000 vertices. All later length checks and loops
    // depend on this count.
    const uint32_t count = items(compressed.m_Vertices, "positions") / 3;
    const uint32_t n2 = count * 2;
    uint32_t normals = items(compressed.m_Normals, "normals");
    uint32_t normalSigns = items(compressed.m_NormalSigns, "normal signs");
    uint32_t tangents = items(compressed.m_Tangents, "tangents");
    uint32_t tangentSigns = items(compressed.m_TangentSigns, "tangent signs");
    uint32_t uvs = items(compressed.m_UV, "UVs");
    uint32_t colors = items(compressed.m_Colors, "colours");
    // A channel whose vectors are short for the vertex count is left out.
    if (normals != 0 && (normals < n2 || normalSigns < count))
    {
        // Also reached when only the signs were damaged, since items then answered 0 for them; x
        // and y are of no use without the sign of z.
        drop("normals");
        normals = 0;
    }
    if (tangents != 0 && (tangents < n2 || tangentSigns < n2))
    {
        drop("tangents");
        tangents = 0;
    }
    if (uvs != 0 && uvs < n2)
    {
        drop("UVs");
        uvs = 0;
    }
    if (colors != 0 && colors < count)
    {
        drop("colours");
        colors = 0;
    }

    uint32_t mask = 0;
    // Without positions the mask stays empty, even if other vectors are intact.
    if (count != 0)
    {
        mask |= kPositionBit;
        mask |= normals != 0 ? kNormalBit : 0u;
        mask |= uvs != 0 ? kUV0Bit : 0u;
        // UV1 needs exactly four floats per vertex: with 100 vertices, 400 floats give both sets,
        // while 200 give UV0 alone.
        mask |= uvs != 0 && uvs == 4 * count ? kUV1Bit : 0u;
        mask |= tangents != 0 ? kTangentBit : 0u;
        mask |= colors != 0 ? kColorBit : 0u;
    }
    // Floats first; the mesh's own layout is applied when it wakes.
    mesh.ResizeVertices(count, mask, mesh.GetStreamsLayout(), kChannelsFloat);
    VertexData& vertexData = mesh.GetVertexData();
    auto channel = [&vertexData](int c, uint32_t v) {
        return reinterpret_cast<float*>(vertexData.GetChannelBegin(c) + size_t(vertexData.GetChannelStride(c)) * v);
    };

    if (count != 0)
    {
        compressed.m_Vertices.UnpackFloats(channel(kVertexChannelPosition, 0), 3,
                                           vertexData.GetChannelStride(kVertexChannelPosition), 0, int(count));
        if ((mask & kUV0Bit) != 0)
            compressed.m_UV.UnpackFloats(channel(kVertexChannelTexCoord0, 0), 2,
                                         vertexData.GetChannelStride(kVertexChannelTexCoord0), 0, int(count));
        if ((mask & kUV1Bit) != 0)
            compressed.m_UV.UnpackFloats(channel(kVertexChannelTexCoord1, 0), 2,
                                         vertexData.GetChannelStride(kVertexChannelTexCoord1), int(n2), int(count));
    }

    const uint32_t bindPoseItems = items(compressed.m_BindPoses, "bind poses");
    // An empty vector leaves the mesh's present bind poses alone, unlike the indices and the skin,
    // which are cleared in any case.
    if (bindPoseItems != 0)
    {
        dynamic_array<Matrix4x4f>& bindPose = mesh.GetBindPose();
        bindPose.clear();
        bindPose.resize_initialized(bindPoseItems / 16, Matrix4x4f());
        if (!bindPose.empty())
            compressed.m_BindPoses.UnpackFloats(bindPose.data()->GetPtr(), 16, sizeof(Matrix4x4f), 0, int(bindPose.size()));
    }

    if ((mask & kNormalBit) != 0)
    {
        // Sized by the stored item count, which may exceed the vertex count, because UnpackInts
        // writes all items.
        std::vector<uint32_t> signs(normalSigns);
        compressed.m_NormalSigns.UnpackInts(signs.data());
        for (uint32_t v = 0; v < count; ++v)
        {
            float* normal = channel(kVertexChannelNormal, v);
            // Unpacked one vertex at a time, so that z can be rebuilt in place right after x and
            // y; the start is counted in floats, hence 2 * v.
            compressed.m_Normals.UnpackFloats(normal, 2, 8, int(2 * v), 1);
            RebuildZ(normal[0], normal[1], normal[2], signs[v] != 0);
        }
    }

    if ((mask & kTangentBit) != 0)
    {
        std::vector<uint32_t> signs(tangentSigns);
        compressed.m_TangentSigns.UnpackInts(signs.data());
        for (uint32_t v = 0; v < count; ++v)
        {
            float* tangent = channel(kVertexChannelTangent, v);
            compressed.m_Tangents.UnpackFloats(tangent, 2, 8, int(2 * v), 1);
            RebuildZ(tangent[0], tangent[1], tangent[2], signs[2 * v] != 0);
            // Only the sign of w was kept, so it comes back as exactly 1 or -1.
            tangent[3] = signs[2 * v + 1] != 0 ? 1.0f : -1.0f;
        }
    }

    if ((mask & kColorBit) != 0)
    {
        std::vector<uint32_t> words(colors);
        compressed.m_Colors.UnpackInts(words.data());
        for (uint32_t v = 0; v < count; ++v)
            std::memcpy(channel(kVertexChannelColor, v), &words[v], 4);
    }

    dynamic_array<BoneInfluence>& skin = mesh.GetSkin();
    skin.clear();
    const bool hasWeights = items(compressed.m_Weights, "skin weights") != 0;
    // False only for damaged bone indices. An empty vector passes here, and DecompressSkin then
    // fails at the first weight, so both cases end in the same error below.
    const bool hasBones = items(compressed.m_BoneIndices, "bone indices") != 0 || compressed.m_BoneIndices.GetNumItems() == 0;
    if (hasWeights && count != 0)
    {
        if (!hasBones || !DecompressSkin(compressed, skin, count))
        {
            ErrorStringMsg("Mesh '%s': the compressed skin does not fit its %u vertices and is dropped",
                           MeshName(mesh).c_str(), count);
            // DecompressSkin may have filled part of the vertices before failing; the skin must
            // end up either with one entry per vertex or empty.
            skin.clear();
        }
    }
}
