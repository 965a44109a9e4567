#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    // Stand-ins that report the class ids of real classes whose code lives elsewhere.
    class MaterialStandIn : public NamedObject
    {
    public:
        explicit MaterialStandIn(MemoryLabel label) : NamedObject(label) {}
        int GetClassID() const override { return ClassID::Material; }
    };

    class TransformStandIn : public EditorExtension
    {
    public:
        explicit TransformStandIn(MemoryLabel label) : EditorExtension(label) {}
        // The C++ base is EditorExtension, yet searches for Component find this object, because
        // they go by the class id and not by the C++ type.
        int GetClassID() const override { return ClassID::Transform; }
    };

    class ObjectTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureObjectModel(); }
    };
}

TEST_F(ObjectTest, RunTimeIdsStartAtMinus12AndJumpPastTheReservedRange)
{
    // The counter is process state: this holds in the fresh process each test gets under ctest.
    if (GetRuntimeInstanceIDCounter() != -10)
        GTEST_SKIP() << "objects were created earlier in this process";

    // Id 0 asks Produce for a fresh id. The counter moves down by 2 before use, so from -10 it
    // gives -12 and then -14.
    Object* first = Object::Produce(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
    Object* second = Object::Produce(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(first->GetInstanceID(), -12);
    EXPECT_EQ(second->GetInstanceID(), -14);

    // Moves the counter on to -10000, so the next object gets -10002.
    Object::ReserveInstanceIDRange();
    Object* third = Object::Produce(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    EXPECT_EQ(third->GetInstanceID(), -10002);
    // The counter is already past the range, so a second call leaves it alone and the next id
    // simply follows, -10004.
    Object::ReserveInstanceIDRange();
    Object* fourth = NerraTest::NewObject<EditorExtension>();
    EXPECT_EQ(fourth->GetInstanceID(), -10004);

    for (Object* object : { first, second, third, fourth })
        DeleteObject(object);
}

TEST_F(ObjectTest, LookupsAskThePersistentManagerOnlyForPositiveIds)
{
    NerraTest::RecordingPersistentManager persistent;
    EditorExtension* object = NerraTest::NewObject<EditorExtension>();
    const int id = object->GetInstanceID();

    EXPECT_EQ(InstanceIDToObject(id), object);
    EXPECT_EQ(InstanceIDToObject(0), nullptr);
    EXPECT_EQ(LoadObjectByInstanceID(-12), nullptr);
    // A negative id that is not in the map belongs to no object and cannot be loaded either, so
    // the answer is null without a request to the manager.
    EXPECT_EQ(InstanceIDToObject(id - 1000), nullptr);
    // The map's reserved keys are never objects.
    EXPECT_EQ(InstanceIDToObject(-1), nullptr);
    EXPECT_EQ(InstanceIDToObject(-2), nullptr);
    // Has to be checked before the positive lookup below, which does add a request.
    EXPECT_TRUE(persistent.readIDs.empty());

    EXPECT_EQ(InstanceIDToObject(10002), nullptr);
    EXPECT_EQ(persistent.readIDs, std::vector<int>{ 10002 });

    EXPECT_TRUE(Object::IsInstanceIDAlive(id));
    EXPECT_FALSE(Object::IsInstanceIDAlive(-12000));
    // Neither id needed the manager: the first is in the map and the second is negative.
    EXPECT_TRUE(persistent.loadableQueries.empty());
    persistent.loadable = true;
    EXPECT_TRUE(Object::IsInstanceIDAlive(20000));
    EXPECT_EQ(persistent.loadableQueries, std::vector<int>{ 20000 });

    DeleteObject(object);
    EXPECT_EQ(Object::FindLoadedObject(id), nullptr);
}

// Runs Produce over concrete, abstract and unknown class ids. Of these rows just EditorExtension
// yields an object; the others must return null instead of failing.
TEST_F(ObjectTest, ProduceFollowsTheClassRecord)
{
    struct Case
    {
        int classID;
        bool produces;
    };
    const Case cases[] = {
        { ClassID::EditorExtension, true },
        { ClassID::NamedObject, false },       // abstract
        { ClassID::GameManager, false },
        { ClassID::LevelGameManager, false },
        { ClassID::GlobalGameManager, false },
        { ClassID::Object, false },            // no factory
        { 7, false },                          // no such class
        { 1000, false },
    };
    for (const Case& c : cases)
    {
        Object* object = Object::Produce(c.classID, 0, kMemBaseObject, kCreateObjectDefault);
        EXPECT_EQ(object != nullptr, c.produces) << c.classID;
        if (object == nullptr)
            continue;
        EXPECT_EQ(object->GetClassID(), c.classID);
        // The class id stored in the object must agree with the virtual GetClassID.
        EXPECT_EQ(object->GetCachedClassID(), c.classID);
        EXPECT_EQ(Object::FindLoadedObject(object->GetInstanceID()), object);
        EXPECT_EQ(std::string(Object::GetClassName(*object)), "EditorExtension");
        DeleteObject(object);
    }
}

TEST_F(ObjectTest, ProduceOffTheMainThreadLeavesTheObjectOutOfTheMap)
{
    // The mode decides this, not the calling thread: the object is complete, with its id and class
    // id, but has not been put in the map.
    Object* object = Object::Produce(ClassID::EditorExtension, 10000, kMemBaseObject,
        kCreateObjectFromNonMainThread);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetInstanceID(), 10000);
    EXPECT_EQ(object->GetCachedClassID(), ClassID::EditorExtension);
    EXPECT_EQ(Object::FindLoadedObject(10000), nullptr);

    // After creation in this mode, lookups find the object once this separate step has been made.
    object->InsertIntoIDMapLocked();
    EXPECT_EQ(Object::FindLoadedObject(10000), object);

    // A second insertion of the id keeps the first object.
    Object* other = Object::Produce(ClassID::EditorExtension, 10000, kMemBaseObject, kCreateObjectDefault);
    // Two objects now carry id 10000, and the map still leads to the one that was there first.
    EXPECT_EQ(Object::FindLoadedObject(10000), object);
    // This object never got into the map, so it is freed without the step that removes an id from
    // it.
    other->DeleteWithoutPrepare();

    // Mode 2 with a given id inserts without taking the lock.
    Object* locked = nullptr;
    {
        // In this mode the caller has to hold the mutex around the insertion, since Produce does
        // not take it.
        ObjectMutexLock lock;
        locked = Object::Produce(ClassID::EditorExtension, 10002, kMemBaseObject, kCreateObjectDefaultNoLock);
    }
    EXPECT_EQ(Object::FindLoadedObject(10002), locked);
    DeleteObject(locked);
    DeleteObject(object);
}

TEST_F(ObjectTest, FlagWordKeepsLabelHideFlagsPersistenceAndClassID)
{
    EditorExtension* object = NerraTest::NewObject<EditorExtension>(kMemBaseObject);
    EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
    // The low bits of the word hold the identifier of the memory label.
    EXPECT_EQ(object->GetFlagWord() & Object::kMemLabelMask, uint32_t(kMemBaseObjectId));

    // The field has room for four bits, so 0x1F is stored as 0xF. The fifth bit must be dropped
    // and not spill into bit 19, which is checked next.
    object->SetHideFlags(0x1F);
    EXPECT_EQ(object->GetHideFlags(), 0xFu);
    EXPECT_EQ(object->GetFlagWord() & (1u << 19), 0u);
    object->SetHideFlags(0x2);
    EXPECT_EQ(object->GetHideFlags(), 0x2u);

    object->SetIsPersistent(true);
    EXPECT_TRUE(object->IsPersistent());
    // Persistence shares the word with the hide flags, so setting it must leave them untouched.
    EXPECT_EQ(object->GetHideFlags(), 0x2u);
    object->SetIsPersistent(false);
    EXPECT_FALSE(object->IsPersistent());

    // The class id fills the 12 bits from bit 20 up, which leaves room for values up to 4095.
    EXPECT_EQ(object->GetFlagWord() >> 20, uint32_t(ClassID::EditorExtension));
    // The label must have survived all the writes to the other fields.
    EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
    DeleteObject(object);
}

TEST_F(ObjectTest, DeletingSendsEvent2WhileTheIdIsStillMapped)
{
    // One observer's record. The initial values differ from the expected ones, so a callback that
    // did not run cannot pass for one that did.
    struct Seen
    {
        int eventType = -1;
        int id = 0;
        Object* mapped = nullptr;
        int calls = 0;
    };
    // Captures nothing and reaches its record through userData, so the same function can serve
    // both observers.
    auto record = [](void* userData, Object* sender, int eventType) {
        Seen& seen = *static_cast<Seen*>(userData);
        seen.eventType = eventType;
        seen.id = sender->GetInstanceID();
        // Looked up from inside the callback, which is what shows that the map entry outlives the
        // event.
        seen.mapped = Object::FindLoadedObject(sender->GetInstanceID());
        ++seen.calls;
    };
    EditorExtension* object = NerraTest::NewObject<EditorExtension>();
    const int id = object->GetInstanceID();
    Seen first, second;
    object->AddEvent(record, &first);
    object->AddEvent(record, &second);
    // Counted after both registrations, so the drop of 2 below means that both entries were given
    // back.
    const int entriesBefore = GetEventManager().GetAllocatedEntryCount();

    // Notifies the observers first, then takes the object out of the map, sets its id to 0 and
    // releases its event list. The memory stays valid, so the object can still be examined.
    object->PrepareForDelete();
    for (const Seen* seen : { &first, &second })
    {
        EXPECT_EQ(seen->calls, 1);
        EXPECT_EQ(seen->eventType, kWillDestroyEvent);
        EXPECT_EQ(seen->id, id);
        EXPECT_EQ(seen->mapped, object);
    }
    EXPECT_EQ(object->GetInstanceID(), 0);
    EXPECT_EQ(Object::FindLoadedObject(id), nullptr);
    EXPECT_EQ(object->GetEventList(), nullptr);
    EXPECT_EQ(GetEventManager().GetAllocatedEntryCount(), entriesBefore - 2);
    // Second half of the deletion, which frees the object after PrepareForDelete has detached it.
    object->DeleteWithoutPrepare();

    // Null is accepted.
    DeleteObject(nullptr);
}

TEST_F(ObjectTest, DeletingAPersistentObjectMakesItUnpersistentFirst)
{
    NerraTest::RecordingPersistentManager persistent;
    EditorExtension* object = NerraTest::NewObject<EditorExtension>();
    EditorExtension* plain = NerraTest::NewObject<EditorExtension>();
    // Read in advance because deletion sets the id to 0 and frees the object.
    const int id = object->GetInstanceID();
    object->SetIsPersistent(true);
    DeleteObject(object);
    DeleteObject(plain);
    // Two objects were deleted but one call was recorded: the plain object does not involve the
    // manager.
    ASSERT_EQ(persistent.unpersistentCalls.size(), 1u);
    // The recorded id is the original one, so the call came before the id was cleared.
    EXPECT_EQ(persistent.unpersistentCalls[0], std::make_pair(id, int(PersistentManager::kDestroyFromFile)));
}

TEST_F(ObjectTest, ClearLoadedInstanceIDsZeroesTheIdsInTheMap)
{
    EditorExtension* a = NerraTest::NewObject<EditorExtension>();
    EditorExtension* b = NerraTest::NewObject<EditorExtension>();
    // Mixes ids of live objects at positions 0 and 2 with unknown ids and a zero. Entries found in
    // the map are overwritten with 0 in place and the rest keep their values.
    int ids[] = { a->GetInstanceID(), 30000, b->GetInstanceID(), 0, -99998 };
    Object::ClearLoadedInstanceIDs(ids, 5);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 30000);
    EXPECT_EQ(ids[2], 0);
    EXPECT_EQ(ids[4], -99998);
    DeleteObject(a);
    DeleteObject(b);
}

TEST_F(ObjectTest, FindAllDerivedObjectsTestsTheRecordedClass)
{
    // Other objects may already exist in this process, so the counts below are compared with
    // these. A null list asks for the count alone.
    const int namedBefore = Object::FindAllDerivedObjects(ClassID::NamedObject, nullptr, false);
    const int extensionsBefore = Object::FindAllDerivedObjects(ClassID::EditorExtension, nullptr, false);
    std::vector<Object*> made = {
        NerraTest::NewObject<MaterialStandIn>(), NerraTest::NewObject<TransformStandIn>(),
        NerraTest::NewObject<MaterialStandIn>(), NerraTest::NewObject<EditorExtension>(),
    };

    std::vector<int> named;
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID::NamedObject, &named, true), namedBefore + 2);
    EXPECT_TRUE(std::is_sorted(named.begin(), named.end()));
    EXPECT_NE(std::find(named.begin(), named.end(), made[0]->GetInstanceID()), named.end());
    EXPECT_NE(std::find(named.begin(), named.end(), made[2]->GetInstanceID()), named.end());
    EXPECT_EQ(std::find(named.begin(), named.end(), made[1]->GetInstanceID()), named.end());

    // All four count, including the plain EditorExtension, because a class matches a search for
    // itself.
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID::EditorExtension, nullptr, false), extensionsBefore + 4);
    // Transform is a component.
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID::Component, nullptr, false), 1);
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID::GameManager, nullptr, false), 0);

    std::vector<Object*> transforms;
    // This count of 1 is absolute, as is the one for Component, so it relies on no other transform
    // being alive in the process.
    EXPECT_EQ(Object::FindAllDerivedObjectPointers(ClassID::Transform, &transforms, true), 1);
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_EQ(transforms[0], made[1]);

    for (Object* object : made)
        DeleteObject(object);
}

TEST_F(ObjectTest, MapStartsWith131072Buckets)
{
    // Created by the runtime initialisation, before any object of this test.
    if (GetRuntimeInstanceIDCounter() != -10)
        GTEST_SKIP() << "objects were created earlier in this process";
    // The buckets, 2 to the power of 17, are there while the map is still empty, so they were set
    // aside in advance and did not come from growth.
    EXPECT_EQ(GetInstanceIDToObjectMapBucketCount(), 131072u);
    EXPECT_EQ(GetInstanceIDToObjectMapSize(), 0u);
}

TEST_F(ObjectTest, OtherThreadsLookUpUnderTheMutexWhileTheMainThreadCreates)
{
    NerraTest::RecordingPersistentManager persistent;
    std::vector<Object*> existing;
    // These 64 objects stay alive until the reader has been joined, so a failed lookup of one of
    // them is an error at whatever moment it happens.
    for (int i = 0; i < 64; ++i)
        existing.push_back(NerraTest::NewObject<EditorExtension>());

    std::atomic<bool> stop{ false };
    std::atomic<int> wrong{ 0 };
    std::atomic<int> rounds{ 0 };
    std::thread reader([&] {
        // The second condition ensures at least one full round, even if the main thread finishes
        // before the reader starts.
        while (!stop.load() || rounds.load() == 0)
        {
            for (Object* object : existing)
            {
                if (InstanceIDToObjectThreadSafe(object->GetInstanceID()) != object)
                    wrong.fetch_add(1);
            }
            // Ids of no object answer null; negative ids are never loaded.
            if (InstanceIDToObjectThreadSafe(-3000001 * 2) != nullptr)
                wrong.fetch_add(1);
            rounds.fetch_add(1);
        }
    });

    std::vector<Object*> created;
    // Deletes the object made in every third round, beginning with round 0, so the map sees
    // removals as well as insertions during the reads. That is 1334 deletions, leaving 2666
    // objects.
    for (int i = 0; i < 4000; ++i)
    {
        created.push_back(Object::Produce(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault));
        if (i % 3 == 0)
        {
            DeleteObject(created.back());
            created.pop_back();
        }
    }
    stop.store(true);
    // The reader walks the existing list and calls its objects, so it must have ended before they
    // are deleted below.
    reader.join();

    EXPECT_EQ(wrong.load(), 0);
    // The reader asked for ids that were in the map or negative, and neither kind may lead to a
    // read.
    EXPECT_EQ(persistent.threadedReads.load(), 0);
    // A positive id not in the map goes to the loading-thread read.
    std::thread([&] { EXPECT_EQ(InstanceIDToObjectThreadSafe(40000), nullptr); }).join();
    EXPECT_EQ(persistent.threadedReads.load(), 1);
    for (Object* object : created)
        EXPECT_EQ(InstanceIDToObject(object->GetInstanceID()), object);

    for (Object* object : created)
        DeleteObject(object);
    for (Object* object : existing)
        DeleteObject(object);
}

TEST_F(ObjectTest, PPtrsResolveThroughTheMap)
{
    EditorExtension* object = NerraTest::NewObject<EditorExtension>();
    PPtr<EditorExtension> reference(object);
    EXPECT_EQ(reference.GetInstanceID(), object->GetInstanceID());
    // A PPtr stores the id, and the conversion to a pointer looks it up in the map.
    EXPECT_EQ(static_cast<EditorExtension*>(reference), object);
    EXPECT_TRUE(PPtr<EditorExtension>().IsNull());
    EXPECT_EQ(PPtrTypeString("GameObject"), "PPtr<GameObject>");

    LazyPPtr<EditorExtension> lazy;
    lazy.SetInstanceID(object->GetInstanceID());
    EXPECT_FALSE(lazy.IsResolved());
    // A set low bit marks the word as holding an id. The address of an aligned object has that bit
    // clear, so the two cannot be confused.
    EXPECT_EQ(lazy.GetRawWord() & 1u, 1u);
    EXPECT_EQ(lazy.GetInstanceID(), object->GetInstanceID());
    // The first Get looks the id up and replaces it in the word with the object's address.
    EXPECT_EQ(lazy.Get(), object);
    EXPECT_TRUE(lazy.IsResolved());
    EXPECT_EQ(lazy.GetRawWord(), reinterpret_cast<uintptr_t>(object));
    EXPECT_EQ(lazy.GetInstanceID(), object->GetInstanceID());

    LazyPPtr<EditorExtension> missing;
    missing.SetInstanceID(-777776);
    // A failed lookup is stored as well: the word becomes 0 and counts as resolved.
    EXPECT_EQ(missing.Get(), nullptr);
    EXPECT_TRUE(missing.IsResolved());
    EXPECT_EQ(missing.GetRawWord(), 0u);

    // A reference naming an object of another class (as a corrupt file can) resolves to null.
    PPtr<NamedObject> wrongClass(object->GetInstanceID());
    EXPECT_EQ(static_cast<NamedObject*>(wrongClass), nullptr);
    // The id is not 0 and its object exists, yet the reference counts as null, because an
    // EditorExtension is not a NamedObject.
    EXPECT_TRUE(wrongClass.IsNull());
    LazyPPtr<NamedObject> lazyWrongClass;
    lazyWrongClass.SetInstanceID(object->GetInstanceID());
    EXPECT_EQ(lazyWrongClass.Get(), nullptr);
    EXPECT_TRUE(lazyWrongClass.IsResolved());
    // The same id resolves when the requested type is a base class, so the nulls above come from
    // the class check and not from the map.
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(object->GetInstanceID())), object);

    const int id = object->GetInstanceID();
    DeleteObject(object);
    // Because the reference holds an id and not an address, it gives null once the object is gone
    // instead of a dangling pointer.
    EXPECT_EQ(static_cast<EditorExtension*>(PPtr<EditorExtension>(id)), nullptr);
}
