/*
 * Keeps the process's single set of callback lists, constructed on first request.
 */
#include "Runtime/BaseClasses/GlobalCallbacks.h"

GlobalCallbacks& GetGlobalCallbacks()
{
    static GlobalCallbacks callbacks;
    return callbacks;
}
