#pragma once
// Initialise and clean-up functions that modules register from static initialisers, run in their
// declared order when the runtime starts and in reverse when it stops.

typedef void (*RuntimeInitCleanupFunction)();

struct RuntimeInitCleanupRegistration
{
    int unused;
};

enum
{
    kMaxRuntimeInitCleanupCallbacks = 40
};

// Appends an entry and returns the record unchanged. Registrations beyond the table's 40 entries are dropped.
RuntimeInitCleanupRegistration AddRuntimeInitCleanupCallback(const RuntimeInitCleanupRegistration& record,
    RuntimeInitCleanupFunction init, RuntimeInitCleanupFunction cleanup, int order);
// Sorts by order and runs every initialise function; entries appended meanwhile run after the sorted ones.
void RunRuntimeInitCallbacks();
// Runs every clean-up function from the last entry to the first.
void RunRuntimeCleanupCallbacks();
int GetRuntimeInitCleanupCallbackCount();
