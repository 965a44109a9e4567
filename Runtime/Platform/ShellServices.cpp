/*
 * Keeps one table of shell calls; the getter's reference shows later installs too.
 */
#include "Runtime/Platform/ShellServices.h"

namespace Nerra
{
    namespace
    {
        ShellServiceCalls g_Services;
    }

    void SetShellServiceCalls(const ShellServiceCalls& calls) { g_Services = calls; }
    const ShellServiceCalls& GetShellServiceCalls() { return g_Services; }
}
