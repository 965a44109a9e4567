/*
 * Links textures to the texture environments that show them, and holds the mip and anisotropy
 * settings shared by all textures. A link has two sides: the texture lists the environment, and
 * the environment stores the texture and its index in that list, so removal needs no search.
 */
#include "Runtime/Graphics/Texture.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Shaders/Prismal/TexEnv.h"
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

Texture::~Texture()
{
    DetachTexEnvUsers();
}

// The environment must not be linked yet, since its old texture and index are overwritten here.
void Texture::AddTexEnvUser(Prismal::TexEnv* env)
{
    env->m_Texture = this;
    env->m_TextureUserIndex = int(m_TexEnvs.size());
    if (m_TexEnvs.size() == m_TexEnvs.capacity())
        m_TexEnvs.reserve(m_TexEnvs.empty() ? 1 : m_TexEnvs.capacity() * 2);
    m_TexEnvs.push_back(env);
}

void Texture::RemoveTexEnvUser(Prismal::TexEnv* env, int index)
{
    // An index that no longer belongs to env changes nothing.
    if (index < 0 || size_t(index) >= m_TexEnvs.size() || m_TexEnvs[index] != env)
        return;
    Prismal::TexEnv* last = m_TexEnvs.back();
    m_TexEnvs[index] = last;
    last->m_TextureUserIndex = index;
    m_TexEnvs.pop_back();
    // Must follow the index written to last: env may itself be the last user and has to end with
    // -1.
    env->m_Texture = nullptr;
    env->m_TextureUserIndex = -1;
}

void Texture::DetachTexEnvUsers()
{
    for (Prismal::TexEnv* env : m_TexEnvs)
    {
        env->m_Texture = nullptr;
        env->m_TextureUserIndex = -1;
    }
    m_TexEnvs.clear();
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

// Out-of-range values are reported and clamped: (0, 32) stores 1 and 16.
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
