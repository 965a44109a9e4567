/*
 * Builds small object graphs in memory, sweeps unused assets and checks by instance ID which
 * objects are left. The fixture empties the manager slots before each test, so that only a manager
 * the test places there can act as a root, and restores them afterwards. Objects come from Make,
 * which records IDs rather than pointers because the sweep may delete them before TearDown does.
 * One test runs UnloadUnusedAssets as a whole and checks its console report, another steps the
 * collector through its phases first, and the last checks which classes count as leaves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/TimeManager.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"

namespace
{
    using NerraTest::StoredAsset;

    // Differs from the 210 that PreloadLevelOperationTests.cpp registers for its own component, so
    // one process can hold both records.
    enum { kAssetHolderClassID = 211 };

    // A component that references one asset.
    class AssetHolder : public Nerra::Component
    {
    public:
        NERRA_TEST_INLINE_TRANSFERS("AssetHolder")
        static constexpr int kClassID = kAssetHolderClassID;
        explicit AssetHolder(MemoryLabel label) : Nerra::Component(label) {}
        int GetClassID() const override { return kClassID; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            Nerra::Component::Transfer(transfer);
            transfer.Transfer(m_Asset, "m_Asset");
        }
        PPtr<Object> m_Asset;
    };

    class UnloadUnusedAssetsTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            NerraTest::EnsureGameObjectModel();
            NerraTest::EnsureStoredClasses();
            // The class registry outlives the suite, so a repeated run in the same process finds
            // the record already there and must not register it twice.
            if (Object::FindClassRecord(kAssetHolderClassID) == nullptr)
            {
                Object::RegisterClass(kAssetHolderClassID, ClassID::Component, "AssetHolder", int(sizeof(AssetHolder)),
                    &ProduceObjectOfClass<AssetHolder>, false);
                CallRegisterClassCallbacks();
            }
        }

        void SetUp() override
        {
            for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            {
                managersBefore[slot] = GetManagerFromContext(slot);
                // A manager left in a slot would act as a root and keep whatever it references
                // alive, which would blur the expected survivors.
                SetManagerInContext(slot, nullptr);
            }
        }
        void TearDown() override
        {
            owned.DeleteAll();
            // Each ID is looked up again because the sweep, or the deletion of the scene objects
            // just above, may already have destroyed its object; a stored pointer would dangle.
            for (int id : made)
                if (Object* object = Object::FindLoadedObject(id))
                    DeleteObject(object);
            // Puts back the saved pointers, null ones included, which also takes a test's own
            // manager out of its slot.
            for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
                SetManagerInContext(slot, managersBefore[slot]);
        }

        // Creates an object and notes its ID for TearDown. ID 0 means that NewObject picks the ID;
        // any other value is given to a freshly produced object by hand. In that case the ID has
        // to be set before the insertion into the ID map, because the map finds objects by it.
        template<class T>
        T* Make(int instanceID = 0)
        {
            T* object;
            if (instanceID == 0)
                object = NerraTest::NewObject<T>();
            else
            {
                object = static_cast<T*>(ProduceObjectOfClass<T>(kMemBaseObject, kCreateObjectDefault));
                object->SetInstanceID(instanceID);
                object->SetCachedClassID(T::kClassID);
                object->InsertIntoIDMapLocked();
            }
            made.push_back(object->GetInstanceID());
            return object;
        }

        // A scene game object whose component references the asset.
        AssetHolder* HoldInScene(Object* asset)
        {
            Nerra::GameObject* gameObject = owned.Add(NerraTest::NewGameObject("Holder"));
            AssetHolder* holder = Make<AssetHolder>();
            gameObject->AttachComponent(*holder);
            // The reference is stored as an instance ID, and a null asset is stored as 0.
            holder->m_Asset = PPtr<Object>(asset ? asset->GetInstanceID() : 0);
            return holder;
        }

        // Takes an ID, not a pointer, so it can be asked about an object that no longer exists.
        static bool Alive(int id) { return Object::FindLoadedObject(id) != nullptr; }

        GameManager* managersBefore[ManagerContext::kManagerCount] = {};
        NerraTest::OwnedGameObjects owned;
        std::vector<int> made;
    };
}

TEST_F(UnloadUnusedAssetsTest, WhatNothingReachesIsDestroyedAndTheReportCountsIt)
{
    // Scene component -> a -> b; c is referenced by nothing.
    StoredAsset* a = Make<StoredAsset>();
    StoredAsset* b = Make<StoredAsset>();
    StoredAsset* c = Make<StoredAsset>();
    a->m_Reference = b;
    AssetHolder* holder = HoldInScene(a);
    // Kept by hide flag value 4, and what it references.
    StoredAsset* kept = Make<StoredAsset>();
    kept->SetHideFlags(4);
    StoredAsset* keptChild = Make<StoredAsset>();
    kept->m_References = { PPtr<Object>(keptChild) };
    // A persistent asset survives only with hide flag value 4.
    StoredAsset* persistentKept = Make<StoredAsset>(4000);
    persistentKept->SetIsPersistent(true);
    persistentKept->SetHideFlags(4);
    StoredAsset* persistentDropped = Make<StoredAsset>(4002);
    persistentDropped->SetIsPersistent(true);
    // A manager in a slot is a root; one outside the context is not.
    TimeManager* slotted = Make<TimeManager>();
    SetManagerInContext(ManagerContext::kTimeManager, slotted);
    TimeManager* stray = Make<TimeManager>();
    // A leaf is marked but its references are not followed.
    PreloadData* leaf = Make<PreloadData>();
    StoredAsset* behindLeaf = Make<StoredAsset>();
    leaf->m_Assets = { PPtr<Object>(behindLeaf) };
    HoldInScene(leaf);
    // A component without a game object is still a root.
    AssetHolder* loose = Make<AssetHolder>();
    StoredAsset* heldByLoose = Make<StoredAsset>();
    loose->m_Asset = heldByLoose;

    // The IDs are copied out before the sweep, because the pointers to dropped objects must not be
    // used after it.
    const int survivors[] = { a->GetInstanceID(), b->GetInstanceID(), kept->GetInstanceID(),
        keptChild->GetInstanceID(), persistentKept->GetInstanceID(), slotted->GetInstanceID(), leaf->GetInstanceID(),
        loose->GetInstanceID(), heldByLoose->GetInstanceID() };
    const int dropped[] = { c->GetInstanceID(), persistentDropped->GetInstanceID(), stray->GetInstanceID(),
        behindLeaf->GetInstanceID() };

    // The expected report is built from the size of the ID map on both sides of the sweep: the
    // difference is the unloaded count, the second size the loaded count.
    const size_t before = GetInstanceIDToObjectMapSize();
    NerraTest::LogCapture log;
    UnloadUnusedAssets();
    const size_t after = GetInstanceIDToObjectMapSize();

    for (int id : survivors)
        EXPECT_TRUE(Alive(id)) << id;
    for (int id : dropped)
        EXPECT_FALSE(Alive(id)) << id;
    // Four is the number of entries in dropped. It is only a lower bound, since the map covers the
    // whole process and the sweep may take other objects as well.
    EXPECT_GE(before - after, 4u);
    const std::string expected = "\nUnloading " + std::to_string(before - after) +
        " unused Assets to reduce memory usage. Loaded Objects now: " + std::to_string(after) + ".\n";
    const std::vector<NerraTest::LogCapture::ConsolePrint> console = log.Console();
    // The report is the last two prints, the counts and then the timings, so anything printed
    // earlier does not disturb the checks.
    ASSERT_GE(console.size(), 2u);
    EXPECT_EQ(console[console.size() - 2].text, expected);
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // line begins with the text.
    EXPECT_EQ(console.back().text.rfind("Total: ", 0), 0u);
    EXPECT_NE(console.back().text.find(" ms (FindLiveObjects: "), std::string::npos);
    EXPECT_NE(console.back().text.find(" ms  DeleteObjects: "), std::string::npos);
    EXPECT_EQ(log.Count(LogType_Error), 0u);
    // The scene itself stays.
    ASSERT_TRUE(Alive(holder->GetInstanceID()));
    EXPECT_TRUE(Alive(holder->GetGameObjectPtr()->GetInstanceID()));
}

// Runs the same graph with both kinds of index and expects the same marks. The collector is first
// stepped by hand to inspect its table, then UnloadUnusedAssets repeats the work and really
// deletes.
TEST_F(UnloadUnusedAssetsTest, DirectAndHashedIndicesMarkTheSame)
{
    // The values lie on either side of the 64000 limit: 63998 gets the direct index, 64000 the
    // hashed one. The other fixed IDs derive from them, 61998 and 59998 in the first round, 62000
    // and 60000 in the second, so the rounds share none.
    for (int largest : { 63998, 64000 })
    {
        SCOPED_TRACE(largest);
        StoredAsset* high = Make<StoredAsset>(largest);
        high->SetIsPersistent(true);
        StoredAsset* referenced = Make<StoredAsset>(largest - 2000);
        referenced->SetIsPersistent(true);
        high->m_Reference = referenced;
        StoredAsset* runtime = Make<StoredAsset>();
        referenced->m_Reference = runtime;
        // The chain runs from the scene through two persistent assets to one that is not
        // persistent, so marking has to follow references across both kinds.
        HoldInScene(high);
        StoredAsset* unused = Make<StoredAsset>(largest - 4000);
        unused->SetIsPersistent(true);

        GenericSlowGarbageCollector collector;
        collector.FindLiveObjects();
        collector.ChooseRoots();
        collector.CreateObjectMapping();
        EXPECT_EQ(collector.UsesDirectIndex(), largest < 64000);
        collector.MarkObjects();
        dynamic_array<int> unmarked(kMemTempAlloc), behaviours(kMemTempAlloc);
        collector.CollectUnmarked(unmarked, behaviours);
        // Collecting only lists IDs and deletes nothing, so the object pointers are still usable
        // here and below.
        EXPECT_NE(std::find(unmarked.begin(), unmarked.end(), unused->GetInstanceID()), unmarked.end());
        for (Object* object : std::vector<Object*>{ high, referenced, runtime })
            EXPECT_EQ(std::find(unmarked.begin(), unmarked.end(), object->GetInstanceID()), unmarked.end());
        // Game objects and transforms of the scene are not in the table at all.
        for (const GenericSlowGarbageCollector::Entry& entry : collector.GetTable())
        {
            EXPECT_NE(entry.object->GetCachedClassID(), ClassID::GameObject);
            EXPECT_NE(entry.object->GetCachedClassID(), ClassID::Transform);
        }

        const int ids[] = { high->GetInstanceID(), referenced->GetInstanceID(), runtime->GetInstanceID(),
            unused->GetInstanceID() };
        UnloadUnusedAssets();
        EXPECT_TRUE(Alive(ids[0]));
        EXPECT_TRUE(Alive(ids[1]));
        EXPECT_TRUE(Alive(ids[2]));
        EXPECT_FALSE(Alive(ids[3]));
        // Without the scene nothing holds them.
        owned.DeleteAll();
        UnloadUnusedAssets();
        for (int id : ids)
            EXPECT_FALSE(Alive(id));
    }
}

// Objects of a leaf class are marked, but what they reference is not.
TEST_F(UnloadUnusedAssetsTest, LeafClassesAreTheListedOnes)
{
    const int leaves[] = { 27, 28, 43, 78, 84, 89, 94, 115, 117, 147, 150, 158 };
    for (int id : leaves)
        EXPECT_TRUE(GenericSlowGarbageCollector::IsLeafClass(id)) << id;
    // A sample of classes that are not leaves. One wrongly listed would have its references
    // ignored, and an asset held only through it would be unloaded, as behindLeaf is in the first
    // test.
    for (int id : { 1, 4, 21, 23, 33, 114, 129, 200 })
        EXPECT_FALSE(GenericSlowGarbageCollector::IsLeafClass(id)) << id;
}
