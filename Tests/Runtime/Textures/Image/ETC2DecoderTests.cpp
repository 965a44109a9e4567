/*
 * Builds single ETC2 and EAC blocks by hand, decodes them and compares the texels with values
 * worked out here from the format's arithmetic. A test fills a Bits64 word with colours, table
 * numbers and texel indices, Write lays it out in memory, and DecodeBlock sends it through
 * DecompressCompressedTexture and returns sixteen texels for At to pick from. For the T, H and
 * planar modes SelectMode has to run after the payload bits are set, because the mode depends on
 * sums those bits take part in. The last tests cover clipping, short input and refused calls,
 * using filler bytes that must survive.
 */
#include "Runtime/Textures/Image/DecompressTexture.h"
#include "Runtime/Textures/Image/ETC2Decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Blocks are laid out here bit by bit from the format's definition: a 64-bit word, bit 63 first in memory.
namespace
{
    // Holds a block as one number, so fields can be set by their bit positions and byte order
    // matters in Write alone. The setters return the object for chaining, and a later call
    // overwrites the bits of an earlier one.
    struct Bits64
    {
        uint64_t value = 0;
        // Puts the low `count` bits of v at bits [high, high - count + 1].
        Bits64& Set(int high, int count, uint64_t v)
        {
            // Set(63, 4, 0xA) gives low = 60 and a mask of 0xF << 60. The count must stay below
            // 64, since shifting a 64-bit value by 64 is undefined.
            const int low = high - count + 1;
            const uint64_t mask = ((uint64_t(1) << count) - 1) << low;
            // The old field is cleared before the new one goes in, so a bit can be set again; bits
            // of v beyond the count are masked off and cannot spill into the neighbouring field.
            value = (value & ~mask) | ((v << low) & mask);
            return *this;
        }
        uint64_t Get(int high, int count) const { return (value >> (high - count + 1)) & ((uint64_t(1) << count) - 1); }
        // Texel (x, y) takes a 2-bit index: its low bit at bit x * 4 + y, its high bit 16 above.
        Bits64& Index(int x, int y, int index)
        {
            // Numbers run down the columns: (1, 0) is number 4 and uses bits 4 and 20, (3, 3) is
            // number 15 and uses bits 15 and 31.
            const int i = x * 4 + y;
            Set(i, 1, index & 1);
            return Set(16 + i, 1, index >> 1);
        }
        Bits64& AllIndices(int index)
        {
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 4; ++y)
                    Index(x, y, index);
            return *this;
        }
        void Write(uint8_t* out) const
        {
            // Shifting by 56, 48 and so on down to 0 puts the top byte first whatever the byte
            // order of the host.
            for (int i = 0; i < 8; ++i)
                out[i] = uint8_t(value >> (56 - 8 * i));
        }
    };

    int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
    // X4 to X7 widen a channel of that many bits to 8 by repeating its top bits at the bottom, so
    // 0 stays 0 and the maximum becomes 255. X4(0xA) = 0xAA, X5(20) = 160 | 5 = 165, X6(40) = 160
    // | 2 = 162, X7(100) = 200 | 1 = 201.
    int X4(int c) { return c << 4 | c; }
    int X5(int c) { return c << 3 | c >> 2; }
    int X6(int c) { return c << 2 | c >> 4; }
    int X7(int c) { return c << 1 | c >> 6; }

    // Channels are ints so that expected values can be computed and compared without wrapping at 8
    // bits.
    struct Texel
    {
        int r, g, b, a;
        bool operator==(const Texel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    };
    // Lets a failed EXPECT_EQ print the channels of both texels instead of raw bytes.
    std::ostream& operator<<(std::ostream& os, const Texel& t)
    {
        return os << "(" << t.r << ", " << t.g << ", " << t.b << ", " << t.a << ")";
    }

    // Decodes one 4x4 block of the format through the decompressor's entry and returns its texels.
    std::vector<Texel> DecodeBlock(int format, const std::vector<uint8_t>& block)
    {
        // The filler makes a texel the decoder failed to write show up as 205 in its channels
        // rather than as a plausible 0.
        std::vector<uint8_t> rgba(4 * 4 * 4, 0xCD);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_TRUE(DecompressCompressedTexture(format, 4, 4, block.data(), 4, 4, rgba.data()));
        std::vector<Texel> texels;
        for (int i = 0; i < 16; ++i)
            texels.push_back({rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]});
        return texels;
    }
    std::vector<uint8_t> Bytes(const Bits64& b)
    {
        std::vector<uint8_t> out(8);
        b.Write(out.data());
        return out;
    }
    // Decoded texels are stored row by row, unlike the column order of the index bits.
    Texel At(const std::vector<Texel>& t, int x, int y) { return t[y * 4 + x]; }

    // Intensity modifiers by 3-bit table number. With table t, texel index 0 adds kSmall[t], 1
    // adds kLarge[t], 2 subtracts kSmall[t] and 3 subtracts kLarge[t].
    const int kSmall[8] = {2, 5, 9, 13, 18, 24, 33, 47};
    const int kLarge[8] = {8, 17, 29, 42, 60, 80, 106, 183};
    // Offsets used by the T and H modes, picked by a 3-bit distance index and added to or taken
    // from all three channels alike.
    const int kDistance[8] = {3, 6, 11, 16, 23, 32, 41, 64};
}

// Bit 33 clear selects two independent 4-bit colours, and bit 32 clear puts the sub-blocks left
// and right: columns 0 and 1 use the first colour with table 0, columns 2 and 3 the second with
// table 7.
TEST(ETC2Decoder, IndividualModeSubBlocksSideBySide)
{
    Bits64 b;
    // Both colours are interleaved by channel, R1 R2 G1 G2 B1 B2, four bits each.
    b.Set(63, 4, 0xA).Set(59, 4, 0x3).Set(55, 4, 0x5).Set(51, 4, 0xC).Set(47, 4, 0x1).Set(43, 4, 0xF);
    b.Set(39, 3, 0).Set(36, 3, 7).Set(33, 1, 0).Set(32, 1, 0);
    b.Index(0, 0, 0).Index(1, 0, 1).Index(0, 1, 2).Index(1, 1, 3).Index(2, 0, 0).Index(3, 3, 1).Index(2, 3, 3);
    const std::vector<Texel> t = DecodeBlock(kTexFormatETC2_RGB, Bytes(b));
    const int r1 = X4(0xA), g1 = X4(0x5), b1 = X4(0x1), r2 = X4(0x3), g2 = X4(0xC), b2 = X4(0xF);
    auto c1 = [&](int m) { return Texel{Clamp(r1 + m), Clamp(g1 + m), Clamp(b1 + m), 255}; };
    auto c2 = [&](int m) { return Texel{Clamp(r2 + m), Clamp(g2 + m), Clamp(b2 + m), 255}; };
    EXPECT_EQ(At(t, 0, 0), c1(kSmall[0]));
    EXPECT_EQ(At(t, 1, 0), c1(kLarge[0]));
    EXPECT_EQ(At(t, 0, 1), c1(-kSmall[0]));
    EXPECT_EQ(At(t, 1, 1), c1(-kLarge[0]));
    EXPECT_EQ(At(t, 2, 0), c2(kSmall[7]));
    EXPECT_EQ(At(t, 3, 3), c2(kLarge[7]));
    // The widest modifier forces clamping here: red is 51 - 183, which becomes 0, while blue is
    // 255 - 183 = 72.
    EXPECT_EQ(At(t, 2, 3), c2(-kLarge[7]));
}

// The second colour is the first plus signed 3-bit deltas, giving 17, 13 and 27. With the flip bit
// set, rows 0 and 1 use the first colour with table 2 and rows 2 and 3 the second with table 4.
TEST(ETC2Decoder, DifferentialModeFlippedSubBlocks)
{
    Bits64 b;
    // R 20 with -3, G 10 with +3, B 31 with -4; sub-blocks stacked (flip).
    b.Set(63, 5, 20).Set(58, 3, 5).Set(55, 5, 10).Set(50, 3, 3).Set(47, 5, 31).Set(42, 3, 4);
    b.Set(39, 3, 2).Set(36, 3, 4).Set(33, 1, 1).Set(32, 1, 1);
    // AllIndices has to come first, as it would overwrite the two single texels.
    b.AllIndices(0).Index(3, 1, 1).Index(0, 2, 2);
    const std::vector<Texel> t = DecodeBlock(kTexFormatETC2_RGB, Bytes(b));
    // Red is 165 + 9 = 174, while blue is already 255 and has to be clamped.
    const Texel top = {Clamp(X5(20) + kSmall[2]), Clamp(X5(10) + kSmall[2]), Clamp(X5(31) + kSmall[2]), 255};
    EXPECT_EQ(At(t, 0, 0), top);
    EXPECT_EQ(At(t, 3, 0), top);
    EXPECT_EQ(At(t, 3, 1), (Texel{Clamp(X5(20) + kLarge[2]), Clamp(X5(10) + kLarge[2]), Clamp(X5(31) + kLarge[2]), 255}));
    EXPECT_EQ(At(t, 0, 2), (Texel{Clamp(X5(17) - kSmall[4]), Clamp(X5(13) - kSmall[4]), Clamp(X5(27) - kSmall[4]), 255}));
    EXPECT_EQ(At(t, 3, 3), (Texel{Clamp(X5(17) + kSmall[4]), Clamp(X5(13) + kSmall[4]), Clamp(X5(27) + kSmall[4]), 255}));
}

namespace
{
    // Reads three bits as two's complement: 3 stays 3, 4 becomes -4 and 5 becomes -3.
    int Signed3(uint64_t v) { return v >= 4 ? int(v) - 8 : int(v); }
    // Takes the top bit of a channel's 5-bit base, with the 3-bit delta right below it, and tells
    // whether their sum leaves the 0 to 31 range. A base of 31 with delta 1 does, giving 32.
    bool Overflows(const Bits64& b, int high)
    {
        const int base = int(b.Get(high, 5)), sum = base + Signed3(b.Get(high - 5, 3));
        return sum < 0 || sum > 31;
    }
    // Sets the bits a mode leaves unused so that the differential sums select that mode: red overflows for
    // T; red fits and green overflows for H; both fit and blue overflows for planar.
    void SelectMode(Bits64& b, const std::vector<int>& unused, int overflowing)
    {
        // Tries each combination of the unused bits, bit i of combo going to unused[i], and leaves
        // b at the first that fits. Payload bits are not touched as long as the list names none of
        // them.
        for (uint32_t combo = 0; combo < (1u << unused.size()); ++combo)
        {
            for (size_t i = 0; i < unused.size(); ++i)
                b.Set(unused[i], 1, (combo >> i) & 1);
            const bool r = Overflows(b, 63), g = Overflows(b, 55), bl = Overflows(b, 47);
            if ((overflowing == 0 && r) || (overflowing == 1 && !r && g) || (overflowing == 2 && !r && !g && bl))
                return;
        }
        // FAIL returns from this helper alone; the calling test goes on with the last combination
        // tried.
        FAIL() << "no choice of unused bits selects the mode";
    }
}

// T mode paints index 0 with the first colour and the other three with the second colour plus
// distance, unchanged, and minus distance.
TEST(ETC2Decoder, TMode)
{
    Bits64 b;
    // R1 = 1101, G1 = 0x7, B1 = 0x2; R2 = 0x9, G2 = 0x4, B2 = 0xE; distance index 101.
    b.Set(60, 2, 0x3).Set(57, 2, 0x1).Set(55, 4, 0x7).Set(51, 4, 0x2).Set(47, 4, 0x9).Set(43, 4, 0x4).Set(39, 4, 0xE);
    // The distance index is split around bit 33: 10 in bits 35 and 34, then 1 in bit 32, making
    // 101 = 5 and a distance of 32.
    b.Set(35, 2, 0x2).Set(33, 1, 1).Set(32, 1, 1);
    b.Index(0, 0, 0).Index(1, 0, 1).Index(2, 0, 2).Index(3, 0, 3).Index(0, 3, 1);
    SelectMode(b, {63, 62, 61, 58}, 0);
    const std::vector<Texel> t = DecodeBlock(kTexFormatETC2_RGB, Bytes(b));
    const int d = kDistance[5];
    const Texel c2 = {X4(0x9), X4(0x4), X4(0xE), 255};
    EXPECT_EQ(At(t, 0, 0), (Texel{X4(0xD), X4(0x7), X4(0x2), 255}));
    EXPECT_EQ(At(t, 1, 0), (Texel{Clamp(c2.r + d), Clamp(c2.g + d), Clamp(c2.b + d), 255}));
    EXPECT_EQ(At(t, 2, 0), c2);
    EXPECT_EQ(At(t, 3, 0), (Texel{Clamp(c2.r - d), Clamp(c2.g - d), Clamp(c2.b - d), 255}));
    EXPECT_EQ(At(t, 0, 3), At(t, 1, 0));
}

// H mode offsets both colours by plus and minus the distance. The lowest bit of the distance index
// is not stored but follows from the order of the two colours, so both orders are run.
TEST(ETC2Decoder, HMode)
{
    for (bool firstLarger : {true, false})
    {
        Bits64 b;
        // C1 = (R 0xC, G 0x5 as 010 + 1, B 0x9 as 1 + 001); C2 = (0x3, 0xA, 0x6) or larger than C1.
        const int r2 = firstLarger ? 0x3 : 0xE;
        b.Set(62, 4, 0xC).Set(58, 3, 0x2).Set(52, 1, 1).Set(51, 1, 1).Set(49, 3, 0x1);
        b.Set(46, 4, r2).Set(42, 4, 0xA).Set(38, 4, 0x6).Set(34, 1, 1).Set(33, 1, 1).Set(32, 1, 0);
        b.Index(0, 0, 0).Index(1, 1, 1).Index(2, 2, 2).Index(3, 3, 3);
        SelectMode(b, {63, 55, 54, 53, 50}, 1);
        const std::vector<Texel> t = DecodeBlock(kTexFormatETC2_RGB, Bytes(b));
        // Distance index: da, db, then whether C1 >= C2 as 12-bit values.
        const int d = kDistance[(1 << 2) | (0 << 1) | (firstLarger ? 1 : 0)];
        const int c1[3] = {X4(0xC), X4(0x5), X4(0x9)}, c2[3] = {X4(r2), X4(0xA), X4(0x6)};
        EXPECT_EQ(At(t, 0, 0), (Texel{Clamp(c1[0] + d), Clamp(c1[1] + d), Clamp(c1[2] + d), 255})) << firstLarger;
        EXPECT_EQ(At(t, 1, 1), (Texel{Clamp(c1[0] - d), Clamp(c1[1] - d), Clamp(c1[2] - d), 255})) << firstLarger;
        EXPECT_EQ(At(t, 2, 2), (Texel{Clamp(c2[0] + d), Clamp(c2[1] + d), Clamp(c2[2] + d), 255})) << firstLarger;
        EXPECT_EQ(At(t, 3, 3), (Texel{Clamp(c2[0] - d), Clamp(c2[1] - d), Clamp(c2[2] - d), 255})) << firstLarger;
    }
}

// Planar mode stores three colours, at the origin and four texels along x and along y, and
// interpolates each texel. Red and blue have 6 bits, green 7.
TEST(ETC2Decoder, PlanarMode)
{
    Bits64 b;
    const int r0 = 40, g0 = 100, b0 = 21, rh = 63, gh = 3, bh = 30, rv = 0, gv = 127, bv = 11;
    // Some fields are split to leave room for the overflow bits: b0 = 21 goes in as 0, then 2,
    // then 5.
    b.Set(62, 6, r0).Set(56, 1, g0 >> 6).Set(54, 6, g0 & 0x3F).Set(48, 1, b0 >> 5).Set(44, 2, (b0 >> 3) & 3);
    b.Set(41, 3, b0 & 7).Set(38, 5, rh >> 1).Set(33, 1, 1).Set(32, 1, rh & 1).Set(31, 7, gh).Set(24, 6, bh);
    b.Set(18, 6, rv).Set(12, 7, gv).Set(5, 6, bv);
    SelectMode(b, {63, 55, 47, 46, 45, 42}, 2);
    const std::vector<Texel> t = DecodeBlock(kTexFormatETC2_RGB, Bytes(b));
    // The + 2 rounds the division by 4, and texel (0, 0) comes out as the origin colour itself.
    // Red at (3, 0) is (3 * (255 - 162) + 4 * 162 + 2) >> 2 = 232.
    auto plane = [](int o, int h, int v, int x, int y) { return Clamp((x * (h - o) + y * (v - o) + 4 * o + 2) >> 2); };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(t, x, y), (Texel{plane(X6(r0), X6(rh), X6(rv), x, y), plane(X7(g0), X7(gh), X7(gv), x, y),
                                          plane(X6(b0), X6(bh), X6(bv), x, y), 255}))
                << x << "," << y;
}

TEST(ETC2Decoder, PunchThroughAlpha)
{
    // Differential layout with the opaque bit clear: index 2 is transparent, 0 keeps the base colour.
    Bits64 b;
    b.Set(63, 5, 16).Set(58, 3, 0).Set(55, 5, 8).Set(50, 3, 0).Set(47, 5, 4).Set(42, 3, 0);
    // In this format bit 33 is the opaque flag rather than the differential switch, so clearing it
    // does not bring back the individual mode.
    b.Set(39, 3, 1).Set(36, 3, 1).Set(33, 1, 0).Set(32, 1, 0);
    b.AllIndices(0).Index(1, 1, 2).Index(2, 2, 1).Index(3, 3, 3);
    std::vector<Texel> t = DecodeBlock(kTexFormatETC2_RGBA1, Bytes(b));
    EXPECT_EQ(At(t, 1, 1), (Texel{0, 0, 0, 0}));
    // Table 1 would add 5 to index 0 in an opaque block; here the small modifier is dropped and
    // (132, 66, 33) comes through unchanged.
    EXPECT_EQ(At(t, 0, 0), (Texel{X5(16), X5(8), X5(4), 255}));
    EXPECT_EQ(At(t, 2, 2), (Texel{X5(16) + kLarge[1], X5(8) + kLarge[1], X5(4) + kLarge[1], 255}));
    EXPECT_EQ(At(t, 3, 3), (Texel{Clamp(X5(16) - kLarge[1]), Clamp(X5(8) - kLarge[1]), Clamp(X5(4) - kLarge[1]), 255}));

    // Opaque: the ordinary differential modifiers, every texel opaque.
    b.Set(33, 1, 1);
    t = DecodeBlock(kTexFormatETC2_RGBA1, Bytes(b));
    // The same index bits now give 132 - 5 = 127 for red where the texel was transparent before.
    EXPECT_EQ(At(t, 1, 1), (Texel{X5(16) - kSmall[1], X5(8) - kSmall[1], Clamp(X5(4) - kSmall[1]), 255}));
    EXPECT_EQ(At(t, 0, 0), (Texel{X5(16) + kSmall[1], X5(8) + kSmall[1], X5(4) + kSmall[1], 255}));

    // T mode with the opaque bit clear: index 2 transparent too.
    Bits64 tm;
    tm.Set(60, 2, 1).Set(57, 2, 2).Set(55, 4, 3).Set(51, 4, 4).Set(47, 4, 5).Set(43, 4, 6).Set(39, 4, 7);
    tm.Set(35, 2, 0).Set(33, 1, 0).Set(32, 1, 0).AllIndices(2).Index(0, 0, 0);
    // Setting bit 58 turns red's delta into -2 against a base of 1, so the sum is -1 and selects
    // T.
    SelectMode(tm, {63, 62, 61, 58}, 0);
    t = DecodeBlock(kTexFormatETC2_RGBA1, Bytes(tm));
    EXPECT_EQ(At(t, 3, 3), (Texel{0, 0, 0, 0}));
    EXPECT_EQ(At(t, 0, 0), (Texel{X4(0x6), X4(3), X4(4), 255}));
}

// An RGBA8 block is 16 bytes, an alpha word followed by a colour word. Alpha is base + multiplier
// * table entry, clamped to 0 to 255.
TEST(ETC2Decoder, EACAlpha)
{
    Bits64 colour;
    colour.Set(63, 4, 1).Set(59, 4, 1).Set(55, 4, 1).Set(51, 4, 1).Set(47, 4, 1).Set(43, 4, 1);
    const auto block = [&](int base, int multiplier, int table, const int (&indices)[16]) {
        Bits64 alpha;
        alpha.Set(63, 8, base).Set(55, 4, multiplier).Set(51, 4, table);
        // Texel (x, y) is number x * 4 + y, most significant first.
        for (int i = 0; i < 16; ++i)
            alpha.Set(47 - 3 * i, 3, indices[i]);
        std::vector<uint8_t> bytes(16);
        alpha.Write(bytes.data());
        colour.Write(bytes.data() + 8);
        return bytes;
    };
    // Each of the eight indices occurs twice, at i and at 15 - i, so a whole table is covered by
    // one block.
    const int spread[16] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0};
    // A zero multiplier cancels the table, whichever one is chosen, and leaves the base in all
    // texels.
    std::vector<Texel> t = DecodeBlock(kTexFormatETC2_RGBA8, block(123, 0, 5, spread));
    for (const Texel& texel : t)
        EXPECT_EQ(texel.a, 123);
    // The colour half has table 0 and index 0 throughout, hence 17 + 2 = 19.
    EXPECT_EQ(At(t, 0, 0).r, X4(1) + 2);

    // Table 0 (-3 -6 -9 -15 2 5 8 14) times 3, clamped at both ends.
    const int table0[8] = {-3, -6, -9, -15, 2, 5, 8, 14};
    // Base 10 reaches the lower limit, 10 - 45 becoming 0, and base 250 the upper one, 250 + 42
    // becoming 255.
    for (int base : {10, 250})
    {
        t = DecodeBlock(kTexFormatETC2_RGBA8, block(base, 3, 0, spread));
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                EXPECT_EQ(At(t, x, y).a, Clamp(base + 3 * table0[spread[x * 4 + y]])) << base << " " << x << "," << y;
    }
}

TEST(ETC2Decoder, PartialBlocksAreClippedToTheDestination)
{
    // A 6x6 level is 18 bytes by the size rule: the exactly sized buffer is all that is read; the blocks past
    // it decode as zero.
    std::vector<uint8_t> level(18);
    Bits64 b;
    b.Set(63, 4, 0xF).Set(59, 4, 0xF).Set(55, 4, 0).Set(51, 4, 0).Set(47, 4, 0).Set(43, 4, 0);
    b.Write(level.data());
    b.Write(level.data() + 8);
    // The first byte of the third block sets its first red value to 1, which tells it apart from
    // the all-zero fourth block.
    level[16] = 0x10;
    level[17] = 0x00;
    const int canary = 64;
    std::vector<uint8_t> buffer(canary + 6 * 6 * 4 + canary, 0xAB);
    uint8_t* destination = buffer.data() + canary;
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatETC2_RGB, 6, 6, level.data(), 6, 6, destination));
    for (int i = 0; i < canary; ++i)
    {
        EXPECT_EQ(buffer[i], 0xAB);
        EXPECT_EQ(buffer[buffer.size() - 1 - i], 0xAB);
    }
    int written = 0;
    // The buffer was filled with 0xAB, so an alpha of 255 shows that the texel was really written.
    for (int i = 0; i < 36; ++i)
        written += destination[i * 4 + 3] == 255;
    EXPECT_EQ(written, 36);
    EXPECT_EQ(destination[0], 255);
    EXPECT_EQ(destination[1], 2);
    // Texel (4, 0) is in the second block; (0, 4) in the third, whose bytes past 18 read as zero.
    EXPECT_EQ(destination[4 * 4], 255);
    const uint8_t* third = destination + (4 * 6 + 0) * 4;
    EXPECT_EQ(third[0], Clamp(X4(1) + 2));
    EXPECT_EQ(third[1], 2);
    const uint8_t* fourth = destination + (4 * 6 + 4) * 4;
    // An all-zero block is individual mode with black, table 0 and index 0, so its channels are 0
    // + 2.
    EXPECT_EQ(fourth[0], 2);

    // The three decoders directly, into a destination smaller than the block grid.
    for (auto decode : {DecodeETC2RGBImage, DecodeETC2RGBA1Image})
    {
        std::vector<uint8_t> small(3 * 2 * 4 + canary, 0xAB);
        decode(small.data(), level.data(), 6, 6, 3, 2);
        for (size_t i = 3 * 2 * 4; i < small.size(); ++i)
            ASSERT_EQ(small[i], 0xAB);
    }
    // At 8 bits per texel a 6 x 6 level has 36 bytes, again short of the four 16-byte blocks that
    // cover it.
    std::vector<uint8_t> level8(36, 0);
    std::vector<uint8_t> small(5 * 5 * 4 + canary, 0xAB);
    DecodeETC2RGBA8Image(small.data(), level8.data(), 6, 6, 5, 5);
    for (size_t i = 5 * 5 * 4; i < small.size(); ++i)
        ASSERT_EQ(small[i], 0xAB);
}

// Covers a destination height of 0, a source width of 0 and null source data. The calls must
// return false and leave the output bytes as they were.
TEST(ETC2Decoder, EmptyDestinationsAreRefused)
{
    std::vector<uint8_t> level(8, 0), out(64, 0xAB);
    EXPECT_FALSE(DecompressCompressedTexture(kTexFormatETC2_RGB, 4, 4, level.data(), 4, 0, out.data()));
    EXPECT_FALSE(DecompressCompressedTexture(kTexFormatETC2_RGBA8, 0, 4, level.data(), 4, 4, out.data()));
    EXPECT_FALSE(DecompressCompressedTexture(kTexFormatETC2_RGBA1, 4, 4, nullptr, 4, 4, out.data()));
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0xAB));
}
