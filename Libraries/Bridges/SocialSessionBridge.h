#pragma once
// The social session bridge's protocol texts and its state for tests (its entry points are listed in
// NativeEntryPoints.h).

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Bridges
{
    // The client's state code as the scripts name it ("CREATED" for an unknown code).
    const char* SocialSessionStateName(int state);
    // The client's error category as the scripts name it ("INVALID" for an unknown one).
    const char* SocialErrorCategoryName(int category);
    // The query of a dialog's result address as an object: parts split at "&", each at its first "=" into a
    // name and a percent-decoded value; a part without "=" is skipped.
    nlohmann::json DialogResultObject(const std::string& resultURL);
    // "%hh" sequences as bytes; a "%" without two hex digits stays as it is.
    std::string PercentDecoded(const std::string& text);

    // As before the first initialisation: no receiver, cookie 0, level 5, audience 20, the system version
    // read again at the next support test.
    void ResetSocialSessionBridge();
    int SocialSessionDefaultAudience();
    int SocialSdkLoggingLevel();
}
