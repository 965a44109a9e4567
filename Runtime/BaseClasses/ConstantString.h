#pragma once
// A one-word string: either a shared built-in text or a reference-counted heap copy.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

class ConstantString
{
public:
    // The built-in empty text.
    ConstantString();
    ConstantString(const ConstantString& other);
    ConstantString& operator=(const ConstantString& other);
    ~ConstantString();

    void Assign(const char* text, MemoryLabel label);
    void CopyFrom(const ConstantString& other);
    const char* c_str() const { return reinterpret_cast<const char*>(m_Word & ~uintptr_t(1)); }

    // Bit 0 set: a heap copy whose 32-bit header precedes the text.
    bool IsHeapCopy() const { return (m_Word & 1u) != 0; }
    // Reference count of a heap copy (0 for a built-in text).
    int GetReferenceCount() const;
    // The label a heap copy was allocated with.
    int GetHeapLabelIdentifier() const;

private:
    void Release();
    uint32_t* Header() const { return reinterpret_cast<uint32_t*>(m_Word - 1 - sizeof(uint32_t)); }

    uintptr_t m_Word;
};

// The built-in text table: created and destroyed by runtime callbacks; made on first use when needed.
void CreateConstantStringTable();
void DestroyConstantStringTable();
// The shared entry for a text, or null.
const char* FindBuiltinConstantString(const char* text);
