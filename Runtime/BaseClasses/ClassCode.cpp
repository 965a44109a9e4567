#include "Runtime/BaseClasses/ClassCode.h"

namespace
{
    // Constant-initialised: the script runtime's library gives its code from a static initialiser.
    constinit const ClassCode* s_HostClassCode = nullptr;
    constinit int s_HostClassCodeCount = 0;
}

void SetScriptHostClassCode(const ClassCode* code, int count)
{
    s_HostClassCode = code;
    s_HostClassCodeCount = code != nullptr ? count : 0;
}

const ClassCode* GetScriptHostClassCode(int& count)
{
    count = s_HostClassCodeCount;
    return s_HostClassCode;
}
