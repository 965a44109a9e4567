#include "Runtime/Graphics/Texture.h"

namespace
{
    int s_MasterTextureLimit = 0;
    int s_AnisoLimit = 1;
    int s_ReloadCount = 0;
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
