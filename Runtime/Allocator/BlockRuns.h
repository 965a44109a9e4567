#pragma once
// Runs of equal small blocks carved from one larger low-level block. A run keeps the blocks
// released back to it in a list linked through their first word and carves the rest in order;
// the runs of a class with blocks left are kept in a list. The owner serialises the calls of each
// class (one lock per class) and frees a run once all its blocks are back.

#include <cstddef>
#include <cstdint>

class BlockRuns
{
public:
    // Bytes taken from the low-level heap per run, and the largest block carved.
    static constexpr size_t kRunBytes = 64 * 1024;
    static constexpr size_t kMaxBlockBytes = 1024;
    // Block sizes are 16-byte steps: class c holds (c + 1) * 16 bytes.
    static constexpr int kClassCount = int(kMaxBlockBytes / 16);

    struct Run
    {
        Run* next;
        Run* previous;
        void* released;
        uint32_t blockBytes;
        uint32_t blockCount;
        // Blocks carved so far, and blocks out of the run (in use or held by a thread).
        uint32_t carved;
        uint32_t out;
        int sizeClass;
    };
    // Blocks start this far into a run, so they keep the run's 16-byte alignment.
    static constexpr size_t kHeaderBytes = (sizeof(Run) + 15) & ~size_t(15);

    static size_t BlockBytes(int sizeClass) { return size_t(sizeClass + 1) * 16; }

    // Lays a run out in memory of kRunBytes.
    Run* Start(void* memory, int sizeClass)
    {
        Run* run = static_cast<Run*>(memory);
        run->next = run->previous = nullptr;
        run->released = nullptr;
        run->blockBytes = uint32_t(BlockBytes(sizeClass));
        run->blockCount = uint32_t((kRunBytes - kHeaderBytes) / run->blockBytes);
        run->carved = 0;
        run->out = 0;
        run->sizeClass = sizeClass;
        Link(run);
        return run;
    }

    // A run of the class with blocks left, or null.
    Run* Available(int sizeClass) const { return m_Available[sizeClass]; }

    // Takes up to count blocks of the run into blocks; answers how many. A run left empty leaves
    // the list of available runs.
    size_t Take(Run* run, void** blocks, size_t count)
    {
        size_t taken = 0;
        while (taken < count && run->released != nullptr)
        {
            void* block = run->released;
            run->released = *static_cast<void**>(block);
            blocks[taken++] = block;
        }
        char* const base = reinterpret_cast<char*>(run) + kHeaderBytes;
        while (taken < count && run->carved < run->blockCount)
            blocks[taken++] = base + size_t(run->carved++) * run->blockBytes;
        run->out += uint32_t(taken);
        if (run->released == nullptr && run->carved == run->blockCount)
            Unlink(run);
        return taken;
    }

    // Gives a block back to its run; answers the run when it has every block back (unlinked, for
    // the caller to free), else null.
    Run* Give(void* block, size_t offset)
    {
        Run* run = reinterpret_cast<Run*>(static_cast<char*>(block) - offset);
        const bool wasFull = run->released == nullptr && run->carved == run->blockCount;
        *static_cast<void**>(block) = run->released;
        run->released = block;
        --run->out;
        if (wasFull)
            Link(run);
        if (run->out != 0)
            return nullptr;
        Unlink(run);
        return run;
    }

    static size_t OffsetIn(const Run* run, const void* block)
    {
        return size_t(static_cast<const char*>(block) - reinterpret_cast<const char*>(run));
    }

private:
    void Link(Run* run)
    {
        Run*& head = m_Available[run->sizeClass];
        run->previous = nullptr;
        run->next = head;
        if (head != nullptr)
            head->previous = run;
        head = run;
    }
    void Unlink(Run* run)
    {
        if (run->previous != nullptr)
            run->previous->next = run->next;
        else
            m_Available[run->sizeClass] = run->next;
        if (run->next != nullptr)
            run->next->previous = run->previous;
        run->next = run->previous = nullptr;
    }

    Run* m_Available[kClassCount] = {};
};
