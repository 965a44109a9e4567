#pragma once
// The runtime's fixed table of 103 value names with their ids (CRC-32 of the name), addressed by
// index: index 43 is "GravityWeight".

#include <cstdint>

namespace kintra
{
    struct NamedId
    {
        uint32_t m_ID;
        const char* m_Name;
    };

    inline constexpr int kNamedIdCount = 103;
    inline constexpr int kGravityWeightNamedId = 43;

    // Built once, on the first call from any thread; lives for the whole run.
    const NamedId* GetNamedIdTable();
    // The id of entry index (0 .. 102).
    uint32_t GetNamedId(int index);

    // The CRC byte table is constant; kept for the start-up code that asks for it.
    void InitCrc32Table();
}
