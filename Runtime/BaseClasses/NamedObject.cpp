/*
 * Stores a changed name under the object's own memory label; an equal name costs no allocation,
 * and null is not accepted.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

#include "Runtime/BaseClasses/ObjectTransfers.h"

void NamedObject::SetName(const char* name)
{
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(NamedObject, "NamedObject")
