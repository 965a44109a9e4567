/*
 * Drives the process-wide memory manager through the free allocation functions, the global new and
 * delete operators and direct calls, then checks which allocator owns a block and how many bytes
 * that allocator counts. The live manager is shared by the whole test program, so byte counts of
 * its heaps are compared with a reading taken earlier in the same test. Tests that provoke a
 * failure at a chosen size put a RecordingAllocator behind a label with a LabelRoute that lives as
 * long as the test. Temporary memory depends on the calling thread, which gets its stack from
 * ThreadInitialize and gives it up in ThreadCleanup. The tests that shut the live manager down do
 * so inside death tests, away from the others.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"

using AllocatorTest::LabelRoute;
using AllocatorTest::Named;
using AllocatorTest::RecordingAllocator;

namespace
{
    bool IsAligned(const void* p, size_t align) { return reinterpret_cast<uintptr_t>(p) % align == 0; }

    // Turns the owner lookup into a string that EXPECT_STREQ can compare, with "none" in place of
    // a null owner. Callers also pass addresses that were already freed or never came from the
    // manager, where "none" is the expected answer.
    const char* OwnerName(const void* ptr)
    {
        BaseAllocator* owner = GetMemoryManager().GetAllocatorContainingPtr(ptr);
        return owner != nullptr ? owner->GetName() : "none";
    }

    // Runs work on a thread that has its own temporary stack, as an engine thread does.
    void OnEngineThread(const std::function<void()>& work)
    {
        // The join below makes the call synchronous, so work may capture locals of the caller by
        // reference. A failed ASSERT inside work returns from work alone, and ThreadCleanup still
        // runs.
        std::thread thread([&] {
            GetMemoryManager().ThreadInitialize(0);
            work();
            GetMemoryManager().ThreadCleanup();
        });
        thread.join();
    }

    // Hands control back and forth between the test and one engine thread.
    class Handoff
    {
    public:
        // The step is written under the mutex, so everything the signalling thread wrote before it
        // is visible to the thread whose Wait returns. That lets the tests share plain variables
        // between two threads.
        void Signal(int step)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Step = step;
            m_Changed.notify_all();
        }
        void Wait(int step)
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // The comparison is "at least", so a Wait(1) that begins after step 2 was signalled
            // passes at once. The predicate also covers spurious wakeups and a signal sent before
            // anyone was waiting.
            m_Changed.wait(lock, [&] { return m_Step >= step; });
        }

    private:
        std::mutex m_Mutex;
        std::condition_variable m_Changed;
        // Zero lies below the first step in use, 1, so a new object blocks its first waiter. Steps
        // have to rise, since a lower value would block waits that should already pass.
        int m_Step = 0;
    };
}

TEST(MemoryManager, LabelsAreRoutedToTheirAllocators)
{
    MemoryManager& manager = GetMemoryManager();
    ASSERT_TRUE(manager.IsActive());
    // Several labels may share one allocator: the geometry and texture labels all meet in
    // ALLOC_GFX, and labels such as kMemParticles and kMemUI land in ALLOC_DEFAULT.
    const struct { MemoryLabel label; const char* allocator; } cases[] = {
        { kMemDefault, "ALLOC_DEFAULT" }, { kMemTempAlloc, "ALLOC_TEMP_THREAD" }, { kMemStaticString, "ALLOC_FALLBACK" },
        { kMemNewDelete, "IOS new_delete" }, { kMemBaseObject, "ALLOC_GAMEOBJECT" }, { kMemDynamicGeometry, "ALLOC_GFX" },
        { kMemVertexData, "ALLOC_GFX" }, { kMemImmediateGeometry, "ALLOC_GFX" }, { kMemGeometry, "ALLOC_GFX" },
        { kMemBatchedGeometry, "ALLOC_GFX" }, { kMemTexture, "ALLOC_GFX" }, { kMemProfiler, "ALLOC_PROFILER" },
        { kMemMemoryProfiler, "ALLOC_PROFILER" }, { kMemMemoryProfilerString, "ALLOC_PROFILER" },
        { kMemParticles, "ALLOC_DEFAULT" }, { kMemTempOverflow, "ALLOC_DEFAULT" }, { kMemWinRTTLS, "ALLOC_DEFAULT" },
        { kMemUI, "ALLOC_DEFAULT" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.allocator, manager.GetAllocator(c.label)->GetName()) << GetMemoryLabelName(c.label);
    // 87 is one past the last label, so the lookup has no allocator to give. Allocating under such
    // a label is still allowed, as the out-of-memory test does with 90.
    EXPECT_EQ(nullptr, manager.GetAllocator(MemoryLabel(87)));

    // The bootstrap and the thread-temporary allocators are not in this list; they are reached
    // through getters of their own.
    const char* listed[] = { "ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER" };
    ASSERT_EQ(5, manager.GetAllocatorCount());
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(listed[i], manager.GetAllocatorAt(i)->GetName());
    // Allocator ids count from 16 in the order of construction.
    EXPECT_EQ(16, manager.GetBootstrapAllocator()->GetAllocatorIdentifier());
    EXPECT_EQ(17, manager.GetTemporaryAllocator()->GetAllocatorIdentifier());
    // The bootstrap and temporary allocators hold 16 and 17, which leaves 18 to 22 for the five in
    // the list.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(18 + i, manager.GetAllocatorAt(i)->GetAllocatorIdentifier());
}

TEST(MemoryManager, GlobalOperatorsGoThroughTheManager)
{
    // Reading the size from a volatile keeps it from being a compile-time constant, so a request
    // for zero bytes really reaches the operator at run time.
    volatile size_t zero = 0;
    unsigned char* empty = static_cast<unsigned char*>(::operator new(zero));
    EXPECT_TRUE(IsAligned(empty, 16));
    for (int i = 0; i < 4; ++i)
        empty[i] = 0xff;
    EXPECT_STREQ("IOS new_delete", OwnerName(empty));
    ::operator delete(empty);

    auto text = std::make_unique<std::string>(100, 'x');
    EXPECT_STREQ("IOS new_delete", OwnerName(text.get()));
    // The string object and its characters are two separate blocks, since 100 characters do not
    // fit into the buffer inside the object.
    EXPECT_STREQ("IOS new_delete", OwnerName(text->data()));
    int* array = new int[1000];
    EXPECT_STREQ("IOS new_delete", OwnerName(array));
    delete[] array;

    // An alignment of 128 exceeds what plain operator new promises, so under C++17 rules the new
    // expression picks the overload that takes std::align_val_t, and delete picks its counterpart.
    struct alignas(128) Wide { char bytes[128]; };
    Wide* wide = new Wide;
    EXPECT_TRUE(IsAligned(wide, 128));
    EXPECT_STREQ("IOS new_delete", OwnerName(wide));
    delete wide;
    void* quiet = ::operator new(64, std::nothrow);
    EXPECT_STREQ("IOS new_delete", OwnerName(quiet));
    ::operator delete(quiet, std::nothrow);
}

TEST(MemoryManager, AlignmentsAreRoundedUpToSixteen)
{
    MemoryManager& manager = GetMemoryManager();
    // With SIZE_MAX as the failing size, the 8-byte requests below all go through to the real heap
    // while their alignments are noted.
    RecordingAllocator recorder(manager.GetAllocator(kMemDefault), SIZE_MAX);
    // The route holds the recorder's address, so it is declared second and thereby destroyed
    // first.
    LabelRoute route({ kMemPS3VideoMemory }, &recorder);
    const int asked[] = { 1, 4, 8, 16, 17, 32, 33, 64 };
    // Anything up to 16 is served as 16, and larger values go up to the next multiple of 16: 17
    // becomes 32 and 33 becomes 48, which need not be a power of two.
    const int served[] = { 16, 16, 16, 16, 32, 32, 48, 64 };
    for (int align : asked)
    {
        void* p = AllocateMemory(8, kMemPS3VideoMemory, align);
        EXPECT_TRUE(IsAligned(p, 16));
        FreeMemory(p, kMemPS3VideoMemory);
    }
    EXPECT_EQ(std::vector<int>(std::begin(served), std::end(served)), recorder.Alignments());
}

// Labels served by a default heap are allocated without the manager's general routing: the
// rounded alignment, the heap's statistics and the out-of-memory report must still hold.
TEST(MemoryManager, DefaultHeapLabelsKeepAlignmentStatisticsAndTheReport)
{
    MemoryManager& manager = GetMemoryManager();
    const struct { MemoryLabel label; const char* name; } labels[] = {
        { kMemDefault, "Default" }, { kMemBaseObject, "BaseObject" },
    };
    for (const auto& l : labels)
    {
        BaseAllocator* heap = manager.GetAllocator(l.label);
        ASSERT_NE(nullptr, heap) << l.name;
        const int asked[] = { 1, 16, 17, 64 };
        const int served[] = { 16, 16, 32, 64 };
        for (size_t i = 0; i < sizeof(asked) / sizeof(asked[0]); ++i)
        {
            // The heap also holds blocks from outside this test, so its count is measured against
            // this reading. It has to rise by exactly the 200 bytes asked for, with no header or
            // rounding included.
            const size_t before = heap->GetUsedBytes();
            void* p = AllocateMemory(200, l.label, asked[i]);
            ASSERT_NE(nullptr, p) << l.name;
            EXPECT_TRUE(IsAligned(p, size_t(served[i]))) << l.name << " align " << asked[i];
            EXPECT_TRUE(heap->Contains(p)) << l.name;
            EXPECT_EQ(before + 200, heap->GetUsedBytes()) << l.name;
            FreeMemory(p, l.label);
            EXPECT_EQ(before, heap->GetUsedBytes()) << l.name;
        }

        NerraTest::LogCapture log;
        // One byte over the largest heap block is refused by the real heap itself, so the failure
        // is reached without routing another allocator to the label.
        EXPECT_EQ(nullptr, AllocateMemory(kMaximumHeapBlockSize + 1, l.label, 16, "Loader.cpp", 7)) << l.name;
        // An ASSERT rather than an EXPECT, because the next line indexes the first message and
        // needs it to exist.
        ASSERT_EQ(1u, log.Count(LogType_Error)) << l.name;
        const std::string report = log.Messages()[0].text;
        EXPECT_NE(std::string::npos, report.find("Could not allocate memory: System out of memory!\n")) << l.name;
        EXPECT_NE(std::string::npos, report.find(std::string("MemoryLabel: ") + l.name + "\n")) << l.name;
        EXPECT_NE(std::string::npos, report.find("Allocation happend at: Line:7 in Loader.cpp\n")) << l.name;
    }
}

TEST(MemoryManager, OutOfMemoryReportNamesTheLabel)
{
    MemoryManager& manager = GetMemoryManager();
    // Both recorders refuse a request of this size, 1 MB, so running out of memory can be tested
    // without using any up.
    const size_t failing = 1 << 20;
    RecordingAllocator gfx(manager.GetAllocator(kMemTexture), failing);
    RecordingAllocator fallback(manager.GetAllocator(kMemDefault), failing);
    LabelRoute routeTexture({ kMemTexture }, &gfx);
    // Label 90 has no allocator of its own and is served through Default, so Default has to fail
    // as well. The report must still name the label that was asked for, as Custom.
    LabelRoute routeDefault({ kMemDefault }, &fallback);
    const struct { MemoryLabel label; const char* name; } cases[] = {
        { kMemTexture, "Texture" }, { MemoryLabel(90), "Custom" },
    };
    for (const auto& c : cases)
    {
        NerraTest::LogCapture log;
        EXPECT_EQ(nullptr, AllocateMemoryWithOptions(failing, 16, c.label, kAllocateOptionNone, "Loader.cpp", 42));
        ASSERT_EQ(1u, log.Count(LogType_Error)) << c.name;
        const std::string report = log.Messages()[0].text;
        EXPECT_NE(std::string::npos, report.find("Could not allocate memory: System out of memory!\n"));
        // The size appears in decimal bytes, here as "1048576B with 16 alignment".
        EXPECT_NE(std::string::npos,
            report.find("Trying to allocate: " + std::to_string(failing) + "B with 16 alignment. MemoryLabel: " + c.name + "\n"));
        EXPECT_NE(std::string::npos, report.find("Allocation happend at: Line:42 in Loader.cpp\n"));
        EXPECT_NE(std::string::npos, report.find("Memory overview\n\n"));
        EXPECT_NE(std::string::npos, report.find("\n[ ALLOC_DEFAULT ] used: "));
        EXPECT_NE(std::string::npos, report.find("\n[ ALLOC_PROFILER ] used: "));
        EXPECT_NE(std::string::npos, log.ConsoleText().find("Could not allocate memory"));

        // A request that may fail is answered null quietly.
        log.Clear();
        EXPECT_EQ(nullptr, AllocateMemoryWithOptions(failing, 16, c.label, kAllocateOptionMayFail, "", 0));
        EXPECT_EQ(0u, log.Count());
    }
}

TEST(MemoryManager, OperatorNewThrowsAfterTheReport)
{
    MemoryManager& manager = GetMemoryManager();
    // The limit of 16 MB must stay far above what the rest of the test needs: strings built while
    // it runs come from operator new too, and have to pass through to the real heap.
    RecordingAllocator system(manager.GetAllocator(kMemNewDelete), 1 << 24);
    LabelRoute route({ kMemNewDelete }, &system);
    NerraTest::LogCapture log;
    EXPECT_THROW(static_cast<void>(::operator new(1 << 24)), std::bad_alloc);
    // The nothrow form answers null where the other throws, but it writes the same report, which
    // makes two errors in the log. The array form is told apart by its place name, "Overloaded
    // New[]".
    EXPECT_EQ(nullptr, ::operator new[](1 << 24, std::nothrow));
    EXPECT_EQ(2u, log.Count(LogType_Error));
    EXPECT_TRUE(log.HasError("Allocation happend at: Line:0 in Overloaded New\n"));
    EXPECT_TRUE(log.HasError("Allocation happend at: Line:0 in Overloaded New[]\n"));
}

TEST(MemoryManager, FreeingWithTheWrongLabelFindsTheOwner)
{
    BaseAllocator* gfx = Named("ALLOC_GFX");
    BaseAllocator* gameObject = Named("ALLOC_GAMEOBJECT");
    const size_t gfxUsed = gfx->GetUsedBytes();
    void* texture = AllocateMemory(1000, kMemTexture);
    EXPECT_EQ(gfxUsed + 1000, gfx->GetUsedBytes());
    // The label is only a hint here. The allocator of kMemBaseObject does not hold this block, so
    // the manager has to find ALLOC_GFX by the address, which shows in its count going back to the
    // old value.
    FreeMemory(texture, kMemBaseObject);
    EXPECT_EQ(gfxUsed, gfx->GetUsedBytes());

    const size_t objectsUsed = gameObject->GetUsedBytes();
    void* object = AllocateMemory(300, kMemBaseObject);
    FreeMemory(object, kMemTempAlloc);
    EXPECT_EQ(objectsUsed, gameObject->GetUsedBytes());

    void* temporary = AllocateMemory(64, kMemTempAlloc);
    // This holds because the test's own thread has a temporary stack; on a thread without one the
    // same request gives an ALLOC_DEFAULT block.
    EXPECT_STREQ("ALLOC_TEMP_THREAD", OwnerName(temporary));
    FreeMemory(temporary, kMemDefault);
    EXPECT_STREQ("none", OwnerName(temporary));

    // Memory of no allocator goes to the system heap.
    void* foreign = std::malloc(40);
    EXPECT_STREQ("none", OwnerName(foreign));
    FreeMemory(foreign, kMemDefault);
    // Null is accepted both under the temporary label and under one outside the table, and nothing
    // is looked up or reported to the caller.
    FreeMemory(nullptr, kMemTempAlloc);
    FreeMemory(nullptr, MemoryLabel(90));
}

TEST(MemoryManager, ReallocationAcrossLabelsKeepsTheContents)
{
    char* p = static_cast<char*>(AllocateMemory(100, kMemTexture));
    std::memset(p, 't', 100);
    // Reallocated under another label: a new block of that label, the contents copied.
    char* q = static_cast<char*>(ReallocateMemory(p, 200, 16, kMemBaseObject));
    EXPECT_STREQ("ALLOC_GAMEOBJECT", OwnerName(q));
    EXPECT_EQ(std::string(100, 't'), std::string(q, 100));
    // Moving to a smaller block copies only what fits, so 50 of the 100 valid bytes survive.
    char* r = static_cast<char*>(ReallocateMemory(q, 50, 16, kMemNewDelete));
    EXPECT_STREQ("IOS new_delete", OwnerName(r));
    EXPECT_EQ(std::string(50, 't'), std::string(r, 50));
    char* s = static_cast<char*>(ReallocateMemory(r, 5000, 16, kMemTempAlloc));
    // A block that is not on this thread's stack continues as Default.
    EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(s));
    EXPECT_EQ(std::string(50, 't'), std::string(s, 50));
    // The block is freed under the label it was requested with, although ALLOC_DEFAULT holds it;
    // callers need not know that temporary memory was served elsewhere.
    FreeMemory(s, kMemTempAlloc);
}

TEST(MemoryManager, FailedReallocationKeepsTheOldBlock)
{
    MemoryManager& manager = GetMemoryManager();
    const size_t failing = 1 << 20;
    RecordingAllocator fallback(manager.GetAllocator(kMemDefault), failing);
    RecordingAllocator gfx(manager.GetAllocator(kMemTexture), failing);
    // kMemTempOverflow is routed along with Default because temporary blocks that do not fit the
    // stack are taken from that label's allocator. Left out, the temporary case would get its 1 MB
    // and not fail.
    LabelRoute route({ kMemDefault, kMemTempOverflow }, &fallback);
    LabelRoute routeGfx({ kMemTexture }, &gfx);
    NerraTest::LogCapture log;
    // The pairs cover a block staying in its heap, one moving to another heap, a temporary block
    // staying temporary, and a Default block reallocated as temporary.
    const struct { MemoryLabel label; MemoryLabel reallocateAs; } cases[] = {
        { kMemTexture, kMemTexture }, { kMemTexture, kMemDefault }, { kMemTempAlloc, kMemTempAlloc },
        { kMemDefault, kMemTempAlloc },
    };
    for (const auto& c : cases)
    {
        char* p = static_cast<char*>(AllocateMemory(300, c.label));
        std::memset(p, 'k', 300);
        // As with realloc, a null answer leaves the caller owning p, so its 300 bytes must be
        // intact and it is still freed below.
        EXPECT_EQ(nullptr, ReallocateMemory(p, failing, 16, c.reallocateAs, kAllocateOptionMayFail));
        EXPECT_EQ(std::string(300, 'k'), std::string(p, 300)) << GetMemoryLabelName(c.label);
        // The contents alone could linger in memory that was already released; the owner lookup
        // shows that the block is still allocated.
        EXPECT_STRNE("none", OwnerName(p));
        FreeMemory(p, c.label);
    }
}

TEST(MemoryManager, TemporaryMemoryWithoutAStackIsServedAsDefault)
{
    // No ThreadInitialize is called here, and that is what leaves this thread without a temporary
    // stack.
    std::thread plain([] {
        BaseAllocator* defaultAllocator = Named("ALLOC_DEFAULT");
        void* p = AllocateMemory(100, kMemTempAlloc);
        ASSERT_NE(nullptr, p);
        EXPECT_TRUE(defaultAllocator->Contains(p));
        void* q = ReallocateMemory(p, 200, 16, kMemTempAlloc);
        EXPECT_TRUE(defaultAllocator->Contains(q));
        FreeMemory(q, kMemTempAlloc);
        EXPECT_FALSE(defaultAllocator->Contains(q));
        // Plain threads allocate through the replaced operators too.
        std::vector<int> numbers(1000, 3);
        EXPECT_STREQ("IOS new_delete", OwnerName(numbers.data()));
    });
    plain.join();
}

TEST(MemoryManager, EngineThreadsOverflowTheirStack)
{
    OnEngineThread([] {
        TLSAllocator<StackAllocator>* temporary = GetMemoryManager().GetTemporaryAllocator();
        StackAllocator* stack = temporary->GetCurrentAllocator();
        ASSERT_NE(nullptr, stack);
        EXPECT_EQ(MemoryManager::kThreadStackSize, stack->GetReservedBytes());
        std::vector<void*> blocks;
        // Together the blocks ask for 100000 bytes, more than the stack's own memory holds, so the
        // first lies inside it and the last has to come from the overflow heap.
        for (int i = 0; i < 10; ++i)
            blocks.push_back(AllocateMemory(10000, kMemTempAlloc));
        EXPECT_TRUE(stack->InBlock(blocks.front()));
        EXPECT_FALSE(stack->InBlock(blocks.back()));
        // InBlock speaks only for the stack's own memory, whereas ownership covers the overflow
        // blocks too: wherever they came from, ALLOC_TEMP_THREAD answers for them.
        for (void* p : blocks)
            EXPECT_STREQ("ALLOC_TEMP_THREAD", OwnerName(p));
        // The count takes in stack and overflow blocks alike and holds just the requested sizes,
        // 10 times 10000.
        EXPECT_EQ(100000u, stack->GetUsedBytes());
        // The oldest goes first, the reverse of stack order, so until the last release there is
        // still a live block on top.
        for (void* p : blocks)
            FreeMemory(p, kMemTempAlloc);
        EXPECT_EQ(0u, stack->GetUsedBytes());
        EXPECT_EQ(nullptr, stack->GetTop());
    });
}

TEST(MemoryManager, TemporaryMemoryStartsRightAfterTheTopWhateverChangedIt)
{
    // The entry points' inline path and the stack's own operations take turns on one stack.
    OnEngineThread([] {
        StackAllocator* stack = GetMemoryManager().GetTemporaryAllocator()->GetCurrentAllocator();
        ASSERT_NE(nullptr, stack);
        // Filling the whole block at once makes an overlap visible: a later block placed too low
        // would overwrite the letters of an earlier one.
        auto allocate = [](size_t size, char fill) {
            char* p = static_cast<char*>(AllocateMemory(size, kMemTempAlloc));
            std::memset(p, fill, size);
            return p;
        };
        char* a = allocate(1000, 'a');
        // A shrunk top gives its tail back to the next allocation.
        ASSERT_EQ(a, ReallocateMemory(a, 100, 16, kMemTempAlloc));
        char* b = allocate(16, 'b');
        EXPECT_TRUE(stack->InBlock(b));
        // Block a was cut from 1000 to 100 bytes, so b has to start within the 900 bytes given
        // back.
        EXPECT_LT(b, a + 1000);
        // A top grown in place pushes the next allocation past its new end.
        ASSERT_EQ(b, ReallocateMemory(b, 3000, 16, kMemTempAlloc));
        std::memset(b, 'b', 3000);
        char* c = allocate(64, 'c');
        // Had the next position been worked out from the 16 bytes b started with, c would lie
        // inside b and its letters would spoil the check of b below.
        EXPECT_GE(c, b + 3000);
        EXPECT_EQ(std::string(3000, 'b'), std::string(b, 3000));
        EXPECT_EQ(std::string(100, 'a'), std::string(a, 100));
        // Above an overflow top everything overflows; once it is gone the block serves again.
        char* overflow = allocate(MemoryManager::kThreadStackSize, 'o');
        // There is room for 32 bytes in the stack's memory, as d shows later, but the current top
        // lies outside it, so this block has to overflow as well.
        char* above = allocate(32, 'x');
        EXPECT_FALSE(stack->InBlock(overflow));
        EXPECT_FALSE(stack->InBlock(above));
        // The lower of the two overflow blocks is released first; c is the top again once both are
        // gone.
        FreeMemory(overflow, kMemTempAlloc);
        FreeMemory(above, kMemTempAlloc);
        EXPECT_EQ(c, stack->GetTop());
        char* d = allocate(32, 'd');
        EXPECT_TRUE(stack->InBlock(d));
        EXPECT_GE(d, c + 64);
        // Released out of order by the inline path, everything unwinds with the last release.
        for (char* p : { b, d, a, c })
            FreeMemory(p, kMemTempAlloc);
        // The blocks were stacked as a, b, c, d. Releasing b leaves d on top, releasing d brings
        // the top down to c, and releasing a changes nothing there. When c goes last, b and a
        // beneath it are already free, so the stack empties in one go.
        EXPECT_EQ(nullptr, stack->GetTop());
        EXPECT_EQ(0u, stack->GetUsedBytes());
        // The first block after the stack has emptied starts where a did, which shows that no
        // space was lost along the way.
        EXPECT_EQ(a, AllocateMemory(16, kMemTempAlloc));
        FreeMemory(a, kMemTempAlloc);
    });
}

TEST(MemoryManager, TemporaryRequestsTooLargeToCountAnswerNull)
{
    OnEngineThread([] {
        StackAllocator* stack = GetMemoryManager().GetTemporaryAllocator()->GetCurrentAllocator();
        ASSERT_NE(nullptr, stack);
        // The top block inside the stack and the top block of the overflow heap.
        char* inside = static_cast<char*>(AllocateMemory(64, kMemTempAlloc));
        std::memset(inside, 'i', 64);
        // A request for the full stack size cannot fit beside the first block. It becomes an
        // overflow top, and the 64 bytes after it overflow too.
        void* filler = AllocateMemory(MemoryManager::kThreadStackSize, kMemTempAlloc);
        char* overflow = static_cast<char*>(AllocateMemory(64, kMemTempAlloc));
        std::memset(overflow, 'o', 64);
        ASSERT_TRUE(stack->InBlock(inside));
        ASSERT_FALSE(stack->InBlock(overflow));
        const size_t used = stack->GetUsedBytes();
        for (size_t below = 1; below <= 64; ++below)
        {
            // Adding a header or rounding up for alignment would carry these sizes past SIZE_MAX
            // and back to a small number, and a tiny block would then be handed out for a huge
            // request. Trying 64 neighbouring sizes with three alignments covers different amounts
            // of padding.
            const size_t size = SIZE_MAX - below;
            for (int align : { 16, 64, 4096 })
            {
                EXPECT_EQ(nullptr, AllocateMemoryWithOptions(size, align, kMemTempAlloc, kAllocateOptionMayFail))
                    << below << " below the largest size, aligned " << align;
                EXPECT_EQ(nullptr, ReallocateMemory(overflow, size, align, kMemTempAlloc, kAllocateOptionMayFail))
                    << below;
            }
        }
        // A refused request must leave no trace: count, top and contents are what they were before
        // the loop.
        EXPECT_EQ(used, stack->GetUsedBytes());
        EXPECT_EQ(overflow, stack->GetTop());
        EXPECT_EQ(std::string(64, 'o'), std::string(overflow, 64));
        FreeMemory(overflow, kMemTempAlloc);
        FreeMemory(filler, kMemTempAlloc);
        // With both overflow blocks gone the top lies inside the stack's memory, so the same sizes
        // are now tried on a block that could grow in place. An end address that wrapped around
        // would look as if it fitted.
        ASSERT_EQ(inside, stack->GetTop());
        for (size_t below = 1; below <= 64; ++below)
            EXPECT_EQ(nullptr, ReallocateMemory(inside, SIZE_MAX - below, 16, kMemTempAlloc, kAllocateOptionMayFail))
                << below;
        // A negative count turned into a size is refused the same way.
        const long count = -3;
        // With a 4-byte int, size_t(-3) * 4 wraps to SIZE_MAX - 11, which is one of the sizes
        // already tried above.
        EXPECT_EQ(nullptr, AllocateMemoryWithOptions(size_t(count) * sizeof(int), 16, kMemTempAlloc,
            kAllocateOptionMayFail));
        EXPECT_EQ(inside, stack->GetTop());
        EXPECT_EQ(std::string(64, 'i'), std::string(inside, 64));
        FreeMemory(inside, kMemTempAlloc);
        EXPECT_EQ(0u, stack->GetUsedBytes());
    });
}

TEST(MemoryManager, TemporaryBlocksFreedOnAnotherThreadReachTheirOwner)
{
    // The engine thread allocates blocks in its stack and in overflow blocks, hands them over,
    // and later sees them released through its own stack.
    Handoff handoff;
    // This thread reads blocks and ownerStack only after Wait(1), and the owner signals that step
    // after its last write to them, so they need no lock of their own.
    std::vector<char*> blocks;
    StackAllocator* ownerStack = nullptr;
    BaseAllocator* overflowHeap = GetMemoryManager().GetAllocator(kMemTempOverflow);
    std::thread owner([&] {
        GetMemoryManager().ThreadInitialize(0);
        ownerStack = GetMemoryManager().GetTemporaryAllocator()->GetCurrentAllocator();
        for (int i = 0; i < 8; ++i)
        {
            // Eight blocks make 96000 bytes, more than the stack's memory holds, so the last is an
            // overflow block. Each carries its own letter, from a to h.
            char* p = static_cast<char*>(AllocateMemory(12000, kMemTempAlloc));
            std::memset(p, 'a' + i, 12000);
            blocks.push_back(p);
        }
        handoff.Signal(1);
        // The owner has to stay until its blocks were read, moved and released by the other
        // thread; a cleanup before that would take the stack from under them.
        handoff.Wait(2);
        // Releases handed back by the other thread are done on this thread's next call.
        FreeMemory(AllocateMemory(16, kMemTempAlloc), kMemTempAlloc);
        EXPECT_EQ(0u, ownerStack->GetUsedBytes());
        EXPECT_EQ(nullptr, ownerStack->GetTop());
        GetMemoryManager().ThreadCleanup();
        handoff.Signal(3);
    });
    handoff.Wait(1);
    ASSERT_FALSE(ownerStack->InBlock(blocks.back()));
    // Only the last byte of each block is read, the one that a neighbour placed too close would
    // have overwritten.
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_EQ(char('a' + i), blocks[i][11999]);
    // Reallocated here: moved into a Default block with the contents.
    char* moved = static_cast<char*>(ReallocateMemory(blocks[2], 20000, 16, kMemTempAlloc));
    EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(moved));
    // Index 2 was filled with c. All 12000 old bytes must be there; the 8000 added ones have no
    // defined contents.
    EXPECT_EQ(std::string(12000, 'c'), std::string(moved, 12000));
    // This one starts as an overflow block and shrinks, so only the first 100 of its 12000 letters
    // are kept.
    char* movedOverflow = static_cast<char*>(ReallocateMemory(blocks[7], 100, 16, kMemTempAlloc));
    EXPECT_EQ(std::string(100, 'h'), std::string(movedOverflow, 100));
    // Read after the two moves, so that the releases below are the only thing that could change
    // it.
    const size_t overflowUsed = overflowHeap->GetUsedBytes();
    // Blocks 2 and 7 were already released by their reallocation, and freeing them again would be
    // a double free. The alternating label shows that the wrong one, kMemDefault, also leads back
    // to the owner.
    for (size_t i = 0; i < blocks.size(); ++i)
        if (i != 2 && i != 7)
            FreeMemory(blocks[i], i % 2 ? kMemTempAlloc : kMemDefault);
    // Nothing was given to the system heap; the owner still holds the overflow blocks.
    EXPECT_EQ(overflowUsed, overflowHeap->GetUsedBytes());
    handoff.Signal(2);
    handoff.Wait(3);
    owner.join();
    // These two can be freed after the owner thread has ended, because the reallocation took them
    // out of its stack.
    FreeMemory(moved, kMemTempAlloc);
    FreeMemory(movedOverflow, kMemTempAlloc);
}

TEST(MemoryManager, ManyThreadsAllocateThroughTheManager)
{
    // Mismatches are added up here and checked once after the joins.
    std::atomic<int> faults{ 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back([t, &faults] {
            // Even threads get a stack of their own, while odd ones have their temporary memory
            // served by Default, so both kinds press on the shared heaps at the same time.
            const bool engine = t % 2 == 0;
            if (engine)
                GetMemoryManager().ThreadInitialize(0);
            const MemoryLabel labels[] = { kMemDefault, kMemTexture, kMemBaseObject, kMemTempAlloc, kMemStaticString };
            std::map<int, std::string> texts;
            for (int i = 0; i < 2000; ++i)
            {
                const MemoryLabel label = labels[i % 5];
                // The remainder runs from 0 to 2999, so sizes lie between 1 and 3000 and are never
                // zero.
                const size_t size = 1 + size_t((i * 37 + t) % 3000);
                char* p = static_cast<char*>(AllocateMemory(size, label));
                // Each thread writes its own number, so a block handed to two threads at once
                // shows up as a foreign byte.
                std::memset(p, char(t), size);
                // Only 50 keys are in use, so strings of 0 to 199 characters keep replacing older
                // ones and mix operator new and delete into the labelled traffic.
                texts[i % 50] = std::string(size % 200, char('a' + t));
                if (std::string(texts[i % 50]) != std::string(size % 200, char('a' + t)))
                    ++faults;
                p = static_cast<char*>(ReallocateMemory(p, size * 2, 16, label));
                // The check ends at the old size, since the doubled part was never written. A step
                // of 97 samples the block instead of reading every byte.
                for (size_t k = 0; k < size; k += 97)
                    if (p[k] != char(t))
                        ++faults;
                FreeMemory(p, label);
            }
            if (engine)
                GetMemoryManager().ThreadCleanup();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, faults.load());
}

TEST(MemoryManager, APointerAboveFourGigabytesIsOwnedOnlyByItsAllocator)
{
    BaseAllocator* defaultAllocator = Named("ALLOC_DEFAULT");
    // A block, and a fixed mapping 4 GB multiples away whose addresses share its low 32 bits.
    char* block = static_cast<char*>(AllocateMemory(64, kMemDefault));
    ASSERT_TRUE(defaultAllocator->Contains(block));
    char* alias = nullptr;
    void* page = MAP_FAILED;
    const uintptr_t pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
    // Far enough to leave the sanitizer's allocator region when it is there.
    std::vector<uintptr_t> distances;
    // Distances count in units of 4 GB and are tried as 1, 1025, 2049, 4097, 8193, then 2, 1026
    // and so on: 35 candidates, each in both directions.
    for (uintptr_t k = 1; k < 8; ++k)
        for (uintptr_t far : { uintptr_t(0), uintptr_t(1024), uintptr_t(2048), uintptr_t(4096), uintptr_t(8192) })
            distances.push_back(far + k);
    for (uintptr_t k : distances)
    {
        if (page != MAP_FAILED)
            break;
        for (int sign : { 1, -1 })
        {
            // Shifting by 32 leaves the low half of the address untouched. A sign of -1 becomes
            // the largest unsigned value, and multiplying by it modulo the word size amounts to a
            // subtraction.
            const uintptr_t address = reinterpret_cast<uintptr_t>(block) + uintptr_t(sign) * (k << 32);
            // A fixed mapping has to begin on a page boundary, so the address is rounded down;
            // alias keeps the block's offset within that page.
            void* wanted = reinterpret_cast<void*>(address & ~(pageSize - 1));
            if (address < (uintptr_t(1) << 47) && address > (uintptr_t(0x1000'8000'0000)))
            {
                // MAP_FIXED_NOREPLACE fails if something is already mapped there, where MAP_FIXED
                // would silently replace it. A kernel that does not know the flag takes the
                // address as a mere hint, so the result is still compared with the wanted page.
                page = mmap(wanted, pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
                if (page == wanted)
                {
                    alias = reinterpret_cast<char*>(address);
                    break;
                }
                if (page != MAP_FAILED)
                    munmap(page, pageSize);
                // The outer loop stops once page holds a mapping, so a rejected one has to be
                // reset for the search to go on.
                page = MAP_FAILED;
            }
        }
    }
    ASSERT_NE(nullptr, alias) << "no room for a fixed mapping";
    // The test depends on this: with equal low halves, a lookup that kept only 32 bits of an
    // address would take alias for the block.
    EXPECT_EQ(uint32_t(reinterpret_cast<uintptr_t>(block)), uint32_t(reinterpret_cast<uintptr_t>(alias)));
    EXPECT_STREQ("none", OwnerName(alias));
    EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(block));
    munmap(page, pageSize);
    FreeMemory(block, kMemDefault);
}

TEST(MemoryManager, ExternalAllocationsAreRegisteredOnce)
{
    char texture[64];
    char owner[8];
    // The size is only recorded, not checked against the memory, so 4096 may stand for a 64-byte
    // local array.
    RegisterExternalAllocation(texture, 4096, owner, "GfxDevice.cpp", 10);
    size_t size = 0;
    void* recordedOwner = nullptr;
    ASSERT_TRUE(GetExternalAllocation(texture, size, recordedOwner));
    EXPECT_EQ(4096u, size);
    EXPECT_EQ(owner, recordedOwner);
    {
        NerraTest::LogCapture log;
        // A second registration of the same address is reported and then dropped; the 4096 bytes
        // of the first are still on record afterwards.
        RegisterExternalAllocation(texture, 128, nullptr, "Other.cpp", 20);
        char expected[256];
        snprintf(expected, sizeof(expected),
            "allocation 0x%p already registered @ GfxDevice.cpp:l10 size 4096; now calling from Other.cpp:l20 size 128?",
            static_cast<void*>(texture));
        EXPECT_TRUE(log.HasError(expected));
    }
    ASSERT_TRUE(GetExternalAllocation(texture, size, recordedOwner));
    EXPECT_EQ(4096u, size);
    UnregisterExternalAllocation(texture);
    EXPECT_FALSE(GetExternalAllocation(texture, size, recordedOwner));
    // Without an owner the block owns itself.
    RegisterExternalAllocation(owner, 8, nullptr, "GfxDevice.cpp", 30);
    ASSERT_TRUE(GetExternalAllocation(owner, size, recordedOwner));
    EXPECT_EQ(static_cast<void*>(owner), recordedOwner);
    UnregisterExternalAllocation(owner);
    UnregisterExternalAllocation(nullptr);
}

TEST(MemoryManager, OverviewListsTheAllocatorsInOrder)
{
    std::string overview;
    GetMemoryManager().PrintMemoryOverview(overview);
    ASSERT_EQ(0u, overview.find("Memory overview\n\n\n[ ALLOC_DEFAULT ] used: "));
    size_t at = 0;
    for (const char* name : { "ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER" })
    {
        // Each search begins just behind the previous hit, so the loop proves the order of the
        // allocators as well as their presence.
        const size_t found = overview.find(std::string("\n[ ") + name + " ] used: ", at);
        ASSERT_NE(std::string::npos, found) << name;
        at = found + 1;
    }
    EXPECT_NE(std::string::npos, overview.find("B | peak: "));
    EXPECT_NE(std::string::npos, overview.find("B | reserved: "));
    EXPECT_EQ("B \n", overview.substr(overview.size() - 3));
}

TEST(MemoryManager, AnInactiveManagerServesEverythingFromTheBootstrapHeap)
{
    // A manager before its allocators exist.
    auto manager = std::make_unique<MemoryManager>();
    // This is a separate object from the live manager, so its methods are called directly; the
    // free functions would reach the live one.
    EXPECT_FALSE(manager->IsActive());
    BaseAllocator* bootstrap = manager->GetBootstrapAllocator();
    EXPECT_STREQ("ALLOC_FALLBACK", bootstrap->GetName());
    void* temporary = manager->Allocate(100, 16, kMemTempAlloc);
    void* texture = manager->Allocate(100, 16, kMemTexture);
    EXPECT_TRUE(bootstrap->Contains(temporary));
    EXPECT_TRUE(bootstrap->Contains(texture));
    void* grown = manager->Reallocate(texture, 5000, 16, kMemTexture);
    EXPECT_TRUE(bootstrap->Contains(grown));
    // Both blocks are released under labels they were not allocated with, and the bootstrap heap
    // has to take them back all the same.
    manager->Deallocate(temporary, kMemDefault);
    manager->Deallocate(grown, kMemNewDelete);
    // The count can be compared with zero because this manager's bootstrap heap has served nobody
    // but this test.
    EXPECT_EQ(0u, bootstrap->GetUsedBytes());
    // Memory that nothing owns is left alone while inactive.
    int stranger = 0;
    // An active manager passes unowned memory to the system heap, which would be fatal for the
    // address of a local variable. The inactive one must simply do nothing.
    manager->Deallocate(&stranger, kMemDefault);
}

TEST(MemoryManagerDeathTest, AfterTheFinalCleanupTheBootstrapHeapServes)
{
    // In this style the test program is started afresh for the child process, which alone goes
    // through the shutdown; the manager of the other tests stays active.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failed expectations in the child would not count in the parent, so each check is folded into
    // ok and leaves as the exit code. The final count is above zero because text, too long for the
    // string's inner buffer, still holds its characters in the bootstrap heap. The blocks taken
    // before the shutdown are freed after it, when their allocators are gone, and that must not
    // crash.
    EXPECT_EXIT(
        {
            MemoryManager& manager = GetMemoryManager();
            void* before = AllocateMemory(100, kMemDefault);
            void* temporary = AllocateMemory(100, kMemTempAlloc);
            manager.EndOfFrame(true);
            manager.ThreadCleanup();
            bool ok = !manager.IsActive() && manager.GetAllocatorCount() == 0;
            ok = ok && manager.GetAllocator(kMemTexture) == manager.GetBootstrapAllocator();
            void* after = AllocateMemory(100, kMemTempAlloc);
            ok = ok && after != nullptr && manager.GetBootstrapAllocator()->Contains(after);
            std::string text(1000, 'n');
            ok = ok && manager.GetBootstrapAllocator()->Contains(text.data());
            FreeMemory(before, kMemDefault);
            FreeMemory(temporary, kMemTempAlloc);
            FreeMemory(after, kMemDefault);
            ok = ok && manager.GetBootstrapAllocator()->GetUsedBytes() > 0;
            // Leaves at once: what the destroyed allocators held is not released on purpose.
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MemoryManagerDeathTest, AThreadStillAttachedAtTheFinalCleanupIsServedByTheBootstrapHeap)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Steps 1 to 5 keep the two threads strictly in turn: attach, shut down, allocate, free on the
    // other side, then allocate and free on the attached thread. usedBefore is read after the
    // shutdown, so the later comparisons see only the blocks of this test. The stack is still
    // queried after the shutdown, so it has to outlive it while its thread is attached.
    EXPECT_EXIT(
        {
            MemoryManager& manager = GetMemoryManager();
            BaseAllocator* bootstrap = manager.GetBootstrapAllocator();
            Handoff handoff;
            StackAllocator* stack = nullptr;
            void* after = nullptr;
            std::thread engine([&] {
                manager.ThreadInitialize(0);
                stack = manager.GetTemporaryAllocator()->GetCurrentAllocator();
                handoff.Signal(1);
                // Without this wait the next allocation could still be served by the active
                // manager, and the case under test would not arise.
                handoff.Wait(2);
                // Still attached to its stack, but the manager has gone.
                after = AllocateMemory(100, kMemTempAlloc);
                handoff.Signal(3);
                handoff.Wait(4);
                // This pair must leave nothing behind: the other thread then finds the bootstrap
                // count unchanged and the stack with zero bytes in use.
                FreeMemory(AllocateMemory(16, kMemTempAlloc), kMemTempAlloc);
                handoff.Signal(5);
            });
            handoff.Wait(1);
            bool ok = stack != nullptr;
            manager.EndOfFrame(true);
            manager.ThreadCleanup();
            ok = ok && !manager.IsActive();
            const size_t usedBefore = bootstrap->GetUsedBytes();
            handoff.Signal(2);
            handoff.Wait(3);
            ok = ok && after != nullptr && bootstrap->Contains(after) && !stack->InBlock(after);
            ok = ok && bootstrap->GetUsedBytes() > usedBefore;
            // Freed on this thread, by the bootstrap heap that holds it.
            FreeMemory(after, kMemTempAlloc);
            ok = ok && bootstrap->GetUsedBytes() == usedBefore;
            handoff.Signal(4);
            handoff.Wait(5);
            ok = ok && bootstrap->GetUsedBytes() == usedBefore && stack->GetUsedBytes() == 0;
            engine.join();
            // Leaves at once: what the destroyed allocators held is not released on purpose.
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MemoryManager, EngineThreadsGetAndReleaseTheirStack)
{
    // The thread only records what it saw, and the test checks the fields after WaitForExit, when
    // nobody writes to them any more.
    struct Probe
    {
        bool hadStack = false;
        size_t reserved = 0;
        bool temporaryOnStack = false;
    } probe;
    TLSAllocator<StackAllocator>* temporary = GetMemoryManager().GetTemporaryAllocator();
    const size_t reservedBefore = temporary->GetReservedBytes();
    Thread thread;
    // The function calls neither ThreadInitialize nor ThreadCleanup, so a stack found inside it
    // must have been set up by Thread itself.
    ASSERT_TRUE(thread.Run(
        [](void* data) -> void* {
            Probe& p = *static_cast<Probe*>(data);
            StackAllocator* stack = GetMemoryManager().GetTemporaryAllocator()->GetCurrentAllocator();
            p.hadStack = stack != nullptr;
            p.reserved = stack != nullptr ? stack->GetReservedBytes() : 0;
            void* scratch = AllocateMemory(256, kMemTempAlloc);
            p.temporaryOnStack = stack != nullptr && stack->InBlock(scratch);
            FreeMemory(scratch, kMemTempAlloc);
            return nullptr;
        },
        &probe));
    thread.WaitForExit();
    EXPECT_TRUE(probe.hadStack);
    EXPECT_EQ(MemoryManager::kThreadStackSize, probe.reserved);
    EXPECT_TRUE(probe.temporaryOnStack);
    // The temporary allocator's reserve is back at its reading from before the start, so the ended
    // thread's stack was given back.
    EXPECT_EQ(reservedBefore, temporary->GetReservedBytes());
}
