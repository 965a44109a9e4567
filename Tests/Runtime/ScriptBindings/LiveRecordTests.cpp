#include <gtest/gtest.h>

#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    const char kTestRecord = 0;
    int s_Deleted = 0;

    void DeleteTestRecord(void* record)
    {
        ++s_Deleted;
        delete static_cast<int*>(record);
    }
}

// The runtime's stop frees the records whose wrappers were never finalised; a finaliser that releases one of
// them afterwards (or beside the stop) must not free it again, while a record released before the stop, or
// one never registered, is its releaser's to free.
TEST(LiveRecords, ARecordTheStopFreedIsNotFreedAgainByItsLateRelease)
{
    SetLiveRecordDeleter(&kTestRecord, &DeleteTestRecord);
    s_Deleted = 0;
    int* keptToTheStop = new int(1);
    int* releasedBefore = new int(2);
    RegisterLiveRecord(keptToTheStop, &kTestRecord);
    RegisterLiveRecord(releasedBefore, &kTestRecord);

    ASSERT_TRUE(ClaimRecordForRelease(releasedBefore, &kTestRecord));
    delete releasedBefore;

    ReleaseLiveRecordsAtShutdown();
    EXPECT_EQ(1, s_Deleted) << "the stop frees only the record still live";
    EXPECT_FALSE(IsLiveRecord(keptToTheStop, &kTestRecord));
    EXPECT_FALSE(ClaimRecordForRelease(keptToTheStop, &kTestRecord)) << "the late release leaves it";

    int* unregistered = new int(3);
    EXPECT_TRUE(ClaimRecordForRelease(unregistered, &kTestRecord)) << "a record never registered is the caller's";
    delete unregistered;

    // A new record at a freed address is live again and released as usual.
    int* again = new int(4);
    RegisterLiveRecord(again, &kTestRecord);
    EXPECT_TRUE(ClaimRecordForRelease(again, &kTestRecord));
    delete again;
    SetLiveRecordDeleter(&kTestRecord, nullptr);
}
