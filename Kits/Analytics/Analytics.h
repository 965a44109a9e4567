#pragma once
// Local stand-in for the analytics service's client: it sends nothing anywhere, it records. Tests read the
// record; the player can have every record line appended to a file (none by default).

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Kit
{
    typedef std::map<std::string, std::string> FlurryParameters;

    class Flurry
    {
    public:
        static Flurry& Get();

        void setAppVersion(const std::string& version);
        void setDebugLogEnabled(bool enabled);
        void setShowErrorInLogEnabled(bool enabled);
        void setCrashReportingEnabled(bool enabled);
        void startSession(const std::string& apiKey);
        // No parameters (nullopt) differs from an empty dictionary.
        void logEvent(const std::string& name, const std::optional<FlurryParameters>& parameters, bool timed);
        void endTimedEvent(const std::string& name, const std::optional<FlurryParameters>& parameters);
        void logError(const std::string& errorId, const std::string& message);
        void setUserID(const std::string& id);
        void setAge(int age);
        void setGender(const std::string& gender);
        void setLocation(double latitude, double longitude, float horizontalAccuracy, float verticalAccuracy);

        // One line per call, in order: "session", "event <name>", "timed start <name>", "timed end <name>",
        // each event followed by " {k: v, ...}" when it carried a dictionary; "error <id>: <message>",
        // "version <v>", "user <id>", "age <n>", "gender <g>", "location <lat> <long> <h> <v>". The session's
        // API key is kept apart (apiKey()), never in the record.
        std::vector<std::string> Record() const;
        std::string apiKey() const;
        bool debugLogEnabled() const;
        bool showErrorInLogEnabled() const;
        bool crashReportingEnabled() const;
        int sessionCount() const;
        // Every record line is also appended to this file from now on; empty: none.
        void SetRecordFile(const std::string& path);
        void Reset();

    private:
        Flurry() = default;
        void Add(const std::string& line);

        mutable std::mutex m_Lock;
        std::vector<std::string> m_Record;
        std::string m_ApiKey, m_RecordFile;
        bool m_DebugLog = false, m_ShowErrors = false, m_CrashReporting = false;
        int m_Sessions = 0;
    };
}
