#pragma once
// Finding assets by name: the resource manager (resource path -> asset, with each asset's dependencies) and
// the table of the engine's built-in resources.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

class ResourceManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::ResourceManager;
    // Keys ordered byte-wise; equal keys stay in the order read.
    typedef std::multimap<std::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;
    typedef std::vector<ResourceManager_Dependency> Dependencies;

    explicit ResourceManager(MemoryLabel label) : GlobalGameManager(label) {}

    int GetClassID() const override { return kClassID; }

    // The entries whose key equals path with A to Z lowered.
    Range GetPathRange(const std::string& path) const;
    Range GetAll() const { return Range(m_Container.begin(), m_Container.end()); }
    // Loads the dependencies of an asset, each list expanded at most once per call.
    void PreloadDependencies(int instanceID);

    Container& GetContainer() { return m_Container; }
    Dependencies& GetDependentAssets() { return m_DependentAssets; }
    // Orders m_DependentAssets by m_Object's instance id (reading does this).
    void SortDependencies();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    Container m_Container;
    Dependencies m_DependentAssets;
};

// The manager in ManagerContext slot 12; null when none is loaded.
ResourceManager* GetResourceManager();

class BuiltinResources
{
public:
    struct Record
    {
        const char* name;
        int classID;
        int fileID;
        int instanceID;
    };

    // The object of a registered (name, class id) row; null silently when there is none.
    Object* GetResource(int classID, const char* name) const;
    const std::vector<Record>& GetRecords() const { return m_Records; }
    const std::string& GetResourceFile() const { return m_ResourceFile; }

    void SetResourceFile(const char* path) { m_ResourceFile = path; }
    void RegisterResource(int fileID, const char* name, const char* className);
    void SortRecords();
    void Clear();

private:
    std::vector<Record> m_Records;
    std::string m_ResourceFile;
};

BuiltinResources& GetBuiltinResources();
// Registers the rows of the engine's built-in resource file.
void RegisterBuiltinResources(BuiltinResources& table);
