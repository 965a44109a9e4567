/*
 * Collects pairs of functions in a fixed table, sorts it by order at start-up and walks it forward
 * to initialise and backward to clean up. Entries are never removed, so running either pass again
 * calls its functions again.
 */
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"

#include <algorithm>

namespace
{
    struct Entry
    {
        int order;
        RuntimeInitCleanupFunction init;
        RuntimeInitCleanupFunction cleanup;
    };

    // Plain data, constant-initialised: registrations may come from any static initialiser.
    Entry s_Entries[kMaxRuntimeInitCleanupCallbacks];
    int s_Count = 0;
}

RuntimeInitCleanupRegistration AddRuntimeInitCleanupCallback(const RuntimeInitCleanupRegistration& record,
    RuntimeInitCleanupFunction init, RuntimeInitCleanupFunction cleanup, int order)
{
    if (s_Count < kMaxRuntimeInitCleanupCallbacks)
        s_Entries[s_Count++] = Entry{order, init, cleanup};
    return record;
}

void RunRuntimeInitCallbacks()
{
    if (s_Count == 0)
        return;
    // std::sort is not stable, so entries with equal order may run in any sequence among
    // themselves; modules that depend on each other need different orders.
    std::sort(s_Entries, s_Entries + s_Count, [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (int i = 0; i < s_Count; ++i)
    {
        if (s_Entries[i].init != nullptr)
            s_Entries[i].init();
    }
}

void RunRuntimeCleanupCallbacks()
{
    for (int i = s_Count - 1; i >= 0; --i)
    {
        if (s_Entries[i].cleanup != nullptr)
            s_Entries[i].cleanup();
    }
}

int GetRuntimeInitCleanupCallbackCount()
{
    return s_Count;
}
