#pragma once
// Companion files of a serialized file that hold large payloads of its objects: "resG" and "res" are
// read into memory whole, "resS" is streamed and only its path is kept.

#include <cstdint>
#include <string>

class ResourceImage
{
public:
    ResourceImage(const std::string& path, bool streamed);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    // Null for a streamed image.
    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }
    // The file path of a streamed image; empty otherwise.
    const std::string& GetStreamedPath() const { return m_Path; }
    bool IsStreamed() const { return m_Streamed; }

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
    std::string m_Path;
    bool m_Streamed;
};

enum ResourceImageIndex
{
    kResourceImageGPU = 0,   // "resG"
    kResourceImage = 1,      // "res"
    kStreamingResourceImage = 2, // "resS"
    kResourceImageCount = 3
};

// The images of one serialized file in the order "resG", "res", "resS"; each may be null. Not owning.
struct ResourceImageGroup
{
    ResourceImage* images[kResourceImageCount] = { nullptr, nullptr, nullptr };
};

// The extension of image i.
const char* GetResourceImageExtension(int index);

// Where a streamed payload lies.
struct StreamedResource
{
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string path;
};
