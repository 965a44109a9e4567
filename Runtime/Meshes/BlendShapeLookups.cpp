/*
 * Frees a mesh's blend-shape arrays and finds channels by index, name or hash. The searches are
 * linear and return the lowest matching index, so of two channels with the same name the first is
 * found.
 */
#include "Runtime/Meshes/BlendShapeLookups.h"

#include <cstring>

namespace
{
    // Frees an owned array; one that refers to memory it does not own is only emptied.
    template<class T>
    void FreeOrEmpty(dynamic_array<T>& array)
    {
        if (!array.owns_data())
        {
            array.clear();
            return;
        }
        // The swap hands the storage to the local array, which releases it on leaving scope; the
        // member keeps its memory label.
        dynamic_array<T> empty(array.get_label());
        array.swap(empty);
    }
}

void BlendShapeData::Clear()
{
    FreeOrEmpty(vertices);
    FreeOrEmpty(shapes);
    // Destroying the owned channels releases their names.
    FreeOrEmpty(channels);
    FreeOrEmpty(fullWeights);
}

const char* GetBlendShapeChannelName(const BlendShapeData& data, int index)
{
    if (index < 0 || size_t(index) >= data.channels.size())
        return "";
    return data.channels[size_t(index)].name.c_str();
}

int GetBlendShapeIndex(const BlendShapeData& data, const char* name)
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (std::strcmp(data.channels[i].name.c_str(), name) == 0)
            return int(i);
    return -1;
}

int GetBlendShapeIndexByHash(const BlendShapeData& data, uint32_t nameHash)
{
    // Only hashes are compared, so different names sharing a hash both give the first channel.
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (data.channels[i].nameHash == nameHash)
            return int(i);
    return -1;
}
