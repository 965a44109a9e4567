// NerraEngine.Mesh: creation, vertex channels, triangles and submeshes, skin, blend shapes and combining.
// Channel and index data reach scripts only while the mesh is readable.

#include "Runtime/ScriptBindings/MeshBindings.h"

#include "Runtime/Meshes/BlendShapeLookups.h"
#include "Runtime/Meshes/CombineMeshes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/Meshes/VertexChannelAccess.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"
#include "Runtime/Utilities/Log.h"

#include <cstring>

using namespace Nerra;

namespace
{
    // Connects the managed Mesh class to native meshes: creation, vertex channels, indices,
    // submeshes, skin, blend shapes and combining. Calls that need vertex or index data mostly
    // pass through ReadableMeshOrRefuse, which logs a refusal when the mesh is not readable.
    // Getters copy native data into new managed arrays through ReadChannel, IntArray or a direct
    // memcpy, and setters view the managed array in place through ArrayData. Array getters answer
    // an empty array, not null, when they have nothing to give. The native and managed element
    // types must share one memory layout, because elements are copied as raw bytes.
    NERRA_BINDING_CONVERSIONS(Mesh, Mesh)

    // The mesh of a gated call: null (after raising or logging the refusal) when the call must stop.
    Mesh* ReadableMeshOrRefuse(MonoObject* self, const char* refusal)
    {
        // A missing mesh is the conversion's matter, so nothing is logged for it here; only an
        // existing but unreadable mesh gets the refusal text.
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        if (mesh == nullptr)
            return nullptr;
        if (!mesh->IsReadable())
        {
            // The refusal is a format string with exactly one %s, which takes the mesh name; the
            // instance id ties the message to the object.
            ErrorStringObject(FormatString(refusal, mesh->GetName()), mesh->GetInstanceID());
            return nullptr;
        }
        return mesh;
    }

    // Scripts can read Length or loop over the result of a refused getter without a null test.
    MonoArray* EmptyArray(MonoClass* elementClass) { return CreateScriptingArray(elementClass, 0); }

    const CommonScriptingClasses& Classes() { return GetMonoManager().GetCommonClasses(); }

    // Fixed-size element copies from a strided channel into a packed array.
    template<size_t kBytes>
    void CopyStrided(uint8_t* out, const uint8_t* source, size_t stride, int count)
    {
        // The two pointers advance by different steps: with position and normal interleaved as
        // floats, the source moves 24 bytes per vertex while the packed output moves 12. The
        // constant size lets the compiler replace memcpy with a few moves.
        for (int v = 0; v < count; ++v, out += kBytes, source += stride)
            std::memcpy(out, source, kBytes);
    }

    // The channel straight into one managed array of the final length, element by element at the stream stride.
    MonoArray* ReadChannel(MonoObject* self, const char* refusal, int channel, MonoClass* elementClass,
                           size_t elementBytes)
    {
        // The gate comes first, so no vertex data is looked at for a mesh that scripts may not
        // read.
        Mesh* mesh = ReadableMeshOrRefuse(self, refusal);
        if (mesh == nullptr)
            return EmptyArray(elementClass);
        const VertexData& data = mesh->GetVertexData();
        const uint8_t* source = data.HasChannel(channel) ? data.GetChannelBegin(channel) : nullptr;
        // A direct copy needs float storage with at least as many components as the managed
        // element. A float3 read as Vector3 passes with 12 >= 12; a float3 read as Vector4 fails
        // with 12 < 16 and goes through ReadChannelFloats. Extra components are left behind: a
        // float4 read as Vector2 copies its first 8 bytes.
        const bool isFloat = data.HasChannel(channel) && data.GetChannel(channel).format == kVertexChannelFormatFloat &&
                             data.GetChannel(channel).dimension * sizeof(float) >= elementBytes;
        // A channel the mesh does not have gives length 0, not an array of zeros as long as the
        // vertex count.
        if (source == nullptr)
            return EmptyArray(elementClass);
        const int count = int(data.GetVertexCount());
        MonoArray* array = CreateScriptingArray(elementClass, count);
        // An empty array has no element 0, so the function must return before asking for its
        // address.
        if (count == 0)
            return array;
        uint8_t* out = static_cast<uint8_t*>(ScriptingArrayElementPtr(array, int(elementBytes), 0));
        if (isFloat)
        {
            const size_t stride = size_t(data.GetChannelStride(channel));
            // The cases stand for two, three and four floats. Any other size would land in the
            // 16-byte copy, so a new element type needs a case of its own.
            switch (elementBytes)
            {
                case 8: CopyStrided<8>(out, source, stride, count); break;
                case 12: CopyStrided<12>(out, source, stride, count); break;
                default: CopyStrided<16>(out, source, stride, count); break;
            }
        }
        else if (!ReadChannelFloats(data, channel, reinterpret_cast<float*>(out), int(elementBytes / sizeof(float))))
            std::memset(out, 0, size_t(count) * elementBytes);   // packed formats are widened in place
        return array;
    }

    // Views a managed array as native elements without copying. The pointer leads into the array
    // itself, and T must have the size and layout of the managed element.
    template<class T>
    const T* ArrayData(MonoArray* array, size_t& count)
    {
        count = size_t(GetScriptingArrayLengthChecked(array));
        // An empty array gives null with count 0, because element 0 may not be addressed; callers
        // pass that pair on or test the count.
        return count > 0 ? static_cast<const T*>(ScriptingArrayElementPtr(array, int(sizeof(T)), 0)) : nullptr;
    }

    // Copies native indices into a managed int array bit for bit; values up to 2147483647 look the
    // same on both sides.
    MonoArray* IntArray(const dynamic_array<uint32_t>& values)
    {
        MonoArray* array = CreateScriptingArray(Classes().int32, int(values.size()));
        // Guards against asking for element 0 of an empty array; the 4 is the element size in
        // bytes.
        if (!values.empty())
            std::memcpy(ScriptingArrayElementPtr(array, 4, 0), values.data(), values.size() * sizeof(uint32_t));
        return array;
    }

    // Gives a managed Mesh its native object. The order matters: the mesh gets its instance id and
    // default state first, then it is bound to the wrapper, and the awake step runs last on a mesh
    // that is already bound.
    void Mesh_Internal_Create(MonoObject* self)
    {
        Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreateObjectDefault));
        mesh->AssignNewInstanceID();
        mesh->Reset();
        BindManagedWrapper(self, mesh);
        mesh->AwakeAfterLoad(4);
    }

    void Mesh_Clear(MonoObject* self, bool keepVertexLayout)
    {
        if (Mesh* mesh = ManagedWrapperToMeshOrRaise(self))
            mesh->Clear(keepVertexLayout);
    }

    bool Mesh_get_isReadable(MonoObject* self)
    {
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        // A missing mesh counts as not readable, so the script gets false.
        return mesh != nullptr && mesh->IsReadable();
    }

    // A second name for the same answer; the two cannot differ.
    bool Mesh_get_canAccess(MonoObject* self) { return Mesh_get_isReadable(self); }

    int Mesh_get_vertexCount(MonoObject* self)
    {
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        // Not gated by readability, so a script can learn the vertex count of a mesh whose
        // vertices it may not read. The same holds for the bounds and the submesh count.
        return mesh ? int(mesh->GetVertexCount()) : 0;
    }

    void Mesh_INTERNAL_get_bounds(MonoObject* self, AABB* out)
    {
        // The out record is written only when there is a mesh; otherwise it keeps what the caller
        // put in.
        if (Mesh* mesh = ManagedWrapperToMeshOrRaise(self))
            *out = mesh->GetLocalAABB();
    }

    // Takes the box as the script gives it and does not compare it with the vertices;
    // RecalculateBounds is the call that derives it.
    void Mesh_INTERNAL_set_bounds(MonoObject* self, const AABB* bounds)
    {
        if (Mesh* mesh = ManagedWrapperToMeshOrRaise(self))
            mesh->SetBounds(*bounds);
    }

    void Mesh_RecalculateBounds(MonoObject* self)
    {
        // Unlike setting the bounds directly, this goes through the readable gate.
        if (Mesh* mesh = ReadableMeshOrRefuse(self, "Not allowed to call RecalculateBounds() on mesh '%s'"))
            mesh->RecalculateBounds();
    }

    void Mesh_RecalculateNormals(MonoObject* self)
    {
        if (Mesh* mesh = ReadableMeshOrRefuse(self, "Not allowed to call RecalculateNormals() on mesh '%s'"))
            mesh->RecalculateNormals();
    }

    void Mesh_Optimize(MonoObject* self) { ManagedWrapperToMeshOrRaise(self); }

    void Mesh_MarkDynamic(MonoObject* self)
    {
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        // An unreadable mesh is skipped without a message here, unlike in the calls that go
        // through ReadableMeshOrRefuse.
        if (mesh != nullptr && mesh->IsReadable())
            mesh->MarkDynamic();
    }

    void Mesh_UploadMeshData(MonoObject* self, bool markNoLongerReadable)
    {
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        // Silent for an unreadable mesh as well, so calling again after the mesh has become
        // unreadable does nothing.
        if (mesh != nullptr && mesh->IsReadable())
            mesh->UploadMeshData(markNoLongerReadable);
    }

    // ---- Vertex channels

    constexpr const char* kVerticesRefusal = "Not allowed to access vertices on mesh '%s'";
    // These texts are shared by the getter and setter of a channel, so both report a refusal in
    // the same words. The single %s must stay, since ReadableMeshOrRefuse fills in the mesh name.
    constexpr const char* kNormalsRefusal = "Not allowed to access normals on mesh '%s'";
    constexpr const char* kTangentsRefusal = "Not allowed to access tangents on mesh '%s'";
    constexpr const char* kUvRefusal = "Not allowed to access uv on mesh '%s'";
    constexpr const char* kUv2Refusal = "Not allowed to access uv2 on mesh '%s'";
    // Shared by four calls: the float and the 32-bit form of the colours, reading and writing.
    constexpr const char* kColorsRefusal = "Not allowed to access colors on mesh '%s'";

    MonoArray* Mesh_get_vertices(MonoObject* self)
    {
        // The element class and the byte size passed to ReadChannel belong together: the class
        // shapes the managed array and the size drives the copy, so a mismatch would misplace
        // elements.
        return ReadChannel(self, kVerticesRefusal, kVertexChannelPosition, Classes().vector3, sizeof(Vector3f));
    }

    MonoArray* Mesh_get_normals(MonoObject* self)
    {
        return ReadChannel(self, kNormalsRefusal, kVertexChannelNormal, Classes().vector3, sizeof(Vector3f));
    }

    MonoArray* Mesh_get_tangents(MonoObject* self)
    {
        // Tangents are the one channel read here with four components, so they use the 16-byte
        // element.
        return ReadChannel(self, kTangentsRefusal, kVertexChannelTangent, Classes().vector4, sizeof(Vector4f));
    }

    MonoArray* Mesh_get_uv(MonoObject* self)
    {
        // When the channel stores more than two floats per vertex, only the first two reach the
        // script.
        return ReadChannel(self, kUvRefusal, kVertexChannelTexCoord0, Classes().vector2, sizeof(Vector2f));
    }

    MonoArray* Mesh_get_uv2(MonoObject* self)
    {
        return ReadChannel(self, kUv2Refusal, kVertexChannelTexCoord1, Classes().vector2, sizeof(Vector2f));
    }

    void Mesh_set_vertices(MonoObject* self, MonoArray* values)
    {
        // The gate runs before the managed array is touched, so a refused call leaves the mesh as
        // it was.
        if (Mesh* mesh = ReadableMeshOrRefuse(self, kVerticesRefusal))
        {
            size_t count;
            const Vector3f* data = ArrayData<Vector3f>(values, count);
            // An empty array arrives as null with count 0; the count is not compared with the
            // current vertex count here but handed to the mesh.
            mesh->SetVertices(data, count);
        }
    }

    void Mesh_set_normals(MonoObject* self, MonoArray* values)
    {
        if (Mesh* mesh = ReadableMeshOrRefuse(self, kNormalsRefusal))
        {
            size_t count;
            const Vector3f* data = ArrayData<Vector3f>(values, count);
            mesh->SetNormals(data, count);
        }
    }

    void Mesh_set_tangents(MonoObject* self, MonoArray* values)
    {
        if (Mesh* mesh = ReadableMeshOrRefuse(self, kTangentsRefusal))
        {
            size_t count;
            const Vector4f* data = ArrayData<Vector4f>(values, count);
            mesh->SetTangents(data, count);
        }
    }

    void Mesh_set_uv(MonoObject* self, MonoArray* values)
    {
        if (Mesh* mesh = ReadableMeshOrRefuse(self, kUvRefusal))
        {
            size_t count;
            const Vector2f* data = ArrayData<Vector2f>(values, count);
            // Set 0 here is the set that the getter reads as kVertexChannelTexCoord0; uv2 uses set
            // 1 and kVertexChannelTexCoord1 in the same way.
            mesh->SetUv(0, data, count);
        }
    }

    void Mesh_set_uv2(MonoObject* self, MonoArray* values)
    {
        if (Mesh* mesh = ReadableMeshOrRefuse(self, kUv2Refusal))
        {
            size_t count;
            const Vector2f* data = ArrayData<Vector2f>(values, count);
            mesh->SetUv(1, data, count);
        }
    }

    // Colours do not use ReadChannel: the mesh writes them as float colours into a temporary
    // array, which is then copied in one block.
    MonoArray* Mesh_get_colors(MonoObject* self)
    {
        Mesh* mesh = ReadableMeshOrRefuse(self, kColorsRefusal);
        // Without this test for the channel, a mesh that has no colours would not be certain to
        // give the empty array that the other channels give.
        if (mesh == nullptr || !mesh->GetVertexData().HasChannel(kVertexChannelColor))
            return EmptyArray(Classes().color);
        dynamic_array<ColorRGBAf> colors(kMemTempAlloc);
        mesh->GetColors(colors);
        MonoArray* array = CreateScriptingArray(Classes().color, int(colors.size()));
        // Skipped for a mesh without vertices, where the managed array has no first element to
        // address.
        if (!colors.empty())
            std::memcpy(ScriptingArrayElementPtr(array, sizeof(ColorRGBAf), 0), colors.data(),
                        colors.size() * sizeof(ColorRGBAf));
        return array;
    }

    // Reads the same colour channel as get_colors but asks the mesh for the 32-bit form, so the
    // script receives ColorRGBA32 elements.
    MonoArray* Mesh_get_colors32(MonoObject* self)
    {
        Mesh* mesh = ReadableMeshOrRefuse(self, kColorsRefusal);
        if (mesh == nullptr || !mesh->GetVertexData().HasChannel(kVertexChannelColor))
            return EmptyArray(Classes().color32);
        dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
        mesh->GetColors32(colors);
        MonoArray* array = CreateScriptingArray(Classes().color32, int(colors.size()));
        if (!colors.empty())
            std::memcpy(ScriptingArrayElementPtr(array, sizeof(ColorRGBA32), 0), colors.data(),
                        colors.size() * sizeof(ColorRGBA32));
        return array;
    }

    void Mesh_set_colors(MonoObject* self, MonoArray* values)
    {
        if (Mesh* mesh = ReadableMeshOrRefuse(self, kColorsRefusal))
        {
            size_t count;
            const ColorRGBAf* data = ArrayData<ColorRGBAf>(values, count);
            // Both colour setters write to the mesh's colours; the element type of the script's
            // array decides which overload of the work is used.
            mesh->SetColors(data, count);
        }
    }

    void Mesh_set_colors32(MonoObject* self, MonoArray* values)
    {
        if (Mesh* mesh = ReadableMeshOrRefuse(self, kColorsRefusal))
        {
            size_t count;
            const ColorRGBA32* data = ArrayData<ColorRGBA32>(values, count);
            mesh->SetColors32(data, count);
        }
    }

    // ---- Triangles, indices and submeshes

    MonoArray* Mesh_get_triangles(MonoObject* self)
    {
        Mesh* mesh = ReadableMeshOrRefuse(self, "Not allowed to access triangles on mesh '%s'");
        if (mesh == nullptr)
            return EmptyArray(Classes().int32);
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        // Called without a submesh, in contrast to GetTriangles with an index, so the request is
        // for the whole mesh.
        mesh->GetTriangles(triangles);
        return IntArray(triangles);
    }

    void Mesh_set_triangles(MonoObject* self, MonoArray* values)
    {
        if (Mesh* mesh = ReadableMeshOrRefuse(self, "Not allowed to access triangles on mesh '%s'"))
        {
            size_t count;
            const int32_t* data = ArrayData<int32_t>(values, count);
            // The mesh is reduced to one submesh before the indices are set, so that submesh 0
            // exists and no other submesh remains. This happens for an empty array too.
            mesh->SetSubMeshCount(1);
            mesh->SetIndices(data, count, 0, kMeshTopologyTriangles, 0);
        }
    }

    MonoArray* Mesh_GetTriangles(MonoObject* self, int subMesh)
    {
        Mesh* mesh = ReadableMeshOrRefuse(self, "Not allowed to call GetTriangles() on mesh '%s'");
        if (mesh == nullptr)
            return EmptyArray(Classes().int32);
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        // The cast makes a negative submesh very large: -1 becomes 4294967295. The range is judged
        // by the mesh, not here.
        mesh->GetTriangles(triangles, unsigned(subMesh));
        return IntArray(triangles);
    }

    // Replaces the triangles of one submesh and leaves the submesh count alone, while
    // set_triangles first resets it to 1.
    void Mesh_SetTriangles(MonoObject* self, MonoArray* values, int subMesh)
    {
        if (Mesh* mesh = ReadableMeshOrRefuse(self, "Not allowed to call SetTriangles() on mesh '%s'"))
        {
            size_t count;
            const int32_t* data = ArrayData<int32_t>(values, count);
            mesh->SetIndices(data, count, unsigned(subMesh), kMeshTopologyTriangles, 0);
        }
    }

    MonoArray* Mesh_GetIndices(MonoObject* self, int subMesh)
    {
        Mesh* mesh = ReadableMeshOrRefuse(self, "Not allowed to call GetIndices() on mesh '%s'");
        if (mesh == nullptr)
            return EmptyArray(Classes().int32);
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        // Asks for the indices as such, not for triangles, so the script should read them together
        // with the answer of GetTopology.
        mesh->GetIndices(indices, unsigned(subMesh));
        return IntArray(indices);
    }

    void Mesh_SetIndices(MonoObject* self, MonoArray* values, int topology, int subMesh)
    {
        if (Mesh* mesh = ReadableMeshOrRefuse(self, "Not allowed to call SetIndices() on mesh '%s'"))
        {
            size_t count;
            const int32_t* data = ArrayData<int32_t>(values, count);
            // The topology number goes to the mesh as the script passed it, while the triangle
            // setters always pass kMeshTopologyTriangles.
            mesh->SetIndices(data, count, unsigned(subMesh), topology, 0);
        }
    }

    int Mesh_GetTopology(MonoObject* self, int subMesh)
    {
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        if (mesh == nullptr)
            return 0;
        // The index is checked here because GetSubMesh is used directly afterwards. With 2
        // submeshes, 0 and 1 pass, while 2 and -1 are logged and answered with 0. Testing for
        // negative first keeps the cast to size_t meaningful.
        if (subMesh < 0 || size_t(subMesh) >= mesh->GetSubMeshCount())
        {
            ErrorStringObject("Failed getting topology. Submesh index is out of bounds.", mesh->GetInstanceID());
            return 0;
        }
        return mesh->GetSubMesh(size_t(subMesh)).topology;
    }

    int Mesh_get_subMeshCount(MonoObject* self)
    {
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        return mesh ? int(mesh->GetSubMeshCount()) : 0;
    }

    void Mesh_set_subMeshCount(MonoObject* self, int count)
    {
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        if (mesh == nullptr)
            return;
        // Must come before the cast below, which would turn -1 into the largest size_t and ask for
        // that many submeshes.
        if (count < 0)
        {
            ErrorStringObject("subMeshCount can't be set to negative value", mesh->GetInstanceID());
            return;
        }
        mesh->SetSubMeshCount(size_t(count));
    }

    // Stores a strip as an ordinary triangle list, so the submesh ends up with triangle topology.
    // A strip of 4 indices describes up to 2 triangles and so becomes up to 6 list indices.
    void Mesh_SetTriangleStrip(MonoObject* self, MonoArray* values, int subMesh)
    {
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        if (mesh == nullptr)
            return;
        size_t count;
        const uint32_t* strip = ArrayData<uint32_t>(values, count);
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        // For an empty array the strip pointer is null, so the conversion is skipped; SetIndices
        // still runs, with zero indices.
        if (count > 0)
            AppendStripAsTriangles(strip, count, triangles);
        mesh->SetIndices(triangles.data(), triangles.size(), unsigned(subMesh), kMeshTopologyTriangles, 0);
    }

    MonoArray* Mesh_GetTriangleStrip(MonoObject* self, int subMesh)
    {
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        if (mesh == nullptr)
            return EmptyArray(Classes().int32);
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        dynamic_array<uint32_t> strip(kMemTempAlloc);
        // The strip is built anew from the triangle list at each call, so a strip set earlier need
        // not come back index for index. When the mesh gives no triangles, the strip stays empty
        // and so does the returned array.
        if (mesh->GetTriangles(triangles, unsigned(subMesh)))
            Stripify(triangles.data(), triangles.size(), strip);
        return IntArray(strip);
    }

    // Translates the script's combine records into native instances and merges them into this
    // mesh. The records are read in place, so ScriptRecords::CombineInstance must match the
    // managed struct field for field.
    void Mesh_CombineMeshes(MonoObject* self, MonoArray* combine, bool mergeSubMeshes, bool useMatrices)
    {
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        if (mesh == nullptr)
            return;
        size_t count;
        const ScriptRecords::CombineInstance* records = ArrayData<ScriptRecords::CombineInstance>(combine, count);
        dynamic_array<CombineInstance> instances(kMemTempAlloc);
        // One default instance is made per record before the loop fills them in by index.
        instances.resize_initialized(count, CombineInstance());
        for (size_t i = 0; i < count; ++i)
        {
            const ScriptRecords::CombineInstance& record = records[i];
            CombineInstance& instance = instances[i];
            // Records name their mesh by instance id, not by pointer. Id 0 means no mesh; another
            // id is looked up as a Mesh, and the pointer is handed on as found.
            instance.mesh = record.meshInstanceId != 0
                                ? static_cast<Mesh*>(InstanceIDToObjectOfClass(record.meshInstanceId, ClassID::Mesh))
                                : nullptr;
            instance.subMeshIndex = record.subMeshIndex;
            instance.transform = record.transform;
            // Tiling 1 and offset 0 leave lightmap coordinates unchanged, because the script
            // record is not asked for any.
            instance.lightmapTilingOffset = Vector4f(1, 1, 0, 0);
            instance.vertexOffset = 0;
        }
        // Runs for zero records as well, so an empty array still reaches the destination mesh.
        CombineMeshes(instances.data(), count, *mesh, mergeSubMeshes, useMatrices);
    }

    // ---- Skin and blend shapes

    MonoArray* Mesh_get_boneWeights(MonoObject* self)
    {
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        // An empty skin returns here, which is why the copy below needs no emptiness test of its
        // own, unlike the one for bind poses.
        if (mesh == nullptr || mesh->GetSkin().empty())
            return EmptyArray(Classes().boneWeight);
        const dynamic_array<BoneInfluence>& skin = mesh->GetSkin();
        MonoArray* array = CreateScriptingArray(Classes().boneWeight, int(skin.size()));
        // Raw copy: BoneInfluence and the managed bone weight must agree in size and field order,
        // or weights and bone indices would be mixed up.
        std::memcpy(ScriptingArrayElementPtr(array, sizeof(BoneInfluence), 0), skin.data(),
                    skin.size() * sizeof(BoneInfluence));
        return array;
    }

    void Mesh_set_boneWeights(MonoObject* self, MonoArray* values)
    {
        if (Mesh* mesh = ManagedWrapperToMeshOrRaise(self))
        {
            size_t count;
            const BoneInfluence* data = ArrayData<BoneInfluence>(values, count);
            // The number of weights is not compared with the vertex count here; the mesh receives
            // the pointer and count as given, null and 0 for an empty array.
            mesh->SetBoneWeights(data, count);
        }
    }

    MonoArray* Mesh_get_bindposes(MonoObject* self)
    {
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        if (mesh == nullptr)
            return EmptyArray(Classes().matrix4x4);
        const dynamic_array<Matrix4x4f>& poses = mesh->GetBindPoses();
        MonoArray* array = CreateScriptingArray(Classes().matrix4x4, int(poses.size()));
        // A mesh without bind poses gives an array of length 0, whose element 0 must not be
        // addressed.
        if (!poses.empty())
            std::memcpy(ScriptingArrayElementPtr(array, sizeof(Matrix4x4f), 0), poses.data(),
                        poses.size() * sizeof(Matrix4x4f));
        return array;
    }

    void Mesh_set_bindposes(MonoObject* self, MonoArray* values)
    {
        if (Mesh* mesh = ManagedWrapperToMeshOrRaise(self))
        {
            size_t count;
            const Matrix4x4f* data = ArrayData<Matrix4x4f>(values, count);
            // Poses are passed as a block of Matrix4x4f read directly from the managed array, so
            // both sides must store matrix elements in the same order.
            mesh->SetBindPoses(data, count);
        }
    }

    int Mesh_get_blendShapeCount(MonoObject* self)
    {
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        // Counts the shape channels, which is the same range that GetBlendShapeName accepts: a
        // count of 3 allows indices 0 to 2.
        return mesh ? int(mesh->GetShapes().channels.size()) : 0;
    }

    MonoString* Mesh_GetBlendShapeName(MonoObject* self, int index)
    {
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        if (mesh == nullptr)
            return nullptr;
        // An index outside the range raises an argument exception in the script, where GetTopology
        // only logs; the null returned afterwards is just to leave the function.
        if (index < 0 || size_t(index) >= mesh->GetShapes().channels.size())
        {
            RaiseArgumentException("Blend shape data index out of range.");
            return nullptr;
        }
        return ScriptingStringNew(GetBlendShapeChannelName(mesh->GetShapes(), index));
    }

    int Mesh_GetBlendShapeIndex(MonoObject* self, MonoString* name)
    {
        Mesh* mesh = ManagedWrapperToMeshOrRaise(self);
        // Without a mesh the answer is -1, which cannot be taken for a shape, since indices start
        // at 0.
        if (mesh == nullptr)
            return -1;
        // The local string owns the characters that c_str points to and keeps them alive through
        // the lookup.
        const std::string text = ScriptingStringToCpp(name);
        return GetBlendShapeIndex(mesh->GetShapes(), text.c_str());
    }

    // Names differ by case and prefix only in places: get_triangles serves the property for the
    // whole mesh, while GetTriangles is the method for one submesh. Swapping two such entries
    // would still compile, because the table stores untyped pointers.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::Internal_Create", Mesh_Internal_Create),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::Clear", Mesh_Clear),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::get_isReadable", Mesh_get_isReadable),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::get_canAccess", Mesh_get_canAccess),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::get_vertices", Mesh_get_vertices),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::set_vertices", Mesh_set_vertices),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::get_normals", Mesh_get_normals),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::set_normals", Mesh_set_normals),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::get_tangents", Mesh_get_tangents),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::set_tangents", Mesh_set_tangents),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::get_uv", Mesh_get_uv),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::set_uv", Mesh_set_uv),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::get_uv2", Mesh_get_uv2),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::set_uv2", Mesh_set_uv2),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::INTERNAL_get_bounds", Mesh_INTERNAL_get_bounds),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::INTERNAL_set_bounds", Mesh_INTERNAL_set_bounds),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::get_colors", Mesh_get_colors),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::set_colors", Mesh_set_colors),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::get_colors32", Mesh_get_colors32),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::set_colors32", Mesh_set_colors32),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::RecalculateBounds", Mesh_RecalculateBounds),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::RecalculateNormals", Mesh_RecalculateNormals),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::Optimize", Mesh_Optimize),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::get_triangles", Mesh_get_triangles),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::set_triangles", Mesh_set_triangles),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::GetTriangles", Mesh_GetTriangles),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::SetTriangles", Mesh_SetTriangles),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::GetIndices", Mesh_GetIndices),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::SetIndices", Mesh_SetIndices),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::GetTopology", Mesh_GetTopology),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::get_vertexCount", Mesh_get_vertexCount),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::get_subMeshCount", Mesh_get_subMeshCount),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::set_subMeshCount", Mesh_set_subMeshCount),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::SetTriangleStrip", Mesh_SetTriangleStrip),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::GetTriangleStrip", Mesh_GetTriangleStrip),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::CombineMeshes", Mesh_CombineMeshes),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::get_boneWeights", Mesh_get_boneWeights),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::set_boneWeights", Mesh_set_boneWeights),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::get_bindposes", Mesh_get_bindposes),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::set_bindposes", Mesh_set_bindposes),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::MarkDynamic", Mesh_MarkDynamic),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::UploadMeshData", Mesh_UploadMeshData),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::get_blendShapeCount", Mesh_get_blendShapeCount),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::GetBlendShapeName", Mesh_GetBlendShapeName),
        NERRA_INTERNAL_CALL("NerraEngine.Mesh::GetBlendShapeIndex", Mesh_GetBlendShapeIndex),
    };
}

// The count comes from sizeof on kCalls, so it follows the table by itself, but only while kCalls
// is a real array and not a pointer. The macro's extern makes the const table visible outside this
// file.
NERRA_INTERNAL_CALL_TABLE(kMeshBindings, kCalls);
