#pragma once
// The central log: every native message goes through ReportMessage. The mode bits (LogMode) are the
// log sink's, which the log fills at start-up for the units below it.

#include "Runtime/Core/LogSink.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <cstdarg>
#include <string>

// The type scripts see.
enum LogType
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
};

LogType LogModeToLogType(int mode);
int LogModeToConsoleChannel(int mode);

void ReportMessage(const char* message, int errorNumber, const char* file, int line, int mode,
    int instanceID = 0, int identifier = 0);
void ReportMessageToOutputs(const char* message, const char* strippedStackTrace, const char* stackTrace,
    int errorNumber, const char* file, int line, int mode, int instanceID, int identifier);

// Plain console output on channel 5; no newline is added.
int PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
int PrintConsoleV(int channel, const char* format, va_list args);
// Prints a text of several lines, one PrintConsole("%s\n") per line; -1 means 1023.
void PrintConsoleLines(const char* text, int maxLineLength = -1);

// Returns 1 to let the print continue to standard output; any other value ends it with that value.
typedef int (*ConsolePrintHook)(int channel, const char* format, va_list args);
void SetConsolePrintHook(ConsolePrintHook hook);

typedef void (*ScriptLogCallback)(const char* message, const char* stackTrace, LogType type);
void SetScriptLogCallback(ScriptLogCallback callback, bool fromAnyThread);

typedef void (*LogPreprocessHook)(std::string message, std::string& strippedStackTrace, std::string& stackTrace,
    int errorNumber, std::string& file, int& line, int mode, int instanceID);
void SetLogPreprocessHook(LogPreprocessHook hook);

// Listeners see every reported message with its type; added and removed on the main thread.
typedef void (*LogListener)(LogType type, const char* format, va_list args);
void AddLogListener(LogListener listener);
void RemoveLogListener(LogListener listener);
void ClearLogListeners();

// Called when the script assemblies begin reloading; does nothing without a hook.
void CallLogReloadHook(int value);

// Call-site helpers: an empty file name and the caller's line.
#define NERRA_LOG_REPORT(message, mode, instanceID) \
    ReportMessage(LogMessageText(message), 0, "", __LINE__, (mode), (instanceID), 0)

#define ErrorString(message) NERRA_LOG_REPORT(message, kError, 0)
#define ErrorStringObject(message, instanceID) NERRA_LOG_REPORT(message, kError, instanceID)
#define WarningString(message) NERRA_LOG_REPORT(message, kWarning, 0)
#define WarningStringObject(message, instanceID) NERRA_LOG_REPORT(message, kWarning, instanceID)
#define LogString(message) NERRA_LOG_REPORT(message, kLog, 0)
#define LogStringObject(message, instanceID) NERRA_LOG_REPORT(message, kLog, instanceID)
#define FatalErrorString(message) NERRA_LOG_REPORT(message, kError | kFatal, 0)

// printf-style forms.
#define ErrorStringMsg(...) ErrorString(FormatString(__VA_ARGS__))
#define WarningStringMsg(...) WarningString(FormatString(__VA_ARGS__))
#define LogStringMsg(...) LogString(FormatString(__VA_ARGS__))

inline const char* LogMessageText(const char* text) { return text; }
inline const char* LogMessageText(const std::string& text) { return text.c_str(); }

