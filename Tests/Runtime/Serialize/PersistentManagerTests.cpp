/*
 * Exercises the persistent manager and its Remapper, which tie an object in a file, named by file
 * index and local identifier, to an instance id. The first tests cover paths and the handing out
 * of ids, including preallocated ranges and exhausted ids. The later ones write real files into a
 * temporary folder, make the process forget the objects, and load them again by id, so that what
 * comes back has been read from disk. The id given to an object before it is forgotten stays valid
 * and is the key used to load it. Tests that look into an open file or the active name space hold
 * the manager's lock while they do so.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "Runtime/Files/File.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Tests/Common/SerializedFileTestSupport.h"

namespace
{
    using NerraTest::ImageAsset;
    using NerraTest::LogCapture;
    using NerraTest::StoredAsset;

    class PersistentManagerTest : public ::testing::Test, public NerraTest::PersistentManagerFixture
    {
    };

    // Goes through the general lookup, so an id whose object is not in memory makes the manager
    // read it from its file.
    Object* Load(int instanceID)
    {
        return InstanceIDToObject(instanceID);
    }
}

TEST_F(PersistentManagerTest, PathsMatchWithoutCaseAndKeepTheirSpelling)
{
    const int index = manager->InsertPathName("Assets/Level.Assets", true);
    // With false the call only looks the path up, giving -1 for an unknown one. With true it adds
    // the path, and the indices follow one another.
    EXPECT_EQ(manager->InsertPathName("assets/level.assets", false), index);
    EXPECT_EQ(manager->PathIndexToPathName(index), "Assets/Level.Assets");
    EXPECT_EQ(manager->InsertPathName("other", false), -1);
    EXPECT_EQ(manager->InsertPathName("other", true), index + 1);
    EXPECT_EQ(manager->GetStreamCount(), 2u);

    manager->SetPathRemap("Library/Nerra Default Resources", "/first");
    manager->SetPathRemap("library/nerra default resources", "/second");
    // The second call replaced the first although the spelling differs, because remap keys are
    // compared without case as well.
    EXPECT_EQ(manager->RemapToAbsolutePath("LIBRARY/nerra default resources"), "/first");
    manager->SetPathRemap("library/nerra default resources", "");
    EXPECT_EQ(manager->RemapToAbsolutePath("/abs/file"), "/abs/file");
    EXPECT_NE(manager->RemapToAbsolutePath("library/nerra default resources"), "/first");

    EXPECT_TRUE(PersistentManager::IsBuiltinResourcesFile("Library/nerra default resources"));
    EXPECT_TRUE(PersistentManager::IsBuiltinResourcesFile("library/NERRA_WEB_OLD"));
    EXPECT_TRUE(PersistentManager::IsBuiltinResourcesFile("library/nerra editor resources"));
    // The whole name has to match; a known name with something after it does not count.
    EXPECT_FALSE(PersistentManager::IsBuiltinResourcesFile("library/nerra default resources2"));

    // Constructing the manager registered the renames of stored type names.
    const auto& renames = GetSerializationRenames().typeNames;
    EXPECT_EQ(renames.size(), 31u);
    // The table can hold several entries under one old name, so code that looks a name up must
    // expect more than one answer.
    EXPECT_EQ(renames.count("Generic Mono"), 3u);
}

TEST_F(PersistentManagerTest, RemapperHandsOutEvenIdsAndPreallocatedRanges)
{
    Remapper& remapper = manager->GetRemapper();
    // New ids go up in steps of two from 2, and asking again for the same object gives the id it
    // already has. A file index of -1 names no file and gives 0.
    EXPECT_EQ(manager->GetOrCreateInstanceID({ 0, 1 }), 2);
    EXPECT_EQ(manager->GetOrCreateInstanceID({ 0, 9 }), 4);
    EXPECT_EQ(manager->GetOrCreateInstanceID({ 0, 1 }), 2);
    EXPECT_EQ(manager->GetOrCreateInstanceID({ -1, 1 }), 0);
    manager->ReserveInstanceIDs();
    // Reserving moves ids for file objects to 10002 or above and the counter for run-time objects
    // to -10000 or below. Ids made later cannot then meet those already used.
    EXPECT_GE(manager->GetOrCreateInstanceID({ 1, 1 }), 10002);
    EXPECT_LE(GetRuntimeInstanceIDCounter(), -10000);

    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(manager->InstanceIDToSerializedObjectIdentifier(4, identifier));
    EXPECT_EQ(identifier, SerializedObjectIdentifier(0, 9));
    manager->RemoveInstanceID(4);
    EXPECT_FALSE(manager->InstanceIDToSerializedObjectIdentifier(4, identifier));
    // A failed lookup also resets the output to (-1, 0), so the (0, 9) from the earlier success
    // does not linger.
    EXPECT_EQ(identifier, SerializedObjectIdentifier(-1, 0));

    // A range for file 3 from base 102.
    while (remapper.GetHighestInstanceID() < 100)
        remapper.RaiseHighestInstanceID(100);
    const size_t mapped = remapper.GetMappedCount();
    PathNamePersistentManager other(2);
    Remapper fresh;
    fresh.RaiseHighestInstanceID(100);
    // The range starts at the next free id, 102, and an object's id is the base plus twice its
    // local identifier: local 5 gets 102 + 10 = 112.
    EXPECT_EQ(fresh.PreallocateIDs(3, 5), 102);
    EXPECT_EQ(fresh.GetOrCreateInstanceID({ 3, 5 }), 112);
    ASSERT_TRUE(fresh.InstanceIDToSerializedObjectIdentifier(112, identifier));
    EXPECT_EQ(identifier, SerializedObjectIdentifier(3, 5));
    // Ids in a range are worked out by arithmetic and add no map entries. That is why clearing the
    // range makes 112 unknown again, while the highest id has already moved up to the end of the
    // range.
    EXPECT_EQ(fresh.GetMappedCount(), 0u);
    EXPECT_EQ(fresh.GetHighestInstanceID(), 112);
    fresh.ClearPreallocatedIDs();
    EXPECT_FALSE(fresh.InstanceIDToSerializedObjectIdentifier(112, identifier));
    EXPECT_EQ(remapper.GetMappedCount(), mapped);
    SetPersistentManager(manager);
}

// A data tool writing objects made at run time gives them locals of the file being written.
TEST_F(PersistentManagerTest, RunTimeObjectsAreAssignedFreeLocalsOnly)
{
    // Objects made at run time have negative ids. The assignment works both ways, so the pair can
    // be looked up from the id or from the path and local.
    ASSERT_TRUE(manager->AssignInstanceID(-40, "Adopting", 7));
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(manager->InstanceIDToSerializedObjectIdentifier(-40, identifier));
    EXPECT_EQ(manager->GetInstanceIDFromPathAndFileID("Adopting", 7), -40);
    EXPECT_FALSE(manager->AssignInstanceID(-40, "Adopting", 8)) << "the object has a local";
    EXPECT_FALSE(manager->AssignInstanceID(-42, "Adopting", 7)) << "the local is taken";
    // Merely asking for an id maps local 9 to a file object, although nothing has been loaded.
    // That is enough to refuse the local to a run-time object, and to refuse another local to the
    // returned id.
    const int loaded = manager->GetInstanceIDFromPathAndFileID("Adopting", 9);
    EXPECT_FALSE(manager->AssignInstanceID(-44, "Adopting", 9)) << "a file object has the local";
    EXPECT_FALSE(manager->AssignInstanceID(loaded, "Adopting", 10)) << "a file object has its own";
    EXPECT_FALSE(manager->AssignInstanceID(0, "Adopting", 11));
    // Zero is no object as an instance id and no object as a local identifier, so both are
    // refused.
    EXPECT_FALSE(manager->AssignInstanceID(-46, "Adopting", 0));

    // Once the mapping goes, the local is read as a file object again.
    manager->RemoveInstanceID(-40);
    EXPECT_GT(manager->GetInstanceIDFromPathAndFileID("Adopting", 7), 0);

    Remapper remapper;
    remapper.RaiseHighestInstanceID(100);
    // The range claims locals 1 to 5 of file 3 before any of them is asked for. Local 2 is
    // therefore refused, while local 6 lies outside and can be assigned.
    ASSERT_EQ(remapper.PreallocateIDs(3, 5), 102);
    EXPECT_FALSE(remapper.AssignInstanceID(-48, { 3, 2 })) << "in a whole-file load's range";
    EXPECT_FALSE(remapper.AssignInstanceID(-48, { -1, 2 }));
    EXPECT_TRUE(remapper.AssignInstanceID(-48, { 3, 6 }));
}

TEST_F(PersistentManagerTest, PreallocatedRangesHoldOnlyLocalsWhoseIdsFit)
{
    // Locals outside 1 ... largest take ids from the maps, above the range.
    Remapper remapper;
    remapper.RaiseHighestInstanceID(100);
    ASSERT_EQ(remapper.PreallocateIDs(3, 5), 102);
    // The order of the rows matters. Locals 5 and 1 are computed from the base 102, giving 112 and
    // 104, while -3, 0 and 6 take 114, 116 and 118 one after another from above the range.
    const struct { int local; int id; } inRange[] = { { 5, 112 }, { -3, 114 }, { 0, 116 }, { 6, 118 }, { 1, 104 } };
    for (const auto& c : inRange)
        EXPECT_EQ(remapper.GetOrCreateInstanceID({ 3, c.local }), c.id) << c.local;
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(114, identifier));
    EXPECT_EQ(identifier, SerializedObjectIdentifier(3, -3));
    // The base would be the id of local 0, which is not a valid member, so it does not count as
    // preallocated.
    EXPECT_FALSE(remapper.IsPreallocatedID(102));
    EXPECT_EQ(remapper.FindInstanceID({ 3, -3 }), 114);
    remapper.ClearPreallocatedIDs();
    // Clearing drops the range but not the map entries, so an id handed out beside the range
    // remains the same.
    EXPECT_EQ(remapper.GetOrCreateInstanceID({ 3, -3 }), 114);

    // No range when the largest local is below 1 or its id would not fit an int.
    for (int largest : { 0, -7, INT_MAX, (INT_MAX - 118) / 2 + 1 })
    {
        Remapper refused;
        refused.RaiseHighestInstanceID(118);
        EXPECT_EQ(refused.PreallocateIDs(3, largest), 0) << largest;
        EXPECT_EQ(refused.GetHighestInstanceID(), 118);
        EXPECT_FALSE(refused.IsPreallocatedID(120));
        EXPECT_EQ(refused.GetOrCreateInstanceID({ 3, largest }), 120) << largest;
    }
    Remapper widest;
    widest.RaiseHighestInstanceID(118);
    // The largest local that still fits: the top id comes to INT_MAX - 1, the last even value an
    // int can hold.
    EXPECT_EQ(widest.PreallocateIDs(3, (INT_MAX - 120) / 2), 120);
    EXPECT_EQ(widest.GetOrCreateInstanceID({ 3, (INT_MAX - 120) / 2 }), INT_MAX - 1);

    // Once the ids run out, new objects get none instead of a negative id.
    LogCapture log;
    EXPECT_EQ(widest.GetOrCreateInstanceID({ 4, 1 }), 0);
    EXPECT_TRUE(log.HasError("No instance ids are left for objects loaded from files"));
    // The failed request leaves the counter where it was, so later requests fail in the same way
    // and do not wrap around.
    EXPECT_EQ(widest.GetHighestInstanceID(), INT_MAX - 1);
}

TEST_F(PersistentManagerTest, ThousandsOfIdsComeFromThePoolsBubbles)
{
    Remapper remapper;
    const int count = 5000;
    for (int i = 0; i < count; ++i)
        remapper.GetOrCreateInstanceID({ 1, i + 1 });
    // Two nodes per id (forward and reverse map), every one a pool block.
    const size_t blocksPerBubble = size_t(remapper.GetPool().GetBlocksPerBubble());
    EXPECT_EQ(remapper.GetPool().GetBubbleSize(), 16384);
    // The division rounds up, since a bubble that is partly filled still counts as one. Here 2 *
    // 5000 nodes have to be housed.
    EXPECT_EQ(remapper.GetPool().GetBubbleCount(), (2 * count + blocksPerBubble - 1) / blocksPerBubble);
}

TEST_F(PersistentManagerTest, ReferencesTranslateThroughTheActiveFilesNameSpace)
{
    const std::string level = folder.Join("level0");
    const std::string shared = folder.Join("sharedassets1.assets");
    // Writing: a reference to an unlisted file becomes a new external.
    StoredAsset* target = MakeStored<StoredAsset>(shared, 7);
    StoredAsset* holder = MakeStored<StoredAsset>(level, 1);
    holder->m_Reference = target;
    holder->m_References.push_back(PPtr<Object>(holder));
    // No file object stands behind -20, so this reference cannot be written as anything but null.
    holder->m_References.push_back(PPtr<Object>(-20));
    SerializedFileWriter writer;
    writer.BeginReferences(*manager, level);
    const int levelIndex = manager->InsertPathName(level, false);
    manager->Lock();
    // File ids in a reference are relative to the file on top of this stack. Without the push, a
    // translation would have no file to count from. Each push here is undone before the lock is
    // released.
    manager->PushActiveNameSpace(levelIndex);
    SerializedObjectID written;
    manager->InstanceIDToLocalSerializedObjectIdentifier(target->GetInstanceID(), written);
    EXPECT_EQ(written.fileID, 1);
    EXPECT_EQ(written.pathID, 7);
    // An object in the file being written gets file id 0 and adds no external.
    manager->InstanceIDToLocalSerializedObjectIdentifier(holder->GetInstanceID(), written);
    EXPECT_EQ(written.fileID, 0);
    EXPECT_EQ(written.pathID, 1);
    manager->InstanceIDToLocalSerializedObjectIdentifier(-20, written);
    EXPECT_EQ(written.fileID, 0);
    EXPECT_EQ(written.pathID, 0);
    manager->PopActiveNameSpace();
    manager->Unlock();
    writer.AddObject(1, *holder);
    writer.EndReferences();
    // The target's file was met by the lookup above and again while the holder was added, but it
    // is listed once.
    ASSERT_EQ(writer.GetExternals().size(), 1u);
    EXPECT_EQ(writer.GetExternals()[0].pathName, shared);
    writer.WriteToFile(level);
    const int holderID = holder->GetInstanceID();
    const int targetID = target->GetInstanceID();
    // The objects must leave memory, or the load below would return the same instances and read
    // nothing. Their ids are saved first because the pointers are not used afterwards.
    Forget({ holder, target });

    // Reading: file ID 0 is the file itself, file ID 1 its first external, an unknown one is null.
    StoredAsset* loaded = static_cast<StoredAsset*>(Load(holderID));
    ASSERT_NE(loaded, nullptr);
    Track(loaded);
    EXPECT_EQ(loaded->m_Reference.GetInstanceID(), targetID);
    ASSERT_EQ(loaded->m_References.size(), 2u);
    EXPECT_EQ(loaded->m_References[0].GetInstanceID(), holderID);
    // The reference to -20 was written as (0, 0), and that reads back as null.
    EXPECT_EQ(loaded->m_References[1].GetInstanceID(), 0);

    manager->Lock();
    manager->PushActiveNameSpace(levelIndex);
    // Starts at a value no lookup here should return, so the checks show that the output was
    // written.
    int id = -1;
    manager->LocalSerializedObjectIdentifierToInstanceID({ 0, 3 }, id);
    EXPECT_EQ(id, manager->GetOrCreateInstanceID({ levelIndex, 3 }));
    // The file lists one external, so file id 5 leads nowhere. Below, file id 1 does exist, but
    // local 0 names no object.
    manager->LocalSerializedObjectIdentifierToInstanceID({ 5, 3 }, id);
    EXPECT_EQ(id, 0);
    manager->LocalSerializedObjectIdentifierToInstanceID({ 1, 0 }, id);
    EXPECT_EQ(id, 0);
    // A reference written to a file the open file does not list appends an external to its reader.
    const int extra = manager->GetInstanceIDFromPathAndFileID(folder.Join("elsewhere"), 4);
    manager->InstanceIDToLocalSerializedObjectIdentifier(extra, written);
    // The reader already has the shared file as external 1, so the new one becomes 2.
    EXPECT_EQ(written.fileID, 2);
    EXPECT_EQ(manager->GetSerializedFile(levelIndex).stream->GetExternals().size(), 2u);
    manager->PopActiveNameSpace();
    manager->Unlock();
}

// mainData, a level, its shared assets with a "res" and a "resS" image, references across files.
TEST_F(PersistentManagerTest, GeneratedPlayerFilesLoadAndEveryReferenceResolves)
{
    const std::string mainData = folder.Join("mainData");
    const std::string level = folder.Join("level0");
    const std::string shared = folder.Join("sharedassets1.assets");

    StoredAsset* settings = MakeStored<StoredAsset>(mainData, 1);
    StoredAsset* scene = MakeStored<StoredAsset>(level, 1);
    StoredAsset* prop = MakeStored<StoredAsset>(level, 2);
    StoredAsset* material = MakeStored<StoredAsset>(shared, 1);
    ImageAsset* texture = MakeStored<ImageAsset>(shared, 2);
    settings->m_Value = 100;
    settings->m_Reference = material;
    scene->m_Value = 1;
    // Covers a reference within the same file, two into the shared file and one back to mainData.
    // prop refers to scene in turn, so the files and the objects form cycles.
    scene->m_References = { PPtr<Object>(prop), PPtr<Object>(material), PPtr<Object>(texture), PPtr<Object>(settings) };
    prop->m_Reference = scene;
    material->m_Reference = texture;
    material->m_Label = "material";
    // The pixels are the 3 bytes from offset 4 of the \".res\" image written below, where
    // \"....RGB.\" holds RGB.
    texture->m_PixelOffset = 4;
    texture->m_PixelSize = 3;
    // This range lies far beyond the single byte written to the \".resS\" file. Loading must not
    // read it: the offset and size are kept as given and the path is filled in for later use.
    texture->m_Stream.offset = 16;
    texture->m_Stream.size = 1000;
    const int ids[] = { settings->GetInstanceID(), scene->GetInstanceID(), prop->GetInstanceID(),
        material->GetInstanceID(), texture->GetInstanceID() };

    WriteFile(mainData, { { 1, settings } });
    WriteFile(level, { { 1, scene }, { 2, prop } });
    WriteFile(shared, { { 1, material }, { 2, texture } });
    const char image[] = "....RGB.";
    ASSERT_TRUE(WriteBytesToFile(image, 8, shared + ".res"));
    ASSERT_TRUE(WriteBytesToFile(image, 1, shared + ".resS"));
    Forget({ settings, scene, prop, material, texture });
    // Confirms that no old instance is left, so every object found later was read from the files.
    for (int id : ids)
        EXPECT_EQ(Object::FindLoadedObject(id), nullptr);

    LogCapture log;
    StoredAsset* loadedScene = static_cast<StoredAsset*>(Load(ids[1]));
    ASSERT_NE(loadedScene, nullptr);
    for (int id : ids)
        Track(id);
    // The scene was awakened once, with mode 1, and the checking step was recorded before it.
    EXPECT_EQ(loadedScene->awakeModes, (std::vector<int>{ StoredAsset::kChecked, 1 }));
    ASSERT_EQ(loadedScene->m_References.size(), 4u);
    // Converting a reference to a pointer loads the object it names, which here pulls in objects
    // from all three files.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NE(static_cast<Object*>(loadedScene->m_References[i]), nullptr) << i;
    StoredAsset* loadedProp = static_cast<StoredAsset*>(Load(ids[2]));
    EXPECT_EQ(static_cast<Object*>(loadedProp->m_Reference), loadedScene);
    StoredAsset* loadedSettings = static_cast<StoredAsset*>(Load(ids[0]));
    EXPECT_EQ(loadedSettings->m_Value, 100);
    StoredAsset* loadedMaterial = static_cast<StoredAsset*>(Load(ids[3]));
    EXPECT_EQ(static_cast<Object*>(loadedSettings->m_Reference), loadedMaterial);
    EXPECT_EQ(loadedMaterial->m_Label, "material");
    ImageAsset* loadedTexture = static_cast<ImageAsset*>(static_cast<Object*>(loadedMaterial->m_Reference));
    ASSERT_NE(loadedTexture, nullptr);
    EXPECT_EQ(std::string(loadedTexture->m_Pixels.begin(), loadedTexture->m_Pixels.end()), "RGB");
    EXPECT_EQ(loadedTexture->m_Stream.offset, 16u);
    EXPECT_EQ(loadedTexture->m_Stream.size, 1000u);
    EXPECT_EQ(loadedTexture->m_Stream.path, shared + ".resS");
    // Nothing may be logged on the way, not even for the streamed range that is larger than its
    // file.
    EXPECT_EQ(log.Count(), 0u);

    // The shared file's images: {null, res, streamed resS}.
    manager->Lock();
    const ResourceImageGroup& images = manager->GetSerializedFileByPath(shared)->stream->GetResourceImages();
    EXPECT_EQ(images.images[0], nullptr);
    ASSERT_NE(images.images[1], nullptr);
    EXPECT_EQ(images.images[1]->GetSize(), 8u);
    ASSERT_NE(images.images[2], nullptr);
    EXPECT_TRUE(images.images[2]->IsStreamed());
    EXPECT_EQ(images.images[2]->GetData(), nullptr);
    manager->Unlock();

    // Write, load, write again: the same bytes.
    dynamic_array<uint8_t> first(kMemTempAlloc), second(kMemTempAlloc);
    {
        std::string text;
        ReadStringFromFile(&text, level);
        first.assign(text.begin(), text.end());
    }
    SerializedFileWriter same;
    same.BeginReferences(*manager, level);
    // The objects are added as 2 and then 1, the reverse of the list given to WriteFile, and the
    // bytes must be the same regardless.
    same.AddObject(2, *loadedProp);
    same.AddObject(1, *loadedScene);
    same.EndReferences();
    same.WriteToBuffer(second);
    EXPECT_TRUE(first.size() == second.size() && std::equal(first.begin(), first.end(), second.begin()));
}

TEST_F(PersistentManagerTest, ImageRangesBeyondTheImageAreRefused)
{
    const std::string shared = folder.Join("sharedassets1.assets");
    ImageAsset* texture = MakeStored<ImageAsset>(shared, 1);
    ImageAsset* first = MakeStored<ImageAsset>(shared, 2);
    ImageAsset* wrapping = MakeStored<ImageAsset>(shared, 3);
    // The range ends at 6 + 3 = 9, one byte past the 8-byte image. The second asset asks for 0 to
    // 8, which ends exactly at the limit and must be accepted.
    texture->m_PixelOffset = 6;
    texture->m_PixelSize = 3;
    first->m_PixelOffset = 0;
    first->m_PixelSize = 8;
    // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, so a range check has to avoid trusting that sum.
    wrapping->m_PixelOffset = 0xFFFFFFF0u;
    wrapping->m_PixelSize = 0x20;
    const int ids[] = { texture->GetInstanceID(), first->GetInstanceID(), wrapping->GetInstanceID() };
    WriteFile(shared, { { 1, texture }, { 2, first }, { 3, wrapping } });
    ASSERT_TRUE(WriteBytesToFile("01234567", 8, shared + ".res"));
    Forget({ texture, first, wrapping });

    LogCapture log;
    const std::string message = "Resource image for '" + shared + "' couldn't be loaded!";
    ImageAsset* beyond = static_cast<ImageAsset*>(Load(ids[0]));
    Track(beyond);
    // A bad image range does not stop the object from loading; it comes up with no pixels and an
    // error is logged.
    ASSERT_NE(beyond, nullptr);
    EXPECT_TRUE(beyond->m_Pixels.empty());
    EXPECT_TRUE(log.HasError(message));
    // Cleared so that the next check sees only what the second load logs.
    log.Clear();
    ImageAsset* whole = static_cast<ImageAsset*>(Load(ids[1]));
    Track(whole);
    EXPECT_EQ(std::string(whole->m_Pixels.begin(), whole->m_Pixels.end()), "01234567");
    EXPECT_FALSE(log.HasError(message));
    ImageAsset* wrapped = static_cast<ImageAsset*>(Load(ids[2]));
    Track(wrapped);
    EXPECT_TRUE(wrapped->m_Pixels.empty());
    EXPECT_TRUE(log.HasError(message));
}

TEST_F(PersistentManagerTest, MissingAndRejectedFilesStayClosedAndRetry)
{
    const std::string path = folder.Join("late.assets");
    // The id can be made before the file exists, since it needs nothing but the path and the local
    // identifier.
    const int id = manager->GetInstanceIDFromPathAndFileID(path, 1);
    LogCapture log;
    EXPECT_EQ(Load(id), nullptr);
    EXPECT_FALSE(manager->IsStreamLoaded(path));
    ASSERT_TRUE(WriteBytesToFile("short", 5, path));
    EXPECT_EQ(Load(id), nullptr);
    EXPECT_FALSE(manager->IsStreamLoaded(path));
    // Neither a missing file nor one too short to be valid is treated as an error; the load just
    // returns null.
    EXPECT_EQ(log.Count(), 0u);

    StoredAsset* asset = MakeStored<StoredAsset>(path, 1);
    asset->m_Value = 5;
    WriteFile(path, { { 1, asset } });
    Forget({ asset });
    // The same id that failed twice now works, so a failed open must not be remembered.
    Object* loaded = Load(id);
    Track(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(manager->IsStreamLoaded(path));
}

TEST_F(PersistentManagerTest, DestroyingFromFileForgetsTheObject)
{
    const std::string path = folder.Join("assets");
    StoredAsset* asset = MakeStored<StoredAsset>(path, 3);
    const int id = asset->GetInstanceID();
    WriteFile(path, { { 3, asset } });
    Forget({ asset });
    // The object can be available without being in memory; the file is enough.
    EXPECT_TRUE(manager->IsObjectAvailable(id));
    Object* loaded = Load(id);
    ASSERT_NE(loaded, nullptr);
    DeleteObject(loaded);
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(manager->InstanceIDToSerializedObjectIdentifier(id, identifier));
    const int again = manager->GetInstanceIDFromPathAndFileID(path, 3);
    // Deleting the loaded object removed its mapping, so asking for the same path and local gives
    // a new id. The file still contains the data, yet the new id is not available and loads
    // nothing.
    EXPECT_NE(again, id);
    EXPECT_FALSE(manager->IsObjectAvailable(again));
    EXPECT_EQ(Load(again), nullptr);

    // Mode 0 only detaches.
    StoredAsset* other = MakeStored<StoredAsset>(path, 4);
    other->SetIsPersistent(true);
    manager->MakeObjectUnpersistent(other->GetInstanceID(), PersistentManager::kDontDestroyFromFile);
    // The object stays alive and usable in memory. It just stops being persistent and loses its
    // link to the file.
    EXPECT_FALSE(other->IsPersistent());
    EXPECT_FALSE(manager->InstanceIDToSerializedObjectIdentifier(other->GetInstanceID(), identifier));
}

TEST_F(PersistentManagerTest, ReloadFromDiskRereadsOrSaysWhy)
{
    const std::string path = folder.Join("assets");
    StoredAsset* asset = MakeStored<StoredAsset>(path, 1);
    asset->m_Value = 9;
    const int id = asset->GetInstanceID();
    WriteFile(path, { { 1, asset } });
    Forget({ asset });
    StoredAsset* loaded = static_cast<StoredAsset*>(Load(id));
    Track(loaded);
    // Changes the value in memory, so the 9 below can only have come from the file.
    loaded->m_Value = 0;
    EXPECT_TRUE(manager->ReloadFromDisk(loaded));
    EXPECT_EQ(loaded->m_Value, 9);
    // Reloading works on the same instance and takes it through the checking step and the
    // awakening a second time.
    EXPECT_EQ(loaded->awakeModes, (std::vector<int>{ StoredAsset::kChecked, 1, StoredAsset::kChecked, 1 }));

    LogCapture log;
    StoredAsset runtime(kMemBaseObject);
    runtime.SetInstanceID(-40);
    EXPECT_FALSE(manager->ReloadFromDisk(&runtime));
    EXPECT_TRUE(log.HasError("Trying to reload asset from disk that is not stored on disk"));
    StoredAsset lost(kMemBaseObject);
    // This id has a mapping but its file does not exist, whereas -40 above has no mapping at all.
    // The two failures have different messages.
    lost.SetInstanceID(manager->GetInstanceIDFromPathAndFileID(folder.Join("gone"), 1));
    EXPECT_FALSE(manager->ReloadFromDisk(&lost));
    EXPECT_TRUE(log.HasError("Trying to reload asset but can't find object on disk"));
}

TEST_F(PersistentManagerTest, StreamsFromMemoryAndUnloadingUnusedFiles)
{
    const std::string a = folder.Join("a.assets"), b = folder.Join("b.assets"), archived = "archive/c.assets";
    StoredAsset* first = MakeStored<StoredAsset>(a, 1);
    StoredAsset* second = MakeStored<StoredAsset>(b, 1);
    WriteFile(a, { { 1, first } });
    WriteFile(b, { { 1, second } });
    SerializedFileWriter writer;
    writer.AddObject(1, *first);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    writer.WriteToBuffer(bytes);
    uint8_t* blocks[1] = { bytes.data() };
    const int ids[] = { first->GetInstanceID(), second->GetInstanceID() };
    Forget({ first, second });

    // Asking for a file by path opens it, so both files are open when the unload below counts
    // them.
    manager->Lock();
    EXPECT_NE(manager->GetSerializedFileByPath(a)->stream, nullptr);
    EXPECT_NE(manager->GetSerializedFileByPath(b)->stream, nullptr);
    manager->Unlock();
    ASSERT_TRUE(manager->LoadExternalStream(archived, blocks, 0, bytes.size()));
    // A second load replaces (and closes) the first reader.
    ASSERT_TRUE(manager->LoadExternalStream(archived, blocks, 0, bytes.size()));
    EXPECT_TRUE(manager->IsMemoryStream(archived));
    EXPECT_FALSE(manager->IsMemoryStream(a));
    // Ten bytes are too few for a valid file, so the load is refused.
    EXPECT_FALSE(manager->LoadExternalStream("archive/bad", blocks, 0, 10));

    LogCapture log;
    manager->UnloadNonDirtyStreams();
    // The two files opened from disk are closed. The stream from memory is the one still loaded,
    // as it has no file on disk from which it could be opened again.
    EXPECT_EQ(log.ConsoleText(),
        "Unloading 2 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized files: 0)\n");
    EXPECT_FALSE(manager->IsStreamLoaded(a));
    EXPECT_TRUE(manager->IsStreamLoaded(archived));
    // Closed files reopen on the next request; ids stay.
    Object* reopened = Load(ids[1]);
    Track(reopened);
    EXPECT_NE(reopened, nullptr);
    manager->UnloadStream(archived);
    EXPECT_FALSE(manager->IsMemoryStream(archived));
    EXPECT_FALSE(manager->IsStreamLoaded(archived));

    // A load that fails after closing the reader it replaces leaves no memory stream behind.
    ASSERT_TRUE(manager->LoadExternalStream(archived, blocks, 0, bytes.size()));
    EXPECT_FALSE(manager->LoadExternalStream(archived, blocks, 0, 10));
    EXPECT_FALSE(manager->IsStreamLoaded(archived));
    EXPECT_FALSE(manager->IsMemoryStream(archived));
}

TEST_F(PersistentManagerTest, FileObjectsListTheTableWithTheirInstanceIds)
{
    const std::string mainData = folder.Join("mainData");
    StoredAsset* first = MakeStored<StoredAsset>(mainData, 1);
    // Local 7 leaves a gap after 1. The listing must report the identifiers stored in the file and
    // not number the objects by position.
    StoredAsset* second = MakeStored<StoredAsset>(mainData, 7);
    const int classID = first->GetClassID();
    WriteFile(mainData, { { 1, first }, { 7, second } });
    Forget({ first, second });

    std::vector<PersistentManager::FileObject> objects;
    manager->Lock();
    ASSERT_TRUE(manager->GetFileObjects(mainData, objects));
    EXPECT_FALSE(manager->GetFileObjects(folder.Join("absent"), objects));
    // A failed call empties the list left by the successful one, which is why the list is filled
    // again before it is examined.
    EXPECT_TRUE(objects.empty());
    ASSERT_TRUE(manager->GetFileObjects(mainData, objects));
    manager->Unlock();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].localIdentifier, 1);
    EXPECT_EQ(objects[1].localIdentifier, 7);
    for (const PersistentManager::FileObject& object : objects)
    {
        EXPECT_EQ(object.classID, classID);
        // The listing must agree with the lookup by path and local. Otherwise one stored object
        // would end up with two ids.
        EXPECT_EQ(object.instanceID, manager->GetInstanceIDFromPathAndFileID(mainData, int(object.localIdentifier)));
    }
    // The ids load the stored objects.
    Object* loaded = InstanceIDToObject(objects[1].instanceID);
    ASSERT_NE(loaded, nullptr);
    Track(objects[0].instanceID);
    Track(objects[1].instanceID);
    EXPECT_EQ(loaded->GetClassID(), classID);
}
