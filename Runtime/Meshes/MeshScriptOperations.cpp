/*
 * Implements the mesh operations scripts use: setting and reading vertex attributes, indices,
 * submeshes, skin and bind poses, and giving an object its own mesh instance. Setters check their
 * input first, then wait on the render fence, change the CPU data and finally mark channels dirty
 * or notify users. The vertex count set by SetVertices is the reference for the rest: attribute
 * and skin arrays must match it and indices must stay below it. Indices live in one 16-bit buffer
 * in which each submesh owns a byte range, so resizing one range shifts those behind it. Getters
 * clear their output and leave it empty when there is nothing to read.
 */
#include "Runtime/Meshes/MeshScriptOperations.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/BlendShapeLookups.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/Meshes/VertexChannelAccess.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace Nerra;

namespace
{
    const uint32_t kVertexBit = 1u << kVertexChannelPosition;
    // An exclusive limit: the largest accepted count is 65535, so vertex indices fit the 16-bit
    // buffer.
    const size_t kMaxVertices = 65536;

    // Takes an index position, not a byte offset, and copies the bytes so the address need not be
    // aligned.
    uint16_t IndexAt(const uint8_t* bytes, size_t i)
    {
        uint16_t index;
        std::memcpy(&index, bytes + 2 * i, 2);
        return index;
    }

    // The stored indices of the submesh that lie inside the buffer.
    size_t SubMeshIndexCount(const SubMesh& subMesh, size_t bufferBytes)
    {
        if (subMesh.firstByte >= bufferBytes)
            return 0;
        // With a 16-byte buffer, firstByte 6 and indexCount 9, this gives min(9, 10 / 2) = 5.
        return std::min<size_t>(subMesh.indexCount, (bufferBytes - subMesh.firstByte) / 2);
    }

    // The output is filled as a plain run of floats, so T must consist of exactly that many float
    // components and nothing else.
    template<class T>
    void ReadInto(const VertexData& data, int channel, int components, dynamic_array<T>& out)
    {
        out.clear();
        if (!data.HasChannel(channel) || data.GetDataPtr() == nullptr)
            return;
        out.resize_uninitialized(data.GetVertexCount());
        ReadChannelFloats(data, channel, reinterpret_cast<float*>(out.data()), components);
    }

    void ReadColorWords(const VertexData& data, dynamic_array<ColorRGBA32>& out)
    {
        out.clear();
        if (!data.HasChannel(kVertexChannelColor) || data.GetDataPtr() == nullptr ||
            data.GetChannel(kVertexChannelColor).format != kVertexChannelFormatColor)
            return;
        out.resize_uninitialized(data.GetVertexCount());
        const uint8_t* in = data.GetChannelBegin(kVertexChannelColor);
        const size_t stride = size_t(data.GetChannelStride(kVertexChannelColor));
        for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
            std::memcpy(&out[v], in + stride * v, 4);
    }

    // memcpy that accepts the null pointers of empty arrays.
    void CopyBytes(uint8_t* out, const uint8_t* in, size_t bytes)
    {
        // Passing null to memcpy is undefined even for zero bytes, and SetIndices gets here with
        // empty buffers.
        if (bytes != 0)
            std::memcpy(out, in, bytes);
    }

    uint8_t ColorComponentToByte(float c)
    {
        // The order of the arguments matters: a NaN compares false and yields 0, where the reverse
        // order would pass it on to the integer conversion.
        c = std::max(0.0f, c);
        const float scaled = c > 1.0f ? 255.0f : c * 255.0f;
        // Adding a half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut
        // to 255.
        return uint8_t(scaled + 0.5f);
    }
}

// ---- Vertex attributes

void Mesh::SetVertices(const Vector3f* positions, size_t count)
{
    if (m_StreamCompression != 0)
        return;
    // A null array means no vertices, which the check below allows only once the index buffer is
    // empty.
    if (positions == nullptr)
        count = 0;
    if (count >= kMaxVertices)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    const uint32_t oldCount = m_VertexData.GetVertexCount();
    // Only shrinking can leave indices dangling. The whole buffer is scanned whichever submesh
    // owns an index, so callers must replace or clear the triangles before reducing the vertices.
    if (count < oldCount)
    {
        const uint8_t* indices = m_IndexBuffer.data();
        for (size_t i = 0; i < m_IndexBuffer.size() / 2; ++i)
        {
            if (IndexAt(indices, i) >= count)
            {
                ErrorString("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                            "referenced by the triangles array.");
                return;
            }
        }
    }
    WaitOnRenderFence();
    const bool countChanged = count != oldCount;
    // Taken before the resize: these are the channels the caller supplies no values for.
    const uint32_t others = m_VertexData.GetChannelMask() & ~kVertexBit;
    ResizeVertices(uint32_t(count), m_VertexData.GetChannelMask() | kVertexBit);
    // New vertices of the other channels get their defaults, also when growing from none.
    if (count > oldCount && others != 0)
        InitChannelsToDefault(oldCount, uint32_t(count) - oldCount, others);
    // Written after the defaults were filled in, and skipped for zero vertices, where the pointer
    // may be null.
    if (count > 0)
        WriteChannelFloats(m_VertexData, kVertexChannelPosition, reinterpret_cast<const float*>(positions), 3);
    SetChannelsDirty(kVertexBit, false);
    // The same number of positions leaves the bounds as they were until RecalculateBounds.
    if (countChanged)
        RecalculateBounds();
}

// Shared by the setters of all channels except position. A null or empty array removes the
// channel, a wrong count is refused with an error using the script-side name, and a matching one
// adds the channel if needed and fills it.
void Mesh::SetAttribute(int channel, const char* name, const void* values, size_t count, size_t elementBytes)
{
    if (m_StreamCompression != 0)
        return;
    const uint32_t bit = 1u << channel;
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (values == nullptr || count == 0)
    {
        WaitOnRenderFence();
        ResizeVertices(vertexCount, m_VertexData.GetChannelMask() & ~bit);
    }
    else if (count != vertexCount)
    {
        ErrorString(FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                                 "Mesh.vertices array.",
                                 name));
        return;
    }
    else
    {
        if (m_VertexData.GetDataPtr() == nullptr && vertexCount > 0)
            return;   // the CPU copy was freed: nothing to write into
        WaitOnRenderFence();
        // The channel must exist before its begin pointer and stride are asked for below.
        ResizeVertices(vertexCount, m_VertexData.GetChannelMask() | bit);
        // Colours are packed 4-byte words, so they are copied raw; the other channels are floats,
        // where an element of 12 bytes means 3 components.
        if (channel == kVertexChannelColor)
        {
            uint8_t* out = m_VertexData.GetChannelBegin(channel);
            const size_t stride = size_t(m_VertexData.GetChannelStride(channel));
            for (uint32_t v = 0; v < vertexCount; ++v)
                std::memcpy(out + stride * v, static_cast<const uint8_t*>(values) + 4 * size_t(v), 4);
        }
        else
            WriteChannelFloats(m_VertexData, channel, static_cast<const float*>(values), int(elementBytes / 4));
    }
    // Reached after a removal as well, because dropping a channel also changes what has to be
    // uploaded.
    SetChannelsDirty(bit, false);
}

void Mesh::SetNormals(const Vector3f* normals, size_t count)
{
    SetAttribute(kVertexChannelNormal, "normals", normals, count, sizeof(Vector3f));
}

void Mesh::SetTangents(const Vector4f* tangents, size_t count)
{
    SetAttribute(kVertexChannelTangent, "tangents", tangents, count, sizeof(Vector4f));
}

void Mesh::SetUv(int uvSet, const Vector2f* uvs, size_t count)
{
    // Sets other than 0 and 1 are ignored without an error.
    if (uvSet == 0)
        SetAttribute(kVertexChannelTexCoord0, "uv", uvs, count, sizeof(Vector2f));
    else if (uvSet == 1)
        SetAttribute(kVertexChannelTexCoord1, "uv2", uvs, count, sizeof(Vector2f));
}

void Mesh::SetColors32(const ColorRGBA32* colors, size_t count)
{
    // Repeats the conditions under which SetAttribute accepts the data, as that method returns
    // nothing; a refused or removing call leaves the swizzle flag alone.
    const bool stores = colors != nullptr && count != 0 && count == m_VertexData.GetVertexCount();
    SetAttribute(kVertexChannelColor, "colors", colors, count, sizeof(ColorRGBA32));
    if (stores && m_StreamCompression == 0 && m_VertexData.HasChannel(kVertexChannelColor))
        m_VertexColorsSwizzled = GetGraphicsCaps().needsToSwizzleVertexColors;
}

void Mesh::SetColors(const ColorRGBAf* colors, size_t count)
{
    // Forwarded as an empty set, which removes the colour channel.
    if (colors == nullptr || count == 0)
    {
        SetColors32(nullptr, 0);
        return;
    }
    dynamic_array<ColorRGBA32> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        const ColorRGBAf& c = colors[i];
        bytes[i].r = ColorComponentToByte(c.r);
        bytes[i].g = ColorComponentToByte(c.g);
        bytes[i].b = ColorComponentToByte(c.b);
        bytes[i].a = ColorComponentToByte(c.a);
    }
    SetColors32(bytes.data(), count);
}

void Mesh::GetVertices(dynamic_array<Vector3f>& out) const { ReadInto(m_VertexData, kVertexChannelPosition, 3, out); }
void Mesh::GetNormals(dynamic_array<Vector3f>& out) const { ReadInto(m_VertexData, kVertexChannelNormal, 3, out); }
void Mesh::GetTangents(dynamic_array<Vector4f>& out) const { ReadInto(m_VertexData, kVertexChannelTangent, 4, out); }

void Mesh::GetUv(int uvSet, dynamic_array<Vector2f>& out) const
{
    // An unknown set still clears the output, so the caller does not mistake old contents for UVs.
    if (uvSet != 0 && uvSet != 1)
    {
        out.clear();
        return;
    }
    ReadInto(m_VertexData, uvSet == 0 ? kVertexChannelTexCoord0 : kVertexChannelTexCoord1, 2, out);
}

void Mesh::GetColors32(dynamic_array<ColorRGBA32>& out) const { ReadColorWords(m_VertexData, out); }

void Mesh::GetColors(dynamic_array<ColorRGBAf>& out) const
{
    dynamic_array<ColorRGBA32> words(kMemTempAlloc);
    ReadColorWords(m_VertexData, words);
    out.clear();
    out.resize_uninitialized(words.size());
    // The reverse of the byte conversion, but not exact: 0.5 was stored as 128 and comes back as
    // about 0.502.
    for (size_t i = 0; i < words.size(); ++i)
        out[i] = ColorRGBAf(words[i].r / 255.0f, words[i].g / 255.0f, words[i].b / 255.0f, words[i].a / 255.0f);
}

void Mesh::SetBounds(const AABB& bounds)
{
    // Replaces the mesh box only. Submesh boxes stay as they are, and the next RecalculateBounds
    // overwrites this value.
    m_LocalAABB = bounds;
    NotifyUsers(Messages::kOnDidModifyMeshBounds);
    NotifyIntermediateUsers(1);
}

// ---- Triangles and indices

bool Mesh::AppendTriangles(dynamic_array<uint32_t>& out, unsigned subMesh) const
{
    if (subMesh >= m_SubMeshes.size())
    {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return false;
    }
    const SubMesh& sm = m_SubMeshes[subMesh];
    const size_t count = SubMeshIndexCount(sm, m_IndexBuffer.size());
    // The offset is applied only when indices exist, so no pointer past the buffer is formed for a
    // submesh that starts beyond it.
    const uint8_t* bytes = count > 0 ? m_IndexBuffer.data() + sm.firstByte : nullptr;
    switch (sm.topology)
    {
    case kMeshTopologyTriangles:
        out.reserve(out.size() + count);
        for (size_t i = 0; i < count; ++i)
            out.push_back(IndexAt(bytes, i));
        return true;
    case kMeshTopologyQuads:
        out.reserve(out.size() + count / 4 * 6);
        // An incomplete quad at the end is dropped: 6 indices yield one quad, and the last 2 are
        // ignored.
        for (size_t i = 0; i + 3 < count; i += 4)
        {
            const uint32_t a = IndexAt(bytes, i), b = IndexAt(bytes, i + 1), c = IndexAt(bytes, i + 2),
                           d = IndexAt(bytes, i + 3);
            // Splits along the a-c diagonal and keeps the winding: 0, 1, 2, 3 becomes 0, 1, 2 and
            // 0, 2, 3.
            for (uint32_t index : {a, b, c, a, c, d})
                out.push_back(index);
        }
        return true;
    case kMeshTopologyTriangleStrip:
        if (count > 0)
        {
            // The strip helper takes a uint16_t array, so the raw bytes are copied into properly
            // aligned storage first.
            dynamic_array<uint16_t> strip(kMemTempAlloc);
            strip.resize_uninitialized(count);
            std::memcpy(strip.data(), bytes, count * 2);
            AppendStripAsTriangles(strip.data(), count, out);
        }
        return true;
    default:
        // Nothing has been appended at this point, so triangles gathered from earlier submeshes
        // remain valid.
        ErrorString("Failed getting triangles. Submesh topology is lines or points.");
        return false;
    }
}

bool Mesh::GetTriangles(dynamic_array<uint32_t>& out, unsigned subMesh) const
{
    out.clear();
    return AppendTriangles(out, subMesh);
}

bool Mesh::GetTriangles(dynamic_array<uint32_t>& out) const
{
    out.clear();
    bool all = true;
    // The compound assignment does not short-circuit: after a submesh fails, the later ones are
    // still added, and false then means the list is partial.
    for (unsigned s = 0; s < m_SubMeshes.size(); ++s)
        all &= AppendTriangles(out, s);
    return all;
}

// Gives the indices as stored, in the submesh's own topology; unlike GetTriangles it splits no
// quads or strips and accepts lines and points.
bool Mesh::GetIndices(dynamic_array<uint32_t>& out, unsigned subMesh) const
{
    out.clear();
    if (subMesh >= m_SubMeshes.size())
    {
        ErrorString("Failed getting indices. Submesh index is out of bounds.");
        return false;
    }
    const SubMesh& sm = m_SubMeshes[subMesh];
    const size_t count = SubMeshIndexCount(sm, m_IndexBuffer.size());
    out.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = IndexAt(m_IndexBuffer.data() + sm.firstByte, i);
    return true;
}

// Replaces one submesh's indices and shifts the ranges behind it. Every check comes before the
// first change, so a refused call leaves the mesh untouched. With the reserve option the range is
// only resized, and the indices pointer is never read.
bool Mesh::SetIndices(const void* indices, size_t count, unsigned subMesh, int topology, int options)
{
    const bool reserveOnly = (options & kIndicesReserveOnly) != 0;
    const bool sixteenBit = (options & kIndices16Bit) != 0;
    if (indices == nullptr && count != 0 && !reserveOnly)
    {
        ErrorString("failed setting triangles. triangles is NULL");
        return false;
    }
    if (subMesh >= m_SubMeshes.size())
    {
        ErrorString("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    // Only triangle lists are checked for a complete last primitive; other topologies accept any
    // count.
    if (topology == kMeshTopologyTriangles && count % 3 != 0)
    {
        ErrorString("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    // Reads either index width through one interface, so validation and copying below need no
    // separate versions.
    auto source = [&](size_t i) -> uint32_t {
        if (sixteenBit)
            return static_cast<const uint16_t*>(indices)[i];
        return static_cast<const uint32_t*>(indices)[i];
    };
    if (!reserveOnly)
    {
        const uint32_t vertexCount = m_VertexData.GetVertexCount();
        for (size_t i = 0; i < count; ++i)
        {
            if (source(i) >= vertexCount)
            {
                ErrorString("Failed setting triangles. Some indices are referencing out of bounds vertices.");
                return false;
            }
        }
    }
    WaitOnRenderFence();

    // The submesh's range is replaced; the bytes after it move by the difference.
    SubMesh& target = m_SubMeshes[subMesh];
    const size_t bufferBytes = m_IndexBuffer.size();
    // Both ends are clamped to the buffer, so a stored range reaching past it cannot make the
    // copies below run over.
    const size_t begin = std::min<size_t>(target.firstByte, bufferBytes);
    const size_t end = std::min<size_t>(begin + 2 * size_t(target.indexCount), bufferBytes);
    const size_t newBytes = 2 * count;
    dynamic_array<uint8_t> buffer(m_IndexBuffer.get_label());
    // For a 24-byte buffer whose range 6 to 18 is replaced by 3 indices, the new size is 24 - 12 +
    // 6 = 18. The zero fill makes reserved but unwritten indices refer to vertex 0.
    buffer.resize_initialized(bufferBytes - (end - begin) + newBytes, 0);
    CopyBytes(buffer.data(), m_IndexBuffer.data(), begin);
    // Reserving keeps as many of the old indices as fit, whether the range grows or shrinks.
    if (reserveOnly)
        CopyBytes(buffer.data() + begin, m_IndexBuffer.data() + begin, std::min(end - begin, newBytes));
    else
        for (size_t i = 0; i < count; ++i)
        {
            // The narrowing loses nothing, as each index was found to be below a vertex count that
            // SetVertices keeps under 65536.
            const uint16_t index = uint16_t(source(i));
            std::memcpy(buffer.data() + begin + 2 * i, &index, 2);
        }
    // The tail is taken from the old buffer, so the swap has to wait until this copy is done.
    CopyBytes(buffer.data() + begin + newBytes, m_IndexBuffer.data() + end, bufferBytes - end);
    m_IndexBuffer.swap(buffer);

    target.firstByte = uint32_t(begin);
    target.indexCount = uint32_t(count);
    target.topology = topology;
    // Each later start is rebuilt from the end of the submesh before it, which relies on ranges
    // lying back to back in submesh order. In the 24-byte example the next submesh moves from 18
    // to 12.
    for (size_t s = subMesh + 1; s < m_SubMeshes.size(); ++s)
        m_SubMeshes[s].firstByte = m_SubMeshes[s - 1].firstByte + 2 * m_SubMeshes[s - 1].indexCount;

    // This option takes the vertex range and box from the whole mesh, which saves scanning the
    // indices and sends no bounds message.
    if ((options & kIndicesCoverWholeMesh) != 0)
    {
        SubMesh& first = m_SubMeshes[0];
        first.firstVertex = 0;
        first.vertexCount = m_VertexData.GetVertexCount();
        first.localAABB = m_LocalAABB;
    }
    else
    {
        uint32_t lowest = 0, highest = 0;
        // Reads the stored buffer, not the caller's array, so it also works when space was only
        // reserved.
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t index = IndexAt(m_IndexBuffer.data() + begin, i);
            lowest = i == 0 ? index : std::min(lowest, index);
            highest = i == 0 ? index : std::max(highest, index);
        }
        target.firstVertex = lowest;
        // The span includes unused vertices in between: indices 4, 7, 5 give firstVertex 4 and
        // vertexCount 4.
        target.vertexCount = count > 0 ? highest - lowest + 1 : 0;
        // Needs the new buffer and the submesh's new range in place, since the box is computed
        // from them.
        RecalculateSubMeshBounds(subMesh);
        NotifyUsers(Messages::kOnDidModifyMeshBounds);
        NotifyIntermediateUsers(1);
    }
    if ((options & kIndicesDirtyCollision) != 0)
        m_CollisionMesh.SetDirty();
    SetChannelsDirty(0, true);
    return true;
}

void Mesh::SetSubMeshCount(size_t count)
{
    const size_t current = m_SubMeshes.size();
    if (count == current)
        return;
    WaitOnRenderFence();
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
        return;
    }
    if (count < current)
    {
        // Cuts the buffer where the first removed submesh starts: going from two submeshes at
        // bytes 0 and 12 to one keeps 12 bytes. This too relies on ranges being in order.
        m_IndexBuffer.resize_uninitialized(std::min<size_t>(m_SubMeshes[count].firstByte, m_IndexBuffer.size()));
        m_SubMeshes.resize_initialized(count);
        return;
    }
    SubMesh added;
    // New submeshes are empty and all start at the end of the buffer; SetIndices moves the later
    // ones along as earlier ones are filled.
    added.firstByte = uint32_t(m_IndexBuffer.size());
    m_SubMeshes.resize_initialized(count, added);
    RecalculateBounds();
}

// ---- Skin

bool Mesh::SetBoneWeights(const BoneInfluence* weights, size_t count)
{
    WaitOnRenderFence();
    // Emptied first, also when the array is refused.
    ClearSkinCaches();
    if (weights == nullptr || count == 0)
    {
        // Swapping with an empty array also gives up the old storage, which a plain clear might
        // keep.
        dynamic_array<BoneInfluence> empty(m_Skin.get_label());
        m_Skin.swap(empty);
    }
    else if (count != m_VertexData.GetVertexCount())
    {
        ErrorString("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                    "Mesh.vertices array.");
        return false;
    }
    else
    {
        m_Skin.assign(weights, weights + count);
        NotifyUsers(Messages::kOnDidModifyMesh);
    }
    // Count and channels stay the same, but the stream layout can depend on whether the mesh has a
    // skin, so it is chosen again.
    ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());
    SwizzleColorsIfNeeded();
    return true;
}

void Mesh::SetBindPoses(const Matrix4x4f* poses, size_t count)
{
    // Keeps the end pointer below valid when null comes with a nonzero count.
    if (poses == nullptr)
        count = 0;
    m_BindPose.assign(poses, poses + count);
}

// ---- Blend shapes

const char* Mesh::GetBlendShapeName(int index) const { return GetBlendShapeChannelName(m_Shapes, index); }

// The leading colons are needed: inside the class the plain name finds this member, which hides
// the free function.
int Mesh::GetBlendShapeIndex(const char* name) const { return ::GetBlendShapeIndex(m_Shapes, name); }

// ---- Instancing

Mesh* GetInstantiatedMesh(Mesh* mesh, Object& requester)
{
    const int requesterID = requester.GetInstanceID();
    // The owner id makes repeated calls cheap: the first call creates and marks the instance, and
    // later calls by the same requester return it.
    if (mesh != nullptr && mesh->GetOwner() == requesterID)
        return mesh;
    // This only reports; the instance is still created.
    if (!IsWorldPlaying())
        ErrorStringObject("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. "
                          "Please use MeshFilter.sharedMesh instead.",
                          requesterID);
    // A full copy needs the source's vertex data on the CPU. Without it, the code below hands out
    // an emptied mesh instead.
    if (mesh != nullptr && mesh->GetVertexData().GetDataPtr() != nullptr)
    {
        Mesh* copy = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, 0));
        if (copy == nullptr)
            return nullptr;
        copy->AssignNewInstanceID();
        CopySerializedObject(*mesh, *copy);
        // Set after the copy, which would otherwise overwrite it with the source's name: Rock
        // becomes Rock Instance.
        copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
        copy->SetOwner(requesterID);
        return copy;
    }
    // A mesh without CPU data is not duplicated: it is itself reset, renamed and claimed by the
    // requester. Only a null mesh leads to a new object, which then needs its own instance id.
    Mesh* target = mesh;
    if (target == nullptr)
    {
        target = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, 0));
        if (target == nullptr)
            return nullptr;
        target->AssignNewInstanceID();
    }
    target->Reset();
    target->SetName(requester.GetName());
    target->SetOwner(requesterID);
    target->AwakeAfterLoad(4);
    return target;
}
