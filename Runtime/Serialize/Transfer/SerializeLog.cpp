#include "Runtime/Serialize/Transfer/SerializeLog.h"

#include "Runtime/Utilities/Log.h"

void LogCorruptedFile(const std::string& path, size_t left, const char* comparison, size_t right)
{
    const std::string text = FormatString(
        "The file '%s' is corrupted! Remove it and launch nerra again!\n[Position out of bounds! %zu %s %zu]",
        path.c_str(), left, comparison, right);
    ReportMessage(text.c_str(), 0, "", 0, kCorruptedFileLogMode, 0, 0);
}
