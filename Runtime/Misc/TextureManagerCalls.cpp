/*
 * Keeps one process-wide copy of the table, whose entries start out null.
 */
#include "Runtime/Misc/TextureManagerCalls.h"

namespace
{
    TextureManagerCalls s_Calls;
}

void SetTextureManagerCalls(const TextureManagerCalls& calls)
{
    s_Calls = calls;
}

const TextureManagerCalls& GetTextureManagerCalls()
{
    return s_Calls;
}
