/*
 * Writes a small tree of structures into a blob and compares it byte for byte with a layout worked
 * out separately. Root, Leaf and Vec4 describe their own fields, sizes and alignments to the
 * writer, while Expected places the same numbers at fixed positions in either byte order. The
 * first test does this for both byte orders and writes twice in each, so stray padding bytes would
 * show. The second checks the sharing of equal data and the offset form used for another build
 * target.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialize/ConstantBlobWriter.h"

namespace
{
    struct Vec4
    {
        float x, y, z, w;
        static constexpr size_t kBlobAlignment = 16;
        static const char* GetTypeString() { return "Vec4"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& t)
        {
            t.Transfer(x, "x");
            t.Transfer(y, "y");
            t.Transfer(z, "z");
            t.Transfer(w, "w");
        }
    };

    struct Leaf
    {
        uint32_t id;
        Vec4* point;
        // The size is spelled out because the host's sizeof would count a native pointer, while
        // the blob holds an offset pointer of the target's size. With 8-byte offset pointers a
        // Leaf takes 4 + 8 = 12 bytes.
        static size_t GetBlobSize(const ConstantBlobWriter& writer) { return 4 + writer.GetOffsetPointerSize(); }
        static constexpr size_t kBlobAlignment = 4;
        static const char* GetTypeString() { return "Leaf"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& t)
        {
            t.Transfer(id, "id");
            t.TransferOffsetPtr(point, point ? 1 : 0, "point", 16);
        }
    };

    struct Root
    {
        uint32_t count;
        Leaf* leaves;
        Leaf* none;
        uint16_t tag;
        // Adding 3 and masking rounds up to a multiple of 4: with 8-byte offset pointers 4 + 16 +
        // 2 = 22 becomes 24, which is where the leaves begin.
        static size_t GetBlobSize(const ConstantBlobWriter& writer) { return (4 + 2 * writer.GetOffsetPointerSize() + 2 + 3) & ~size_t(3); }
        static constexpr size_t kBlobAlignment = 4;
        static const char* GetTypeString() { return "Root"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& t)
        {
            t.Transfer(count, "count");
            t.TransferOffsetPtr(leaves, count, "leaves");
            t.TransferOffsetPtr(none, 0, "none");
            t.Transfer(tag, "tag");
        }
    };

    struct Expected
    {
        std::vector<uint8_t> bytes;
        bool swap = false;
        void Put32(size_t at, uint32_t v)
        {
            if (bytes.size() < at + 4)
                bytes.resize(at + 4, 0);
            // Unswapped, the low byte goes first, so 100 is stored as the hexadecimal bytes 64 00
            // 00 00. Swapped, the first shift is 24 and the bytes are 00 00 00 64.
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = uint8_t(v >> (swap ? 24 - 8 * i : 8 * i));
        }
        void PutFloat(size_t at, float f)
        {
            uint32_t v;
            std::memcpy(&v, &f, 4);
            Put32(at, v);
        }
        void Put16(size_t at, uint16_t v)
        {
            if (bytes.size() < at + 2)
                bytes.resize(at + 2, 0);
            bytes[at + (swap ? 1 : 0)] = uint8_t(v);
            bytes[at + (swap ? 0 : 1)] = uint8_t(v >> 8);
        }
    };

    // The blob computed by hand for a root with two leaves, each pointing at a 16-aligned Vec4,
    // target -2 (4-byte offsets each followed by a zero word).
    //   [0, 24)  Root: count @0, leaves @4 -> 24, none @12 = 0, tag @20
    //   [24, 48) Leaf[2] of 12 bytes: id @24, point @28 -> 48; id @36, point @40 -> 64
    //   [48, 64) Vec4 of leaf 0, [64, 80) Vec4 of leaf 1
    Expected HandComputed(bool swap)
    {
        Expected e;
        e.swap = swap;
        e.bytes.assign(80, 0);
        e.Put32(0, 2);
        // An offset counts from the pointer field itself, not from the start of the blob, so the
        // field at 4 that reaches 24 holds 20.
        e.Put32(4, 24 - 4);
        e.Put32(12, 0);
        e.Put16(20, 0xABCD);
        e.Put32(24, 100);
        e.Put32(28, 48 - 28);
        e.Put32(36, 200);
        e.Put32(40, 64 - 40);
        const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
        for (int i = 0; i < 4; ++i)
        {
            e.PutFloat(48 + 4 * i, a[i]);
            e.PutFloat(64 + 4 * i, b[i]);
        }
        return e;
    }
}

TEST(ConstantBlobWriter, NestedOffsetPointersMatchBytesComputedByHand)
{
    Vec4 first{1, 2, 3, 4}, second{5, 6, 7, 8};
    Leaf leaves[2] = {{100, &first}, {200, &second}};
    Root root{2, leaves, nullptr, 0xABCD};

    for (bool swap : {false, true})
    {
        dynamic_array<uint8_t> blob;
        ConstantBlobWriter writer(blob, swap ? uint32_t(kSwapEndianess) : 0u, kNoBuildTarget);
        writer.Transfer(root, "Base");
        EXPECT_EQ(HandComputed(swap).bytes, std::vector<uint8_t>(blob.begin(), blob.end())) << "swap " << swap;

        // Writing again gives the same bytes (padding is zero).
        dynamic_array<uint8_t> again;
        ConstantBlobWriter second(again, swap ? uint32_t(kSwapEndianess) : 0u, kNoBuildTarget);
        second.Transfer(root, "Base");
        EXPECT_EQ(std::vector<uint8_t>(blob.begin(), blob.end()), std::vector<uint8_t>(again.begin(), again.end()));
    }
}

TEST(ConstantBlobWriter, ReduceCopySharesIdenticalDataAndWideOffsetsSwapWords)
{
    Vec4 same{1, 2, 3, 4};
    Leaf leaves[2] = {{100, &same}, {200, &same}};
    Root root{2, leaves, nullptr, 1};
    dynamic_array<uint8_t> blob;
    ConstantBlobWriter writer(blob, 0, kNoBuildTarget);
    // Sharing is switched on before the transfer because equal data is dropped while the blob is
    // being written. The result ends at 24 + 24 + 16 = 64 bytes instead of 80.
    writer.SetReduceCopy(true);
    writer.Transfer(root, "Base");
    // The second Vec4 is not stored again: leaf 1's pointer (at 40) reaches the first one at 48.
    ASSERT_EQ(64u, blob.size());
    int32_t offset;
    std::memcpy(&offset, blob.data() + 40, 4);
    EXPECT_EQ(48 - 40, offset);

    // Wide offsets (8 bytes, no extra word): swapped, the high word comes first.
    dynamic_array<uint8_t> wide;
    ConstantBlobWriter wideWriter(wide, kSwapEndianess, 19);
    EXPECT_TRUE(wideWriter.HasWideOffsets());
    EXPECT_EQ(8u, wideWriter.GetOffsetPointerSize());
    // Makes room first, since PutOffset stores at a position inside the blob.
    wideWriter.Allocate(16, nullptr, 4);
    wideWriter.PutOffset(0, 0x11223344, 0x55667788);
    const uint8_t expected[8] = {0x55, 0x66, 0x77, 0x88, 0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(0, std::memcmp(expected, wide.data(), 8));
}
