#pragma once
// The base of everything that lives on a game object: the owner link and the four virtual operations
// through which the game object talks to its components.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/Transfer/TransferFlags.h"

namespace Nerra
{
    class GameObject;

    // Reasons passed to Component::Deactivate.
    enum DeactivateReason
    {
        kNormalDeactivate = 0,
        kComponentIsBeingDestroyed = 2,
        kGameObjectIsBeingDestroyed = 3,
    };

    // Bits of the supported-message mask.
    enum SupportedMessages
    {
        kHasCollisionStay = 0x1,
        kHasCollisionEnterExit = 0x2,
        kTransformChangedListener = 0x8,
        kHasWillRenderObject = 0x10,
        // Wants "OnDidVelocityChange" from the physics write-back.
        kHasDidVelocityChange = 0x20,
        kHasAnimatorMove = 0x40,
        kHasAnimatorIK = 0x80,
        kHasCollision2D = 0x100,
    };

    // The contact report mode a rigid body or collider asks of the physics module for a combined mask:
    // 2 continuous reports (collision stay), 1 begin and end only, 0 none.
    inline int ContactReportModeForMessageMask(uint32_t mask)
    {
        if (mask & kHasCollisionStay)
            return 2;
        if (mask & kHasCollisionEnterExit)
            return 1;
        return 0;
    }

    // Whether a renderer marks itself for the will-render callback in the culling scene.
    inline bool WantsWillRenderCallback(uint32_t mask)
    {
        return (mask & kHasWillRenderObject) != 0;
    }

    class Component : public EditorExtension
    {
    public:
        static constexpr int kClassID = ClassID::Component;

        explicit Component(MemoryLabel label) : EditorExtension(label) {}

        void AwakeAfterLoad(int awakeMode) override;
        void CheckConsistency() override;
        const char* GetName() const override;
        void SetName(const char* name) override;
        int GetClassID() const override { return kClassID; }

        virtual uint32_t GetSupportedMessages() { return 0; }
        virtual void SupportedMessagesChanged(uint32_t) {}
        virtual void WillDestroyComponent() {}
        virtual void Deactivate(DeactivateReason) {}

        // Resolves a stored instance id on first use and keeps the pointer.
        GameObject* GetGameObjectPtr() const;
        GameObject& GetGameObject() const { return *GetGameObjectPtr(); }
        // The stored reference, for the game object's bookkeeping and load repair.
        void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }
        int GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }

        // Sends the message to every component of the owning game object, this one included.
        void SendMessage(const MessageIdentifier& message, MessageData& data);

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            EditorExtension::Transfer(transfer);
            if (!transfer.IsInMemoryCopy())
                transfer.Transfer(m_GameObject, "m_GameObject", 0x10041);
        }

        NERRA_DECLARE_OBJECT_TRANSFERS

    private:
        LazyPPtr<GameObject> m_GameObject;
    };
}
