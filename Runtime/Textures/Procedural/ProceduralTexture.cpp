/*
 * Moves a texture through its upload states and keeps the device copy, the baked buffer and the
 * link to the material in step. AwakeAfterLoad picks baked pixels or the placeholder, and
 * UploadGeneratedImage later replaces either. These paths all go through UploadToDevice and then
 * set kHasDeviceTexture, which tells Unload that there is something to delete. m_LastUpload
 * remembers the layout of the last real image and decides whether the next one can reuse the
 * device texture. CreateCopy makes a texture for another material, and the copy takes over the
 * original's slots with its first generated image.
 */
#include "Runtime/Textures/Procedural/ProceduralTexture.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(ProceduralTexture, "ProceduralTexture")

int GetProceduralTextureFormat(int format)
{
    // Values 1 and 3, and anything out of range, end up as uncompressed RGBA32.
    switch (format)
    {
        case 0: return kTexFormatPVRTC_RGBA4;
        case 2: return kTexFormatPVRTC_RGB4;
        default: return kTexFormatRGBA32;
    }
}

ProceduralTexture::ProceduralTexture(MemoryLabel label) : Texture(label), m_BakedData(kMemSubstance) {}

ProceduralTexture::~ProceduralTexture()
{
    // The material may be gone before its textures: trust only a live object, never the cached pointer.
    Object* found = Object::FindLoadedObject(m_SubstanceMaterial.instanceID);
    m_Material = found != nullptr && found->GetClassID() == ProceduralMaterial::kClassID
                     ? static_cast<ProceduralMaterial*>(found)
                     : nullptr;
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        // The destructor is entered with the object mutex held. It is released for this call,
        // since holding it could deadlock if the system waits for a thread that wants the same
        // mutex.
        UnlockObjectMutex();
        system->RemoveTextureMaterial(this);
        LockObjectMutex();
    }
    Unload();
    // Swapping with an empty temporary gives the buffer's memory back here; the temporary uses the
    // same label as the member.
    dynamic_array<uint8_t>(kMemSubstance).swap(m_BakedData);
}

void ProceduralTexture::SetMaterial(ProceduralMaterial* material)
{
    // The pointer and the saved instance ID must change together, because ResolveMaterial and the
    // destructor look the material up again by ID.
    m_Material = material;
    m_SubstanceMaterial.instanceID = material ? material->GetInstanceID() : 0;
}

void ProceduralTexture::SetBakedData(const uint8_t* data, size_t size, const TextureParameters& parameters)
{
    // The bytes are copied, so the caller keeps its buffer. Nothing reaches the device until
    // UploadBakedData runs.
    m_BakedData.assign(data, data + size);
    m_BakedParameters = parameters;
}

void ProceduralTexture::Unload()
{
    // Makes a second call harmless: without the flag there is no device texture to delete.
    // m_LastUpload and the baked buffer are left alone.
    if ((m_TextureFlags & kHasDeviceTexture) == 0)
        return;
    Nerra::GetGfxDevice().DeleteTexture(m_TexID);
    m_TextureFlags &= ~kHasDeviceTexture;
    m_UploadState = kNothing;
}

void ProceduralTexture::UploadToDevice(const uint8_t* data, int size, int width, int height, int format,
                                       int mipCount, uint32_t flags, int skip, int colorSpace)
{
    Nerra::GetGfxDevice().UploadTexture2D(m_TexID, Nerra::kTexDim2D, data, size, width, height, format, mipCount,
                                          flags, skip, m_UsageMode, colorSpace);
}

void ProceduralTexture::ApplyUploadSettings(bool hasMipMap)
{
    m_TextureSettings.Apply(m_TexID, Nerra::kTexDim2D, hasMipMap, GetActiveTextureColorSpace());
}

void ProceduralTexture::UploadPlaceholder()
{
    // In ARGB32 order the bytes are alpha 255, red 0, green 0, blue 255.
    static const uint8_t kOpaqueBlue[4] = {0xFF, 0x00, 0x00, 0xFF};
    Unload();
    UploadToDevice(kOpaqueBlue, 4, 1, 1, kTexFormatARGB32, 1, 1, 0, 0);
    m_TextureFlags |= kHasDeviceTexture;
    // m_LastUpload is not touched, so the reported data size does not become 1x1 because of a
    // placeholder.
    m_UploadState = kPlaceholder;
    ApplyUploadSettings(false);
}

void ProceduralTexture::UploadBakedData()
{
    const TextureParameters& baked = m_BakedParameters;
    // Baked pixels from a file may not hold what their parameters claim: never read past them.
    const int needed = IsValidTextureFormat(baked.textureFormat) && baked.width > 0 && baked.height > 0
                           ? CalculateLevelsSize(baked.width, baked.height, baked.textureFormat,
                                                 std::max(baked.mipLevels, 1))
                           : -1;
    // A 4x4 RGBA32 image with one level needs 64 bytes: a 60-byte buffer is refused, a longer one
    // passes. An unknown format or a size of zero or less gives -1 and is refused too.
    if (needed < 0 || size_t(needed) > m_BakedData.size())
    {
        ErrorStringObject("Procedural texture baked data is smaller than its parameters", GetInstanceID());
        m_BakedData.resize_uninitialized(0);
        // An image already on the device stays there; the placeholder is only for a texture that
        // has nothing to show.
        if (m_UploadState == kNothing)
            UploadPlaceholder();
        return;
    }
    // Must come before the state is set below, because Unload resets it to kNothing.
    Unload();
    UploadToDevice(m_BakedData.data(), int(m_BakedData.size()), baked.width, baked.height, baked.textureFormat,
                   baked.mipLevels, 1, 0, GetActiveTextureColorSpace());
    m_TextureFlags |= kHasDeviceTexture;
    m_UploadState = kBaked;
    ApplyUploadSettings(baked.mipLevels != 1);
    // Recorded so that a generated image of the same layout can update this device texture instead
    // of re-creating it.
    m_LastUpload = baked;
    // The pixels are now on the device, so the memory copy is dropped. The parameters stay, and
    // their non-zero width later tells UploadToGfxDevice that the pixels can be read from disk
    // again.
    m_BakedData.resize_uninitialized(0);
}

void ProceduralTexture::UploadGeneratedImage(SubstanceImage& image)
{
    // The computed count is written back into the caller's image. A full chain for 256x256 has 9
    // levels.
    if (image.mipCount == 0)
        image.mipCount = uint8_t(CalculateMipCount(image.width, image.height, 1));
    const TextureParameters upload{image.width, image.height, image.mipCount, m_TextureFormat};
    uint32_t flags = 0;
    // The same layout updates the existing texture with flags 0; a different one deletes it and
    // uploads with flags 1. After only a placeholder, m_LastUpload still has width 0, so the first
    // image takes the second path.
    if (!(upload == m_LastUpload))
    {
        Unload();
        flags = 1;
    }
    const int size = CalculateLevelsSize(upload.width, upload.height, upload.textureFormat, upload.mipLevels);
    // At least one level is always kept: with a limit of 2, a 9-level image skips 2 levels and a
    // 1-level image skips none.
    const int skip = std::min(GetMasterTextureLimit(), upload.mipLevels - 1);
    UploadToDevice(image.pixels, size, upload.width, upload.height, upload.textureFormat, upload.mipLevels, flags,
                   skip, GetActiveTextureColorSpace());
    m_TextureFlags |= kHasDeviceTexture;
    m_LastUpload = upload;
    // Readable materials keep a copy in memory, but only for the two formats with 4 bytes per
    // pixel, which the size below relies on. A 512x256 image copies 524288 bytes.
    if (m_Material != nullptr && m_Material->HasFlag(ProceduralMaterial::kReadable) &&
        (m_TextureFormat == kTexFormatRGBA32 || m_TextureFormat == kTexFormatARGB32))
    {
        // The copy holds the first level only, and says so.
        const size_t bytes = size_t(upload.width) * upload.height * 4;
        m_BakedData.assign(image.pixels, image.pixels + bytes);
        m_BakedParameters = TextureParameters{upload.width, upload.height, 1, upload.textureFormat};
    }
    // Done only after the upload, so the material keeps showing the original texture until this
    // one has pixels.
    if (m_TextureFlags & kRebindSlots)
        RebindMaterialSlots();
    ApplyUploadSettings(upload.mipLevels != 1);
    m_UploadState = kGenerated;
}

void ProceduralTexture::UpdateFormat()
{
    // m_TextureFormat is derived and not saved, so this has to run after each load or change of
    // m_Format. Running it again gives the same result.
    m_TextureFormat = GetProceduralTextureFormat(m_Format);
    if (m_UsageMode == 3)
        m_UsageMode = 4;
}

ProceduralMaterial* ProceduralTexture::ResolveMaterial()
{
    // A failed lookup keeps the cached pointer instead of clearing it, so a material set through
    // SetMaterial is still returned.
    if (ProceduralMaterial* material = m_SubstanceMaterial.Find(false))
        m_Material = material;
    return m_Material;
}

void ProceduralTexture::RebindMaterialSlots()
{
    if (m_Material != nullptr)
    {
        m_Material->BuildProperties();
        if (Prismal::PropertySheet* sheet = m_Material->GetProperties())
        {
            // The names are collected first because SetTexture may change the sheet's texture map
            // while the loop is still walking it.
            std::vector<int> names;
            for (const auto& entry : sheet->GetTextures())
                if (entry.second.texEnv != nullptr && entry.second.texEnv->GetTextureID() == m_ReplacedTexID)
                    names.push_back(entry.first);
            for (int name : names)
                m_Material->SetTexture(name, this);
        }
    }
    // Cleared even when there was no material or no match, so the rebind is tried once per copy.
    m_TextureFlags &= ~kRebindSlots;
}

void ProceduralTexture::AwakeAfterLoad(int awakeMode)
{
    Texture::AwakeAfterLoad(awakeMode);
    if ((awakeMode & 0x2) == 0)
        ResolveMaterial();
    // Baked pixels replace nothing or a placeholder, but not an image that was already generated.
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        if (m_UploadState == kNothing || m_UploadState == kPlaceholder)
            UploadBakedData();
    }
    else if (m_UploadState == kNothing)
        UploadPlaceholder();
    UpdateFormat();
}

void ProceduralTexture::UploadToGfxDevice()
{
    // Zero width means no baked image was ever described, so there is nothing to restore.
    if (m_BakedParameters.width == 0)
        return;
    // UploadBakedData empties the buffer after use, so a later call usually finds it empty and
    // goes back to the disk.
    if (!m_BakedData.empty())
        UploadBakedData();
    else if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->ReloadFromDisk(this);
}

ProceduralTexture* ProceduralTexture::CreateCopy(ProceduralMaterial* material) const
{
    ProceduralTexture* copy = CreateObjectFromCode<ProceduralTexture>(kMemTexture, 4);
    if (copy == nullptr)
        return nullptr;
    copy->SetMaterial(material);
    copy->m_SubstanceTextureUID = m_SubstanceTextureUID;
    copy->m_AlphaSourceUID = m_AlphaSourceUID;
    copy->m_Type = m_Type;
    copy->m_AlphaSource = m_AlphaSource;
    copy->m_AlphaSourceIsGrayscale = m_AlphaSourceIsGrayscale;
    copy->m_Mipmaps = m_Mipmaps;
    copy->m_Format = m_Format;
    copy->m_TextureFormat = m_TextureFormat;
    // Remembers which texture the copy stands in for: RebindMaterialSlots looks for this ID in the
    // new material's sheet. Baked pixels and upload state are not copied, so the copy starts with
    // nothing on the device.
    copy->m_ReplacedTexID = m_TexID;
    copy->SetName(GetName());
    copy->m_TextureFlags |= kRebindSlots;
    copy->SetUsageMode(m_UsageMode);
    copy->SetStoredColorSpace(m_ColorSpace);
    return copy;
}
