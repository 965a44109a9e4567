#pragma once
// A procedural package: the package data and, per graph (prototype) name, linked data kept so a graph
// is linked only once.

#include "Runtime/BaseClasses/NamedObject.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

class SubstanceArchive : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::SubstanceArchive;
    static constexpr const char* kClassName = "SubstanceArchive";

    explicit SubstanceArchive(MemoryLabel label);
    ~SubstanceArchive() override;
    int GetClassID() const override { return kClassID; }

    static SubstanceArchive* Create(const void* data, size_t size);

    const char* GetBufferData() const { return m_Data.data(); }
    size_t GetBufferSize() const { return m_Data.size(); }

    bool SaveLinkedBinaryData(const std::string& prototypeName, const void* data, size_t size);
    bool IsPackageLinked(const std::string& prototypeName) const;
    const void* GetLinkedBinaryData(const std::string& prototypeName) const;
    size_t GetLinkedBinarySize(const std::string& prototypeName) const;

    // What the linker pushed since the last link.
    bool m_Pushed = false;
    std::set<std::string> m_PushedNames;

private:
    struct Linked
    {
        void* data;
        size_t size;
    };
    std::vector<char> m_Data;
    std::map<std::string, Linked> m_Linked;
};
