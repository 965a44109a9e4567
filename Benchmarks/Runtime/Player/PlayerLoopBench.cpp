// An empty frame of the player loop with 1,000 idle behaviours, against its phases called alone in the same
// run, each with the preload step's millisecond of sleep: wall time, and the thread's CPU time over the
// phases' own (less the sleep's), with the loop's sleep counted and without it; and the loop's CPU time over
// the phases' with the sleep counted on both sides, the sleep being the preload phase's own.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputEventQueue.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/SendMessageQueue.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    double s_Now = 0.0;
    double Now() { return s_Now; }

    // Joins every update list and does nothing in them.
    class IdleBehaviour : public Behaviour
    {
    public:
        static constexpr int kClassID = ClassID::OffMeshLink;
        explicit IdleBehaviour(MemoryLabel label) : Behaviour(label), m_Update(this), m_Fixed(this), m_Late(this) {}
        int GetClassID() const override { return kClassID; }
        void AddToManager() override
        {
            GetBehaviourManager().AddBehaviour(m_Update, 0);
            GetFixedBehaviourManager().AddBehaviour(m_Fixed, 0);
            GetLateBehaviourManager().AddBehaviour(m_Late, 0);
        }
        void RemoveFromManager() override
        {
            BaseBehaviourManager::RemoveBehaviour(m_Update);
            BaseBehaviourManager::RemoveBehaviour(m_Fixed);
            BaseBehaviourManager::RemoveBehaviour(m_Late);
        }

    private:
        BehaviourListNode m_Update;
        BehaviourListNode m_Fixed;
        BehaviourListNode m_Late;
    };

    void StartEngine()
    {
        static const bool started = [] {
            PlayerStaticInitialize();
            InitPathNamePersistentManager();
            InitializeEngine();
            InitializeEngineGraphics();
            TimeManager::SetRealTimeFunction(&Now);
            for (int slot : { int(ManagerContext::kTimeManager), int(ManagerContext::kDelayedCallManager) })
            {
                const int classID = GetManagerContext().classIDs[slot];
                Object* manager = Object::Produce(classID, 0, kMemManager, kCreateObjectDefault);
                manager->Reset();
                manager->AwakeAfterLoad(0);
                SetManagerInContext(slot, static_cast<GameManager*>(manager));
            }
            GetTimeManager().ResetTime();
            Nerra::GameObject* holder = static_cast<Nerra::GameObject*>(
                Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
            holder->Reset();
            AddComponentUnchecked(*holder, ClassID::Transform, nullptr, nullptr);
            holder->AwakeAfterLoad(4);
            holder->Activate();
            for (int i = 0; i < 1000; ++i)
            {
                IdleBehaviour* behaviour = static_cast<IdleBehaviour*>(ProduceObjectOfClass<IdleBehaviour>(kMemBaseObject, 0));
                behaviour->AssignNewInstanceID();
                holder->AttachComponent(*behaviour);
            }
            return true;
        }();
        (void)started;
    }

    // The calling thread's CPU time, in nanoseconds.
    double ThreadCpuNs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
    }

    // The phases of one frame called directly, in the loop's order, with the preload step's millisecond of
    // sleep where the loop takes it: the phases after it then start on caches as cold as the loop's do.
    void PhasesAlone()
    {
        TimeManager& time = GetTimeManager();
        DelayedCallManager& delayed = GetDelayedCallManager();
        time.Update();
        Thread::Sleep(0.001);
        delayed.Update(4);
        while (time.StepFixedTime())
        {
            GetFixedBehaviourManager().Update();
            delayed.Update(1);
        }
        GetBehaviourManager().Update();
        delayed.Update(2);
        GetLateBehaviourManager().Update();
        delayed.Update(2);
        DequeueAndDeliverSendMessages(GetSendMessageQueue());
        GetUpdateManager().Update();
        delayed.Update(32);
        GetInputEventQueue().Clear();
    }

    void BM_EmptyFrameWith1000IdleBehaviours(benchmark::State& state)
    {
        StartEngine();
        using clock = std::chrono::steady_clock;
        clock::duration loop{}, phases{};
        double loopCpu = 0.0, phasesCpu = 0.0, sleepCpu = 0.0;
        for (auto _ : state)
        {
            s_Now += 1.0 / 60.0;
            const clock::time_point a = clock::now();
            const double cpuA = ThreadCpuNs();
            PlayerLoop();
            const clock::time_point b = clock::now();
            const double cpuB = ThreadCpuNs();
            s_Now += 1.0 / 60.0;
            PhasesAlone();
            const clock::time_point c = clock::now();
            const double cpuC = ThreadCpuNs();
            // The sleep alone: the system's work to put the thread to sleep and wake it is the thread's CPU
            // time. Each span holds one reading of the CPU clock (a system call), so the phases less the
            // sleep hold none, and so does the loop less the sleep.
            Thread::Sleep(0.001);
            const double cpuD = ThreadCpuNs();
            loop += b - a;
            phases += c - b;
            loopCpu += cpuB - cpuA;
            phasesCpu += (cpuC - cpuB) - (cpuD - cpuC);
            sleepCpu += cpuD - cpuC;
        }
        const double iterations = double(state.iterations());
        const double loopNs = std::chrono::duration<double, std::nano>(loop).count() / iterations;
        const double phasesNs = std::chrono::duration<double, std::nano>(phases).count() / iterations;
        // Both wall times hold the sleep; the CPU ratios are over the phases' CPU less the sleep's.
        state.counters["frame_ns"] = loopNs;
        state.counters["phases_alone_ns"] = phasesNs;
        state.counters["ratio"] = phasesNs > 0 ? loopNs / phasesNs : 0;
        state.counters["frame_cpu_ns"] = loopCpu / iterations;
        state.counters["phases_alone_cpu_ns"] = phasesCpu / iterations;
        state.counters["cpu_ratio"] = phasesCpu > 0 ? loopCpu / phasesCpu : 0;
        state.counters["preload_sleep_cpu_ns"] = sleepCpu / iterations;
        state.counters["cpu_ratio_without_sleep"] = phasesCpu > 0 ? (loopCpu - sleepCpu) / phasesCpu : 0;
        state.counters["cpu_ratio_sleep_on_both_sides"] =
            phasesCpu + sleepCpu > 0 ? loopCpu / (phasesCpu + sleepCpu) : 0;
    }
    BENCHMARK(BM_EmptyFrameWith1000IdleBehaviours);
}
