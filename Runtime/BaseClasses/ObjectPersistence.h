#pragma once
// What the object table asks of persistence: loading an object of a file by its instance id, letting an
// object go from its file, the objects a file holds, and the mapping between a file's references and
// instance ids. The persistent manager implements it and installs itself when it is made; with nothing
// installed the object table holds run-time objects only.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/Transfer/SerializedObjectID.h"

class Object;

class ObjectPersistence : public SerializedReferenceMapping
{
public:
    // Modes of MakeObjectUnpersistent.
    enum
    {
        kDontDestroyFromFile = 0,
        kDestroyFromFile = 1,
    };

    // One object of a file's object table.
    struct FileObject
    {
        int64_t localIdentifier;
        int classID;
        int instanceID;
    };

    // The object of a file's instance id, read now (null when no file holds it or it cannot be read).
    virtual Object* ReadObject(int instanceID) = 0;
    // The same from any thread.
    virtual Object* ReadObjectThreaded(int instanceID) = 0;
    // Whether a file holds the object of the instance id.
    virtual bool IsObjectAvailable(int instanceID) = 0;
    // Forgets the object's place in its file (an object being destroyed).
    virtual void MakeObjectUnpersistent(int instanceID, int mode) = 0;

    // The lock over the file tables, shared with the loading thread.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // The objects of the file at path whose class is registered, with their instance ids; false when
    // the file does not exist or cannot be read. Call with the lock held.
    virtual bool GetFileObjects(const std::string& path, std::vector<FileObject>& objects) = 0;
    // Raises the counter of ids given to loaded objects to at least 10000.
    virtual void ReserveLoadedInstanceIDRange() = 0;

protected:
    ~ObjectPersistence() = default;
};

// The installed persistence, or null. Installing one also makes it the transfers' reference mapping.
// Not owned: the installer clears it (null) before the object goes.
ObjectPersistence* GetObjectPersistence();
void SetObjectPersistence(ObjectPersistence* persistence);
