#pragma once
// What every transfer kind has in common: the flags word, userData and the questions class routines ask.

#include <cstdint>

#include "Runtime/Serialize/Transfer/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/TransferFlags.h"

class TransferBase
{
public:
    explicit TransferBase(uint32_t flags) : m_Flags(flags) {}

    uint32_t GetFlags() const { return m_Flags; }
    // Class routines leave hierarchy links out under an in-memory copy.
    bool IsInMemoryCopy() const { return (m_Flags & kInMemoryCopy) != 0; }
    bool AreReferencesInFileForm() const { return (m_Flags & kReferencesInFileForm) != 0; }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    static constexpr bool IsTypeTreeTransfer() { return false; }

    void SetVersion(int) {}

    void* userData = nullptr;

protected:
    uint32_t m_Flags;
};

// Containers whose elements lie in one block: std::vector, std::string, dynamic_array.
template<class C>
concept ContiguousContainer = requires(C& c) { c.data(); };

template<class C>
void ResizeContainer(C& data, size_t count)
{
    if constexpr (requires { data.resize_initialized(count); })
        data.resize_initialized(count);
    else
        data.resize(count);
}
