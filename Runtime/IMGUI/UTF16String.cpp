#include "Runtime/IMGUI/UTF16String.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Misc/LevelLoading.h"

UTF16String::UTF16String(const char* utf8)
{
    if (utf8 == nullptr)
        return;
    const size_t bytes = std::strlen(utf8);
    if (bytes == 0)
        return;
    // A UTF-8 byte never gives more than one unit.
    dynamic_array<uint16_t> units(bytes);
    size_t converted = 0;
    if (ConvertUTF8toUTF16(utf8, bytes, units.data(), units.size(), converted))
        CopyFrom(units.data(), int(converted));
}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyFrom(other.text, other.length);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
    {
        Release();
        CopyFrom(other.text, other.length);
    }
    return *this;
}

UTF16String::~UTF16String()
{
    Release();
}

void UTF16String::Release()
{
    if (owns)
        FreeMemory(text, kMemUTF16String);
    text = nullptr;
    length = 0;
    owns = false;
}

void UTF16String::CopyFrom(const uint16_t* units, int count)
{
    if (units == nullptr || count <= 0)
        return;
    text = static_cast<uint16_t*>(AllocateMemory(sizeof(uint16_t) * size_t(count + 1), kMemUTF16String));
    std::memcpy(text, units, sizeof(uint16_t) * size_t(count));
    text[count] = 0;
    length = count;
    owns = true;
}

void UTF16String::Borrow(const uint16_t* units, int count)
{
    Release();
    if (units == nullptr || count <= 0)
        return;
    text = const_cast<uint16_t*>(units);
    length = count;
}
