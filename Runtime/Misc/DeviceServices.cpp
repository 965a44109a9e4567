#include "Runtime/Misc/DeviceServices.h"

namespace
{
    DeviceShellCalls s_Calls;
}

void SetDeviceShellCalls(const DeviceShellCalls& calls)
{
    s_Calls = calls;
}

const DeviceShellCalls& GetDeviceShellCalls()
{
    return s_Calls;
}
