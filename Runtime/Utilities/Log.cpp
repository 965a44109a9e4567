#include "Runtime/Utilities/Log.h"

#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
    struct ListenerNode
    {
        ListenerNode* previous;
        ListenerNode* next;
        LogListener listener;
    };

    std::atomic<ConsolePrintHook> s_ConsolePrintHook{nullptr};
    std::atomic<FILE*> s_ConsoleStream{nullptr};
    std::atomic<ScriptLogCallback> s_ScriptLogCallback{nullptr};
    std::atomic<bool> s_ScriptLogFromAnyThread{false};
    std::atomic<LogPreprocessHook> s_PreprocessHook{nullptr};
    void (*const s_LogReloadHook)(int) = nullptr;

    // Circular list; the sentinel links to itself when empty.
    ListenerNode s_Listeners = {&s_Listeners, &s_Listeners, nullptr};

    // 1 while this thread is inside ReportMessageToOutputs.
    thread_local int t_Reporting = 0;

    // The units below the log report through the sink: from here on their messages are the log's.
    // Installed with the memory manager's start-up, before the ordinary static constructors, which may
    // report; it allocates nothing.
    struct LogSinkInstaller
    {
        LogSinkInstaller()
        {
            LogSink sink;
            sink.report = &ReportMessage;
            sink.printConsole = &PrintConsoleV;
            SetLogSink(sink);
        }
    };
    __attribute__((init_priority(101))) LogSinkInstaller s_LogSinkInstaller;

    void CallListener(LogListener listener, LogType type, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        listener(type, format, args);
        va_end(args);
    }

    int PrintConsoleChannel(int channel, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        int result = PrintConsoleV(channel, format, args);
        va_end(args);
        return result;
    }
}

LogType LogModeToLogType(int mode)
{
    if (mode & kScriptingException)
        return LogType_Exception;
    if (mode & 0x102951)
        return LogType_Error;
    if (mode & kAssert)
        return LogType_Assert;
    if (mode & 0x1280)
        return LogType_Warning;
    return LogType_Log;
}

int LogModeToConsoleChannel(int mode)
{
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & kAssert)
        return 1;
    return 0;
}

void ReportMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID,
    int identifier)
{
    std::string strippedStackTrace;
    std::string stackTrace;
    LogPreprocessHook hook = s_PreprocessHook.load(std::memory_order_relaxed);
    if (hook != nullptr)
    {
        std::string fileString(file ? file : "");
        int hookLine = line;
        hook(std::string(message ? message : ""), strippedStackTrace, stackTrace, errorNumber, fileString, hookLine,
            mode, instanceID);
        ReportMessageToOutputs(message, strippedStackTrace.c_str(), stackTrace.c_str(), errorNumber,
            fileString.c_str(), hookLine, mode, instanceID, identifier);
        return;
    }
    ReportMessageToOutputs(message, strippedStackTrace.c_str(), stackTrace.c_str(), errorNumber, file, line, mode,
        instanceID, identifier);
}

void ReportMessageToOutputs(const char* message, const char* strippedStackTrace, const char* stackTrace,
    int errorNumber, const char* file, int line, int mode, int /*instanceID*/, int /*identifier*/)
{
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";
    LogType type = LogModeToLogType(mode);
    if (t_Reporting == 1)
        return;
    t_Reporting = 1;

    ScriptLogCallback callback = s_ScriptLogCallback.load(std::memory_order_relaxed);
    if (callback != nullptr &&
        (s_ScriptLogFromAnyThread.load(std::memory_order_relaxed) || Thread::CurrentThreadIsMainThread()))
        callback(message, strippedStackTrace ? strippedStackTrace : "", type);

    std::string consoleText(message);
    if (stackTrace != nullptr)
    {
        consoleText += '\n';
        consoleText += stackTrace;
    }

    for (ListenerNode* node = s_Listeners.next; node != &s_Listeners; node = node->next)
    {
        if (errorNumber != 0)
            CallListener(node->listener, type, "%s (Error: %d)\n\n", message, errorNumber);
        else
            CallListener(node->listener, type, "%s\n\n", message);
    }

    int channel = LogModeToConsoleChannel(mode);
    bool multiLine = consoleText.find('\n') != std::string::npos;
    if (errorNumber != 0)
    {
        if (multiLine)
            PrintConsoleChannel(channel, "%s \n(Error: %li Filename: %s Line: %li)\n\n", consoleText.c_str(),
                (long)errorNumber, file, (long)line);
        else
            PrintConsoleChannel(channel, "%s (Error: %li Filename: %s Line: %li)\n", consoleText.c_str(),
                (long)errorNumber, file, (long)line);
    }
    else
    {
        if (multiLine)
            PrintConsoleChannel(channel, "%s \n(Filename: %s Line: %li)\n\n", consoleText.c_str(), file, (long)line);
        else
            PrintConsoleChannel(channel, "%s (Filename: %s Line: %li)\n", consoleText.c_str(), file, (long)line);
    }

    t_Reporting = 0;
}

int PrintConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = PrintConsoleV(5, format, args);
    va_end(args);
    return result;
}

int PrintConsoleV(int channel, const char* format, va_list args)
{
    ConsolePrintHook hook = s_ConsolePrintHook.load(std::memory_order_relaxed);
    if (hook != nullptr)
    {
        va_list hookArgs;
        va_copy(hookArgs, args);
        int result = hook(channel, format, hookArgs);
        va_end(hookArgs);
        if (result != 1)
            return result;
    }
    FILE* stream = s_ConsoleStream.load(std::memory_order_relaxed);
    if (stream == nullptr)
    {
        stream = stdout;
        if (stream == nullptr)
            return 0;
        s_ConsoleStream.store(stream, std::memory_order_relaxed);
    }
    va_list printArgs;
    va_copy(printArgs, args);
    vfprintf(stream, format, printArgs);
    va_end(printArgs);
    return fflush(stream);
}

void PrintConsoleLines(const char* text, int maxLineLength)
{
    if (text == nullptr)
        return;
    size_t maxLength = maxLineLength == -1 ? 1023 : (size_t)maxLineLength;
    const char* p = text;
    while (*p == '\r' || *p == '\n')
        ++p;
    std::string line;
    while (*p != 0)
    {
        const char* end = p;
        while (*end != 0 && *end != '\n' && *end != '\r')
            ++end;
        size_t length = (size_t)(end - p);
        if (length > maxLength)
            length = maxLength;
        if (length == 0)
            break;
        line.assign(p, length);
        PrintConsole("%s\n", line.c_str());
        p += length;
        while (*p == '\r' || *p == '\n')
            ++p;
    }
}

void SetConsolePrintHook(ConsolePrintHook hook)
{
    s_ConsolePrintHook.store(hook, std::memory_order_relaxed);
}

void SetScriptLogCallback(ScriptLogCallback callback, bool fromAnyThread)
{
    s_ScriptLogFromAnyThread.store(fromAnyThread, std::memory_order_relaxed);
    s_ScriptLogCallback.store(callback, std::memory_order_relaxed);
}

void SetLogPreprocessHook(LogPreprocessHook hook)
{
    s_PreprocessHook.store(hook, std::memory_order_relaxed);
}

void AddLogListener(LogListener listener)
{
    ListenerNode* node = new ListenerNode;
    node->listener = listener;
    node->next = &s_Listeners;
    node->previous = s_Listeners.previous;
    s_Listeners.previous->next = node;
    s_Listeners.previous = node;
}

void RemoveLogListener(LogListener listener)
{
    for (ListenerNode* node = s_Listeners.next; node != &s_Listeners; node = node->next)
    {
        if (node->listener == listener)
        {
            node->previous->next = node->next;
            node->next->previous = node->previous;
            delete node;
            return;
        }
    }
}

void ClearLogListeners()
{
    ListenerNode* node = s_Listeners.next;
    while (node != &s_Listeners)
    {
        ListenerNode* next = node->next;
        delete node;
        node = next;
    }
    s_Listeners.next = &s_Listeners;
    s_Listeners.previous = &s_Listeners;
}

void CallLogReloadHook(int value)
{
    if (s_LogReloadHook != nullptr)
        s_LogReloadHook(value);
}
