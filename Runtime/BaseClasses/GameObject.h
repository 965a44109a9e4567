/*
 * Holds components as class IDs paired with lazy pointers, so that a search by class need not
 * touch the components themselves. Activity has two sides: the stored self flag and a cached
 * effective value that also depends on the parents. An active object hangs by its embedded node in
 * one of two shared lists. Transfer carries the lasting fields, while cache, message mask and node
 * are worked out at run time.
 */
#pragma once
// The unit of a scene: a named container of components with a layer, a tag and an active flag.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ConstantString.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"

struct ActivationAwakeEntry;
class Transform;

namespace Nerra
{
    class GameObject;

    // A node of an active-object list; previous is null while unlinked.
    struct GameObjectListNode
    {
        GameObjectListNode* previous = nullptr;
        GameObjectListNode* next = nullptr;
        GameObject* owner = nullptr;

        // The lists are circular, so a linked node has another node or the head on both sides and
        // previous is not null.
        bool IsLinked() const { return previous != nullptr; }
    };

    // Two circular lists with sentinel heads: active game objects with a tag and those without.
    struct ActiveGameObjectLists
    {
        GameObjectListNode tagged;
        GameObjectListNode untagged;

        ActiveGameObjectLists();
    };

    class GameObject : public EditorExtension
    {
    public:
        static constexpr int kClassID = ClassID::GameObject;

        // The class is stored beside the pointer so that it is known without resolving the
        // component. The transferred names are those of a standard pair.
        struct ComponentPair
        {
            int32_t classID = 0;
            LazyPPtr<Component> component;

            static const char* GetTypeString() { return "pair"; }
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                transfer.Transfer(classID, "first");
                transfer.Transfer(component, "second");
            }
        };
        typedef dynamic_array<ComponentPair> Container;

        explicit GameObject(MemoryLabel label);
        ~GameObject() override;

        void AwakeAfterLoad(int awakeMode) override;
        void CheckConsistency() override;
        void Reset() override;
        const char* GetName() const override { return m_Name.c_str(); }
        void SetName(const char* name) override;
        void SetHideFlags(uint32_t flags) override;
        int GetClassID() const override { return kClassID; }

        // Components.
        int GetComponentCount() const { return int(m_Component.size()); }
        // The index is not checked and the pointer is dereferenced, so the component must resolve;
        // for an entry that may be null there is GetComponentPtrAtIndex.
        Component& GetComponentAtIndex(int index) const { return *m_Component[size_t(index)].component; }
        Component* GetComponentPtrAtIndex(int index) const { return m_Component[size_t(index)].component; }
        int GetComponentClassIDAtIndex(int index) const { return m_Component[size_t(index)].classID; }
        const Container& GetComponentContainer() const { return m_Component; }

        Component* GetComponentExact(int classID) const;
        Component* GetComponentDerived(int classID) const;
        int CountComponentsDerivedFrom(int classID) const;
        // The first existing component whose class conflicts with classID (see SetConflictListProvider).
        Component* FindConflictingComponent(int classID) const;
        int FindComponentIndex(const Component* component) const;
        Transform* GetTransformPtr() const;

        void AttachComponent(Component& component);
        void AttachComponentSilently(Component& component);
        void DetachComponentAt(int index);

        // Activation.
        bool IsActive() const;
        // Also true for an object that is off only through its parent, where IsActive gives false.
        bool IsSelfActive() const { return m_IsActive; }
        void Activate();
        void Deactivate(DeactivateReason reason = kNormalDeactivate);
        void SetActive(bool state);
        void SetActiveRecursively(bool state);
        void RefreshActivationAfterReparent();
        bool IsActivating() const { return m_IsActivating; }

        // Destruction.
        void BeginDestroy();
        bool IsDestroying() const { return m_IsDestroying; }

        // Layer, tag, messages.
        uint32_t GetLayer() const { return m_Layer; }
        // Layer 5 gives 32. The shift is defined for layers 0 to 31, the range SetLayer accepts.
        uint32_t GetLayerMask() const { return 1u << m_Layer; }
        void SetLayer(uint32_t layer);
        uint16_t GetTag() const { return m_Tag; }
        void SetTag(uint16_t tag);
        // The state as of the last RecomputeMessageMask; it starts at 0.
        uint32_t GetMessageMask() const { return m_SupportedMessages; }
        void RecomputeMessageMask();

        void SendMessage(const MessageIdentifier& message, MessageData& data);
        bool AnyComponentHandles(const MessageIdentifier& message);

        static ActiveGameObjectLists& GetActiveGameObjectLists();
        GameObjectListNode& GetActiveNode() { return m_ActiveNode; }

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);

        NERRA_DECLARE_OBJECT_TRANSFERS

        // Class callbacks: the active-object lists and, at clean-up, the message registry.
        static void InitializeClass();
        static void CleanupClass();

        // The conflict list of a class, in its order (the component rules provide it); none by default.
        typedef const int* (*ConflictListProvider)(int classID, int& count);
        // The provider writes the length of its list to count; a null list or a count of 0 means
        // no conflicts. One provider serves all game objects, and setting another replaces it.
        static void SetConflictListProvider(ConflictListProvider provider);

    private:
        void PropagateActivation(DeactivateReason reason);
        void ActivateStep(dynamic_array<ActivationAwakeEntry>& awaken, DeactivateReason reason);
        void RelinkActiveNode();
        void UnlinkActiveNode();

        Container m_Component;
        uint32_t m_Layer;
        uint16_t m_Tag;
        bool m_IsActive;
        // Mutable because the const IsActive fills it on demand.
        mutable uint8_t m_IsActiveCached;  // 255 = not computed
        bool m_IsDestroying;
        // Set while ActivateStep works on this object, to refuse a nested walk.
        bool m_IsActivating;
        uint32_t m_SupportedMessages;
        ConstantString m_Name;
        // Embedded, so linking needs no allocation, but the destructor has to unlink it.
        GameObjectListNode m_ActiveNode;
    };

    template<class TransferFunction>
    void GameObject::Transfer(TransferFunction& transfer)
    {
        EditorExtension::Transfer(transfer);
        transfer.SetVersion(4);
        // An in-memory copy leaves the component list out, so the target keeps the components it
        // has.
        if (!transfer.IsInMemoryCopy())
            transfer.Transfer(m_Component, "m_Component", 0x10041);
        // A pass that only remaps references is finished after the component list: layer, name,
        // tag and active flag hold none.
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_Layer, "m_Layer");
            if constexpr (TransferFunction::IsReading())
            {
                // The name travels as a std::string; Assign then stores it in m_Name under this
                // object's memory label.
                std::string name;
                transfer.Transfer(name, "m_Name");
                m_Name.Assign(name.c_str(), GetMemoryLabel());
            }
            else
            {
                std::string name(m_Name.c_str());
                transfer.Transfer(name, "m_Name");
            }
            transfer.Transfer(m_Tag, "m_Tag");
            // This is the self flag; the effective state is not transferred.
            transfer.Transfer(m_IsActive, "m_IsActive");
        }
    }
}
