/*
 * Keeps one TerrainEntry in step with the component's fields and lends it to the terrain manager,
 * whose list holds the entry's address. ApplySettings copies the fields into the entry; the
 * wake-up, AddToManager and the setters of single settings run it. Registering, unregistering and
 * naming new neighbours end in RelinkTerrains, which works out the links between registered
 * entries again. m_Registered has to be updated before that call, because it decides whether an
 * entry may be linked to.
 */
#include "Runtime/Terrain/Terrain.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/PatchQuadtree.h"
#include "Runtime/Terrain/TerrainData.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Terrain, "Terrain")

Terrain::Terrain(MemoryLabel label) : Behaviour(label)
{
    Reset();
}

Terrain::~Terrain()
{
    // The manager's list and the neighbours' links point into this object, so both must let go
    // before the entry's memory does. With m_Registered already false, the relink gives null
    // wherever a neighbour named this terrain.
    if (m_Registered)
    {
        if (ITerrainManager* manager = GetITerrainManager())
            manager->UnregisterTerrain(m_Entry);
        m_Registered = false;
        RelinkTerrains();
    }
    if (TerrainData* data = m_TerrainData)
    {
        if (const Nerra::GameObject* gameObject = GetGameObjectPtr())
            data->GetUsers().erase(gameObject->GetInstanceID());
    }
    // The entry's renderer sets go with it.
}

// The constructor relies on this to give the settings their first values, as the header gives them
// none. The terrain data, material override and neighbours are left as they are, and the entry
// changes only at the next ApplySettings.
void Terrain::Reset()
{
    Behaviour::Reset();
    m_PixelError = 5.0f;
    m_MaximumLOD = 0;
    m_BaseMapDistance = 1000.0f;
    m_LightmapIndex = -1;
    m_TreeDistance = 5000.0f;
    m_TreeBillboardDistance = 50.0f;
    m_TreeCrossFadeLength = 5.0f;
    m_DetailDistance = 80.0f;
    m_DetailDensity = 1.0f;
    m_CastShadows = true;
    m_DrawTreesAndDetails = true;
    m_DetailFlag = false;
    m_DrawFlags = kDrawHeightmap | kDrawTrees | kDrawDetails;
}

void Terrain::InitializeClass()
{
    if (!HasMessageRegistry())
        return;
    RegisterMessageHandler(kClassID, Messages::kOnTerrainChanged,
        &MemberMessageHandler<Terrain, &Terrain::OnTerrainChanged>, MessageIdentifier::kIntParameter);
}

void Terrain::AwakeAfterLoad(int awakeMode)
{
    // The settings first: an enabled terrain registers from the base's wake-up.
    ApplySettings();
    Behaviour::AwakeAfterLoad(awakeMode);
}

void Terrain::ApplySettings()
{
    TerrainEntry& e = m_Entry;
    // The cameras' renderer sets were built from the old data, so they go before the entry points
    // to the new one. With unchanged data they are kept.
    if (!(e.terrainData == m_TerrainData))
    {
        TerrainManager::DestroyCameraRenderers(e);
        e.terrainData = m_TerrainData;
    }
    e.gameObject = GetGameObjectPtr();
    e.pixelError = m_PixelError;
    e.maximumLOD = m_MaximumLOD;
    e.baseMapDistance = m_BaseMapDistance;
    e.lightmapIndex = m_LightmapIndex;
    e.treeDistance = m_TreeDistance;
    e.treeBillboardDistance = m_TreeBillboardDistance;
    e.treeCrossFadeLength = m_TreeCrossFadeLength;
    e.detailDistance = m_DetailDistance;
    e.detailDensity = m_DetailDensity;
    e.castShadows = m_CastShadows ? 1 : 0;
    e.drawTreesAndDetails = m_DrawTreesAndDetails ? 1 : 0;
    e.detailFlag = m_DetailFlag ? 1 : 0;
    e.drawFlags = m_DrawFlags;
    e.materialOverride = m_MaterialOverride;
    // Quadtrees that already exist hold their own lightmap index, so it is passed on to them here
    // as well as to the entry.
    for (CameraTerrainRenderers& set : e.cameraRenderers)
    {
        if (set.quadtree != nullptr)
            set.quadtree->SetLightmapIndex(m_LightmapIndex);
    }
}

void Terrain::AddToManager()
{
    ITerrainManager* manager = GetITerrainManager();
    if (manager == nullptr)
        return;
    // The entry must name its game object before it is registered, as RelinkTerrains finds the
    // owning component through it.
    ApplySettings();
    // The users are a set of ids, so enabling again adds nothing twice. RemoveFromManager leaves
    // the id there; SetTerrainData and the destructor take it out.
    if (TerrainData* data = m_TerrainData)
        data->GetUsers().insert(GetGameObject().GetInstanceID());
    manager->RegisterTerrain(m_Entry);
    m_Registered = true;
    RelinkTerrains();
}

void Terrain::RemoveFromManager()
{
    if (!m_Registered)
        return;
    if (ITerrainManager* manager = GetITerrainManager())
        manager->UnregisterTerrain(m_Entry);
    m_Registered = false;
    RelinkTerrains();
}

void Terrain::OnTerrainChanged(MessageData& data)
{
    const intptr_t flags = data.data;
    if ((flags & TerrainData::kTreePrototypesChanged) != 0)
        m_Entry.changeFlags |= kTerrainTreesChanged;
    if ((flags & TerrainData::kWillBeDestroyed) != 0)
    {
        // TerrainData::UpdateUsers is walking the data's user set while this handler runs, and
        // RemoveFromManager does not touch that set.
        RemoveFromManager();
        // Nothing of the sets outlives the data they were made for.
        TerrainManager::DestroyCameraRenderers(m_Entry);
    }
}

void Terrain::RelinkTerrains()
{
    ITerrainManager* manager = GetITerrainManager();
    const std::list<TerrainEntry*>* terrains = manager != nullptr ? manager->GetRegisteredTerrains() : nullptr;
    if (terrains == nullptr)
        return;
    // A reference to a missing or unregistered terrain gives no link, so no entry points to one
    // the manager does not hold.
    auto entryOf = [](const PPtr<Terrain>& reference) -> TerrainEntry* {
        Terrain* terrain = reference;
        return terrain != nullptr && terrain->m_Registered ? &terrain->m_Entry : nullptr;
    };
    for (TerrainEntry* entry : *terrains)
    {
        // An entry is relinked only when it is the very one inside its game object's Terrain
        // component; other entries keep the links they have.
        Terrain* owner = entry->gameObject != nullptr ?
            static_cast<Terrain*>(entry->gameObject->GetComponentExact(ClassID::Terrain)) : nullptr;
        if (owner == nullptr || &owner->m_Entry != entry)
            continue;
        // Links are one-sided: if A names B as its right neighbour and both are registered, A's
        // entry gets B's on the right, but B's left still follows B's own reference. When B is
        // disabled, A's right becomes null and A is flagged as changed.
        TerrainEntry* const links[4] = { entryOf(owner->m_Left), entryOf(owner->m_Right), entryOf(owner->m_Bottom),
            entryOf(owner->m_Top) };
        // The border vertices take their normals across the links: new links fill them again.
        if (links[0] != entry->left || links[1] != entry->right || links[2] != entry->bottom || links[3] != entry->top)
            entry->changeFlags |= kTerrainHeightmapChanged;
        entry->left = links[0];
        entry->right = links[1];
        entry->bottom = links[2];
        entry->top = links[3];
    }
}

void Terrain::SetTerrainData(PPtr<TerrainData> data)
{
    // The id leaves the old data first. An unregistered terrain does not join the new data's users
    // here; AddToManager does that later.
    if (TerrainData* old = m_TerrainData)
        old->GetUsers().erase(GetGameObject().GetInstanceID());
    m_TerrainData = data;
    ApplySettings();
    if (TerrainData* now = m_TerrainData; now != nullptr && m_Registered)
        now->GetUsers().insert(GetGameObject().GetInstanceID());
}

// The parameters run left, top, right, bottom, unlike the left, right, bottom, top order of the
// links. The references are kept while a terrain is unregistered and take effect at a later
// relink.
void Terrain::SetNeighbours(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom)
{
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
    RelinkTerrains();
}

// Like the setters below, this stores the value as given, without a range check, and then copies
// all the settings to the entry.
void Terrain::SetPixelError(float value)
{
    m_PixelError = value;
    ApplySettings();
}

void Terrain::SetMaximumLOD(int value)
{
    m_MaximumLOD = value;
    ApplySettings();
}

void Terrain::SetBaseMapDistance(float value)
{
    m_BaseMapDistance = value;
    ApplySettings();
}

void Terrain::SetDrawFlags(int value)
{
    m_DrawFlags = value;
    ApplySettings();
}

void Terrain::SetMaterialOverride(PPtr<Nerra::Material> material)
{
    m_MaterialOverride = material;
    ApplySettings();
}

void Terrain::SetLightmapIndex(int value)
{
    m_LightmapIndex = value;
    ApplySettings();
}

void Terrain::SetCastShadows(bool value)
{
    m_CastShadows = value;
    ApplySettings();
}
