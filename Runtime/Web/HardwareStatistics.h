#pragma once
// The hardware and usage report: one form-encoded POST, sent once per installation while the player
// starts its graphics. Nobody reads the answer; the request is kept until shut-down.

#include <string>

namespace Nerra
{
    class WWW;

    // Settings of the build. An empty URL sends nothing (and leaves "StatsDone" as it is).
    struct HardwareStatisticsSettings
    {
        std::string url;
        // The 28-character text mixed into the "hash" field; the receiving service knows the same.
        std::string hashText;
    };
    HardwareStatisticsSettings& GetHardwareStatisticsSettings();

    // The report's values, gathered from the platform, the graphics device and the settings.
    struct HardwareStatisticsValues
    {
        std::string os;
        std::string cpu;
        std::string gfxName;
        std::string gfxVendor;
        std::string gfxVersion;   // before the driver text is taken out
        std::string gfxDriver;
        int cpuCount = 1;
        int ramMB = 0;
        float vramMB = 0.0f;
        unsigned screenWidth = 0;
        unsigned screenHeight = 0;
        bool depthTextures = false;
        bool nativeShadowMaps = false;
        std::string appId;
        std::string uuid;
        std::string model;
        std::string buildVersion = "0.0.0";
    };
    HardwareStatisticsValues GatherHardwareStatisticsValues();

    // The version text with the driver text (and the character before it) taken out, when the driver
    // text starts at position 2 or later.
    std::string RemoveDriverFromVersion(const std::string& version, const std::string& driver);
    // Spaces become "+"; control bytes, bytes above 0x7E and the reserved characters become "%xx".
    std::string EscapeFormValue(const std::string& text);
    // The form body, in the order the service expects.
    std::string BuildHardwareStatisticsForm(const HardwareStatisticsValues& values, const std::string& hashText);

    // Sends the report unless a batch or automated run, the player settings or "StatsDone" say no.
    void ReportHardwareStatistics(WWW*& request);
    void ReleaseHardwareStatisticsRequest(WWW*& request);
}
