#pragma once
// Buffers and data for the kernel tests: 64-byte aligned storage inside guard bytes, random floats,
// and float comparison within rounding.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

#include <sys/mman.h>
#include <unistd.h>

namespace KernelTest
{
    const uint8_t kGuard = 0xCD;
    const size_t kGuardBytes = 64;

    // size bytes, 64-byte aligned, preceded and followed by kGuardBytes guard bytes. Every byte, the
    // data included, starts as kGuard.
    class GuardedBuffer
    {
    public:
        explicit GuardedBuffer(size_t size)
            : m_Size(size), m_Storage(new uint8_t[size + 2 * kGuardBytes + 64])
        {
            const uintptr_t raw = reinterpret_cast<uintptr_t>(m_Storage.get()) + kGuardBytes;
            m_Data = m_Storage.get() + ((raw + 63) & ~uintptr_t(63)) - reinterpret_cast<uintptr_t>(m_Storage.get());
            std::memset(m_Data - kGuardBytes, kGuard, size + 2 * kGuardBytes);
        }

        uint8_t* Bytes() { return m_Data; }
        float* Floats() { return reinterpret_cast<float*>(m_Data); }
        size_t Size() const { return m_Size; }

        // True when no byte from offset to the end of the trailing guard has changed, and the leading guard
        // is whole.
        bool UntouchedFrom(size_t offset) const
        {
            for (const uint8_t* p = m_Data - kGuardBytes; p < m_Data; ++p)
                if (*p != kGuard)
                    return false;
            for (const uint8_t* p = m_Data + offset; p < m_Data + m_Size + kGuardBytes; ++p)
                if (*p != kGuard)
                    return false;
            return true;
        }

    private:
        size_t m_Size;
        std::unique_ptr<uint8_t[]> m_Storage;
        uint8_t* m_Data;
    };

    // size bytes that end where an inaccessible page begins: reading or writing one byte beyond them
    // faults. The start is 16-byte aligned when size is a multiple of 16.
    class PageEndBuffer
    {
    public:
        explicit PageEndBuffer(size_t size)
        {
            const size_t page = size_t(sysconf(_SC_PAGESIZE));
            m_Pages = (size + page - 1) / page + 1;
            m_Mapping = static_cast<uint8_t*>(
                mmap(nullptr, m_Pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
            EXPECT_NE(m_Mapping, MAP_FAILED);
            mprotect(m_Mapping + (m_Pages - 1) * page, page, PROT_NONE);
            m_Data = m_Mapping + (m_Pages - 1) * page - size;
            m_Page = page;
        }
        ~PageEndBuffer() { munmap(m_Mapping, m_Pages * m_Page); }
        PageEndBuffer(const PageEndBuffer&) = delete;
        PageEndBuffer& operator=(const PageEndBuffer&) = delete;

        uint8_t* Bytes() { return m_Data; }
        float* Floats() { return reinterpret_cast<float*>(m_Data); }

    private:
        uint8_t* m_Mapping;
        uint8_t* m_Data;
        size_t m_Pages;
        size_t m_Page;
    };

    inline void FillRandom(float* out, size_t count, std::mt19937& random, float low = -2.0f, float high = 2.0f)
    {
        std::uniform_real_distribution<float> values(low, high);
        for (size_t i = 0; i < count; ++i)
            out[i] = values(random);
    }

    // Equal up to the rounding of a few operations on values of this size.
    inline ::testing::AssertionResult NearlyEqual(float actual, float expected)
    {
        if (actual == expected || std::fabs(actual - expected) <= 1e-5f * (1.0f + std::fabs(expected)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual << " differs from " << expected;
    }

    // count floats read from possibly unaligned bytes, compared one by one.
    inline ::testing::AssertionResult FloatsNearlyEqual(const void* actual, const void* expected, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            float a, e;
            std::memcpy(&a, static_cast<const uint8_t*>(actual) + 4 * i, 4);
            std::memcpy(&e, static_cast<const uint8_t*>(expected) + 4 * i, 4);
            ::testing::AssertionResult r = NearlyEqual(a, e);
            if (!r)
                return r << " at float " << i;
        }
        return ::testing::AssertionSuccess();
    }

    inline float ReadFloat(const void* p, size_t index)
    {
        float f;
        std::memcpy(&f, static_cast<const uint8_t*>(p) + 4 * index, 4);
        return f;
    }
}
