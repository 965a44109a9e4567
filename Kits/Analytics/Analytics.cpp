/*
 * Records analytics calls as text lines instead of sending them. Events, errors and user details
 * are formatted and passed to Add, which flattens each to one line, stores it and, when a record
 * file is set, appends it there. The switches, the API key and the session count are plain state
 * read back through getters. One mutex guards everything, and Add takes it itself, so callers must
 * not hold it.
 */
#include "Kits/Analytics/Analytics.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Kit
{
    namespace
    {
        // Keeps a missing dictionary apart from an empty one: nullopt gives "", an empty map gives
        // " {}", and a=1 with b=2 gives " {a: 1, b: 2}". The map is sorted, so the order in which
        // keys were inserted does not show.
        std::string Describe(const std::optional<FlurryParameters>& parameters)
        {
            if (!parameters)
                return std::string();
            std::string text = " {";
            bool first = true;
            for (const auto& [key, value] : *parameters)
            {
                text += (first ? "" : ", ") + key + ": " + value;
                first = false;
            }
            return text + "}";
        }

        // Control characters would break the record into lines of their own.
        std::string OneLine(std::string text)
        {
            for (char& c : text)
                if (static_cast<unsigned char>(c) < 0x20)
                    c = ' ';
            return text;
        }
    }

    Flurry& Flurry::Get()
    {
        static Flurry client;
        return client;
    }

    void Flurry::Add(const std::string& line)
    {
        // Held through the file write as well, so lines from several threads reach the file in the
        // same order as the record.
        std::lock_guard<std::mutex> lock(m_Lock);
        const std::string text = OneLine(line);
        m_Record.push_back(text);
        if (m_RecordFile.empty())
            return;
        // Opened afresh for each line, so a changed path applies from the next one. O_APPEND keeps
        // what the file already holds, and a newly created file is accessible to its owner only.
        const int fd = open(m_RecordFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        // A file that cannot be opened is passed over silently; the line is already in the
        // in-memory record.
        if (fd < 0)
            return;
        const std::string bytes = text + "\n";
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        (void)written;
        close(fd);
    }

    void Flurry::setAppVersion(const std::string& version) { Add("version " + version); }

    void Flurry::setDebugLogEnabled(bool enabled)
    {
        // Switches are only stored and leave no line in the record.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_DebugLog = enabled;
    }

    void Flurry::setShowErrorInLogEnabled(bool enabled)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_ShowErrors = enabled;
    }

    void Flurry::setCrashReportingEnabled(bool enabled)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_CrashReporting = enabled;
    }

    void Flurry::startSession(const std::string& apiKey)
    {
        {
            // The inner scope releases the lock before Add takes it again; one scope for both
            // would deadlock.
            std::lock_guard<std::mutex> lock(m_Lock);
            m_ApiKey = apiKey;
            ++m_Sessions;
        }
        Add("session");
    }

    void Flurry::logEvent(const std::string& name, const std::optional<FlurryParameters>& parameters, bool timed)
    {
        Add((timed ? "timed start " : "event ") + name + Describe(parameters));
    }

    // Not matched against earlier starts: an end without a start is recorded just the same.
    void Flurry::endTimedEvent(const std::string& name, const std::optional<FlurryParameters>& parameters)
    {
        Add("timed end " + name + Describe(parameters));
    }

    void Flurry::logError(const std::string& errorId, const std::string& message) { Add("error " + errorId + ": " + message); }

    void Flurry::setUserID(const std::string& id) { Add("user " + id); }

    void Flurry::setAge(int age) { Add("age " + std::to_string(age)); }

    void Flurry::setGender(const std::string& gender) { Add("gender " + gender); }

    void Flurry::setLocation(double latitude, double longitude, float horizontalAccuracy, float verticalAccuracy)
    {
        char text[128];
        // Coordinates get six decimals and accuracies the short form: 51.5, -0.12, 10 and 5 give
        // "location 51.500000 -0.120000 10 5". Text beyond the buffer is cut off.
        std::snprintf(text, sizeof(text), "location %.6f %.6f %g %g", latitude, longitude, double(horizontalAccuracy),
            double(verticalAccuracy));
        Add(text);
    }

    std::vector<std::string> Flurry::Record() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Record;
    }

    std::string Flurry::apiKey() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_ApiKey;
    }

    bool Flurry::debugLogEnabled() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_DebugLog;
    }

    bool Flurry::showErrorInLogEnabled() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_ShowErrors;
    }

    bool Flurry::crashReportingEnabled() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_CrashReporting;
    }

    int Flurry::sessionCount() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Sessions;
    }

    void Flurry::SetRecordFile(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_RecordFile = path;
    }

    void Flurry::Reset()
    {
        // The record file setting is kept and the file itself is not emptied, so later lines
        // continue to be appended to it.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Record.clear();
        m_ApiKey.clear();
        m_DebugLog = m_ShowErrors = m_CrashReporting = false;
        m_Sessions = 0;
    }
}
