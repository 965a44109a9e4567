#pragma once
// Shader keywords: names that select program variants, registered once as indices 0..63, and the sets
// of enabled keywords as 64-bit masks.

#include <cstdint>

enum
{
    kMaxShaderKeywords = 64,
    kBuiltinShaderKeywordCount = 19,
};

// A keyword set: bit i of the low word is keyword i below 32, bit i - 32 of the high word the rest.
// Indices of 64 and above change nothing.
struct ShaderKeywordSet
{
    uint32_t low = 0;
    uint32_t high = 0;

    void Enable(int index)
    {
        if (uint32_t(index) < 32u)
            low |= 1u << index;
        else if (uint32_t(index) < 64u)
            high |= 1u << (index - 32);
    }
    void Disable(int index)
    {
        if (uint32_t(index) < 32u)
            low &= ~(1u << index);
        else if (uint32_t(index) < 64u)
            high &= ~(1u << (index - 32));
    }
    bool IsEnabled(int index) const
    {
        if (uint32_t(index) < 32u)
            return (low >> index) & 1u;
        if (uint32_t(index) < 64u)
            return (high >> (index - 32)) & 1u;
        return false;
    }
    void Union(const ShaderKeywordSet& other)
    {
        low |= other.low;
        high |= other.high;
    }
    void Clear() { low = high = 0; }
    uint64_t GetMask() const { return uint64_t(high) << 32 | low; }
    bool operator==(const ShaderKeywordSet& other) const { return low == other.low && high == other.high; }
};

// The index of a keyword, registering it when new; 64 (never stored) once 64 names are registered.
int GetShaderKeywordIndex(const char* name);
// Creates the registry with the built-in keywords at indices 0..18; GetShaderKeywordIndex calls it.
void InitShaderKeywords();
// Frees the registry; the next lookup creates it again with the built-ins.
void CleanupShaderKeywords();

// The one process-wide set that render loops and materials combine before a pass is applied.
extern ShaderKeywordSet g_ShaderKeywords;
