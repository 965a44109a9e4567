#pragma once
// A 16-bit character string that owns its characters or borrows them (from a managed string; the
// script bindings convert).

#include <cstddef>
#include <cstdint>

struct UTF16String
{
    uint16_t* text = nullptr;
    int length = 0;
    bool owns = false;

    UTF16String() = default;
    // Converted from UTF-8; text that does not convert gives an empty string.
    explicit UTF16String(const char* utf8);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    // Points at the characters, valid while they are; null or none gives an empty string.
    void Borrow(const uint16_t* units, int count);
    bool IsEmpty() const { return length == 0; }

private:
    void Release();
    void CopyFrom(const uint16_t* units, int count);
};
