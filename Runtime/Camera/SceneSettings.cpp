/*
 * Turns a level's stored bytes into occlusion data, owns that data and keeps the culling scene in
 * step with it. Loading runs from Transfer through ReadOcclusionData, which only records a
 * failure; AwakeAfterLoad later reports it and schedules the scene's rebuild. SetOcclusionBytes
 * takes the same reading path but reports at once. Data the scene has installed is freed only
 * after the scene was told to rebuild.
 */
#include "Runtime/Camera/SceneSettings.h"

#include "Kits/Occlusion/OcclusionKit.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(SceneSettings, "SceneSettings")

namespace
{
    const char* const kDeprecatedWarning =
        "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";

    // The file an object was loaded from, or its name when it was made in memory.
    std::string LevelNameOf(const Object& object)
    {
        SerializedObjectIdentifier identifier;
        PersistentManager* files = GetPersistentManagerPtr();
        if (files != nullptr && files->InstanceIDToSerializedObjectIdentifier(object.GetInstanceID(), identifier))
        {
            const std::string path = files->PathIndexToPathName(identifier.fileIndex);
            if (!path.empty())
                return path;
        }
        return object.GetName();
    }
}

template<class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if constexpr (TransferFunction::IsWriting())
    {
        // Without data an empty array is written, which reads back as no data and no error.
        if (m_OcclusionData != nullptr)
        {
            const uint8_t* data = Occlusion::GetDataBytes(m_OcclusionData);
            bytes.assign(data, data + Occlusion::GetDataSize(m_OcclusionData));
        }
    }
    transfer.Transfer(bytes, "m_PVSData");
    // The byte array can have any length, so writing and reading must both align here for the
    // arrays that follow to be found.
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        ReadOcclusionData(bytes);
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

SceneSettings::SceneSettings(MemoryLabel label) : LevelGameManager(label), m_PVSObjectsArray(label), m_PVSPortalsArray(label)
{
}

SceneSettings::~SceneSettings()
{
    // The scene lets go of this object's data before it is freed; another level's installed data stays.
    CullingScene* scene = GetCullingScene();
    if (scene != nullptr && m_OcclusionData != nullptr && scene->GetOcclusionData() == m_OcclusionData)
        scene->ScheduleOcclusionRebuild();
    FreeOcclusionData();
}

void SceneSettings::InitializeClass()
{
    // The pools exist before the scene and, in CleanupClass, outlive it.
    CreateIntermediateRendererPools();
    CreateCullingScene();
}

void SceneSettings::CleanupClass()
{
    // The scene's queued meshes go back to their pool before it goes.
    DestroyCullingScene();
    DestroyIntermediateRendererPools();
}

void SceneSettings::AwakeAfterLoad(int awakeMode)
{
    LevelGameManager::AwakeAfterLoad(awakeMode);
    ReportLoadError();
    if (CullingScene* scene = GetCullingScene())
        scene->ScheduleOcclusionRebuild();
}

void SceneSettings::ReportLoadError()
{
    if (m_LoadError == nullptr)
        return;
    ErrorStringObject(FormatString("The occlusion culling data of level '%s' cannot be used (%s); the level is "
                                   "culled without it.",
                          m_LoadErrorLevel.c_str(), m_LoadError),
        GetInstanceID());
    // Cleared so that a failure is reported once, even if the object awakes again.
    m_LoadError = nullptr;
    m_LoadErrorLevel.clear();
}

void SceneSettings::FreeOcclusionData()
{
    Occlusion::FreeData(m_OcclusionData);
    // Nulled so that a later read or the destructor does not free the same data twice.
    m_OcclusionData = nullptr;
}

void SceneSettings::ReadOcclusionData(const dynamic_array<uint8_t>& bytes)
{
    // The scene never holds data that is about to be freed.
    CullingScene* scene = GetCullingScene();
    if (scene != nullptr && m_OcclusionData != nullptr && scene->GetOcclusionData() == m_OcclusionData)
        scene->ScheduleOcclusionRebuild();
    FreeOcclusionData();
    // Forgets the failure of an earlier read, so that SetOcclusionBytes sees only the outcome of
    // its own.
    m_LoadError = nullptr;
    if (bytes.empty())
        return;
    const char* error = nullptr;
    m_OcclusionData = Occlusion::LoadData(bytes.data(), bytes.size(), &error);
    if (m_OcclusionData == nullptr)
    {
        // A non-null text is what marks the failure, so a loader that gives no reason still needs
        // one here.
        m_LoadError = error != nullptr ? error : "not occlusion data";
        // Loading releases the level's objects from their file before they wake: its name is taken now.
        m_LoadErrorLevel = LevelNameOf(*this);
        return;
    }
    if (Occlusion::IsDeprecatedFormat(m_OcclusionData))
    {
        WarningString(kDeprecatedWarning);
        FreeOcclusionData();
    }
}

bool SceneSettings::SetOcclusionBytes(const uint8_t* bytes, size_t size)
{
    // ReadOcclusionData frees the current data before it parses, so the copy also keeps bytes that
    // point into that data readable.
    dynamic_array<uint8_t> copy(kMemTempAlloc);
    if (size > 0)
        copy.assign(bytes, bytes + size);
    ReadOcclusionData(copy);
    if (m_LoadError != nullptr)
    {
        ReportLoadError();
        return false;
    }
    // Data in a deprecated format leaves no load error but is dropped, so it returns false here; a
    // size of 0 returns true.
    return size == 0 || m_OcclusionData != nullptr;
}
