/*
 * Checks terrain data after it is read, prepares what is drawn from it and tells its users about
 * changes. PostLoadPrepare does the share that needs no upload; AwakeAfterLoad then checks the
 * sizes, refreshes details and trees, sends the message and finishes the base map. The class
 * set-up also owns the one terrain manager, which the other terrain code reaches through the
 * module interface.
 */
#include "Runtime/Terrain/TerrainData.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <algorithm>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(TerrainData, "TerrainData")

namespace
{
    TerrainManager* s_TerrainManager = nullptr;
}

void TreeDatabase::ValidateTrees()
{
    // The set reports each bad index once. With two prototypes and tree indices 0, 5, 1, 5, trees
    // 0 and 1 stay in their order and 5 is reported a single time.
    std::set<int> removed;
    const int prototypeCount = int(m_TreePrototypes.size());
    size_t kept = 0;
    for (size_t i = 0; i < m_TreeInstances.size(); ++i)
    {
        TreeInstance tree = m_TreeInstances[i];
        // A negative component (or not a number) becomes 0.
        for (int k = 0; k < 3; ++k)
            tree.position[k] = tree.position[k] >= 0.0f ? std::min(tree.position[k], 1.0f) : 0.0f;
        if (tree.index < 0 || tree.index >= prototypeCount)
        {
            removed.insert(tree.index);
            continue;
        }
        // Kept trees move down in place; kept never passes i, so no unread tree is overwritten.
        m_TreeInstances[kept++] = tree;
    }
    m_TreeInstances.resize(kept);
    const int context = m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
    for (int index : removed)
        ErrorStringObject(FormatString("Tree removed: invalid prototype index %d", index), context);
}

void DetailDatabase::CheckData(int contextInstanceID)
{
    // The products are taken in 64 bits, as a damaged count such as 70000 squared would overflow
    // an int.
    const int64_t count = m_PatchCount;
    const int64_t samples = m_PatchSamples;
    bool damaged = count < 0 || samples < 0 || int64_t(m_Patches.size()) != count * count;
    for (size_t i = 0; i < m_Patches.size() && !damaged; ++i)
    {
        const DetailPatch& patch = m_Patches[i];
        // A patch without object counts passes, whatever layers it lists.
        if (patch.numberOfObjects.empty())
            continue;
        // One byte per sample cell and layer: 2 layers with 8 samples a side need 2 * 8 * 8 = 128
        // bytes.
        damaged = int64_t(patch.numberOfObjects.size()) != int64_t(patch.layerIndices.size()) * samples * samples;
        for (uint8_t layer : patch.layerIndices)
            damaged = damaged || layer >= m_DetailPrototypes.size();
    }
    m_Damaged = damaged;
    if (damaged)
        ErrorStringObject("Terrain detail data is damaged: no details are drawn.", contextInstanceID);
}

DetailDatabase::~DetailDatabase()
{
    if (m_AtlasTexture != nullptr)
        DeleteObject(m_AtlasTexture);
}

// The details keep a pointer to the tree database, because their Transfer reads the trees. The
// trees are declared before the details, so they are built first and destroyed last.
TerrainData::TerrainData(MemoryLabel label)
    : NamedObject(label), m_SplatDatabase(this), m_TreeDatabase(this), m_DetailDatabase(this, &m_TreeDatabase),
      m_Heightmap(this)
{
}

TerrainData::~TerrainData()
{
    // Sent while all the members still exist, so that handlers can let go of the data and its
    // heightmap.
    UpdateUsers(kWillBeDestroyed);
    // The members go in reverse: heightmap (its height field, its colliders unlinked), details, trees, splats.
}

void TerrainData::InitializeClass()
{
    if (s_TerrainManager != nullptr)
        return;
    s_TerrainManager = new TerrainManager();
    SetITerrainManager(s_TerrainManager);
}

void TerrainData::CleanupClass()
{
    // The module is cleared only if it is still the manager made here, and before that manager is
    // deleted.
    if (GetITerrainManager() == s_TerrainManager)
        SetITerrainManager(nullptr);
    delete s_TerrainManager;
    s_TerrainManager = nullptr;
}

void TerrainData::UpdateUsers(int flags)
{
    // Users are kept as ids, so one that is gone is simply skipped. A handler must not erase the
    // id being visited, as that would break this loop's iterator.
    for (int id : m_Users)
    {
        auto* user = dynamic_cast<Nerra::GameObject*>(Object::FindLoadedObject(id));
        if (user == nullptr)
            continue;
        MessageData data(MessageIdentifier::kIntParameter, intptr_t(flags));
        user->SendMessage(Messages::kOnTerrainChanged, data);
    }
}

void TerrainData::PostLoadPrepare()
{
    m_SplatDatabase.RebuildBaseMap(false);
    m_DetailDatabase.SetDirty();
    m_DetailDatabase.PackPreloadedAtlas();
}

void TerrainData::AwakeAfterLoad(int awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    // The checks come before the details are rebuilt, so the damaged flag is already settled by
    // then.
    m_Heightmap.CheckData(GetInstanceID());
    m_DetailDatabase.CheckData(GetInstanceID());
    m_SplatDatabase.AwakeAfterLoad(awakeMode);
    m_DetailDatabase.SetDirty();
    // With bit 2 set (mode 3, but not mode 1) the details are rebuilt at once and the base map
    // only needs its upload. Otherwise the details stay marked dirty and the base map is rebuilt
    // here if dirty.
    if ((awakeMode & 2) != 0)
        m_DetailDatabase.RebuildIfDirty();
    m_TreeDatabase.RefreshPrototypes();
    UpdateUsers(kTreePrototypesChanged);
    m_Heightmap.UpdatePhysics();
    if ((awakeMode & 2) != 0)
        m_SplatDatabase.UploadBaseMap();
    else
        m_SplatDatabase.RebuildBaseMapIfDirty();
}

void TerrainData::CheckConsistency()
{
    NamedObject::CheckConsistency();
    m_TreeDatabase.ValidateTrees();
}
