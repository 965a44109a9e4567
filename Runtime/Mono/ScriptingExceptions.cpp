#include "Runtime/Mono/ScriptingExceptions.h"

#include <cstdlib>

#include "Runtime/Files/File.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Utilities/Log.h"

void ExtractExceptionMessageAndStackTrace(MonoObject* exception, ScriptingExceptionInfo& info)
{
    std::string message;
    std::string stackTrace;
    ScriptingManager* manager = GetScriptingManagerIfAvailable();
    ScriptingMethod* extract = manager ? manager->GetCommonClasses().extractStringFromExceptionInternal : nullptr;
    if (extract != nullptr && exception != nullptr)
    {
        if (!IsCurrentThreadAttachedToScripting())
        {
            LogThreadNotAttached();
            return;
        }
        MonoString* messageOut = nullptr;
        MonoString* stackTraceOut = nullptr;
        void* arguments[] = { exception, &messageOut, &stackTraceOut };
        MonoObject* thrown = nullptr;
        mono_runtime_invoke(extract->method, nullptr, arguments, &thrown);
        if (thrown != nullptr)
        {
            ErrorString(std::string("Couldn't extract exception string from exception (another exception of class '") +
                        mono_class_get_name(mono_object_get_class(thrown)) +
                        "' was thrown while processing the stack trace)");
            return;
        }
        message = ScriptingStringToStdString(messageOut);
        stackTrace = ScriptingStringToStdString(stackTraceOut);
    }

    std::string stripped;
    std::string file;
    int line = -1;
    if (!stackTrace.empty())
    {
        MonoManager::PostprocessStacktrace(stackTrace.c_str(), stripped);
        ParseStackTraceFileAndLine(stripped, line, file);
    }
    info.message = message;
    info.strippedStackTrace = stripped;
    info.stackTrace = stackTrace;
    info.errorNumber = 0;
    info.file = file;
    info.line = line;
}

namespace
{
    // The frame text starting at "(at " at position `at`: its file and line, '/' separators.
    bool ReadFrame(const std::string& text, size_t at, size_t colon, std::string& file, int& line)
    {
        if (colon == std::string::npos)
            return false;
        file = text.substr(at + 4, colon - (at + 4));
        line = std::atoi(text.c_str() + colon + 1);
        ConvertSeparatorsToUnix(file);
        return true;
    }

    bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }
}

bool ParseStackTraceFileAndLine(const std::string& text, int& line, std::string& file)
{
    size_t at = text.find("(at ");
    if (at == std::string::npos)
        return false;
    size_t colon = text.find(':', at);
    std::string frameFile;
    int frameLine = 0;
    if (!ReadFrame(text, at, colon, frameFile, frameLine))
        return false;
    file = frameFile;
    line = frameLine;

    const std::string base = GetBaseFolder();
    if (!IsAbsolute(file) || (!base.empty() && file.compare(0, base.size(), base) == 0))
        return false;

    // An absolute path outside the project: prefer the first later frame of the project's own files.
    for (at = text.find("(at ", at + 4); at != std::string::npos; at = text.find("(at ", at + 4))
    {
        const size_t close = text.find(')', at);
        const size_t end = close == std::string::npos ? text.size() : close;
        colon = text.rfind(':', end);
        if (colon == std::string::npos || colon < at)
            continue;
        if (ReadFrame(text, at, colon, frameFile, frameLine) && !IsAbsolute(frameFile))
        {
            file = frameFile;
            line = frameLine;
            break;
        }
    }
    return true;
}
