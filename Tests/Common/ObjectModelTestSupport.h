#pragma once
// Helpers for tests of engine objects (link nerra_runtime_baseclasses_classlist).

#include <atomic>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"

namespace NerraTest
{
    // The object model's tables and every listed class, set up once per test program.
    inline void EnsureObjectModel()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        // The run-time start as the player makes it: the object model's tables, then every service the
        // linked code registered (the animation binding cache among them).
        InitializeObjectModelRuntime();
        RunRuntimeInitCallbacks();
        RegisterAllClasses();
    }

    // Creates an object of a test class the way a factory does and gives it a run-time id.
    template<class T>
    T* NewObject(MemoryLabel label = kMemBaseObject)
    {
        T* object = static_cast<T*>(ProduceObjectOfClass<T>(label, kCreateObjectDefault));
        object->AssignNewInstanceID();
        return object;
    }

    // An object made by NewObject, deleted with DeleteObject at scope end.
    struct ObjectDeleter
    {
        void operator()(Object* object) const { DeleteObject(object); }
    };
    template<class T>
    using ObjectPtr = std::unique_ptr<T, ObjectDeleter>;
    template<class T>
    ObjectPtr<T> MakeObject(MemoryLabel label = kMemBaseObject)
    {
        EnsureObjectModel();
        return ObjectPtr<T>(NewObject<T>(label));
    }

    // A persistent manager that records which ids it was asked for and knows no file.
    class RecordingPersistentManager : public PathNamePersistentManager
    {
    public:
        RecordingPersistentManager() { SetPersistentManager(this); }
        ~RecordingPersistentManager() override { SetPersistentManager(nullptr); }

        Object* ReadObject(int instanceID) override
        {
            readIDs.push_back(instanceID);
            return nullptr;
        }
        Object* ReadObjectThreaded(int instanceID) override
        {
            threadedReads.fetch_add(1);
            (void)instanceID;
            return nullptr;
        }
        bool IsObjectAvailable(int instanceID) override
        {
            loadableQueries.push_back(instanceID);
            return loadable;
        }
        void MakeObjectUnpersistent(int instanceID, int mode) override
        {
            unpersistentCalls.push_back({ instanceID, mode });
            PersistentManager::MakeObjectUnpersistent(instanceID, mode);
        }

        std::vector<int> readIDs;
        std::vector<int> loadableQueries;
        std::vector<std::pair<int, int>> unpersistentCalls;
        std::atomic<int> threadedReads{ 0 };
        bool loadable = false;
    };
}
