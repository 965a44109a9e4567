#pragma once
// The lowest point a native message passes through. The units below the log (threads, allocators) report
// here; the log (Runtime/Utilities/Log.cpp) installs its ReportMessage and PrintConsoleV as the sink when
// the program starts, so from then on a message reported here is the log's like any other. Until a sink is
// installed, and in a program without the log, messages go to standard error and console text to standard
// output.

#include <cstdarg>

// Bits callers pass with a message. Some select the log type and the console channel; every other bit is
// carried along. Call sites combine them: 0x11 fatal, 0x8011 data corruption, 0x4100, 0x4200 and 0x4400 a
// script's error, warning and message, 0x20104 a script exception.
enum LogMode
{
    kError = 0x1,
    kAssert = 0x2,
    kLog = 0x4,
    kFatal = 0x10,
    kScriptingError = 0x100,
    kWarning = 0x200,
    kScriptingLog = 0x400,
    kFromScript = 0x4000,
    kDataCorruption = 0x8000,
    kScriptingException = 0x20000,
};

// A call struct: the log fills both; a null member falls back to the standard streams.
struct LogSink
{
    void (*report)(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID,
        int identifier) = nullptr;
    // Console text on a channel; the format is printf's.
    int (*printConsole)(int channel, const char* format, va_list args) = nullptr;
};

// Replaces the sink; safe while other threads report. The sink's functions must outlive their use.
void SetLogSink(const LogSink& sink);
LogSink GetLogSink();

void ReportToLogSink(const char* message, int errorNumber, const char* file, int line, int mode,
    int instanceID = 0, int identifier = 0);
// Formats the whole message (of any length), then reports it with no file name.
void ReportFormattedToLogSink(int mode, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Console text on the plain channel (5); no newline is added.
int PrintToLogSinkConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
