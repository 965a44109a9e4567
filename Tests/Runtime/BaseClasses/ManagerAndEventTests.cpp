/*
 * Runs callbacks through object event lists, puts managers into context slots and sets the player
 * cursor, then checks the state each step leaves behind. The callbacks append to one shared call
 * log, so a test reads the order of calls from its indices; the fixture clears that log before
 * each test. A test deletes the objects it creates. In two places that deletion is itself under
 * test: it must give event entries back to the pool and empty the slots that hold a manager.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Cursor.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"

namespace
{
    class TimeManagerStandIn : public GlobalGameManager
    {
    public:
        explicit TimeManagerStandIn(MemoryLabel label) : GlobalGameManager(label) {}
        int GetClassID() const override { return ClassID::TimeManager; }
    };

    class RenderSettingsStandIn : public LevelGameManager
    {
    public:
        explicit RenderSettingsStandIn(MemoryLabel label) : LevelGameManager(label) {}
        int GetClassID() const override { return ClassID::RenderSettings; }
    };

    struct Call
    {
        int tag;
        void* userData;
        Object* sender;
        int eventType;
    };
    // Callbacks are plain function pointers and cannot capture anything, so they share this log.
    // It outlives a single test.
    std::vector<Call> s_Calls;

    void CallbackA(void* userData, Object* sender, int eventType) { s_Calls.push_back({ 1, userData, sender, eventType }); }
    void CallbackB(void* userData, Object* sender, int eventType) { s_Calls.push_back({ 2, userData, sender, eventType }); }
    // Logs the call first, then removes the entry being run. It passes its own userData back
    // because an entry is matched by callback and pointer together.
    void RemovesItself(void* userData, Object* sender, int eventType)
    {
        s_Calls.push_back({ 3, userData, sender, eventType });
        sender->RemoveEvent(&RemovesItself, userData);
    }

    class ManagerAndEventTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureObjectModel();
            // Without this, calls logged by an earlier test would shift the indices the next one
            // checks.
            s_Calls.clear();
        }
    };
}

TEST_F(ManagerAndEventTest, EventsRunFromTheLastAddedToTheFirst)
{
    EditorExtension* object = NerraTest::NewObject<EditorExtension>();
    // Just the addresses matter here; they tell entries apart, and the values are never read.
    int u1 = 0, u2 = 0;
    object->AddEvent(&CallbackA, &u1);
    object->AddEvent(&CallbackB, &u2);
    object->InvokeEvent(kBecameVisibleEvent);
    // A fatal check, because the lines below index into the log and would read past its end if a
    // call were missing.
    ASSERT_EQ(s_Calls.size(), 2u);
    // CallbackB was added second and runs first, so the log holds tag 2 and then tag 1.
    EXPECT_EQ(s_Calls[0].tag, 2);
    EXPECT_EQ(s_Calls[0].userData, &u2);
    EXPECT_EQ(s_Calls[1].tag, 1);
    EXPECT_EQ(s_Calls[1].userData, &u1);
    EXPECT_EQ(s_Calls[1].sender, object);
    EXPECT_EQ(s_Calls[1].eventType, kBecameVisibleEvent);
    EXPECT_TRUE(object->HasEvent(&CallbackA, &u1));
    // CallbackA is registered, but with u1; the same function with another pointer does not count
    // as a match.
    EXPECT_FALSE(object->HasEvent(&CallbackA, &u2));
    DeleteObject(object);
}

TEST_F(ManagerAndEventTest, TheEventPoolObjectIsAManagerAllocationAndItsEntriesComeFromPoolMemory)
{
    // The recorders are declared before the routes that point to them. Locals are destroyed in
    // reverse order, so both routes are gone before the recorders are.
    AllocatorTest::RecordingAllocator managers(GetMemoryManager().GetAllocator(kMemManager), size_t(-1));
    AllocatorTest::RecordingAllocator pools(GetMemoryManager().GetAllocator(kMemPoolAlloc), size_t(-1));
    AllocatorTest::LabelRoute managerRoute({ kMemManager }, &managers);
    AllocatorTest::LabelRoute poolRoute({ kMemPoolAlloc }, &pools);
    {
        // The inner scope destroys the event manager while both routes are still in place, so its
        // memory is given back under the same routing it was taken under.
        EventManager events;
        int userData = 0;
        // A null head stands for an empty list. The returned head must be kept, since
        // RemoveAllEvents needs it to release the entries.
        EventEntry* head = events.AddEvent(nullptr, &CallbackA, &userData);
        ASSERT_NE(head, nullptr);
        events.RemoveAllEvents(head);
    }
    // Exactly one manager allocation, the pool object itself. The pool side has just a lower
    // bound, so the test does not depend on how many blocks the pool takes.
    EXPECT_EQ(managers.Alignments().size(), 1u);
    EXPECT_GE(pools.Alignments().size(), 1u);
}

TEST_F(ManagerAndEventTest, RemovingTakesOneMatchingEntryAndKeepsTheOrder)
{
    EditorExtension* object = NerraTest::NewObject<EditorExtension>();
    // The event manager is shared, so entries of other objects may already be counted; the checks
    // below compare against this starting value.
    const int poolBefore = GetEventManager().GetAllocatedEntryCount();
    int u1 = 0, u2 = 0;
    object->AddEvent(&CallbackA, &u1);
    object->AddEvent(&CallbackA, &u1);
    object->AddEvent(&CallbackB, &u2);
    object->AddEvent(&CallbackA, &u2);
    // Two identical CallbackA/u1 entries exist, and one call takes out just one of them. Four were
    // added, so three remain, and HasEvent still finds the other.
    object->RemoveEvent(&CallbackA, &u1);
    object->RemoveEvent(&CallbackB, &u1);  // no such entry
    EXPECT_EQ(GetEventManager().GetAllocatedEntryCount(), poolBefore + 3);
    EXPECT_TRUE(object->HasEvent(&CallbackA, &u1));

    object->InvokeEvent(kBecameInvisibleEvent);
    ASSERT_EQ(s_Calls.size(), 3u);
    // Newest first, the remaining entries are CallbackA/u2, CallbackB/u2 and CallbackA/u1, which
    // gives the tags 1, 2, 1.
    EXPECT_EQ(s_Calls[0].tag, 1);
    EXPECT_EQ(s_Calls[0].userData, &u2);
    EXPECT_EQ(s_Calls[1].tag, 2);
    EXPECT_EQ(s_Calls[2].userData, &u1);

    DeleteObject(object);
    // Deleting the object returns its three remaining entries, so the count is back where it
    // started.
    EXPECT_EQ(GetEventManager().GetAllocatedEntryCount(), poolBefore);
}

TEST_F(ManagerAndEventTest, ACallbackMayRemoveItsOwnEntryWhileInvoked)
{
    EditorExtension* object = NerraTest::NewObject<EditorExtension>();
    int u1 = 0, u2 = 0;
    object->AddEvent(&CallbackA, &u1);
    // Added between the other two so that it also runs between them. The walk must still reach
    // CallbackA after the current entry has been removed.
    object->AddEvent(&RemovesItself, &u2);
    object->AddEvent(&CallbackB, &u2);
    object->InvokeEvent(kAnimatorClearEvent);
    ASSERT_EQ(s_Calls.size(), 3u);
    EXPECT_EQ(s_Calls[0].tag, 2);
    EXPECT_EQ(s_Calls[1].tag, 3);
    EXPECT_EQ(s_Calls[2].tag, 1);
    EXPECT_FALSE(object->HasEvent(&RemovesItself, &u2));

    // Invoking an empty list does nothing.
    EditorExtension* empty = NerraTest::NewObject<EditorExtension>();
    empty->InvokeEvent(kBecameVisibleEvent);
    // The count is still the 3 from the first object, as the log is not cleared within a test.
    EXPECT_EQ(s_Calls.size(), 3u);
    DeleteObject(empty);
    DeleteObject(object);
}

TEST_F(ManagerAndEventTest, ManagerDestructorEmptiesEverySlotThatHoldsIt)
{
    TimeManagerStandIn* manager = NerraTest::NewObject<TimeManagerStandIn>(kMemManager);
    RenderSettingsStandIn* other = NerraTest::NewObject<RenderSettingsStandIn>(kMemManager);
    SetManagerInContext(ManagerContext::kTimeManager, manager);
    // The slot takes a manager of another class, which lets one object sit in two slots at once.
    SetManagerInContext(ManagerContext::kQualitySettings, manager);
    SetManagerInContext(ManagerContext::kRenderSettings, other);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kTimeManager), manager);

    DeleteObject(manager);
    // Both slots must be cleared, or the second would keep a dangling pointer. The slot holding
    // the other manager is untouched.
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kTimeManager), nullptr);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kQualitySettings), nullptr);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kRenderSettings), other);
    DeleteObject(other);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kRenderSettings), nullptr);
    EXPECT_TRUE(IsWorldPlaying());
}

TEST_F(ManagerAndEventTest, ManagersAreNamedByTheirClass)
{
    TimeManagerStandIn* time = NerraTest::NewObject<TimeManagerStandIn>(kMemManager);
    RenderSettingsStandIn* render = NerraTest::NewObject<RenderSettingsStandIn>(kMemManager);
    // The C++ type is called TimeManagerStandIn, so the name has to come from the reported class
    // id.
    EXPECT_STREQ(time->GetName(), "TimeManager");
    EXPECT_STREQ(render->GetName(), "RenderSettings");
    EXPECT_TRUE(time->IsDerivedFromClassID(ClassID::GameManager));
    // A level manager is a GameManager but not a global one.
    EXPECT_FALSE(render->IsDerivedFromClassID(ClassID::GlobalGameManager));
    DeleteObject(time);
    DeleteObject(render);

    Object* extension = Object::Produce(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->GetClassID(), ClassID::EditorExtension);
    EXPECT_STREQ(extension->GetName(), "");
    DeleteObject(extension);
}

TEST_F(ManagerAndEventTest, PlayerSettingsCursorBecomesDefaultAndCurrent)
{
    // A null texture still creates the record, but leaves it unchanged and with texture id 0.
    SetCursorFromPlayerSettings(nullptr, 1, 2);
    ASSERT_NE(GetCursorRecord(), nullptr);
    EXPECT_FALSE(GetCursorRecord()->changed);
    EXPECT_EQ(GetCursorRecord()->current.textureInstanceID, 0);

    // Any object will do as the texture, since the checks look at its instance id alone.
    EditorExtension* texture = NerraTest::NewObject<EditorExtension>();
    SetCursorFromPlayerSettings(texture, 3, 4);
    // This reference points into the record and must not be used after ReleaseCursorRecord.
    const CursorRecord& record = *GetCursorRecord();
    EXPECT_TRUE(record.changed);
    // One call sets both cursors alike; the hot spot 3, 4 is stored as 3.0 and 4.0.
    for (const CursorInfo* info : { &record.current, &record.defaultCursor })
    {
        EXPECT_EQ(info->textureInstanceID, texture->GetInstanceID());
        EXPECT_EQ(info->hotSpotX, 3.0f);
        EXPECT_EQ(info->hotSpotY, 4.0f);
    }
    // Releases the record so that it does not carry over into later tests.
    ReleaseCursorRecord();
    EXPECT_EQ(GetCursorRecord(), nullptr);
    DeleteObject(texture);
}
