#pragma once
// The shell's assertion handler: a failed assertion raises ShellAssertionFailure with its description;
// left uncaught it ends the program.

#include <stdexcept>
#include <string>

namespace Nerra
{
    class ShellAssertionFailure : public std::logic_error
    {
    public:
        explicit ShellAssertionFailure(const std::string& description) : std::logic_error(description) {}
    };

    [[noreturn]] void HandleShellAssertionFailure(const char* description);

    inline void ShellAssert(bool condition, const char* description)
    {
        if (!condition)
            HandleShellAssertionFailure(description);
    }
}
