/*
 * Owns the linked data of each graph as separate aligned blocks: saving copies the bytes in,
 * lookups lend out the pointer, and the destructor frees them.
 */
#include "Runtime/Textures/Procedural/SubstanceArchive.h"

#include "Runtime/Textures/Procedural/ProceduralTypes.h"
#include "Runtime/Utilities/Log.h"


SubstanceArchive::SubstanceArchive(MemoryLabel label) : NamedObject(label) {}

SubstanceArchive::~SubstanceArchive()
{
    // The map holds raw pointers, so its own cleanup would not release the blocks.
    for (auto& linked : m_Linked)
        Procedural::FreeData(linked.second.data);
}

SubstanceArchive* SubstanceArchive::Create(const void* data, size_t size)
{
    SubstanceArchive* archive = CreateObjectFromCode<SubstanceArchive>(kMemSubstance, 4);
    // Null data gives an archive with an empty buffer, whatever the size says.
    if (archive != nullptr && data != nullptr)
        archive->m_Data.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    return archive;
}

bool SubstanceArchive::SaveLinkedBinaryData(const std::string& prototypeName, const void* data, size_t size)
{
    // Replacing an entry would leak its block, so the first save wins.
    if (m_Linked.count(prototypeName) != 0)
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    void* copy = Procedural::CopyData(data, size);
    if (copy == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    m_Linked[prototypeName] = Linked{copy, size};
    return true;
}

bool SubstanceArchive::IsPackageLinked(const std::string& prototypeName) const
{
    return m_Linked.count(prototypeName) != 0;
}

const void* SubstanceArchive::GetLinkedBinaryData(const std::string& prototypeName) const
{
    auto found = m_Linked.find(prototypeName);
    // The archive still owns the block: callers must not free it or use it after the archive is
    // destroyed.
    return found == m_Linked.end() ? nullptr : found->second.data;
}

size_t SubstanceArchive::GetLinkedBinarySize(const std::string& prototypeName) const
{
    auto found = m_Linked.find(prototypeName);
    return found == m_Linked.end() ? 0 : found->second.size;
}
