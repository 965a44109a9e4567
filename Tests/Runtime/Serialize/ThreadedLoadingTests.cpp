/*
 * Checks how PersistentManager reads objects in batches, on a loading thread or the test's own,
 * and hands them to the main thread. WriteChain puts linked assets into a file and drops them from
 * memory; a threaded load then reads them into the manager's queue. From there they leave in one
 * of three ways: IntegrateThreadedObjects while another thread sits in WaitForIntegration,
 * InstanceIDToObject for a single object, or ExtractAwakeQueue followed by RegisterInIDMap and
 * AwakeQueueObjects. The tests compare ids, data, references and hook counts to show that each
 * object is read and awoken once. The static switch s_ReadReferenceWhilePreparing is shared by all
 * assets, so each test that sets it clears it again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Common/SerializedFileTestSupport.h"

namespace
{
    using NerraTest::LogCapture;
    using NerraTest::StoredAsset;

    // Fixture with a manager and a temporary folder, plus helpers for writing linked assets and
    // looking them up.
    class ThreadedLoadingTest : public ::testing::Test, public NerraTest::PersistentManagerFixture
    {
    protected:
        // Writes count assets with locals 1..count into path, each referring to the next; answers their ids.
        std::vector<int> WriteChain(const std::string& path, int count)
        {
            // All objects are made before any reference is set, because each one points to the one
            // after it.
            std::vector<StoredAsset*> assets;
            std::vector<std::pair<int, Object*>> entries;
            for (int i = 1; i <= count; ++i)
                assets.push_back(MakeStored<StoredAsset>(path, i));
            std::vector<int> ids;
            for (int i = 0; i < count; ++i)
            {
                // The value equals the local id, so a loaded object can be matched to its place in
                // the file. The last asset keeps an empty reference.
                assets[size_t(i)]->m_Value = i + 1;
                if (i + 1 < count)
                    assets[size_t(i)]->m_Reference = assets[size_t(i) + 1];
                entries.emplace_back(i + 1, assets[size_t(i)]);
                ids.push_back(assets[size_t(i)]->GetInstanceID());
            }
            // The file is written while the objects still exist. Their ids stay usable afterwards,
            // and the tests load the objects again by them.
            WriteFile(path, entries);
            Forget(std::vector<Object*>(assets.begin(), assets.end()));
            return ids;
        }

        // Looks in the id map without loading: an object that is still queued gives null. The cast
        // is unchecked, so the id must belong to a StoredAsset.
        static StoredAsset* Loaded(int id) { return static_cast<StoredAsset*>(Object::FindLoadedObject(id)); }
    };

    // Carries the inputs to the loading thread and its results back. The test fills manager,
    // preload and the paths before the thread starts, and reads base, levelIDs and queue after it
    // has ended.
    struct LevelLoad
    {
        PersistentManager* manager;
        std::vector<int> preload;
        std::string shared;
        std::string level;
        int base = 0;
        int levelIDs[3] = { 0, 0, 0 };
        // Filled on the loading thread, read on the main thread: not thread-local temporary memory.
        AwakeQueue queue{ kMemDefault };
        // Ends the main thread's frame loop, so it is set as the very last step.
        std::atomic<bool> done{ false };
        std::atomic<float> progressOutput{ 0 };

        // Thread entry: loads the preload list and the shared file, waits until the main thread
        // has integrated them, then reads the level and moves its objects into the queue.
        static void* Run(void* self)
        {
            LevelLoad& load = *static_cast<LevelLoad*>(self);
            LoadProgress progress;
            progress.output = &load.progressOutput;
            // The total covers the preload list alone, although the same progress is also passed
            // to the shared file's load. The test expects the output to end at 1.
            progress.total = float(load.preload.size());
            load.manager->LoadObjectsThreaded(load.preload.data(), int(load.preload.size()), &progress);
            // Null lists with a count of -1 load the whole file.
            load.manager->LoadFileCompletelyThreaded(load.shared, nullptr, nullptr, -1, false, &progress);
            // Without this wait, shared objects still in the manager's queue could end up in
            // load.queue, which the test expects to hold just the level's three.
            load.manager->WaitForIntegration();
            load.manager->Lock();
            // Predicts the start of the id range the next load reserves, so it is taken right
            // before it and under the same lock. With a highest id of 200, base is 202 and locals
            // 1, 2 and 5 get 204, 206 and 212.
            load.base = load.manager->GetRemapper().GetHighestInstanceID() + 2;
            int32_t locals[3] = { 1, 2, 5 };
            load.manager->LoadFileCompletelyThreaded(load.level, locals, load.levelIDs, 3, true, nullptr);
            load.manager->ExtractAwakeQueue(load.queue);
            load.manager->Unlock();
            // Setting this before WaitForIntegration would let the main thread stop integrating
            // while the loader still waits for it.
            load.done = true;
            return nullptr;
        }
    };
}

// Shared assets and a preload list read on a second thread integrate on the main thread frame by frame
// while the loader waits; the level's objects come through the awake queue with preallocated ids.
TEST_F(ThreadedLoadingTest, LevelLoadIntegratesOverFramesAndHandsTheLevelOver)
{
    const std::string shared = folder.Join("sharedassets1.assets");
    const std::string level = folder.Join("level0");
    const std::vector<int> preload = WriteChain(folder.Join("resources.assets"), 20);
    const std::vector<int> sharedIDs = WriteChain(shared, 60);
    StoredAsset* scene = MakeStored<StoredAsset>(level, 1);
    StoredAsset* prop = MakeStored<StoredAsset>(level, 2);
    // The gap between locals 2 and 5 shows that an id follows from the local, not from the
    // position in the list.
    StoredAsset* light = MakeStored<StoredAsset>(level, 5);
    // One reference leads into another file and two stay inside the level, so both kinds are
    // checked after loading.
    scene->m_Reference = PPtr<Object>(sharedIDs[0]);
    scene->m_References = { PPtr<Object>(prop), PPtr<Object>(light) };
    WriteFile(level, { { 1, scene }, { 2, prop }, { 5, light } });
    Forget({ scene, prop, light });
    const int levelIndex = manager->InsertPathName(level, false);

    LevelLoad load;
    load.manager = manager;
    load.preload = preload;
    load.shared = shared;
    load.level = level;
    LogCapture log;
    Thread thread;
    ASSERT_TRUE(thread.Run(&LevelLoad::Run, &load));
    int frames = 0;
    // The loader blocks in WaitForIntegration until the queue is empty, so this loop has to keep
    // integrating until the loader is done.
    while (!load.done)
    {
        manager->IntegrateThreadedObjects(0.002f);
        ++frames;
        Thread::Sleep(0.001);
    }
    thread.WaitForExit();
    EXPECT_GT(frames, 0);
    EXPECT_EQ(log.Count(LogType_Error), 0u);
    EXPECT_FALSE(manager->HasObjectsToIntegrate());
    EXPECT_FLOAT_EQ(load.progressOutput.load(), 1.0f);

    std::vector<int> all(preload);
    all.insert(all.end(), sharedIDs.begin(), sharedIDs.end());
    for (int id : all)
    {
        Track(id);
        StoredAsset* asset = Loaded(id);
        ASSERT_NE(asset, nullptr) << id;
        // Exactly two entries in this order: an object awoken twice, or awoken before its check,
        // would fail here.
        EXPECT_EQ(asset->awakeModes, (std::vector<int>{ StoredAsset::kChecked, 3 }));
        EXPECT_EQ(asset->prepareCount, 1);
        // Preparation ran on the loading thread; the main thread did just the rest.
        EXPECT_FALSE(asset->preparedOnMainThread);
        EXPECT_TRUE(asset->IsPersistent());
    }
    EXPECT_EQ(Loaded(sharedIDs[0])->m_Reference.GetInstanceID(), sharedIDs[1]);

    // The level: ids base + 2 * local, mapped to the file while it was read, entered in the map only now.
    const int expected[3] = { load.base + 2, load.base + 4, load.base + 10 };
    // The objects are spread over several queues by kind, so the ids are gathered from all of them
    // and sorted before comparing.
    std::vector<int> queued;
    for (int q = 0; q < AwakeQueue::kQueueCount; ++q)
        for (const AwakeQueue::Item& item : load.queue.GetQueue(q))
            queued.push_back(item.instanceID);
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(queued, std::vector<int>(expected, expected + 3));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(load.levelIDs[i], expected[i]);
        // The ids are already assigned, but nobody can find the objects until the queue is
        // registered.
        EXPECT_EQ(Object::FindLoadedObject(expected[i]), nullptr);
    }
    // Registering comes first, so that the objects can be found by id when they are awoken.
    load.queue.RegisterInIDMap();
    manager->AwakeQueueObjects(load.queue);
    const int32_t locals[3] = { 1, 2, 5 };
    for (int i = 0; i < 3; ++i)
    {
        Track(expected[i]);
        StoredAsset* asset = Loaded(expected[i]);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->identifierWhilePrepared, SerializedObjectIdentifier(levelIndex, locals[i]));
        EXPECT_EQ(asset->awakeModes, (std::vector<int>{ StoredAsset::kChecked, 3 }));
        // Objects loaded with preallocated ids are not persistent, unlike the shared assets above.
        EXPECT_FALSE(asset->IsPersistent());
    }
    StoredAsset* loadedScene = Loaded(expected[0]);
    EXPECT_EQ(loadedScene->m_Reference.GetInstanceID(), sharedIDs[0]);
    ASSERT_EQ(loadedScene->m_References.size(), 2u);
    // References inside the level were translated to the new ids, not to those the objects had
    // when the file was written.
    EXPECT_EQ(loadedScene->m_References[0].GetInstanceID(), expected[1]);
    EXPECT_EQ(loadedScene->m_References[1].GetInstanceID(), expected[2]);
    // The range ended with the load.
    SerializedObjectIdentifier identifier;
    // The object is still loaded, but its id no longer leads back to the file.
    EXPECT_FALSE(manager->InstanceIDToSerializedObjectIdentifier(expected[0], identifier));
}

// Locals a damaged or hostile level file may hold: each still gets an id of its own, never another
// object's, and the ids after the load stay positive.
TEST_F(ThreadedLoadingTest, NegativeAndHugeLocalsLoadUnderPreallocationWithIdsOfTheirOwn)
{
    const std::string level = folder.Join("level0");
    // The rule base + 2 * local does not work for these: -3 would give base - 6, among ids already
    // in use, and twice 0x40000001 is 0x80000002, past the largest int.
    const int32_t locals[3] = { -3, 1, 0x40000001 };
    std::vector<std::pair<int, Object*>> entries;
    std::vector<Object*> made;
    for (int i = 0; i < 3; ++i)
    {
        StoredAsset* asset = MakeStored<StoredAsset>(level, locals[i]);
        // A distinct value per object shows later that each id leads to the object of its own
        // local.
        asset->m_Value = 100 + i;
        entries.emplace_back(locals[i], asset);
        made.push_back(asset);
    }
    WriteFile(level, entries);
    // The ids given while writing are removed, so the load cannot fall back on them. This needs
    // each object's id and so comes before Forget.
    for (Object* object : made)
        manager->RemoveInstanceID(object->GetInstanceID());
    Forget(made);
    // Another file's objects hold the ids just below the level's range, one of them in memory.
    const std::vector<int> other = WriteChain(folder.Join("other.assets"), 3);
    // Loaded on the main thread and kept, so the test can see that the level does not replace it.
    StoredAsset* loadedOther = static_cast<StoredAsset*>(InstanceIDToObject(other[0]));
    ASSERT_NE(loadedOther, nullptr);
    Track(loadedOther);

    int ids[3] = { 0, 0, 0 };
    int32_t loadList[3] = { locals[0], locals[1], locals[2] };
    AwakeQueue queue(kMemDefault);
    manager->Lock();
    // False means success; a missing file answers true.
    EXPECT_FALSE(manager->LoadFileCompletelyThreaded(level, loadList, ids, 3, true, nullptr));
    manager->ExtractAwakeQueue(queue);
    manager->Unlock();
    queue.RegisterInIDMap();
    manager->AwakeQueueObjects(queue);

    const int levelIndex = manager->InsertPathName(level, false);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(locals[i]);
        Track(ids[i]);
        // Even the negative local gets an id above the other file's, instead of one reaching down
        // into them.
        EXPECT_GT(ids[i], other.back());
        EXPECT_EQ(std::count(other.begin(), other.end(), ids[i]), 0);
        StoredAsset* asset = Loaded(ids[i]);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->m_Value, 100 + i);
        EXPECT_EQ(asset->identifierWhilePrepared, SerializedObjectIdentifier(levelIndex, locals[i]));
    }
    // The same pointer as before: the load left the other file's object in place.
    EXPECT_EQ(InstanceIDToObject(other[0]), loadedOther);
    EXPECT_NE(ids[0], ids[2]);
    // Local 7 is not in the file, so this asks for a fresh id. It must lie above the three just
    // given and must not have overflowed into negative numbers.
    const int after = manager->GetOrCreateInstanceID({ levelIndex, 7 });
    EXPECT_GT(after, 0);
    EXPECT_GT(after, std::max({ ids[0], ids[1], ids[2] }));
}

// A damaged table or preload list may name one object twice: the batch reads it once.
TEST_F(ThreadedLoadingTest, AnObjectListedTwiceInABatchIsReadOnce)
{
    const std::vector<int> ids = WriteChain(folder.Join("assets"), 2);
    const std::string level = folder.Join("level0");
    StoredAsset* scene = MakeStored<StoredAsset>(level, 1);
    WriteFile(level, { { 1, scene } });
    Forget({ scene });

    // The repeated id comes before the other one, and the level below lists local 1 twice as well.
    const int twice[3] = { ids[1], ids[1], ids[0] };
    int32_t locals[2] = { 1, 1 };
    int levelIDs[2] = { 0, 0 };
    AwakeQueue queue(kMemDefault);
    manager->Lock();
    manager->LoadObjectsThreaded(twice, 3, nullptr);
    manager->LoadFileCompletelyThreaded(level, locals, levelIDs, 2, true, nullptr);
    manager->ExtractAwakeQueue(queue);
    manager->Unlock();
    // Both entries of the result list are filled, with the same id.
    EXPECT_EQ(levelIDs[0], levelIDs[1]);
    std::vector<int> queued;
    for (int q = 0; q < AwakeQueue::kQueueCount; ++q)
        for (const AwakeQueue::Item& item : queue.GetQueue(q))
            queued.push_back(item.instanceID);
    std::sort(queued.begin(), queued.end());
    // Five listed entries leave three queued objects. The level's id sorts last because it is
    // reserved above the highest id in use.
    EXPECT_EQ(queued, (std::vector<int>{ ids[0], ids[1], levelIDs[0] }));
    queue.RegisterInIDMap();
    manager->AwakeQueueObjects(queue);
    for (int id : queued)
    {
        Track(id);
        ASSERT_NE(Loaded(id), nullptr);
        EXPECT_EQ(Loaded(id)->prepareCount, 1);
    }
}

TEST_F(ThreadedLoadingTest, BatchesSkipWhatIsLoadedOrAlreadyRead)
{
    const std::vector<int> ids = WriteChain(folder.Join("assets"), 3);
    // ids[0] is in memory already: not read, but counted.
    StoredAsset* present = static_cast<StoredAsset*>(InstanceIDToObject(ids[0]));
    ASSERT_NE(present, nullptr);
    for (int id : ids)
        Track(id);
    LoadProgress progress;
    std::atomic<float> output{ 0 };
    progress.output = &output;
    // The total counts all three listed objects, so the output reaches 1 only if the one already
    // loaded is counted too.
    progress.total = 3;
    // Reading ids[1] reads ids[2] from its hook; the batch does not read ids[2] again.
    StoredAsset::s_ReadReferenceWhilePreparing = true;
    manager->LoadObjectsThreaded(ids.data(), 3, &progress);
    // The switch is static and would otherwise affect every later load.
    StoredAsset::s_ReadReferenceWhilePreparing = false;
    EXPECT_FLOAT_EQ(output.load(), 1.0f);
    // Loading through InstanceIDToObject does not count as preparing, so 0 shows that the batch
    // left this object alone.
    EXPECT_EQ(present->prepareCount, 0);
    EXPECT_TRUE(manager->HasObjectsToIntegrate());
    EXPECT_TRUE(manager->IsLoadingOrQueued(ids[1]));
    EXPECT_FALSE(manager->IsLoadingOrQueued(ids[0]));

    // Not allowed: nothing integrates.
    manager->IntegrateThreadedObjects(1.0f);
    // No thread is waiting for integration here, so even a large budget moves nothing.
    EXPECT_EQ(Object::FindLoadedObject(ids[1]), nullptr);

    // The main thread takes a finished object straight from the queue.
    StoredAsset* second = static_cast<StoredAsset*>(InstanceIDToObject(ids[1]));
    ASSERT_NE(second, nullptr);
    // Taking the object from the queue completes it: it is checked and awoken here, without being
    // read a second time.
    EXPECT_EQ(second->awakeModes, (std::vector<int>{ StoredAsset::kChecked, 3 }));
    EXPECT_EQ(second->prepareCount, 1);

    // Temporary memory will do here, since the queue is filled and emptied on the same thread.
    AwakeQueue queue(kMemTempAlloc);
    manager->ExtractAwakeQueue(queue);
    EXPECT_FALSE(manager->HasObjectsToIntegrate());
    size_t queued = 0;
    for (int q = 0; q < AwakeQueue::kQueueCount; ++q)
        queued += queue.GetQueue(q).size();
    // Only ids[2] is left: ids[0] was never queued and ids[1] has just been taken.
    ASSERT_EQ(queued, 1u);
    queue.RegisterInIDMap();
    manager->AwakeQueueObjects(queue);
    StoredAsset* third = static_cast<StoredAsset*>(Object::FindLoadedObject(ids[2]));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->prepareCount, 1);

    // Unknown ids and missing files answer null silently.
    LogCapture log;
    EXPECT_EQ(manager->ReadObjectThreaded(123456), nullptr);
    // True reports that the file could not be loaded.
    EXPECT_TRUE(manager->LoadFileCompletelyThreaded(folder.Join("missing"), nullptr, nullptr, -1, false, nullptr));
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(ThreadedLoadingTest, ZeroBudgetStillIntegratesOneObjectPerFrame)
{
    const std::vector<int> ids = WriteChain(folder.Join("assets"), 4);
    for (int id : ids)
        Track(id);
    // The batch is read on this thread; the second thread is needed just to allow integration.
    manager->LoadObjectsThreaded(ids.data(), int(ids.size()), nullptr);
    Thread waiter;
    ASSERT_TRUE(waiter.Run([](void* m) -> void* { static_cast<PersistentManager*>(m)->WaitForIntegration(); return nullptr; },
        manager));
    // Integration does nothing until the waiter has allowed it. The second condition ends the loop
    // if the queue is already empty.
    while (!manager->IsIntegrationAllowed() && manager->HasObjectsToIntegrate())
        Thread::Sleep(0.001);
    int frames = 0;
    while (manager->HasObjectsToIntegrate())
    {
        // With no time budget each call must still finish an object, or this loop would not end.
        manager->IntegrateThreadedObjects(0.0f);
        ++frames;
    }
    waiter.WaitForExit();
    EXPECT_GE(frames, 1);
    for (int id : ids)
        EXPECT_NE(Object::FindLoadedObject(id), nullptr);
}

// A whole file of more objects than the loader reads per taking of its integration lock, read on a
// second thread and integrated frame by frame: every object once, with its data and its reference,
// whether the hooks load the next object ahead of the batch (across a run's end too) or not.
TEST_F(ThreadedLoadingTest, AWholeFileOfManyRunsLoadsEveryObjectOnce)
{
    struct Case
    {
        int count;
        bool readAhead;
    };
    const Case cases[] = { { 64, false }, { 133, false }, { 129, true }, { 200, true } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << (c.readAhead ? " objects, reading ahead" : " objects"));
        // The file is named after the count, so each case needs a count of its own.
        const std::vector<int> ids = WriteChain(folder.Join("many" + std::to_string(c.count) + ".assets"), c.count);
        // Like LevelLoad, but for a single whole file. The plain field done is written before the
        // atomic finished and read after the thread has ended.
        struct Load
        {
            PersistentManager* manager;
            std::string path;
            float done = 0;
            std::atomic<bool> finished{ false };
            static void* Run(void* self)
            {
                Load& load = *static_cast<Load*>(self);
                // No output is set here; the number of objects is taken from progress.done
                // instead.
                LoadProgress progress;
                load.manager->LoadFileCompletelyThreaded(load.path, nullptr, nullptr, -1, false, &progress);
                load.done = progress.done;
                load.manager->WaitForIntegration();
                load.finished = true;
                return nullptr;
            }
        } load;
        load.manager = manager;
        load.path = folder.Join("many" + std::to_string(c.count) + ".assets");
        LogCapture log;
        // The loading thread's hooks read this switch, so it is set before the thread starts and
        // cleared after it has ended.
        StoredAsset::s_ReadReferenceWhilePreparing = c.readAhead;
        Thread thread;
        ASSERT_TRUE(thread.Run(&Load::Run, &load));
        while (!load.finished)
        {
            manager->IntegrateThreadedObjects(0.002f);
            Thread::Sleep(0.001);
        }
        thread.WaitForExit();
        StoredAsset::s_ReadReferenceWhilePreparing = false;
        EXPECT_EQ(log.Count(LogType_Error), 0u);
        EXPECT_FALSE(manager->HasObjectsToIntegrate());
        // Objects read ahead by a hook are counted once, like those the batch reads itself.
        EXPECT_FLOAT_EQ(load.done, float(c.count));
        for (int i = 0; i < c.count; ++i)
        {
            Track(ids[size_t(i)]);
            StoredAsset* asset = Loaded(ids[size_t(i)]);
            ASSERT_NE(asset, nullptr) << i;
            EXPECT_EQ(asset->m_Value, i + 1) << i;
            EXPECT_EQ(asset->prepareCount, 1) << i;
            EXPECT_EQ(asset->awakeModes, (std::vector<int>{ StoredAsset::kChecked, 3 })) << i;
            // Each object still refers to the next in the file; the last refers to nothing, which
            // gives id 0.
            EXPECT_EQ(asset->m_Reference.GetInstanceID(), i + 1 < c.count ? ids[size_t(i) + 1] : 0) << i;
        }
    }
}

// Whatever order a whole-file load queues its objects in (ids ascending, descending or mixed, with hooks
// that read ahead), each queued id is found as queued, one taken out of turn by the main thread leaves the
// rest to integrate, and nothing is read twice.
TEST_F(ThreadedLoadingTest, QueuedObjectsAreFoundInAnyLoadOrderAndIntegrateAroundOneTakenOutOfTurn)
{
    struct Case
    {
        std::vector<int32_t> locals;
        bool readAhead;
    };
    // With 3, 4, 5, 1, 2 and reading ahead, the hooks follow the references from 3 through 4 and 5
    // to 6, so objects are read before the list gets to them.
    const Case cases[] = {
        { { 1, 2, 3, 4, 5 }, false },
        { { 5, 4, 3, 2, 1 }, false },
        { { 3, 4, 5, 1, 2 }, true },
        { { 2, 4, 1, 3, 5 }, true },
    };
    int file = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << file << (c.readAhead ? ", reading ahead" : ""));
        const std::string path = folder.Join("order" + std::to_string(file++) + ".assets");
        // Six objects: the sixth is never listed, so it is never queued (unless read ahead from the fifth).
        const std::vector<int> ids = WriteChain(path, 6);
        for (int id : ids)
            Track(id);
        LogCapture log;
        StoredAsset::s_ReadReferenceWhilePreparing = c.readAhead;
        // The load takes a writable list, so the constant case is copied.
        std::vector<int32_t> locals = c.locals;
        std::vector<int> loaded(locals.size(), 0);
        manager->Lock();
        manager->LoadFileCompletelyThreaded(path, locals.data(), loaded.data(), int(locals.size()), false, nullptr);
        manager->Unlock();
        StoredAsset::s_ReadReferenceWhilePreparing = false;

        for (size_t i = 0; i < locals.size(); ++i)
        {
            // Results follow the order of the list: for 5, 4, 3, 2, 1 the first id belongs to the
            // fifth object.
            EXPECT_EQ(loaded[i], ids[size_t(locals[i]) - 1]);
            EXPECT_TRUE(manager->IsLoadingOrQueued(loaded[i])) << locals[i];
        }
        // The fifth object's hook reads the sixth ahead.
        EXPECT_EQ(manager->IsLoadingOrQueued(ids[5]), c.readAhead);
        // Filtering works in place: an id that is loaded or queued becomes 0, any other stays as
        // it is.
        std::vector<int> filtered(ids);
        manager->FilterAlreadyLoaded(filtered.data(), int(filtered.size()));
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(filtered[i], 0) << i;
        EXPECT_EQ(filtered[5], c.readAhead ? 0 : ids[5]);

        // The main thread asks for the third listed object: it leaves the queue at once.
        const int taken = loaded[2];
        ASSERT_NE(InstanceIDToObject(taken), nullptr);
        EXPECT_FALSE(manager->IsLoadingOrQueued(taken));
        EXPECT_EQ(Loaded(taken)->awakeModes, (std::vector<int>{ StoredAsset::kChecked, 3 }));

        Thread waiter;
        ASSERT_TRUE(waiter.Run(
            [](void* m) -> void* { static_cast<PersistentManager*>(m)->WaitForIntegration(); return nullptr; }, manager));
        // Calls made before the waiter allows integration do nothing; the short sleep gives it
        // time to start.
        while (manager->HasObjectsToIntegrate())
        {
            manager->IntegrateThreadedObjects(0.0f);
            Thread::Sleep(0.0005);
        }
        waiter.WaitForExit();
        EXPECT_EQ(log.Count(LogType_Error), 0u);
        // Reading ahead adds the unlisted sixth object.
        const size_t read = c.readAhead ? 6 : 5;
        for (size_t i = 0; i < read; ++i)
        {
            StoredAsset* asset = Loaded(ids[i]);
            ASSERT_NE(asset, nullptr) << i;
            EXPECT_FALSE(manager->IsLoadingOrQueued(ids[i])) << i;
            EXPECT_EQ(asset->prepareCount, 1) << i;
            EXPECT_EQ(asset->awakeModes, (std::vector<int>{ StoredAsset::kChecked, 3 })) << i;
            EXPECT_EQ(asset->m_Value, int(i) + 1) << i;
        }
        // A reference alone does not load its target: the fifth object points to the sixth, which
        // stays out of memory.
        if (!c.readAhead)
            EXPECT_EQ(Loaded(ids[5]), nullptr);
    }
}

// More whole-file loads queued before one hand-over than the queue keeps runs of ids for: every object
// of every load is still found as queued and handed over once.
TEST_F(ThreadedLoadingTest, ManyWholeFileLoadsQueuedBeforeOneHandOverAreAllHandedOver)
{
    std::vector<int> all;
    // One lock spans all twenty loads and the extraction, so the 60 objects collect in the queue
    // and leave it together.
    manager->Lock();
    for (int f = 0; f < 20; ++f)
    {
        const std::string path = folder.Join("batch" + std::to_string(f) + ".assets");
        const std::vector<int> ids = WriteChain(path, 3);
        // Every other file is listed backwards.
        int32_t locals[3] = { 1, 2, 3 };
        // Odd files are listed as 3, 2, 1, so their ids are queued in descending order.
        if (f % 2 == 1)
            std::swap(locals[0], locals[2]);
        int loaded[3] = { 0, 0, 0 };
        manager->LoadFileCompletelyThreaded(path, locals, loaded, 3, false, nullptr);
        all.insert(all.end(), ids.begin(), ids.end());
    }
    for (int id : all)
        EXPECT_TRUE(manager->IsLoadingOrQueued(id)) << id;
    AwakeQueue queue(kMemDefault);
    manager->ExtractAwakeQueue(queue);
    manager->Unlock();
    EXPECT_FALSE(manager->HasObjectsToIntegrate());
    std::vector<int> handed;
    for (int q = 0; q < AwakeQueue::kQueueCount; ++q)
        for (const AwakeQueue::Item& item : queue.GetQueue(q))
            handed.push_back(item.instanceID);
    // Both lists are sorted and compared whole, so a missing object fails the test just as a
    // repeated one does.
    std::sort(handed.begin(), handed.end());
    std::vector<int> expected(all);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(handed, expected);
    // Handed-over objects no longer count as queued, even though they are not registered yet.
    for (int id : all)
        EXPECT_FALSE(manager->IsLoadingOrQueued(id)) << id;
    queue.RegisterInIDMap();
    manager->AwakeQueueObjects(queue);
    for (int id : all)
    {
        Track(id);
        ASSERT_NE(Loaded(id), nullptr);
        // A count of 1 shows that no object was read again for a later file.
        EXPECT_EQ(Loaded(id)->prepareCount, 1);
    }
}
