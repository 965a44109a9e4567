#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Runtime/Serialize/LoadTiming.h"
#include "Tests/Common/ObjectModelTestSupport.h"

namespace
{
    std::vector<std::pair<int, int>> g_Awakened; // (instance id, mode)

    // Reports the class id of a real class and records its post-load call.
    template<int kID>
    class StandIn : public EditorExtension
    {
    public:
        explicit StandIn(MemoryLabel label) : EditorExtension(label) {}
        int GetClassID() const override { return kID; }
        void AwakeAfterLoad(int mode) override { g_Awakened.push_back({GetInstanceID(), mode}); }
    };

    class AwakeQueueTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureObjectModel();
            g_Awakened.clear();
        }
        void TearDown() override
        {
            // Frees what Make handed out. An object created in another way is not in this list and
            // must be deleted by its own test.
            for (Object* object : created)
                DeleteObject(object);
        }
        template<int kID>
        Object* Make()
        {
            // The fixture owns the result through the list, so a test must not delete it as well.
            Object* object = NerraTest::NewObject<StandIn<kID>>();
            created.push_back(object);
            return object;
        }
        std::vector<Object*> created;
    };

    std::vector<int> Ids(const std::vector<Object*>& objects)
    {
        // Keeps the order of the objects, which lets a test state an expected order by listing
        // them.
        std::vector<int> ids;
        for (Object* o : objects)
            ids.push_back(o->GetInstanceID());
        return ids;
    }

    std::vector<int> AwakenedIds()
    {
        std::vector<int> ids;
        for (auto& entry : g_Awakened)
            ids.push_back(entry.first);
        return ids;
    }
}

TEST_F(AwakeQueueTest, ClassesGoToTheirQueues)
{
    // The queue number is also the wake order, lowest first: managers at 0, assets such as
    // materials at 1, script behaviours at 7 after everything they may refer to here. Transform
    // and GameObject share queue 4.
    struct Case { int classID; int queue; } cases[] = {
        {ClassID::Animator, 5}, {ClassID::MonoBehaviour, 7}, {ClassID::TerrainData, 6}, {ClassID::Rigidbody2D, 2},
        {ClassID::Rigidbody, 2}, {ClassID::GameObject, 4}, {ClassID::Canvas, 3}, {ClassID::Transform, 4},
        {ClassID::GameManager, 0}, {ClassID::GlobalGameManager, 0}, {ClassID::Material, 1}, {ClassID::Texture2D, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.queue, AwakeQueue::QueueOfClass(c.classID)) << c.classID;
}

TEST_F(AwakeQueueTest, MixedBatchWakesQueueByQueue)
{
    // Added out of order; each queue is woken in turn.
    Object* behaviourA = Make<ClassID::MonoBehaviour>();
    Object* asset = Make<ClassID::Material>();
    Object* transform = Make<ClassID::Transform>();
    Object* animator = Make<ClassID::Animator>();
    Object* behaviourB = Make<ClassID::MonoBehaviour>();
    Object* manager = Make<ClassID::GlobalGameManager>();
    Object* terrain = Make<ClassID::TerrainData>();
    Object* body = Make<ClassID::Rigidbody>();
    Object* gameObject = Make<ClassID::GameObject>();
    Object* canvas = Make<ClassID::Canvas>();
    Object* behaviourC = Make<ClassID::MonoBehaviour>();
    Object* texture = Make<ClassID::Texture2D>();

    const std::vector<Object*> added = {behaviourA, asset, transform, animator, behaviourB, manager, terrain, body,
        gameObject, canvas, behaviourC, texture};
    auto fill = [&](AwakeQueue& queue) {
        queue.Reserve(added.size());
        for (Object* o : added)
            queue.Add(*o);
    };
    // Takes the list by value and sorts instance ids, not objects, because ids are assigned on
    // creation and their order need not match the order in which the objects are added.
    auto sortedIds = [](std::vector<Object*> objects, bool descending) {
        std::vector<int> ids = Ids(objects);
        std::sort(ids.begin(), ids.end());
        if (descending)
            std::reverse(ids.begin(), ids.end());
        return ids;
    };

    {
        AwakeQueue queue(kMemTempAlloc);
        fill(queue);
        queue.AwakeAll(3);
        // Built queue by queue from 0 to 7. Within a queue the ids ascend, so the order of adding
        // does not matter for this call.
        std::vector<int> expected = {manager->GetInstanceID()};
        for (auto part : {sortedIds({asset, texture}, false), std::vector<int>{body->GetInstanceID()},
                          std::vector<int>{canvas->GetInstanceID()}, sortedIds({transform, gameObject}, false),
                          std::vector<int>{animator->GetInstanceID()}, std::vector<int>{terrain->GetInstanceID()},
                          sortedIds({behaviourA, behaviourB, behaviourC}, false)})
            expected.insert(expected.end(), part.begin(), part.end());
        EXPECT_EQ(expected, AwakenedIds());
        // The mode given to the queue must reach each object unchanged.
        EXPECT_TRUE(std::all_of(g_Awakened.begin(), g_Awakened.end(), [](auto& e) { return e.second == 3; }));
    }

    // The same objects are woken a second time, so the first run's entries have to go or the
    // comparison would see both.
    g_Awakened.clear();
    {
        // By execution order: only queue 7 is sorted, equal orders waking the larger id first.
        AwakeQueue queue(kMemTempAlloc);
        fill(queue);
        queue.AwakeAllByExecutionOrder(8);
        // Listed with Ids and not sorted: the queues before 7 wake in the order of adding, so
        // asset comes before texture and transform before gameObject.
        std::vector<int> expected = Ids({manager, asset, texture, body, canvas, transform, gameObject, animator, terrain});
        for (int id : sortedIds({behaviourA, behaviourB, behaviourC}, true))
            expected.push_back(id);
        EXPECT_EQ(expected, AwakenedIds());
    }
}

TEST_F(AwakeQueueTest, DestroyedEntriesAreSkippedAndQueuesClear)
{
    Object* kept = Make<ClassID::Material>();
    // Not made through Make, because the test deletes it itself and the fixture would otherwise
    // delete it again.
    Object* doomed = NerraTest::NewObject<StandIn<ClassID::Material>>();
    NerraTest::RecordingPersistentManager manager;
    AwakeQueue queue(kMemTempAlloc);
    queue.Add(*kept);
    queue.Add(*doomed);
    // Deleted after it was added, so its entry is still queued when waking starts and has to be
    // recognised as gone.
    DeleteObject(doomed);
    // Wakes queue 1 alone, the one materials go to, with mode 3.
    queue.AwakeQueueOnly(1, 3);
    EXPECT_EQ(std::vector<int>{kept->GetInstanceID()}, AwakenedIds());

    queue.ClearAll();
    EXPECT_TRUE(queue.GetQueue(1).empty());
    g_Awakened.clear();
    queue.AwakeAll(3);
    // The kept object is still alive, so the empty list shows that the queue was cleared and not
    // that its objects were missing.
    EXPECT_TRUE(g_Awakened.empty());
}

TEST_F(AwakeQueueTest, RegisterInIDMapEntersObjectsMadeOffTheMap)
{
    // Made as the loading thread makes them: an id, but not in the map yet.
    Object* loaded = ProduceObjectOfClass<StandIn<ClassID::Animator>>(kMemBaseObject, kCreateObjectFromNonMainThread);
    // The id is set by hand, which does not enter the object in the map; the lookup below still
    // finds nothing until RegisterInIDMap runs.
    loaded->SetInstanceID(424242);
    EXPECT_EQ(nullptr, Object::FindLoadedObject(424242));
    AwakeQueue queue(kMemTempAlloc);
    queue.Add(*loaded);
    queue.RegisterInIDMap();
    EXPECT_EQ(loaded, Object::FindLoadedObject(424242));
    EXPECT_EQ(ClassID::Animator, loaded->GetCachedClassID());
    queue.AwakeAll(3);
    EXPECT_EQ(std::vector<int>{424242}, AwakenedIds());
    // This object was not made through the fixture, so it is freed here.
    DeleteObject(loaded);
}

TEST(LoadTiming, TicksOfTheMonotonicClockAreNanoseconds)
{
    EXPECT_EQ(0u, TicksToNanoseconds(0));
    // The value does not fit in 32 bits, so a conversion that truncates would show.
    EXPECT_EQ(123456789012ull, TicksToNanoseconds(123456789012ull));
    const uint64_t first = GetAbsoluteTimeTicks();
    const uint64_t second = GetAbsoluteTimeTicks();
    // Two reads in a row may give the same tick, so equality is allowed; going backwards is not.
    EXPECT_LE(first, second);
}
