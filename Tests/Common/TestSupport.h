#pragma once
// Helpers shared by the native tests.

#include "Runtime/Utilities/Log.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace NerraTest
{
    // A value read from or written into a byte buffer at an offset (unaligned), as stored forms are checked.
    template<class T, class Bytes>
    T Peek(const Bytes& bytes, size_t at)
    {
        T value;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    }

    template<class T, class Bytes>
    void Poke(Bytes& bytes, size_t at, T value)
    {
        std::memcpy(bytes.data() + at, &value, sizeof value);
    }

    // A fresh empty folder below the test's temporary directory; removed with its contents on destruction.
    class TemporaryFolder
    {
    public:
        TemporaryFolder();
        ~TemporaryFolder();
        TemporaryFolder(const TemporaryFolder&) = delete;
        TemporaryFolder& operator=(const TemporaryFolder&) = delete;

        const std::string& Path() const { return m_Path; }
        std::string Join(const std::string& name) const { return m_Path + "/" + name; }

    private:
        std::string m_Path;
    };

    // Sets an environment variable for the scope and restores its earlier value (or absence) afterwards.
    class ScopedEnvironment
    {
    public:
        ScopedEnvironment(const std::string& name, const std::string& value);
        ~ScopedEnvironment();
        ScopedEnvironment(const ScopedEnvironment&) = delete;
        ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    private:
        std::string m_Name;
        std::string m_Previous;
        bool m_HadValue;
    };

    // Folder of the assemblies the build compiled.
    std::string ManagedDirectory();

    // Captures the log while alive: every reported message (type and text, as log listeners see it) and
    // every console print (channel and formatted text). Console output is kept off standard output unless
    // passThrough is set. One capture at a time; messages from any thread are recorded.
    class LogCapture
    {
    public:
        struct Message
        {
            LogType type;
            std::string text; // the message, with " (Error: n)" when it carries an error number
        };
        struct ConsolePrint
        {
            int channel;
            std::string text;
        };

        explicit LogCapture(bool passThrough = false);
        ~LogCapture();
        LogCapture(const LogCapture&) = delete;
        LogCapture& operator=(const LogCapture&) = delete;

        std::vector<Message> Messages() const;
        std::vector<ConsolePrint> Console() const;
        // All console text printed so far, concatenated.
        std::string ConsoleText() const;
        size_t Count(LogType type) const;
        size_t Count() const;
        // True when a message of the type (of any type) contains the text.
        bool Has(LogType type, const std::string& text) const;
        bool Has(const std::string& text) const;
        bool HasError(const std::string& text) const { return Has(LogType_Error, text); }
        void Clear();

    private:
        static void OnListener(LogType type, const char* format, va_list args);
        static int OnConsole(int channel, const char* format, va_list args);

        mutable std::mutex m_Mutex;
        std::vector<Message> m_Messages;
        std::vector<ConsolePrint> m_Console;
        bool m_PassThrough;
    };
}
