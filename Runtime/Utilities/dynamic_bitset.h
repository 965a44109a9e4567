#pragma once
// A bit set of run-time size stored as 32-bit words (bit k is bit k % 32 of word k / 32).

#include <cstddef>
#include <cstdint>
#include <vector>

class dynamic_bitset
{
public:
    dynamic_bitset() : m_Size(0) {}

    size_t size() const { return m_Size; }

    // Whole words are kept; new bits take value; the unused high bits of the last word stay clear.
    void resize(size_t bits, bool value = false)
    {
        if (bits == 0)
        {
            std::vector<uint32_t>().swap(m_Words);
            m_Size = 0;
            return;
        }
        const size_t oldSize = m_Size;
        m_Words.resize((bits + 31) / 32, value ? 0xFFFFFFFFu : 0u);
        if (value)
        {
            for (size_t bit = oldSize; bit < bits && bit < (oldSize + 31) / 32 * 32; ++bit)
                m_Words[bit >> 5] |= 1u << (bit & 31);
        }
        m_Size = bits;
        ClearUnusedBits();
    }

    bool test(size_t bit) const { return bit < m_Size && ((m_Words[bit >> 5] >> (bit & 31)) & 1u) != 0; }
    void set(size_t bit, bool value = true)
    {
        if (bit >= m_Size)
            return;
        if (value)
            m_Words[bit >> 5] |= 1u << (bit & 31);
        else
            m_Words[bit >> 5] &= ~(1u << (bit & 31));
    }
    void reset()
    {
        for (uint32_t& word : m_Words)
            word = 0;
    }
    const uint32_t* words() const { return m_Words.data(); }

private:
    void ClearUnusedBits()
    {
        const size_t used = m_Size & 31;
        if (used != 0)
            m_Words.back() &= (1u << used) - 1u;
    }

    std::vector<uint32_t> m_Words;
    size_t m_Size;
};
