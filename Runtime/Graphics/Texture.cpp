#include "Runtime/Graphics/Texture.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Texture, "Texture")

namespace
{
    int s_MasterTextureLimit = 0;
    int s_AnisoLimit = 1;
    int s_ReloadCount = 0;
    int s_UserMinAniso = 1;
    int s_UserMaxAniso = 16;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    if (limit == s_MasterTextureLimit)
        return;
    s_MasterTextureLimit = limit;
    // No texture keeps pixel data on the device yet; each texture class reloads its own when it does.
    if (reloadTextures)
        ++s_ReloadCount;
}

int Texture::GetMasterTextureLimit()
{
    return s_MasterTextureLimit;
}

void Texture::SetAnisoLimit(int mode)
{
    s_AnisoLimit = mode;
}

int Texture::GetAnisoLimit()
{
    return s_AnisoLimit;
}

int Texture::GetTextureReloadCount()
{
    return s_ReloadCount;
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
