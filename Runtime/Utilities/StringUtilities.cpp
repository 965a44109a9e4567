/*
 * Formats, parses, compares, converts and hashes text, and creates random GUIDs. Its own letter
 * and digit tests cover ASCII only and ignore the locale. The parsers report no errors: characters
 * that do not fit count as zero or end the parse. Functions that take raw pointers expect the
 * caller to supply valid, large enough buffers.
 */
#include "Runtime/Utilities/StringUtilities.h"

#include <cstdio>

namespace
{
    const int kFormatBufferSize = 10240;
}

std::string FormatStringV(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    // Output beyond 10239 characters is cut off, the last byte being kept for the terminator.
    int written = vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
        buffer[0] = 0;
    return std::string(buffer);
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

// Returns the length the full text needs, so a result of size or more means it was cut; a negative
// one means failure.
int FormatToBuffer(char* buffer, size_t size, const char* format, va_list args)
{
    return vsnprintf(buffer, size, format, args);
}

#include <cstdlib>
#include <cstring>
#include <sys/random.h>

namespace
{
    const char kHexDigits[] = "0123456789abcdef";

    char FoldCase(char c)
    {
        return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
    }

    bool IsDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    int HexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return 0;
    }

    int DigitValue(char c)
    {
        return IsDigit(c) ? c - '0' : 0;
    }

    // The codes rank releases: d (2), a (4), b (6), f and r (8), p (10). They sit above the build
    // number in the packed version, so comparing two packed integers puts a patch after a final
    // release.
    uint32_t ReleaseLetterCode(char letter)
    {
        switch (FoldCase(letter))
        {
            case 'a': return 4;
            case 'b': return 6;
            case 'd': return 2;
            case 'f': return 8;
            case 'p': return 10;
            case 'r': return 8;
            default: return 0;
        }
    }

    // Reads the digit after a point at p; answers false when parsing ends.
    bool ReadVersionPart(const char*& p, int& value)
    {
        value = 0;
        if (*p == 0)
            return false;
        if (*p != '.')
            return true; // no such part: the character goes on to the next step
        // A point that ends the text is consumed and ends parsing, leaving the part at 0.
        if (p[1] == 0)
        {
            ++p;
            return false;
        }
        value = DigitValue(p[1]);
        p += 2;
        return true;
    }
}

std::string IntToString(int value)
{
    char buffer[255];
    snprintf(buffer, sizeof(buffer), "%i", value);
    return std::string(buffer);
}

// As atol does, skips leading white space, stops at the first character that is not a digit and
// gives 0 when there is no number.
long StringToInt(const char* text)
{
    return atol(text);
}

// Takes neither leading spaces nor an exponent: "-1.5e3" gives -1.5 and a consumed count of 4.
// Text without a number gives 0, and a lone sign still counts as consumed.
float StringToFloat(const char* text, int* consumed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    while (IsDigit(*p))
    {
        value = value * 10.0 + (*p - '0');
        ++p;
    }
    if (*p == '.')
    {
        ++p;
        double factor = 0.1;
        while (IsDigit(*p))
        {
            value += (*p - '0') * factor;
            factor *= 0.1;
            ++p;
        }
    }
    if (consumed != nullptr)
        *consumed = (int)(p - text);
    return (float)(negative ? -value : value);
}

// Packs the version into hexadecimal digits: two for major, one each for minor, fix and letter,
// three for build. "5.3.4p2" gives 0x0534A002.
uint32_t ParseNumericVersion(const std::string& text)
{
    if (text.empty())
        return 0;
    const char* p = text.c_str();
    int major = DigitValue(*p++);
    if (IsDigit(*p))
        major = major * 10 + DigitValue(*p++);
    int minor = 0;
    int fix = 0;
    uint32_t letterCode = 8; // a missing letter counts as "r"
    int build = 0;
    // The chain stops where the text does, so the defaults stand for what is absent: "5.3" gives
    // 0x05308000.
    if (ReadVersionPart(p, minor) && ReadVersionPart(p, fix) && *p != 0)
    {
        letterCode = ReleaseLetterCode(*p++);
        for (int i = 0; i < 3 && IsDigit(*p); ++i)
            build = build * 10 + DigitValue(*p++);
    }
    uint32_t result = 0;
    result |= (uint32_t)(major / 10 % 10) << 28;
    result |= (uint32_t)(major % 10) << 24;
    result |= (uint32_t)(minor % 10) << 20;
    result |= (uint32_t)(fix % 10) << 16;
    result |= (letterCode & 0xF) << 12;
    result |= (uint32_t)(build / 100 % 10) << 8;
    result |= (uint32_t)(build / 10 % 10) << 4;
    result |= (uint32_t)(build % 10);
    return result;
}

// Reads 2 * byteCount characters, high digit first, so "4f" becomes 0x4F. Characters that are not
// hexadecimal count as 0.
void HexStringToBytes(const char* text, size_t byteCount, void* out)
{
    unsigned char* bytes = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < byteCount; ++i)
        bytes[i] = (unsigned char)((HexValue(text[2 * i]) << 4) | HexValue(text[2 * i + 1]));
}

// Writes exactly 2 * count characters and no terminator.
void BytesToHex(const void* bytes, size_t count, char* out)
{
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        out[2 * i] = kHexDigits[data[i] >> 4];
        out[2 * i + 1] = kHexDigits[data[i] & 0xF];
    }
}

std::string BytesToHexString(const void* bytes, size_t count)
{
    std::string result(count * 2, '\0');
    BytesToHex(bytes, count, result.data());
    return result;
}

// An empty prefix matches every text.
bool BeginsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// When one text is a prefix of the other, its terminator differs from the other's next character,
// so the loop cannot run past either end. The difference is taken on signed values, which puts
// bytes from 0x80 up before ASCII.
int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        char ca = FoldCase(*a);
        char cb = FoldCase(*b);
        if (ca != cb || ca == 0)
            return (int)(signed char)ca - (int)(signed char)cb;
    }
}

// Also compares as signed, unlike strcmp, so the two can order non-ASCII text differently.
int StrCmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        if (*a != *b || *a == 0)
            return (int)(signed char)*a - (int)(signed char)*b;
    }
}

std::string ToLower(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = FoldCase(c);
    return result;
}

std::string ToUpper(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return result;
}

std::string ConcatStrings(const char* a, const char* b)
{
    size_t lengthA = strlen(a);
    size_t lengthB = strlen(b);
    std::string result;
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA);
    result.append(b, lengthB);
    return result;
}

std::string ConcatStrings(const std::string& a, const char* b)
{
    size_t lengthB = strlen(b);
    std::string result;
    result.reserve(a.size() + lengthB);
    result.append(a);
    result.append(b, lengthB);
    return result;
}

void CreateGUID(NerraGUID& out)
{
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked for or fail when interrupted; the loop asks
    // again for the rest until the array is full.
    while (filled < sizeof(out.bytes))
    {
        ssize_t got = getrandom(out.bytes + filled, sizeof(out.bytes) - filled, 0);
        if (got > 0)
            filled += (size_t)got;
    }
    // Sets the version (4, random) and variant bits of a standard UUID, leaving the other bits
    // random.
    out.bytes[6] = (unsigned char)((out.bytes[6] & 0x0F) | 0x40);
    out.bytes[8] = (unsigned char)((out.bytes[8] & 0x3F) | 0x80);
}

std::string GUIDToString(const NerraGUID& guid)
{
    std::string result(32, '\0');
    for (int i = 0; i < 16; ++i)
    {
        // The low digit comes first, the reverse of BytesToHex: byte 0x4F is written "f4". Reading
        // this text with HexStringToBytes would therefore swap the halves of each byte.
        result[2 * i] = kHexDigits[guid.bytes[i] & 0xF];
        result[2 * i + 1] = kHexDigits[guid.bytes[i] >> 4];
    }
    return result;
}

// This is the MurmurHash2A scheme: whole words, then the tail, then the length go through the same
// mixing step. Changing a constant or the order changes every hash.
uint32_t GetStringHash(const void* bytes, size_t length, uint32_t seed)
{
    const uint32_t m = 0x5bd1e995;
    const int r = 24;
    auto mix = [&](uint32_t& h, uint32_t k) {
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
    };
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    uint32_t h = seed;
    uint32_t totalLength = (uint32_t)length;
    size_t remaining = length;
    while (remaining >= 4)
    {
        // Building the word from single bytes gives the same hash on any byte order and needs no
        // alignment.
        uint32_t k = (uint32_t)data[0] | ((uint32_t)data[1] << 8) | ((uint32_t)data[2] << 16) |
            ((uint32_t)data[3] << 24);
        mix(h, k);
        data += 4;
        remaining -= 4;
    }
    uint32_t tail = 0;
    switch (remaining)
    {
        case 3: tail ^= (uint32_t)data[2] << 16; [[fallthrough]];
        case 2: tail ^= (uint32_t)data[1] << 8; [[fallthrough]];
        case 1: tail ^= data[0];
    }
    mix(h, tail);
    // Tells apart inputs whose tails look alike: the single byte 0x61 and the bytes 0x61, 0x00
    // both give a tail of 0x61, but their lengths differ.
    mix(h, totalLength);
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64A(const void* bytes, size_t length, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ull;
    const int r = 47;
    uint64_t h = seed ^ (uint64_t(length) * m);

    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    const size_t blocks = length / 8;
    for (size_t i = 0; i < blocks; ++i)
    {
        uint64_t k;
        // memcpy allows unaligned input; the word takes the platform's byte order, so the hash
        // depends on it.
        memcpy(&k, data + i * 8, 8);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    const unsigned char* tail = data + blocks * 8;
    switch (length & 7)
    {
    case 7: h ^= uint64_t(tail[6]) << 48; [[fallthrough]];
    case 6: h ^= uint64_t(tail[5]) << 40; [[fallthrough]];
    case 5: h ^= uint64_t(tail[4]) << 32; [[fallthrough]];
    case 4: h ^= uint64_t(tail[3]) << 24; [[fallthrough]];
    case 3: h ^= uint64_t(tail[2]) << 16; [[fallthrough]];
    case 2: h ^= uint64_t(tail[1]) << 8; [[fallthrough]];
    // The multiplication belongs to the tail: a length divisible by 8 enters no case and skips it.
    case 1:
        h ^= uint64_t(tail[0]);
        h *= m;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

bool IsValidUTF8(const char* text, size_t length)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length)
    {
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t value;
        // 0xC0 and 0xC1 could only begin overlong forms of ASCII characters, so two-byte leads
        // start at 0xC2.
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            extra = 1;
            value = lead & 0x1Fu;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            extra = 2;
            value = lead & 0x0Fu;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            value = lead & 0x07u;
        }
        else
            return false;
        // Rejects a sequence cut off by the end of the text before its bytes are read. As i is
        // below length, the subtraction cannot wrap.
        if (length - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            value = (value << 6) | (bytes[i + k] & 0x3Fu);
        }
        // Rejects what the lead byte alone cannot: overlong forms such as E0 80 80, values above
        // 0x10FFFF such as F4 90 80 80, and surrogates.
        if ((extra == 2 && value < 0x800) || (extra == 3 && value < 0x10000) || value > 0x10FFFF ||
            (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    // Empty text is valid, and zero bytes inside the length pass as ordinary characters.
    return true;
}
