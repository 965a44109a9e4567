#pragma once
// Formatting, conversions, comparison and hashing of byte strings.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

// Formats into a 10240-byte stack buffer: the result holds at most 10239 bytes, longer text is cut.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args);
int FormatToBuffer(char* buffer, size_t size, const char* format, va_list args);
std::string IntToString(int value);

// atol.
long StringToInt(const char* text);
inline long StringToInt(const std::string& text) { return StringToInt(text.c_str()); }
// Sign, digits and an optional fraction; no exponent. consumed receives the characters used.
float StringToFloat(const char* text, int* consumed = nullptr);

// Packs a version text such as "4.5.5f1" into nibbles (major tens and units, minor, fix, release letter
// code, build hundreds, tens and units) so that numeric versions compare like the versions.
uint32_t ParseNumericVersion(const std::string& text);

// Reads 2 * byteCount hexadecimal digits, the first of each pair giving the high four bits.
void HexStringToBytes(const char* text, size_t byteCount, void* out);
// Two lowercase digits per byte, high bits first; BytesToHex writes no terminator.
void BytesToHex(const void* bytes, size_t count, char* out);
std::string BytesToHexString(const void* bytes, size_t count);

bool BeginsWith(const char* text, const char* prefix);
inline bool BeginsWith(const std::string& text, const char* prefix) { return BeginsWith(text.c_str(), prefix); }
// Byte comparisons; StrICmp folds only A-Z. The result is the difference of the first differing bytes.
int StrICmp(const char* a, const char* b);
int StrCmp(const char* a, const char* b);
std::string ToLower(const std::string& text);
// Only ASCII letters change.
std::string ToUpper(const std::string& text);

std::string ConcatStrings(const char* a, const char* b);
std::string ConcatStrings(const std::string& a, const char* b);

struct NerraGUID
{
    unsigned char bytes[16];
};
// 16 bytes from the system's random source, laid out as a version 4 UUID.
void CreateGUID(NerraGUID& out);
// 32 lowercase digits: for each byte its low four bits first, then its high four bits.
std::string GUIDToString(const NerraGUID& guid);

// MurmurHash2A of the bytes.
uint32_t GetStringHash(const void* bytes, size_t length, uint32_t seed);
// The 64-bit MurmurHash64A of the bytes.
uint64_t MurmurHash64A(const void* bytes, size_t length, uint64_t seed);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool IsValidUTF8(const char* text, size_t length);
