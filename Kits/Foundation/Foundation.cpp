#include "Kits/Foundation/Foundation.h"

#include <cstdio>
#include <mutex>
#include <syslog.h>
#include <vector>

namespace Kit
{
    namespace
    {
        std::mutex s_ObserverLock;
        SystemLogObserver s_Observer;

        bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    }

    bool NSStringBoolValue(const char* text)
    {
        if (text == nullptr)
            return false;
        const char* p = text;
        while (IsSpace(*p))
            ++p;
        if (*p == '+' || *p == '-')
            ++p;
        while (*p == '0')
            ++p;
        const char c = *p;
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }

    void NSLogv(const char* format, va_list args)
    {
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (length < 0)
            return;
        std::vector<char> buffer(size_t(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        const std::string line(buffer.data(), size_t(length));
        syslog(LOG_USER | LOG_NOTICE, "%s", line.c_str());
        std::lock_guard<std::mutex> lock(s_ObserverLock);
        if (s_Observer)
            s_Observer(line);
    }

    void NSLog(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        NSLogv(format, args);
        va_end(args);
    }

    void SetSystemLogObserver(SystemLogObserver observer)
    {
        std::lock_guard<std::mutex> lock(s_ObserverLock);
        s_Observer = std::move(observer);
    }
}
