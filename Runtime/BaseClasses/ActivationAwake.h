#pragma once
// The post-activation calls of the components one activation made active: the awake queue
// (Runtime/BaseClasses/AwakeQueue.cpp) makes them, in the order of its class queues with the script
// behaviours by script execution order, each with awake mode 8.

#include <cstddef>

class Object;

// An object with the ids it had when it was collected: the call reads neither id from the object, which
// can have been destroyed since (its id then no longer resolves and it is skipped).
struct ActivationAwakeEntry
{
    Object* object;
    int instanceID;
    int classID;
};

void AwakeActivatedObjects(const ActivationAwakeEntry* entries, size_t count);
