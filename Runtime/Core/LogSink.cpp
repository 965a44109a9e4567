/*
 * Routes messages and console text to a replaceable pair of function pointers, with the standard
 * streams as fallback. SetLogSink publishes the pointers in two atomics, and each reporting or
 * printing call loads the one it needs afresh, so no lock is taken. The formatted variants turn
 * their arguments into text or a va_list and then go through the same two paths.
 */
#include "Runtime/Core/LogSink.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace
{
    typedef void (*ReportFunction)(const char*, int, const char*, int, int, int, int);
    typedef int (*PrintFunction)(int, const char*, va_list);

    // Constant-initialised, so a report made during static initialisation finds them ready.
    constinit std::atomic<ReportFunction> s_Report{nullptr};
    constinit std::atomic<PrintFunction> s_PrintConsole{nullptr};

    int PrintConsoleV(int channel, const char* format, va_list args)
    {
        // Loaded once into a local, so the pointer tested is the pointer called even if SetLogSink
        // stores null in between.
        if (PrintFunction print = s_PrintConsole.load(std::memory_order_acquire))
            return print(channel, format, args);
        vfprintf(stdout, format, args);
        return fflush(stdout);
    }
}

void SetLogSink(const LogSink& sink)
{
    s_Report.store(sink.report, std::memory_order_release);
    s_PrintConsole.store(sink.printConsole, std::memory_order_release);
}

LogSink GetLogSink()
{
    LogSink sink;
    sink.report = s_Report.load(std::memory_order_acquire);
    sink.printConsole = s_PrintConsole.load(std::memory_order_acquire);
    return sink;
}

void ReportToLogSink(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID,
    int identifier)
{
    if (ReportFunction report = s_Report.load(std::memory_order_acquire))
    {
        report(message, errorNumber, file, line, mode, instanceID, identifier);
        return;
    }
    fprintf(stderr, "%s (Filename: %s Line: %d)\n", message ? message : "", file ? file : "", line);
}

void ReportFormattedToLogSink(int mode, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    // The measuring vsnprintf uses up its va_list, so it gets a copy and args stays fresh for the
    // second pass.
    va_copy(measure, args);
    int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    // For "n=%d" with 12, length is 4 and the limit 5: vsnprintf also writes the terminator, which
    // lands on the string's own. A negative length, a format error, leaves the text empty but
    // still reported.
    if (length > 0)
        vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    ReportToLogSink(text.c_str(), 0, "", line, mode);
}

int PrintToLogSinkConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = PrintConsoleV(5, format, args);
    va_end(args);
    return result;
}
