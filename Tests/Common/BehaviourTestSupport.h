#pragma once
// Native behaviours for tests and a driven frame loop that calls the managers in the player's order
// with a fake clock (link nerra_runtime_baseclasses_classlist and nerra_runtime_misc).

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Tests/Common/GameObjectTestSupport.h"

namespace NerraTest
{
    // One call a test behaviour received: "Update", "FixedUpdate" or "LateUpdate", with the frame count.
    struct BehaviourCall
    {
        int instanceID;
        std::string what;
        int frame;
    };

    inline std::vector<BehaviourCall>& BehaviourCalls()
    {
        static std::vector<BehaviourCall> calls;
        return calls;
    }

    // A behaviour reporting a listed Behaviour subclass whose code registers no message handlers (OffMeshLink). It joins the
    // managers named by its flags with its execution order and records each call; an action can run in
    // each of them.
    class TestBehaviour : public Behaviour
    {
    public:
        static constexpr int kClassID = ClassID::OffMeshLink;
        explicit TestBehaviour(MemoryLabel label)
            : Behaviour(label), updateNode(this), fixedNode(this), lateNode(this) {}
        int GetClassID() const override { return kClassID; }

        void Update() override { Record("Update", onUpdate); }
        void FixedUpdate() override { Record("FixedUpdate", onFixedUpdate); }
        void LateUpdate() override { Record("LateUpdate", onLateUpdate); }

        void AddToManager() override
        {
            ++addCount;
            if (joinUpdate)
                GetBehaviourManager().AddBehaviour(updateNode, executionOrder);
            if (joinFixed)
                GetFixedBehaviourManager().AddBehaviour(fixedNode, executionOrder);
            if (joinLate)
                GetLateBehaviourManager().AddBehaviour(lateNode, executionOrder);
        }
        void RemoveFromManager() override
        {
            ++removeCount;
            BaseBehaviourManager::RemoveBehaviour(updateNode);
            BaseBehaviourManager::RemoveBehaviour(fixedNode);
            BaseBehaviourManager::RemoveBehaviour(lateNode);
        }

        // Serialized: the Behaviour fields, then a reference and a value.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            Behaviour::Transfer(transfer);
            transfer.Transfer(reference, "reference");
            transfer.Transfer(value, "value");
            transfer.Transfer(executionOrder, "executionOrder");
            transfer.Transfer(joinUpdate, "joinUpdate");
            transfer.Transfer(joinFixed, "joinFixed");
            transfer.Transfer(joinLate, "joinLate");
            transfer.Align();
        }
        void VirtualTransferWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }
        void VirtualTransferRead(BinaryReadTransfer& transfer) override { Transfer(transfer); }
        void VirtualTransferRemap(PPtrRemapTransfer& transfer) override { Transfer(transfer); }
        void VirtualTransferTypeTree(TypeTreeTransfer& transfer) override
        {
            TypeTreeBeginField(transfer, "Base", "OffMeshLink", this, 0);
            Transfer(transfer);
            TypeTreeEndField(transfer);
        }

        int CountCalls(const char* what) const
        {
            int count = 0;
            for (const BehaviourCall& call : BehaviourCalls())
                count += call.instanceID == GetInstanceID() && call.what == what ? 1 : 0;
            return count;
        }

        BehaviourListNode updateNode;
        BehaviourListNode fixedNode;
        BehaviourListNode lateNode;
        uint8_t joinUpdate = 1;
        uint8_t joinFixed = 0;
        uint8_t joinLate = 0;
        int32_t executionOrder = 0;
        PPtr<Object> reference;
        int32_t value = 0;
        int addCount = 0;
        int removeCount = 0;
        std::function<void(TestBehaviour&)> onUpdate;
        std::function<void(TestBehaviour&)> onFixedUpdate;
        std::function<void(TestBehaviour&)> onLateUpdate;

    private:
        void Record(const char* what, const std::function<void(TestBehaviour&)>& action)
        {
            TimeManager* time = GetTimeManagerPtr();
            BehaviourCalls().push_back({ GetInstanceID(), what, time ? time->GetFrameCount() : -1 });
            if (action)
            {
                // The action may replace itself.
                const std::function<void(TestBehaviour&)> running = action;
                running(*this);
            }
        }
    };

    // Lets the class factory produce test behaviours (cloning produces through it).
    inline void InstallTestBehaviourFactory()
    {
        const ClassRecord* record = Object::FindClassRecord(TestBehaviour::kClassID);
        if (record != nullptr)
        {
            ClassRecord& writable = const_cast<ClassRecord&>(*record);
            writable.factory = &ProduceObjectOfClass<TestBehaviour>;
            writable.size = int(sizeof(TestBehaviour));
        }
    }

    // Adds a fresh test behaviour to the game object (it joins at once when the object is active).
    inline TestBehaviour* AddTestBehaviour(Nerra::GameObject& gameObject, int executionOrder = 0,
        bool joinUpdate = true, bool joinFixed = false, bool joinLate = false)
    {
        TestBehaviour* behaviour = NewObject<TestBehaviour>();
        behaviour->executionOrder = executionOrder;
        behaviour->joinUpdate = joinUpdate;
        behaviour->joinFixed = joinFixed;
        behaviour->joinLate = joinLate;
        gameObject.AttachComponent(*behaviour);
        return behaviour;
    }

    inline double& FakeFrameClock()
    {
        static double now = 0.0;
        return now;
    }

    // A TimeManager and a DelayedCallManager in their ManagerContext slots, a fake clock and the frame
    // loop's calls in the player's order. Frame(seconds) advances the clock, then runs one frame.
    class DrivenFrameLoop
    {
    public:
        DrivenFrameLoop()
        {
            EnsureGameObjectModel();
            InstallTestBehaviourFactory();
            InitializeManagerContextClassIDs();
            FakeFrameClock() = 1000.0;
            TimeManager::SetRealTimeFunction(&ReadClock);
            m_Time = static_cast<TimeManager*>(
                Object::Produce(ClassID::TimeManager, 0, kMemManager, kCreateObjectDefault));
            m_Time->AwakeAfterLoad(0);
            m_Calls = static_cast<DelayedCallManager*>(
                Object::Produce(ClassID::DelayedCallManager, 0, kMemManager, kCreateObjectDefault));
            SetManagerInContext(ManagerContext::kTimeManager, m_Time);
            SetManagerInContext(ManagerContext::kDelayedCallManager, m_Calls);
            BehaviourCalls().clear();
        }
        ~DrivenFrameLoop()
        {
            DeleteObject(m_Calls);
            DeleteObject(m_Time);
            TimeManager::SetRealTimeFunction(nullptr);
        }
        DrivenFrameLoop(const DrivenFrameLoop&) = delete;
        DrivenFrameLoop& operator=(const DrivenFrameLoop&) = delete;

        void Frame(double seconds)
        {
            FakeFrameClock() += seconds;
            m_Time->Update();
            m_Calls->Update(DelayedCallManager::kRunStartupFrame);
            while (m_Time->StepFixedTime())
            {
                GetFixedBehaviourManager().Update();
                m_Calls->Update(DelayedCallManager::kRunFixedFrameRate);
            }
            GetBehaviourManager().Update();
            m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
            GetLateBehaviourManager().Update();
            m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
            GetUpdateManager().Update();
            m_Calls->Update(DelayedCallManager::kEndOfFrame);
        }

        TimeManager& Time() { return *m_Time; }
        DelayedCallManager& Calls() { return *m_Calls; }

    private:
        static double ReadClock() { return FakeFrameClock(); }

        TimeManager* m_Time = nullptr;
        DelayedCallManager* m_Calls = nullptr;
    };
}
