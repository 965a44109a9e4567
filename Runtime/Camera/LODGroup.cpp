/*
 * Connects a group's levels to the manager's records and to the culling-scene nodes of its
 * renderers. The index holds the state: -1 is unregistered, 0 is registered without a manager
 * record, and above 0 is the record's place in the manager. Register takes the listed renderers
 * and Unregister lets them go; changes to the levels or the enabled flag pass through Refresh,
 * which does both. The manager calls back into SetLODGroupIndex when a record moves, and transform
 * messages update the record in place.
 */
#include "Runtime/Camera/LODGroup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(LODGroup, "LODGroup")

namespace
{
    // An applied quality level's LOD bias and maximum level.
    void ApplyQualityLODSettings(float lodBias, int maximumLODLevel)
    {
        if (LODGroupManager* manager = GetLODGroupManager())
        {
            manager->SetLODBias(lodBias);
            manager->SetMaximumLODLevel(maximumLODLevel);
        }
    }
}

LODGroup::LODGroup(MemoryLabel label) : Nerra::Component(label), m_LocalReferencePoint(0, 0, 0), m_RegisteredRenderers(label)
{
}

LODGroup::~LODGroup()
{
    // Nothing may keep pointing at a destroyed group.
    Unregister();
}

void LODGroup::InitializeClass()
{
    if (HasMessageRegistry())
        RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
            &MemberMessageHandler<LODGroup, &LODGroup::OnTransformChanged>, MessageIdentifier::kIntParameter);
    CreateLODGroupManager();
    SetQualityLODSettingsSink(&ApplyQualityLODSettings);
}

void LODGroup::CleanupClass()
{
    // The sink goes before the manager it writes to.
    SetQualityLODSettingsSink(nullptr);
    DestroyLODGroupManager();
}

void LODGroup::AwakeAfterLoad(int awakeMode)
{
    Nerra::Component::AwakeAfterLoad(awakeMode);
    // Awake can run on a group that is already registered, and registering twice without letting
    // go would leave a second record in the manager.
    Unregister();
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
        Register();
    Refresh();
}

void LODGroup::CheckConsistency()
{
    Nerra::Component::CheckConsistency();
    // A level's bit has to fit the byte-wide masks the manager computes, which hold eight.
    if (m_LODs.size() > size_t(kMaxLODLevels))
        m_LODs.resize(size_t(kMaxLODLevels));
}

void LODGroup::Reset()
{
    Nerra::Component::Reset();
    m_ScreenRelativeTransitionHeight = 0.0f;
    m_LocalReferencePoint = Vector3f(0, 0, 0);
    m_Size = 1.0f;
    m_LODs.clear();
}

// Heights fall from level to level because a lower height means a larger switching distance.
void LODGroup::ResetToContextDefaults()
{
    Nerra::Component::ResetToContextDefaults();
    m_LODs.clear();
    for (float height : { 0.6f, 0.3f, 0.1f })
    {
        LOD& level = m_LODs.emplace_back();
        level.screenRelativeHeight = height;
    }
}

void LODGroup::Deactivate(Nerra::DeactivateReason reason)
{
    Nerra::Component::Deactivate(reason);
    Unregister();
}

// The handle is checked against the scene's current count, so a renderer outside the scene, with a
// negative or too large handle, gives null.
SceneNode* LODGroup::NodeOf(const Renderer& renderer)
{
    CullingScene* scene = GetCullingScene();
    const int handle = renderer.GetSceneHandle();
    if (scene == nullptr || handle < 0 || handle >= scene->GetRendererCount())
        return nullptr;
    return &scene->GetNode(handle);
}

Vector3f LODGroup::WorldReferencePoint() const
{
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

// A scale of (-2, 1, 0.5) gives 2, so mirrored objects keep a positive size. With a group size of
// 3 the manager receives 6. Without a transform the scale counts as 1.
float LODGroup::GetWorldSpaceScale() const
{
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return 1.0f;
    const Vector3f scale = transform->GetLossyScale();
    return std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
}

// Expects an unregistered group. The index must be settled before the loop, since it is copied
// into the nodes there.
void LODGroup::Register()
{
    LODGroupManager* manager = GetLODGroupManager();
    // AddLODGroup sets the index through SetLODGroupIndex while the renderer list is still empty.
    if (m_Enabled && manager != nullptr)
        manager->AddLODGroup(*this, WorldReferencePoint(), GetWorldSpaceScale() * m_Size);
    else
        m_LODGroupIndex = 0;

    // SetLODs does not cut the levels, so the limit is applied here too.
    const int levels = std::min(int(m_LODs.size()), kMaxLODLevels);
    for (int i = 0; i < levels; ++i)
    {
        for (const LODRenderer& entry : m_LODs[size_t(i)].renderers)
        {
            Renderer* renderer = entry.renderer;
            if (renderer == nullptr)
                continue;
            RendererLODGroup* owner = renderer->GetLODGroup();
            SceneNode* node = NodeOf(*renderer);
            if (owner == nullptr)
            {
                // The first group to list a renderer owns it; the branch below only warns and
                // leaves that ownership alone.
                renderer->SetLODGroup(this);
                if (node != nullptr)
                {
                    node->lodGroup = m_LODGroupIndex;
                    // Starts the mask afresh; later levels add to it. A renderer in levels 0 and 2
                    // gets 1 here, then 1 | 4 = 5.
                    node->lodMask = 1u << i;
                }
                // Recorded even without a scene node, so that Unregister can clear the owner.
                m_RegisteredRenderers.push_back(renderer);
            }
            else if (owner != this)
            {
                const LODGroup* other = static_cast<const LODGroup*>(owner);
                WarningStringObject(FormatString("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                        renderer->GetName(), GetName(), other->GetName()),
                    renderer->GetInstanceID());
            }
            else if (node != nullptr)
                node->lodMask |= 1u << i;
        }
    }
}

void LODGroup::Unregister()
{
    if (m_LODGroupIndex == -1)
        return;
    // Walks the renderers actually taken, not m_LODs, which SetLODs may already have replaced.
    for (Renderer* renderer : m_RegisteredRenderers)
    {
        renderer->SetLODGroup(nullptr);
        if (SceneNode* node = NodeOf(*renderer))
        {
            node->lodGroup = 0;
            node->lodMask = 0;
        }
    }
    // Must be empty before RemoveLODGroup, which calls SetLODGroupIndex(-1) and would write -1
    // into the nodes just cleared.
    m_RegisteredRenderers.clear();
    if (m_LODGroupIndex != 0)
    {
        if (LODGroupManager* manager = GetLODGroupManager())
            manager->RemoveLODGroup(*this);
    }
    m_LODGroupIndex = -1;
}

// An unregistered group stays so; the new values are picked up when Register next runs.
void LODGroup::Refresh()
{
    if (m_LODGroupIndex == -1)
        return;
    Unregister();
    Register();
}

// Also called by the manager when removing another group moves this one's record; nodes left with
// the old index would follow the wrong group.
void LODGroup::SetLODGroupIndex(int index)
{
    m_LODGroupIndex = index;
    for (Renderer* renderer : m_RegisteredRenderers)
    {
        if (SceneNode* node = NodeOf(*renderer))
            node->lodGroup = index;
    }
}

void LODGroup::RemoveRenderer(Renderer& renderer)
{
    // The list holds raw pointers that Unregister follows, so a departing renderer must be taken
    // out. The last entry fills the gap, which changes the order.
    for (size_t i = 0; i < m_RegisteredRenderers.size(); ++i)
    {
        if (m_RegisteredRenderers[i] == &renderer)
        {
            m_RegisteredRenderers[i] = m_RegisteredRenderers.back();
            m_RegisteredRenderers.pop_back();
            break;
        }
    }
    if (renderer.GetLODGroup() == this)
        renderer.SetLODGroup(nullptr);
}

// Works the mask out from the level lists, not from a scene node, by comparing instance IDs. Being
// listed in levels 1 and 2 gives 2 | 4 = 6; an unlisted renderer gets 0.
void LODGroup::GetLODGroupIndexAndMask(const Renderer& renderer, int& index, uint32_t& mask) const
{
    index = m_LODGroupIndex;
    mask = 0;
    const int id = renderer.GetInstanceID();
    const int levels = std::min(int(m_LODs.size()), kMaxLODLevels);
    for (int i = 0; i < levels; ++i)
    {
        for (const LODRenderer& entry : m_LODs[size_t(i)].renderers)
        {
            if (entry.renderer.GetInstanceID() == id)
            {
                mask |= 1u << i;
                break;
            }
        }
    }
}

void LODGroup::OnTransformChanged(MessageData& data)
{
    if (m_LODGroupIndex <= 0)
        return;
    LODGroupManager* manager = GetLODGroupManager();
    if (manager == nullptr)
        return;
    // Switching distances depend on the world size, so a scale change rebuilds the record, while a
    // move needs just the new point.
    if ((uint32_t(data.data) & kTransformChangeScale) != 0)
        manager->UpdateLODGroup(m_LODGroupIndex, *this, WorldReferencePoint(), GetWorldSpaceScale() * m_Size);
    else
        manager->UpdateLODGroupPosition(m_LODGroupIndex, WorldReferencePoint());
}

void LODGroup::SetLODs(std::vector<LOD> lods)
{
    m_LODs = std::move(lods);
    Refresh();
}

void LODGroup::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    Refresh();
}
