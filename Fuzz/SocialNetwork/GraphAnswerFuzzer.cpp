// Graph answers as the social client reads them, and the message text the session bridge writes from one:
// what the client accepts must write as JSON that reads back.
#include "Kits/SocialNetwork/SocialClient.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::optional<nlohmann::json> answer = Kit::ParseSocialGraphAnswer(body);
    if (!answer)
        return 0;
    nlohmann::json message = nlohmann::json::object();
    message["cookie"] = 1;
    message["result"] = *answer;
    const std::string text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (nlohmann::json::parse(text, nullptr, false).is_discarded())
        __builtin_trap();
    return 0;
}
