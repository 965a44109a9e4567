/*
 * Builds one mesh out of several sources. CombineMeshes validates all instances before it touches
 * the target, then lets CombineMeshVertices rebuild the vertex side and CombineMeshIndices the
 * submeshes, and ends with bounds and layout. Both passes walk the instances in the same order and
 * leave out the same ones through IsUsable; that shared rule keeps the running index offset in
 * step with the place where each source's vertices were put. The passes do not repeat the
 * readability, aliasing and size checks, so whoever calls them directly has to meet those
 * conditions first.
 */
#include "Runtime/Meshes/CombineMeshes.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexChannelAccess.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>

using namespace Nerra;

namespace
{
    // Capacities for TempArea. A count equal to the capacity already goes to the heap: 31 matrices
    // stay on the stack, 32 do not.
    constexpr size_t kStackMatrices = 32;
    constexpr size_t kStackFlags = 1985;
    constexpr float kScaleEpsilon = 1e-5f;

    // Decides whether an instance contributes at all. The null test must come first because the
    // later terms dereference the mesh; a mesh that reports vertices but holds no CPU data is left
    // out too. Counting, copying and indexing all have to use this same test: an instance skipped
    // in one pass but not in another would shift the indices of every source after it.
    bool IsUsable(const CombineInstance& instance)
    {
        const Mesh* mesh = instance.mesh;
        return mesh != nullptr && mesh->GetVertexCount() > 0 && mesh->GetVertexData().GetDataPtr() != nullptr &&
               instance.subMeshIndex >= 0 && size_t(instance.subMeshIndex) < mesh->GetSubMeshCount();
    }

    // Compared exactly, since the default placement is precisely (1, 1, 0, 0). A value however
    // slightly different makes the target carry a second UV set.
    bool IsIdentityPlacement(const Vector4f& p) { return p.x == 1.0f && p.y == 1.0f && p.z == 0.0f && p.w == 0.0f; }

    // Expands along the first row of the upper left 3x3 part, so translation has no influence. The
    // index pass uses only the sign: a scale of (-1, 1, 1) gives -1, a mirror, while (-1, -1, 1)
    // gives 1, a plain rotation.
    float Determinant3x3(const Matrix4x4f& m)
    {
        return m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
               m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
               m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
    }

    // A source channel as packed floats (empty when the source lacks it).
    dynamic_array<float> ReadFloats(const Mesh& mesh, int channel, int components)
    {
        dynamic_array<float> values(kMemTempAlloc);
        if (!mesh.GetVertexData().HasChannel(channel))
            return values;
        values.resize_initialized(size_t(mesh.GetVertexCount()) * size_t(components), 0.0f);
        // A failed read looks the same as an absent channel, so callers test only for empty and
        // then fall back to their default.
        if (!ReadChannelFloats(mesh.GetVertexData(), channel, values.data(), components))
            values.clear();
        return values;
    }

    // Stack storage below a count, else the temporary allocator aligned to 16.
    template<class T, size_t kStack>
    class TempArea
    {
    public:
        // Heap memory is raw: no constructor of T runs on it, so each element has to be written
        // before it is read.
        explicit TempArea(size_t count)
        {
            if (count >= kStack)
                m_Heap = static_cast<T*>(AllocateMemory(count * sizeof(T), kMemTempAlloc, 16));
        }
        ~TempArea()
        {
            if (m_Heap != nullptr)
                FreeMemory(m_Heap, kMemTempAlloc);
        }
        // A copy would free the same heap block a second time.
        TempArea(const TempArea&) = delete;
        TempArea& operator=(const TempArea&) = delete;
        T* Get() { return m_Heap != nullptr ? m_Heap : m_Stack; }
        bool OnHeap() const { return m_Heap != nullptr; }

    private:
        alignas(16) T m_Stack[kStack];
        T* m_Heap = nullptr;
    };
}

void CombineMeshes(const CombineInstance* instances, size_t count, Mesh& target, bool mergeSubMeshes,
                   bool useMatrices)
{
    if (!target.IsReadable())
    {
        ErrorStringObject(FormatString("Cannot combine into mesh that does not allow access: %s", target.GetName()),
                          target.GetInstanceID());
        return;
    }
    // Summed in 64 bits so that many large sources cannot wrap around and slip under the limit
    // below.
    uint64_t vertexCount = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
        {
            WarningStringObject(FormatString("Combine mesh instance %zu is null.", i), target.GetInstanceID());
            continue;
        }
        // There is no skip here: IsUsable leaves the instance out later, but its mesh still has to
        // pass the readability and aliasing tests that follow.
        if (instance.subMeshIndex < 0 || size_t(instance.subMeshIndex) >= mesh->GetSubMeshCount())
            WarningStringObject(
                FormatString("Submesh index %d is invalid for mesh %s.", instance.subMeshIndex, mesh->GetName()),
                target.GetInstanceID());
        if (!mesh->IsReadable())
        {
            ErrorStringObject(FormatString("Cannot combine mesh that does not allow access: %s", mesh->GetName()),
                              target.GetInstanceID());
            return;
        }
        // The vertex pass clears the target before it reads any source, so a source that is also
        // the target would be emptied first.
        if (mesh == &target)
        {
            ErrorStringObject(
                FormatString("Cannot combine into a mesh that is also in the CombineInstances input: %s",
                             target.GetName()),
                target.GetInstanceID());
            return;
        }
        if (IsUsable(instance))
            vertexCount += mesh->GetVertexCount();
    }
    // Exactly 65536 vertices still pass: the highest index is then 65535, the largest value a
    // uint16_t holds.
    if (vertexCount > kMaxCombinedVertices)
    {
        ErrorStringObject(FormatString("Cannot combine meshes into %s: %u vertices in all, more than 65536.",
                                       target.GetName(), unsigned(std::min<uint64_t>(vertexCount, UINT32_MAX))),
                          target.GetInstanceID());
        return;
    }

    // Copied because the vertex pass hands this text back to target.SetName, which should not read
    // from the very name it is replacing.
    const std::string name = target.GetName();
    // Vertices go first because their pass clears the target, submeshes included; run the other
    // way round, the new indices would be lost.
    CombineMeshVertices(instances, count, name.c_str(), target, useMatrices);
    CombineMeshIndices(instances, count, target, mergeSubMeshes, false);
    target.RecalculateBounds();
    // The vertex pass picked the stream layout right after Clear, when the target had no skin. If
    // it has gained one since, its streams are rearranged here.
    target.ApplyOwnLayout();
}

// Walks the instances twice. The first walk sums vertices and bind poses and gathers the union of
// channels, so the target is sized once; the second appends each source to packed arrays that are
// written into the target's channels at the end, in whatever format those have. Source meshes are
// copied whole, so two instances naming different submeshes of one mesh bring its vertices in
// twice.
void CombineMeshVertices(const CombineInstance* instances, size_t count, const char* name, Mesh& target,
                         bool useMatrices)
{
    uint32_t vertexCount = 0;
    uint32_t channels = 1u << kVertexChannelPosition;
    bool skinned = false;
    size_t bindPoseCount = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (!IsUsable(instances[i]))
            continue;
        Mesh& mesh = *instances[i].mesh;
        vertexCount += mesh.GetVertexCount();
        const uint32_t has = mesh.GetAvailableChannels();
        channels |= has & ((1u << kVertexChannelNormal) | (1u << kVertexChannelColor) |
                           (1u << kVertexChannelTexCoord0) | (1u << kVertexChannelTangent));
        // A lightmap placement needs a second UV set to be stored in, even if no source has one;
        // the first set then serves as its input.
        if ((has & (1u << kVertexChannelTexCoord1)) != 0 || !IsIdentityPlacement(instances[i].lightmapTilingOffset))
            channels |= 1u << kVertexChannelTexCoord1;
        if (!mesh.GetSkin().empty() && !mesh.GetBindPoses().empty())
            skinned = true;
        // Counted for sources without a skin as well, because firstBindPose advances by the same
        // amounts in the second walk.
        bindPoseCount += mesh.GetBindPoses().size();
    }
    const bool hasNormals = (channels & (1u << kVertexChannelNormal)) != 0;
    const bool hasTangents = (channels & (1u << kVertexChannelTangent)) != 0;

    // Clear has to come before the resize: it drops the old skin and blend shapes, on which
    // GetStreamsLayout depends.
    target.Clear(true);
    target.ResizeVertices(vertexCount, channels, target.GetStreamsLayout(), target.GetChannelsLayout());
    target.SetName(name);
    target.SwizzleColorsIfNeeded();
    if (skinned)
    {
        // Sized in advance so that each source can write at its own offset. Vertices of a source
        // without a matching skin keep the default influence.
        target.GetSkin().resize_initialized(vertexCount, Nerra::BoneInfluence{});
        target.GetBindPose().resize_initialized(bindPoseCount, Matrix4x4f::Identity());
        target.GetBoneNameHashes().resize_initialized(bindPoseCount, 0u);
    }

    // Per instance: the normal matrix and whether its results are renormalised.
    const bool transformNormals = useMatrices && (hasNormals || hasTangents);
    // Indexed by instance, unusable ones included, so that i means the same here as in the copy
    // loop. With nothing to transform the count is 0 and no heap memory is taken.
    TempArea<Matrix4x4f, kStackMatrices> normalMatrices(transformNormals ? count : 0);
    TempArea<uint8_t, kStackFlags> renormalise(transformNormals ? count : 0);
    if (transformNormals)
        for (size_t i = 0; i < count; ++i)
        {
            const Matrix4x4f& transform = instances[i].transform;
            float uniformScale = 1.0f;
            const TransformType type = ComputeTransformScaleType(transform, uniformScale, kScaleEpsilon);
            Matrix4x4f& normalMatrix = normalMatrices.Get()[i];
            // Under uneven scale a normal follows the inverse transpose. With scale (2, 1, 1) its
            // x is halved: (0.707, 0.707, 0) becomes (0.354, 0.707, 0), of length 0.79, which is
            // why these results are flagged for renormalising.
            if (type == NonUniformScale)
            {
                if (!transform.Invert(normalMatrix))
                    normalMatrix = transform;
                normalMatrix.Transpose();
                renormalise.Get()[i] = 1;
            }
            else
            {
                normalMatrix = transform;
                // Dividing out the uniform scale keeps lengths as they were, so no square root per
                // vertex is needed: with scale 2 the 3x3 entries are halved and a unit normal
                // stays a unit normal.
                const float inverse = 1.0f / uniformScale;
                for (int column = 0; column < 3; ++column)
                    for (int row = 0; row < 3; ++row)
                        normalMatrix.Get(row, column) *= inverse;
                renormalise.Get()[i] = 0;
            }
        }

    dynamic_array<float> positions(kMemTempAlloc), normals(kMemTempAlloc), tangents(kMemTempAlloc);
    dynamic_array<float> uv0(kMemTempAlloc), uv1(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    positions.reserve(size_t(vertexCount) * 3);
    if (hasNormals)
        normals.reserve(size_t(vertexCount) * 3);
    if (hasTangents)
        tangents.reserve(size_t(vertexCount) * 4);
    const bool hasUv0 = (channels & (1u << kVertexChannelTexCoord0)) != 0;
    const bool hasUv1 = (channels & (1u << kVertexChannelTexCoord1)) != 0;
    const bool hasColors = (channels & (1u << kVertexChannelColor)) != 0;

    uint32_t firstVertex = 0;
    size_t firstBindPose = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        if (!IsUsable(instance))
            continue;
        Mesh& mesh = *instance.mesh;
        const uint32_t n = mesh.GetVertexCount();

        const dynamic_array<float> p = ReadFloats(mesh, kVertexChannelPosition, 3);
        for (uint32_t v = 0; v < n; ++v)
        {
            // A source without readable positions puts its vertices at its local origin, which the
            // matrix may then still move.
            Vector3f value = p.empty() ? Vector3f(0, 0, 0) : Vector3f(p[3 * v], p[3 * v + 1], p[3 * v + 2]);
            if (useMatrices)
                value = instance.transform.MultiplyPoint3(value);
            positions.push_back(value.x);
            positions.push_back(value.y);
            positions.push_back(value.z);
        }

        // Applies the instance's prepared matrix to the xyz of a normal or tangent, or returns it
        // unchanged when matrices are off. It captures i by reference, so it is valid only within
        // this turn of the loop.
        auto direction = [&](Vector3f value) {
            if (!transformNormals)
                return value;
            value = normalMatrices.Get()[i].MultiplyVector3(value);
            if (renormalise.Get()[i] != 0)
            {
                const float length = Magnitude(value);
                // A zero vector is left as it is rather than divided by zero.
                if (length > 0.0f)
                    value = value / length;
            }
            return value;
        };
        if (hasNormals)
        {
            const dynamic_array<float> source = ReadFloats(mesh, kVertexChannelNormal, 3);
            for (uint32_t v = 0; v < n; ++v)
            {
                // The default is written as it stands, without going through the instance's
                // matrix.
                Vector3f value(0, 1, 0);
                if (!source.empty())
                    value = direction(Vector3f(source[3 * v], source[3 * v + 1], source[3 * v + 2]));
                normals.push_back(value.x);
                normals.push_back(value.y);
                normals.push_back(value.z);
            }
        }
        if (hasTangents)
        {
            const dynamic_array<float> source = ReadFloats(mesh, kVertexChannelTangent, 4);
            for (uint32_t v = 0; v < n; ++v)
            {
                Vector3f value(1, 0, 0);
                float w = 1.0f;
                if (!source.empty())
                {
                    value = direction(Vector3f(source[4 * v], source[4 * v + 1], source[4 * v + 2]));
                    w = source[4 * v + 3];
                }
                tangents.push_back(value.x);
                tangents.push_back(value.y);
                tangents.push_back(value.z);
                tangents.push_back(w);
            }
        }
        // Read for the second UV set too, since a source lacking that set supplies its first one
        // instead.
        const dynamic_array<float> sourceUv0 = hasUv0 || hasUv1 ? ReadFloats(mesh, kVertexChannelTexCoord0, 2)
                                                                : dynamic_array<float>(kMemTempAlloc);
        if (hasUv0)
            for (uint32_t v = 0; v < n; ++v)
            {
                uv0.push_back(sourceUv0.empty() ? 0.0f : sourceUv0[2 * v]);
                uv0.push_back(sourceUv0.empty() ? 0.0f : sourceUv0[2 * v + 1]);
            }
        if (hasUv1)
        {
            dynamic_array<float> sourceUv1 = ReadFloats(mesh, kVertexChannelTexCoord1, 2);
            const dynamic_array<float>& from = sourceUv1.empty() ? sourceUv0 : sourceUv1;
            const Vector4f& placement = instance.lightmapTilingOffset;
            const bool identity = IsIdentityPlacement(placement);
            for (uint32_t v = 0; v < n; ++v)
            {
                float u = 0.0f, w = 0.0f;
                if (!from.empty())
                {
                    u = from[2 * v];
                    w = from[2 * v + 1];
                    if (!identity)
                    {
                        // Scale first, then offset: with scale 0.5 and offset 0.25, u = 1 becomes
                        // 0.75 and u = 0 becomes 0.25.
                        u = u * placement.x + placement.z;
                        w = w * placement.y + placement.w;
                    }
                }
                uv1.push_back(u);
                uv1.push_back(w);
            }
        }
        if (hasColors)
        {
            dynamic_array<ColorRGBA32> source(kMemTempAlloc);
            mesh.GetColors32(source);
            // Colours count only if there is one for every vertex; otherwise the whole source
            // turns opaque white.
            for (uint32_t v = 0; v < n; ++v)
                colors.push_back(source.size() == n ? source[v] : ColorRGBA32(255, 255, 255, 255));
        }
        if (skinned)
        {
            const dynamic_array<BoneInfluence>& skin = mesh.GetSkin();
            if (skin.size() == n)
                for (uint32_t v = 0; v < n; ++v)
                {
                    BoneInfluence influence = skin[v];
                    // Bone indices are local to their source, so they move by the bind poses
                    // placed before it: after a source with 20 poses, bone 3 becomes bone 23.
                    for (int& bone : influence.boneIndex)
                        bone += int(firstBindPose);
                    target.GetSkin()[firstVertex + v] = influence;
                }
            const dynamic_array<Matrix4x4f>& poses = mesh.GetBindPoses();
            std::copy(poses.begin(), poses.end(), target.GetBindPose().begin() + ptrdiff_t(firstBindPose));
            const dynamic_array<uint32_t>& hashes = mesh.GetBoneNameHashes();
            // Copied only when hashes and poses pair up one to one; otherwise this source's range
            // keeps its zeros.
            if (hashes.size() == poses.size())
                std::copy(hashes.begin(), hashes.end(), target.GetBoneNameHashes().begin() + ptrdiff_t(firstBindPose));
        }
        // Both offsets advance even if the source had no skin or no hashes, so the next source
        // lands in its own range.
        firstVertex += n;
        firstBindPose += mesh.GetBindPoses().size();
    }
    // The root bone comes from the first instance's mesh; 0 when it has none.
    target.SetRootBoneNameHash(count > 0 && instances[0].mesh != nullptr ? instances[0].mesh->GetRootBoneNameHash()
                                                                         : 0u);

    VertexData& data = target.GetVertexData();
    if (vertexCount > 0)
    {
        WriteChannelFloats(data, kVertexChannelPosition, positions.data(), 3);
        if (hasNormals)
            WriteChannelFloats(data, kVertexChannelNormal, normals.data(), 3);
        if (hasTangents)
            WriteChannelFloats(data, kVertexChannelTangent, tangents.data(), 4);
        if (hasUv0)
            WriteChannelFloats(data, kVertexChannelTexCoord0, uv0.data(), 2);
        if (hasUv1)
            WriteChannelFloats(data, kVertexChannelTexCoord1, uv1.data(), 2);
        if (hasColors && data.HasChannel(kVertexChannelColor))
        {
            uint8_t* out = data.GetChannelBegin(kVertexChannelColor);
            const size_t stride = size_t(data.GetChannelStride(kVertexChannelColor));
            // The packed colour format takes the four bytes directly. Other formats go through
            // floats from 0 to 1, where 255 becomes 1.0 and 51 becomes 0.2.
            if (data.GetChannel(kVertexChannelColor).format == kVertexChannelFormatColor)
                for (uint32_t v = 0; v < vertexCount; ++v)
                    std::memcpy(out + v * stride, &colors[v], 4);
            else
            {
                dynamic_array<float> floats(kMemTempAlloc);
                floats.reserve(size_t(vertexCount) * 4);
                for (const ColorRGBA32& c : colors)
                    for (uint8_t b : {c.r, c.g, c.b, c.a})
                        floats.push_back(float(b) / 255.0f);
                WriteChannelFloats(data, kVertexChannelColor, floats.data(), 4);
            }
        }
    }
    // Clear has already flagged the indices as changed, so only the vertex channels are reported
    // here.
    target.SetChannelsDirty(channels, false);
}

// Rebases one submesh's triangle list into the combined vertex range. The 16-bit casts rely on the
// caller: base plus index has to stay below 65536, which CombineMeshes ensures with its limit and
// which preset offsets have to respect by themselves.
void AppendCombineInstanceIndices(const CombineInstance& instance, bool usePresetOffsets, uint32_t& runningOffset,
                                  dynamic_array<uint16_t>& out)
{
    if (!IsUsable(instance))
        return;
    const Mesh& mesh = *instance.mesh;
    uint32_t base = runningOffset;
    if (usePresetOffsets)
        base = uint32_t(instance.vertexOffset);
    else
        runningOffset += mesh.GetVertexCount();

    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    if (!mesh.GetTriangles(triangles, unsigned(instance.subMeshIndex)))
        return;
    if (Determinant3x3(instance.transform) >= 0.0f)
        for (uint32_t index : triangles)
            out.push_back(uint16_t(base + index));
    else
        for (size_t i = triangles.size(); i-- > 0;)
            out.push_back(uint16_t(base + triangles[i]));
}

void CombineMeshIndices(const CombineInstance* instances, size_t count, Mesh& target, bool mergeSubMeshes,
                        bool usePresetOffsets)
{
    size_t indexCount = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (!IsUsable(instances[i]))
            continue;
        // Merged, the buffer holds all lists together; kept apart, it is reused and needs only the
        // longest. Lists of 300 and 120 indices reserve for 420 or for 300.
        const SubMesh& subMesh = instances[i].mesh->GetSubMesh(size_t(instances[i].subMeshIndex));
        // Strips and quads give more list indices than they hold; the buffer grows for those.
        indexCount = mergeSubMeshes ? indexCount + subMesh.indexCount : std::max<size_t>(indexCount, subMesh.indexCount);
    }
    dynamic_array<uint16_t> buffer(kMemTempAlloc);
    // The extra element keeps the request above zero when no instance is usable.
    buffer.reserve(indexCount + 1);

    uint32_t runningOffset = 0;
    if (mergeSubMeshes)
    {
        target.SetSubMeshCount(1);
        for (size_t i = 0; i < count; ++i)
            AppendCombineInstanceIndices(instances[i], usePresetOffsets, runningOffset, buffer);
        target.SetIndices(buffer.data(), buffer.size(), 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
        return;
    }
    // One submesh per instance, so submesh i belongs to instance i even when some instances add
    // nothing.
    target.SetSubMeshCount(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A null instance's submesh stays as SetSubMeshCount made it, while one that is unusable
        // for another reason is given an empty list.
        if (instances[i].mesh == nullptr)
            continue;
        buffer.clear();
        AppendCombineInstanceIndices(instances[i], usePresetOffsets, runningOffset, buffer);
        target.SetIndices(buffer.data(), buffer.size(), unsigned(i), kMeshTopologyTriangles, Mesh::kIndices16Bit);
    }
}
