/*
 * Copies, converts and resamples pixel rectangles between packed formats, one destination row at a
 * time. Blit reduces formats, sizes and mode to a kind and finishes plain copies itself; otherwise
 * SetupConverter picks a row routine and RunConverter feeds it one span per row, with source
 * positions in 16.16 fixed point. Generic routines read shifts and masks from the converter, while
 * those for standard formats have them built in as constants. The two sets can round differently,
 * so swapping one for the other may change pixels. BlitAt clips and then uses Blit; FlipSurfaceY
 * works in place on its own.
 */
#include "Runtime/Textures/Image/Blitter.h"

#include "Runtime/Utilities/Log.h"

#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <utility>

// Load and Store move 2- and 4-byte pixels in native byte order but build 3-byte ones from the
// lowest byte up. The channel masks fit both only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixel words are read as little-endian words");

namespace
{
    constexpr uint32_t kInt = kPixelFormatInteger;
    constexpr int kB = PixelFormat::kB, kG = PixelFormat::kG, kR = PixelFormat::kR, kA = PixelFormat::kA;

    // The order matters: a slot number is the index here plus one, and the routine tables,
    // kBilinearBits and the kSlot constants all depend on it. Masks are given as red, green, blue,
    // alpha. An intensity format is read through bMask by the code below.
    constexpr PixelFormat kSlots[kStandardPixelFormatCount] = {
        PixelFormat::Intensity(8, 0xFF, 0, kInt),                  // 1 intensity 8
        PixelFormat(8, 0xE0, 0x1C, 0x3, 0, kInt),                  // 2 RGB332
        PixelFormat(16, 0xF800, 0x7E0, 0x1F, 0, kInt),             // 3 RGB565
        PixelFormat(24, 0xFF0000, 0xFF00, 0xFF, 0, kInt),          // 4 RGB888
        PixelFormat(16, 0x7C00, 0x3E0, 0x1F, 0x8000, kInt),        // 5 ARGB1555
        PixelFormat(16, 0xF00, 0xF0, 0xF, 0xF000, kInt),           // 6 ARGB4444
        PixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, kInt) // 7 ARGB8888
    };
    constexpr int kSlotIntensity8 = 1, kSlotRGB332 = 2, kSlotARGB1555 = 5, kSlotARGB4444 = 6, kSlotARGB8888 = 7;

    // ---- Pixel words ----

    template<int Bytes>
    inline uint32_t Load(const uint8_t* p)
    {
        if constexpr (Bytes == 1)
            return p[0];
        else if constexpr (Bytes == 2)
        {
            uint16_t v;
            // Copying the bytes lets a pixel lie at any address, where reading through a uint16_t
            // pointer would need an aligned one.
            std::memcpy(&v, p, 2);
            return v;
        }
        else if constexpr (Bytes == 3)
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        else
        {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }

    template<int Bytes>
    inline void Store(uint8_t* p, uint32_t v)
    {
        if constexpr (Bytes == 1)
            p[0] = uint8_t(v);
        else if constexpr (Bytes == 2)
        {
            const uint16_t w = uint16_t(v);
            std::memcpy(p, &w, 2);
        }
        else if constexpr (Bytes == 3)
        {
            // Three single bytes, because a 4-byte write would spill into the next pixel, or past
            // the buffer after the last one.
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
        }
        else
            std::memcpy(p, &v, 4);
    }

    inline uint32_t Extract(const BlitShift& s, uint32_t pixel)
    {
        // The mask is applied after the shifts, so it is in destination position. It also removes
        // bits of neighbouring channels that the shift moved along.
        return s.mask & ((pixel >> s.right) << s.left);
    }

    // ---- Converter fields ----

    // Moves a channel of mask `from` (top bit topFrom) onto mask `to`, aligned on the top bits.
    constexpr BlitShift AlignChannel(uint32_t from, int topFrom, uint32_t to, int topTo)
    {
        BlitShift s;
        // A channel missing on either side keeps the default fields; ComputeConvertFields makes up
        // for a missing source alpha with alphaFill.
        if (from == 0 || to == 0)
            return s;
        const int d = topTo - topFrom;
        if (d >= 1)
            s.left = uint32_t(d);
        else
            s.right = uint32_t(-d);
        // Keeps only bits that exist in both channels. RGB565 red (0xF800, top bit 15) to ARGB8888
        // red (0xFF0000, top bit 23) gives left 8 and mask 0xF80000, so full red arrives as 0xF8,
        // not 0xFF: the low bits stay zero. In the other direction, right 8 and mask 0xF800 drop
        // the three lowest bits.
        s.mask = to & ((from >> s.right) << s.left);
        return s;
    }

    // Takes a channel to 8 bits (its top bit onto bit 7).
    constexpr BlitShift ToByte(uint32_t from, int topFrom)
    {
        BlitShift s;
        if (from == 0)
            return s;
        const int t = 7 - topFrom;
        if (t >= 1)
            s.left = uint32_t(t);
        else
            s.right = uint32_t(-t);
        // For RGB565 green (0x7E0, top bit 10) the shift is 3 to the right and the mask 0xFC; for
        // its blue (0x1F, top bit 4) it is 3 to the left and the mask 0xF8.
        s.mask = ((from >> s.right) << s.left) & 0xFF;
        return s;
    }

    // The source masks standing for B, G, R and A: an intensity source's intensity stands for all three.
    struct SourceChannels
    {
        uint32_t mask[4];
        int top[4];
    };
    constexpr SourceChannels ColourChannels(const PixelFormat& f)
    {
        const bool intensity = f.Has(kPixelFormatIntensity);
        const uint32_t b = f.bMask, g = intensity ? f.bMask : f.gMask, r = intensity ? f.bMask : f.rMask;
        const int tb = f.tops[kB], tg = intensity ? f.tops[kB] : f.tops[kG], tr = intensity ? f.tops[kB] : f.tops[kR];
        return {{b, g, r, f.aMask}, {tb, tg, tr, f.tops[kA]}};
    }

    // Works out once per format pair what the row routines need for each pixel. A colour
    // destination gets each channel shifted straight into place. An intensity destination gets the
    // channels as bytes, to index the gray weights, plus one more shift that puts the gray sum
    // into the destination field.
    constexpr BlitChannelFields ComputeConvertFields(const PixelFormat& dst, const PixelFormat& src)
    {
        BlitChannelFields f;
        const SourceChannels s = ColourChannels(src);
        // A source without alpha counts as opaque, so all destination alpha bits are set. If the
        // destination has no alpha either, this is 0.
        f.alphaFill = src.aMask == 0 ? dst.aMask : 0;
        f.channels[kA] = AlignChannel(s.mask[kA], s.top[kA], dst.aMask, dst.tops[kA]);
        if (dst.Has(kPixelFormatIntensity))
        {
            for (int c = kB; c <= kR; ++c)
                f.channels[c] = ToByte(s.mask[c], s.top[c]);
            const uint32_t i = dst.bMask;
            if (i != 0)
            {
                const int d = int(dst.tops[kB]) - 7;
                if (d > 0)
                    f.intensity.left = uint32_t(d);
                else
                    f.intensity.right = uint32_t(-d);
                // The gray sum is a byte with its top bit at 7. An 8-bit intensity field also has
                // its top bit there, so it needs no shift and the mask is 0xFF.
                f.intensity.mask = i & ((0xFFu >> f.intensity.right) << f.intensity.left);
            }
        }
        else
        {
            const uint32_t d[3] = {dst.bMask, dst.gMask, dst.rMask};
            for (int c = kB; c <= kR; ++c)
                f.channels[c] = AlignChannel(s.mask[c], s.top[c], d[c], dst.tops[c]);
        }
        return f;
    }

    // The bilinear fields: each channel of the source to 8 bits.
    constexpr BlitChannelFields ComputeBilinearFields(const PixelFormat& src)
    {
        BlitChannelFields f;
        // Intensity is not spread over green and red as in ColourChannels, because bilinear
        // results go back into the format they came from. GenericBilinear reverses these shifts
        // when it packs the pixel.
        const uint32_t masks[4] = {src.bMask, src.gMask, src.rMask, src.aMask};
        for (int c = 0; c < 4; ++c)
            f.channels[c] = ToByte(masks[c], src.tops[c]);
        return f;
    }

    inline uint32_t ColourPixel(const BlitChannelFields& f, uint32_t p)
    {
        // OR is enough to combine the parts, as each channel is masked to its own destination
        // bits. alphaFill is nonzero only when the source has no alpha channel to extract.
        return f.alphaFill | Extract(f.channels[kB], p) | Extract(f.channels[kG], p) | Extract(f.channels[kR], p) |
               Extract(f.channels[kA], p);
    }

    inline uint32_t GrayPixel(const BlitChannelFields& f, const GrayWeightTable& w, uint32_t p)
    {
        // The extracted values index a table of 256 rows, so the fields must come from ToByte. The
        // sum can't pass a byte: the largest weights are 29, 149 and 76, together 254.
        const uint32_t gray =
            w[Extract(f.channels[kB], p)][0] + w[Extract(f.channels[kG], p)][1] + w[Extract(f.channels[kR], p)][2];
        return f.alphaFill | Extract(f.intensity, gray) | Extract(f.channels[kA], p);
    }

    // ---- Nearest copies (kind 1) ----

    template<int Bytes>
    void NearestCopy(const BlitConverter&, const BlitSpan& span)
    {
        uint8_t* d = static_cast<uint8_t*>(span.destination);
        const uint8_t* s = static_cast<const uint8_t*>(span.source);
        uint32_t u = span.start;
        // The upper 16 bits of u are the source column and the lower 16 its fraction, which is
        // dropped. With start 0x10000 and step 0x20000 the columns read are 1, 3, 5 and so on.
        for (int32_t k = 0; k < span.count; ++k, u += span.step, d += Bytes)
            Store<Bytes>(d, Load<Bytes>(s + size_t(u >> 16) * Bytes));
    }

    // ---- Generic conversions (kinds 2 and 3) ----

    template<int SrcBytes, int DstBytes, bool Gray, bool Scale>
    void GenericConvert(const BlitConverter& conv, const BlitSpan& span)
    {
        // Fetched once per span, so that the loop doesn't go through the accessor's static
        // initialisation check for each pixel.
        const GrayWeightTable& weights = GrayWeights();
        uint8_t* d = static_cast<uint8_t*>(span.destination);
        const uint8_t* s = static_cast<const uint8_t*>(span.source);
        uint32_t u = span.start;
        for (int32_t k = 0; k < span.count; ++k, d += DstBytes)
        {
            uint32_t p;
            if constexpr (Scale)
            {
                // The scaled form walks the source by the span's step; the other form reads pixel
                // k for pixel k and ignores start and step.
                p = Load<SrcBytes>(s + size_t(u >> 16) * SrcBytes);
                u += span.step;
            }
            else
                p = Load<SrcBytes>(s + size_t(k) * SrcBytes);
            if constexpr (Gray)
                Store<DstBytes>(d, GrayPixel(conv, weights, p));
            else
                Store<DstBytes>(d, ColourPixel(conv, p));
        }
    }

    // ---- Specialised conversions between standard slots (kinds 2 and 3) ----

    // Widened alpha of the three pairs that replicate it instead of aligning its top bit; the other
    // pairs take the generic alpha. Works on a 16-bit pixel or on two of them in a word.
    template<int Src, int Dst>
    inline uint32_t SpecialAlpha(uint32_t p, uint32_t genericAlpha)
    {
        // Multiplying spreads the alpha over the whole field: a set ARGB1555 bit becomes 0xF000 in
        // ARGB4444, where aligning top bits would give 0x8000, about half opaque. Likewise nibble
        // 0xA times 0x11000000 is 0xAA000000. The 0x10001 mask keeps the alpha bits of both pixels
        // when a word holds two.
        if constexpr (Src == kSlotARGB1555 && Dst == kSlotARGB4444)
            return ((p >> 15) & 0x10001u) * 0xF000u;
        else if constexpr (Src == kSlotARGB1555 && Dst == kSlotARGB8888)
            return ((p >> 15) & 1u) * 0xFF000000u;
        else if constexpr (Src == kSlotARGB4444 && Dst == kSlotARGB8888)
            return ((p >> 12) & 0xFu) * 0x11000000u;
        else
            return genericAlpha;
    }

    // Everything that depends on the format pair is computed at compile time, so routines built on
    // this ignore the converter they are passed. Src and Dst are slot numbers counted from 1.
    template<int Src, int Dst>
    struct StandardPair
    {
        static constexpr PixelFormat kSrc = kSlots[Src - 1];
        static constexpr PixelFormat kDst = kSlots[Dst - 1];
        static constexpr int kSrcBytes = kSrc.BytesPerPixel();
        static constexpr int kDstBytes = kDst.BytesPerPixel();
        static constexpr BlitChannelFields kFields = ComputeConvertFields(kDst, kSrc);

        // Both masks in each half of a word, for two 16-bit pixels at once.
        static constexpr BlitChannelFields Doubled()
        {
            // The shifts stay as they are, since both halves move by the same distance. Bits that
            // cross from one half into the other fall outside the repeated masks: for RGB565 to
            // ARGB1555 red, right 1 goes with mask 0x7C007C00.
            BlitChannelFields f = kFields;
            for (BlitShift& s : f.channels)
                s.mask |= s.mask << 16;
            f.alphaFill |= f.alphaFill << 16;
            return f;
        }
        static constexpr BlitChannelFields kFields2 = Doubled();

        static inline uint32_t Convert(uint32_t p, const GrayWeightTable& w)
        {
            if constexpr (kDst.Has(kPixelFormatIntensity))
                return GrayPixel(kFields, w, p);
            else
                return kFields.alphaFill | Extract(kFields.channels[kB], p) | Extract(kFields.channels[kG], p) |
                       Extract(kFields.channels[kR], p) |
                       SpecialAlpha<Src, Dst>(p, Extract(kFields.channels[kA], p));
        }
        // Needs 16-bit formats on both sides and has no gray path. The 16-bit slots are all colour
        // formats, so a pair that reaches it never needs one.
        static inline uint32_t Convert2(uint32_t p)
        {
            return kFields2.alphaFill | Extract(kFields2.channels[kB], p) | Extract(kFields2.channels[kG], p) |
                   Extract(kFields2.channels[kR], p) | SpecialAlpha<Src, Dst>(p, Extract(kFields2.channels[kA], p));
        }
    };

    template<int Src, int Dst>
    void SpecialisedConvert(const BlitConverter&, const BlitSpan& span)
    {
        using Pair = StandardPair<Src, Dst>;
        const GrayWeightTable& weights = GrayWeights();
        uint8_t* d = static_cast<uint8_t*>(span.destination);
        const uint8_t* s = static_cast<const uint8_t*>(span.source);
        int32_t count = span.count;
        if constexpr (Pair::kSrcBytes == 2 && Pair::kDstBytes == 2)
        {
            // Two pixels a word when both rows share their alignment.
            const uintptr_t da = reinterpret_cast<uintptr_t>(d), sa = reinterpret_cast<uintptr_t>(s);
            // The XOR compares the lowest two address bits. If they differ, no single lead pixel
            // could bring both rows to a 4-byte boundary, and the plain loop at the end does the
            // whole row.
            if (((da ^ sa) & 3) == 0)
            {
                // At an address 2 past a 4-byte boundary, one pixel is done singly so that the
                // words that follow are aligned in both rows.
                if ((da & 3) == 2 && count > 0)
                {
                    Store<2>(d, Pair::Convert(Load<2>(s), weights));
                    d += 2, s += 2, --count;
                }
                // Five pixels starting on a boundary take two rounds here and leave one for the
                // single step below. Each word is written back with its two pixels in the order
                // they were read.
                for (; count >= 2; count -= 2, d += 4, s += 4)
                    Store<4>(d, Pair::Convert2(Load<4>(s)));
                if (count == 1)
                    Store<2>(d, Pair::Convert(Load<2>(s), weights));
                // The row is complete, and d, s and count have already moved on, so the loop below
                // must not run as well.
                return;
            }
        }
        for (int32_t k = 0; k < count; ++k, d += Pair::kDstBytes, s += Pair::kSrcBytes)
            Store<Pair::kDstBytes>(d, Pair::Convert(Load<Pair::kSrcBytes>(s), weights));
    }

    template<int Src, int Dst>
    void SpecialisedConvertScale(const BlitConverter&, const BlitSpan& span)
    {
        using Pair = StandardPair<Src, Dst>;
        const GrayWeightTable& weights = GrayWeights();
        uint8_t* d = static_cast<uint8_t*>(span.destination);
        const uint8_t* s = static_cast<const uint8_t*>(span.source);
        uint32_t u = span.start;
        // Pixels go one at a time even between 16-bit formats, because neighbouring destination
        // pixels may come from source columns that are not adjacent.
        for (int32_t k = 0; k < span.count; ++k, u += span.step, d += Pair::kDstBytes)
            Store<Pair::kDstBytes>(d, Pair::Convert(Load<Pair::kSrcBytes>(s + size_t(u >> 16) * Pair::kSrcBytes), weights));
    }

    // ---- Bilinear (kind 5) ----

    // Two-stage interpolation with `Bits` fraction bits, each stage truncated.
    template<int Bits>
    inline uint32_t Lerp2(uint32_t c00, uint32_t c01, uint32_t c10, uint32_t c11, uint32_t fx, uint32_t fy)
    {
        // The two weights of a stage add up to one, so equal samples come back unchanged and a
        // result never exceeds the largest sample. That also bounds the products: 255 times 65536
        // fits in 32 bits. Truncation rounds down: 0 and 255 at half way give 127.
        constexpr uint32_t one = 1u << Bits;
        const uint32_t top = (c00 * (one - fx) + c01 * fx) >> Bits;
        const uint32_t bottom = (c10 * (one - fx) + c11 * fx) >> Bits;
        return (top * (one - fy) + bottom * fy) >> Bits;
    }

    // The right neighbour of a sample, clamped to the last column.
    inline uint32_t NextColumn(uint32_t p, int32_t width)
    {
        // At the last column the sample is blended with itself, which keeps the read inside the
        // row. With width 4, column 2 pairs with 3, and 3 with 3.
        return p + 1 < uint32_t(width) ? p + 1 : p;
    }

    // Channels a generic bilinear routine interpolates: an intensity layout has only intensity and alpha.
    constexpr int kColourChannelList[] = {kB, kG, kR, kA};
    constexpr int kIntensityChannelList[] = {kB, kA};

    template<int Bytes, bool Intensity>
    void GenericBilinear(const BlitConverter& conv, const BlitSpan& span)
    {
        uint8_t* d = static_cast<uint8_t*>(span.destination);
        const uint8_t* row = static_cast<const uint8_t*>(span.source);
        const uint8_t* below = static_cast<const uint8_t*>(span.sourceBelow);
        const uint32_t fy = span.fractionY & 0xFFFF;
        const uint32_t masks[4] = {conv.source.bMask, conv.source.gMask, conv.source.rMask, conv.source.aMask};
        uint32_t u = span.start;
        for (int32_t k = 0; k < span.count; ++k, u += span.step, d += Bytes)
        {
            // u = 0x18000 means column 1 with fx 0x8000, so columns 1 and 2 count half each. The
            // same columns are read from both rows.
            const uint32_t p = u >> 16, q = NextColumn(p, span.sourceWidth), fx = u & 0xFFFF;
            const uint32_t s00 = Load<Bytes>(row + size_t(p) * Bytes), s01 = Load<Bytes>(row + size_t(q) * Bytes);
            const uint32_t s10 = Load<Bytes>(below + size_t(p) * Bytes), s11 = Load<Bytes>(below + size_t(q) * Bytes);
            uint32_t out = 0;
            for (int c : (Intensity ? std::span<const int>(kIntensityChannelList) : std::span<const int>(kColourChannelList)))
            {
                const BlitShift& s = conv.channels[c];
                const uint32_t value =
                    Lerp2<16>(Extract(s, s00), Extract(s, s01), Extract(s, s10), Extract(s, s11), fx, fy);
                // Undoes ToByte by shifting the other way, then cuts the result to the channel's
                // bits. For RGB565 green, 0xFC and 0 at half way give 0x7E; left 3 makes 0x3F0,
                // and the mask leaves 0x3E0, which is 31 of 63.
                out |= ((value >> s.left) << s.right) & masks[c];
            }
            Store<Bytes>(d, out);
        }
    }

    // Fraction bits of the specialised bilinear routine of a slot.
    constexpr int kBilinearBits[kStandardPixelFormatCount + 1] = {0, 8, 0, 5, 8, 5, 4, 8};

    // One channel of a fixed mask at its own width.
    template<uint32_t Mask, int Bits>
    inline uint32_t LerpChannel(uint32_t s00, uint32_t s01, uint32_t s10, uint32_t s11, uint32_t fx, uint32_t fy)
    {
        // A missing channel must stop here: the shift by countr_zero(0), which is 32, would be
        // undefined for a 32-bit value.
        if constexpr (Mask == 0)
            return 0;
        else
        {
            // The channel is moved down to bit 0 before blending, so that even one in the top byte
            // can't overflow when multiplied. RGB565 red 31 and 0 with weight 16 of 32 give 15.
            constexpr int low = std::countr_zero(Mask);
            constexpr uint32_t field = Mask >> low;
            return Lerp2<Bits>((s00 >> low) & field, (s01 >> low) & field, (s10 >> low) & field, (s11 >> low) & field,
                               fx, fy)
                   << low;
        }
    }

    template<int Slot>
    void SpecialisedBilinear(const BlitConverter&, const BlitSpan& span)
    {
        constexpr PixelFormat kFormat = kSlots[Slot - 1];
        constexpr int kBytes = kFormat.BytesPerPixel();
        // The table is indexed by slot number, so its first entry is a filler. Fewer fraction bits
        // mean coarser blending than in GenericBilinear: ARGB4444 has only 16 steps between two
        // columns.
        constexpr int kBits = kBilinearBits[Slot];
        // ARGB1555 copies its alpha bit from the top-left sample instead.
        constexpr uint32_t kAlpha = Slot == kSlotARGB1555 ? 0u : kFormat.aMask;
        // Blending a single bit with truncation would give 0 unless every sample with any weight
        // had it set, so alpha would vanish along edges.
        constexpr uint32_t kCopiedAlpha = Slot == kSlotARGB1555 ? kFormat.aMask : 0u;
        uint8_t* d = static_cast<uint8_t*>(span.destination);
        const uint8_t* row = static_cast<const uint8_t*>(span.source);
        const uint8_t* below = static_cast<const uint8_t*>(span.sourceBelow);
        // Keeps the top kBits of the fraction, the scale Lerp2 expects: 0x8000 becomes 16 with 5
        // bits and 128 with 8.
        const uint32_t fy = (span.fractionY & 0xFFFF) >> (16 - kBits);
        uint32_t u = span.start;
        for (int32_t k = 0; k < span.count; ++k, u += span.step, d += kBytes)
        {
            const uint32_t p = u >> 16, q = NextColumn(p, span.sourceWidth), fx = (u & 0xFFFF) >> (16 - kBits);
            const uint32_t s00 = Load<kBytes>(row + size_t(p) * kBytes), s01 = Load<kBytes>(row + size_t(q) * kBytes);
            const uint32_t s10 = Load<kBytes>(below + size_t(p) * kBytes), s11 = Load<kBytes>(below + size_t(q) * kBytes);
            const uint32_t out = (s00 & kCopiedAlpha) | LerpChannel<kFormat.bMask, kBits>(s00, s01, s10, s11, fx, fy) |
                                 LerpChannel<kFormat.gMask, kBits>(s00, s01, s10, s11, fx, fy) |
                                 LerpChannel<kFormat.rMask, kBits>(s00, s01, s10, s11, fx, fy) |
                                 LerpChannel<kAlpha, kBits>(s00, s01, s10, s11, fx, fy);
            Store<kBytes>(d, out);
        }
    }

    // ---- Routine tables ----

    // [intensity format][bytes - 1]: the two sets are the same routines.
    constexpr BlitSpanRoutine kNearestRoutines[2][4] = {
        {NearestCopy<1>, NearestCopy<2>, NearestCopy<3>, NearestCopy<4>},
        {NearestCopy<1>, NearestCopy<2>, NearestCopy<3>, NearestCopy<4>},
    };

    // Dst counts from 0 while pixel sizes start at 1, hence the + 1. The entry for n bytes is
    // therefore at index n - 1, as SetupGenericConverter looks it up.
    template<bool Gray, bool Scale, int Src, int... Dst>
    constexpr auto GenericRow(std::integer_sequence<int, Dst...>)
    {
        return std::array<BlitSpanRoutine, 4>{&GenericConvert<Src, Dst + 1, Gray, Scale>...};
    }
    // Expands to one row per source size, so all 16 pairs of 1 to 4 bytes exist for each choice of
    // Gray and Scale.
    template<bool Gray, bool Scale, int... Src>
    constexpr auto GenericTable(std::integer_sequence<int, Src...>)
    {
        return std::array<std::array<BlitSpanRoutine, 4>, 4>{GenericRow<Gray, Scale, Src + 1>(
            std::make_integer_sequence<int, 4>())...};
    }
    // [intensity destination][source bytes - 1][destination bytes - 1]
    constexpr std::array<std::array<BlitSpanRoutine, 4>, 4> kGenericConvert[2] = {
        GenericTable<false, false>(std::make_integer_sequence<int, 4>()),
        GenericTable<true, false>(std::make_integer_sequence<int, 4>())};
    constexpr std::array<std::array<BlitSpanRoutine, 4>, 4> kGenericConvertScale[2] = {
        GenericTable<false, true>(std::make_integer_sequence<int, 4>()),
        GenericTable<true, true>(std::make_integer_sequence<int, 4>())};

    // [intensity source][bytes - 1]
    constexpr BlitSpanRoutine kGenericBilinear[2][4] = {
        {GenericBilinear<1, false>, GenericBilinear<2, false>, GenericBilinear<3, false>, GenericBilinear<4, false>},
        {GenericBilinear<1, true>, GenericBilinear<2, true>, GenericBilinear<3, true>, GenericBilinear<4, true>},
    };

    template<bool Scale, int Src, int Dst>
    constexpr BlitSpanRoutine SpecialisedEntry()
    {
        // Null is a valid answer here: SetupConverter then keeps the generic routine it has
        // already set.
        if constexpr (Src == Dst)
            return nullptr;
        else if constexpr (Scale)
            return &SpecialisedConvertScale<Src, Dst>;
        else
            return &SpecialisedConvert<Src, Dst>;
    }
    template<bool Scale, int Src, int... Dst>
    constexpr auto SpecialisedRow(std::integer_sequence<int, Dst...>)
    {
        return std::array<BlitSpanRoutine, kStandardPixelFormatCount>{SpecialisedEntry<Scale, Src, Dst + 1>()...};
    }
    template<bool Scale, int... Src>
    constexpr auto SpecialisedTable(std::integer_sequence<int, Src...>)
    {
        // Slots count from 1 in the template arguments and from 0 as indexes, so a lookup must
        // subtract 1 from both, and only after ruling out slot 0.
        return std::array<std::array<BlitSpanRoutine, kStandardPixelFormatCount>, kStandardPixelFormatCount>{
            SpecialisedRow<Scale, Src + 1>(std::make_integer_sequence<int, kStandardPixelFormatCount>())...};
    }
    // [source slot - 1][destination slot - 1]; the diagonal is empty (same formats never convert).
    constexpr auto kSpecialisedConvert =
        SpecialisedTable<false>(std::make_integer_sequence<int, kStandardPixelFormatCount>());
    constexpr auto kSpecialisedConvertScale =
        SpecialisedTable<true>(std::make_integer_sequence<int, kStandardPixelFormatCount>());

    // [slot - 1]; RGB332 has none.
    constexpr BlitSpanRoutine kSpecialisedBilinear[kStandardPixelFormatCount] = {
        SpecialisedBilinear<1>, nullptr, SpecialisedBilinear<3>, SpecialisedBilinear<4>,
        SpecialisedBilinear<5>, SpecialisedBilinear<6>, SpecialisedBilinear<7>};

    bool IsEmpty(const BlitSurface& s)
    {
        // AxisSteps divides by the destination size, so the callers must turn away zero sizes with
        // this test first.
        return s.width <= 0 || s.height <= 0 || s.pixels == nullptr;
    }

    // Step and start of one axis in 16.16.
    void AxisSteps(int32_t source, int32_t destination, bool bilinear, uint32_t& start, uint32_t& step)
    {
        // Widened before shifting, because a size of 32768 or more would overflow a signed 32-bit
        // value. Positions have 16 integer bits, so source coordinates go up to 65535.
        const int64_t full = int64_t(source) << 16;
        if (!bilinear)
        {
            step = uint32_t(full / destination);
            // Starting half a step in samples the middle of each destination pixel. Going from 2
            // to 4 pixels, step 0x8000 and start 0x4000 read columns 0, 0, 1, 1.
            start = step / 2;
        }
        else if (destination < source)
        {
            step = uint32_t(full / destination);
            // Lines up pixel centres when shrinking. From 3 to 2 pixels the step is 0x18000 and
            // the start 0x4000, so the samples lie at 0.25 and 1.75. The start can't go negative,
            // as the step is at least 0x10000 here.
            start = uint32_t(int32_t(step) / 2 - 0x8000);
        }
        else
        {
            // Growing maps the first and last pixels of both sides onto each other. From 2 to 4
            // pixels the step is 0x5555 and the last position 0xFFFF, just short of column 1. An
            // axis of equal size gets a step of exactly one, and a destination of one pixel
            // divides by 1 instead of 0.
            step = uint32_t((full - 0x10000) / (destination > 1 ? destination - 1 : 1));
            start = 0;
        }
    }

    void RunKind2(const BlitConverter& conv, const BlitSurface& dst, const BlitSurface& src)
    {
        BlitSpan span = {};
        // Without scaling, only the area common to both surfaces is converted, from the first
        // pixel of the first row. Destination pixels beyond it keep their contents.
        span.count = dst.width < src.width ? dst.width : src.width;
        span.start = 0;
        span.step = 0x10000;
        span.sourceWidth = src.width;
        uint8_t* d = static_cast<uint8_t*>(dst.pixels);
        const uint8_t* s = static_cast<const uint8_t*>(src.pixels);
        const int32_t rows = dst.height < src.height ? dst.height : src.height;
        for (int32_t i = 0; i < rows; ++i, d += dst.pitch, s += src.pitch)
        {
            span.destination = d;
            span.source = s;
            span.sourceBelow = s;
            conv.span(conv, span);
        }
    }

    void RunScaled(const BlitConverter& conv, const BlitSurface& dst, const BlitSurface& src)
    {
        const bool bilinear = (conv.kind & kConvertBilinearBit) != 0;
        BlitSpan span = {};
        // Every destination pixel is written here, however large the source is; the steps stretch
        // or shrink the source to fit.
        span.count = dst.width;
        span.sourceWidth = src.width;
        AxisSteps(src.width, dst.width, bilinear, span.start, span.step);
        uint32_t startY, stepY;
        AxisSteps(src.height, dst.height, bilinear, startY, stepY);
        uint8_t* d = static_cast<uint8_t*>(dst.pixels);
        const uint8_t* s = static_cast<const uint8_t*>(src.pixels);
        uint32_t v = startY;
        for (int32_t i = 0; i < dst.height; ++i, v += stepY, d += dst.pitch)
        {
            const int32_t sourceRow = int32_t(v >> 16);
            // Each row is found from the start of the source, since scaling may repeat or skip
            // rows. The offset is computed at pointer size, so a large surface doesn't overflow 32
            // bits.
            const uint8_t* row = s + ptrdiff_t(src.pitch) * sourceRow;
            span.destination = d;
            span.source = row;
            // The last row is its own lower neighbour, as in NextColumn, so bilinear sampling
            // doesn't read past the surface.
            span.sourceBelow = sourceRow + 1 < src.height ? row + src.pitch : row;
            span.fractionY = v & 0xFFFF;
            conv.span(conv, span);
        }
    }
}

const PixelFormat* StandardPixelFormats()
{
    // Constant data; the function-local static is initialised once, thread-safely.
    static const struct Slots
    {
        PixelFormat formats[kStandardPixelFormatCount];
    } slots = {{kSlots[0], kSlots[1], kSlots[2], kSlots[3], kSlots[4], kSlots[5], kSlots[6]}};
    return slots.formats;
}

// Gives the slot number from 1, or 0 when the format matches none, so callers must test for 0
// before using it as an index.
int FindStandardSlot(const PixelFormat& format)
{
    const PixelFormat* slots = StandardPixelFormats();
    for (int i = 0; i < kStandardPixelFormatCount; ++i)
        if (PixelFormatsEqual(slots[i], format))
            return i + 1;
    return 0;
}

// Gives the share of blue, green and red in the gray value for each byte value, built on first
// use. Each share is truncated on its own, so white comes out as 29 + 149 + 76 = 254 and not 255.
const GrayWeightTable& GrayWeights()
{
    static const struct Table
    {
        GrayWeightTable entries;
        Table()
        {
            for (int i = 0; i < 256; ++i)
            {
                const float value = float(i);
                entries[i][0] = uint8_t(int(value * 0.114f));
                entries[i][1] = uint8_t(int(value * 0.587f));
                entries[i][2] = uint8_t(int(value * 0.299f));
                entries[i][3] = 0;
            }
        }
    } table;
    return table.entries;
}

void SetupGenericConverter(BlitConverter& conv, const PixelFormat& destination, const PixelFormat& source, int kind)
{
    // Clears what an earlier setup left, so a converter can be reused. A null span marks an
    // unsupported combination, and RunConverter does nothing with it.
    static_cast<BlitChannelFields&>(conv) = BlitChannelFields();
    conv.span = nullptr;
    conv.destination = destination;
    conv.source = source;
    conv.kind = kind;
    const int srcBytes = source.BytesPerPixel(), dstBytes = destination.BytesPerPixel();
    // The tables have entries for 1 to 4 bytes only, so this test keeps the indexes below within 0
    // to 3.
    if (source.BitsPerPixel() > 32 || destination.BitsPerPixel() > 32 || srcBytes < 1 || dstBytes < 1)
        return;
    switch (kind)
    {
        case kConvertScale:
            // Pixels are moved whole and at the source's size, so the destination must have the
            // same format. The bilinear case below relies on this as well.
            conv.span = kNearestRoutines[source.Has(kPixelFormatIntensity)][srcBytes - 1];
            break;
        case kConvertFormat:
        case kConvertFormatScale:
        {
            // Must match the routine chosen next: a gray routine expects byte-sized channels, a
            // colour one expects channels already in destination position.
            static_cast<BlitChannelFields&>(conv) = ComputeConvertFields(destination, source);
            const bool gray = destination.Has(kPixelFormatIntensity);
            conv.span = (kind == kConvertFormat ? kGenericConvert : kGenericConvertScale)[gray][srcBytes - 1][dstBytes - 1];
            break;
        }
        case kConvertBilinear:
            static_cast<BlitChannelFields&>(conv) = ComputeBilinearFields(source);
            conv.span = kGenericBilinear[source.Has(kPixelFormatIntensity)][srcBytes - 1];
            break;
        default:
            break;
    }
}

void SetupConverter(BlitConverter& conv, const PixelFormat& destination, const PixelFormat& source, int kind)
{
    // The generic setup comes first as the fallback: it checks the formats, and its routine stays
    // in place when no specialised one exists. Nearest scaling is finished at this point, since it
    // only moves bytes.
    SetupGenericConverter(conv, destination, source, kind);
    if (conv.span == nullptr || kind == kConvertScale)
        return;
    const int srcSlot = FindStandardSlot(source), dstSlot = FindStandardSlot(destination);
    BlitSpanRoutine specialised = nullptr;
    if ((kind == kConvertFormat || kind == kConvertFormatScale) && srcSlot != 0 && dstSlot != 0)
        specialised = (kind == kConvertFormat ? kSpecialisedConvert : kSpecialisedConvertScale)[srcSlot - 1][dstSlot - 1];
    else if (kind == kConvertBilinear && srcSlot != 0 && srcSlot != kSlotRGB332)
        specialised = kSpecialisedBilinear[srcSlot - 1];
    if (specialised != nullptr)
    {
        // Specialised routines have their own constants, so the generic fields are cleared rather
        // than left looking as if they were in use.
        static_cast<BlitChannelFields&>(conv) = BlitChannelFields();
        conv.span = specialised;
    }
}

void Blit(const BlitSurface& dst, const BlitSurface& src, BlitMode mode)
{
    // Builds the weight table on the first call, even when that call has nothing to draw.
    GrayWeights();
    if (IsEmpty(dst) || IsEmpty(src))
        return;

    // The kind is a sum of a format part and a scaling part. A scaling mode with equal sizes adds
    // nothing, so it ends as a plain copy or a plain conversion.
    int kind = PixelFormatsEqual(dst.format, src.format) ? kConvertCopy : kConvertFormat;
    const bool sizesDiffer = dst.width != src.width || dst.height != src.height;
    if (mode == kBlitScaleBilinear && sizesDiffer)
        kind += kConvertBilinear;
    else if (mode == kBlitScale && sizesDiffer)
        kind += kConvertScale;

    if (kind == kConvertCopy)
    {
        const int32_t rows = dst.height < src.height ? dst.height : src.height;
        // Only the common width is copied, and the padding at the end of a row is left alone.
        // Pixels are treated as bytes here, so this path also serves float formats, which are
        // refused further down.
        const size_t bytes = size_t(dst.width < src.width ? dst.width : src.width) * size_t(dst.format.BitsPerPixel() / 8);
        uint8_t* d = static_cast<uint8_t*>(dst.pixels);
        const uint8_t* s = static_cast<const uint8_t*>(src.pixels);
        // memmove allows a source row to overlap the destination row it is copied to.
        for (int32_t i = 0; i < rows; ++i, d += dst.pitch, s += src.pitch)
            std::memmove(d, s, bytes);
        return;
    }

    if (!dst.format.Has(kPixelFormatInteger) || !src.format.Has(kPixelFormatInteger))
    {
        ErrorString("Float blitting is not supported in the standalone player");
        return;
    }

    // Bilinear sampling works within one format only. Together with a conversion the kind is 2 + 5
    // = 7, and clearing the bilinear bit leaves 3, so the image is converted with nearest sampling
    // instead.
    if (kind & kConvertFormat)
        kind &= ~kConvertBilinearBit;
    BlitConverter conv;
    SetupConverter(conv, dst.format, src.format, kind);
    RunConverter(conv, dst, src);
}

void RunConverter(const BlitConverter& conv, const BlitSurface& dst, const BlitSurface& src)
{
    if (conv.span == nullptr || IsEmpty(dst) || IsEmpty(src))
        return;
    // A conversion without scaling pairs pixels one to one over the common area. The other kinds
    // stretch the source over the whole destination.
    if (conv.kind == kConvertFormat)
        RunKind2(conv, dst, src);
    else
        RunScaled(conv, dst, src);
}

// Rectangles that only touch do not overlap. On false, overlap is left as it was, so callers must
// check the result before using it.
bool IntersectRects(const BlitRect& a, const BlitRect& b, BlitRect& overlap)
{
    if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0)
        return false;
    // Ends are inclusive and 64 bits wide, because x plus width may not fit in 32. For x 0, width
    // 10 and x 8, width 4 the ends are 9 and 11, so the overlap starts at 8 and has width 9 - 8 +
    // 1 = 2.
    const int64_t aEndX = int64_t(a.x) + a.width - 1, aEndY = int64_t(a.y) + a.height - 1;
    const int64_t bEndX = int64_t(b.x) + b.width - 1, bEndY = int64_t(b.y) + b.height - 1;
    if (aEndX < b.x || bEndX < a.x || aEndY < b.y || bEndY < a.y)
        return false;
    const int32_t x = a.x > b.x ? a.x : b.x, y = a.y > b.y ? a.y : b.y;
    const int64_t endX = aEndX < bEndX ? aEndX : bEndX, endY = aEndY < bEndY ? aEndY : bEndY;
    overlap.x = x;
    overlap.y = y;
    overlap.width = int32_t(endX - x + 1);
    overlap.height = int32_t(endY - y + 1);
    return true;
}

void BlitAt(const BlitSurface& dst, int x, int y, const BlitSurface& src)
{
    BlitRect overlap;
    // The destination is placed at 0, 0, so overlap is in destination coordinates. A source 8 wide
    // at x = -3 on a destination 16 wide gives overlap x 0 and width 5.
    if (!IntersectRects(BlitRect{0, 0, dst.width, dst.height}, BlitRect{x, y, src.width, src.height}, overlap))
        return;
    if (dst.pixels == nullptr || src.pixels == nullptr)
        return;
    BlitSurface d = dst, s = src;
    // Both surfaces get the same size, so Blit sees no scaling and only copies or converts.
    d.width = s.width = overlap.width;
    d.height = s.height = overlap.height;
    d.pixels = static_cast<uint8_t*>(dst.pixels) + ptrdiff_t(overlap.x) * dst.format.BytesPerPixel() +
               ptrdiff_t(overlap.y) * dst.pitch;
    // Subtracting the position turns destination coordinates into source ones: with x = -3 and
    // overlap.x = 0, reading starts at source column 3.
    s.pixels = static_cast<uint8_t*>(src.pixels) + ptrdiff_t(overlap.x - x) * src.format.BytesPerPixel() +
               ptrdiff_t(overlap.y - y) * src.pitch;
    Blit(d, s, kBlitCopy);
}

namespace
{
    template<int Unit>
    void SwapRows(uint8_t* a, uint8_t* b, int units)
    {
        for (int i = 0; i < units; ++i, a += Unit, b += Unit)
        {
            // A buffer of one unit is all the extra memory needed, however wide the row is.
            uint8_t t[Unit];
            std::memcpy(t, a, Unit);
            std::memcpy(a, b, Unit);
            std::memcpy(b, t, Unit);
        }
    }
}

void FlipSurfaceY(const BlitSurface& surface)
{
    if (surface.width <= 0 || surface.height <= 0 || surface.pixels == nullptr)
        return;
    const int bytes = surface.format.BytesPerPixel();
    void (*swap)(uint8_t*, uint8_t*, int) = nullptr;
    // A unit is one component in the float formats and one whole pixel in the integer ones. A
    // float16 surface 4 pixels wide with 8 bytes per pixel therefore swaps 16 units of 2 bytes.
    // Padding beyond the width is not swapped.
    int units = 0;
    if (surface.format.Has(kPixelFormatFloat16))
        swap = SwapRows<2>, units = surface.width * bytes / 2;
    else if (surface.format.Has(kPixelFormatFloat32))
        swap = SwapRows<4>, units = surface.width * bytes / 4;
    else if (surface.format.Has(kPixelFormatInteger))
    {
        static void (*const kWholePixels[4])(uint8_t*, uint8_t*, int) = {SwapRows<1>, SwapRows<2>, SwapRows<3>,
                                                                         SwapRows<4>};
        // Integer pixels of another size have no swap routine, and the surface is left as it is.
        if (bytes < 1 || bytes > 4)
            return;
        swap = kWholePixels[bytes - 1];
        units = surface.width;
    }
    if (swap == nullptr)
        return;
    uint8_t* top = static_cast<uint8_t*>(surface.pixels);
    uint8_t* bottom = top + ptrdiff_t(surface.pitch) * (surface.height - 1);
    // The two pointers close in from the ends and stop before they meet. With height 5, rows 0 and
    // 4 and then 1 and 3 change places, and row 2 stays; a single row is not touched.
    for (int i = 0, j = surface.height - 1; i < j; ++i, --j, top += surface.pitch, bottom -= surface.pitch)
        swap(top, bottom, units);
}
