/*
 * Lends out temporary render textures and keeps returned ones for reuse, so that an equal request
 * need not make a new texture. A texture on loan is known by its instance ID in m_Taken; releasing
 * it moves it to the tail of a linked list stamped with the current frame count. GetTemporary
 * searches that list from the oldest entry before producing a new texture. Update advances the
 * frame count and deletes textures left unused too long, so it has to run regularly for the list
 * to shrink. The free functions at the end forward to one shared pool and do nothing while it does
 * not exist.
 */
#include "Runtime/Textures/TempRenderTexturePool.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Graphics/CameraQueries.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <cstdio>
#include <new>

namespace
{
    TempRenderTexturePool* s_Pool = nullptr;

    // The list nodes come from one MemoryPool, built on first use and shared from then on. Nodes
    // are made in it with placement new, so they must go back through RemoveEntry and not through
    // delete.
    MemoryPool& EntryPool()
    {
        static MemoryPool* pool = [] {
            void* memory = AllocateMemory(sizeof(MemoryPool), kMemPoolAlloc, 16, "", __LINE__);
            MemoryPool* made = new (memory) MemoryPool(true, "mempoolalloc", 16, 32 * 1024, kMemPoolAlloc);
            RegisterStaticMemoryPool(made);
            return made;
        }();
        return *pool;
    }
}

TempRenderTexturePool::~TempRenderTexturePool()
{
    FreeEntries();
}

// The caller passes the node directly before the entry, or null for the head; a wrong one would
// cut the list. Removing the sole entry leaves both m_First and m_Last null. The texture itself is
// untouched.
void TempRenderTexturePool::RemoveEntry(Entry* previous, Entry* entry)
{
    if (previous)
        previous->next = entry->next;
    else
        m_First = entry->next;
    if (m_Last == entry)
        m_Last = previous;
    entry->~Entry();
    EntryPool().Deallocate(entry);
}

// Frees the nodes but not their textures, which Update and ReleaseAll delete.
void TempRenderTexturePool::FreeEntries()
{
    while (m_First)
        RemoveEntry(nullptr, m_First);
}

// Walks the whole list, and also counts entries whose texture has since been destroyed.
size_t TempRenderTexturePool::GetFreeCount() const
{
    size_t count = 0;
    for (const Entry* entry = m_First; entry; entry = entry->next)
        ++count;
    return count;
}

RenderTexture* TempRenderTexturePool::GetTemporary(int width, int height, int depthFormat, int colorFormat,
                                                   int flags, int readWrite, int antiAliasing)
{
    // Resolved before the search, because textures store the real format: a request for code 7
    // would otherwise never match.
    colorFormat = RenderTexture::ResolveDefaultFormat(colorFormat);
    // The flag the texture keeps, so a texture made for an equal request matches it again.
    const bool sRGB = RenderTexture::EffectiveSRGB(
        readWrite == kReadWriteSRGB || (readWrite == kReadWriteDefault && IsLinear()), colorFormat);
    const bool cube = (flags & kCubeMap) != 0;

    if (width <= 0 || height <= 0)
    {
        // Sizes taken from the camera are refused for cube maps, whose faces must be square with a
        // power-of-two side.
        if (cube)
            return nullptr;
        Rectf screen;
        if (!Nerra::GetCurrentCameraScreenRect(true, screen))
            return nullptr;
        const RectInt viewport = RectfToRectInt(screen);
        // Zero takes the full viewport side and -n takes it divided by n: width -2 with a viewport
        // 1920 wide gives 960.
        width = width < 0 ? viewport.width / -width : viewport.width;
        height = height < 0 ? viewport.height / -height : viewport.height;
    }
    if (cube && (!IsPowerOfTwo(width) || width != height))
        return nullptr;
    // Leaves 1, 2, 4 and 8 samples.
    if (antiAliasing < 1 || antiAliasing > 8 || !IsPowerOfTwo(antiAliasing))
        return nullptr;
    const int dimension = cube ? Nerra::kTexDimCUBE : Nerra::kTexDim2D;
    const bool extraDepth = (flags & kExtraDepthFlag) != 0;
    const bool fromScript = (flags & kFromScript) != 0;

    Entry* previous = nullptr;
    for (Entry* entry = m_First; entry; previous = entry, entry = entry->next)
    {
        RenderTexture* texture = entry->texture;
        if (texture == nullptr)
            continue;
        if (texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
            texture->GetDimension() != dimension || texture->GetSRGBReadWrite() != sRGB ||
            texture->GetAntiAliasing() != antiAliasing || texture->GetExtraDepthFlag() != extraDepth ||
            texture->GetWidth() != width || texture->GetHeight() != height)
            continue;
        // On loan again: without this ID, ReleaseTemporary would reject the texture.
        m_Taken.insert(texture->GetInstanceID());
        RemoveEntry(previous, entry);
        // The last borrower may have changed the sampling settings, so they go back to fixed
        // values before being applied.
        GLTextureSettings& settings = texture->GetSettings();
        settings.Reset();
        settings.m_Aniso = 0;
        settings.m_WrapMode = 1;
        texture->ApplySettings();
        texture->SetFromScript(fromScript);
        if (fromScript)
            texture->DiscardContents();
        return texture;
    }

    ++m_CreatedCount;
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::Produce(ClassID::RenderTexture, 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(4);
    char name[32];
    std::snprintf(name, sizeof(name), "TempBuffer %d", m_CreatedCount);
    texture->SetName(name);
    // The setters refuse once surfaces exist, so the whole description is set while the texture is
    // still new.
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(sRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetExtraDepthFlag(extraDepth);
    texture->AwakeAfterLoad(0);
    m_Taken.insert(texture->GetInstanceID());
    return texture;
}

// The texture stays alive for reuse. Erasing its ID means a second release of the same texture
// ends in the error above the list insertion, so it cannot be listed twice.
void TempRenderTexturePool::ReleaseTemporary(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const auto taken = m_Taken.find(texture->GetInstanceID());
    if (taken == m_Taken.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer",
                          texture->GetInstanceID());
        return;
    }
    m_Taken.erase(taken);
    Entry* entry = new (EntryPool().Allocate()) Entry{nullptr, m_FrameCounter, PPtr<RenderTexture>(texture)};
    if (m_Last)
        m_Last->next = entry;
    else
        m_First = entry;
    m_Last = entry;
}

void TempRenderTexturePool::Update(int maxUnusedFrames)
{
    ++m_FrameCounter;
    Entry* previous = nullptr;
    for (Entry* entry = m_First; entry;)
    {
        // Read first, since RemoveEntry frees the node.
        Entry* next = entry->next;
        const int age = m_FrameCounter - entry->frame;
        // With maxUnusedFrames 2, a texture released at count 10 is kept at 12 (age 2) and deleted
        // at 13. An entry stamped ahead of the counter has a negative age and goes too.
        if (age > maxUnusedFrames || age < 0)
        {
            if (RenderTexture* texture = entry->texture)
                DeleteObject(texture);
            RemoveEntry(previous, entry);
        }
        else
            previous = entry;
        entry = next;
    }
}

// Also deletes textures still on loan, so borrowers must not use their pointers afterwards. IDs
// are looked up again through PPtr, and those that no longer resolve to a texture are skipped.
void TempRenderTexturePool::ReleaseAll()
{
    for (int instanceID : m_Taken)
    {
        if (RenderTexture* texture = PPtr<RenderTexture>(instanceID))
            DeleteObject(texture);
    }
    m_Taken.clear();
    for (Entry* entry = m_First; entry; entry = entry->next)
    {
        if (RenderTexture* texture = entry->texture)
            DeleteObject(texture);
    }
    FreeEntries();
}

void CreateTempRenderTexturePool()
{
    if (s_Pool == nullptr)
        s_Pool = new TempRenderTexturePool();
}

// Clearing the pointer turns later forwarded calls into no-ops and lets
// CreateTempRenderTexturePool make a new pool.
void DestroyTempRenderTexturePool()
{
    delete s_Pool;
    s_Pool = nullptr;
}

// Null before creation and after destruction, so callers have to check.
TempRenderTexturePool* GetTempRenderTexturePool()
{
    return s_Pool;
}

void UpdateTempRenderTextures(int maxUnusedFrames)
{
    if (s_Pool)
        s_Pool->Update(maxUnusedFrames);
}

void ReleaseAllTempRenderTextures()
{
    if (s_Pool)
        s_Pool->ReleaseAll();
}
