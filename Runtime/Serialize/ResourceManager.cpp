#include "Runtime/Serialize/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"
#include "Runtime/Utilities/StringUtilities.h"

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if constexpr (TransferFunction::IsReading())
        SortDependencies();
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(ResourceManager, "ResourceManager")

void ResourceManager::SortDependencies()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
        [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
        { return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID(); });
}

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    return m_Container.equal_range(ToLower(path));
}

void ResourceManager::PreloadDependencies(int instanceID)
{
    std::set<int> visited;
    // The element of an id not expanded yet in this call (it is then marked), else null.
    auto expand = [&](int id) -> const ResourceManager_Dependency*
    {
        if (visited.count(id) != 0)
            return nullptr;
        auto found = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), id,
            [](const ResourceManager_Dependency& entry, int value) { return entry.m_Object.GetInstanceID() < value; });
        if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != id)
            return nullptr;
        visited.insert(id);
        return &*found;
    };
    // Depth first: each dependency is resolved, then its own list expanded, before the next one.
    std::vector<std::pair<const ResourceManager_Dependency*, size_t>> stack;
    if (const ResourceManager_Dependency* first = expand(instanceID))
        stack.emplace_back(first, 0);
    while (!stack.empty())
    {
        auto& top = stack.back();
        if (top.second == top.first->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        const int dependency = top.first->m_Dependencies[top.second++].GetInstanceID();
        InstanceIDToObject(dependency);
        if (const ResourceManager_Dependency* next = expand(dependency))
            stack.emplace_back(next, 0);
    }
}

ResourceManager* GetResourceManager()
{
    return static_cast<ResourceManager*>(GetManagerFromContext(ManagerContext::kResourceManager));
}

// Built-in resources

namespace
{
    BuiltinResources* s_BuiltinResources = nullptr;

    void CreateBuiltinResources()
    {
        if (s_BuiltinResources == nullptr)
            s_BuiltinResources = new BuiltinResources();
    }

    void DestroyBuiltinResources()
    {
        delete s_BuiltinResources;
        s_BuiltinResources = nullptr;
    }

    const RuntimeInitCleanupRegistration s_BuiltinRegistration =
        AddRuntimeInitCleanupCallback({0}, CreateBuiltinResources, DestroyBuiltinResources, 0);

    bool RecordLess(const BuiltinResources::Record& a, const char* name, int classID)
    {
        const int order = std::strcmp(a.name, name);
        return order != 0 ? order < 0 : a.classID < classID;
    }
}

BuiltinResources& GetBuiltinResources()
{
    CreateBuiltinResources();
    return *s_BuiltinResources;
}

void BuiltinResources::RegisterResource(int fileID, const char* name, const char* className)
{
    Record record;
    record.name = name;
    record.classID = Object::FindClassIDByName(className);
    record.fileID = fileID;
    record.instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID(m_ResourceFile, fileID);
    m_Records.push_back(record);
}

void BuiltinResources::SortRecords()
{
    std::stable_sort(m_Records.begin(), m_Records.end(),
        [](const Record& a, const Record& b) { return RecordLess(a, b.name, b.classID); });
}

void BuiltinResources::Clear()
{
    m_Records.clear();
    m_ResourceFile.clear();
}

Object* BuiltinResources::GetResource(int classID, const char* name) const
{
    auto found = std::lower_bound(m_Records.begin(), m_Records.end(), std::make_pair(name, classID),
        [](const Record& record, const std::pair<const char*, int>& key)
        { return RecordLess(record, key.first, key.second); });
    if (found == m_Records.end() || std::strcmp(found->name, name) != 0 || found->classID != classID)
        return nullptr;
    Object* object = InstanceIDToObject(found->instanceID);
    if (object != nullptr && object->IsDerivedFromClassID(classID))
        return object;
    ErrorString(std::string("The resource ") + name + " could not be loaded from the resource file!");
    return nullptr;
}

void RegisterBuiltinResources(BuiltinResources& table)
{
    struct Row
    {
        int fileID;
        const char* name;
        const char* className;
    };
    static const Row kRows[] = {
        { 17, "Internal-ErrorShader.shader", "Shader" },
        { 60, "Shadow-ScreenBlur.shader", "Shader" },
        { 61, "Camera-DepthTexture.shader", "Shader" },
        { 62, "Camera-DepthNormalTexture.shader", "Shader" },
        { 63, "Internal-PrePassLighting.shader", "Shader" },
        { 64, "Internal-PrePassCollectShadows.shader", "Shader" },
        { 65, "Internal-CombineDepthNormals.shader", "Shader" },
        { 66, "Internal-BlitCopy.shader", "Shader" },
        { 67, "Shadow-ScreenBlurRotated.shader", "Shader" },
        { 68, "Internal-Clear.shader", "Shader" },
        { 102, "Internal-Flare.shader", "Shader" },
        { 105, "Internal-Halo.shader", "Shader" },
        { 9000, "Internal-GUITextureClip.shader", "Shader" },
        { 9001, "Internal-GUITextureClipText.shader", "Shader" },
        { 9002, "Internal-GUITexture.shader", "Shader" },
        { 9003, "Internal-GUITextureBlit.shader", "Shader" },
        { 10001, "Soft.psd", "Texture2D" },
        { 10100, "Arial.ttf", "Material" },
        { 10101, "Font.shader", "Shader" },
        { 10102, "Arial.ttf", "Font" },
        { 10103, "Arial.ttf", "Texture2D" },
        { 10200, "Sphere.fbx", "Mesh" },
        { 10203, "Cylinder.fbx", "Mesh" },
        { 10204, "Plane.fbx", "Mesh" },
        { 10205, "Capsule.fbx", "Mesh" },
        { 10202, "Cube.fbx", "Mesh" },
        { 10206, "New-Cylinder.fbx", "Mesh" },
        { 10207, "New-Sphere.fbx", "Mesh" },
        { 10208, "New-Capsule.fbx", "Mesh" },
        { 10209, "New-Plane.fbx", "Mesh" },
        { 10210, "Quad.fbx", "Mesh" },
        { 10211, "icosphere.fbx", "Mesh" },
        { 10212, "icosahedron.fbx", "Mesh" },
        { 10213, "pyramid.fbx", "Mesh" },
        { 10401, "EscToExit_back.png", "Texture2D" },
        { 10402, "EscToExit_text.png", "Texture2D" },
        { 10411, "WarningSign.psd", "Texture2D" },
        { 10753, "Sprites-Default.shader", "Shader" },
        { 10754, "Sprites-Default.mat", "Material" },
        { 11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour" },
        { 11001, "GameSkin/box.png", "Texture2D" },
        { 11002, "GameSkin/button active.png", "Texture2D" },
        { 11003, "GameSkin/button hover.png", "Texture2D" },
        { 11004, "GameSkin/button on hover.png", "Texture2D" },
        { 11005, "GameSkin/button on.png", "Texture2D" },
        { 11006, "GameSkin/button.png", "Texture2D" },
        { 11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D" },
        { 11008, "GameSkin/horizontal scrollbar.png", "Texture2D" },
        { 11009, "GameSkin/horizontalslider.png", "Texture2D" },
        { 11010, "GameSkin/slider thumb active.png", "Texture2D" },
        { 11011, "GameSkin/slider thumb.png", "Texture2D" },
        { 11012, "GameSkin/slidert humb hover.png", "Texture2D" },
        { 11013, "GameSkin/toggle active.png", "Texture2D" },
        { 11014, "GameSkin/toggle hover.png", "Texture2D" },
        { 11015, "GameSkin/toggle on hover.png", "Texture2D" },
        { 11016, "GameSkin/toggle on.png", "Texture2D" },
        { 11017, "GameSkin/toggle on active.png", "Texture2D" },
        { 11018, "GameSkin/toggle.png", "Texture2D" },
        { 11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D" },
        { 11020, "GameSkin/vertical scrollbar.png", "Texture2D" },
        { 11021, "GameSkin/verticalslider.png", "Texture2D" },
        { 11022, "GameSkin/window on.png", "Texture2D" },
        { 11023, "GameSkin/window.png", "Texture2D" },
        { 11024, "GameSkin/textfield.png", "Texture2D" },
        { 11025, "GameSkin/textfield on.png", "Texture2D" },
        { 11026, "GameSkin/textfield hover.png", "Texture2D" },
        { 11998, "DeveloperConsole", "MonoScript" },
        { 11999, "UserAuthorizationDialog", "MonoScript" },
        { 12000, "Terrain", "MonoScript" },
        { 12001, "GUISkin", "MonoScript" },
    };
    table.SetResourceFile("Library/nerra default resources");
    for (const Row& row : kRows)
        table.RegisterResource(row.fileID, row.name, row.className);
    table.SortRecords();
}
