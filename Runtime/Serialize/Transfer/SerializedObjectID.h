#pragma once
// A reference as a serialized file stores it, and the mapping the binary transfers use between such
// references and the instance ids objects hold in memory.

// A reference in a serialized file: the file (0 = the same file, else an index into its external
// references) and the object's local id in that file.
struct SerializedObjectID
{
    int fileID = 0;
    int pathID = 0;
};

// Turns the references of the file being read or written into instance ids and back. The object
// table's persistence (which the persistent manager implements) is the one mapping the engine installs.
class SerializedReferenceMapping
{
public:
    virtual void LocalSerializedObjectIdentifierToInstanceID(const SerializedObjectID& serializedID, int& instanceID) = 0;
    virtual void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, SerializedObjectID& serializedID) = 0;

protected:
    ~SerializedReferenceMapping() = default;
};

// Installed by SetObjectPersistence (Runtime/BaseClasses/ObjectPersistence.h); null before that, and then
// references read in file form become 0 and are written as { 0, 0 }. Not owned.
SerializedReferenceMapping* GetSerializedReferenceMapping();
void SetSerializedReferenceMapping(SerializedReferenceMapping* mapping);
