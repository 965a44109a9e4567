#pragma once
// Device facts as the platform's frameworks give them: the identifier for the vendor, a main-bundle
// information value and the current locale's language and country.

#include <string>

namespace Kit
{
    // The vendor identifier's UUID text (upper case, 8-4-4-4-12): read from "<folder>/vendor-identifier" when
    // that holds one, else a new random one written there (through a temporary file) and kept; empty when none
    // can be kept (no folder, or it cannot be written).
    std::string IdentifierForVendor(const std::string& folder);

    // The string value of the key in the bundle's "Info.plist" (an XML property list: the first <string>
    // after <key>key</key>, entities &amp; &lt; &gt; &quot; &apos; decoded); empty when absent.
    std::string MainBundleInfoValue(const std::string& bundle, const std::string& key);
    constexpr const char* kBundleInfoFile = "Info.plist";
    constexpr const char* kBundleVersionKey = "CFBundleVersion";

    // The current locale from the first set of LC_ALL, LC_MESSAGES, LANG: "ll_CC.encoding@modifier" gives
    // language "ll" and country "CC" (either may be empty); "C" and "POSIX" give neither.
    void CurrentLocale(std::string& language, std::string& country);
}
