#pragma once
// The device utility bridge's locale rule (its entry points are listed in NativeEntryPoints.h).

#include <string>

namespace Bridges
{
    // Language "ll" (exactly two letters, else "") lower-cased, then "-" and the country upper-cased when that
    // has exactly two letters: ("en", "US") gives "en-US", ("de", "") "de", ("eng", "US") "".
    std::string DeviceLocaleText(const std::string& language, const std::string& country);
}
