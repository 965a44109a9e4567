#pragma once
// What the engine asks of the platform for web requests: a request of the platform's own kind, started at
// once (the shell's, on Linux, runs over the URL connection in Classes/WWW). Engine code makes requests
// with WWW::Create, which asks here.

#include <cstdint>
#include <map>
#include <string>

namespace Nerra
{
    class WWW;

    // Request headers: name to value, ordered by name as byte strings.
    typedef std::map<std::string, std::string> WWWHeaders;

    // The arguments and the result as WWW::Create's.
    WWW* CreatePlatformWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                           bool cached, int cacheVersion, uint32_t crc);
}
