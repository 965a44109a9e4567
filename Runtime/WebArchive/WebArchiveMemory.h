/*
 * Gives the web archive code 16-byte aligned heap memory, printf-style string building and plain
 * console and error output.
 */
#pragma once
// Memory, text and log glue of the web archive code.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Nerra
{
    // aligned_alloc wants a size that is a multiple of the alignment, so 20 bytes become 32.
    inline void* AllocateWebArchiveMemory(size_t size) { return std::aligned_alloc(16, (size + 15) & ~size_t(15)); }
    inline void FreeWebArchiveMemory(void* p) { std::free(p); }

    inline std::string FormatWebArchiveText(const char* format, ...) __attribute__((format(printf, 1, 2)));
    inline std::string FormatWebArchiveText(const char* format, ...)
    {
        char buffer[10240];
        va_list args;
        va_start(args, format);
        // Longer text is cut to 10239 characters plus the terminator.
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        return buffer;
    }

    inline void PrintWebArchiveConsole(const char* format, int value) { std::printf(format, value); }
    inline void ReportWebArchiveError(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }
}
