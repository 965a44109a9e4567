#include "Runtime/Serialize/Transfer/ResourceImage.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Files/File.h"
#include "Runtime/Utilities/Log.h"

ResourceImage::ResourceImage(const std::string& path, bool streamed) : m_Streamed(streamed)
{
    if (streamed)
    {
        m_Path = path;
        return;
    }
    const size_t length = GetFileLength(path);
    // Sizes are 32-bit in the data that addresses the image.
    m_Size = length > UINT32_MAX ? 0 : uint32_t(length);
    if (m_Size == 0)
        return;
    m_Data = static_cast<uint8_t*>(AllocateMemory(m_Size, kMemResource, 16, __FILE__, __LINE__));
    if (m_Data != nullptr)
        std::memset(m_Data, 0, m_Size);
    if (m_Data == nullptr || !ReadFileBytes(path, m_Data, m_Size))
        ErrorString("Resource image couldn't be loaded completely");
}

ResourceImage::~ResourceImage()
{
    if (m_Data)
        FreeMemory(m_Data, kMemResource);
}

const char* GetResourceImageExtension(int index)
{
    static const char* const kExtensions[kResourceImageCount] = { "resG", "res", "resS" };
    return index >= 0 && index < kResourceImageCount ? kExtensions[index] : "";
}
