// Writes small serialized files of every layout the reader accepts, as seeds for fuzzing.

#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Tools/SampleAnimators/SampleAnimators.h"
#include "Tools/SampleClips/SampleClips.h"

namespace
{
    // A skinned mesh with a blend shape: four vertices of position, normal, colour and UV, two triangles.
    void FillSeedMesh(Mesh& mesh)
    {
        using namespace Nerra;
        const uint32_t mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                              (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
        // The vertex storage has to exist with these channels before the loop below copies into
        // it.
        mesh.ResizeVertices(4, mask, kStreamsSingle, kChannelsFloat);
        const VertexData& data = mesh.GetVertexData();
        for (uint32_t v = 0; v < 4; ++v)
        {
            // The low bit of v gives x and the high bit y, the corners of a unit square; z rises
            // by 0.25 so that the mesh is not flat. Vertex 3 is at (1, 1, 0.75).
            const float position[3] = { float(v & 1), float(v >> 1), 0.25f * float(v) };
            // Unit length, as 0.36 + 0.64 = 1; the sign of z differs between the first and second
            // pair.
            const float normal[3] = { 0, 0.6f, v < 2 ? 0.8f : -0.8f };
            const uint8_t color[4] = { uint8_t(60 * v), 200, 10, 255 };
            const float uv[2] = { float(v & 1), float(v >> 1) };
            // Finds the vertex by the channel's own start and stride, so the code does not depend
            // on how the channels are laid out. The byte count must match the channel's format.
            auto put = [&](int channel, const void* value, size_t bytes) {
                std::memcpy(data.GetChannelBegin(channel) + size_t(data.GetChannelStride(channel)) * v, value, bytes);
            };
            put(kVertexChannelPosition, position, sizeof(position));
            put(kVertexChannelNormal, normal, sizeof(normal));
            put(kVertexChannelColor, color, sizeof(color));
            put(kVertexChannelTexCoord0, uv, sizeof(uv));
        }
        // Two triangles that share the edge between vertices 1 and 2 and use all four corners.
        const uint16_t indices[6] = { 0, 1, 2, 2, 1, 3 };
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(indices);
        // The index buffer holds bytes, so six 16-bit indices become 12 bytes.
        mesh.GetIndexBuffer().assign(bytes, bytes + sizeof(indices));
        mesh.GetSubMeshes()[0].indexCount = 6;
        mesh.GetSubMeshes()[0].vertexCount = 4;
        // The weights add up to 1. Even vertices are split between bones 0 and 1, while odd ones
        // name bone 1 twice; these two bones are why two bind poses follow.
        for (uint32_t v = 0; v < 4; ++v)
            mesh.GetSkin().push_back(BoneInfluence{ { 0.6f, 0.4f, 0, 0 }, { int(v % 2), 1, 0, 0 } });
        mesh.GetBindPose().push_back(Matrix4x4f::Identity());
        mesh.GetBindPose().push_back(Matrix4x4f::Identity());
        // A single delta that moves vertex 3 by one unit along z. The shape, the channel, its
        // frame count and the full weight below must all agree with there being just one.
        BlendShapeVertex delta;
        delta.vertex = Vector3f(0, 0, 1);
        delta.index = 3;
        mesh.GetShapes().vertices.push_back(delta);
        mesh.GetShapes().shapes.push_back(MeshBlendShape{ 0, 1, false, false });
        MeshBlendShapeChannel channel;
        channel.name.Assign("lift", kMemGeometry);
        channel.frameCount = 1;
        mesh.GetShapes().channels.push_back(channel);
        mesh.GetShapes().fullWeights.push_back(100.0f);
        mesh.SetMeshUsageFlags(6);
    }
}

namespace
{
    // Fills the clip in one of two exclusive ways: separate curve lists and an event when
    // compressedLegacy is set, otherwise one blob made by SampleClips.
    void FillSeedClip(AnimationClip& clip, bool compressedLegacy)
    {
        // Unevenly spaced keys whose values rise and then fall, used by both kinds of clip.
        AnimationCurve curve;
        curve.AddKey(Keyframe(0.0f, 1.0f));
        curve.AddKey(Keyframe(0.5f, 2.0f));
        curve.AddKey(Keyframe(1.25f, 0.0f));
        if (compressedLegacy)
        {
            QuaternionCurve rotation;
            rotation.path = "Root/Arm";
            // One unit rotation (0.36 + 0.64 = 1) at all three keys, the first of them before time
            // zero.
            for (float t : {-0.25f, 0.0f, 0.75f})
                rotation.curve.AddKey(KeyframeTpl<Quaternionf>(t, Quaternionf(0.0f, 0.6f, 0.0f, 0.8f)));
            clip.GetRotationCurves().push_back(rotation);
            FloatCurve value;
            value.path = "Root";
            value.attribute = "m_Intensity";
            value.classID = 108;
            value.curve = curve;
            clip.GetFloatCurves().push_back(value);
            PPtrCurve frames;
            frames.attribute = "m_Sprite";
            frames.classID = 212;
            // A key with a null reference, so the clip depends on no other object.
            frames.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>()});
            clip.GetPPtrCurves().push_back(frames);
            AnimationEvent event;
            event.time = 0.5f;
            event.functionName = "Hit";
            event.data = "left";
            clip.GetEvents().push_back(event);
            clip.SetCompressed(true);
            // Leaves before the blob is built, which keeps the two forms apart.
            return;
        }
        SampleClips::ClipCurves curves;
        // Three streamed, two dense and two constant curves make seven. The eight dense samples
        // are four for each of the two curves.
        curves.streamed = {curve, curve, curve};
        curves.dense.curveCount = 2;
        curves.dense.samples = {0, 1, 2, 3, 4, 5, 6, 7};
        curves.constants = {0.5f, 0.25f};
        GenericBinding position;
        position.path = 1;
        position.classID = 4;
        position.attribute = 1;
        GenericBinding value;
        value.path = 2;
        value.attribute = 3;
        value.classID = 108;
        // The bindings have to account for the same seven curves: three for the position's
        // components and one for each of the four values.
        curves.bindings = {position, value, value, value, value};
        SampleClips::BuildClipBlob(clip, curves);
    }
}

// Writes the seeds into an existing folder, which it does not create. A file that cannot be
// written is counted and the rest still follow; the status is 2 for wrong arguments, 1 after a
// failure and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // The runtime and the class list must be ready before the first object is produced by class.
    InitializeObjectModelRuntime();
    RegisterAllClasses();
    PathNamePersistentManager manager(2);

    ResourceManager* resources = static_cast<ResourceManager*>(
        ProduceObjectOfClass<ResourceManager>(kMemBaseObject, kCreateObjectDefault));
    // The id comes from the path and file id under which the object is written below, "mainData"
    // and 1. It is set before the object enters the id map.
    resources->SetInstanceID(manager.GetInstanceIDFromPathAndFileID("mainData", 1));
    resources->InsertIntoIDMapLocked();
    // One reference leads into another file and one to object 2 of the same file, so both kinds
    // occur in the seed.
    const int asset = manager.GetInstanceIDFromPathAndFileID("sharedassets1.assets", 4);
    const int other = manager.GetInstanceIDFromPathAndFileID("mainData", 2);
    // The same name is given to two different objects on purpose of the data: a reader meets a
    // repeated key.
    resources->GetContainer().emplace("textures/hero", PPtr<Object>(asset));
    resources->GetContainer().emplace("textures/hero", PPtr<Object>(other));
    ResourceManager_Dependency dependency;
    dependency.m_Object = PPtr<Object>(asset);
    dependency.m_Dependencies.push_back(PPtr<Object>(other));
    resources->GetDependentAssets().push_back(dependency);

    // One way of writing the same three objects; the name is also the seed's file name.
    struct Layout
    {
        const char* name;
        uint32_t version;
        bool bigEndian;
        bool longIDs;
    };
    const Layout layouts[] = {
        { "v9-little", 9, false, false },
        { "v9-big", 9, true, false },
        { "v9-long", 9, false, true },
        { "v8-little", 8, false, false },
        { "v7-big-long", 7, true, true },
        { "v6-little", 6, false, false },
        { "v5-big", 5, true, false },
        { "v2-little", 2, false, false },
    };
    int failures = 0;
    for (const Layout& layout : layouts)
    {
        SerializedFileWriter::Settings settings;
        settings.version = layout.version;
        settings.bigEndianMetadata = layout.bigEndian;
        settings.longIdentifiers = layout.longIDs;
        // A new writer for each layout, so that no objects or settings carry over from the last.
        SerializedFileWriter writer(settings);
        // References are resolved relative to "mainData" while this is open, so AddObject belongs
        // between the two calls. The raw objects below hold bytes that need no such translation.
        writer.BeginReferences(manager, "mainData");
        writer.AddObject(1, *resources);
        writer.EndReferences();
        const uint8_t raw[8] = { 3, 0, 0, 0, 'a', 'b', 'c', 0 };
        writer.AddObjectData(2, ClassID::ResourceManager, raw, sizeof(raw));
        // The same class and bytes as object 2, but cut to the first four.
        writer.AddObjectData(3, ClassID::ResourceManager, raw, 4, -1, true);
        if (!writer.WriteToFile(folder + "/" + layout.name))
            ++failures;
    }
    // A level whose local ids a preallocated load must not take at face value.
    {
        SerializedFileWriter writer;
        writer.BeginReferences(manager, "mainData");
        writer.EndReferences();
        const uint8_t raw[8] = { 3, 0, 0, 0, 'a', 'b', 'c', 0 };
        // A negative id, an ordinary one and one just above 2 to the power of 30, all with the
        // same contents.
        for (int32_t local : { -3, 1, 0x40000001 })
            writer.AddObjectData(local, ClassID::ResourceManager, raw, sizeof(raw));
        if (!writer.WriteToFile(folder + "/odd-local-ids"))
            ++failures;
    }
    // Meshes plain and packed at each compression level.
    for (int level = 0; level <= 3; ++level)
    {
        Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreateObjectDefault));
        // The file id 2 matches the AddObject call below. All four meshes use this id in turn, so
        // each is deleted before the next is registered.
        mesh->SetInstanceID(manager.GetInstanceIDFromPathAndFileID("sharedassets0.assets", 2));
        mesh->InsertIntoIDMapLocked();
        mesh->SetName("Seed mesh");
        FillSeedMesh(*mesh);
        // The same mesh is written at levels 0 to 3, so the four files differ only in how it is
        // packed.
        mesh->SetMeshCompression(uint8_t(level));
        SerializedFileWriter writer;
        writer.BeginReferences(manager, "sharedassets0.assets");
        writer.AddObject(2, *mesh);
        writer.EndReferences();
        if (!writer.WriteToFile(folder + "/mesh-level-" + std::to_string(level)))
            ++failures;
        DeleteObject(mesh);
    }
    // Clips: an animator clip with a blob of every curve kind, a compressed legacy clip with events.
    for (int kind = 0; kind < 2; ++kind)
    {
        AnimationClip* clip =
            static_cast<AnimationClip*>(ProduceObjectOfClass<AnimationClip>(kMemBaseObject, kCreateObjectDefault));
        clip->SetInstanceID(manager.GetInstanceIDFromPathAndFileID("sharedassets0.assets", 3));
        clip->InsertIntoIDMapLocked();
        clip->SetName("Seed clip");
        // Kind 0 gets the blob and kind 1 the compressed curve lists, in step with the file names
        // below.
        FillSeedClip(*clip, kind == 1);
        SerializedFileWriter writer;
        writer.BeginReferences(manager, "sharedassets0.assets");
        writer.AddObject(3, *clip);
        writer.EndReferences();
        if (!writer.WriteToFile(folder + (kind == 0 ? "/clip-animator" : "/clip-compressed")))
            ++failures;
        DeleteObject(clip);
    }
    // Avatars generic and humanoid, and a controller of two layers.
    auto writeAsset = [&](Object& object, const char* name) {
        // Takes over the object: it is deleted at the end, so a caller must not use it afterwards.
        // That also frees file id 5 for the next asset, as all three share it.
        object.SetInstanceID(manager.GetInstanceIDFromPathAndFileID("sharedassets0.assets", 5));
        object.InsertIntoIDMapLocked();
        object.SetName(name);
        SerializedFileWriter writer;
        writer.BeginReferences(manager, "sharedassets0.assets");
        writer.AddObject(5, object);
        writer.EndReferences();
        if (!writer.WriteToFile(folder + "/" + name))
            ++failures;
        DeleteObject(&object);
    };
    for (int kind = 0; kind < 2; ++kind)
    {
        Avatar* avatar = static_cast<Avatar*>(ProduceObjectOfClass<Avatar>(kMemBaseObject, kCreateObjectDefault));
        // A failed fill counts towards the exit status, but the avatar is still written and
        // deleted.
        if (!(kind == 0 ? SampleAnimators::FillGenericAvatar(*avatar) : SampleAnimators::FillHumanoidAvatar(*avatar)))
            ++failures;
        writeAsset(*avatar, kind == 0 ? "avatar-generic" : "avatar-humanoid");
    }
    AnimatorController* controller = static_cast<AnimatorController*>(
        ProduceObjectOfClass<AnimatorController>(kMemBaseObject, kCreateObjectDefault));
    if (!SampleAnimators::FillSampleController(*controller))
        ++failures;
    writeAsset(*controller, "controller-two-layers");
    // Kept until the end, although only the layout seeds write it; the writer borrowed it by
    // reference in each round.
    DeleteObject(resources);
    return failures == 0 ? 0 : 1;
}
