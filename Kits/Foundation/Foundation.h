#pragma once
// Foundation's small services: the text-to-boolean reading of strings and the system log.

#include <cstdarg>
#include <functional>
#include <string>

namespace Kit
{
    // The string's boolean value: after leading whitespace, an optional sign and zeros, "Y", "y", "T", "t"
    // or a digit 1-9 is true; anything else (null and the empty text among them) is false.
    bool NSStringBoolValue(const char* text);

    // One line to the system log (syslog, user facility), formatted as printf formats.
    void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
    void NSLogv(const char* format, va_list args);
    // Sees every line written to the system log, after formatting, on the writing thread; empty: none.
    // Set while no other thread logs.
    typedef std::function<void(const std::string& line)> SystemLogObserver;
    void SetSystemLogObserver(SystemLogObserver observer);
}
