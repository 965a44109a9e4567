/*
 * Stores a string in one machine word that points either to a shared built-in text or, with bit 0
 * set, to the characters of a heap block. A 4-byte header before those characters holds the
 * reference count in its low 16 bits and the memory label in its high 16 bits. Copies share the
 * block, and the last release frees it. The built-in table is created on first use and must
 * outlive the strings that point into it.
 */
#include "Runtime/BaseClasses/ConstantString.h"

#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/Allocator/dynamic_array.h"

namespace
{
    typedef dynamic_array<const char*> BuiltinTable;
    BuiltinTable* s_BuiltinTable = nullptr;

    // Entry 0 is also the value of a default constructed string and the fallback when an
    // allocation fails.
    const char* const kBuiltinTexts[] = { "", "TextMesh" };

    BuiltinTable& Table()
    {
        if (s_BuiltinTable == nullptr)
            CreateConstantStringTable();
        return *s_BuiltinTable;
    }

    uint32_t AtomicAdd(uint32_t* header, uint32_t value)
    {
        // fetch_add returns the value before the change, so the amount is added again to give the
        // new one.
        return std::atomic_ref<uint32_t>(*header).fetch_add(value, std::memory_order_acq_rel) + value;
    }

    uint32_t AtomicSubtract(uint32_t* header, uint32_t value)
    {
        return std::atomic_ref<uint32_t>(*header).fetch_sub(value, std::memory_order_acq_rel) - value;
    }
}

void CreateConstantStringTable()
{
    if (s_BuiltinTable != nullptr)
        return;
    void* memory = AllocateMemory(sizeof(BuiltinTable), kMemString, 16, "", __LINE__);
    s_BuiltinTable = new (memory) BuiltinTable(kMemDynamicArray);
    for (const char* text : kBuiltinTexts)
    {
        const size_t length = std::strlen(text) + 1;
        // The alignment of 16 keeps bit 0 of the address clear, so a built-in text is not taken
        // for a heap copy.
        char* copy = static_cast<char*>(AllocateMemory(length, kMemStaticString, 16, "", __LINE__));
        std::memcpy(copy, text, length);
        s_BuiltinTable->push_back(copy);
    }
}

void DestroyConstantStringTable()
{
    if (s_BuiltinTable == nullptr)
        return;
    for (const char* text : *s_BuiltinTable)
        FreeMemory(const_cast<char*>(text), kMemStaticString);
    s_BuiltinTable->~BuiltinTable();
    FreeMemory(s_BuiltinTable, kMemString);
    s_BuiltinTable = nullptr;
}

const char* FindBuiltinConstantString(const char* text)
{
    for (const char* entry : Table())
    {
        if (std::strcmp(entry, text) == 0)
            return entry;
    }
    return nullptr;
}

ConstantString::ConstantString()
    : m_Word(reinterpret_cast<uintptr_t>(Table()[0]))
{
}

ConstantString::ConstantString(const ConstantString& other)
    : m_Word(0)
{
    CopyFrom(other);
}

ConstantString& ConstantString::operator=(const ConstantString& other)
{
    CopyFrom(other);
    return *this;
}

ConstantString::~ConstantString()
{
    Release();
}

void ConstantString::Release()
{
    if (IsHeapCopy())
    {
        uint32_t* header = Header();
        // Only the count changes: a header of 0x00050001 becomes 0x00050000, so the count is zero
        // and the block is freed under label 5.
        const uint32_t value = AtomicSubtract(header, 1);
        if ((value & 0xFFFFu) == 0)
            FreeMemory(header, MemoryLabel(static_cast<int>(value >> 16)));
    }
    m_Word = 0;
}

void ConstantString::Assign(const char* text, MemoryLabel label)
{
    if (text == c_str())
        return;
    // The new value is made before the old one is released: the text may lie inside the old block.
    uintptr_t word;
    if (const char* builtin = FindBuiltinConstantString(text))
        word = reinterpret_cast<uintptr_t>(builtin);
    else
    {
        const size_t length = std::strlen(text);
        // The 5 extra bytes are the header and the terminator, so "abc" takes 8.
        char* block = static_cast<char*>(AllocateMemoryWithOptions(length + 5, 16, label, 0, "", 79));
        if (block == nullptr)
            word = reinterpret_cast<uintptr_t>(Table()[0]);
        else
        {
            const uint32_t header = 1u | (static_cast<uint32_t>(label.identifier) << 16);
            std::memcpy(block, &header, sizeof(header));
            std::memcpy(block + sizeof(header), text, length + 1);
            word = reinterpret_cast<uintptr_t>(block + sizeof(header)) | 1u;
        }
    }
    Release();
    m_Word = word;
}

void ConstantString::CopyFrom(const ConstantString& other)
{
    // Equal words already share one text, so the count stays as it is.
    if (this == &other || m_Word == other.m_Word)
        return;
    Release();
    m_Word = other.m_Word;
    if (IsHeapCopy())
        AtomicAdd(Header(), 1);
}

int ConstantString::GetReferenceCount() const
{
    if (!IsHeapCopy())
        return 0;
    return static_cast<int>(std::atomic_ref<uint32_t>(*Header()).load() & 0xFFFFu);
}

int ConstantString::GetHeapLabelIdentifier() const
{
    if (!IsHeapCopy())
        return -1;
    return static_cast<int>(std::atomic_ref<uint32_t>(*Header()).load() >> 16);
}
