/*
 * Implements scoped test helpers whose destructors undo what their constructors did: a folder on
 * disk, an environment variable and a log capture. The log hooks are static functions, so they
 * reach the current capture through one file-wide pointer, which limits the program to one capture
 * at a time. Messages and console prints are formatted on the thread that logs them, then stored
 * under the capture's mutex. The query methods take the same mutex, so they can run while other
 * threads log.
 */
#include "Tests/Common/TestSupport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include "Tools/BuildPaths/BuildPaths.h"

namespace NerraTest
{
    TemporaryFolder::TemporaryFolder()
    {
        const char* base = std::getenv("TMPDIR");
        // An empty TMPDIR is treated like an unset one.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/nerra-test-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer, and pattern holds the real path afterwards.
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        m_Path = pattern;
    }

    TemporaryFolder::~TemporaryFolder()
    {
        std::error_code ignored;
        // The error_code overload reports a failed removal through its argument instead of
        // throwing a filesystem error out of the destructor.
        std::filesystem::remove_all(m_Path, ignored);
    }

    ScopedEnvironment::ScopedEnvironment(const std::string& name, const std::string& value) : m_Name(name)
    {
        const char* previous = std::getenv(name.c_str());
        // Tells a variable that was set to an empty string from one that was not set, which the
        // destructor must unset again.
        m_HadValue = previous != nullptr;
        if (previous)
            m_Previous = previous;
        // The old value had to be copied before this call, since setenv may invalidate the pointer
        // getenv returned.
        setenv(name.c_str(), value.c_str(), 1);
    }

    ScopedEnvironment::~ScopedEnvironment()
    {
        if (m_HadValue)
            setenv(m_Name.c_str(), m_Previous.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }

    std::string ManagedDirectory()
    {
        return NerraBuild::Path("managed");
    }

    namespace
    {
        std::atomic<LogCapture*> s_ActiveCapture{nullptr};

        std::string FormatArgs(const char* format, va_list args)
        {
            va_list copy;
            // A va_list is used up by one vsnprintf, so the measuring pass and the writing pass
            // each get their own copy.
            va_copy(copy, args);
            int length = vsnprintf(nullptr, 0, format, copy);
            va_end(copy);
            if (length <= 0)
                return std::string();
            // One extra char for the terminator, cut off again below: "abc" measures 3, is written
            // into 4 and ends with size 3.
            std::string text((size_t)length + 1, '\0');
            va_copy(copy, args);
            vsnprintf(text.data(), text.size(), format, copy);
            va_end(copy);
            text.resize((size_t)length);
            return text;
        }
    }

    LogCapture::LogCapture(bool passThrough) : m_PassThrough(passThrough)
    {
        // Throwing here leaves the first capture in place, because the destructor does not run for
        // an object whose constructor threw.
        if (s_ActiveCapture != nullptr)
            throw std::logic_error("only one LogCapture may be active");
        // Set before the hooks are attached, so a message arriving at once already finds its
        // capture; the destructor goes in reverse.
        s_ActiveCapture = this;
        AddLogListener(&LogCapture::OnListener);
        SetConsolePrintHook(&LogCapture::OnConsole);
    }

    LogCapture::~LogCapture()
    {
        SetConsolePrintHook(nullptr);
        RemoveLogListener(&LogCapture::OnListener);
        s_ActiveCapture = nullptr;
    }

    void LogCapture::OnListener(LogType type, const char* format, va_list args)
    {
        LogCapture* capture = s_ActiveCapture;
        if (capture == nullptr)
            return;
        std::string text = FormatArgs(format, args);
        // Drops one trailing pair of newlines, so "failed\n\n" is stored as "failed", while a
        // single newline stays.
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") == 0)
            text.resize(text.size() - 2);
        std::lock_guard<std::mutex> lock(capture->m_Mutex);
        capture->m_Messages.push_back({type, text});
    }

    int LogCapture::OnConsole(int channel, const char* format, va_list args)
    {
        LogCapture* capture = s_ActiveCapture;
        if (capture == nullptr)
            return 1;
        std::string text = FormatArgs(format, args);
        std::lock_guard<std::mutex> lock(capture->m_Mutex);
        capture->m_Console.push_back({channel, text});
        // The answer with pass-through on equals the one given when no capture is active.
        return capture->m_PassThrough ? 1 : 0;
    }

    std::vector<LogCapture::Message> LogCapture::Messages() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The copy is made before the lock is released, so the caller can walk it while logging
        // goes on.
        return m_Messages;
    }

    std::vector<LogCapture::ConsolePrint> LogCapture::Console() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Console;
    }

    std::string LogCapture::ConsoleText() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::string text;
        // Joined in arrival order across channels with no separator: "a" then "b\n" gives "ab\n".
        for (const ConsolePrint& print : m_Console)
            text += print.text;
        return text;
    }

    size_t LogCapture::Count(LogType type) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        size_t count = 0;
        for (const Message& message : m_Messages)
            count += message.type == type ? 1 : 0;
        return count;
    }

    size_t LogCapture::Count() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Messages.size();
    }

    bool LogCapture::Has(LogType type, const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Matches a case-sensitive substring; an empty text matches any message of the type.
        for (const Message& message : m_Messages)
            if (message.type == type && message.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    bool LogCapture::Has(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const Message& message : m_Messages)
            if (message.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    void LogCapture::Clear()
    {
        // One lock covers both lists, so no entry can land between the two clears.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Messages.clear();
        m_Console.clear();
    }
}
