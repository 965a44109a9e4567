/*
 * Holds the state and device handle that texture kinds share, and keeps the device and the
 * material slots in step with it. A per-texture setter stores a changed value and calls
 * ApplySettings, which sends the sampler settings to the device and the mip bias to the registered
 * slots. The process-wide limits are file statics that take effect only when settings are applied
 * or a texture is uploaded, so changing one for live textures means walking them. Material slots
 * reach textures, and this code reaches procedural materials, through tables of function pointers.
 */
#include "Runtime/Textures/Texture.h"

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/TextureUsers.h"
#include "Runtime/Utilities/Log.h"

#include <vector>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Texture, "Texture")

namespace
{
    ProceduralMaterialCalls g_ProceduralMaterialCalls;

    int s_MasterTextureLimit = 0;
    int s_AnisoMode = 1;
    // The range mode 2 forces.
    constexpr int kForcedMinAniso = 9;
    constexpr int kForcedMaxAniso = 16;
    int s_UserMinAniso = 1;
    int s_UserMaxAniso = 16;

    // Unload and/or upload of every live texture but procedural ones.
    void WalkLiveTextures(bool unload, bool load, bool forceUnloadAll)
    {
        // Ids are gathered first and looked up one by one, so an id that no longer gives an object
        // is skipped. Each texture is unloaded before it is loaded, which makes the pair a full
        // reload.
        std::vector<int> instanceIDs;
        Object::FindAllDerivedObjects(ClassID::Texture, &instanceIDs, false);
        for (int instanceID : instanceIDs)
        {
            Texture* texture = static_cast<Texture*>(InstanceIDToObject(instanceID));
            if (texture == nullptr || texture->GetClassID() == ClassID::ProceduralTexture)
                continue;
            if (unload)
                texture->UnloadFromGfxDevice(forceUnloadAll);
            if (load)
                texture->UploadToGfxDevice();
        }
    }
}

// Out-of-range values go to the nearest end: a filter mode of 7 becomes 2 and -1 becomes 0.
// Anisotropy is left alone because EffectiveAnisotropy bounds it on use.
void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = m_FilterMode < 0 ? 0 : (m_FilterMode > 2 ? 2 : m_FilterMode);
    m_WrapMode = m_WrapMode < 0 ? 0 : (m_WrapMode > 1 ? 1 : m_WrapMode);
}

// The stored level is never changed, so lifting the limits restores it. With limits 9 and 16 a
// level of 1 gives 9; with limits 1 and 1 a level of 8 gives 1. Level 0 and point filtering are
// tested first, so even forced anisotropy does not touch them.
int GLTextureSettings::EffectiveAnisotropy() const
{
    if (m_Aniso == 0 || m_FilterMode == 0)
        return 1;
    if (m_Aniso < s_UserMinAniso)
        return s_UserMinAniso;
    if (m_Aniso > s_UserMaxAniso)
        return s_UserMaxAniso;
    return m_Aniso;
}

void GLTextureSettings::Apply(Nerra::TextureID texture, int dimension, bool hasMipMap, int colorSpace) const
{
    if (!Nerra::IsGfxDevice())
        return;
    Nerra::GetGfxDevice().SetTextureParams(texture, dimension, m_FilterMode, m_WrapMode, EffectiveAnisotropy(),
                                           hasMipMap, colorSpace);
}

Nerra::TextureID CreateTextureIDFromDevice()
{
    return Nerra::IsGfxDevice() ? Nerra::GetGfxDeviceOrOverride().CreateTextureID() : Nerra::CreateNewTextureID();
}

void FreeTextureIDToDevice(Nerra::TextureID texture)
{
    if (texture.IsValid() && Nerra::IsGfxDevice())
        Nerra::GetGfxDeviceOrOverride().FreeTextureID(texture);
}

namespace
{
    void AddTexEnvUserCall(Texture& texture, Prismal::TexEnv& env) { texture.AddTexEnvUser(&env); }
    void RemoveTexEnvUserCall(Texture& texture, Prismal::TexEnv& env, int index)
    {
        texture.RemoveTexEnvUser(&env, index);
    }
    // Several of these getters are virtual. For a Texture2D whose padded version is uploaded, the
    // id given to the slot is that of the padded texture, not m_TexID.
    void DescribeTextureCall(const Texture& texture, Prismal::TextureFacts& facts)
    {
        facts.id = texture.GetTextureID();
        facts.dimension = texture.GetDimension();
        facts.uvScaleX = texture.GetUVScaleX();
        facts.uvScaleY = texture.GetUVScaleY();
        facts.mipBias = texture.GetMipMapBias();
        facts.texelSizeX = texture.GetTexelSizeX();
        facts.texelSizeY = texture.GetTexelSizeY();
        facts.glWidth = texture.GetGLWidth();
        facts.glHeight = texture.GetGLHeight();
    }

    // Texture environments reach their textures through these; a texture must exist before one is given.
    void InstallTexEnvTextureCalls()
    {
        // Every Texture constructor comes through here, but the initialiser of a local static runs
        // once per process, even with several threads.
        static const bool installed = [] {
            Prismal::TexEnvTextureCalls calls;
            calls.addUser = AddTexEnvUserCall;
            calls.removeUser = RemoveTexEnvUserCall;
            calls.describe = DescribeTextureCall;
            calls.defaultTextureID = GetDefaultTextureIDForDimension;
            Prismal::SetTexEnvTextureCalls(calls);
            return true;
        }();
        (void)installed;
    }
}

Texture::Texture(MemoryLabel label) : NamedObject(label), m_TexID(CreateTextureIDFromDevice())
{
    InstallTexEnvTextureCalls();
}

Texture::~Texture()
{
    ReleaseTextureNativeResources();
}

// Can run more than once on the same object: ~Texture2D reaches it through ReleaseNativeResources
// and ~Texture then calls it again. Resetting the id and emptying the list keep the second pass
// from freeing the id or detaching the slots twice.
void Texture::ReleaseTextureNativeResources()
{
    FreeTextureIDToDevice(m_TexID);
    m_TexID = Nerra::TextureID();
    // The slots outlive this call, so each must forget the texture before the list that finds them
    // is dropped.
    for (Prismal::TexEnv* texEnv : m_TexEnvs)
        Prismal::SetTexEnvTextureUser(*texEnv, nullptr, -1);
    dynamic_array<Prismal::TexEnv*>().swap(m_TexEnvs);
}

bool Texture::ReleaseNativeResources()
{
    ReleaseTextureNativeResources();
    return true;
}

void Texture::CheckConsistency()
{
    NamedObject::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

// Leaves the sampler settings as they are; Texture2D::Reset resets those itself.
void Texture::Reset()
{
    NamedObject::Reset();
    m_UsageMode = 0;
    m_ColorSpace = 0;
}

int Texture::GetActiveTextureColorSpace() const
{
    return ::GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace());
    NotifyTexEnvsMipBias();
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

// ApplySettings does not pass the usage mode on; for a Texture2D the device receives it with the
// next UploadTexture.
void Texture::SetUsageMode(int mode)
{
    if (m_UsageMode == mode)
        return;
    m_UsageMode = mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

// The index handed to the slot is the list size before the push, which is the position the slot is
// about to take. A slot must be removed before it is added again, since it records a single index.
void Texture::AddTexEnvUser(Prismal::TexEnv* texEnv)
{
    Prismal::SetTexEnvTextureUser(*texEnv, this, int(m_TexEnvs.size()));
    m_TexEnvs.push_back(texEnv);   // grows by doubling from 1
}

// Constant-time removal: the last slot moves into the gap and is told its new index. With slots A,
// B, C, removing A at index 0 leaves C, B. An index that does not lead to texEnv is ignored, so a
// stale call cannot drop another slot.
void Texture::RemoveTexEnvUser(Prismal::TexEnv* texEnv, int index)
{
    if (index < 0 || size_t(index) >= m_TexEnvs.size() || m_TexEnvs[size_t(index)] != texEnv)
        return;
    Prismal::TexEnv* last = m_TexEnvs.back();
    m_TexEnvs[size_t(index)] = last;
    Prismal::SetTexEnvTextureUser(*last, this, index);
    m_TexEnvs.pop_back();
    // Must come last: when texEnv is itself the last slot, the step above has just attached it to
    // this texture again.
    Prismal::SetTexEnvTextureUser(*texEnv, nullptr, -1);
}

void Texture::NotifyTexEnvsMipBias()
{
    for (Prismal::TexEnv* texEnv : m_TexEnvs)
        Prismal::SetTexEnvMipBias(*texEnv, m_TextureSettings.m_MipBias);
}

// SetUVScale only stores the values, so this has to be called afterwards for slots already
// attached.
void Texture::NotifyTexEnvsUVScale()
{
    for (Prismal::TexEnv* texEnv : m_TexEnvs)
        Prismal::SetTexEnvUVScale(*texEnv, m_UVScaleX, m_UVScaleY);
}

// The limit is read during upload, as the number of top mip levels to skip. Without
// reloadTextures, textures already on the device keep their levels until they are next uploaded.
void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    if (limit == s_MasterTextureLimit)
        return;
    s_MasterTextureLimit = limit;
    if (reloadTextures)
        ReloadAllTextures(true, true, false);
}

int Texture::GetMasterTextureLimit()
{
    return s_MasterTextureLimit;
}

void Texture::SetAnisotropicFiltering(int mode)
{
    if (mode == s_AnisoMode)
        return;
    s_AnisoMode = mode;
    if (mode == 2)
        SetGlobalAnisoLimits(kForcedMinAniso, kForcedMaxAniso);
    else if (mode == 0)
        SetGlobalAnisoLimits(1, 1);
    else
        SetGlobalAnisoLimits(1, kForcedMaxAniso);
    // The device holds the anisotropy computed at the last apply, so new limits reach existing
    // textures only by applying their settings again.
    std::vector<Object*> textures;
    Object::FindAllDerivedObjectPointers(ClassID::Texture, &textures, false);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

int Texture::GetAnisotropicFiltering()
{
    return s_AnisoMode;
}

void Texture::SetGlobalAnisoLimits(int minimum, int maximum)
{
    s_UserMinAniso = minimum;
    s_UserMaxAniso = maximum;
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void Texture::GetGlobalAnisoLimits(int& minimum, int& maximum)
{
    minimum = s_UserMinAniso;
    maximum = s_UserMaxAniso;
}

// Procedural textures are left out of the walk and go through the registered reload call, which
// runs last and is not given forceUnloadAll.
void Texture::ReloadAllTextures(bool unload, bool load, bool forceUnloadAll)
{
    WalkLiveTextures(unload, load, forceUnloadAll);
    if (g_ProceduralMaterialCalls.reload != nullptr)
        g_ProceduralMaterialCalls.reload(unload, load);
}

void SetProceduralMaterialCalls(const ProceduralMaterialCalls& calls)
{
    g_ProceduralMaterialCalls = calls;
}

// SetProceduralMaterialCalls must run before this for the procedural class to be initialised here.
// The reload hook looks the calls up when it fires, so for reloading the order does not matter.
void Texture::InitializeClass()
{
    Nerra::GetGfxResourceReloadHooks().reloadAllTextures = [] { ReloadAllTextures(true, true, false); };
    // Renderer instances of procedural materials are copied by their own class.
    if (g_ProceduralMaterialCalls.initializeClass != nullptr)
        g_ProceduralMaterialCalls.initializeClass();
}

bool HasNonPowerOfTwoSupport(bool mipMapped)
{
    const int support = Nerra::GetGraphicsCaps().npotSupport;
    return support == Nerra::kNPOTFull || (!mipMapped && support == Nerra::kNPOTRestricted);
}

bool IsDepthRTFormat(int format)
{
    return format == 1 || format == 3;
}

bool IsFilterRestrictedRTFormat(int format)
{
    return format == 2 || format == 13 || format == 15 || IsDepthRTFormat(format);
}
