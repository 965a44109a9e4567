#include "Runtime/Graphics/Texture.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Texture, "Texture")

namespace
{
    int s_UserMinAniso = 1;
    int s_UserMaxAniso = 16;
}

void Texture::SetGlobalAnisoLimits(int minimum, int maximum)
{
    if (minimum < 1)
    {
        ErrorString("gUserMinAniso < 1");
        minimum = 1;
    }
    if (maximum > 16)
    {
        ErrorString("gUserMaxAniso > 16");
        maximum = 16;
    }
    s_UserMinAniso = minimum;
    s_UserMaxAniso = maximum;
}

void Texture::GetGlobalAnisoLimits(int& minimum, int& maximum)
{
    minimum = s_UserMinAniso;
    maximum = s_UserMaxAniso;
}
