#include "Runtime/Utilities/StringUtilities.h"

#include <cstdio>

namespace
{
    const int kFormatBufferSize = 10240;
}

std::string FormatStringV(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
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

int FormatToBuffer(char* buffer, size_t size, const char* format, va_list args)
{
    return vsnprintf(buffer, size, format, args);
}
