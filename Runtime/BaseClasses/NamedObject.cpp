#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

void NamedObject::SetName(const char* name)
{
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}
