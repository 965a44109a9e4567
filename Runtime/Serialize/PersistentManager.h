#pragma once
// The persistent manager: objects of serialized files, loaded on demand, and the mapping between
// instance ids and (file, local id). Until files can be read it knows no file: every query answers
// null, false or 0.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"

class PersistentManager
{
public:
    enum
    {
        kDontDestroyFromFile = 0,
        kDestroyFromFile = 1,
    };

    virtual ~PersistentManager() {}

    // Main-thread load of an object of a serialized file; null when the id belongs to no file.
    virtual Object* ReadObject(int) { return nullptr; }
    // The loading thread's variant.
    virtual Object* ReadObjectThreaded(int) { return nullptr; }
    virtual bool IsInstanceIDLoadable(int) { return false; }
    // Forgets the id's file mapping and clears the object's persistent bit; mode 1 also marks it
    // destroyed in its file.
    virtual void MakeObjectUnpersistent(int instanceID, int)
    {
        if (Object* object = Object::FindLoadedObject(instanceID))
            object->SetIsPersistent(false);
    }
    // (0, 0) for id 0 or an id of no file.
    virtual void InstanceIDToLocalIdentifier(int, SerializedObjectID& serializedID)
    {
        serializedID = SerializedObjectID();
    }
    virtual void LocalIdentifierToInstanceID(const SerializedObjectID&, int& instanceID) { instanceID = 0; }

    // One object of a file's object table.
    struct FileObject
    {
        int64_t localIdentifier;
        int classID;
        int instanceID;
    };
    // The objects of the file at path whose class is registered, with their instance ids; false when
    // the manager has no such file. Call with the manager's lock held.
    virtual bool GetFileObjects(const std::string&, std::vector<FileObject>& objects)
    {
        objects.clear();
        return false;
    }
    // The lock over the file tables, shared with the loading thread.
    virtual void Lock() {}
    virtual void Unlock() {}
    // Raises the counter of ids given to loaded objects to at least 10000.
    virtual void ReserveLoadedInstanceIDRange() {}
};

namespace PersistentManagerDetail
{
    inline PersistentManager*& Installed()
    {
        static PersistentManager* manager = nullptr;
        return manager;
    }
}

// The process's persistent manager, installed at engine start; null before.
inline PersistentManager* GetPersistentManagerPtr()
{
    return PersistentManagerDetail::Installed();
}

inline PersistentManager& GetPersistentManager()
{
    return *PersistentManagerDetail::Installed();
}

inline void SetPersistentManager(PersistentManager* manager)
{
    PersistentManagerDetail::Installed() = manager;
}
