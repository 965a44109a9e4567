#pragma once
// The message, stack trace, file and line of a managed exception, for the log.

#include <string>

typedef struct _MonoObject MonoObject;

struct ScriptingExceptionInfo
{
    std::string message;
    std::string strippedStackTrace;
    std::string stackTrace;
    int errorNumber = 0;
    std::string file;
    int line = -1;
};

// Fills info through the managed StackTraceUtility; leaves it untouched when that fails.
void ExtractExceptionMessageAndStackTrace(MonoObject* exception, ScriptingExceptionInfo& info);

// Reads the file and line of the frame to report from a stack trace whose frames end in
// "(at file:line)". A frame with an absolute path outside the base folder gives way to the first
// later frame with a relative path. False, outputs untouched, when no frame is found; also false
// (with the outputs set) when the first frame is inside the base folder or not absolute.
bool ParseStackTraceFileAndLine(const std::string& text, int& line, std::string& file);
