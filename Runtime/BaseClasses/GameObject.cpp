/*
 * Runs a game object's component list, its activation through the transform hierarchy, message
 * dispatch and the repairs made on loading. Self flag, persistence and the parents' state combine
 * into a cached activity value; a change walks the subtree, deactivates components on the way and
 * awakens newly active ones after the walk. Active objects are linked into one of two shared
 * lists, chosen by whether the tag is zero. Lookups and dispatch go by the class listed beside
 * each component, which is why CheckConsistency corrects that list.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include <new>
#include <string>

#include "Runtime/BaseClasses/ActivationAwake.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/BaseClasses/TransformHierarchy.h"
#include "Runtime/Utilities/Log.h"

namespace Nerra
{
    namespace
    {
        ActiveGameObjectLists* s_ActiveLists = nullptr;
        GameObject::ConflictListProvider s_ConflictLists = nullptr;

        constexpr uint8_t kActiveNotComputed = 255;

        // Does nothing on an unlinked node, so unlinking twice is allowed. Clearing previous is
        // what marks the node as unlinked.
        void Unlink(GameObjectListNode& node)
        {
            if (!node.IsLinked())
                return;
            node.previous->next = node.next;
            node.next->previous = node.previous;
            node.previous = nullptr;
            node.next = nullptr;
        }

        // Inserts before the head, which is the end of the circle. In an empty list head.previous
        // is the head itself, so the third assignment sets head.next and the node becomes both
        // first and last. The node must not be linked yet, or its old neighbours would still point
        // to it.
        void Append(GameObjectListNode& head, GameObjectListNode& node)
        {
            node.previous = head.previous;
            node.next = &head;
            head.previous->next = &node;
            head.previous = &node;
        }
    }

    // A head that points to itself both ways is an empty list, which spares Append any null
    // checks.
    ActiveGameObjectLists::ActiveGameObjectLists()
    {
        tagged.previous = tagged.next = &tagged;
        untagged.previous = untagged.next = &untagged;
    }

    NERRA_IMPLEMENT_OBJECT_TRANSFERS(GameObject, "GameObject")

    GameObject::GameObject(MemoryLabel label)
        : EditorExtension(label), m_Component(kMemBaseObject), m_Layer(0), m_Tag(0), m_IsActive(false),
          m_IsActiveCached(kActiveNotComputed), m_IsDestroying(false), m_IsActivating(false), m_SupportedMessages(0)
    {
        m_ActiveNode.owner = this;
    }

    // The lists point to nodes inside the objects, so a node left linked would dangle.
    GameObject::~GameObject()
    {
        UnlinkActiveNode();
    }

    // Can be called repeatedly: GetActiveGameObjectLists does so on each access, so the lists
    // exist even if they are asked for before the class callback.
    void GameObject::InitializeClass()
    {
        if (s_ActiveLists == nullptr)
            s_ActiveLists = new (AllocateMemory(sizeof(ActiveGameObjectLists), kMemBaseObject, 16, "", __LINE__))
                ActiveGameObjectLists();
    }

    void GameObject::CleanupClass()
    {
        if (s_ActiveLists != nullptr)
        {
            // Unlink whatever is still listed so that later destructors find nothing to unlink.
            for (GameObjectListNode* head : { &s_ActiveLists->tagged, &s_ActiveLists->untagged })
            {
                while (head->next != head)
                    Unlink(*head->next);
            }
            s_ActiveLists->~ActiveGameObjectLists();
            FreeMemory(s_ActiveLists, kMemBaseObject);
            s_ActiveLists = nullptr;
        }
        CleanupMessageRegistry();
    }

    ActiveGameObjectLists& GameObject::GetActiveGameObjectLists()
    {
        InitializeClass();
        return *s_ActiveLists;
    }

    void GameObject::SetConflictListProvider(ConflictListProvider provider)
    {
        s_ConflictLists = provider;
    }

    void GameObject::Reset()
    {
        EditorExtension::Reset();
        m_Layer = 0;
        m_Tag = 0;
    }

    void GameObject::SetName(const char* name)
    {
        m_Name.Assign(name, GetMemoryLabel());
    }

    // Components follow the object's flags; one attached later gets them in AttachComponent.
    void GameObject::SetHideFlags(uint32_t flags)
    {
        EditorExtension::SetHideFlags(flags);
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            if (Component* component = m_Component[i].component)
                component->SetHideFlags(flags);
        }
    }

    // Component list.

    Component* GameObject::GetComponentExact(int classID) const
    {
        // Compares listed class IDs and resolves only the matching entry, so the components passed
        // over are not touched. The result can be null for a listed class if its pointer does not
        // resolve.
        for (const ComponentPair& pair : m_Component)
        {
            if (pair.classID == classID)
                return pair.component;
        }
        return nullptr;
    }

    Component* GameObject::GetComponentDerived(int classID) const
    {
        for (const ComponentPair& pair : m_Component)
        {
            if (IsDerivedFrom(pair.classID, classID))
                return pair.component;
        }
        return nullptr;
    }

    int GameObject::CountComponentsDerivedFrom(int classID) const
    {
        int count = 0;
        for (const ComponentPair& pair : m_Component)
            count += IsDerivedFrom(pair.classID, classID) ? 1 : 0;
        return count;
    }

    // The order of the components decides, not that of the conflict list: with components A, B and
    // conflicts B, A the result is A. Without a provider nothing conflicts.
    Component* GameObject::FindConflictingComponent(int classID) const
    {
        int count = 0;
        const int* conflicts = s_ConflictLists ? s_ConflictLists(classID, count) : nullptr;
        if (conflicts == nullptr || count == 0)
            return nullptr;
        for (const ComponentPair& pair : m_Component)
        {
            for (int i = 0; i < count; ++i)
            {
                if (IsDerivedFrom(pair.classID, conflicts[i]))
                    return pair.component;
            }
        }
        return nullptr;
    }

    int GameObject::FindComponentIndex(const Component* component) const
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            if (m_Component[i].component == component)
                return int(i);
        }
        return -1;
    }

    // Sets the list entry and the back pointer, but leaves hide flags, awakening, message and mask
    // to the caller.
    void GameObject::AttachComponentSilently(Component& component)
    {
        ComponentPair pair;
        pair.classID = component.GetClassID();
        pair.component = &component;
        m_Component.push_back(pair);
        component.SetGameObjectInternal(this);
    }

    // The component is listed and has its back pointer before it awakens, so it can reach its game
    // object from there. Being listed, it can also receive the message about its own arrival.
    // SendMessage does not consult the mask, so the mask can be updated last.
    void GameObject::AttachComponent(Component& component)
    {
        AttachComponentSilently(component);
        component.SetHideFlags(GetHideFlags());
        component.AwakeAfterLoad(IsActive() ? 8 : 0);
        MessageData data(ClassID::Component, reinterpret_cast<intptr_t>(&component));
        SendMessage(Messages::kOnDidAddComponent, data);
        RecomputeMessageMask();
    }

    // The index must be valid. The component is cut loose, not destroyed; its pointer is fetched
    // first because the erase removes the entry.
    void GameObject::DetachComponentAt(int index)
    {
        Component* component = m_Component[size_t(index)].component;
        m_Component.erase(m_Component.begin() + index);
        if (component != nullptr)
            component->SetGameObjectInternal(nullptr);
        RecomputeMessageMask();
    }

    // Activation.

    bool GameObject::IsActive() const
    {
        // Each object on the way up caches its result, so the climb through the parents ends at
        // the first ancestor with a known value. Code that changes the self flag or the parent
        // must therefore refresh the cache, as PropagateActivation does.
        if (m_IsActiveCached != kActiveNotComputed)
            return m_IsActiveCached != 0;
        bool active = m_IsActive && !IsPersistent();
        if (active)
        {
            if (Component* transform = GetComponentExact(ClassID::Transform))
            {
                if (Component* parent = GetParentTransform(*transform))
                {
                    GameObject* parentObject = parent->GetGameObjectPtr();
                    active = parentObject != nullptr && parentObject->IsActive();
                }
            }
        }
        m_IsActiveCached = active ? 1 : 0;
        return active;
    }

    // Under an inactive parent only the self flag changes: the walk finds the same effective state
    // and awakens nothing.
    void GameObject::Activate()
    {
        if (IsActive())
            return;
        m_IsActive = true;
        PropagateActivation(kNormalDeactivate);
    }

    void GameObject::Deactivate(DeactivateReason reason)
    {
        if (!IsActive())
        {
            // Already inactive, perhaps through a parent, so no component needs to be told.
            // Storing the flag keeps the object off when that parent becomes active.
            m_IsActive = false;
            return;
        }
        m_IsActive = false;
        PropagateActivation(reason);
    }

    void GameObject::SetActive(bool state)
    {
        if (state)
            Activate();
        else
            Deactivate(kNormalDeactivate);
    }

    namespace
    {
        // Sets flags only and starts no activation. The accessor is passed in because this free
        // function cannot reach the private flag, while a local struct of a member function can.
        void SetSelfActiveInSubtree(Component& transform, bool state, bool& (*flag)(GameObject&))
        {
            for (int i = 0; i < GetChildTransformCount(transform); ++i)
            {
                if (Component* child = GetChildTransform(transform, i))
                    SetSelfActiveInSubtree(*child, state, flag);
            }
            if (GameObject* gameObject = transform.GetGameObjectPtr())
                flag(*gameObject) = state;
        }
    }

    void GameObject::SetActiveRecursively(bool state)
    {
        struct Access
        {
            static bool& Flag(GameObject& gameObject) { return gameObject.m_IsActive; }
        };
        if (Component* transform = GetComponentExact(ClassID::Transform))
            SetSelfActiveInSubtree(*transform, state, &Access::Flag);
        else
            m_IsActive = state;
        // Walks once after the flags of the subtree are set; activating object by object would
        // repeat the walk for nested children.
        PropagateActivation(kNormalDeactivate);
    }

    // A value that was never computed cannot be stale, so only a cached one is refreshed.
    // Components are told only if the new parent changes the result.
    void GameObject::RefreshActivationAfterReparent()
    {
        if (m_IsActiveCached != kActiveNotComputed)
            PropagateActivation(kNormalDeactivate);
    }

    // Newly active components are collected and awakened after the walk, when the caches and
    // active lists of the subtree are settled, so awake code does not meet a half-updated
    // hierarchy.
    void GameObject::PropagateActivation(DeactivateReason reason)
    {
        dynamic_array<ActivationAwakeEntry> awaken(kMemTempAlloc);
        ActivateStep(awaken, reason);
        AwakeActivatedObjects(awaken.data(), awaken.size());
    }

    void GameObject::ActivateStep(dynamic_array<ActivationAwakeEntry>& awaken, DeactivateReason reason)
    {
        // Components are deactivated during the walk and may call back into activation; this
        // refuses a second walk over the same object.
        if (m_IsActivating)
        {
            ErrorStringObject("GameObject is already being activated or deactivated.", GetInstanceID());
            return;
        }
        m_IsActivating = true;

        bool changed;
        bool now;
        // A first computation counts as a change, so the components are told the state even if it
        // is inactive.
        if (m_IsActiveCached == kActiveNotComputed)
        {
            now = IsActive();
            changed = true;
        }
        else
        {
            const bool old = m_IsActiveCached != 0;
            // Dropping the cache makes IsActive compute afresh. It must happen before the children
            // are visited, since they read this value. Example: when a parent is switched off, a
            // self-active child goes from 1 to 0 and counts as changed, while a child with its own
            // flag off stays at 0.
            m_IsActiveCached = kActiveNotComputed;
            now = IsActive();
            changed = old != now;
        }

        // Children are visited even if nothing changed here, and before this object's own
        // components, so they deactivate first and their entries come first in awaken.
        if (Component* transform = GetComponentExact(ClassID::Transform))
        {
            for (int i = 0; i < GetChildTransformCount(*transform); ++i)
            {
                Component* child = GetChildTransform(*transform, i);
                GameObject* childObject = child ? child->GetGameObjectPtr() : nullptr;
                if (childObject != nullptr)
                    childObject->ActivateStep(awaken, reason);
            }
        }

        if (changed)
        {
            for (size_t i = 0; i < m_Component.size(); ++i)
            {
                Component* component = m_Component[i].component;
                if (component == nullptr)
                    continue;
                if (now)
                {
                    component->SetGameObjectInternal(this);
                    awaken.push_back({ component, component->GetInstanceID(), component->GetClassID() });
                }
                else
                    component->Deactivate(reason);
            }
            if (now)
                RelinkActiveNode();
            else
                UnlinkActiveNode();
        }
        m_IsActivating = false;
    }

    void GameObject::UnlinkActiveNode()
    {
        Unlink(m_ActiveNode);
    }

    void GameObject::RelinkActiveNode()
    {
        UnlinkActiveNode();
        if (!IsActive())
            return;
        ActiveGameObjectLists& lists = GetActiveGameObjectLists();
        Append(m_Tag != 0 ? lists.tagged : lists.untagged, m_ActiveNode);
    }

    // The flag is set first, so a mask recomputed during destruction stays 0. The count taken
    // beforehand leaves out components added by a callback, and the second bound covers a list
    // that shrinks.
    void GameObject::BeginDestroy()
    {
        m_IsDestroying = true;
        const size_t count = m_Component.size();
        for (size_t i = 0; i < count && i < m_Component.size(); ++i)
        {
            if (Component* component = m_Component[i].component)
                component->WillDestroyComponent();
        }
    }

    // Layer, tag and messages.

    void GameObject::SetLayer(uint32_t layer)
    {
        // The parameter is unsigned, so a negative argument arrives as a large value and is
        // refused too.
        if (layer > 31)
        {
            ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
            return;
        }
        m_Layer = layer;
        MessageData data;
        SendMessage(Messages::kOnLayersChanged, data);
    }

    void GameObject::SetTag(uint16_t tag)
    {
        m_Tag = tag;
        // Zero and non-zero tags belong to different lists: changing 0 to 5 moves an active object
        // from untagged to tagged.
        RelinkActiveNode();
        MessageData data;
        SendMessage(Messages::kOnLayersChanged, data);
    }

    // Combines the components' masks with OR, so 1 and 4 give 5. Components are told only when the
    // result differs from the old mask, and not at all during destruction.
    void GameObject::RecomputeMessageMask()
    {
        const uint32_t old = m_SupportedMessages;
        m_SupportedMessages = 0;
        if (m_IsDestroying)
            return;
        uint32_t mask = 0;
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            if (Component* component = m_Component[i].component)
                mask |= component->GetSupportedMessages();
        }
        m_SupportedMessages = mask;
        if (mask == old)
            return;
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            if (Component* component = m_Component[i].component)
                component->SupportedMessagesChanged(mask);
        }
    }

    // Goes through the list in order with the same data object for each handler called. The table
    // is asked by listed class first, so a component without a handler is not resolved.
    void GameObject::SendMessage(const MessageIdentifier& message, MessageData& data)
    {
        if (!HasMessageRegistry())
            return;
        const MessageHandlerTable& table = GetMessageHandler();
        const int messageID = message.messageID;
        const int instanceID = GetInstanceID();
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            const int classID = m_Component[i].classID;
            if (!table.HasMessageCallback(classID, messageID))
                continue;
            Component* component = m_Component[i].component;
            if (component == nullptr)
                continue;
            // A script handler may destroy this game object: a registered one is looked up again after it.
            const bool watched = classID == ClassID::MonoBehaviour && Object::FindLoadedObject(instanceID) == this;
            table.HandleMessage(component, classID, messageID, data);
            // Compares only the local ID and the address, so no member is read before the object
            // is known to exist still. An object that was not registered before the call cannot be
            // checked this way, hence watched.
            if (watched && Object::FindLoadedObject(instanceID) != this)
                return;
        }
    }

    // A handler in the table is not enough: WillHandleMessage is asked for the component too, and
    // the first yes ends the search.
    bool GameObject::AnyComponentHandles(const MessageIdentifier& message)
    {
        if (!HasMessageRegistry())
            return false;
        const MessageHandlerTable& table = GetMessageHandler();
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            const int classID = m_Component[i].classID;
            if (!table.HasMessageCallback(classID, message.messageID))
                continue;
            Component* component = m_Component[i].component;
            if (component != nullptr && table.WillHandleMessage(component, classID, message.messageID))
                return true;
        }
        return false;
    }

    // Loading.

    void GameObject::AwakeAfterLoad(int)
    {
        // The mask is derived from the component list, which loading may have replaced; relinking
        // also computes and caches the activity.
        RecomputeMessageMask();
        RelinkActiveNode();
    }

    // The order of the repairs matters. Dead IDs go before pointers are resolved, and class IDs
    // are corrected before the transform pass, which goes by the listed class. The message mask
    // comes last because it depends on the final list.
    void GameObject::CheckConsistency()
    {
        EditorExtension::CheckConsistency();
        const int id = GetInstanceID();

        // The index advances only when nothing was erased: removing entry 1 of A, X, B puts B at
        // 1, to be examined next. The loops below work the same way.
        for (size_t i = 0; i < m_Component.size();)
        {
            if (!Object::IsInstanceIDAlive(m_Component[i].component.GetInstanceID()))
            {
                ErrorStringObject(FormatString("Component %s could not be loaded when loading game object. Cleaning up!",
                                      Object::ClassIDToName(m_Component[i].classID)),
                    id);
                m_Component.erase(m_Component.begin() + i);
            }
            else
                ++i;
        }

        // Resolves the remaining pointers up front; one that still gives null is removed further
        // down.
        for (ComponentPair& pair : m_Component)
            pair.component.Get();

        // A damaged list may name one component twice: it would get every message twice and be destroyed twice.
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            // Comparing IDs works even for components that did not resolve. The first entry is
            // kept: IDs 5, 7, 5 become 5, 7.
            const int componentID = m_Component[i].component.GetInstanceID();
            for (size_t j = i + 1; j < m_Component.size();)
            {
                if (m_Component[j].component.GetInstanceID() != componentID)
                {
                    ++j;
                    continue;
                }
                const Component* copy = m_Component[j].component;
                ErrorStringObject(FormatString("Component %s is listed twice on its game object. Removing the copy!",
                                      Object::ClassIDToName(copy ? copy->GetClassID() : m_Component[j].classID)),
                    id);
                m_Component.erase(m_Component.begin() + j);
            }
        }

        for (size_t i = 0; i < m_Component.size();)
        {
            Component* component = m_Component[i].component;
            if (component == nullptr)
            {
                ErrorStringObject(std::string("Failed to load component (") + Object::ClassIDToName(m_Component[i].classID) +
                                      ")! Removing it!",
                    id);
                m_Component.erase(m_Component.begin() + i);
                continue;
            }
            // Messages and lookups go by the listed class: a damaged list must not name another one.
            if (m_Component[i].classID != component->GetClassID())
            {
                ErrorStringObject(FormatString("Component %s is listed as class %d on its game object. Fixing!",
                                      Object::ClassIDToName(component->GetClassID()), m_Component[i].classID),
                    id);
                m_Component[i].classID = component->GetClassID();
            }
            // With this object as owner the component stays, without an owner it is adopted, and
            // with another owner it leaves this list but is not destroyed.
            GameObject* owner = component->GetGameObjectPtr();
            if (owner == this)
            {
                ++i;
                continue;
            }
            if (owner == nullptr)
            {
                component->SetGameObjectInternal(this);
                ErrorStringObject(std::string("Component (") + Object::ClassIDToName(component->GetClassID()) +
                                      ") has a broken GameObject reference. Fixing!",
                    id);
                continue;  // examined again: now it belongs here
            }
            ErrorStringObject(std::string("Failed to load component (") + Object::ClassIDToName(component->GetClassID()) +
                                  ")! Removing it!",
                id);
            component->SetHideFlags(13);
            m_Component.erase(m_Component.begin() + i);
        }

        bool foundTransform = false;
        for (size_t i = 0; i < m_Component.size();)
        {
            if (m_Component[i].classID != ClassID::Transform)
            {
                ++i;
                continue;
            }
            if (!foundTransform)
            {
                foundTransform = true;
                ++i;
                continue;
            }
            // On a persistent object the surplus is only reported and the list is left as it is.
            if (IsPersistent())
            {
                ErrorStringObject("Object has multiple transform components!", id);
                ++i;
                continue;
            }
            // The first transform stays and each further one moves to a dummy object of its own.
            // Detaching erases entry i, so i is not advanced.
            Component* extra = m_Component[i].component.Get();
            UnparentTransformKeepingWorldPose(*extra);
            DetachComponentAt(int(i));
            GameObject* orphan = static_cast<GameObject*>(
                Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
            orphan->Reset();
            orphan->AwakeAfterLoad(4);
            orphan->SetName("!! ORPHAN TRANSFORM !!");
            orphan->AttachComponent(*extra);
            ErrorStringObject("Object has multiple transform components. Created dummy GameObject and added transform to it!",
                id);
        }

        // Activity and child traversal depend on the transform, so an object left without one is
        // given one here.
        if (!foundTransform)
        {
            ErrorStringObject("Transform component could not be found on game object. Adding one!", id);
            AddComponentUnchecked(*this, ClassID::Transform, nullptr, nullptr);
        }

        RecomputeMessageMask();
    }
}
