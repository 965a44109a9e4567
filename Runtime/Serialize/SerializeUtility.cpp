#include "Runtime/Serialize/SerializeUtility.h"

#include "Runtime/Utilities/Log.h"

bool CheckWrittenBuffer(bool completed, size_t position, size_t size)
{
    if (!completed || position != size)
    {
        ErrorString("Error while writing serialized data.");
        return false;
    }
    return true;
}

bool CheckReadBuffer(size_t end, size_t size)
{
    if (end > size)
    {
        ErrorString("Error while reading serialized data.");
        return false;
    }
    return true;
}
