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
