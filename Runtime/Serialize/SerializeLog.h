#pragma once
// The serialization core's log lines, all through the central log.

#include <cstddef>
#include <string>

enum
{
    kSerializeLogError = 0x1,
    kSerializeLogCorrupted = 0x11,
    kSerializeLogReadPastEnd = 0x8011
};

void SerializeLog(const std::string& message, int mode);
inline void SerializeLogError(const std::string& message) { SerializeLog(message, kSerializeLogError); }
// "The file '%s' is corrupted! ..." with the failed comparison.
void SerializeLogCorrupted(const std::string& path, size_t left, const char* comparison, size_t right);
