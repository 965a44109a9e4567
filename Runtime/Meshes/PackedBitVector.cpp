#include "Runtime/Meshes/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Appends values of up to 32 bits to a zeroed byte run.
    class BitWriter
    {
    public:
        explicit BitWriter(uint8_t* data) : m_Data(data) {}
        void Write(uint32_t value, int bits)
        {
            for (int i = 0; i < bits; ++i, ++m_Position)
                if ((value >> i) & 1u)
                    m_Data[m_Position >> 3] |= uint8_t(1u << (m_Position & 7));
        }

    private:
        uint8_t* m_Data;
        uint64_t m_Position = 0;
    };

    class BitReader
    {
    public:
        BitReader(const uint8_t* data, uint64_t position) : m_Data(data), m_Position(position) {}
        uint32_t Read(int bits)
        {
            uint32_t value = 0;
            for (int i = 0; i < bits; ++i, ++m_Position)
                if ((m_Data[m_Position >> 3] >> (m_Position & 7)) & 1u)
                    value |= 1u << i;
            return value;
        }

    private:
        const uint8_t* m_Data;
        uint64_t m_Position;
    };

    uint64_t ByteCount(uint64_t items, int bits) { return (items * uint64_t(bits) + 7) / 8; }

    // 2^bits - 1 for 0 to 32 bits.
    uint32_t MaxCode(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

    // Zero-bit vectors hold no bytes to check against: their item count is bounded instead, so that a
    // damaged count cannot ask for gigabytes.
    const uint32_t kMaxZeroBitItems = 1u << 24;

    bool Intact(uint32_t items, int bits, size_t bytes)
    {
        return bits <= 32 && ByteCount(items, bits) <= bytes && (bits != 0 || items <= kMaxZeroBitItems);
    }
}

// ---- Floats

void PackedBitVector::PackFloats(const float* data, int itemCountInChunk, int chunkStride, int chunkCount,
                                 int bitSize, bool adjustBitSize)
{
    const uint8_t* base = reinterpret_cast<const uint8_t*>(data);
    auto item = [&](int chunk, int i) {
        return reinterpret_cast<const float*>(base + size_t(chunk) * size_t(chunkStride))[i];
    };
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    for (int chunk = 0; chunk < chunkCount; ++chunk)
        for (int i = 0; i < itemCountInChunk; ++i)
        {
            minimum = std::min(minimum, item(chunk, i));
            maximum = std::max(maximum, item(chunk, i));
        }
    m_Range = maximum - minimum;
    m_Start = minimum;
    if (adjustBitSize)
    {
        // A zero or non-finite range adds nothing: every code is 0 anyway.
        const float adjustment = std::ceil(std::log2(m_Range));
        if (std::isfinite(adjustment))
            bitSize += int(adjustment);
    }
    // Ranges below 2^-budget would ask for fewer than 0 bits: they take 0 and decode to the start.
    bitSize = std::clamp(bitSize, 0, 32);
    m_BitSize = uint8_t(bitSize);
    m_NumItems = uint32_t(std::max(itemCountInChunk, 0)) * uint32_t(std::max(chunkCount, 0));
    m_Data.clear();
    m_Data.resize_initialized(size_t(ByteCount(m_NumItems, bitSize)), 0);

    const float scale = 1.0f / m_Range;
    const uint32_t maxCode = MaxCode(bitSize);
    const float denominator = scale * float(maxCode);
    BitWriter writer(m_Data.data());
    for (int chunk = 0; chunk < chunkCount; ++chunk)
        for (int i = 0; i < itemCountInChunk; ++i)
        {
            const float value = item(chunk, i);
            float t = (value - m_Start) * scale;
            if (std::isnan(t))
                t = 0.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            uint32_t code = uint32_t(std::min(double(t) * double(maxCode), double(maxCode)));
            // The maximum takes the largest code even where (v - min) x (1 / range) rounds below 1.
            if (value >= maximum && m_Range > 0.0f)
                code = maxCode;
            // Truncation as the decoder sees it: where rounding left t x max just below a whole code, the
            // value already decodes from the next one, so a decoded value packs to its own code again.
            if (m_Range > 0.0f && code < maxCode && float(code + 1) / denominator + m_Start <= value)
                ++code;
            writer.Write(code, bitSize);
        }
}

void PackedBitVector::UnpackFloats(float* data, int itemCountInChunk, int chunkStride, int firstItem,
                                   int chunkCount) const
{
    if (!IsIntact() || itemCountInChunk <= 0 || firstItem < 0 || uint32_t(firstItem) > m_NumItems)
        return;
    const uint32_t available = (m_NumItems - uint32_t(firstItem)) / uint32_t(itemCountInChunk);
    const uint32_t chunks = chunkCount < 0 ? available : std::min(available, uint32_t(chunkCount));
    const uint32_t maxCode = MaxCode(m_BitSize);
    const float denominator = (1.0f / m_Range) * float(maxCode);
    // The largest code is the top of the range itself, which the division can miss by a rounding step;
    // so a decoded mesh packs to the same range again.
    const float top = m_Start + m_Range;
    BitReader reader(m_Data.data(), uint64_t(firstItem) * m_BitSize);
    uint8_t* base = reinterpret_cast<uint8_t*>(data);
    for (uint32_t chunk = 0; chunk < chunks; ++chunk)
    {
        float* out = reinterpret_cast<float*>(base + size_t(chunk) * size_t(chunkStride));
        for (int i = 0; i < itemCountInChunk; ++i)
        {
            const uint32_t bits = reader.Read(m_BitSize);
            out[i] = bits == 0 ? m_Start : bits == maxCode ? top : float(bits) / denominator + m_Start;
        }
    }
}

bool PackedBitVector::IsIntact() const { return Intact(m_NumItems, m_BitSize, m_Data.size()); }

// ---- Integers

template<class T>
void PackedIntVector::Pack(const T* data, int count)
{
    count = std::max(count, 0);
    uint32_t maximum = 0;
    for (int i = 0; i < count; ++i)
        maximum = std::max(maximum, uint32_t(data[i]));
    int bits = count == 0 ? 0 : int(std::ceil(std::log2(float(maximum) + 1.0f)));
    // Single precision can round max + 1 down to a power of two (2^31 for example): widen until the
    // largest value fits rather than cutting its top bit off.
    while (bits < 32 && (uint64_t(maximum) >> bits) != 0)
        ++bits;
    bits = std::clamp(bits, 0, 32);
    m_NumItems = uint32_t(count);
    m_BitSize = uint8_t(bits);
    m_Data.clear();
    m_Data.resize_initialized(size_t(ByteCount(m_NumItems, bits)), 0);
    BitWriter writer(m_Data.data());
    for (int i = 0; i < count; ++i)
        writer.Write(uint32_t(data[i]), bits);
}

template<class T>
void PackedIntVector::Unpack(T* data) const
{
    if (!IsIntact())
        return;
    BitReader reader(m_Data.data(), 0);
    const uint32_t mask = MaxCode(m_BitSize);
    for (uint32_t i = 0; i < m_NumItems; ++i)
        data[i] = T(reader.Read(m_BitSize) & mask);
}

void PackedIntVector::PackInts(const uint32_t* data, int count) { Pack(data, count); }
void PackedIntVector::PackInts(const uint16_t* data, int count) { Pack(data, count); }
void PackedIntVector::UnpackInts(uint32_t* data) const { Unpack(data); }
void PackedIntVector::UnpackInts(uint16_t* data) const { Unpack(data); }
bool PackedIntVector::IsIntact() const { return Intact(m_NumItems, m_BitSize, m_Data.size()); }

// ---- Rotations

void PackedQuatVector::PackQuats(const Quaternionf* data, int count)
{
    count = std::max(count, 0);
    m_NumItems = uint32_t(count);
    m_Data.clear();
    m_Data.resize_initialized(size_t(count) * 4, 0);
    BitWriter writer(m_Data.data());
    for (int q = 0; q < count; ++q)
    {
        const float components[4] = { data[q].x, data[q].y, data[q].z, data[q].w };
        int largest = 0;
        for (int i = 1; i < 4; ++i)
            if (std::fabs(components[i]) > std::fabs(components[largest]))
                largest = i;
        writer.Write(uint32_t(largest) | (components[largest] < 0.0f ? 4u : 0u), 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const int bits = i == (largest + 1) % 4 ? 9 : 10;
            float t = (components[i] + 1.0f) * 0.5f;
            t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
            writer.Write(uint32_t(t * float(MaxCode(bits))), bits);
        }
    }
}

void PackedQuatVector::UnpackQuats(Quaternionf* data) const
{
    if (!IsIntact())
        return;
    BitReader reader(m_Data.data(), 0);
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        const uint32_t code = reader.Read(3);
        const int largest = int(code & 3u);
        float components[4] = {};
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const int bits = i == (largest + 1) % 4 ? 9 : 10;
            components[i] = float(reader.Read(bits)) / (float(MaxCode(bits)) * 0.5f) - 1.0f;
            sum += components[i] * components[i];
        }
        // Damaged codes can sum above 1: the largest component is then 0, never NaN.
        components[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
        if ((code & 4u) != 0)
            components[largest] = -components[largest];
        data[q] = Quaternionf(components[0], components[1], components[2], components[3]);
    }
}

bool PackedQuatVector::IsIntact() const { return uint64_t(m_NumItems) * 4 <= m_Data.size(); }
