/*
 * Formats the log lines of serialization and writes them to stderr, the mode in hexadecimal in
 * front.
 */
#include "Runtime/Serialize/SerializeLog.h"

#include <cstdio>

void SerializeLog(const std::string& message, int mode)
{
    std::fprintf(stderr, "[%#x] %s\n", mode, message.c_str());
}

void SerializeLogCorrupted(const std::string& path, size_t left, const char* comparison, size_t right)
{
    char text[1024];
    // A long path truncates the text at 1023 characters.
    std::snprintf(text, sizeof(text),
        "The file '%s' is corrupted! Remove it and launch nerra again!\n[Position out of bounds! %zu %s %zu]",
        path.c_str(), left, comparison, right);
    SerializeLog(text, kSerializeLogCorrupted);
}
