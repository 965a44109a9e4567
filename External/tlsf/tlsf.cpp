/*
 * Cuts one memory area into blocks laid end to end and keeps the free ones in lists by size range,
 * with two levels of bitmaps showing which lists hold something. An allocation rounds its size up,
 * takes the head of a list whose blocks surely fit and gives the unused tail back; a free joins
 * the block with free neighbours before listing it. The size word both locates the next block and
 * selects the list, so a free block must leave its list before its size changes and be inserted
 * only once the size is final.
 */
#include "External/tlsf/tlsf.h"

#include <cstdint>
#include <cstring>

namespace
{
    constexpr int kAlignLog2 = 3;
    constexpr size_t kAlign = size_t(1) << kAlignLog2;
    constexpr int kSecondLevelLog2 = 5;
    constexpr int kSecondLevelCount = 1 << kSecondLevelLog2;
    // Sizes below this share the first first-level list, in steps of kAlign.
    constexpr int kFirstLevelShift = kSecondLevelLog2 + kAlignLog2;
    constexpr size_t kSmallBlockSize = size_t(1) << kFirstLevelShift;
    constexpr int kFirstLevelMax = 40;
    // Row 0 takes the sizes below 256 and rows 1 to 32 the powers of two from 2^8 to 2^39, which
    // makes 33 rows.
    constexpr int kFirstLevelCount = kFirstLevelMax - kFirstLevelShift + 1;

    constexpr size_t kFreeBit = 1;
    constexpr size_t kPrevFreeBit = 2;
    // Sizes are multiples of 8, which leaves the low three bits of the size word for the flags.
    constexpr size_t kSizeMask = ~size_t(7);

    // A block starts with the link to the previous block (valid only while that one is free) and
    // its size word; the payload starts after them. Free blocks keep their list links in the payload.
    // The last word of a payload is the next block's previous link.
    struct Block
    {
        Block* prevPhysical;
        size_t size;
        Block* nextFree;
        Block* prevFree;
    };

    constexpr size_t kPayloadOffset = offsetof(Block, nextFree);
    // A free payload must hold two list links and the successor's previous link, 24 bytes with
    // 8-byte pointers.
    constexpr size_t kMinimumBlockSize = sizeof(Block) - sizeof(Block*);
    constexpr size_t kMaximumBlockSize = size_t(1) << kFirstLevelMax;
    // Each block costs its size word; the previous link lives in the preceding payload.
    constexpr size_t kBlockOverhead = sizeof(size_t);

    size_t SizeOf(const Block* b) { return b->size & kSizeMask; }
    bool IsFree(const Block* b) { return (b->size & kFreeBit) != 0; }
    bool IsPrevFree(const Block* b) { return (b->size & kPrevFreeBit) != 0; }
    // Keeps the flags already in the word; size must be a multiple of 8 or it would spill into
    // them.
    void SetSize(Block* b, size_t size) { b->size = size | (b->size & ~kSizeMask); }
    bool IsLast(const Block* b) { return SizeOf(b) == 0; }

    void* PayloadOf(Block* b) { return reinterpret_cast<char*>(b) + kPayloadOffset; }
    Block* BlockOf(const void* ptr) { return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(ptr)) - kPayloadOffset); }
    // Steps back one word from the payload's end because the successor's prevPhysical overlaps it.
    // A block at 1000 with 64 bytes has its payload at 1016 to 1080, so the next block starts at
    // 1072.
    Block* NextOf(Block* b) { return reinterpret_cast<Block*>(static_cast<char*>(PayloadOf(b)) + SizeOf(b) - sizeof(Block*)); }

    // Marks b free or used in its own word and in its successor's previous-free bit.
    void MarkFree(Block* b)
    {
        Block* next = NextOf(b);
        // This lands in b's own last payload word, so b's size must be final and its contents no
        // longer needed.
        next->prevPhysical = b;
        next->size |= kPrevFreeBit;
        b->size |= kFreeBit;
    }

    void MarkUsed(Block* b)
    {
        // With the bit cleared, the successor's prevPhysical counts as payload that the owner of b
        // may overwrite.
        NextOf(b)->size &= ~kPrevFreeBit;
        b->size &= ~kFreeBit;
    }

    // Both bit scans need a nonzero v, since the builtins are undefined for 0.
    int HighestBit(size_t v) { return 63 - __builtin_clzll(v); }
    int LowestBit(uint32_t v) { return __builtin_ctz(v); }

    // Gives the list a block of this size belongs to. For 1000 the highest bit is 9, so fl is 9 -
    // 7 = 2, and 1000 >> 4 = 62 with the leading bit removed gives sl 30, the list for 992 to
    // 1007.
    void Mapping(size_t size, int& fl, int& sl)
    {
        if (size < kSmallBlockSize)
        {
            fl = 0;
            sl = int(size / (kSmallBlockSize / kSecondLevelCount));
        }
        else
        {
            const int bit = HighestBit(size);
            sl = int(size >> (bit - kSecondLevelLog2)) ^ kSecondLevelCount;
            fl = bit - (kFirstLevelShift - 1);
        }
    }

    // The list whose every block can hold size.
    void MappingSearch(size_t size, int& fl, int& sl)
    {
        // Rounds up to the next list boundary, because a list may also hold blocks smaller than
        // size. 1000 becomes 1015 and maps to sl 31, whose blocks start at 1008. Small lists hold
        // one size each and need no rounding.
        if (size >= kSmallBlockSize)
            size += (size_t(1) << (HighestBit(size) - kSecondLevelLog2)) - 1;
        Mapping(size, fl, sl);
    }

    size_t AdjustRequest(size_t size)
    {
        // Testing the limit before rounding keeps the addition from wrapping. 0 means the request
        // cannot be served; otherwise 1 becomes 24 and 25 becomes 32.
        if (size == 0 || size > kMaximumBlockSize)
            return 0;
        size = (size + kAlign - 1) & ~(kAlign - 1);
        return size < kMinimumBlockSize ? kMinimumBlockSize : size;
    }
}

struct tlsf_control
{
    // Bit fl is set exactly while secondLevelBitmap[fl] is nonzero, and bit sl there exactly while
    // lists[fl][sl] has a head. FindSuitable relies on this to use a list head without testing it.
    uint64_t firstLevelBitmap;
    uint32_t secondLevelBitmap[kFirstLevelCount];
    Block* lists[kFirstLevelCount][kSecondLevelCount];
    char* poolStart;
    char* poolEnd;
};

namespace
{
    void RemoveFree(tlsf_control* c, Block* b, int fl, int sl)
    {
        Block* prev = b->prevFree;
        Block* next = b->nextFree;
        if (next != nullptr)
            next->prevFree = prev;
        if (prev != nullptr)
            prev->nextFree = next;
        if (c->lists[fl][sl] == b)
        {
            c->lists[fl][sl] = next;
            if (next == nullptr)
            {
                c->secondLevelBitmap[fl] &= ~(1u << sl);
                if (c->secondLevelBitmap[fl] == 0)
                    c->firstLevelBitmap &= ~(uint64_t(1) << fl);
            }
        }
    }

    void InsertFree(tlsf_control* c, Block* b, int fl, int sl)
    {
        Block* head = c->lists[fl][sl];
        b->nextFree = head;
        b->prevFree = nullptr;
        if (head != nullptr)
            head->prevFree = b;
        c->lists[fl][sl] = b;
        c->firstLevelBitmap |= uint64_t(1) << fl;
        c->secondLevelBitmap[fl] |= 1u << sl;
    }

    void Remove(tlsf_control* c, Block* b)
    {
        int fl, sl;
        // The list is recomputed from the current size, so this must run before a merge changes
        // it.
        Mapping(SizeOf(b), fl, sl);
        RemoveFree(c, b, fl, sl);
    }

    void Insert(tlsf_control* c, Block* b)
    {
        int fl, sl;
        Mapping(SizeOf(b), fl, sl);
        InsertFree(c, b, fl, sl);
    }

    Block* FindSuitable(tlsf_control* c, int fl, int sl)
    {
        if (fl >= kFirstLevelCount)
            return nullptr;
        // Looks first in the same row, at sl and above, then in the lowest nonempty higher row,
        // where even the smallest block is large enough.
        uint32_t slMap = c->secondLevelBitmap[fl] & (~0u << sl);
        if (slMap == 0)
        {
            const uint64_t flMap = c->firstLevelBitmap & (~uint64_t(0) << (fl + 1));
            if (flMap == 0)
                return nullptr;
            fl = __builtin_ctzll(flMap);
            slMap = c->secondLevelBitmap[fl];
        }
        sl = LowestBit(slMap);
        Block* b = c->lists[fl][sl];
        // The block leaves its list but still carries its free bit, which the caller has to clear.
        RemoveFree(c, b, fl, sl);
        return b;
    }

    // Splits the tail beyond size off a block into a new free block when it is big enough.
    Block* SplitTail(Block* b, size_t size)
    {
        const size_t total = SizeOf(b);
        // The tail needs a size word and a minimum payload, 8 + 24 = 32 bytes. Splitting 104 at 64
        // leaves a tail of 104 - 64 - 8 = 32; a smaller remainder stays with b as slack.
        if (total < size + sizeof(Block))
            return nullptr;
        Block* rest = reinterpret_cast<Block*>(static_cast<char*>(PayloadOf(b)) + size - sizeof(Block*));
        // The word holds old payload bytes, and SetSize would keep their low bits as flags.
        rest->size = 0;
        SetSize(rest, total - size - kBlockOverhead);
        SetSize(b, size);
        return rest;
    }

    // Frees the split-off tail, merging it with a free successor.
    void ReleaseTail(tlsf_control* c, Block* rest)
    {
        Block* next = NextOf(rest);
        rest->size &= ~kPrevFreeBit;
        // The closing block is not marked free, so the merge stops at the pool's end.
        if (IsFree(next))
        {
            Remove(c, next);
            SetSize(rest, SizeOf(rest) + SizeOf(next) + kBlockOverhead);
        }
        MarkFree(rest);
        Insert(c, rest);
    }

    Block* MergeWithNext(tlsf_control* c, Block* b)
    {
        // Leaves the flags and the new successor's previous link alone; the caller must follow
        // with MarkFree or MarkUsed.
        Block* next = NextOf(b);
        if (!IsLast(next) && IsFree(next))
        {
            Remove(c, next);
            SetSize(b, SizeOf(b) + SizeOf(next) + kBlockOverhead);
        }
        return b;
    }
}

size_t tlsf_overhead()
{
    // Covers up to 7 bytes of alignment, three bookkeeping words and up to 7 bytes lost in
    // rounding the size down, 38 of the 40 bytes added.
    return sizeof(tlsf_control) + kAlign + 2 * sizeof(Block*) + 2 * sizeof(size_t);
}

tlsf_t tlsf_create(void* mem, size_t bytes)
{
    if (mem == nullptr || bytes < tlsf_overhead() + kMinimumBlockSize)
        return nullptr;
    tlsf_control* c = static_cast<tlsf_control*>(mem);
    std::memset(c, 0, sizeof(*c));
    char* area = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(c + 1) + kAlign - 1) & ~(kAlign - 1));
    char* end = static_cast<char*>(mem) + bytes;
    // First block at area, a zero-sized used block at the end closes the pool.
    const size_t size = size_t(end - area - 3 * sizeof(size_t)) & ~(kAlign - 1);
    if (size < kMinimumBlockSize || size > kMaximumBlockSize)
        return nullptr;
    Block* first = reinterpret_cast<Block*>(area);
    first->prevPhysical = nullptr;
    first->size = size;
    Block* last = NextOf(first);
    // Must precede MarkFree, which sets the previous-free bit in this word. With 1024 bytes from
    // area to end, the first block has size 1000 and this one starts at area + 1008.
    last->size = 0;
    MarkFree(first);
    Insert(c, first);
    c->poolStart = area;
    c->poolEnd = reinterpret_cast<char*>(last) + 2 * sizeof(size_t);
    return c;
}

void tlsf_destroy(tlsf_t) {}

void* tlsf_malloc(tlsf_t c, size_t size)
{
    const size_t adjusted = AdjustRequest(size);
    if (adjusted == 0)
        return nullptr;
    int fl, sl;
    MappingSearch(adjusted, fl, sl);
    Block* b = FindSuitable(c, fl, sl);
    if (b == nullptr)
        return nullptr;
    if (Block* rest = SplitTail(b, adjusted))
    {
        // Only b's own bit changes: the block after the tail still has a free predecessor, and
        // ReleaseTail points its link at the tail.
        b->size &= ~kFreeBit;
        ReleaseTail(c, rest);
    }
    else
        MarkUsed(b);
    return PayloadOf(b);
}

void tlsf_free(tlsf_t c, void* ptr)
{
    if (ptr == nullptr)
        return;
    Block* b = BlockOf(ptr);
    // prevPhysical may be read only when this bit is set. One merge on each side is enough, as
    // free blocks are not left adjacent.
    if (IsPrevFree(b))
    {
        Block* prev = b->prevPhysical;
        Remove(c, prev);
        SetSize(prev, SizeOf(prev) + SizeOf(b) + kBlockOverhead);
        b = prev;
    }
    MergeWithNext(c, b);
    MarkFree(b);
    Insert(c, b);
}

void* tlsf_realloc(tlsf_t c, void* ptr, size_t size)
{
    if (ptr == nullptr)
        return tlsf_malloc(c, size);
    if (size == 0)
    {
        tlsf_free(c, ptr);
        return nullptr;
    }
    const size_t adjusted = AdjustRequest(size);
    if (adjusted == 0)
        return nullptr;
    Block* b = BlockOf(ptr);
    const size_t current = SizeOf(b);
    Block* next = NextOf(b);
    // Joining also gains the neighbour's size word: 64 bytes beside a free 40 give 112.
    const size_t combined = current + (IsFree(next) ? SizeOf(next) + kBlockOverhead : 0);
    if (adjusted > current && adjusted > combined)
    {
        void* moved = tlsf_malloc(c, size);
        if (moved == nullptr)
            return nullptr;
        // A move happens only when growing, so the new block has room for all current bytes.
        std::memcpy(moved, ptr, current);
        tlsf_free(c, ptr);
        return moved;
    }
    if (adjusted > current)
    {
        MergeWithNext(c, b);
        // The block after the absorbed neighbour still says its predecessor is free; this clears
        // that before any split.
        MarkUsed(b);
    }
    if (Block* rest = SplitTail(b, adjusted))
    {
        ReleaseTail(c, rest);
    }
    return ptr;
}

size_t tlsf_block_size(void* ptr)
{
    return ptr == nullptr ? 0 : SizeOf(BlockOf(ptr));
}

bool tlsf_pool_contains(tlsf_t c, const void* ptr)
{
    const char* p = static_cast<const char*>(ptr);
    // The range includes the blocks' size words, so true does not mean that ptr is the start of a
    // payload.
    return p >= c->poolStart && p < c->poolEnd;
}

void tlsf_walk_pool(tlsf_t c, tlsf_walker walker, void* user)
{
    Block* b = reinterpret_cast<Block*>(c->poolStart);
    while (!IsLast(b))
    {
        walker(PayloadOf(b), SizeOf(b), !IsFree(b), user);
        // The size is read after the walker returns, so a walker that allocates or frees changes
        // the chain being walked.
        b = NextOf(b);
    }
}

int tlsf_check(tlsf_t c)
{
    int faults = 0;
    // Physical chain: sizes, previous-free bits and no two free neighbours.
    bool prevFree = false;
    Block* prev = nullptr;
    Block* b = reinterpret_cast<Block*>(c->poolStart);
    while (true)
    {
        // A corrupt size can lead outside the pool, so the check ends here, before reading the
        // block.
        if (reinterpret_cast<char*>(b) < c->poolStart || reinterpret_cast<char*>(b) >= c->poolEnd)
            return faults + 1;
        if (IsPrevFree(b) != prevFree)
            ++faults;
        if (prevFree && b->prevPhysical != prev)
            ++faults;
        if (IsLast(b))
            break;
        if (IsFree(b))
        {
            if (prevFree)
                ++faults;
            int fl, sl;
            Mapping(SizeOf(b), fl, sl);
            // Searches the list its size selects, so the check's cost grows with list length.
            Block* listed = c->lists[fl][sl];
            while (listed != nullptr && listed != b)
                listed = listed->nextFree;
            if (listed == nullptr)
                ++faults;
        }
        prevFree = IsFree(b);
        prev = b;
        b = NextOf(b);
    }
    // Free lists against the bitmaps.
    for (int fl = 0; fl < kFirstLevelCount; ++fl)
    {
        const bool flBit = (c->firstLevelBitmap >> fl) & 1u;
        if (flBit != (c->secondLevelBitmap[fl] != 0))
            ++faults;
        for (int sl = 0; sl < kSecondLevelCount; ++sl)
        {
            const bool slBit = (c->secondLevelBitmap[fl] >> sl) & 1u;
            if (slBit != (c->lists[fl][sl] != nullptr))
                ++faults;
            for (Block* f = c->lists[fl][sl]; f != nullptr; f = f->nextFree)
            {
                int mfl, msl;
                Mapping(SizeOf(f), mfl, msl);
                if (!IsFree(f) || mfl != fl || msl != sl)
                {
                    // Leaves this list at its first bad entry, whose links may be no better than
                    // its size, and goes on with the next list.
                    ++faults;
                    break;
                }
            }
        }
    }
    return faults;
}
